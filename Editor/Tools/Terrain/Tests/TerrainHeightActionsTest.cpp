// The five height actions: what each changes, that Undo and Redo give the vertex records back
// byte for byte, the height limits, the selection they honour and put back, the brush a stroke
// leaves, the sizes they report, and the placed things that follow the ground.
#include "TerrainDocument.h"

#include "L_Rasterizer.h"
#include "L_TerrainPatch.h"
#include "L_TerrainQuadtree.h"
#include "L_VertexBuffer.h"
#include "RecordingDevice.h"
#include "TerrainFootprint.h"
#include "TerrainHeightActions.h"
#include "TerrainStrokes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Heights that differ from vertex to vertex, with planes and normals to match.
void Undulate(L_Terrain& terrain)
{
	for (uint32_t row = 0; row < terrain.GetHeightInVertices(); ++row)
		for (uint32_t column = 0; column < terrain.GetWidth(); ++column)
			terrain.SetHeight(column, row, std::sin(float(column) * 0.3f) * 4.0f + std::cos(float(row) * 0.2f) * 3.0f);
	terrain.BuildCellPlanes();
}

uint32_t VertexAt(const L_Terrain& terrain, uint32_t column, uint32_t row)
{
	return column + row * terrain.GetWidth();
}
} // namespace

class TerrainHeightActionsTest : public TerrainDocumentTest
{
protected:
	// The document's brush at size x size, strength 1, with the footprint at (x, y).
	void BrushAt(uint32_t size, float x, float y, float strength = 1.0f)
	{
		CEditBrush& brush = Document().GetBrush();
		brush.width = brush.height = size;
		brush.rate = strength;
		brush.ComputeWeights();
		UpdateBrushFootprint(Document(), L_Vector(x, y, 0.0f));
	}

	// A footprint of the one vertex, weight 1.
	void FootprintOf(uint32_t column, uint32_t row)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		footprint.Append({1.0f, int32_t(VertexAt(terrain, column, row)), int32_t(column), int32_t(row), 1});
	}

	void Select(uint32_t column, uint32_t row)
	{
		const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		Document().GetVertexSelection().Select({0.5f, int32_t(VertexAt(terrain, column, row)), int32_t(column), int32_t(row), 1});
	}
};

TEST_F(TerrainHeightActionsTest, UndoAndRedoGiveTheVertexRecordsBackByteForByte)
{
	const struct
	{
		const char* name;
		bool selectFirst;
		std::function<void(CWedDoc&)> record;
	} kinds[] = {
		{"Paint Height", false, [](CWedDoc& d)
			{ RecordPaintHeight(d, true, false); }},
		{"Paint Height lowering a selection", true, [](CWedDoc& d)
			{ RecordPaintHeight(d, false, false); }},
		{"Smooth Terrain", false, [](CWedDoc& d)
			{ RecordSmoothTerrain(d, 20, false); }},
		{"Roughen Terrain", false, [](CWedDoc& d)
			{ RecordRoughenTerrain(d, 0.5f, false); }},
		{"Flatten Terrain", false, [](CWedDoc& d)
			{ RecordFlattenTerrain(d, 2.5f, false); }},
		{"Move Selected Verts", true, [](CWedDoc& d)
			{ RecordMoveSelectedVerts(d, 1.5f, false, false); }},
	};
	for (const auto& kind : kinds)
	{
		SCOPED_TRACE(kind.name);
		L_Terrain& terrain = NewWorld(64);
		Undulate(terrain);
		// Across the corner of four patches.
		BrushAt(8, 32.0f, 32.0f, 0.7f);
		if (kind.selectFirst)
			SelectFootprintVertices(Document(), false);
		const std::vector<uint8_t> before = VertexBytes(terrain);
		kind.record(Document());
		const std::vector<uint8_t> after = VertexBytes(terrain);
		ASSERT_NE(after, before);
		EXPECT_TRUE(Document().IsModified());
		CUndoHistory& history = Document().GetHistory();
		ASSERT_EQ(history.GetEntries().GetCount(), 2u);
		history.OnEditUndo();
		EXPECT_EQ(VertexBytes(terrain), before);
		history.OnEditRedo();
		EXPECT_EQ(VertexBytes(terrain), after);
		history.OnEditUndo();
		EXPECT_EQ(VertexBytes(terrain), before);
	}
}

