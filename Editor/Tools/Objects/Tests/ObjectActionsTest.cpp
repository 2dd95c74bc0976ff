/*
 * Checks the history actions that place, transform, change and delete map objects, effects and
 * decals. Tests put items into a fresh world, run an action through the tool's functions or
 * directly by Capture and Do, and compare the state after Do, Undo and Redo. Beyond the items
 * themselves they watch what the actions share: the script name registry, the use counts, the
 * selection, the update hints and the terrain. A deleted item is looked up again by its id, which
 * survives the undo, and not through its old pointer.
 */
#include "CUndoHistory.h"
#include "L_ModelInstance.h"
#include "ObjectDocument.h"
#include "ObjectTool.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ObjectActionsTest : public ObjectDocumentTest
{
protected:
	void SetUp() override
	{
		ObjectDocumentTest::SetUp();
		NewWorld(64);
	}

	// The type record the tests give a flag the sample's types lack.
	CPlaceableType& MutableType(int32_t kind, int32_t type) { return const_cast<CPlaceableType&>(*Catalog().GetTypeRecord(kind, type)); }

	void Undo() { Document().GetHistory().OnEditUndo(); }
	void Redo() { Document().GetHistory().OnEditRedo(); }

	bool Registered(const char16_t* name) { return Document().GetScriptNames().IsInUse(L_String(name)); }
};

TEST(ObjectSnapping, QuarterTurnsAndTileWidths)
{
	// Exact halves go to the quarter turn nearer zero: 45 gives 0 and 135 gives 90, while 46
	// degrees either way would reach the next one. Angles beyond 180 on either side pass
	// unchanged, so 200 stays 200.
	const std::pair<float, float> turns[] = {
		{50.0f, 90.0f}, {-135.0f, -90.0f}, {45.0f, 0.0f}, {-136.0f, -180.0f}, {-45.0f, 0.0f}, {-46.0f, -90.0f},
		{135.0f, 90.0f}, {136.0f, 180.0f}, {180.0f, 180.0f}, {-180.0f, -180.0f}, {200.0f, 200.0f}, {-190.0f, -190.0f}};
	for (const auto& [angle, snapped] : turns)
		EXPECT_EQ(SnapQuarterTurn(angle), snapped) << angle;
	// Each row is value, tile width and result. A half goes up, so 6 by 4 gives 8 while 5 gives 4;
	// for width 3, 10 falls to 9 and 11 rises to 12. Width 0 returns the value as it is, without a
	// division.
	const int32_t tiles[][3] = {{6, 4, 8}, {5, 4, 4}, {8, 4, 8}, {7, 4, 8}, {0, 4, 0}, {9, 3, 9}, {10, 3, 9}, {11, 3, 12}, {5, 0, 5}};
	for (const auto& tile : tiles)
		EXPECT_EQ(SnapToTileWidth(tile[0], tile[1]), tile[2]) << tile[0] << " by " << tile[1];
}

TEST_F(ObjectActionsTest, SnappingTransformEndsOnAQuarterTurnAndAVertex)
{
	// The flag sits on the type record, so it is set there and holds for the item placed below.
	MutableType(PlaceableObject, Wall).snapToGrid = 1;
	Choose(PlaceableObject, Wall);
	CMapObject* wall = PlaceAt(10.0f, 10.0f);
	ASSERT_NE(wall, nullptr);
	// The same wall goes through all three cases, so each pass starts from the snapped result of
	// the pass before.
	for (const auto& [angle, snapped] : {std::pair{50.0f, 90.0f}, {-135.0f, -90.0f}, {45.0f, 0.0f}})
	{
		// The start position, angles and scale have to be noted before the item is moved, because
		// they are the state that Undo returns to.
		wall->SetStartPosition(PositionOf(*wall));
		Catalog().SetStartAnglesAndScale(*wall);
		wall->SetAngles(0.0f, 0.0f, angle);
		// The nearest vertex to 12.3, 7.8 is 12, 8: one coordinate goes down and the other up.
		wall->SetPosition(L_Vector(12.3f, 7.8f, 0.0f));
		ASSERT_TRUE(RecordTransform(Document(), *wall, false));
		EXPECT_EQ(wall->GetAngleZ(), snapped) << angle;
		EXPECT_EQ(PositionOf(*wall).x, 12.0f);
		EXPECT_EQ(PositionOf(*wall).y, 8.0f);
		// The committed position has to hold the snapped value as well, not the 12.3 that was set.
		EXPECT_EQ(wall->GetCommittedPosition().x, 12.0f);
	}
	// Undo takes the state before as it was, without snapping.
	Undo();
	// The last pass began at -90, the result of the second case, and turned the wall to 0; its
	// undo gives -90 again.
	EXPECT_EQ(wall->GetAngleZ(), -90.0f);
}

