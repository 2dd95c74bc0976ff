/*
 * Tests for the object panel's model, run against a real document and catalog instead of a window.
 * The fixture builds one ObjectPanelModel over the document, and the tests drive it through type
 * choice, random placement values, lock and join state, variant steps and the two trees. Results
 * are mostly read back from the catalog, because the panel model, the preview window and the
 * object tool all meet in its current item and its selection. Several tests edit the catalog's
 * type records first, so a type has exactly the flags or ranges the case needs.
 */
#include "ObjectDocument.h"
#include "ObjectPanelModel.h"
#include "ObjectTool.h"
#include "PreviewWindowCore.h"
#include "ViewCamera.h"

#include <map>
#include <set>
#include <string>

class ObjectPanelTest : public ObjectDocumentTest
{
protected:
	// Casts away const on the catalog's own record, so an edit is seen by the code under test and
	// not just by the caller. The lookup result is dereferenced unchecked: kind and type must name
	// an existing record.
	CPlaceableType& MutableType(int32_t kind, int32_t type) { return const_cast<CPlaceableType&>(*Catalog().GetTypeRecord(kind, type)); }

	void SetUp() override
	{
		// The base fixture comes first, since the model is constructed over what Document()
		// returns.
		ObjectDocumentTest::SetUp();
		m_model = std::make_unique<ObjectPanelModel>(Document(), &m_hints);
	}

	// Two walls on a new 32 x 32 world, 15 apart; false when either was not placed.
	bool PlaceTwoWalls()
	{
		NewWorld(32);
		Choose(PlaceableObject, Wall);
		m_first = PlaceAt(5.0f, 5.0f);
		m_second = PlaceAt(20.0f, 5.0f);
		return m_first != nullptr && m_second != nullptr;
	}

	std::unique_ptr<ObjectPanelModel> m_model;
	// Both stay null until PlaceTwoWalls has run, so tests assert its result before using them.
	CMapObject* m_first = nullptr;
	CMapObject* m_second = nullptr;
};

TEST_F(ObjectPanelTest, ChoosingATypeWithoutAMapAsksForOneAndMakesIt)
{
	ASSERT_FALSE(Document().IsWorldLoaded());
	// The answers must be in place before ChooseType, which asks for the new level inside the call
	// and goes on to choose the type in the same call.
	m_prompts.answers.sizeChoice = CNewLevelAnswers::SizeCustom;
	m_prompts.answers.customWidth = m_prompts.answers.customHeight = 32;
	m_prompts.answers.textureSetName = "Grassland";
	EXPECT_TRUE(m_model->ChooseType(PlaceableBuilding, Barracks));
	EXPECT_EQ(ShownMessages(), std::vector<std::u16string>{u"Please create a new map first."});
	EXPECT_TRUE(Document().IsWorldLoaded());
	EXPECT_EQ(Catalog().currentKind, int32_t(PlaceableBuilding));
	EXPECT_EQ(Catalog().currentTypeIndex, Barracks);
	ASSERT_NE(Catalog().GetCurrentItem(), nullptr);
	// Variants are numbered from 1, so a lower value would mean none was picked.
	EXPECT_GE(Catalog().modelVariant, 1);
}

TEST_F(ObjectPanelTest, RandomRotationOfASnappingTypeGivesOnlyQuarterTurns)
{
	CPlaceableType& type = MutableType(PlaceableObject, Wall);
	// Snapping on, no turn about the first two axes, and 270 degrees of range about the third,
	// which leaves five possible quarter turns from -180 to 180.
	type.snapToGrid = 1;
	type.randomRotation[0] = type.randomRotation[1] = 0.0f;
	type.randomRotation[2] = 270.0f;
	std::set<float> seen;
	// The angles are random; many draws make it very unlikely that a reachable value is missed.
	for (int i = 0; i < 400; ++i)
	{
		float angles[3];
		ObjectPanelModel::RandomAngles(Document(), type, angles);
		EXPECT_EQ(angles[0], 0.0f);
		seen.insert(angles[2]);
	}
	EXPECT_TRUE(std::includes(std::set<float>{-180.0f, -90.0f, 0.0f, 90.0f, 180.0f}.begin(), std::set<float>{-180.0f, -90.0f, 0.0f, 90.0f, 180.0f}.end(),
		seen.begin(), seen.end()));
	// One of the five values may be absent by chance. A generator confined to -90, 0 and 90 would
	// give only three and fail here.
	EXPECT_GE(seen.size(), 4u); // the whole half-turn each way is reached
}