TEST_F(TerrainHeightActionsTest, HeightsStayWithinSixtyEitherWay)
{
	L_Terrain& terrain = NewWorld(64);
	const struct
	{
		float start;
		bool raise;
		float expected;
	} cases[] = {{59.9f, true, 60.0f}, {-59.5f, false, -60.0f}, {10.0f, true, 11.0f}, {60.0f, false, 59.0f}};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.start);
		terrain.SetHeight(20, 20, test.start);
		BrushAt(3, 20.0f, 20.0f, 1.0f);
		Document().GetVertexSelection().Resize(terrain.GetVertexCount());
		Select(20, 20); // a selected vertex moves by the full strength
		RecordPaintHeight(Document(), test.raise, false);
		EXPECT_EQ(terrain.GetVertexHeightXY(20, 20), test.expected);
	}
	// Flatten's target is held within the limits once.
	FootprintOf(5, 5);
	Document().GetVertexSelection().Resize(terrain.GetVertexCount());
	RecordFlattenTerrain(Document(), 75.0f, false);
	EXPECT_EQ(terrain.GetVertexHeightXY(5, 5), 60.0f);
}

TEST_F(TerrainHeightActionsTest, ASelectionOutsideTheFootprintChangesNothingYetSucceeds)
{
	L_Terrain& terrain = NewWorld(64);
	Undulate(terrain);
	Select(50, 50);
	BrushAt(5, 10.0f, 10.0f);
	const std::vector<uint8_t> before = VertexBytes(terrain);
	CPaintHeightAction action;
	action.Capture(Document(), true);
	EXPECT_TRUE(action.Do());
	EXPECT_EQ(VertexBytes(terrain), before);
	EXPECT_TRUE(action.GetStoredHeights().empty());
	EXPECT_TRUE(Document().IsModified());
}

TEST_F(TerrainHeightActionsTest, SmoothingIsTheWeightedMeanWithTheOwnHeightOffTheGrid)
{
	L_Terrain& terrain = NewWorld(64);
	Undulate(terrain);
	const auto h = [&](uint32_t c, uint32_t r)
	{ return terrain.GetVertexHeightXY(c, r); };
	const struct
	{
		uint32_t column, row;
		int32_t centre;
	} cases[] = {{10, 10, 0}, {10, 10, 100}, {0, 0, 0}, {64, 30, 50}};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.column);
		SCOPED_TRACE(test.centre);
		const float own = h(test.column, test.row);
		float sum = float(test.centre) * own;
		for (int32_t j = -1; j <= 1; ++j)
			for (int32_t i = -1; i <= 1; ++i)
			{
				if (i == 0 && j == 0)
					continue;
				const int32_t c = int32_t(test.column) + i, r = int32_t(test.row) + j;
				sum += c < 0 || r < 0 || c > 64 || r > 64 ? own : h(uint32_t(c), uint32_t(r));
			}
		FootprintOf(test.column, test.row);
		RecordSmoothTerrain(Document(), test.centre, false);
		EXPECT_FLOAT_EQ(h(test.column, test.row), sum / float(test.centre + 8));
	}
}

TEST_F(TerrainHeightActionsTest, UndoOfAStrokeLeavesTheBrushOfItsFirstTick)
{
	L_Terrain& terrain = NewWorld(64);
	const std::vector<uint8_t> before = VertexBytes(terrain);
	BrushAt(4, 20.0f, 20.0f);
	RecordPaintHeight(Document(), true, false);
	for (uint32_t size : {6u, 9u})
	{
		BrushAt(size, 20.0f + float(size), 20.0f);
		RecordPaintHeight(Document(), true, true);
	}
	Document().GetBrush().width = 12;
	ASSERT_EQ(Document().GetHistory().GetEntries().GetCount(), 2u);
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(VertexBytes(terrain), before);
	EXPECT_EQ(Document().GetBrush().width, 4u);
}

TEST_F(TerrainHeightActionsTest, AFailingDoKeepsTheDesignersSelection)
{
	L_Terrain& terrain = NewWorld(64);
	Select(3, 3);
	Document().GetFootprint().Clear();
	CPaintHeightAction action;
	action.Capture(Document(), true);
	// The designer chooses another vertex before the action runs.
	Document().GetVertexSelection().Resize(terrain.GetVertexCount());
	Select(7, 7);
	EXPECT_FALSE(action.Do());
	const CVertexSelection& selection = Document().GetVertexSelection();
	ASSERT_EQ(selection.GetCount(), 1u);
	EXPECT_TRUE(selection.IsSelected(int32_t(VertexAt(terrain, 7, 7))));
	EXPECT_FALSE(selection.IsSelected(int32_t(VertexAt(terrain, 3, 3))));
}

