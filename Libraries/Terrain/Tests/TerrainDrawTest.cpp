// Terrain drawing on the recording device, in the patched mode (stream offsets) and the batched
// mode: the vertex formats, one tile's vertices and indices, the triangles and textures each
// mode draws, fills of large tiles, a failed lock, and the streams a height edit writes again,
// also in a sweep over the whole grid in bands.
#include "L_Camera.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "L_TerrainPatch.h"
#include "L_TerrainTile.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "RasterizerFixture.h"
#include "ShapedSections.h"
#include "TerrainTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <thread>

#include <sched.h>

namespace
{
using Corner = std::pair<uint32_t, uint32_t>;
// A drawn triangle: its three grid corners (sorted) and the texture of stage 0.
using DrawnTriangle = std::pair<std::array<Corner, 3>, std::string>;

template <typename T>
T Read(const std::vector<uint8_t>& bytes, size_t offset)
{
	T value;
	std::memcpy(&value, bytes.data() + offset, sizeof value);
	return value;
}

RecordingBufferData& VertexData(HLVERTEXBUFFER handle)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(handle)->buffer)->Data();
}

RecordingBufferData& IndexData(HLINDEXBUFFER handle)
{
	return static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(handle)->buffer)->Data();
}

std::string NameOfVertexBuffer(HLVERTEXBUFFER handle)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(handle)->buffer)->Name();
}

std::string NameOfIndexBuffer(HLINDEXBUFFER handle)
{
	return static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(handle)->buffer)->Name();
}
}