// Checks that transforms merged into one entry keep separate start values for each item. The two
// buildings differ in position, angle and scale, so values handed to the wrong one would show.
TEST_F(ObjectActionsTest, TwoDraggedBuildingsEachGetTheirOwnTransformBack)
{
	Choose(PlaceableBuilding, Barracks);
	CMapObject* first = PlaceAt(10.0f, 10.0f, 30.0f, L_Vector(1.2f, 1.2f, 1.2f, 1.0f));
	CMapObject* second = PlaceAt(30.0f, 30.0f, -60.0f, L_Vector(0.7f, 0.8f, 0.9f, 1.0f));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	const L_Vector firstAt = PositionOf(*first), secondAt = PositionOf(*second);
	const size_t entries = HistoryLength();
	// Both items are moved before either is recorded, as when a whole selection is dragged.
	for (CMapObject* item : {first, second})
	{
		item->SetStartPosition(PositionOf(*item));
		Catalog().SetStartAnglesAndScale(*item);
		item->Translate(L_Vector(5.0f, 4.0f, 0.0f, 0.0f));
		item->SetAngles(0.0f, 0.0f, 10.0f);
		// Both items end with the same angle and scale, so only the start values noted per item
		// can tell them apart on undo.
		item->SetScale(L_Vector(1.0f, 1.0f, 1.0f, 1.0f));
	}
	ASSERT_TRUE(RecordTransform(Document(), *first, false));
	// The first call opens a new entry and this one, with merge set, joins it, so the history
	// grows by one and a single Undo takes back both.
	ASSERT_TRUE(RecordTransform(Document(), *second, true));
	EXPECT_EQ(HistoryLength(), entries + 1);

	Undo();
	const std::tuple<CMapObject*, L_Vector, float, L_Vector> expected[] = {
		{first, firstAt, 30.0f, L_Vector(1.2f, 1.2f, 1.2f, 1.0f)}, {second, secondAt, -60.0f, L_Vector(0.7f, 0.8f, 0.9f, 1.0f)}};
	for (const auto& [item, at, angle, scale] : expected)
	{
		L_Vector now;
		item->GetScale(now);
		EXPECT_FLOAT_EQ(PositionOf(*item).x, at.x);
		EXPECT_FLOAT_EQ(PositionOf(*item).y, at.y);
		EXPECT_FLOAT_EQ(item->GetAngleZ(), angle);
		EXPECT_FLOAT_EQ(now.x, scale.x);
		EXPECT_FLOAT_EQ(now.z, scale.z);
	}
	Redo();
	// Redo brings back the moved state for both items: the first one goes from x 10 to 15 again.
	EXPECT_FLOAT_EQ(PositionOf(*first).x, firstAt.x + 5.0f);
	EXPECT_FLOAT_EQ(second->GetAngleZ(), 10.0f);
}

// A moved object's model lets go of what hangs on it: the banner's attached model is released
// by the move and not by its undo.
TEST_F(ObjectActionsTest, TransformObjectLetsTheModelsAttachmentsFollowIt)
{
	constexpr int32_t Banner = 546;
	Choose(PlaceableObject, Banner);
	CMapObject* banner = PlaceAt(10.0f, 10.0f);
	ASSERT_NE(banner, nullptr);
	L_ModelInstance* instance = banner->GetModelInstance();
	ASSERT_NE(instance, nullptr);
	// Without an attached child the checks after the move would have nothing to look at, so the
	// test stops here.
	ASSERT_GT(instance->GetChildCount(), 0u);
	// The child is set up before the move, so the same check afterwards shows that the move kept
	// it.
	ASSERT_TRUE(instance->GetChild(0)->IsSetUp());
	banner->SetStartPosition(PositionOf(*banner));
	Catalog().SetStartAnglesAndScale(*banner);
	banner->Translate(L_Vector(5.0f, 0.0f, 0.0f, 0.0f));
	ASSERT_TRUE(RecordTransform(Document(), *banner, false));
	// The banner keeps every part it shows: its attachments follow it again, none is freed.
	EXPECT_TRUE(instance->IsSetUp());
	EXPECT_TRUE(instance->GetChild(0)->IsSetUp());
	EXPECT_TRUE(instance->IsAttachmentFollowing(0));
	EXPECT_FLOAT_EQ(PositionOf(*banner).x, 15.0f);
}