TEST_F(TerrainHeightActionsTest, TheSizeCountsTheFixedPartTheListsAndTheBitArrays)
{
	// One vertex inside a patch of a 65 x 65 grid: 133 words a vertex bit array, one word for
	// the 2 x 2 patches; 1 height, 1 index, 1 patch, 4 cells and 7 vertices stored.
	NewWorld(64);
	const struct
	{
		const char* name;
		std::function<std::unique_ptr<CHistoryEntry>(CWedDoc&)> make;
		uint32_t size;
	} cases[] = {
		{"Flatten Terrain", [](CWedDoc& d)
			{ auto a = std::make_unique<CFlattenTerrainAction>(); a->Capture(d, 1.0f); return a; },
			18016 + 4 * (133 + 1 + 1 + 1 + 1 + 4 + 7 + 266)},
		{"Roughen Terrain", [](CWedDoc& d)
			{ auto a = std::make_unique<CRoughenTerrainAction>(); a->Capture(d, 0.5f, 7); return a; },
			18020 + 4 * (133 + 1 + 1 + 1 + 1 + 4 + 7 + 266)},
		// Plus the brush copy, 1 x 1.
		{"Smooth Terrain", [](CWedDoc& d)
			{ auto a = std::make_unique<CSmoothTerrainAction>(); a->Capture(d, 0); return a; },
			18072 + 4 * (133 + 1 + 1 + 1 + 1 + 4 + 7 + 266) + 4},
		// Without a selection nothing moves: only the bit arrays' words.
		{"Move Selected Verts", [](CWedDoc& d)
			{ auto a = std::make_unique<CMoveSelectedVertsAction>(); a->Capture(d, 1.0f, false); return a; },
			18017 + 4 * (133 + 1 + 266)},
		// Lists at 40 + 12 a block + 12 an entry: selection 40, lakes 40, heights 64, indices
		// 64, cells 100, vertices 136; words: the selection's 133, the saved 1 + 266, 1 patch.
		{"Paint Height", [](CWedDoc& d)
			{ auto a = std::make_unique<CPaintHeightAction>(); a->Capture(d, true); return a; },
			444 + 4 * (133 + 267 + 1) + 18069 + 4},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.name);
		Document().GetBrush() = CEditBrush();
		FootprintOf(10, 10);
		std::unique_ptr<CHistoryEntry> action = test.make(Document());
		EXPECT_TRUE(action->Do());
		EXPECT_EQ(action->GetSize(), test.size);
	}
}

TEST_F(TerrainHeightActionsTest, PushPullWithoutASelectionAddsEntriesButNoHeight)
{
	L_Terrain& terrain = NewWorld(64);
	Undulate(terrain);
	BrushAt(5, 10.0f, 10.0f);
	const std::vector<uint8_t> before = VertexBytes(terrain);
	RecordMoveSelectedVerts(Document(), 0.0f, false, false);
	RecordMoveSelectedVerts(Document(), 1.0f, false, true);
	RecordMoveSelectedVerts(Document(), -1.0f, true, true);
	EXPECT_EQ(VertexBytes(terrain), before);
	const CUndoHistory& history = Document().GetHistory();
	ASSERT_EQ(history.GetEntries().GetCount(), 2u);
	const CHistoryEntry* entry = CUndoHistory::EntryOf(history.GetCurrentNode());
	EXPECT_EQ(std::string(entry->GetName().GetNarrow()), "Move Selected Verts");
	EXPECT_EQ(entry->GetSubActionCount(), 2u);

	// With a selection the moves add up, a fine move a fifth.
	Select(40, 40);
	RecordMoveSelectedVerts(Document(), 1.0f, false, false);
	RecordMoveSelectedVerts(Document(), 1.0f, true, true);
	EXPECT_NEAR(terrain.GetVertexHeightXY(40, 40) - (std::sin(40 * 0.3f) * 4.0f + std::cos(40 * 0.2f) * 3.0f), 1.2f, 1e-4f);
}