class TerrainDrawTest : public RasterizerTest, public testing::WithParamInterface<bool>
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_system->Caps().DevCaps2 = GetParam() ? D3DDEVCAPS2_STREAMOFFSET : 0;
		ASSERT_TRUE(Start());
		m_terrain = std::make_unique<L_Terrain>();
	}

	void TearDown() override
	{
		m_terrain.reset();
		for (HLTEXTURE texture : m_textures)
			L_TextureManager::ReleaseTexture(texture);
		RasterizerTest::TearDown();
	}

	HLTEXTURE NewTexture()
	{
		HLTEXTURE texture = L_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false);
		EXPECT_NE(texture, nullptr);
		m_textures.push_back(texture);
		return texture;
	}

	// A flat terrain of cells x cells, one base layer of tile-sized cells read by slot 0's
	// stage 0 through coordinate set 0; everything in view.
	void Build(uint32_t cells, uint32_t tile, uint32_t patch)
	{
		L_TerrainDesc desc = FlatDesc(float(cells), float(cells), 1.0f, tile, int32_t(patch));
		ASSERT_TRUE(m_terrain->Create(desc));
		m_terrain->SetMaterialStageLayer(0, 0, 0);
		m_terrain->SetMaterialStageCoordinateSet(0, 0, 0);
		ASSERT_TRUE(m_terrain->ReleaseRenderData());
		LookDown(float(cells));
	}

	void LookDown(float cells)
	{
		L_Projection projection;
		projection.Set(0.7853982f, 1.0f, 1.0f, cells * 8.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		const float middle = cells / 2.0f;
		L_Rasterizer::SetViewMatrix(L_Vector(middle, middle, cells * 3.0f), L_Vector(middle, middle, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
		m_terrain->ResetDrawLists();
	}

	void Frame()
	{
		Log().Clear();
		m_terrain->Render();
	}

	// The triangles the last frame drew, read from the buffers the log says were bound. A
	// batched frame must have been one fill.
	std::multiset<DrawnTriangle> DrawnTriangles()
	{
		std::map<std::string, HLVERTEXBUFFER> vertexBuffers;
		std::map<std::string, HLINDEXBUFFER> indexBuffers;
		L_Terrain& t = *m_terrain;
		if (t.IsPatchedMode())
			for (uint32_t n = 0; n < t.GetQuadtree().GetPatchCount(); ++n)
			{
				L_TerrainPatch& patch = *t.GetQuadtree().GetPatchByIndex(n);
				L_StreamSet streams;
				patch.GetStreams(nullptr, streams);
				if (streams.streams[0] == nullptr) // a patch without tiles has no streams
					continue;
				vertexBuffers[NameOfVertexBuffer(streams.streams[0])] = streams.streams[0];
				indexBuffers[NameOfIndexBuffer(patch.GetIndexBuffer())] = patch.GetIndexBuffer();
			}
		else
		{
			vertexBuffers[NameOfVertexBuffer(t.GetBatchVertexBuffer())] = t.GetBatchVertexBuffer();
			indexBuffers[NameOfIndexBuffer(t.GetBatchIndexBuffer())] = t.GetBatchIndexBuffer();
		}
		std::multiset<DrawnTriangle> drawn;
		std::string stream0, indices, texture = "null";
		uint32_t stride = 0;
		for (const std::string& call : Log().Calls())
		{
			char name[64] = {};
			unsigned stream = 0, offset = 0, size = 0;
			if (std::sscanf(call.c_str(), "SetStreamSource(%u, %63[^,], %u, %u)", &stream, name, &offset, &size) == 4 && stream == 0)
			{
				stream0 = name;
				stride = size;
			}
			else if (std::sscanf(call.c_str(), "SetIndices(%63[^)])", name) == 1)
				indices = name;
			else if (std::sscanf(call.c_str(), "SetTexture(%u, %63[^)])", &stream, name) == 2 && stream == 0)
				texture = name;
			unsigned type = 0, minIndex = 0, vertices = 0, start = 0, count = 0;
			int base = 0;
			if (std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertices, &start, &count) != 6)
				continue;
			EXPECT_EQ(type, uint32_t(D3DPT_TRIANGLELIST));
			const std::vector<uint8_t>& bytes = VertexData(vertexBuffers.at(stream0)).Bytes();
			const std::vector<uint8_t>& index = IndexData(indexBuffers.at(indices)).Bytes();
			for (uint32_t k = 0; k < count; ++k)
			{
				std::array<Corner, 3> corners;
				for (uint32_t c = 0; c < 3; ++c)
				{
					const uint16_t v = Read<uint16_t>(index, 2 * (start + 3 * k + c));
					corners[c] = {uint32_t(Read<float>(bytes, size_t(v) * stride) + 0.5f), uint32_t(Read<float>(bytes, size_t(v) * stride + 4) + 0.5f)};
				}
				std::sort(corners.begin(), corners.end());
				drawn.insert({corners, texture});
			}
		}
		return drawn;
	}

	std::string TextureName(HLTEXTURE texture)
	{
		return texture == nullptr ? "null" : static_cast<RecordingTexture*>(L_TextureManager::GetObject(texture)->GetDrawTexture())->Name();
	}

	std::unique_ptr<L_Terrain> m_terrain;
	std::vector<HLTEXTURE> m_textures;
};

INSTANTIATE_TEST_SUITE_P(Modes, TerrainDrawTest, testing::Values(false, true), [](const testing::TestParamInfo<bool>& info)
	{ return info.param ? "Patched" : "Batched"; });

TEST_P(TerrainDrawTest, ModeFollowsTheStreamOffsetCapability)
{
	Build(16, 4, 8);
	EXPECT_EQ(m_terrain->IsPatchedMode(), GetParam());
	EXPECT_EQ(m_terrain->GetBatchVertexCapacity(), GetParam() ? 0u : 1200u);
	EXPECT_EQ(m_terrain->GetBatchIndexCapacity(), GetParam() ? 0u : 4608u);
	EXPECT_EQ(m_terrain->GetBatchVertexBuffer() == nullptr, GetParam());
	EXPECT_EQ(m_terrain->GetDeclaration() != nullptr, GetParam());
}

TEST_P(TerrainDrawTest, VertexFormatsFollowTheSlotsCoordinateSets)
{
	struct Case
	{
		const char* name;
		std::vector<std::pair<uint32_t, uint32_t>> sets; // components, repeat
		std::vector<int32_t> stageSets; // of slot 0
		uint32_t texCoordFVF, batchFVF;
		std::vector<uint32_t> texCoordIndex; // per stage
	};
	const Case cases[] = {
		{"two sets of two components", {{2, 4}, {2, 64}}, {0, 1}, 0x200, 722, {0, 1}},
		{"one set of one component", {{1, 4}}, {0}, 3u << 16 | 1u << 8, 210 | 3u << 16 | 1u << 8, {0}},
		{"a set read twice counts once", {{2, 4}, {3, 4}}, {1, 1, 0}, 2u << 8 | 1u << 16, 210 | 2u << 8 | 1u << 16, {0, 0, 1}},
		{"no set", {{2, 4}}, {-1, -1}, 0, 210, {0, 1}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_TerrainDesc desc = FlatDesc(16.0f, 16.0f, 1.0f, 4, 8);
		desc.SetCoordinateSetCount(uint32_t(c.sets.size()));
		for (uint32_t n = 0; n < c.sets.size(); ++n)
		{
			desc.SetCoordinateSetParameter(n, c.sets[n].first);
			desc.SetCoordinateSetSize(n, c.sets[n].second, c.sets[n].second);
		}
		ASSERT_TRUE(m_terrain->Create(desc));
		m_terrain->SetMaterialStageCount(0, uint32_t(c.stageSets.size()));
		for (uint32_t stage = 0; stage < c.stageSets.size(); ++stage)
			m_terrain->SetMaterialStageCoordinateSet(0, stage, c.stageSets[stage]);
		ASSERT_TRUE(m_terrain->ReleaseRenderData());
		EXPECT_EQ(m_terrain->GetPositionFVF(), 18u);
		EXPECT_EQ(m_terrain->GetTexCoordFVF(), c.texCoordFVF);
		if (!GetParam())
		{
			EXPECT_EQ(m_terrain->GetBatchFVF(), c.batchFVF);
		}
		// Each stage reads its set's vertex slot, or its own number without a set.
		LookDown(16.0f);
		Frame();
		L_Material* look = L_MaterialManager::GetMaterial(m_terrain->GetMaterial(0));
		for (uint32_t stage = 0; stage < c.stageSets.size(); ++stage)
			EXPECT_EQ(look->stages[stage].texCoordIndex, c.texCoordIndex[stage]) << stage;
	}
}

TEST_P(TerrainDrawTest, ATileWritesItsVerticesAndTheIndicesOfItsCellsThatAreNotHoles)
{
	Build(16, 4, 8);
	L_Terrain& t = *m_terrain;
	t.SetShadowColor(L_Color(0xFF000000u));
	t.GetVertex(5 + 4 * 17)->diffuse = L_Color(0xFF808080u);
	t.SetShadow(5, 4, 63.0f);
	t.GetVertex(6 + 4 * 17)->specular = L_Color(0x00123456u);
	L_TerrainTextureCoordinateSet& set = t.GetCoordinateSet(0);
	set.Create(t.GetExtent(), 8, 8, 2, true);
	set.SetDefaults();
	set.SetOffsets(0, 0.5f, 0.25f);
	ASSERT_TRUE(t.ReleaseRenderData());

	L_VertexFormat format;
	format.Set(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
	std::vector<uint8_t> bytes(25 * format.stride);
	std::vector<uint16_t> indices(96, 0xFFFF);
	L_TerrainTileStreams out{bytes.data(), format.stride, uint32_t(format.normalOffset[0]), bytes.data() + format.diffuseOffset,
		format.stride, bytes.data() + format.specularOffset, format.stride, bytes.data(), &format};
	// The tile at vertex (4, 4): in the first repeat of the 8-cell set, half way across it.
	L_TerrainTile* tile = nullptr;
	L_TerrainPatch& patch = *t.GetQuadtree().GetPatch(0, 0);
	for (uint32_t n = 0; n < patch.GetTileCount(); ++n)
		if (patch.GetTile(n).GetFirstColumn() == 4 && patch.GetTile(n).GetFirstRow() == 4)
			tile = &patch.GetTile(n);
	ASSERT_NE(tile, nullptr);

	struct Case
	{
		const char* name;
		bool hole;
		uint32_t indices;
	};
	for (const Case& c : {Case{"whole", false, 96}, Case{"one hole", true, 90}})
	{
		SCOPED_TRACE(c.name);
		t.GetVertex(5 + 5 * 17)->shade = c.hole ? TerrainShadeHole : 0u;
		const uint32_t written = t.WriteTile(*tile, out, 0, indices.data());
		ASSERT_EQ(written, c.indices);
		std::set<std::array<uint16_t, 3>> triangles;
		for (uint32_t k = 0; k < written; k += 3)
			triangles.insert({indices[k], indices[k + 1], indices[k + 2]});
		// Cell (5, 5) of the grid is cell (1, 1) of the tile: vertices 6, 7, 11 and 12.
		const bool holeDrawn = triangles.count({6, 7, 11}) + triangles.count({7, 12, 11}) != 0;
		EXPECT_EQ(holeDrawn, !c.hole);
		EXPECT_EQ(triangles.size(), written / 3);
	}
	for (uint32_t i = 0; i <= 4; ++i)
		for (uint32_t j = 0; j <= 4; ++j)
		{
			const size_t at = size_t(i * 5 + j) * format.stride;
			EXPECT_EQ(Read<float>(bytes, at), float(4 + j));
			EXPECT_EQ(Read<float>(bytes, at + 4), float(4 + i));
			EXPECT_NEAR(Read<float>(bytes, at + size_t(format.normalOffset[2])), 1.0f, 1e-5f);
			EXPECT_FLOAT_EQ(Read<float>(bytes, at + size_t(format.texCoordOffset[0])), float(4 + j) / 8.0f + 0.5f);
			EXPECT_FLOAT_EQ(Read<float>(bytes, at + size_t(format.texCoordOffset[0]) + 4), 1.0f - float(4 + i) / 8.0f + 0.25f);
		}
	// Diffuse times the shade entry of its level (63 of a black shadow: black), specular as kept.
	EXPECT_EQ(Read<uint32_t>(bytes, size_t(1) * format.stride + size_t(format.diffuseOffset)), t.ShadedDiffuse(5 + 4 * 17));
	L_Color expected(0xFF808080u);
	L_Color::ModulateBytesMMX(expected, t.GetShade(63));
	EXPECT_EQ(t.ShadedDiffuse(5 + 4 * 17), expected.value);
	EXPECT_EQ(Read<uint32_t>(bytes, size_t(2) * format.stride + size_t(format.specularOffset)), 0x00123456u);
}

TEST_P(TerrainDrawTest, BothModesDrawEveryCellButHolesWithItsLayerTexture)
{
	Build(16, 4, 8);
	L_Terrain& t = *m_terrain;
	HLTEXTURE a = NewTexture(), b = NewTexture();
	for (uint32_t y = 0; y < 16; y += 4)
		for (uint32_t x = 0; x < 16; x += 4)
			t.SetLayerTextureObject(0, x, y, (x + y) % 8 == 0 ? a : b);
	t.GetVertex(9 + 2 * 17)->shade = TerrainShadeHole;
	t.GetVertex(0)->shade = TerrainShadeHole;
	ASSERT_TRUE(t.ReleaseRenderData());
	LookDown(16.0f);
	ASSERT_EQ(t.GetVisibleTiles().GetCount(), 16u);
	Frame();

	std::multiset<DrawnTriangle> expected;
	for (uint32_t r = 0; r < 16; ++r)
		for (uint32_t c = 0; c < 16; ++c)
		{
			if ((c == 9 && r == 2) || (c == 0 && r == 0))
				continue;
			const std::string texture = TextureName((c / 4 * 4 + r / 4 * 4) % 8 == 0 ? a : b);
			expected.insert({{Corner{c, r}, Corner{c, r + 1}, Corner{c + 1, r}}, texture});
			expected.insert({{Corner{c, r + 1}, Corner{c + 1, r}, Corner{c + 1, r + 1}}, texture});
		}
	EXPECT_TRUE(DrawnTriangles() == expected);
	// Patched: a draw per run of tiles of one texture whose indices follow each other; each
	// patch's two tiles of b are one, its two of a stand apart. Batched: one fill, tiles sorted
	// by texture into two batches.
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), GetParam() ? 12u : 2u);
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), GetParam() ? 4u : 1u); // the specular streams, or the fill
	// The grid is placed at the terrain's origin.
	const D3DMATRIX world = m_system->Device()->Transform(D3DTS_WORLD);
	EXPECT_EQ(world.m[3][0], 0.0f);
}

