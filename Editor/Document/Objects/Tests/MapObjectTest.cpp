// Placed map objects on hand-made models and small built terrains: defaults and the safe
// answers of an object without a model, join groups (group ids, one move per member, the
// guard), places of power, team colours, the footprint in a passability layer, bounds and boxes,
// the shadow decal, the copy for undo, joints resting on the terrain, cloud coordinates and the
// walkable surface of every walkable part.
#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CMapObject.h"
#include "CMapObjectLookup.h"
#include "CPlayerSettings.h"
#include "DocumentTableRecords.h"
#include "FootprintCells.h"
#include "L_ClothSystem.h"
#include "L_Decal.h"
#include "L_Matrix.h"
#include "L_MeshAttachment.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_SkeletonDefinition.h"
#include "L_SkeletonInstance.h"
#include "L_Light.h"
#include "L_ShadowSystem.h"
#include "L_Random.h"
#include "L_Ray.h"
#include "ModelSamples.h"
#include "TempFolder.h"
#include "WalkableSurface.h"
#include "WorldTestSupport.h"

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ModelWriters;

// The objects of a test by id, as the catalogue will find them.
class ObjectTable final : public CMapObjectLookup
{
public:
	// An unknown id gives a null pointer instead of a new empty entry. The group test relies on
	// this for member 99, which belongs to no object.
	CMapObject* FindObjectById(uint32_t id) const override
	{
		const auto found = objects.find(id);
		return found != objects.end() ? found->second : nullptr;
	}
	// The key is read from the object here, so its id must be set before it is added. The table
	// keeps only the address and hands itself to the object as the lookup for its members; a test
	// therefore declares the table ahead of the objects, so that it outlives them.
	void Add(CMapObject& object)
	{
		objects[object.GetId()] = &object;
		object.SetLookup(this);
	}
	std::map<uint32_t, CMapObject*> objects;
};

L_Vector PositionOf(const CWorldItem& item)
{
	L_Vector position;
	item.GetPosition(position);
	return position;
}