TEST_F(ObjectPanelTest, RandomScaleKeepsTheRatioWithinTheNarrowestBounds)
{
	CPlaceableType& type = MutableType(PlaceableObject, Wall);
	// The middle axis is the tightest on both sides: 0.9 is the largest lower bound and 1.1 the
	// smallest upper one. A shared factor must lie between them to suit all three axes; 0.85, for
	// instance, would fit the first axis but break the second.
	const float down[3] = {0.8f, 0.9f, 0.7f}, up[3] = {1.2f, 1.1f, 1.3f};
	std::copy(down, down + 3, type.randomScaleDown);
	std::copy(up, up + 3, type.randomScaleUp);
	for (const uint8_t keep : {uint8_t(1), uint8_t(0)})
	{
		type.keepRatio = keep;
		bool differed = false;
		for (int i = 0; i < 200; ++i)
		{
			float scale[3];
			ObjectPanelModel::RandomScale(Document(), type, scale);
			if (keep != 0)
			{
				// Exact equality is intended: with the ratio kept, one factor serves all three
				// axes.
				EXPECT_EQ(scale[0], scale[1]);
				EXPECT_EQ(scale[1], scale[2]);
				EXPECT_GE(scale[0], 0.9f);
				EXPECT_LE(scale[0], 1.1f);
			}
			else
				for (int axis = 0; axis < 3; ++axis)
				{
					EXPECT_GE(scale[axis], down[axis]);
					EXPECT_LE(scale[axis], up[axis]);
				}
			// Remembers whether any draw gave unequal axes. That must never happen with the ratio
			// kept, and must happen at least once in 200 draws without it, which shows the axes
			// are drawn separately.
			differed = differed || scale[0] != scale[2];
		}
		EXPECT_EQ(differed, keep == 0);
	}
}

TEST_F(ObjectPanelTest, MixedLocksShowTheThirdStateAndAClickUnlocksBoth)
{
	ASSERT_TRUE(PlaceTwoWalls());
	CMapObject* first = m_first;
	CMapObject* second = m_second;
	EXPECT_EQ(m_model->GetLockState(), ObjectPanelModel::Unlocked);
	first->SetLocked(1);
	// SelectItem adds to the selection, so the state goes from Locked with one wall to Mixed once
	// the unlocked second wall joins it.
	Catalog().SelectItem(first);
	EXPECT_EQ(m_model->GetLockState(), ObjectPanelModel::Locked);
	Catalog().SelectItem(second);
	EXPECT_EQ(m_model->GetLockState(), ObjectPanelModel::Mixed);
	// ClickLock takes the state the box showed before the click. Mixed and Locked are not toggled
	// per item: Mixed unlocks the whole selection, and Unlocked then locks it.
	m_model->ClickLock(ObjectPanelModel::Mixed);
	EXPECT_FALSE(first->IsLocked());
	EXPECT_FALSE(second->IsLocked());
	EXPECT_EQ(m_model->GetLockState(), ObjectPanelModel::Unlocked);
	m_model->ClickLock(ObjectPanelModel::Unlocked);
	EXPECT_EQ(m_model->GetLockState(), ObjectPanelModel::Locked);
	// Identify locked items flips the document's switch.
	const bool shown = m_model->IsIdentifyingLocked();
	EXPECT_EQ(m_model->ToggleIdentifyLocked(), !shown);
	EXPECT_EQ(m_model->IsIdentifyingLocked(), !shown);
}

TEST_F(ObjectPanelTest, JoinObjectNeedsOneSelectedJoinableObject)
{
	ASSERT_TRUE(PlaceTwoWalls());
	CMapObject* wall = m_first;
	CMapObject* other = m_second;
	CPlaceableType& type = MutableType(PlaceableObject, Wall);
	// Both walls share this record, and the model reads the flag at each call, so changing it
	// needs no new selection.
	type.joinable = 0;
	Catalog().SelectItem(wall);
	EXPECT_FALSE(m_model->IsJoinEnabled());
	type.joinable = 1;
	EXPECT_TRUE(m_model->IsJoinEnabled());
	// The second wall is just as joinable; it is the count of two that turns the command off.
	Catalog().SelectItem(other);
	EXPECT_FALSE(m_model->IsJoinEnabled());
}