TEST_P(TerrainDrawTest, EveryPatchShapeDrawsEachCellOfItsWholeTilesOnce)
{
	const struct
	{
		const char* name;
		SectionShape shape;
		bool patched; // when the device offers it
	} cases[] = {
		{"8 x 4 patches over 2-cell tiles", {104, 16, 8, 8, 4, {{2, 0}}, 2}, true},
		{"8 x 2 patches over 2-cell tiles", {104, 16, 8, 8, 2, {{2, 0}}, 2}, true},
		{"one-tile patches", {104, 8, 6, 2, 2, {{2, 0}}, 2}, true},
		{"no base layer", {104, 16, 8, 8, 8, {{4, 1}}, 8}, true},
		{"patches of two and a half tiles", {104, 10, 8, 5, 4, {{2, 0}}, 2}, true},
		{"a patch beyond 16-bit indices", {104, 16, 16, 256, 256, {{1, 0}}, 1}, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(LoadBytes(*m_terrain, ShapedSection(c.shape)));
		EXPECT_EQ(m_terrain->IsPatchedMode(), GetParam() && c.patched);
		LookDown(16.0f);
		Frame();
		// Every cell of a whole tile of its patch, once; the cells past them, never.
		const uint32_t a = m_terrain->GetTileSize();
		std::multiset<DrawnTriangle> expected;
		for (uint32_t r = 0; r < c.shape.rows; ++r)
			for (uint32_t cell = 0; cell < c.shape.columns; ++cell)
			{
				if (cell % c.shape.patchWidth >= c.shape.patchWidth / a * a || r % c.shape.patchHeight >= c.shape.patchHeight / a * a)
					continue;
				expected.insert({{Corner{cell, r}, Corner{cell, r + 1}, Corner{cell + 1, r}}, "null"});
				expected.insert({{Corner{cell, r + 1}, Corner{cell + 1, r}, Corner{cell + 1, r + 1}}, "null"});
			}
		EXPECT_TRUE(DrawnTriangles() == expected);
	}
}

TEST_P(TerrainDrawTest, LargeTilesTakeAFillEach)
{
	for (uint32_t tile : {24u, 32u})
	{
		SCOPED_TRACE(tile);
		Build(tile * 2, tile, tile * 2);
		EXPECT_EQ(m_terrain->GetVisibleTiles().GetCount(), 4u);
		Frame();
		// Batched: a fill and a draw a tile. Patched: the patch's four tiles are one run.
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), GetParam() ? 1u : 4u);
		if (!GetParam())
		{
			EXPECT_EQ(m_terrain->GetBatchVertexCapacity(), (tile + 1) * (tile + 1));
			EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 4u);
		}
		std::multiset<DrawnTriangle> drawn = DrawnTriangles();
		if (GetParam())
		{
			EXPECT_EQ(drawn.size(), 2u * 4 * tile * tile);
		}
	}
}