// Compares x, y and z one by one with a small tolerance, because turned and scaled values carry
// rounding. The w component is not looked at.
void ExpectNear(const L_Vector& actual, const L_Vector& expected)
{
	EXPECT_NEAR(actual.x, expected.x, 1e-4f);
	EXPECT_NEAR(actual.y, expected.y, 1e-4f);
	EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A square walkable deck from (0, 0) to (2, 2) at height z; its last face optionally a segment.
MeshDescription Deck(float z, uint32_t lastFaceValue = 0)
{
	// The 2 x 2 quads make 8 triangles. All vertices are then put on one height, so a ray that
	// meets the deck must report exactly z.
	MeshDescription mesh = ModelSamples::QuadGrid(2, 2);
	mesh.flags = L_MeshData::FlagWalkable;
	for (L_Vector& p : mesh.positions)
		p.z = z;
	// With SegmentFaceFlag the last of the 8 faces counts as a segment, which leaves 7 triangles
	// and 1 segment. The default of 0 leaves all 8 as triangles.
	mesh.triangleValues.back() = lastFaceValue;
	return mesh;
}

// A footprint or visibility box of the given half-size standing on the model's origin.
L_AttachmentPoint Box(float halfX, float halfY, float height)
{
	// Extents are half-sizes, so the full height is halved: Box(1.5, 0.5, 2) has the extent (1.5,
	// 0.5, 1) and its centre at height 1, which puts its underside on the origin's plane.
	L_AttachmentPoint point = ModelSamples::AttachmentBox(height, -1);
	point.box.extent = L_Vector(halfX, halfY, height * 0.5f);
	return point;
}

// Each test writes its own model files into a temporary folder, loads them through a real model
// system and places the objects in the world of the base fixture. The usual path is Describe or
// Model, then Save, then GiveModel with the path that Save returned.
class MapObjectTest : public WorldTest
{
protected:
	void SetUp() override
	{
		WorldTest::SetUp();
		// The cloth system is started ahead of the model system and with the same vertex format.
		// TearDown takes the two down in the opposite order.
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		ASSERT_TRUE(m_models.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
		// These three meshes are the parts that the tests build models from: a deck at height 5
		// with one segment face, a deck at height 1, and a closed cube that yields no walkable
		// surface.
		Write("upper.ms", WriteMesh(Deck(5.0f, WalkableSurface::SegmentFaceFlag), 2.0f));
		Write("lower.ms", WriteMesh(Deck(1.0f), 2.0f));
		Write("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
	}
	void TearDown() override
	{
		// Releases the models while the cloth system and the base fixture's world are still up;
		// the base class is therefore torn down last.
		m_models.Reset();
		L_ClothSystem::Shutdown();
		WorldTest::TearDown();
	}

	void Write(const char* name, const Bytes& bytes) const { m_folder.MakeFile(name, bytes); }
	// Gives the full path as a narrow string, the form in which a model description names its mesh
	// and skeleton files.
	std::string Path(const char* name) const { return m_folder.Program(name).GetNarrow(); }

	// A model of one part per mesh, with the given attachment points (index = point number).
	L_String Model(const char* name, const std::vector<const char*>& meshes, std::vector<std::vector<L_AttachmentPoint>> points)
	{
		return Save(name, Describe(meshes, std::move(points)));
	}
	// Builds the description without writing it, so that a test can still add animation groups or
	// a skeleton before it calls Save.
	ModelDefinitionDescription Describe(const std::vector<const char*>& meshes, std::vector<std::vector<L_AttachmentPoint>> points)
	{
		ModelDefinitionDescription d;
		// Meshes are referred to by file path and not by index, which is why each entry below
		// carries the result of Path.
		d.referencesByIndex = false;
		for (const char* mesh : meshes)
		{
			PartDescription part;
			part.meshes.byIndex = false;
			// Every part has a single variant, and it maps to the single mesh entry, number 0.
			part.meshes.variantMap = {0};
			part.meshes.entries = {{0, Path(mesh)}};
			part.weights = {{0, ""}};
			d.parts.push_back(part);
			// Kept in step with the parts: one visibility entry is added for each part.
			d.partVisibility.push_back(1);
		}
		d.attachmentPoints = std::move(points);
		return d;
	}
	L_String Save(const char* name, const ModelDefinitionDescription& d)
	{
		Write(name, WriteModelDefinition(d, L_ModelDefinition::NewestVersion));
		return m_folder.Program(name);
	}

	// Points 0, 5 and 6: a small default box, the visibility box and a 3 x 1 footprint.
	L_String BuildingModel()
	{
		// Seven lists are needed to reach index 6. Those for points 1 to 4 stay empty.
		std::vector<std::vector<L_AttachmentPoint>> points(7);
		// The three boxes differ in size, so a test can tell from the extent alone which point a
		// bound was taken from. An extent of 0.25 would mean that the default box had been used by
		// mistake.
		points[0] = {Box(0.25f, 0.25f, 0.5f)};
		points[L_ModelDefinition::VisibilityPoint] = {Box(2.0f, 2.0f, 4.0f)};
		points[L_ModelDefinition::FootprintPoint] = {Box(1.5f, 0.5f, 2.0f)};
		return Model("building.md", {"cube.ms"}, points);
	}

	// Puts a loaded model on the object. The bounds are worked out from the model's attachment
	// points, so UpdateBounds has to follow SetModelInstance; without it the box and hit tests
	// would not see the new model.
	void GiveModel(CMapObject& object, const L_String& path)
	{
		auto* instance = new L_ModelInstance();
		ASSERT_TRUE(instance->Setup(path, &m_models, 0, nullptr));
		object.SetModelInstance(instance);
		object.UpdateBounds();
	}

	// Flat, 8 x 8, but for vertex (5, 3) at height 2.5.
	const L_Terrain& RaisedTerrain()
	{
		TerrainWriters::TerrainField field = FlatField(8, 8);
		// The single raised vertex separates the joint tests' cases: a joint above (5, 3) must
		// rise to 2.5, while one above (4, 4) must come down to 0.
		Height(field, 5, 3) = 2.5f;
		GiveTerrain(field);
		return *TheWorld().GetTerrain();
	}
	// 32 x 32 with a cloud layer of 8 x 8, so that the layer's coordinates repeat across it.
	bool GiveCloudTerrain()
	{
		const TerrainWriters::TerrainField field = FlatField(32, 32);
		L_TerrainDesc desc = TerrainWriters::TerrainDescFor(field);
		// The layer size belongs to the terrain description, so it is set before the field is
		// applied. The 32 cells of the terrain are wider than the 8 of the layer, which forces the
		// layer to repeat.
		desc.SetLayerSize(1, 8, 8);
		HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
		if (!TerrainWriters::ApplyTerrainField(field, desc, *L_TerrainManager::GetTerrain(handle)))
			return false;
		// The world receives the handle only after the field was applied. On failure the function
		// returns false, and the calling test stops at its ASSERT.
		TheWorld().SetTerrainHandle(handle);
		return true;
	}

	TempFolder m_folder;
	// All slots stay null, so the models come from the files in the temporary folder and not from
	// an archive.
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	// Declared ahead of the model system, which is given its address in SetUp. Members are
	// destroyed in reverse order, so the generator outlives its user.
	L_Random m_random;
	L_ModelSystem m_models;
};

TEST_F(MapObjectTest, NewObjectHasTheDefaultsAndAnswersSafelyWithoutAModel)
{
	CMapObject object;
	EXPECT_EQ(object.hitPoints, 100u);
	EXPECT_EQ(object.GetModelId(), -1);
	EXPECT_EQ(object.GetGroupId(), -1);
	EXPECT_TRUE(object.IsJoinable());
	EXPECT_EQ(object.player, 0);
	EXPECT_EQ(object.hasHealth, 1u);
	EXPECT_EQ(object.GetColor().value, 0xFFFFFFFFu);
	EXPECT_EQ(object.GetModelInstance(), nullptr);

	// With neither a model number nor a list the call fails, yet it leaves an instance behind. The
	// calls after it therefore meet an instance that was never set up, which is a different case
	// from having none at all.
	EXPECT_FALSE(object.CreateModel(-1, nullptr));
	ASSERT_NE(object.GetModelInstance(), nullptr) << "a failed set-up keeps the new, empty instance";
	EXPECT_FALSE(object.GetModelInstance()->IsSetUp());
	object.UpdateBounds();
	L_OrientedBox box;
	object.GetBoundingBox(box);
	EXPECT_EQ(box.extent, L_Vector(0.0f, 0.0f, 0.0f));
	// The ray points straight down through the origin, where the object stands. It would hit a box
	// of any size there, so the miss comes from the empty bounds.
	EXPECT_FALSE(object.HitTest(L_Vector(0.0f, 0.0f, 10.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f)));
	EXPECT_EQ(object.BuildWalkableSurface(), nullptr);
	CPlaceableType blocking;
	// The type does block, so the missing model is the only reason why all 8 x 8 = 64 cells stay
	// allowed.
	blocking.createsImpassable = 1;
	object.SetType(&blocking);
	GiveTerrain(FlatField(8, 8));
	const PathingCategoryRecord rows[] = {Category("Ground", 45.0f, 0.5f)};
	TheWorld().CreatePassabilityLayers(rows, 1);
	object.UpdateFootprint(TheWorld(), true, 0);
	EXPECT_EQ(TheWorld().GetLayerAllowMask(0)->GetSetCount(), 64u) << "no model, no footprint";
	// Scale, colour and turn only have to run without a model. The position is checked at the end
	// to show that moving works all the same.
	object.SetScale(L_Vector(2.0f, 2.0f, 2.0f));
	object.SetColor(L_Color(0xFF00FF00u));
	object.Rotate(10.0f, 0.0f, 20.0f);
	object.Translate(L_Vector(1.0f, 1.0f, 0.0f));
	EXPECT_EQ(PositionOf(object), L_Vector(1.0f, 1.0f, 0.0f));
}

TEST_F(MapObjectTest, SetGroupIdLeadsOrJoinsAGroup)
{
	struct Case
	{
		int32_t id;
		int32_t group;
		bool joinable;
	};
	// The object's own id is 7. Passing -1 makes it take 7 as its group and stop being joinable;
	// passing its own id gives the same group but leaves it joinable; passing 9 puts it in a
	// foreign group, where it is not joinable.
	for (const Case& c : {Case{-1, 7, false}, Case{7, 7, true}, Case{9, 9, false}})
	{
		CMapObject object;
		object.SetId(7);
		object.SetGroupId(c.id);
		EXPECT_EQ(object.GetGroupId(), c.group) << c.id;
		EXPECT_EQ(object.IsJoinable(), c.joinable) << c.id;
	}
}

TEST_F(MapObjectTest, GroupCallsReachEachMemberOnceUntilTheGuardsAreCleared)
{
	ObjectTable table;
	CMapObject master, first, second;
	master.SetId(1);
	first.SetId(2);
	second.SetId(3);
	for (CMapObject* o : {&master, &first, &second})
		table.Add(*o);
	CMapObject::AddGroupMember(first, master, 4);
	CMapObject::AddGroupMember(second, master, 5);
	CMapObject::AddGroupMemberByNameIndex(99, master, 6); // names no object: skipped
	// This closes a loop from master to first and back. Without the guard, a call on the master
	// would come round to it again through its member.
	CMapObject::AddGroupMember(master, first, 0); // the member lists the master in turn
	first.SetHeightOffset(1.0f);

	// The move starts at the master and reaches both members through the lookup. Afterwards the
	// guards are clear again without any help from the test, unlike after SetMasterFlag below.
	master.Translate(L_Vector(2.0f, 3.0f, 0.0f));
	EXPECT_EQ(PositionOf(master), L_Vector(2.0f, 3.0f, 0.0f));
	EXPECT_EQ(PositionOf(first), L_Vector(2.0f, 3.0f, 2.0f)) << "moved once, its offset added once";
	EXPECT_EQ(PositionOf(second), L_Vector(2.0f, 3.0f, 0.0f));
	EXPECT_FALSE(master.IsGuardSet());
	EXPECT_FALSE(first.IsGuardSet());

	// This call leaves the guards set on the objects it reached. A second call is then ignored
	// until ClearPropagationGuard has run, so one input tick cannot switch the flag on and off
	// again.
	master.SetMasterFlag(true);
	EXPECT_TRUE(master.IsMaster());
	EXPECT_TRUE(second.IsMaster());
	master.SetMasterFlag(false); // the same input tick: ignored
	EXPECT_TRUE(master.IsMaster());
	EXPECT_TRUE(second.IsMaster());
	// Every object carries a guard of its own, so all three are cleared and not just the master's.
	for (CMapObject* o : {&master, &first, &second})
		o->ClearPropagationGuard();
	master.SetMasterFlag(false);
	EXPECT_FALSE(master.IsMaster());
	EXPECT_FALSE(second.IsMaster());

	for (CMapObject* o : {&master, &first, &second})
		o->ClearPropagationGuard();
	// The id 1 is the master's own, so it stays joinable. For the members the same value is a
	// foreign group, and they stop being joinable, as in the test of SetGroupId.
	master.SetGroupId(1);
	EXPECT_EQ(second.GetGroupId(), 1);
	EXPECT_TRUE(master.IsJoinable());
	EXPECT_FALSE(second.IsJoinable());
}

TEST_F(MapObjectTest, RemoveGroupMemberTakesEveryEntryOfTheIdAndNothingElse)
{
	// No lookup is set. Adding by name index and removing work on the stored ids alone, so the ids
	// 5 and 6 need no objects behind them.
	CMapObject master;
	CMapObject::AddGroupMemberByNameIndex(5, master, 0);
	CMapObject::AddGroupMemberByNameIndex(6, master, 1);
	CMapObject::AddGroupMemberByNameIndex(5, master, 2);
	// Id 8 is not in the list, so all three entries must remain. Removing 5 afterwards takes the
	// first and the last entry together and leaves only 6.
	CMapObject::RemoveGroupMember(master, 8);
	EXPECT_EQ(master.GetGroupMembers().size(), 3u);
	EXPECT_TRUE(master.HasMembers());
	CMapObject::RemoveGroupMember(master, 5);
	ASSERT_EQ(master.GetGroupMembers().size(), 1u);
	EXPECT_EQ(master.GetGroupMembers()[0].memberId, 6u);
	EXPECT_TRUE(master.HasMembers());
	CMapObject::RemoveGroupMember(master, 6);
	EXPECT_FALSE(master.HasMembers());
}

TEST_F(MapObjectTest, PlacesOfPower)
{
	CPlaceableType none, place;
	// One entry of 0 is enough to make the type a place of power, so 0 counts as a valid value and
	// not as "nothing set". The untouched type beside it shows that the defaults do not count.
	place.defaultPlacesOfPower[2] = 0;
	struct Case
	{
		int32_t kind, typeIndex;
		const CPlaceableType* type;
		bool expected;
	};
	// There are two ways to qualify. Kind 2 with type index 544 does so whatever the type is, even
	// null; index 543 or kind 1 fails. The last case has neither that kind nor that index, so its
	// answer can only come from the type's own entries.
	const Case cases[] = {{2, 544, &none, true}, {2, 544, nullptr, true}, {2, 543, &none, false}, {1, 544, &none, false},
		{0, 10, &place, true}};
	for (const Case& c : cases)
	{
		CMapObject object;
		object.SetKind(c.kind);
		object.SetTypeIndex(c.typeIndex);
		object.SetType(c.type);
		EXPECT_EQ(object.IsPlaceOfPower(), c.expected) << c.kind << " " << c.typeIndex;
	}
}

TEST_F(MapObjectTest, TeamColourComesFromThePlayersRowClampedToTheTable)
{
	// The first rows rows of a table of three.
	auto tableOf = [](uint32_t rows)
	{
		CIdIndexedTable<TeamColorRecord> table;
		table.BeginRows(rows, TeamColorRecord(), rows);
		for (uint32_t i = 0; i < rows; ++i)
		{
			TeamColorRecord& row = table.AddRow(i);
			row.present = 1;
			// Only red differs between the rows: 0x10, 0x20 and 0x30 for rows 0, 1 and 2. The red
			// byte of the result thus tells which row was used.
			row.red = int32_t(0x10 * (i + 1));
			row.green = 0x20;
			row.blue = 0x30;
		}
		table.EndRows();
		return table;
	};
	struct Case
	{
		int32_t teamColor;
		size_t rows;
		uint32_t expected; // 0: nothing applied
	};
	// With three rows, 7 is clamped to row 2 (red 0x30) and -2 to row 0 (red 0x10). An empty table
	// has no row to clamp to, so the object's team colour stays 0. The applied colours have an
	// alpha of 0.
	const Case cases[] = {{1, 3, 0x00202030u}, {2, 3, 0x00302030u}, {7, 3, 0x00302030u}, {-2, 3, 0x00102030u}, {1, 0, 0u}};
	const L_String twoParts = Model("two.md", {"cube.ms", "lower.ms"}, {});
	for (const Case& c : cases)
	{
		CPlayerSettings players[CPlayerSettings::PlayerSlotCount];
		// Only slot 4 is given the case's colour, and the object belongs to player 4, so a lookup
		// in another slot would miss it.
		players[4].teamColor = c.teamColor;
		CMapObject object;
		GiveModel(object, twoParts);
		object.player = 4;
		// The table is a temporary that is gone after this statement. The checks below therefore
		// read what the object and its parts have kept for themselves.
		object.ApplyTeamColor(players, CPlayerSettings::PlayerSlotCount, tableOf(uint32_t(c.rows)));
		EXPECT_EQ(object.GetTeamColor().value, c.expected) << c.teamColor << " of " << c.rows;
		// Every part blends it in; an empty table leaves the parts' own opaque white.
		L_ModelInstance& instance = *object.GetModelInstance();
		ASSERT_EQ(instance.GetPartCount(), 2u);
		for (uint32_t part = 0; part < 2; ++part)
			EXPECT_EQ(instance.GetPartColours(part)->textureFactor.value, c.rows != 0 ? c.expected : 0xFFFFFFFFu) << part;
	}
}

TEST_F(MapObjectTest, TheModelClassNamesTheAnimationANewModelStartsWith)
{
	// Classes 0 to 2: class 1 starts state 2, class 2 has no default state.
	CIdIndexedTable<ModelClassRecord> classes;
	classes.BeginRows(3, ModelClassRecord(), 3);
	for (uint32_t id = 0; id < 3; ++id)
	{
		ModelClassRecord& row = classes.AddRow(id);
		row.present = 1;
		// Only class 1 has a default state. In classes 0 and 2 the value -1 stands for none.
		row.defaultAnimationState = id == 1 ? 2 : -1;
	}
	classes.EndRows();
	struct Case
	{
		int32_t modelClass;
		bool table;
		int32_t expected; // the animation number playing, -1 none
	};
	// One case starts an animation. The others each lack something different: class 2 has no
	// default state, class 3 lies just past the table's three rows, -1 names no class, and the
	// last case has no table at all.
	const Case cases[] = {{1, true, 2}, {2, true, -1}, {3, true, -1}, {-1, true, -1}, {1, false, -1}};
	for (const Case& c : cases)
	{
		ModelDefinitionDescription d = Describe({"cube.ms"}, {});
		d.animationSetIdentifier = c.modelClass;
		// Three groups with one variant each, mapped one to one, so that state 2 leads to
		// animation number 2 and the expected value can be read off directly.
		d.groups.resize(3);
		for (AnimationGroupDescription& group : d.groups)
			group.variants.resize(1);
		d.groupMap = {0, 1, 2};
		CMapObject object;
		object.SetModelClasses(c.table ? &classes : nullptr);
		// A name of its own per case: the model cache keeps a definition by its name.
		const std::string name = "classed" + std::to_string(c.modelClass) + (c.table ? "t" : "") + ".md";
		GiveModel(object, Save(name.c_str(), d));
		object.StartDefaultAnimation(500);
		const L_ModelInstance& instance = *object.GetModelInstance();
		EXPECT_EQ(instance.GetAnimationNumber(), c.expected) << c.modelClass << " " << c.table;
	}
}

TEST_F(MapObjectTest, BoundsComeFromPointsFiveAndSixOrZero)
{
	CMapObject object;
	GiveModel(object, BuildingModel());
	object.SetPosition(L_Vector(10.0f, 20.0f, 0.0f));
	object.SetAngles(0.0f, 0.0f, 90.0f);
	// The scale multiplies the half-sizes along the model's own axes: the visibility box goes from
	// (2, 2, 2) to (4, 4, 2) and the footprint from (1.5, 0.5, 1) to (3, 1, 1). The quarter turn
	// does not swap the extents, as it is held in the box's rotation.
	object.SetScale(L_Vector(2.0f, 2.0f, 1.0f));
	L_OrientedBox box;
	// The visibility box is read from point 5 and the bounding box below from point 6; the same
	// variable is filled anew each time.
	object.GetVisibilityBox(box);
	ExpectNear(box.extent, L_Vector(4.0f, 4.0f, 2.0f));
	ExpectNear(box.centre, L_Vector(10.0f, 20.0f, 2.0f));
	object.GetBoundingBox(box);
	ExpectNear(box.extent, L_Vector(3.0f, 1.0f, 1.0f));
	ExpectNear(box.centre, L_Vector(10.0f, 20.0f, 1.0f));
	L_Quaternion orientation;
	object.GetOrientationFromAngles(orientation);
	// For unit quaternions a dot product of 1 means the same orientation, so one number compares
	// all four components.
	EXPECT_NEAR(box.rotation.Dot(orientation), 1.0f, 1e-5f);
	// The turned footprint runs along y: a ray at (10, 22) hits it, one at (12, 20) does not.
	EXPECT_TRUE(object.HitTest(L_Vector(10.0f, 22.5f, 10.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f)));
	// Turned, the footprint covers x from 9 to 11 and y from 17 to 23, so y 22.5 is inside and x
	// 12.5 is outside. Without the turn it would cover x from 7 to 13 and y from 19 to 21, and
	// both answers would be reversed.
	EXPECT_FALSE(object.HitTest(L_Vector(12.5f, 20.0f, 10.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f)));

	CMapObject plain;
	// Only point 0 exists here, so both the bounding box and the visibility box must fall back to
	// it.
	std::vector<std::vector<L_AttachmentPoint>> points = {{Box(0.25f, 0.75f, 0.5f)}};
	GiveModel(plain, Model("plain.md", {"cube.ms"}, points));
	plain.GetBoundingBox(box);
	ExpectNear(box.extent, L_Vector(0.25f, 0.75f, 0.25f));
	plain.GetVisibilityBox(box);
	ExpectNear(box.extent, L_Vector(0.25f, 0.75f, 0.25f));
}

TEST_F(MapObjectTest, FootprintBlocksExactlyItsCellsAndGivesThemBack)
{
	GiveTerrain(FlatField(16, 16));
	const PathingCategoryRecord rows[] = {Category("Ground", 45.0f, 0.5f)};
	TheWorld().CreatePassabilityLayers(rows, 1);
	// A set bit means that the cell may be entered, so the untouched 16 x 16 layer counts 256 set
	// bits and a footprint clears some of them.
	L_BitArray& allow = *TheWorld().GetLayerAllowMask(0);
	CPlaceableType blocking, open;
	blocking.createsImpassable = 1;
	CMapObject object;
	GiveModel(object, BuildingModel());
	// A position off the grid together with a turn of 30 degrees gives a footprint that does not
	// line up with the cells.
	object.SetPosition(L_Vector(8.2f, 7.6f, 0.0f));
	object.SetAngles(0.0f, 0.0f, 30.0f);

	object.SetType(&open);
	object.UpdateFootprint(TheWorld(), true, 0);
	EXPECT_EQ(allow.GetSetCount(), 256u) << "a type that does not block leaves the layer";

	object.SetType(&blocking);
	L_OrientedBox box;
	object.GetBoundingBox(box);
	L_ValueList<FootprintCell> cells;
	// The expected cells come from the same helper and the object's own bounding box. The test
	// thus checks that exactly these cells are written to the layer, and not how the cells are
	// chosen.
	GetFootprintCells(cells, box, *TheWorld().GetTerrain());
	std::set<uint32_t> expected;
	for (auto* node = cells.GetHead(); node != nullptr; node = node->next)
		expected.insert(node->element.x + 16u * node->element.y);
	// With an empty set the comparison below would also pass for a footprint that did nothing.
	ASSERT_GT(expected.size(), 2u);
	object.UpdateFootprint(TheWorld(), true, 0);
	for (uint32_t i = 0; i < 256; ++i)
		EXPECT_EQ(allow.Test(i), expected.count(i) == 0) << i;
	// Passing false sets the bits again, and the count returns to the full 256.
	object.UpdateFootprint(TheWorld(), false, 0);
	EXPECT_EQ(allow.GetSetCount(), 256u);
}

TEST_F(MapObjectTest, ShadowDecalLiesUnderTheObjectAndFollowsIt)
{
	// The decal and its list node live on the stack, so the object may only refer to them. This is
	// why Reset has to drop the node without freeing it.
	L_Decal decal;
	L_PointerListNode node{};
	node.value = &decal;
	CPlaceableType type;
	// The type's shadow height of 7 takes the place of the decal type's end height of 4, while the
	// end width of 3 is kept. The checks on endHeight and endWidth show both.
	type.spotShadowHeight = 7.0f;
	CDecalType shadow;
	shadow.material = 0;
	shadow.endWidth = 3.0f;
	shadow.endHeight = 4.0f;
	CMapObject object;
	object.SetType(&type);
	object.SetHeightOffset(2.0f);
	object.SetPosition(L_Vector(5.0f, 6.0f, 1.0f));
	object.SetAngles(0.0f, 0.0f, 90.0f);
	object.SetScale(L_Vector(2.0f, 3.0f, 1.0f));
	EXPECT_EQ(object.AttachShadowDecal(&node, shadow, DecalSetupContext()), nullptr);
	EXPECT_EQ(object.GetShadowDecal(), &node);
	EXPECT_EQ(decal.position, L_Vector(5.0f, 6.0f, 1.0f)) << "on the ground, not at the offset";
	// The decal's angle is the object's turn about z in radians with its sign reversed: 90 degrees
	// gives -pi/2, and the -45 degrees further down give +pi/4.
	EXPECT_FLOAT_EQ(decal.angle, -1.5707963f);
	EXPECT_EQ(decal.scale.x, 2.0f);
	EXPECT_EQ(decal.scale.y, 3.0f);
	EXPECT_EQ(decal.endHeight, 7.0f);
	EXPECT_EQ(decal.endWidth, 3.0f);
	EXPECT_EQ(decal.diffuseColor.value, 0xFF000000u);

	// Moving and turning the object must update the attached decal at once, with no second call to
	// AttachShadowDecal.
	object.Translate(L_Vector(1.0f, 0.0f, -2.0f));
	EXPECT_EQ(decal.position, PositionOf(object));
	object.SetAngles(0.0f, 0.0f, -45.0f);
	EXPECT_FLOAT_EQ(decal.angle, 0.7853982f);
	decal.marked = 0;
	object.Reset();
	EXPECT_EQ(object.GetShadowDecal(), nullptr) << "forgotten, not freed";
	decal.Reset();
}

TEST_F(MapObjectTest, CopyFromTakesTheFieldsButNotOrientationOrLock)
{
	CPlaceableType type;
	CMapObject source;
	source.SetId(4);
	source.SetKind(2);
	source.SetType(&type);
	source.player = 3;
	source.fireDamage = 0.5f;
	source.hitPoints = 250;
	source.resourceQuantity = 80;
	source.SetGroupId(4);
	source.SetModelId(2003);
	source.SetVariant(2);
	source.SetVariantCount(3);
	CMapObject::AddGroupMemberByNameIndex(9, source, 1);
	source.SetColor(L_Color(0xFF112233u));
	// The lock and the orientation are set on the source only so that the checks below can notice
	// if they were carried over.
	source.SetLocked(1);
	source.SetOrientation(L_Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
	GiveModel(source, Model("decks.md", {"upper.ms"}, {}));
	// The source gets a real surface, so the null surface of the copy says something about
	// CopyFrom and not about the source.
	source.SetWalkableSurface(source.BuildWalkableSurface());

	CMapObject target;
	target.CopyFrom(source, nullptr);
	EXPECT_EQ(target.GetId(), 4u);
	EXPECT_EQ(target.GetType(), &type);
	EXPECT_EQ(target.player, 3);
	EXPECT_EQ(target.fireDamage, 0.5f);
	EXPECT_EQ(target.hitPoints, 250u);
	EXPECT_EQ(target.resourceQuantity, 80u);
	EXPECT_EQ(target.GetGroupId(), 4);
	EXPECT_EQ(target.GetModelId(), 2003);
	EXPECT_EQ(target.GetVariant(), 2);
	EXPECT_EQ(target.GetVariantCount(), 3);
	ASSERT_EQ(target.GetGroupMembers().size(), 1u);
	EXPECT_EQ(target.GetGroupMembers()[0].memberId, 9u);
	EXPECT_EQ(target.GetColor().value, 0xFF112233u);
	EXPECT_FALSE(target.IsLocked());
	L_Quaternion orientation;
	target.GetOrientation(orientation);
	// The source's orientation has a z of 0, so a z of 1 shows that it was not taken over.
	EXPECT_EQ(orientation.z, 1.0f);
	// Without a model list the new instance stays empty, so no surface can be built again.
	ASSERT_NE(target.GetModelInstance(), nullptr);
	EXPECT_NE(target.GetModelInstance(), source.GetModelInstance());
	EXPECT_EQ(target.GetWalkableSurface(), nullptr);
}

TEST_F(MapObjectTest, WalkableSurfaceHoldsEveryWalkablePart)
{
	CMapObject object;
	// The cube stands between the two decks in the part list, so a part without a walkable mesh
	// must be skipped and must not end the search.
	GiveModel(object, Model("decks.md", {"upper.ms", "cube.ms", "lower.ms"}, {}));
	object.SetPosition(L_Vector(10.0f, 10.0f, 0.0f));
	// The caller owns the surface that is built; here a smart pointer frees it.
	std::unique_ptr<WalkableSurface> surface(object.BuildWalkableSurface());
	ASSERT_NE(surface, nullptr);
	EXPECT_EQ(surface->GetOwner(), &object);
	EXPECT_EQ(surface->GetTriangleCount(), 8u + 7u) << "both decks; the upper's segment face is no triangle";
	EXPECT_EQ(surface->GetSegmentCount(), 1u);
	L_Vector hit;
	const L_Ray down(L_Vector(10.5f, 10.2f, 100.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f));
	// The reference height picks the deck under the ray. From the top it is the one at height 5;
	// from 1.5 the upper deck lies above the reference, and the one at height 1 is found.
	ASSERT_NE(surface->GetHeightAt(down, hit, WalkableSurface::TopReferenceHeight), nullptr);
	EXPECT_FLOAT_EQ(hit.z, 5.0f);
	ASSERT_NE(surface->GetHeightAt(down, hit, 1.5f), nullptr);
	EXPECT_FLOAT_EQ(hit.z, 1.0f);

	CMapObject solid;
	GiveModel(solid, Model("solid.md", {"cube.ms"}, {}));
	// A model with no walkable part gives a null pointer and not an empty surface.
	EXPECT_EQ(solid.BuildWalkableSurface(), nullptr);
}

TEST_F(MapObjectTest, FlaggedJointsRestOnTheTerrain)
{
	const L_Terrain& terrain = RaisedTerrain();
	CMapObject object;
	object.SetPosition(L_Vector(4.0f, 3.0f, 1.0f));
	object.SetAngles(0.0f, 0.0f, 90.0f);
	// Turned a quarter about z, the model's -y points along the world's +x and its +x along +y.
	struct Case
	{
		uint32_t flags;
		L_Vector translation;
		float expectedZ;
	};
	// In the first case the joint lands over (5, 3) at world height 1 + 0.5 = 1.5; the ground
	// there is 2.5, so it rises by 1 to a model height of 1.5. In the second it lands over (4, 4),
	// where the ground is 0, and drops by 1.5 to -1. The third lacks the flag and stays at 0.5.
	// The extra bit 1 shows that the flag is tested as one bit among others.
	const Case cases[] = {{CMapObject::TerrainJointFlag, {0.0f, -1.0f, 0.5f}, 0.5f + (2.5f - 1.5f)},
		{CMapObject::TerrainJointFlag | 1, {1.0f, 0.0f, 0.5f}, 0.5f - 1.5f}, {1, {0.0f, -1.0f, 0.5f}, 0.5f}};
	for (const Case& c : cases)
	{
		L_Matrix joint = L_Matrix::FromTranslation(c.translation);
		object.FollowTerrainJoint(joint, c.flags, terrain);
		EXPECT_NEAR(joint.m[14], c.expectedZ, 1e-4f) << c.flags;
		// Only the height is corrected; the joint keeps its place in the plane.
		EXPECT_EQ(joint.m[12], c.translation.x);
	}
}

TEST_F(MapObjectTest, SnappingTerrainLinkedTypesPoseFlaggedJointsOnTheTerrain)
{
	const L_Terrain& terrain = RaisedTerrain();
	// Two root joints half a unit up: 0 plain at +x, 1 flagged at -y, which the object's
	// quarter turn puts over the raised vertex (5, 3).
	SkeletonDescription skeleton;
	skeleton.bones.resize(2);
	skeleton.bones[0].name = "Plain";
	skeleton.bones[0].bindPosition = L_Vector(1.0f, 0.0f, 0.5f);
	skeleton.bones[1].name = "Foot";
	skeleton.bones[1].flags = CMapObject::TerrainJointFlag;
	skeleton.bones[1].bindPosition = L_Vector(0.0f, -1.0f, 0.5f);
	SkeletonAnimationDescription still;
	still.name = "Still";
	still.keys.resize(2);
	skeleton.animations = {still};
	Write("joints.sk", WriteSkeleton(skeleton, L_SkeletonDefinition::VersionWithModelSpaceRoots));
	// The cube only gives the model a part to show; the checks read the bone matrices alone.
	ModelDefinitionDescription d = Describe({"cube.ms"}, {});
	d.skeletons = {{0, Path("joints.sk")}};
	const L_String path = Save("jointed.md", d);

	struct Case
	{
		uint8_t snapToGrid, terrainLinked;
		float footZ; // the plain joint stays at 0.5 throughout
	};
	// The type needs both snapToGrid and terrainLinked before the foot follows the ground. With
	// either one missing it stays at its bind height of 0.5.
	for (const Case& c : {Case{1, 1, 0.5f + (2.5f - 1.5f)}, Case{1, 0, 0.5f}, Case{0, 1, 0.5f}})
	{
		CPlaceableType type;
		type.snapToGrid = c.snapToGrid;
		type.terrainLinked = c.terrainLinked;
		CMapObject object;
		object.SetType(&type);
		GiveModel(object, path);
		object.SetPosition(L_Vector(4.0f, 3.0f, 1.0f));
		object.SetAngles(0.0f, 0.0f, 90.0f);
		object.InstallTerrainJointCallback(&terrain);
		L_SkeletonInstance& pose = *object.GetModelInstance()->GetSkeletonInstance();
		// Installing the callback moves nothing yet. The flagged joint is put on the terrain while
		// the pose is evaluated, so the matrices can be read only after this call.
		pose.EvaluatePose(L_SkeletonInstance::SetChannel, 0.0f, false);
		EXPECT_NEAR(pose.GetBoneMatrix(1).m[14], c.footZ, 1e-4f) << int(c.snapToGrid) << int(c.terrainLinked);
		EXPECT_NEAR(pose.GetBoneMatrix(0).m[14], 0.5f, 1e-4f);
		EXPECT_NEAR(pose.GetBoneMatrix(1).m[13], -1.0f, 1e-4f);
	}
}

TEST_F(MapObjectTest, CloudCoordinatesCarryOnAcrossRepeatsOfTheLayer)
{
	ASSERT_TRUE(GiveCloudTerrain());
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	// Layer 1 is read below, so the terrain must have more than one coordinate set.
	ASSERT_GT(terrain.GetCoordinateSetCount(), 1u);
	const uint32_t w = terrain.GetTextureLayerWidth(1), h = terrain.GetTextureLayerHeight(1);
	bool repeated = false;
	for (const L_Vector& point : {L_Vector(0.2f, 0.3f, 0.0f), L_Vector(17.6f, 3.2f, 0.0f), L_Vector(31.9f, 30.4f, 0.0f), L_Vector(9.0f, 25.0f, 0.0f)})
	{
		uint32_t col = 0, row = 0;
		terrain.WorldToNearestVertex(point.x, point.y, col, row);
		// A repeat spans w + 1 vertices, so the quotient is the number of the repeat and the
		// remainder the vertex within it. If w were 8, column 18 would be vertex 0 of repeat 2.
		const uint32_t du = col / (w + 1), dv = row / (h + 1), c = col % (w + 1), r = row % (h + 1);
		repeated = repeated || du > 0 || dv > 0;
		float u = 0.0f, v = 0.0f;
		CMapObject::CloudCoordinates(terrain, point, u, v);
		// Each repeat adds 1 to u and takes 1 from v. The coordinates thus run on across a
		// repeat's border instead of jumping back to the start of the layer.
		EXPECT_FLOAT_EQ(u, terrain.GetGridValueRaw(c, r, 1) + float(du)) << point.x << "," << point.y;
		EXPECT_FLOAT_EQ(v, terrain.GetGridValue(c, r, 1) - float(dv)) << point.x << "," << point.y;
	}
	EXPECT_TRUE(repeated) << "the points must reach past the layer's first repeat " << w << "x" << h;
}

TEST_F(MapObjectTest, CloudMappingGivesEveryPartItsOwnCloudCoordinates)
{
	ASSERT_TRUE(GiveCloudTerrain());
	const L_Terrain& terrain = *TheWorld().GetTerrain();
	// The instance only hands a texture set from outside on, so any handle value will do.
	alignas(16) static char cloudHandle[64];
	const HLTEXTURE cloud = reinterpret_cast<HLTEXTURE>(cloudHandle);
	const L_String twoParts = Model("two.md", {"cube.ms", "upper.ms"}, {});

	for (const uint8_t showsClouds : {1, 0})
	{
		CPlaceableType type;
		type.showsClouds = showsClouds;
		CMapObject object;
		object.SetType(&type);
		GiveModel(object, twoParts);
		object.SetPosition(L_Vector(17.0f, 9.5f, 0.0f));
		object.SetAngles(0.0f, 0.0f, 90.0f);
		object.ApplyCloudMapping(terrain, cloud);
		const L_ModelInstance& instance = *object.GetModelInstance();
		if (showsClouds == 0)
		{
			// A type that shows no clouds must leave the model untouched: no texture on the cloud
			// stage and no coordinates of its own on the part.
			EXPECT_EQ(instance.GetStageTexture(CMapObject::CloudStage), nullptr);
			EXPECT_FALSE(instance.GetMeshAttachment(0)->HasTextureOverride(CMapObject::CloudCoordinateSet));
			continue;
		}
		EXPECT_EQ(instance.GetStageTexture(CMapObject::CloudStage), cloud);
		// The base texture keeps reading coordinate set 0, while the cloud stage is pointed at a
		// set of its own. The two textures can then lie differently on the same mesh.
		EXPECT_EQ(instance.GetStageCoordIndex(0), 0u);
		EXPECT_EQ(instance.GetStageCoordIndex(CMapObject::CloudStage), CMapObject::CloudCoordinateSet);
		L_Quaternion orientation;
		object.GetOrientationFromAngles(orientation);
		for (uint32_t part = 0; part < 2; ++part)
		{
			L_MeshAttachment& attachment = *instance.GetMeshAttachment(part);
			// Checked before EnableTextureOverride is called below, since that call could
			// otherwise be what switched the override on.
			ASSERT_TRUE(attachment.IsTextureOverrideActive(CMapObject::CloudCoordinateSet)) << part;
			const L_MeshData& mesh = *attachment.GetMesh();
			// The override's size divided by the vertex count gives the numbers per vertex: 2, for
			// u and v. The indices vertex * 2 and vertex * 2 + 1 depend on it.
			const uint32_t dimension = attachment.GetTextureOverrideSize(CMapObject::CloudCoordinateSet) / mesh.GetVertexCount();
			ASSERT_EQ(dimension, 2u);
			const float* own = attachment.EnableTextureOverride(CMapObject::CloudCoordinateSet);
			// Each vertex: its position turned and placed with the object, then the layer's
			// coordinates there.
			for (uint32_t vertex = 0; vertex < mesh.GetVertexCount(); ++vertex)
			{
				// Positions are stored apart from the vertices, so a vertex finds its own through
				// the index list of the position attribute.
				L_Vector world = mesh.GetPositions()[mesh.GetValueIndices(L_MeshData::AttributePosition)[vertex]];
				// The turn comes before the shift. The other way round, the vertex would swing
				// about the world's origin and not about the object's.
				L_Quaternion::Rotate(orientation, world);
				world += L_Vector(17.0f, 9.5f, 0.0f);
				float u = 0.0f, v = 0.0f;
				CMapObject::CloudCoordinates(terrain, world, u, v);
				EXPECT_FLOAT_EQ(own[vertex * 2], u) << part << ":" << vertex;
				EXPECT_FLOAT_EQ(own[vertex * 2 + 1], v) << part << ":" << vertex;
			}
		}
	}
}

TEST_F(MapObjectTest, VisibilityTestsSpheresAgainstTheView)
{
	// The default camera stands at (0, -5, 0) looking along +y, 1000 far. At y = 1000 a sphere
	// reaches back into the view only when its radius is above 5.
	L_Decal shadow, decal;
	L_PointerListNode shadowNode{}, decalNode{};
	shadowNode.value = &shadow;
	decalNode.value = &decal;
	// The half extents of 2 give the decal the same radius of about 6.9 as the object, which is
	// enough to reach back into the view at y = 1000.
	decal.bounds.min = L_Vector(2.0f, 2.0f, 2.0f); // the half extents
	CMapObject object; // a visibility box of half-size 2: radius |(4, 4, 4)|, about 6.9
	GiveModel(object, BuildingModel());
	object.SetShadowDecal(&shadowNode);
	CDecalItem decalItem;
	decalItem.SetDecal(&decalNode);
	CEffectItem effect; // radius 1
	struct Case
	{
		float y;
		bool object, decal, effect;
	};
	// The far limit lies at y = 995. At 1000 the radii of about 6.9 still reach across the gap of
	// 5, but the effect's radius of 1 does not. At -30 all three are behind the camera, too far
	// back for any of these radii.
	for (const Case& c : {Case{10.0f, true, true, true}, Case{1000.0f, true, true, false}, Case{-30.0f, false, false, false}})
	{
		// The marks are cleared before each case, so one left by the case before cannot pass for a
		// new one.
		shadow.marked = decal.marked = 0;
		object.SetPosition(L_Vector(0.0f, c.y, 0.0f));
		decalItem.SetPosition(L_Vector(0.0f, c.y, 0.0f));
		effect.SetPosition(L_Vector(0.0f, c.y, 0.0f));
		object.UpdateVisibility();
		decalItem.UpdateVisibility();
		effect.UpdateVisibility();
		EXPECT_EQ(object.IsVisible(), c.object) << c.y;
		// The shadow decal is marked through its object: it follows the object's visibility and is
		// not tested by a call of its own.
		EXPECT_EQ(shadow.marked != 0, c.object) << c.y;
		EXPECT_EQ(decalItem.IsVisible(), c.decal) << c.y;
		EXPECT_EQ(decal.marked != 0, c.decal) << c.y;
		EXPECT_EQ(effect.IsVisible(), c.effect) << c.y;
	}
	shadow.Reset();
	decal.Reset();
}

TEST_F(MapObjectTest, AVisibleObjectSwitchesItsStencilShadowOn)
{
	// The shadow system must be running before a shadow light is made from the sun.
	ASSERT_TRUE(L_ShadowSystem::Init());
	HLLIGHT sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	L_LightManager::GetLight(sun)->SetDirection(L_Vector(0.0f, 0.0f, -1.0f));
	{
		CMapObject object;
		GiveModel(object, BuildingModel());
		L_ModelInstance& instance = *object.GetModelInstance();
		instance.SetShadowSet(0, L_ShadowSystem::CreateShadowLight(sun, 500), true);
		ASSERT_NE(instance.GetShadowVolume(0, 0), nullptr);
		for (const float y : {-30.0f, 10.0f}) // behind the camera, then in view
		{
			// The shadow is switched off before each pass, so if it is on afterwards,
			// UpdateVisibility has done it.
			instance.EnableShadow(0, -1, false, true);
			object.SetPosition(L_Vector(0.0f, y, 0.0f));
			object.UpdateVisibility();
			EXPECT_EQ(instance.IsShadowEnabled(0, 0), y > 0.0f) << y;
		}
	}
	// The inner block has ended by now, so the object and its model instance are gone before the
	// shadow system is shut down.
	L_ShadowSystem::Kill();
}

} // namespace
