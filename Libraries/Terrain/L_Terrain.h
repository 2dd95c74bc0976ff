// The ground of a world: a height grid with per-vertex colours, normals, triangle planes,
// shadow levels and water words, covered by texture layers and cut into patches and tiles
// under a quadtree for culling. Each cell (c, r) is split along the diagonal from (c+1, r) to
// (c, r+1): the lower triangle holds corner (c, r), the upper one corner (c+1, r+1); every
// query uses that split. Queries work in grid coordinates (the origin is where the drawing
// puts the grid).
//
// A terrain belongs to the thread that made its grid (Create or Load; in the editor the
// user-interface thread). A sweep over the whole grid runs in bands on threads of its own, and
// nothing locks the terrain meanwhile: no other thread may touch it until the sweep returns.
// None does: the sound timer's thread touches only voices, the loose-folder index's only
// files, and the shadow bake's workers only read the terrain and are joined before the bake
// returns. A debug build checks that the sweep starts on the owner's thread.
#pragma once

#include "L_Box.h"
#include "L_Color.h"
#include "L_PointerList.h"
#include "L_ResourcePool.h"
#include "L_String.h"
#include "L_TerrainDesc.h"
#include "L_TerrainExtent.h"
#include "L_TerrainMaterialSlot.h"
#include "L_TerrainQuadtree.h"
#include "L_TerrainTextureCoordinateSet.h"
#include "L_TerrainTextureLayer.h"
#include "L_TerrainTexturePalette.h"
#include "L_TerrainTileTable.h"
#include "L_TerrainValueGrid.h"
#include "L_TerrainVertex.h"
#include "L_ValueList.h"
#include "L_VertexFormat.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

class L_File;
class L_Frustum;
class L_TerrainTile;

// Where one tile's vertices go: the position-and-normal stream, the two colour streams and the
// texture-coordinate stream, each with its own stride (one interleaved buffer in the batched
// mode, four streams in the patched mode).
struct L_TerrainTileStreams
{
	uint8_t* position = nullptr;
	uint32_t positionStride = 0;
	uint32_t normalOffset = 12;
	uint8_t* diffuse = nullptr;
	uint32_t diffuseStride = 4;
	uint8_t* specular = nullptr;
	uint32_t specularStride = 4;
	uint8_t* texCoords = nullptr; // null: no coordinates written
	const L_VertexFormat* texCoordFormat = nullptr; // stride and set offsets of texCoords
};

// One draw of the batched mode: tiles with the textures of its first tile.
struct L_TerrainBatch
{
	uint32_t firstIndex = 0;
	uint32_t triangleCount = 0;
	const L_TerrainTile* head = nullptr;
};

// An entry of the terrain's tile set: what a tile-type letter stands for.
struct L_TerrainTileSetEntry
{
	uint8_t tileType = 0;
	uint32_t firstValue = 0; // the ground type
	uint32_t secondValue = 0;
};

class L_Terrain
{
public:
	// Limits Create and Load keep: a grid, and patches, whose vertex records and trees stay
	// addressable and allocatable.
	static constexpr uint32_t MaxCellsPerSide = TerrainMaxCellsPerSide;
	// What the drawing reaches with 16-bit indices: the vertices of a patch's streams (larger
	// patches are drawn in the batched mode) and those of one tile (larger tiles are not drawn).
	static constexpr uint32_t MaxPatchVertices = 65536;
	static constexpr uint32_t MaxTileVertices = 65536;
	// A patch's tile tree is a square of leaves, a power of two a side: a patch whose tree would
	// need more leaves than this for each of its tiles (one far longer than wide) draws none.
	static constexpr uint32_t MaxLeavesPerTile = 4;
	static constexpr uint32_t MaxCoordinateSets = 16;
	static constexpr uint32_t TileSetTypes = 256;
	static constexpr uint32_t BatchCount = 100;
	// The most bands a sweep over the whole grid runs at once.
	static constexpr uint32_t MaxSweepBands = 8;
	static constexpr uint32_t MaxTexCoordSets = 8; // the vertex formats carry no more
	// Load's limits: the section version it writes and the versions it reads.
	static constexpr uint32_t SectionVersion = 104;