TEST_F(TerrainHeightActionsTest, SoundsAndLightsEndOnTheGround)
{
	L_Terrain& terrain = NewWorld(64);
	World& world = Document().GetWorld();
	L_String names[] = {L_String("Lamp"), L_String("Wind")};
	world.StringTable.Build(names, 2);
	world.Sounds.Allocate(1);
	world.Sounds[0].NameIndex = 1;
	world.Sounds[0].NodeCount = 2;
	world.SoundNodes.Allocate(2);
	world.SoundNodes[0].Position = L_Vector(20.0f, 20.0f, 0.0f);
	world.SoundNodes[1].Position = L_Vector(30.0f, 22.0f, 0.0f);
	world.PointLights.Allocate(1);
	world.PointLights[0].NameIndex = 0;
	world.PointLights[0].Position = L_Vector(21.0f, 20.0f, 3.0f);
	world.PointLights[0].HeightOffset = 3.0f;
	uint32_t counter = 100;
	CItemBuildContext context(Document().GetScriptNames(), counter);
	Document().GetSounds().BuildFromWorld(world, context);
	Document().GetPointLights().BuildFromWorld(world, context);
	ASSERT_EQ(Document().GetSounds().GetSoundCount(), 1u);
	ASSERT_EQ(Document().GetPointLights().GetLightCount(), 1u);

	BrushAt(20, 24.0f, 20.0f);
	for (int tick = 0; tick < 3; ++tick)
		RecordPaintHeight(Document(), true, tick > 0);
	const auto check = [&]
	{
		for (const SoundNode& node : Document().GetSounds().CollectSounds()[0]->GetNodes())
			EXPECT_EQ(node.position.z, terrain.GetHeightAt(node.position.x, node.position.y));
		L_Vector light;
		Document().GetPointLights().CollectLights()[0]->GetPosition(light);
		EXPECT_EQ(light.z, terrain.GetHeightAt(light.x, light.y) + 3.0f);
	};
	EXPECT_GT(terrain.GetHeightAt(20.0f, 20.0f), 0.5f);
	check();
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(terrain.GetHeightAt(20.0f, 20.0f), 0.0f);
	check();
}

// A move of every vertex (push or pull with the whole map selected) rebuilds the whole grid in
// one sweep, in two bands whatever the machine, and keeps only the lengths of its dirty lists.
// On random ground and random moves, some reaching the height limits, it must leave every
// vertex record (heights, planes, normals) exactly as marking each vertex and rebuilding the
// listed cells does, report the same size, and undo and redo byte for byte.
TEST_F(TerrainHeightActionsTest, AWholeMapMoveIsTheVertexByVertexRebuild)
{
	L_Terrain& terrain = NewWorld(64);
	terrain.SetSweepBands(2);
	std::mt19937 random(125);
	std::uniform_real_distribution<float> height(-59.0f, 59.0f), delta(-3.0f, 3.0f);
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		terrain.SetHeightByIndex(n, height(random));
	terrain.BuildCellPlanes();
	for (uint32_t row = 0; row < terrain.GetHeightInVertices(); ++row)
		for (uint32_t column = 0; column < terrain.GetWidth(); ++column)
			Select(column, row);
	BrushAt(5, 10.0f, 10.0f);
	CTerrainEditContext& context = Document().GetEditContext();
	for (int round = 0; round < 6; ++round)
	{
		const float move = round == 5 ? 70.0f : delta(random); // the last one pins every vertex
		const std::vector<uint8_t> before = VertexBytes(terrain);
		CMoveSelectedVertsAction action;
		action.Capture(Document(), move, round % 2 == 1);
		ASSERT_TRUE(action.Do());
		ASSERT_EQ(terrain.GetLastSweepBands(), 2u);
		const std::vector<uint8_t> swept = VertexBytes(terrain);
		const uint32_t size = action.GetSize();

		// The same heights written again from before, each vertex marked on its own. The edit
		// of the whole grid stored every old height in index order, and no indices.
		ASSERT_TRUE(action.Undo());
		ASSERT_EQ(VertexBytes(terrain), before) << "round " << round;
		ASSERT_TRUE(action.GetStoredIndices().empty());
		ASSERT_EQ(action.GetStoredHeights().size(), terrain.GetVertexCount());
		context.ClearDirtyPatches();
		context.ClearDirtyVertices();
		for (uint32_t index = 0; index < terrain.GetVertexCount(); ++index)
		{
			terrain.SetHeightByIndex(index, std::clamp(action.GetStoredHeights()[index] + (round % 2 == 1 ? 0.2f : 1.0f) * move, -60.0f, 60.0f));
			context.MarkPatchesDirty(index % terrain.GetWidth(), index / terrain.GetWidth());
			context.MarkVertexDirty(index % terrain.GetWidth(), index / terrain.GetWidth());
		}
		ASSERT_EQ(context.GetDirtyCells().GetCount(), terrain.GetVertexCount());
		context.RebuildDirtyPatches();
		context.RecomputeNormals();
		context.RefillDirtyPatchBuffers();
		ASSERT_EQ(VertexBytes(terrain), swept) << "round " << round;

		// The size counts every cell and vertex the move dirtied, as the lists held them.
		ASSERT_TRUE(action.Undo());
		ASSERT_TRUE(action.Do());
		EXPECT_EQ(action.GetSize(), size);
		EXPECT_EQ(VertexBytes(terrain), swept);
	}
}

