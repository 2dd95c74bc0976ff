// The edit context's marking of what an edit touched: the cells and normals around a vertex,
// the patches that hold it (all of them on a border), each entry once; and the refills held
// through a walk of many edits.
#include "TerrainDocument.h"

#include "L_TerrainQuadtree.h"

#include <map>
#include <string>
#include <vector>

namespace
{
template <typename T>
std::vector<uint32_t> Entries(const L_ValueList<T>& list)
{
	std::vector<uint32_t> entries;
	for (const typename L_ValueList<T>::Node* node = list.GetHead(); node != nullptr; node = node->next)
		entries.push_back(node->element);
	return entries;
}

// The dirty patches as (column, row) codes column + 100 x row.
std::vector<uint32_t> Patches(CTerrainEditContext& context, L_Terrain& terrain)
{
	std::vector<uint32_t> patches;
	L_TerrainQuadtree& tree = terrain.GetQuadtree();
	for (const L_PointerListNode* node = context.GetDirtyPatches().GetHead(); node != nullptr; node = node->next)
		for (uint32_t row = 0; row < tree.GetPatchRows(); ++row)
			for (uint32_t column = 0; column < tree.GetPatchColumns(); ++column)
				if (tree.GetPatch(column, row) == node->value)
					patches.push_back(column + 100 * row);
	return patches;
}
} // namespace

class TerrainEditContextTest : public TerrainDocumentTest
{
};

TEST_F(TerrainEditContextTest, MarkingAVertexMarksTheCellsAndNormalsAroundIt)
{
	L_Terrain& terrain = NewWorld(64); // 65 vertices a row, 2 x 2 patches of 32 cells
	CTerrainEditContext& context = Document().GetEditContext();
	const uint32_t p = 65;
	const struct
	{
		uint32_t column, row;
		std::vector<uint32_t> cells, vertices;
	} cases[] = {
		{0, 0, {0}, {0, 1, p}},
		{64, 64, {64 * p + 64, 64 * p + 63, 63 * p + 64, 63 * p + 63}, {64 * p + 64, 64 * p + 63, 63 * p + 64}},
		// Inside: the diagonal from lower right to upper left is left out.
		{10, 20, {20 * p + 10, 20 * p + 9, 19 * p + 10, 19 * p + 9},
			{20 * p + 10, 20 * p + 9, 21 * p + 9, 20 * p + 11, 19 * p + 11, 21 * p + 10, 19 * p + 10}},
		{64, 0, {64, 63}, {64, 63, p + 63, p + 64}},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.column);
		SCOPED_TRACE(test.row);
		context.ClearDirtyVertices();
		context.MarkVertexDirty(test.column, test.row);
		EXPECT_EQ(Entries(context.GetDirtyCells()), test.cells);
		EXPECT_EQ(Entries(context.GetDirtyVertices()), test.vertices);
		// A second mark changes nothing.
		context.MarkVertexDirty(test.column, test.row);
		EXPECT_EQ(Entries(context.GetDirtyCells()), test.cells);
		EXPECT_EQ(Entries(context.GetDirtyVertices()), test.vertices);
	}
	// Off the grid: nothing.
	context.ClearDirtyVertices();
	context.MarkVertexDirty(65, 0);
	EXPECT_TRUE(context.GetDirtyCells().IsEmpty());
	EXPECT_EQ(terrain.GetWidth(), p);
}