	// Life cycle.
	L_Terrain();
	~L_Terrain();
	L_Terrain(const L_Terrain&) = delete;
	L_Terrain& operator=(const L_Terrain&) = delete;
	bool Create(const L_TerrainDesc& desc); // false leaves a partly built terrain until Kill
	void Kill();
	bool IsCreated() const { return !m_vertices.empty(); }

	// Vertex records by index n = c + r (W + 1) or by column and row. Unchecked, like the
	// editor brushes and game code expect, but asserted in debug builds.
	L_TerrainVertex* GetVertex(uint32_t n) { return &m_vertices[CheckedIndex(n)]; }
	const L_TerrainVertex* GetVertex(uint32_t n) const { return &m_vertices[CheckedIndex(n)]; }
	void SetVertex(uint32_t n, const L_TerrainVertex& record) { m_vertices[CheckedIndex(n)] = record; }
	float GetVertexHeight(uint32_t n) const { return m_vertices[CheckedIndex(n)].height; }
	float GetVertexHeightXY(uint32_t c, uint32_t r) const { return m_vertices[VertexIndex(c, r)].height; }
	// While a load builds its patches, the grid's heights alone, row by row (GetWidth a row);
	// null at any other time. The vertices are far larger than the caches and their heights a
	// small part of them, so the tiles' bounds read these instead of walking the vertices again.
	const float* GetLoadHeights() const { return m_heightsGathered ? m_loadHeights.data() : nullptr; }
	void SetHeight(uint32_t c, uint32_t r, float h) { m_vertices[VertexIndex(c, r)].height = h; }
	void SetHeightByIndex(uint32_t n, float h) { m_vertices[CheckedIndex(n)].height = h; }
	void GetVertexPosition(uint32_t c, uint32_t r, L_Vector& out) const;
	void GetDiffuseColor(uint32_t c, uint32_t r, L_Color& out) const { out = m_vertices[VertexIndex(c, r)].diffuse; }
	void GetSpecularColor(uint32_t c, uint32_t r, L_Color& out) const { out = m_vertices[VertexIndex(c, r)].specular; }
	void SetDiffuseColor(uint32_t n, L_Color color) { m_vertices[CheckedIndex(n)].diffuse = color; }
	float GetDiffuseAlpha(uint32_t n) const { return float(m_vertices[CheckedIndex(n)].diffuse.GetAlpha()) * 0.003921569f; }
	void GetVertexNormal(uint32_t n, L_Vector& out) const { out = m_vertices[CheckedIndex(n)].normal; }
	void GetCellPlane1(uint32_t c, uint32_t r, L_Vector& out) const { out = m_vertices[VertexIndex(c, r)].upperPlane.normal; }
	void GetCellPlane2(uint32_t c, uint32_t r, L_Vector& out) const { out = m_vertices[VertexIndex(c, r)].lowerPlane.normal; }
	uint32_t GetVertexWaterWord(uint32_t c, uint32_t r) const { return m_vertices[VertexIndex(c, r)].water; }

	// Lookups at a world point, clamped to the grid.
	float GetNearestVertexHeight(float x, float y) const;
	void GetDiffuseColorAt(float x, float y, L_Color& out) const;
	uint32_t GetWaterFlagsAt(float x, float y) const;

	// Conversions; each clamps to the grid.
	void WorldToCell(float x, float y, uint32_t& c, uint32_t& r) const;
	void WorldToVertex(float x, float y, uint32_t& c, uint32_t& r) const;
	void WorldToNearestVertex(float x, float y, uint32_t& c, uint32_t& r) const;
	void WorldToNearestVertexIndex(float x, float y, uint32_t& n) const;
	void CellToWorld(uint32_t c, uint32_t r, float& x, float& y) const;