TEST_F(ObjectPanelTest, VariantStepsStopAtOneAndTheCount)
{
	NewWorld(32);
	ASSERT_TRUE(m_model->ChooseType(PlaceableUnit, Soldier));
	// The panel offers at most ten variants. With 12 in the model the count here is 10, so nine
	// steps up succeed and the tenth is refused.
	const int32_t count = std::min(Catalog().GetCurrentItem()->GetVariantCount(), 10);
	// Choosing the type may have picked another variant, so the walk is started from 1 by hand.
	Catalog().modelVariant = 1;
	EXPECT_FALSE(m_model->StepVariant(-1));
	EXPECT_FALSE(m_model->StepVariant(0));
	// Going from 1 to count takes count - 1 steps. With a single variant the loop is skipped and
	// the next step up is refused at once.
	for (int32_t i = 1; i < count; ++i)
		EXPECT_TRUE(m_model->StepVariant(1));
	EXPECT_FALSE(m_model->StepVariant(1));
	EXPECT_EQ(Catalog().modelVariant, count);
	EXPECT_GE(Catalog().GetCurrentItem()->GetModelId(), 0);
}

// The preview window draws the placement item's own model, which every choice, every variant
// re-roll, New and Close replace or delete: it must never be left holding one of them.
TEST_F(ObjectPanelTest, ThePreviewFollowsThePlacementItemThroughVariantsNewAndClose)
{
	NewWorld(32);
	PreviewWindowCore preview;
	preview.Attach(Document());
	std::vector<uint32_t> pixels;
	// Compares the preview's model with the current item's by address, then renders, so a pointer
	// left over from a replaced item would show up in either check. Rendering must succeed with no
	// model as well.
	const auto shown = [&]() -> L_ModelInstance*
	{
		const CWorldItem* current = Catalog().GetCurrentItem();
		L_ModelInstance* model = preview.GetModel();
		EXPECT_EQ(model, current != nullptr ? current->GetModelInstance() : nullptr);
		EXPECT_TRUE(preview.Render(16, 16, pixels));
		return model;
	};
	EXPECT_FALSE(preview.HasItem());
	EXPECT_EQ(shown(), nullptr);

	ASSERT_TRUE(m_model->ChooseType(PlaceableUnit, Soldier));
	EXPECT_TRUE(preview.HasItem());
	EXPECT_NE(shown(), nullptr);
	EXPECT_GT(m_model->PreviewZoom(), 0.0f);
	for (int n = 0; n < 3; ++n)
	{
		m_model->AfterPlacement(); // a new random variant: a new placement item
		EXPECT_NE(shown(), nullptr);
	}
	// Steps in whichever direction is open: up from variant 1, down from a higher one. A type with
	// one variant refuses the step and the check is skipped.
	if (m_model->StepVariant(Catalog().modelVariant > 1 ? -1 : 1))
	{
		EXPECT_NE(shown(), nullptr);
	}

	// A new world drops the placement item, and the preview has to let go of its model without
	// being attached again.
	NewWorld(32);
	EXPECT_FALSE(preview.HasItem());
	EXPECT_EQ(shown(), nullptr);

	ASSERT_TRUE(m_model->ChooseType(PlaceableObject, Wall));
	EXPECT_NE(shown(), nullptr);
	Document().OnCloseDocument();
	EXPECT_EQ(shown(), nullptr);

	// Effects and decals have no model to show and a fixed distance.
	NewWorld(32);
	ASSERT_TRUE(m_model->ChooseType(PlaceableEffect, Smoke));
	EXPECT_EQ(preview.GetKind(), int32_t(PlaceableEffect));
	EXPECT_EQ(shown(), nullptr);
	EXPECT_EQ(m_model->PreviewZoom(), ObjectPanelModel::PreviewEffectZoom);
}

namespace
{
// Each node's text with its parent's, "Buildings/Military/Barracks".
std::map<std::string, int32_t> PathsOf(const std::vector<ObjectPanelModel::AvailableNode>& nodes)
{
	std::map<std::string, int32_t> paths;
	std::vector<std::string> texts;
	for (const ObjectPanelModel::AvailableNode& node : nodes)
	{
		// Works only when each parent comes before its children, because texts holds the finished
		// path at the same index as its node. "Buildings" with parent -1 stays as it is;
		// "Military" with parent 0 becomes "Buildings/Military".
		std::string path = node.parent < 0 ? std::string() : texts[size_t(node.parent)] + "/";
		path += node.text.GetNarrow();
		texts.push_back(path);
		// Nodes with equal paths share one entry and the last one wins. Folder nodes carry -1 as
		// their type.
		paths[path] = node.typeIndex;
	}
	return paths;
}
} // namespace