TEST_F(ObjectActionsTest, ThreeDeletionsAreOneEntryThatBringsThemBack)
{
	Choose(PlaceableUnit, Soldier);
	CMapObject* soldier = PlaceAt(10.0f, 10.0f);
	ASSERT_NE(soldier, nullptr);
	// The owner is set directly, without a history entry, so that the count for player 0 below has
	// one unit to find.
	soldier->player = 0;
	Choose(PlaceableBuilding, Barracks);
	CMapObject* barracks = PlaceAt(30.0f, 30.0f);
	ASSERT_NE(barracks, nullptr);
	Choose(PlaceableObject, Wall);
	CMapObject* wall = PlaceAt(50.0f, 20.0f);
	ASSERT_NE(wall, nullptr);
	// Ids, names and colour are copied before the deletion, since the items can no longer be asked
	// afterwards.
	const uint32_t ids[] = {soldier->GetId(), barracks->GetId(), wall->GetId()};
	const L_String names[] = {NameOf(*soldier), NameOf(*barracks), NameOf(*wall)};
	const L_Color soldierColor = soldier->GetTeamColor();
	for (CMapObject* item : {soldier, barracks, wall})
		Catalog().SelectItem(item);
	const size_t entries = HistoryLength();
	// Each type counts its placed items: one each now, none deleted, one again restored.
	const std::pair<int32_t, int32_t> types[] = {{PlaceableUnit, Soldier}, {PlaceableBuilding, Barracks}, {PlaceableObject, Wall}};
	// The kinds and types are read through the captured table at each call, so one list serves all
	// four stages.
	const auto expectUses = [&](uint32_t uses, const char* when)
	{
		for (const auto& [kind, type] : types)
			EXPECT_EQ(Catalog().GetMapObjectList(kind)->GetUseCount(type), uses) << when << ", kind " << kind;
	};
	expectUses(1, "placed");

	DeleteSelectedObjects(Document());
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_TRUE(Catalog().GetSelection().IsEmpty());
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableUnit, 0), 0u);
	// The wall was selected last, and its kind is the one that remains noted.
	EXPECT_EQ(Catalog().lastDeletedKind, int32_t(PlaceableObject));
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_EQ(Catalog().FindItem(ids[i]), nullptr);
		// The names are released together with the items, so others could take them until the undo
		// claims them again.
		EXPECT_FALSE(Document().GetScriptNames().IsInUse(names[i]));
	}
	EXPECT_EQ(m_recorder.hints.back(), (std::pair<uint32_t, int32_t>{9, 10}));
	expectUses(0, "deleted");

	Undo();
	expectUses(1, "the deletion undone");
	// Undo brings back the selection too, not just the items.
	EXPECT_EQ(Catalog().GetSelection().GetCount(), 3u);
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableUnit, 0), 1u);
	for (int i = 0; i < 3; ++i)
	{
		CWorldItem* back = Catalog().FindItem(ids[i]);
		ASSERT_NE(back, nullptr) << i;
		EXPECT_TRUE(back->IsSelected());
		EXPECT_TRUE(NameOf(*back) == names[i]);
		EXPECT_TRUE(Document().GetScriptNames().IsInUse(names[i]));
	}
	// The team colour is compared with the one noted before the deletion, as the item found here
	// is looked up afresh.
	EXPECT_EQ(static_cast<CMapObject*>(Catalog().FindItem(ids[0]))->GetTeamColor(), soldierColor);
	// Redo works after the undo because the items came back under the ids they had before.
	Redo();
	EXPECT_EQ(Catalog().FindItem(ids[1]), nullptr);
	expectUses(0, "the deletion redone");
}