	// Grid facts.
	uint32_t GetCellColumns() const { return m_extent.columns; }
	uint32_t GetCellRows() const { return m_extent.rows; }
	uint32_t GetWidth() const { return m_extent.columns + 1; }
	uint32_t GetHeightInVertices() const { return m_extent.rows + 1; }
	uint32_t GetVertexCount() const { return uint32_t(m_vertices.size()); }
	float GetSpacing() const { return m_extent.spacing; }
	float GetInverseSpacing() const { return m_extent.inverseSpacing; }
	float GetWorldWidth() const { return m_extent.width; }
	float GetWorldHeight() const { return m_extent.height; }
	const L_TerrainExtent& GetExtent() const { return m_extent; }
	const L_Vector& GetOrigin() const { return m_origin; }
	// Where the drawing puts the grid; the grid's own queries do not move with it.
	void SetOrigin(const L_Vector& origin) { m_origin = origin; }
	bool IsPatchedMode() const { return m_patchedMode; } // off also for patches of more than MaxPatchVertices

	// Heights and normals on the surface. GetHeightAt reads the planes of one vertex, the one
	// GetHeightVertex names, which its cell's four corner heights decide.
	float GetHeightAt(float x, float y) const;
	// GetHeightAt at every (xs[k], ys[m]) into out[k * ys.size() + m], the same values: each
	// x's column and each y's row found once, the planes read row by row.
	void GetHeightsAt(std::span<const float> xs, std::span<const float> ys, float* out) const;
	void GetHeightVertex(float x, float y, uint32_t& c, uint32_t& r) const;
	float GetHeightAndNormalAt(float x, float y, L_Vector& normal) const; // 0 off the grid
	void GetNormalAt(float x, float y, L_Vector& normal) const;

	// Picking. A segment is held in a box: min the start, max the end.
	bool IntersectRay(const L_Vector& start, const L_Vector& direction, L_Vector& hit, L_Vector* normal) const;
	bool IntersectSegment(const L_Box& segment, L_Vector& hit, L_Vector* normal) const;
	bool IntersectVertical(const L_Box& segment, L_Vector& hit, L_Vector* normal) const;
	bool IntersectCellLowerFirst(uint32_t n, const L_Vector (&corners)[4], const L_Box& segment, L_Vector& hit, L_Vector* normal) const;
	bool IntersectCellUpperFirst(uint32_t n, const L_Vector (&corners)[4], const L_Box& segment, L_Vector& hit, L_Vector* normal) const;
	bool IntersectSphere(const L_Vector& centre, float radius, L_Vector& contact, L_Vector* normal) const;

	// Shadows and colours.
	void ClearShadows();
	void SetShadow(uint32_t c, uint32_t r, float level);
	void SetShadowAt(float x, float y, float level);
	void SetShadowColor(L_Color color);
	L_Color GetShadowColor() const { return m_shadowColor; }
	void BuildShadeTable();
	L_Color GetShade(uint32_t level) const { return m_shadeTable[level % TerrainShadowLevels]; }

	// Geometry after edits: planes of cells, then vertex normals.
	void BuildCellPlanes();
	// Changes the heights of one row in place: the row's first vertex index and its heights.
	using RowHeightEdit = std::function<void(uint32_t firstVertex, std::span<float> heights)>;
	// After an edit of every height: BuildCellPlanes, with the heights gathered row by row on
	// the way, and the spheres of the listed patches reading them there (as a load does)
	// rather than from the vertex records, which are far larger than the caches; then the
	// draw lists. Given an edit, the sweep makes it too, a row ahead of the planes: an edit of
	// every height that wrote the heights first would walk those records once more. With
	// refillShapes the patches' positions and normals (RefillPatchShapes) are written in the
	// sweep as well. Each patch is done as soon as its rows are, while they are in the cache;
	// its tiles keep their textures, which no height changes. The sweep runs in bands of whole
	// patch rows on threads of their own (one a processor unless SetSweepBands says otherwise),
	// so the edit is called for rows far apart at the same time (each row once); the patches'
	// streams are then locked and unlocked on the calling thread and written in the bands.
	void RebuildWholeGrid(L_PointerList& patches, const RowHeightEdit& edit = {}, bool refillShapes = false);
	// How many bands that sweep runs in: 0 (as made) one a processor this process may run on,
	// or the count given; either way no more than MaxSweepBands or the patch rows. Kept when
	// the grid is made again.
	void SetSweepBands(uint32_t count) { m_sweepBands = count; }
	uint32_t GetLastSweepBands() const { return m_lastSweepBands; } // 0 before the first sweep
	// The edit of every row, lowest first, with nothing rebuilt.
	void EditRowHeights(const RowHeightEdit& edit);
	void RebuildCellGeometry(L_ValueList<uint32_t>& planeVertices, L_ValueList<uint32_t>& normalVertices);
	// A number that changes whenever the planes are made again (and that no other grid, before
	// or after, has had): while it stays, every height and normal query answers as before, so
	// what was measured on the surface still holds.
	uint64_t GetShapeStamp() const { return m_shapeStamp; }

