// The patches of the terrain under a quadtree of bounding spheres. After every camera move it
// collects the visible tiles of the visible patches; nodes found wholly inside the frustum pass
// that on to their subtree without further tests.
#pragma once

#include "L_PointerList.h"
#include "L_TerrainPatch.h"
#include "L_TerrainTreeNode.h"
#include "L_Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_Terrain;

class L_TerrainQuadtree
{
public:
	// Node kinds.
	static constexpr uint32_t LeafNode = 0;
	static constexpr uint32_t InnerNode = 1;
	static constexpr uint32_t OutsideLeaf = 2;

	L_TerrainQuadtree() = default;
	L_TerrainQuadtree(const L_TerrainQuadtree&) = delete;
	L_TerrainQuadtree& operator=(const L_TerrainQuadtree&) = delete;

	void Create(L_Terrain* terrain, uint32_t patchWidth, uint32_t patchHeight);
	void Kill();
	void UpdateBounds(); // every patch's bounds, then every node sphere

	L_TerrainPatch* GetPatch(uint32_t column, uint32_t row) { return &m_patches[column + row * m_patchColumns]; }
	L_TerrainPatch* GetPatchByIndex(uint32_t index) { return &m_patches[index]; }
	void RefreshTileAt(uint32_t x, uint32_t y); // a vertex inside the grid
	// Empties and fills the two lists; each patch's own list is sorted.
	void CollectVisible(const L_Frustum& frustum, L_PointerList& tiles, L_PointerList& patches);

	uint32_t GetPatchColumns() const { return m_patchColumns; }
	uint32_t GetPatchRows() const { return m_patchRows; }
	uint32_t GetPatchCount() const { return m_patchCount; }
	uint32_t GetNodeCount() const { return m_nodeCount; }
	uint32_t GetLastLevelCount() const { return m_lastLevelCount; }
	uint32_t GetFirstLeaf() const { return m_firstLeaf; }
	uint32_t GetLeafSide() const { return m_leafSide; }
	const L_TerrainTreeNode& GetNode(uint32_t node) const { return m_nodes[node]; }
	const L_Vector& GetNodeCentre(uint32_t node) const { return m_nodeCentres[node]; }
	float GetNodeRadius(uint32_t node) const { return m_nodeRadii[node]; }
	const L_Vector& GetRootCentre() const { return m_rootCentre; }
	float GetRootRadius() const { return m_rootRadius; }

private:
	void Build(bool refresh);
	bool ComputeBounds(uint32_t node, bool refresh);
	void VisitNode(uint32_t node, bool inside, const L_Frustum& frustum, L_PointerList& tiles);

	L_Terrain* m_terrain = nullptr;
	uint32_t m_patchWidth = 0, m_patchHeight = 0;
	float m_inversePatchWidth = 0.0f, m_inversePatchHeight = 0.0f;
	uint32_t m_patchColumns = 0, m_patchRows = 0;
	uint32_t m_nodeCount = 0, m_lastLevelCount = 0, m_patchCount = 0, m_firstLeaf = 0, m_leafSide = 0;
	std::vector<L_Vector> m_nodeCentres;
	std::vector<float> m_nodeRadii;
	L_Vector m_rootCentre{0.0f, 0.0f, 0.0f, 1.0f};
	float m_rootRadius = 0.0f;
	std::vector<L_TerrainTreeNode> m_nodes;
	std::unique_ptr<L_TerrainPatch[]> m_patches;
};