TEST_F(ObjectActionsTest, EffectsAndDecalsAreDeletedAndBroughtBackWithTheirValues)
{
	// A new world's registry already holds the default camera boundary set's name.
	const uint32_t names = Document().GetScriptNames().GetNames().GetCount();
	Choose(PlaceableEffect, Smoke);
	ASSERT_TRUE(PlaceEffectWithLimit(Document(), L_Vector(5.0f, 5.0f, 0.0f)));
	Choose(PlaceableDecal, Scorch);
	ASSERT_TRUE(PlaceDecalWithLimit(Document(), L_Vector(8.0f, 8.0f, 0.0f)));
	EXPECT_EQ(m_recorder.hints.back(), (std::pair<uint32_t, int32_t>{5, 26}));
	// The world is new, so the head of each list is the one item just placed.
	CEffectItem* smoke = static_cast<CEffectItem*>(Catalog().GetEffects().GetAllItems().GetHead()->value);
	CDecalItem* scorch = static_cast<CDecalItem*>(Catalog().GetDecals().GetAllItems().GetHead()->value);
	// These values are set on the items directly and add no history entries. They are in place
	// before the deletion, which therefore has to save them itself.
	smoke->SetOpacity(0.25f);
	scorch->SetOpacity(0.5f);
	scorch->SetPriority(7);
	const uint32_t smokeId = smoke->GetId(), scorchId = scorch->GetId();
	const L_String smokeName = NameOf(*smoke), scorchName = NameOf(*scorch);
	Catalog().SelectItem(smoke);
	Catalog().SelectItem(scorch);

	DeleteSelectedObjects(Document());
	EXPECT_EQ(Catalog().FindItem(smokeId), nullptr);
	EXPECT_EQ(Catalog().FindItem(scorchId), nullptr);
	Undo();
	// Looking up by kind as well as id makes sure each item came back as what it was before the
	// cast.
	auto* effect = static_cast<CEffectItem*>(Catalog().FindItemOfKind(smokeId, PlaceableEffect));
	auto* decal = static_cast<CDecalItem*>(Catalog().FindItemOfKind(scorchId, PlaceableDecal));
	ASSERT_NE(effect, nullptr);
	ASSERT_NE(decal, nullptr);
	EXPECT_FLOAT_EQ(effect->GetOpacity(), 0.25f);
	// The handle shows that the running effect was created again, not only the item's stored
	// values; the decal is checked the same way below.
	EXPECT_NE(effect->GetInstanceHandle(), nullptr);
	EXPECT_FLOAT_EQ(decal->GetOpacity(), 0.5f);
	EXPECT_EQ(decal->GetPriority(), 7);
	EXPECT_NE(decal->GetDecalHandle(), nullptr);
	EXPECT_TRUE(NameOf(*effect) == smokeName);
	EXPECT_TRUE(NameOf(*decal) == scorchName);
	// Only the saved names came back: the decal's re-creation took no new numbered name.
	EXPECT_EQ(Document().GetScriptNames().GetNames().GetCount(), names + 2);
	// And the placements' Undo takes them away again.
	Undo();
	// Two placements need two undos here, since the effect and the decal were recorded as separate
	// entries.
	Undo();
	EXPECT_EQ(Catalog().FindItem(smokeId), nullptr);
	EXPECT_EQ(Catalog().FindItem(scorchId), nullptr);
}