	// Texture layers (the paletted flag picks the form).
	uint32_t GetLayerCount() const { return m_layerCount; }
	uint32_t GetBaseLayerCount() const { return m_baseLayerCount; }
	bool IsPaletted() const { return m_paletted; }
	uint32_t GetTextureLayerWidth(uint32_t n) const { return m_layers[n].GetCellWidth(); }
	uint32_t GetTextureLayerHeight(uint32_t n) const { return m_layers[n].GetCellHeight(); }
	uint8_t GetLayerKind(uint32_t n) const { return m_layers[n].GetKind(); }
	L_TerrainTextureLayer& GetLayer(uint32_t n) { return m_layers[n]; }
	L_TerrainTexturePalette& GetPalette() { return m_palette; }
	HLTEXTURE SampleTextureMap(uint32_t n, uint32_t x, uint32_t y) const;
	int32_t GetLayerTexture(uint32_t n, uint32_t x, uint32_t y) const;
	void SetLayerTexture(uint32_t n, uint32_t x, uint32_t y, int32_t textureIndex);
	void SetLayerTextureObject(uint32_t n, uint32_t x, uint32_t y, HLTEXTURE handle);
	// One texture object in every cell of a layer; every tile re-reads only the stages that
	// read that layer, the rest of its textures being current already.
	void SetLayerTextureObjectEverywhere(uint32_t n, HLTEXTURE handle);

	// Coordinate sets.
	uint32_t GetCoordinateSetCount() const { return m_coordinateSetCount; }
	L_TerrainTextureCoordinateSet& GetCoordinateSet(uint32_t n) { return m_coordinateSets[n]; }
	void RebuildTextureCoordinateSets();
	float GetGridValue(uint32_t column, uint32_t row, uint32_t n) const; // v
	float GetGridValueRaw(uint32_t column, uint32_t row, uint32_t n) const; // u

	// Tile table, value grid and tile set.
	void SetTileType(uint32_t x, uint32_t y, uint8_t type) { m_tileTable.SetTileType(x, y, type); }
	L_TerrainTileTable& GetTileTable() { return m_tileTable; }
	L_TerrainValueGrid& GetValueGrid() { return m_valueGrid; }
	void SetTextureSetName(const L_String& name, int32_t number);
	bool LoadTextureSet(); // false when a set was named but could not be read
	const L_String& GetTextureSetName() const { return m_tileSetName; }
	int32_t GetTextureSetNumber() const { return m_tileSetNumber; }
	const L_TerrainTileSetEntry* GetTileSetEntry(uint8_t type) const { return m_tileSetTable[type]; }
	uint32_t GetTileSetEntryCount() const { return m_tileSetEntries.GetCount(); }

	// Material slots (the drawing owns what they mean).
	uint32_t GetMaterialCount() const { return m_materialCount; }
	const L_TerrainMaterialSlot& GetMaterialSlot(uint32_t slot) const { return m_materialSlots[slot]; }
	// The material of slot n, null past the material count (the world code's name for it).
	HLMATERIAL GetTextureCoordinateSet(uint32_t n) const { return n < m_materialCount ? m_materialSlots[n].material : nullptr; }
	void SetMaterialStageCount(uint32_t slot, uint32_t count);
	void SetMaterialStageLayer(uint32_t slot, uint32_t stage, int32_t layer);
	void SetMaterialStageCoordinateSet(uint32_t slot, uint32_t stage, int32_t set);