// Only the patched mode keeps streams from frame to frame; the batched mode fills every frame.
class TerrainPatchedDrawTest : public TerrainDrawTest
{
};
INSTANTIATE_TEST_SUITE_P(Modes, TerrainPatchedDrawTest, testing::Values(true), [](const testing::TestParamInfo<bool>&)
	{ return "Patched"; });

TEST_P(TerrainPatchedDrawTest, SpecularStreamsAreRewrittenOnlyWhenAColourChanged)
{
	Build(16, 4, 8);
	Frame();
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 4u);
	Frame();
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 0u);
	// A vertex inside one patch: that patch's stream alone, and the new colour in it.
	m_terrain->GetVertex(12 + 13 * 17)->specular = L_Color(0x00ABCDEFu);
	Frame();
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 1u);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), 4u);
	bool found = false;
	for (uint32_t n = 0; n < 4; ++n)
	{
		L_TerrainPatch& patch = *m_terrain->GetQuadtree().GetPatchByIndex(n);
		L_StreamSet streams;
		patch.GetStreams(nullptr, streams);
		const std::vector<uint8_t>& bytes = VertexData(streams.streams[2]).Bytes();
		for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
			found = found || Read<uint32_t>(bytes, at) == 0x00ABCDEFu;
	}
	EXPECT_TRUE(found);
	// A refill forgets what the streams held.
	ASSERT_TRUE(m_terrain->ReleaseRenderData());
	Frame();
	EXPECT_EQ(Log().CountOf("Lock(VertexBuffer"), 4u);
}

