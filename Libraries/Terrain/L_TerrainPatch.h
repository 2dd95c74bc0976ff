// A patch: patch width x patch height cells of the terrain, cut into whole tiles kept under a
// quadtree of bounding spheres. It finds its visible tiles for a frame and the tile under a
// point after a texture edit.
#pragma once

#include "L_PointerList.h"
#include "L_Rasterizer.h"
#include "L_ResourcePool.h"
#include "L_TerrainTile.h"
#include "L_TerrainTreeNode.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_Terrain;

class L_TerrainPatch
{
public:
	// Node flags.
	static constexpr uint32_t InnerNode = 0x1;
	static constexpr uint32_t OutsideNode = 0x2;

	L_TerrainPatch() = default;
	L_TerrainPatch(const L_TerrainPatch&) = delete;
	L_TerrainPatch& operator=(const L_TerrainPatch&) = delete;

	void Create(L_Terrain* terrain, uint32_t firstColumn, uint32_t firstRow, uint32_t width, uint32_t height);
	void Kill();
	void UpdateBounds(); // tile spheres from the heights, tile textures re-read
	void UpdateSpheres(); // the spheres alone, after heights alone changed

	// Tiles by cell (x, y) relative to the patch: the tile index, -1 outside.
	int32_t FindTile(uint32_t x, uint32_t y) const;
	void RefreshTileAt(uint32_t x, uint32_t y);
	// Appends the visible tiles to tiles and to the patch's own list.
	void CollectVisible(const L_Frustum& frustum, bool inside, L_PointerList& tiles);

	L_Terrain* GetTerrain() const { return m_terrain; }
	uint32_t GetFirstColumn() const { return m_firstColumn; }
	uint32_t GetFirstRow() const { return m_firstRow; }
	uint32_t GetWidth() const { return m_width; }
	uint32_t GetHeight() const { return m_height; }
	uint32_t GetTileCount() const { return m_tileCount; }
	L_TerrainTile& GetTile(uint32_t index) { return m_tiles[index]; }
	const L_Vector& GetCentre() const { return m_centre; }
	float GetRadius() const { return m_radius; }
	const L_Vector& GetTileCentre(uint32_t tile) const { return m_nodeCentres[m_tileNode[tile]]; }
	float GetTileRadius(uint32_t tile) const { return m_nodeRadii[m_tileNode[tile]]; }
	float GetLowestHeight() const { return m_lowest; }
	float GetHighestHeight() const { return m_highest; }
	L_PointerList& GetVisibleTiles() { return m_visibleTiles; }

	// The patched drawing mode's streams: created empty and filled, refilled after edits.
	void CreateBuffers();
	void ReleaseBuffers();
	bool FillBuffers(); // false when a buffer is missing or cannot be locked
	// The position-and-normal stream alone, after the heights changed; streams that were never
	// filled whole (a fill that failed) are filled whole. False as for FillBuffers.
	bool FillShapes();
	// FillShapes of a patch whose streams were filled, in three steps: the lock (null when the
	// streams were never filled whole or the buffer cannot be locked) and the unlock on the
	// rasterizer's thread, the writing of the locked stream on any thread.
	uint8_t* LockShapes();
	void WriteShapes(uint8_t* data) const;
	bool UnlockShapes(const uint8_t* data); // false when data is null
	// The last grid row the patch's tiles reach: what FillShapes reads lies at or below it.
	uint32_t GetLastTileRow() const { return m_firstRow + m_tileRows * m_tileSize; }
	bool RefreshDiffuse();
	// Rewrites the specular stream when a vertex's colour differs from what it holds (every
	// frame asks: a redraw of an unchanged terrain, a whole-map picture above all, no longer
	// hands the driver a fresh store per patch). False when it cannot be written.
	bool RefreshSpecular();
	void GetStreams(HLVERTEXDECLARATION declaration, L_StreamSet& streams) const;
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }

private:
	// The spheres; with refreshTextures the tiles' textures are re-read on the way.
	void ComputeBounds(bool refreshTextures);
	bool ComputeNodeBounds(uint32_t node);
	// Every tile's sphere into its leaf, four tiles of a row at a time, and the patch's lowest
	// and highest heights.
	void ComputeTileSpheres();
	void ComputeAxisTerms(uint32_t count, uint32_t first, bool inner, std::vector<float>& centres, std::vector<float>& squares) const;
	const float* TileRowHeights(uint32_t tileRow, uint32_t& stride);
	float FirstZeroHeight() const;
	void VisitNode(uint32_t node, bool inside, const L_Frustum& frustum, L_PointerList& tiles);

	L_Terrain* m_terrain = nullptr;
	uint32_t m_firstColumn = 0, m_firstRow = 0;
	uint32_t m_width = 0, m_height = 0;
	uint32_t m_tileSize = 0;
	uint32_t m_treeSide = 0; // leaves a side of the tile tree, in tiles; 0: no tiles
	uint32_t m_tileColumns = 0, m_tileRows = 0; // the whole tiles the patch holds
	uint32_t m_nodeCount = 0, m_lastLevelCount = 0, m_firstLeaf = 0;
	uint32_t m_tileCount = 0;
	std::vector<L_Vector> m_nodeCentres;
	std::vector<float> m_nodeRadii;
	std::vector<L_TerrainTreeNode> m_nodes;
	std::vector<uint32_t> m_tileNode; // the leaf of each tile
	std::vector<uint32_t> m_gridTiles; // the tile at each place of the tile grid, row by row
	std::unique_ptr<L_TerrainTile[]> m_tiles;
	// The sphere pass's scratch: a tile column's (row's) centre and each vertex column's (row's)
	// squared distance to it, four tiles' heights side by side, and a row of tiles' heights
	// copied out of the vertices.
	std::vector<float> m_columnCentres, m_columnSquares, m_rowCentres, m_rowSquares;
	std::vector<float> m_laneHeights, m_rowHeights;
	L_Vector m_centre{0.0f, 0.0f, 0.0f, 1.0f};
	float m_radius = 0.0f;
	float m_lowest = 3.4028235e38f, m_highest = -3.4028235e38f;
	L_PointerList m_visibleTiles;
	HLVERTEXBUFFER m_positionBuffer = nullptr, m_texCoordBuffer = nullptr;
	HLVERTEXBUFFER m_diffuseBuffer = nullptr, m_specularBuffer = nullptr;
	HLINDEXBUFFER m_indexBuffer = nullptr;
	bool m_filled = false; // every stream written by the last fill
	// What the specular stream holds, in its order, as RefreshSpecular last wrote it; empty when
	// not known (the streams made or filled since), and one tile's colours read for the compare.
	std::vector<uint32_t> m_heldSpecular, m_tileSpecular;
};