	// Drawing. CreateRenderData builds the formats and buffers for the current slots;
	// ReleaseRenderData rebuilds them and the tiles' textures after a change of slots.
	HLMATERIAL GetMaterial(uint32_t n) const { return GetTextureCoordinateSet(n); }
	void BuildVertexFormats();
	bool CreateRenderData();
	bool ReleaseRenderData();
	void Render();
	void RefillPatches(L_PointerList& patches);
	// After an edit of heights alone: each patch's position-and-normal stream written again,
	// once through, a tile's rows at a time. Its other streams hold colours, coordinates and
	// the cells' indices, which no height edit changes, and are neither written nor uploaded.
	void RefillPatchShapes(L_PointerList& patches);
	void RefreshPatchColors();
	void RefreshVisibleSpecular();
	uint32_t GetPositionFVF() const { return m_positionFVF; }
	uint32_t GetTexCoordFVF() const { return m_texCoordFVF; }
	uint32_t GetBatchFVF() const { return m_batchFVF; }
	uint32_t GetDistinctSetCount() const { return m_distinctSetCount; }
	int32_t GetVertexCoordinateSet(uint32_t slot) const { return m_vertexSets[slot]; }
	const L_VertexFormat& GetPositionFormat() const { return m_positionFormat; }
	const L_VertexFormat& GetTexCoordFormat() const { return m_texCoordFormat; }
	const L_VertexFormat& GetBatchFormat() const { return m_batchFormat; }
	HLVERTEXDECLARATION GetDeclaration() const { return m_declaration; }
	HLVERTEXBUFFER GetBatchVertexBuffer() const { return m_batchVertices; }
	HLINDEXBUFFER GetBatchIndexBuffer() const { return m_batchIndices; }
	// Writes one tile's vertices from buffer vertex base on and the indices of its cells that
	// are not holes; returns the index count.
	uint32_t WriteTile(const L_TerrainTile& tile, const L_TerrainTileStreams& out, uint32_t base, uint16_t* indices) const;
	// The positions and normals of the side x side vertices from column c and row r on, row by
	// row, into a stream from out on, stride bytes apart: the part of a tile's vertices that
	// heights shape.
	void WriteShapes(uint32_t c, uint32_t r, uint32_t side, uint8_t* out, uint32_t stride, uint32_t normalOffset) const;
	// The colour streams of a tile alone (the patched mode's colour refreshes).
	void WriteTileDiffuse(const L_TerrainTile& tile, uint32_t* out) const;
	void WriteTileSpecular(const L_TerrainTile& tile, uint32_t* out) const;
	uint32_t ShadedDiffuse(uint32_t n) const;

	// The terrain section of the world file: Save writes the newest version, Load reads every
	// version and leaves the terrain empty when it fails (GetTerrainReadError says why, for an
	// unknown version).
	bool Save(L_File& file);
	bool Load(L_File& file);