// Checks that a changed opacity sends no hint while a rename sends exactly one, and that the
// registry swaps the old name for the new one instead of holding both.
TEST_F(ObjectActionsTest, ChangeDecalHintsOnlyOnARenameAndKeepsOneName)
{
	const uint32_t names = Document().GetScriptNames().GetNames().GetCount();
	Choose(PlaceableDecal, Scorch);
	ASSERT_TRUE(PlaceDecalWithLimit(Document(), L_Vector(8.0f, 8.0f, 0.0f)));
	auto* decal = static_cast<CDecalItem*>(Catalog().GetDecals().GetAllItems().GetHead()->value);
	const L_String oldName = NameOf(*decal);

	// These copies only carry values; the action writes them to the decal placed in the world.
	CDecalItem before, after;
	before.CopyFrom(*decal);
	after.CopyFrom(*decal);
	after.SetOpacity(0.3f);
	// The placement has sent hints of its own, which must not count for the change.
	m_recorder.hints.clear();
	{
		CChangeDecalAction opacity;
		opacity.Capture(&Document(), before, after);
		// The action is run by itself and never filed, so it ends with this block and leaves the
		// history alone.
		ASSERT_TRUE(opacity.Do());
		EXPECT_FLOAT_EQ(decal->GetOpacity(), 0.3f);
		EXPECT_TRUE(m_recorder.hints.empty());
	}
	CDecalItem renamed;
	renamed.CopyFrom(*decal);
	renamed.SetName(L_String(u"Crater"));
	CChangeDecalAction rename;
	// The state before is the copy with opacity 0.3, which is what the decal holds since the first
	// change.
	rename.Capture(&Document(), after, renamed);
	ASSERT_TRUE(rename.Do());
	EXPECT_EQ(m_recorder.hints, (std::vector<std::pair<uint32_t, int32_t>>{{5, 29}}));
	EXPECT_TRUE(NameOf(*decal) == L_String(u"Crater"));
	EXPECT_TRUE(Registered(u"Crater"));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(oldName));
	// Still one name more than at the start: the rename freed the old name when it took the new
	// one.
	EXPECT_EQ(Document().GetScriptNames().GetNames().GetCount(), names + 1);
	ASSERT_TRUE(rename.Undo());
	EXPECT_TRUE(NameOf(*decal) == oldName);
	EXPECT_FALSE(Registered(u"Crater"));
}

// Checks that an action finding no item reports false and leaves the object list and the registry
// as they were. Each action is captured while the wall still exists and run after it is gone.
TEST_F(ObjectActionsTest, ActionsWhoseItemIsGoneReturnFalseAndChangeNothing)
{
	Choose(PlaceableObject, Wall);
	CMapObject* wall = PlaceAt(10.0f, 10.0f);
	ASSERT_NE(wall, nullptr);
	auto remove = std::make_unique<CDeleteObjectsAction>();
	remove->Capture(&Document(), *wall);
	auto move = std::make_unique<CTransformObjectAction>();
	move->Capture(&Document(), *wall);
	auto change = std::make_unique<CChangeObjectsAction>();
	// The same item serves as before and after, because the values do not matter when the run has
	// to fail.
	change->Capture(&Document(), *wall, *wall, L_Color::White, L_Color::White);
	// The wall is deleted through the catalogue, so no history entry could bring it back.
	Catalog().DeleteItem(wall);
	// The count is taken after the deletion, when the wall's own name no longer plays a part.
	const uint32_t names = Document().GetScriptNames().GetNames().GetCount();

	// Wrapping each call lets one loop make the same checks after every run and name the case that
	// failed.
	const std::pair<const char*, std::function<bool()>> cases[] = {
		{"delete", [&]
			{ return remove->Do(); }},
		{"transform", [&]
			{ return move->Do(); }},
		{"transform undo", [&]
			{ return move->Undo(); }},
		{"change", [&]
			{ return change->Do(); }},
		{"change undo", [&]
			{ return change->Undo(); }},
	};
	for (const auto& [name, run] : cases)
	{
		EXPECT_FALSE(run()) << name;
		EXPECT_TRUE(Catalog().GetObjects().GetAllItems().IsEmpty()) << name;
		EXPECT_EQ(Document().GetScriptNames().GetNames().GetCount(), names) << name;
	}
	// A placement with no chosen type makes nothing.
	Catalog().currentKind = -1;
	// With the kind at -1 there is no type to place, so Do has to fail although Capture was given
	// a valid position and scale.
	CPlaceObjectAction place;
	place.Capture(&Document(), L_Vector(1.0f, 1.0f, 0.0f), 0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1, 0);
	EXPECT_FALSE(place.Do());
	EXPECT_TRUE(Catalog().GetObjects().GetAllItems().IsEmpty());
}