TEST_F(TerrainEditContextTest, MarkingPatchesMarksEveryPatchThatHoldsTheVertex)
{
	L_Terrain& terrain = NewWorld(96); // 3 x 3 patches of 32 cells
	ASSERT_EQ(terrain.GetQuadtree().GetPatchColumns(), 3u);
	CTerrainEditContext& context = Document().GetEditContext();
	const struct
	{
		const char* name;
		uint32_t column, row;
		std::vector<uint32_t> patches; // column + 100 x row
	} cases[] = {
		{"grid corner", 0, 0, {0}},
		{"inside a patch", 40, 70, {201}},
		{"inner patch corner", 32, 64, {201, 200, 101, 100}},
		{"inner column border", 32, 40, {101, 100}},
		{"inner row border", 40, 32, {101, 1}},
		{"left edge on a row border", 0, 32, {100, 0}},
		{"far edge", 96, 50, {102}},
		{"far corner", 96, 96, {202}},
		{"bottom edge on a column border", 64, 0, {2, 1}},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.name);
		context.ClearDirtyPatches();
		context.MarkPatchesDirty(test.column, test.row);
		EXPECT_EQ(Patches(context, terrain), test.patches);
		context.MarkPatchesDirty(test.column, test.row);
		EXPECT_EQ(Patches(context, terrain), test.patches);
	}
}

TEST_F(TerrainEditContextTest, ASnapshotPutsBackExactlyWhatWasMarked)
{
	NewWorld(64);
	CTerrainEditContext& context = Document().GetEditContext();
	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	context.MarkVertexDirty(32, 32);
	context.MarkPatchesDirty(32, 32);
	CTerrainDirtySnapshot snapshot;
	context.SaveDirtySets(snapshot);
	const std::vector<uint32_t> cells = Entries(context.GetDirtyCells()), vertices = Entries(context.GetDirtyVertices());
	EXPECT_EQ(snapshot.patches.size(), 4u);

	context.ClearDirtyPatches();
	context.ClearDirtyVertices();
	context.MarkVertexDirty(1, 1);
	context.RestoreDirtySets(snapshot);
	EXPECT_EQ(Entries(context.GetDirtyCells()), cells);
	EXPECT_EQ(Entries(context.GetDirtyVertices()), vertices);
	EXPECT_EQ(context.GetDirtyPatches().GetCount(), 4u);
	// The bits came back with the lists: marking again adds nothing.
	context.MarkVertexDirty(32, 32);
	context.MarkPatchesDirty(32, 32);
	EXPECT_EQ(Entries(context.GetDirtyCells()), cells);
	EXPECT_EQ(context.GetDirtyPatches().GetCount(), 4u);
}

// On a device whose draws start streams at an offset, so that each patch fills buffers of its own.
class TerrainEditContextPatchedTest : public TerrainEditContextTest
{
protected:
	TerrainEditContextPatchedTest() { m_patched = true; }
};

// While refills are held, a patch a height edit rebuilt and another edit refilled whole is filled
// whole at the release, every stream once, whichever came first; a patch only height edits
// rebuilt gets its positions and normals alone.
TEST_F(TerrainEditContextPatchedTest, AHeldPatchAnEditAskedWholeIsFilledWholeOnce)
{
	L_Terrain& terrain = NewWorld(64);
	ASSERT_TRUE(terrain.IsPatchedMode());
	CTerrainEditContext& context = Document().GetEditContext();
	L_TerrainQuadtree& tree = terrain.GetQuadtree();
	const auto mark = [&](uint32_t column, uint32_t row)
	{
		context.ClearDirtyPatches();
		context.ClearDirtyVertices();
		context.MarkPatchesDirty(column, row);
	};
	for (const bool wholeFirst : {false, true})
	{
		SCOPED_TRACE(wholeFirst ? "whole first" : "shapes first");
		context.HoldRefills();
		mark(5, 5); // patch (0, 0)
		wholeFirst ? context.RefillDirtyPatchBuffers() : context.RebuildDirty();
		mark(40, 40); // patch (1, 1)
		context.RebuildDirty();
		mark(6, 6);
		wholeFirst ? context.RebuildDirty() : context.RefillDirtyPatchBuffers();
		Log().Clear();
		context.ReleaseRefills();
		std::map<std::string, int> expected;
		for (const std::string& name : PatchStreamNames(*tree.GetPatch(0, 0)))
			expected[name] = 1;
		expected[IndexBufferName(*tree.GetPatch(0, 0))] = 1;
		expected[PatchStreamNames(*tree.GetPatch(1, 1)).at(0)] = 1;
		EXPECT_EQ(LocksPerBuffer(Log()), expected);
	}
}