	// Patches and tiles. Tiles lie wholly inside their patch: cells of a patch that hold no
	// whole tile are not drawn, nor any cell when the tiles are too large to draw or the
	// patches too long for their tile trees. The terrain is still whole for everything else.
	void ComputeTileGeometry();
	uint32_t GetTileSize() const { return m_tileSize; }
	uint32_t GetTileTreeSide() const { return m_tileTreeSide; } // leaves a side; 0: no tiles
	uint64_t GetUndrawnCellCount() const { return m_undrawnCells; }
	// One sentence saying which cells are not drawn and why; false when every cell is drawn.
	bool DescribeUndrawnCells(L_String& text) const;
	uint32_t GetVerticesPerTile() const { return m_verticesPerTile; }
	uint32_t GetIndicesPerTile() const { return m_indicesPerTile; }
	uint32_t GetVerticesPerPatch() const { return m_verticesPerPatch; }
	uint32_t GetIndicesPerPatch() const { return m_indicesPerPatch; }
	uint32_t GetBatchVertexCapacity() const { return m_batchVertexCapacity; }
	uint32_t GetBatchIndexCapacity() const { return m_batchIndexCapacity; }
	uint32_t GetPatchWidth() const { return m_patchWidth; }
	uint32_t GetPatchHeight() const { return m_patchHeight; }
	L_TerrainQuadtree& GetQuadtree() { return m_quadtree; }
	void InvalidateAllPatches();
	void RebuildPatchBounds(L_PointerList& patches);
	void ResetDrawLists(); // against the camera's frustum
	void ResetDrawLists(const L_Frustum& frustum);
	// While held, a reset of the draw lists only notes its frustum; the last release makes the
	// lists as the last reset would have. A run of edits that nothing draws between (a walk
	// through the history) then sorts the visible tiles once, not once an edit.
	void HoldDrawLists();
	void ReleaseDrawLists();
	void ResetDrawListsAndBounds();
	L_PointerList& GetVisibleTiles() { return m_visibleTiles; }
	L_PointerList& GetVisiblePatches() { return m_visiblePatches; }
	// The cell rectangle bounding the visible tiles (the whole grid before the first cull);
	// false when no tile is visible.
	bool GetVisibleCellWindow(uint32_t& lowColumn, uint32_t& lowRow, uint32_t& highColumn, uint32_t& highRow) const;

private:
	uint32_t VertexIndex(uint32_t c, uint32_t r) const
	{
		assert(c <= m_extent.columns && r <= m_extent.rows);
		return c + r * (m_extent.columns + 1);
	}
	uint32_t CheckedIndex(uint32_t n) const
	{
		assert(n < m_vertices.size());
		return n;
	}
	// A world point's vertex, each index truncated and clamped to the last vertex.
	uint32_t ClampedVertexAt(float x, float y) const;
	void ComputeCellPlanes(uint32_t n);
	void ComputeVertexNormal(uint32_t n);
	// The planes and normals of row r's vertices; the heights of rows r and r + 1 and the
	// planes of row r - 1 must be in place. A row given as ahead (the one the caller reads
	// next) is fetched into the cache on the way.
	void BuildRowGeometry(uint32_t r, const L_TerrainVertex* ahead = nullptr);
	// Its two halves, which take no new shape stamp: the planes (the heights of rows r and
	// r + 1 in place) and the normals (the planes of rows r - 1 and r in place).
	void BuildRowPlanes(uint32_t r, const L_TerrainVertex* ahead = nullptr);
	void BuildRowNormals(uint32_t r);
	// How many bands of whole patch rows a sweep over the whole grid runs at once (SetSweepBands).
	uint32_t SweepBands() const;
	// WriteShapes of count vertices of row r from column c on, read from the vertices.
	void WriteShapeRun(uint32_t c, uint32_t r, uint32_t count, uint8_t* out, uint32_t stride, uint32_t normalOffset) const;
	void CellCorners(uint32_t c, uint32_t r, L_Vector (&corners)[4]) const;
	const L_Plane& PlaneAt(float x, float y, uint32_t c, uint32_t r) const;
	bool TestCell(uint32_t c, uint32_t r, const L_Box& segment, bool byRows, float dx, float dy, L_Vector& hit, L_Vector* normal) const;
	void RefreshTileAt(uint32_t x, uint32_t y) { m_quadtree.RefreshTileAt(x, y); }
	void FreeTileSetEntries();
	void ReleaseDrawBuffers();
	void ApplySlotTextures(uint32_t slot, const L_TerrainTile& tile, bool single) const;
	L_PointerListNode* FillBatches(L_PointerListNode* node, uint8_t* vertexData, uint16_t* indexData);
	void RenderPatched();
	void RenderBatched();
	bool LoadSection(L_File& file, uint32_t version);
	bool ReadVertexBlock(L_File& file);
	bool ReadLayersAndSets(L_File& file, uint32_t version);
	bool ReadLegacyLayers(L_File& file, uint32_t version);
	bool ReadSlots(L_File& file, uint32_t version);
	bool ReadMaterial(L_File& file, HLMATERIAL handle);
	bool CheckSizes() const;
	void TakeNewShapeStamp();
	void BuildPatches(); // the quadtree, its patches and tiles, and the count of cells not drawn