TEST_P(TerrainDrawTest, AFailedLockCostsOneFrame)
{
	Build(16, 4, 8);
	Frame();
	const size_t whole = Log().CountOf("DrawIndexedPrimitive(");
	// Patched: a patch's four tiles of one texture are one draw.
	ASSERT_EQ(whole, GetParam() ? 4u : 1u);
	uint32_t colour = 0x00010101u;
	for (const char* lock : {"Lock(VertexBuffer", "Lock(IndexBuffer"})
	{
		SCOPED_TRACE(lock);
		// New specular colours everywhere, so that every patch rewrites its stream.
		colour += 0x00010101u;
		for (uint32_t n = 0; n < m_terrain->GetVertexCount(); ++n)
			m_terrain->GetVertex(n)->specular = L_Color(colour);
		Log().FailCall(lock, E_FAIL);
		Frame();
		// Batched: the frame's only fill. Patched: the first patch's specular refresh (its one
		// draw); index buffers are not locked by a patched frame.
		const bool vertexLock = std::string(lock) == "Lock(VertexBuffer";
		const size_t expected = GetParam() ? (vertexLock ? 3u : 4u) : (vertexLock ? 0u : 0u);
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), expected);
		Log().ClearFailures();
		Frame();
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), whole);
	}
}

// A height edit writes again only the patches' positions and normals, each stream once, whether
// by a refill of the shapes after the rebuild or within the rebuild's sweep over the whole grid,
// and leaves every stream as a whole fill from the same grid writes it; the sweep makes the
// patches' spheres a rebuild of the bounds makes. A patch whose streams were never filled whole
// (its last fill failed) is filled whole. Every byte the edit must write is scribbled over
// first, so that a vertex it leaves out shows.
TEST_P(TerrainPatchedDrawTest, AHeightEditWritesOnlyPositionsAndNormalsAsAWholeFillDoes)
{
	const struct
	{
		const char* name;
		uint32_t cells, tile, patch;
		bool sweep;
		uint32_t bands; // of the sweep
	} cases[] = {
		{"shapes refilled after the rebuild", 16, 4, 8, false, 0},
		{"shapes written in the sweep", 16, 4, 8, true, 1},
		{"the sweep over patches of two and a half tiles, in two bands", 20, 4, 10, true, 2},
		{"the sweep in four bands", 24, 2, 6, true, 4},
		{"the sweep over five patch rows, in three bands", 20, 2, 4, true, 3},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		Build(c.cells, c.tile, c.patch);
		L_Terrain& t = *m_terrain;
		t.SetSweepBands(c.bands);
		// Colours, shadows and coordinates that differ from vertex to vertex.
		L_TerrainTextureCoordinateSet& set = t.GetCoordinateSet(0);
		set.Create(t.GetExtent(), 8, 8, 2, true);
		set.SetDefaults();
		set.SetOffsets(1, 0.5f, 0.25f);
		for (uint32_t n = 0; n < t.GetVertexCount(); ++n)
		{
			t.GetVertex(n)->diffuse = L_Color(0xFF000000u | (n * 2654435761u & 0xFFFFFFu));
			t.GetVertex(n)->specular = L_Color(n * 40503u);
			t.GetVertex(n)->shade = (n % 7) << TerrainShadowShift;
		}
		ASSERT_TRUE(t.ReleaseRenderData());
		L_PointerList every;
		for (uint32_t n = 0; n < t.GetQuadtree().GetPatchCount(); ++n)
			every.PushBack(t.GetQuadtree().GetPatchByIndex(n));
		L_TerrainPatch& failed = *t.GetQuadtree().GetPatchByIndex(0);
		Log().FailCall("Lock(IndexBuffer", E_FAIL);
		ASSERT_FALSE(failed.FillBuffers());
		Log().ClearFailures();

		// The streams the edit must write, and what they are scribbled over with.
		std::map<std::string, int> expected;
		for (uint32_t n = 0; n < t.GetQuadtree().GetPatchCount(); ++n)
		{
			L_TerrainPatch& patch = *t.GetQuadtree().GetPatchByIndex(n);
			L_StreamSet streams;
			patch.GetStreams(nullptr, streams);
			for (uint32_t s = 0; s < 4; ++s)
				if (streams.streams[s] != nullptr && (s == 0 || &patch == &failed))
				{
					++expected[NameOfVertexBuffer(streams.streams[s])];
					std::fill(VertexData(streams.streams[s]).Bytes().begin(), VertexData(streams.streams[s]).Bytes().end(), uint8_t(0xAB));
				}
			if (&patch == &failed)
			{
				++expected[NameOfIndexBuffer(patch.GetIndexBuffer())];
				std::fill(IndexData(patch.GetIndexBuffer()).Bytes().begin(), IndexData(patch.GetIndexBuffer()).Bytes().end(), uint8_t(0xAB));
			}
		}

		// Hills in place of the flat ground.
		const L_Terrain::RowHeightEdit hills = [](uint32_t first, std::span<float> heights)
		{
			for (size_t k = 0; k < heights.size(); ++k)
				heights[k] += 3.0f * std::sin(float(first + k) * 0.37f);
		};
		Log().Clear();
		if (c.sweep)
		{
			t.RebuildWholeGrid(every, hills, true);
			EXPECT_EQ(t.GetLastSweepBands(), c.bands);
		}
		else
		{
			t.EditRowHeights(hills);
			t.BuildCellPlanes();
			t.RefillPatchShapes(every);
		}
		if (c.sweep)
		{
			// The planes and normals a plain rebuild from the same heights makes, to the bit.
			const auto records = [&]
			{
				const auto* first = reinterpret_cast<const uint8_t*>(t.GetVertex(0));
				return std::vector<uint8_t>(first, first + size_t(t.GetVertexCount()) * sizeof(L_TerrainVertex));
			};
			const std::vector<uint8_t> swept = records();
			t.BuildCellPlanes();
			EXPECT_TRUE(records() == swept);
		}
		std::map<std::string, int> locked;
		for (const std::string& call : Log().CallsStartingWith("Lock("))
			++locked[call.substr(5, call.find(',') - 5)];
		EXPECT_EQ(locked, expected);

		// What a whole fill of every patch from the same grid writes, and the bounds a rebuild
		// of them makes.
		const auto written = [&]
		{
			std::vector<std::vector<uint8_t>> bytes;
			std::vector<float> spheres;
			for (uint32_t n = 0; n < t.GetQuadtree().GetPatchCount(); ++n)
			{
				L_TerrainPatch& patch = *t.GetQuadtree().GetPatchByIndex(n);
				L_StreamSet streams;
				patch.GetStreams(nullptr, streams);
				for (HLVERTEXBUFFER stream : streams.streams)
					if (stream != nullptr)
						bytes.push_back(VertexData(stream).Bytes());
				bytes.push_back(IndexData(patch.GetIndexBuffer()).Bytes());
				for (uint32_t tile = 0; tile < patch.GetTileCount(); ++tile)
				{
					const L_Vector& centre = patch.GetTileCentre(tile);
					spheres.insert(spheres.end(), {centre.x, centre.y, centre.z, patch.GetTileRadius(tile)});
				}
				spheres.insert(spheres.end(), {patch.GetCentre().x, patch.GetCentre().y, patch.GetCentre().z, patch.GetRadius()});
			}
			return std::make_pair(bytes, spheres);
		};
		const auto edited = written();
		t.RebuildPatchBounds(every);
		t.RefillPatches(every);
		EXPECT_TRUE(edited.first == written().first);
		if (c.sweep)
		{
			EXPECT_EQ(edited.second, written().second);
		}
	}
}