// Pins each action's name, category and reported size, and how the size grows with what the action
// holds.
TEST_F(ObjectActionsTest, NamesCategoriesAndSizes)
{
	struct Row
	{
		std::unique_ptr<CHistoryEntry> action;
		const char16_t* name;
		int32_t category;
		uint32_t size;
	};
	Row rows[] = {
		{std::make_unique<CPlaceDecalAction>(), u"Place Decal", 11, 52},
		{std::make_unique<CPlaceEffectAction>(), u"Place Effect", 10, 52},
		{std::make_unique<CPlaceObjectAction>(), u"Place Object", 11, 92},
		{std::make_unique<CDeleteDecalAction>(), u"Delete Decal", 11, 152},
		{std::make_unique<CDeleteEffectAction>(), u"Delete Effect", 10, 168},
		{std::make_unique<CDeleteObjectsAction>(), u"Delete Objects", 11, 424},
		{std::make_unique<CTransformDecalAction>(), u"Transform Decal", 11, 96},
		{std::make_unique<CTransformEffectAction>(), u"Transform Effect", 10, 76},
		{std::make_unique<CTransformObjectAction>(), u"Transform Object", 11, 100},
		{std::make_unique<CChangeDecalAction>(), u"Change Decal", 10, 296},
		{std::make_unique<CChangeEffectsAction>(), u"Change Effects", 10, 328},
		{std::make_unique<CChangeObjectsAction>(), u"Change Objects", 11, 848},
	};
	// The rows are not const, because each action is given a sub-action inside the loop.
	for (Row& row : rows)
	{
		EXPECT_TRUE(row.action->GetName() == L_String(row.name));
		EXPECT_EQ(row.action->GetCategory(), row.category);
		EXPECT_EQ(row.action->GetSize(), row.size);
		row.action->AddSubAction(new CTransformDecalAction);
		// A sub-action counts as 4, not with its own size of 96: Place Decal goes from 52 to 56.
		EXPECT_EQ(row.action->GetSize(), row.size + 4);
	}
	// Place Object adds its saved touched-lake list.
	Document().GetTouchedLakes() = {3, 4};
	Choose(PlaceableObject, Wall);
	CPlaceObjectAction place;
	place.Capture(&Document(), L_Vector(1.0f, 1.0f, 0.0f), 0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f, 1.0f), 1, 0);
	// Capture took over the two touched lakes, which count 4 each: 92 and 8 make 100.
	EXPECT_EQ(place.GetSize(), 92u + 8u);
}

namespace
{
// What a placement asked of the lakes, and the height of the first moved vertex at each step.
struct LakeRepairLog
{
	// The vertex indices given to the last Apply; the first of them is the vertex whose height the
	// steps record.
	std::vector<uint32_t> applied;
	std::vector<std::pair<std::string, float>> steps;
};

// The log lives outside the recorder because the placement owns its recorder and the test has no
// pointer to it. Being static it outlasts a test, so a test must reset it before use.
LakeRepairLog& RepairLog()
{
	static LakeRepairLog log;
	return log;
}

// Takes the place of the lake repair and changes nothing itself. It notes each call with the
// vertex height at that moment, which shows whether the call came before or after the vertices
// moved.
class RecordingLakeRepair : public CPlacementLakeRepair
{
public:
	void Apply(CWedDoc& document, const std::vector<uint32_t>& indices) override
	{
		// The indices must be stored before Step runs, since Step reads the first of them.
		RepairLog().applied = indices;
		Step(document, "apply");
	}
	void Revert(CWedDoc& document) override { Step(document, "revert"); }
	void RestoreLakes(CWedDoc& document) override { Step(document, "restore"); }
	uint32_t GetSize() const override { return 0; }

private:
	static void Step(CWedDoc& document, const char* name)
	{
		const L_Terrain& terrain = *document.GetWorld().GetTerrain();
		// Without a moved vertex there is no index to look up, and 0 is noted instead.
		const float height = RepairLog().applied.empty() ? 0.0f : terrain.GetVertex(RepairLog().applied[0])->height;
		RepairLog().steps.emplace_back(name, height);
	}
};
} // namespace