TEST_F(ObjectPanelTest, AvailableObjectsFileEachTypeUnderItsHierarchy)
{
	const std::vector<ObjectPanelModel::AvailableNode> nodes = m_model->GetAvailableTree();
	std::vector<std::string> roots;
	for (const ObjectPanelModel::AvailableNode& node : nodes)
		if (node.parent < 0)
			roots.push_back(node.text.GetNarrow());
	EXPECT_EQ(roots, (std::vector<std::string>{"Buildings", "Objects", "Units", "Effects", "Decals"}));
	const std::map<std::string, int32_t> paths = PathsOf(nodes);
	const std::pair<const char*, int32_t> expected[] = {
		{"Buildings/Military", -1},
		{"Buildings/Military/Barracks", Barracks},
		{"Units/Soldiers/Soldier", Soldier},
		{"Objects/Scenery/Deck", Deck},
		// Objects list only the top records: the wall, filed under Scenery's child, sits under Scenery.
		{"Objects/Scenery/Wall", Wall},
		{"Effects/Smoke", Smoke},
		{"Decals/Scorch", Scorch},
	};
	for (const auto& [path, type] : expected)
	{
		const auto found = paths.find(path);
		// Must be an ASSERT, as the next check dereferences the iterator.
		ASSERT_NE(found, paths.end()) << path;
		EXPECT_EQ(found->second, type) << path;
	}
	// The child folder itself must not appear, since its only record was moved up to Scenery.
	EXPECT_EQ(paths.count("Objects/Scenery/Structures"), 0u);
	EXPECT_EQ(paths.count("Decals/Spot Shadow"), 0u) << "not placeable";
}

TEST_F(ObjectPanelTest, UsedObjectsCountEachKindAndFollowTheSelection)
{
	ASSERT_TRUE(PlaceTwoWalls());
	CMapObject* first = m_first;
	CMapObject* second = m_second;
	Catalog().SelectItem(second);
	const std::vector<ObjectPanelModel::UsedKind> used = m_model->GetUsedTree();
	// Kinds without items keep their node, so the index of a kind does not depend on what is
	// placed.
	ASSERT_EQ(used.size(), 5u);
	EXPECT_EQ(std::string(used[0].text.GetNarrow()), "Buildings (0)");
	ASSERT_EQ(used[1].kind, int32_t(PlaceableObject));
	EXPECT_EQ(std::string(used[1].text.GetNarrow()), "Objects (2)");
	ASSERT_EQ(used[1].items.size(), 2u);
	EXPECT_EQ(used[1].items[0].id, first->GetId()) << "sorted by name";
	EXPECT_FALSE(used[1].items[0].selected);
	EXPECT_TRUE(used[1].items[1].selected);
	// The tree's selection reaches the world, and a gone id is ignored.
	m_model->SelectPlacedItem(first->GetId(), true);
	m_model->SelectPlacedItem(second->GetId(), false);
	m_model->SelectPlacedItem(9999, true);
	EXPECT_TRUE(first->IsSelected());
	EXPECT_FALSE(second->IsSelected());
	// The first wall was added and the second removed; a count of one shows the unknown id added
	// nothing.
	EXPECT_EQ(Catalog().GetSelection().GetCount(), 1u);
}