// A sweep over the whole grid, on the patched mode's streams, in as many bands as a test asks.
class TerrainSweepTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_system->Caps().DevCaps2 = D3DDEVCAPS2_STREAMOFFSET;
		ASSERT_TRUE(Start());
	}

	// A grid of 20 x 34 cells in patches of two tiles of 2: nine patch rows, the last one of two
	// grid rows. Heights, and so planes and normals, differ from vertex to vertex, and every
	// patch's streams are filled.
	static void Build(L_Terrain& t, L_PointerList& patches)
	{
		ASSERT_TRUE(t.Create(FlatDesc(20.0f, 34.0f, 1.0f, 2, 4)));
		ASSERT_EQ(t.GetQuadtree().GetPatchRows(), 9u);
		t.SetMaterialStageLayer(0, 0, 0);
		t.SetMaterialStageCoordinateSet(0, 0, 0);
		for (uint32_t n = 0; n < t.GetVertexCount(); ++n)
			t.SetHeightByIndex(n, 5.0f * std::cos(float(n) * 0.23f));
		t.BuildCellPlanes();
		ASSERT_TRUE(t.ReleaseRenderData());
		for (uint32_t n = 0; n < t.GetQuadtree().GetPatchCount(); ++n)
			patches.PushBack(t.GetQuadtree().GetPatchByIndex(n));
	}
};