// The banner's skeleton has its root joint flagged to rest on the terrain, at the model's origin:
// placed terrain-linked on a vertex, it pulls that vertex to its own height.
TEST_F(ObjectActionsTest, ATerrainLinkedPlacementUndoesItsVertexRecordsAndLakes)
{
	constexpr int32_t Banner = 546;
	// The log may still hold the steps of an earlier use, which would break the comparison below.
	RepairLog() = LakeRepairLog();
	// The maker has to be set before the placement, which asks it for its repair object.
	SetPlacementLakeRepairMaker([](CWedDoc&) -> std::unique_ptr<CPlacementLakeRepair>
		{ return std::make_unique<RecordingLakeRepair>(); });
	L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	// Vertices are stored row by row, so the vertex at 20, 20 is 20 full rows plus 20 along.
	const uint32_t index = 20 + 20 * terrain.GetWidth();
	// Several parts of the word are filled, so the comparison after the undo would show a loss in
	// one of them.
	constexpr uint32_t lakeWord = (5u << TerrainWaterLakeShift) | TerrainWaterUnder | 0x7F00u;
	// The world is flat at 0, so a raised vertex makes the pull visible: it goes from 3 down to 0.
	terrain.SetHeightByIndex(index, 3.0f);
	terrain.GetVertex(index)->water = lakeWord;
	MutableType(PlaceableObject, Banner).terrainLinked = 1;
	Choose(PlaceableObject, Banner);

	CMapObject* banner = PlaceAt(20.0f, 20.0f);
	// The maker is shared by later placements, so it is taken away at once. The placement keeps
	// the recorder it was given, and the undo below still reaches it.
	SetPlacementLakeRepairMaker(nullptr);
	ASSERT_NE(banner, nullptr);
	const uint32_t id = banner->GetId();
	// Exactly one vertex is reported, the one under the flagged joint.
	EXPECT_EQ(RepairLog().applied, std::vector<uint32_t>{index});
	const float pulled = terrain.GetVertex(index)->height;
	// The pulled height is computed from the joint and compared with a tolerance; the undo below
	// must give back the stored 3 exactly.
	EXPECT_NEAR(pulled, 0.0f, 1e-4f);
	// A vertex no joint stands on stays.
	EXPECT_EQ(terrain.GetVertex(index + 1)->height, 0.0f);

	Undo();
	EXPECT_EQ(Catalog().FindItem(id), nullptr);
	EXPECT_EQ(terrain.GetVertex(index)->height, 3.0f);
	EXPECT_EQ(terrain.GetVertex(index)->water, lakeWord);
	// The lakes let go of their changes before the vertices go back, and are rebuilt after.
	const std::vector<std::pair<std::string, float>> steps = {{"apply", pulled}, {"revert", pulled}, {"restore", 3.0f}};
	// The expected steps use the measured height and not a plain 0, because the floats in the
	// pairs are compared exactly.
	EXPECT_EQ(RepairLog().steps, steps);

	Redo();
	ASSERT_NE(Catalog().FindItem(id), nullptr);
	// Redo pulls the vertex again from its restored height of 3.
	EXPECT_NEAR(terrain.GetVertex(index)->height, pulled, 1e-4f);
}

// Checks that a deletion saves the group links on both sides, since the master is not deleted but
// still loses its link to the member.
TEST_F(ObjectActionsTest, UndoOfADeletedMemberGivesTheGroupItsLinksBack)
{
	Choose(PlaceableObject, Wall);
	CMapObject* master = PlaceAt(10.0f, 10.0f);
	CMapObject* member = PlaceAt(12.0f, 10.0f);
	ASSERT_NE(master, nullptr);
	ASSERT_NE(member, nullptr);
	// The first object is entered in the list of the second, here the member at joint 1 of the
	// master. The next call adds the way back, where -1 stands in place of a joint.
	CMapObject::AddGroupMember(*member, *master, 1);
	CMapObject::AddGroupMember(*master, *member, -1);
	const uint32_t masterId = master->GetId(), memberId = member->GetId();
	Catalog().SelectItem(member);
	DeleteSelectedObjects(Document());
	EXPECT_TRUE(master->GetGroupMembers().empty());
	// The flag has to fall together with the last link, or the master would still count as having
	// members.
	EXPECT_FALSE(master->HasMembers());

	Undo();
	ASSERT_EQ(master->GetGroupMembers().size(), 1u);
	EXPECT_EQ(master->GetGroupMembers()[0].memberId, memberId);
	// The joint number must return as well as the id, or the member would hang at another joint.
	EXPECT_EQ(master->GetGroupMembers()[0].joint, 1);
	CMapObject* back = Catalog().FindObjectById(memberId);
	ASSERT_NE(back, nullptr);
	// The member comes back with its own link to the master, whose id has not changed.
	ASSERT_EQ(back->GetGroupMembers().size(), 1u);
	EXPECT_EQ(back->GetGroupMembers()[0].memberId, masterId);
	EXPECT_EQ(back->GetGroupMembers()[0].joint, -1);
}