// A walk through the history makes the terrain's draw lists once, at its end: Undo and Redo of
// a stroke must leave them exactly as a reset after the stroke's last edit makes them.
TEST_F(TerrainHeightActionsTest, AHistoryWalkLeavesTheDrawListsOfItsLastEdit)
{
	L_Terrain& terrain = NewWorld(64);
	Undulate(terrain);
	const auto lookAt = [](const L_Vector& target)
	{ L_Rasterizer::SetViewMatrix(L_Vector(20.0f, -10.0f, 30.0f), target, L_Vector(0.0f, 0.0f, 1.0f, 0.0f)); };
	lookAt(L_Vector(24.0f, 24.0f, 0.0f));
	const auto visible = [&]
	{
		std::vector<const void*> tiles;
		for (const L_PointerListNode* node = terrain.GetVisibleTiles().GetHead(); node != nullptr; node = node->next)
			tiles.push_back(node->value);
		return tiles;
	};
	for (int tick = 0; tick < 30; ++tick)
	{
		BrushAt(9, 10.0f + float(tick), 20.0f);
		RecordPaintHeight(Document(), true, tick > 0);
	}
	for (bool undo : {true, false, true})
	{
		// Lists of a view turned away from the map first, which the walk must replace.
		lookAt(L_Vector(20.0f, -60.0f, 30.0f));
		terrain.ResetDrawLists();
		lookAt(L_Vector(24.0f, 24.0f, 0.0f));
		undo ? Document().GetHistory().OnEditUndo() : Document().GetHistory().OnEditRedo();
		const std::vector<const void*> walked = visible();
		ASSERT_FALSE(walked.empty());
		terrain.ResetDrawLists();
		EXPECT_EQ(walked, visible()) << (undo ? "undo" : "redo");
	}
	// Held twice, released twice: the second release makes the lists.
	terrain.HoldDrawLists();
	terrain.HoldDrawLists();
	terrain.ResetDrawLists();
	terrain.ReleaseDrawLists();
	terrain.ReleaseDrawLists();
	terrain.ReleaseDrawLists(); // one too many changes nothing
	EXPECT_FALSE(visible().empty());
}

// On a device whose draws start streams at an offset, so that each patch fills buffers of its own.
class TerrainHeightActionsPatchedTest : public TerrainHeightActionsTest
{
protected:
	TerrainHeightActionsPatchedTest() { m_patched = true; }

	// Every patch's buffers filled whole from the grid.
	static void FillEveryPatch(L_Terrain& terrain)
	{
		L_PointerList patches;
		for (uint32_t n = 0; n < terrain.GetQuadtree().GetPatchCount(); ++n)
			patches.PushBack(terrain.GetQuadtree().GetPatchByIndex(n));
		terrain.RefillPatches(patches);
	}

	// The bytes of every patch's vertex streams.
	static std::vector<std::vector<uint8_t>> StreamBytes(L_Terrain& terrain)
	{
		std::vector<std::vector<uint8_t>> bytes;
		for (uint32_t n = 0; n < terrain.GetQuadtree().GetPatchCount(); ++n)
		{
			L_StreamSet streams;
			terrain.GetQuadtree().GetPatchByIndex(n)->GetStreams(nullptr, streams);
			for (HLVERTEXBUFFER stream : streams.streams)
				if (stream != nullptr)
					bytes.push_back(static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(stream)->buffer)->Data().Bytes());
		}
		return bytes;
	}

	// Whether every patch's streams hold what a whole fill of every patch from the grid writes
	// (which it then holds).
	static bool HoldsAWholeFill(L_Terrain& terrain)
	{
		const std::vector<std::vector<uint8_t>> written = StreamBytes(terrain);
		FillEveryPatch(terrain);
		return written == StreamBytes(terrain);
	}
};