// The panel as it hears a placement (hints 9 and 26): the placed item alone becomes the
// selection, and its row, under its kind's counted node, is what the tree adds and shows.
TEST_F(ObjectPanelTest, APlacedItemIsTheWholeSelectionUnderItsCountedKind)
{
	// Stands where the panel window would be: each placement hint makes it call OnItemPlaced, and
	// the returned rows are kept for the checks.
	class PlacementReceiver : public HintReceiver
	{
	public:
		explicit PlacementReceiver(ObjectPanelModel& model) : m_model(model) {}
		void OnUpdate(HintReceiver*, uint32_t, int32_t code) override
		{
			if (code == 9 || code == 26)
				rows.push_back(m_model.OnItemPlaced());
		}
		// One row per hint, so its size also shows that a placement is announced exactly once.
		std::vector<ObjectPanelModel::PlacedRow> rows;

	private:
		ObjectPanelModel& m_model;
	};
	PlacementReceiver panel(*m_model);
	m_hints.SetPanel(&panel);
	ASSERT_TRUE(PlaceTwoWalls());
	ASSERT_EQ(panel.rows.size(), 2u);
	EXPECT_EQ(panel.rows[1].item.id, m_second->GetId());
	// The count already includes the item just placed.
	EXPECT_EQ(std::string(panel.rows[1].kindText.GetNarrow()), "Objects (2)");
	EXPECT_TRUE(m_second->IsSelected());
	EXPECT_FALSE(m_first->IsSelected()) << "the earlier placement left the selection";

	// Puts the first wall back beside the second, so the barracks has two selected items to
	// displace.
	Catalog().SelectItem(m_first);
	Choose(PlaceableBuilding, Barracks);
	CMapObject* barracks = PlaceAt(20.0f, 20.0f);
	ASSERT_NE(barracks, nullptr);
	ASSERT_EQ(panel.rows.size(), 3u);
	const ObjectPanelModel::PlacedRow& row = panel.rows.back();
	EXPECT_EQ(row.kind, int32_t(PlaceableBuilding));
	EXPECT_EQ(std::string(row.kindText.GetNarrow()), "Buildings (1)");
	EXPECT_EQ(row.item.id, barracks->GetId());
	EXPECT_TRUE(row.item.name == NameOf(*barracks));
	EXPECT_TRUE(row.item.selected);
	EXPECT_TRUE(barracks->IsSelected());
	EXPECT_EQ(Catalog().GetSelection().GetCount(), 1u);

	// A decal comes through hint 26 the same way.
	Choose(PlaceableDecal, Scorch);
	ASSERT_TRUE(PlaceDecalWithLimit(Document(), L_Vector(10.0f, 25.0f, 0.0f)));
	ASSERT_EQ(panel.rows.size(), 4u);
	EXPECT_EQ(panel.rows.back().kind, int32_t(PlaceableDecal));
	EXPECT_EQ(std::string(panel.rows.back().kindText.GetNarrow()), "Decals (1)");
	EXPECT_FALSE(barracks->IsSelected());
	EXPECT_EQ(Catalog().GetSelection().GetCount(), 1u);
	// The receiver is a local, so the hints must drop their pointer to it before it goes out of
	// scope.
	m_hints.SetPanel(nullptr);
}

TEST_F(ObjectPanelTest, ViewKeysToggleTheLockAndStepTheVariant)
{
	ASSERT_TRUE(PlaceTwoWalls());
	CMapObject* first = m_first;
	CMapObject* second = m_second;
	ViewCamera camera(m_hints);
	ViewRubberBand band;
	ViewToolContext context{Document(), m_hints, camera, band};
	CObjectTool tool(context);
	// Only the first wall is locked, which gives the mixed state once both are selected.
	first->SetLocked(1);
	Catalog().SelectItem(first);
	Catalog().SelectItem(second);
	// Alt+X works the lock box: from the third state it unlocks, then it locks.
	EXPECT_FALSE(tool.KeyDown('X', false, false)) << "X alone is the frame's";
	EXPECT_TRUE(first->IsLocked());
	EXPECT_TRUE(tool.KeyDown('X', false, true));
	EXPECT_FALSE(first->IsLocked());
	EXPECT_FALSE(second->IsLocked());
	EXPECT_TRUE(tool.KeyDown('X', false, true));
	EXPECT_TRUE(first->IsLocked());
	EXPECT_TRUE(second->IsLocked());
	EXPECT_TRUE(Document().IsModified());
	// With nothing selected the key changes nothing a save would write.
	Catalog().ClearSelection();
	// The flag is cleared after the selection, so only the key press could set it again. The key
	// still counts as handled.
	Document().SetModifiedFlag(false);
	EXPECT_TRUE(tool.KeyDown('X', false, true));
	EXPECT_FALSE(Document().IsModified());

	ASSERT_TRUE(m_model->ChooseType(PlaceableUnit, Soldier));
	const int32_t count = std::min(Catalog().GetCurrentItem()->GetVariantCount(), 10);
	// Without a second variant the step up below could not succeed.
	ASSERT_GE(count, 2);
	Catalog().modelVariant = 1;
	// Choosing the type may send hints of its own; they are dropped so that only the key presses
	// are recorded.
	m_recorder.hints.clear();
	// At variant 1 the step down is refused, yet the key is still reported as handled.
	EXPECT_TRUE(tool.KeyDown('[', false, false));
	EXPECT_EQ(Catalog().modelVariant, 1);
	EXPECT_TRUE(m_recorder.hints.empty()) << "a refused step sends nothing";
	EXPECT_TRUE(tool.KeyDown(']', false, false));
	EXPECT_EQ(Catalog().modelVariant, 2);
	EXPECT_EQ(Catalog().GetCurrentItem()->GetVariant(), 2);
	// Exactly one hint for the one step that took effect.
	EXPECT_EQ(m_recorder.hints, (std::vector<std::pair<uint32_t, int32_t>>{{1u, 15}}));
}