	L_PointerList m_visibleTiles;
	L_PointerList m_visiblePatches;
	L_TerrainExtent m_extent;
	uint64_t m_shapeStamp = 0;
	std::thread::id m_owner; // the thread that made the grid
	uint32_t m_sweepBands = 0, m_lastSweepBands = 0;
	uint32_t m_drawListHolds = 0;
	bool m_drawListsHeld = false; // a reset came while held, against m_heldFrustum
	L_Frustum m_heldFrustum;
	uint32_t m_patchWidth = 0, m_patchHeight = 0;
	L_Vector m_origin{0.0f, 0.0f, 0.0f, 1.0f};
	bool m_patchedMode = false;

	L_TerrainTexturePalette m_palette;
	uint32_t m_layerCount = 0, m_baseLayerCount = 0;
	bool m_paletted = false;
	std::unique_ptr<L_TerrainTextureLayer[]> m_layers;
	uint32_t m_coordinateSetCount = 0;
	std::unique_ptr<L_TerrainTextureCoordinateSet[]> m_coordinateSets;
	L_TerrainTileTable m_tileTable;
	L_TerrainValueGrid m_valueGrid;

	L_String m_tileSetName;
	int32_t m_tileSetNumber = -1;
	L_TypedPointerList<L_TerrainTileSetEntry> m_tileSetEntries;
	const L_TerrainTileSetEntry* m_tileSetTable[TileSetTypes] = {};

	L_Color m_shadowColor;
	bool m_shading = true;

	// Tile geometry.
	uint32_t m_tileSize = 0, m_tileVerticesPerSide = 0, m_verticesPerTile = 0, m_indicesPerTile = 0;
	uint32_t m_verticesPerPatch = 0, m_indicesPerPatch = 0;
	uint32_t m_batchVertexCapacity = 0, m_batchIndexCapacity = 0;
	uint32_t m_tileTreeSide = 0;
	uint64_t m_undrawnCells = 0;
	L_TerrainQuadtree m_quadtree;
	bool m_culled = false;
	uint32_t m_visibleLowColumn = 0, m_visibleLowRow = 0, m_visibleHighColumn = 0, m_visibleHighRow = 0;
	bool m_anyVisible = false;

	L_TerrainMaterialSlot m_materialSlots[TerrainMaterialSlotCount];
	uint32_t m_materialCount = 0;

	// Render data.
	int32_t m_vertexSets[MaxCoordinateSets];
	uint32_t m_distinctSetCount = 0;
	uint32_t m_positionFVF = 0, m_texCoordFVF = 0, m_batchFVF = 0;
	L_VertexFormat m_batchFormat, m_positionFormat, m_texCoordFormat;
	HLVERTEXDECLARATION m_declaration = nullptr;
	HLVERTEXBUFFER m_batchVertices = nullptr;
	HLINDEXBUFFER m_batchIndices = nullptr;
	L_TerrainBatch m_batches[BatchCount];
	uint32_t m_batchCount = 0;

	std::vector<L_TerrainVertex> m_vertices;
	// The grid's heights row by row, gathered by a load or a sweep over the whole grid for the
	// patches to read instead of the vertices: in use only while m_heightsGathered is set. The
	// storage is kept and not cleared again, so that a sweep does not first write a megabyte
	// of zeroes.
	std::vector<float> m_loadHeights;
	bool m_heightsGathered = false;
	// While a sweep over the whole grid writes the patches' shapes: its last patch height + 1
	// rows (every row when the sweep runs in bands), each laid out as the position-and-normal
	// stream holds its vertices (that stride, the normal at that offset), row r at r modulo
	// their count; storage kept.
	std::vector<uint8_t> m_shapeRows;
	uint32_t m_shapeRowCount = 0, m_shapeStride = 0, m_shapeNormalOffset = 0;
	bool m_shapesGathered = false;
	uint8_t* ShapeRow(uint32_t r) { return m_shapeRows.data() + size_t(r % m_shapeRowCount) * (m_extent.columns + 1) * m_shapeStride; }
	const uint8_t* ShapeRow(uint32_t r) const { return m_shapeRows.data() + size_t(r % m_shapeRowCount) * (m_extent.columns + 1) * m_shapeStride; }
	L_Color m_shadeTable[TerrainShadowLevels];
	bool m_shadeTableBuilt = false;
};