// A raise beside a patch border bends the normals of the vertices on the border, which the
// patch across it holds too: after the tick, and after its Undo, every patch's streams hold
// what a whole fill writes. Beside a column border, a row border and an inner corner, from
// either side, on a map of 2 x 2 patches of 32 cells.
TEST_F(TerrainHeightActionsPatchedTest, ARaiseBesideAPatchBorderRewritesTheNormalsAcrossIt)
{
	const struct
	{
		uint32_t column, row;
	} cases[] = {{33, 10}, {31, 10}, {10, 33}, {10, 31}, {33, 33}, {31, 31}};
	for (const auto& at : cases)
	{
		SCOPED_TRACE(testing::Message() << "raise at (" << at.column << ", " << at.row << ")");
		L_Terrain& terrain = NewWorld(64);
		ASSERT_TRUE(terrain.IsPatchedMode());
		ASSERT_EQ(terrain.GetPatchWidth(), 32u);
		Undulate(terrain);
		FillEveryPatch(terrain);
		Document().GetBrush().rate = 1.0f;
		FootprintOf(at.column, at.row);
		RecordPaintHeight(Document(), true, false);
		EXPECT_TRUE(HoldsAWholeFill(terrain)) << "after the raise";
		Document().GetHistory().OnEditUndo();
		EXPECT_TRUE(HoldsAWholeFill(terrain)) << "after its Undo";
	}
}

// Each tick of a stroke writes again only the positions and normals of the patches it touched,
// each stream once, and leaves what a whole fill of every patch from the grid writes; Undo and
// Redo of the stroke walk every tick, yet write each touched patch's positions once, after the
// last tick, and leave what a whole fill writes too. A stroke of raises across four patches,
// and a push and pull of the whole map (every vertex selected, made in the rebuild's sweep over
// the grid, in two bands).
TEST_F(TerrainHeightActionsPatchedTest, AStrokeAndItsUndoAndRedoWriteOnlyTheTouchedPositionsOnceATick)
{
	for (const bool wholeMap : {false, true})
	{
		SCOPED_TRACE(wholeMap ? "whole map" : "raises");
		L_Terrain& terrain = NewWorld(64);
		ASSERT_TRUE(terrain.IsPatchedMode());
		terrain.SetSweepBands(2);
		Undulate(terrain);
		std::set<std::string> positions;
		for (uint32_t n = 0; n < terrain.GetQuadtree().GetPatchCount(); ++n)
			positions.insert(PatchStreamNames(*terrain.GetQuadtree().GetPatchByIndex(n)).at(0));
		FillEveryPatch(terrain);
		if (wholeMap)
		{
			for (uint32_t row = 0; row < terrain.GetHeightInVertices(); ++row)
				for (uint32_t column = 0; column < terrain.GetWidth(); ++column)
					Select(column, row);
			BrushAt(9, 20.0f, 24.0f);
		}
		const std::vector<uint8_t> before = VertexBytes(terrain);
		std::map<std::string, int> stroke;
		for (int tick = 0; tick < 24; ++tick)
		{
			Log().Clear();
			if (wholeMap)
				RecordMoveSelectedVerts(Document(), tick % 3 == 2 ? -0.5f : 0.75f, tick % 2 == 1, tick > 0);
			else
			{
				// Across the middle of the four patches, each tick overlapping the last.
				BrushAt(9, 20.0f + float(tick), 24.0f + float(tick) * 0.5f);
				RecordPaintHeight(Document(), true, tick > 0);
			}
			for (const auto& [buffer, count] : LocksPerBuffer(Log()))
			{
				EXPECT_EQ(count, 1) << buffer << " tick " << tick;
				EXPECT_EQ(positions.count(buffer), 1u) << buffer << " tick " << tick;
				stroke[buffer] = 1;
			}
			EXPECT_TRUE(HoldsAWholeFill(terrain)) << "tick " << tick;
		}
		const std::vector<uint8_t> after = VertexBytes(terrain);
		ASSERT_EQ(stroke.size(), wholeMap ? positions.size() : 4u);
		ASSERT_EQ(Document().GetHistory().GetEntries().GetCount(), 2u);
		for (bool undo : {true, false, true})
		{
			SCOPED_TRACE(undo ? "undo" : "redo");
			Log().Clear();
			undo ? Document().GetHistory().OnEditUndo() : Document().GetHistory().OnEditRedo();
			EXPECT_EQ(VertexBytes(terrain), undo ? before : after);
			EXPECT_EQ(LocksPerBuffer(Log()), stroke);
			EXPECT_TRUE(HoldsAWholeFill(terrain));
		}
	}
}