class TerrainSweepBandsTest : public TerrainSweepTest, public testing::WithParamInterface<uint32_t>
{
};
INSTANTIATE_TEST_SUITE_P(Counts, TerrainSweepBandsTest, testing::Values(1u, 2u, 3u, 4u, 8u),
	[](const testing::TestParamInfo<uint32_t>& info)
	{ return "BandCount" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Processors, TerrainSweepBandsTest, testing::Values(0u), [](const testing::TestParamInfo<uint32_t>&)
	{ return "OneAProcessorThisProcessMayRunOn"; });

// A sweep in bands edits each band's first row before the bands start and makes its normals
// after them. Against a sweep in one band from the same old heights, whose edit was made once
// before it, every vertex record (heights, planes, normals), every patch's position-and-normal
// stream and every sphere must be the same to the bit. The bands asked for are the bands run,
// however many processors the machine has; with none asked for, one a processor this process
// may run on, counted here from its mask: an expected count asked of the count the sweep uses
// would agree with any count it gave. Where the mask holds the process to fewer processors than
// the machine has (taskset, a CI slot), a count that ignores the mask shows.
TEST_P(TerrainSweepBandsTest, ABandedSweepIsTheOneBandSweepOfTheEditMadeOnce)
{
	cpu_set_t mask;
	CPU_ZERO(&mask);
	ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
	const uint32_t processors = uint32_t(CPU_COUNT(&mask));
	L_Terrain banded, reference;
	L_PointerList bandedPatches, referencePatches;
	ASSERT_NO_FATAL_FAILURE(Build(banded, bandedPatches));
	ASSERT_NO_FATAL_FAILURE(Build(reference, referencePatches));
	const L_Terrain::RowHeightEdit hills = [](uint32_t first, std::span<float> heights)
	{
		for (size_t k = 0; k < heights.size(); ++k)
			heights[k] += 3.0f * std::sin(float(first + k) * 0.37f);
	};
	reference.SetSweepBands(1);
	reference.EditRowHeights(hills);
	reference.RebuildWholeGrid(referencePatches, {}, true);
	ASSERT_EQ(reference.GetLastSweepBands(), 1u);
	banded.SetSweepBands(GetParam());
	banded.RebuildWholeGrid(bandedPatches, hills, true);
	EXPECT_EQ(banded.GetLastSweepBands(), GetParam() != 0 ? GetParam() : std::min(processors, L_Terrain::MaxSweepBands));

	for (uint32_t n = 0; n < banded.GetVertexCount(); ++n)
	{
		const L_TerrainVertex& got = *banded.GetVertex(n);
		const L_TerrainVertex& wanted = *reference.GetVertex(n);
		if (std::memcmp(&got, &wanted, sizeof got) == 0)
			continue;
		ADD_FAILURE() << "first vertex that differs: column " << n % banded.GetWidth() << ", row " << n / banded.GetWidth()
					  << "; height " << got.height << " for " << wanted.height << ", normal (" << got.normal.x << ", "
					  << got.normal.y << ", " << got.normal.z << ") for (" << wanted.normal.x << ", " << wanted.normal.y
					  << ", " << wanted.normal.z << ")";
		break;
	}
	for (uint32_t n = 0; n < banded.GetQuadtree().GetPatchCount(); ++n)
	{
		SCOPED_TRACE(testing::Message() << "patch " << n);
		L_TerrainPatch& got = *banded.GetQuadtree().GetPatchByIndex(n);
		L_TerrainPatch& wanted = *reference.GetQuadtree().GetPatchByIndex(n);
		L_StreamSet gotStreams, wantedStreams;
		got.GetStreams(nullptr, gotStreams);
		wanted.GetStreams(nullptr, wantedStreams);
		ASSERT_NE(gotStreams.streams[0], nullptr);
		EXPECT_TRUE(VertexData(gotStreams.streams[0]).Bytes() == VertexData(wantedStreams.streams[0]).Bytes());
		EXPECT_EQ(std::memcmp(&got.GetCentre(), &wanted.GetCentre(), sizeof(L_Vector)), 0);
		EXPECT_EQ(got.GetRadius(), wanted.GetRadius());
		for (uint32_t tile = 0; tile < got.GetTileCount(); ++tile)
		{
			EXPECT_EQ(std::memcmp(&got.GetTileCentre(tile), &wanted.GetTileCentre(tile), sizeof(L_Vector)), 0) << "tile " << tile;
			EXPECT_EQ(got.GetTileRadius(tile), wanted.GetTileRadius(tile)) << "tile " << tile;
		}
	}
}

// Nothing locks the terrain while the bands run, so a sweep belongs on the thread that made the
// grid: a debug build stops one started on any other.
using TerrainSweepDeathTest = TerrainSweepTest;
TEST_F(TerrainSweepDeathTest, ADebugBuildStopsASweepOnAThreadThatDoesNotOwnTheTerrain)
{
	L_Terrain terrain;
	L_PointerList patches;
	ASSERT_NO_FATAL_FAILURE(Build(terrain, patches));
	const auto sweepOnAnotherThread = [&]
	{
		std::thread other([&]
			{ terrain.RebuildWholeGrid(patches); });
		other.join();
	};
	EXPECT_DEBUG_DEATH(sweepOnAnotherThread(), "does not own");
}
