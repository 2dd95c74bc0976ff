// The triangle adjacency of one shadow-casting mesh: each triangle's three corners as position
// ids (so split normals and texture seams do not open the surface) and the triangle across
// each of its edges. Only closed meshes cast volumes, so a build that leaves an edge open fails.
// Shared by every volume of the mesh through an edge-data slot of the shadow system.
#pragma once

#include <cstdint>
#include <vector>

class L_MeshData;

class L_ShadowEdgeData
{
public:
	// Position ids are 16-bit; a mesh with more distinct positions casts no volume.
	static constexpr uint32_t MaxPositions = 65535;

	struct Triangle
	{
		uint16_t corners[3]; // position ids
		int32_t neighbours[3]; // across corners 0-1, 1-2 and 2-0; -1 while open
	};

	L_ShadowEdgeData() = default;
	virtual ~L_ShadowEdgeData() = default;
	L_ShadowEdgeData(const L_ShadowEdgeData&) = delete;
	L_ShadowEdgeData& operator=(const L_ShadowEdgeData&) = delete;

	virtual bool IsMesh() const { return true; }
	virtual void Release(); // frees the triangles and forgets the mesh

	// Builds from a mesh's triangles and its per-vertex position values. False, with nothing
	// kept, for a mesh without triangles, with more than MaxPositions positions, or open.
	bool Build(const L_MeshData& mesh);
	// The same over corner position ids given directly (three per triangle, each below
	// positionCount).
	bool Build(const std::vector<uint16_t>& cornerIds, uint32_t positionCount);

	// Neighbour j of triangle i is the first other triangle, in triangle order, with an edge
	// between the same two position ids in either direction. LinkByEdgeIndex finds it from
	// the edges sorted by their position pair; LinkBySearch compares every pair of triangles
	// and is kept to check the index against.
	static void LinkByEdgeIndex(std::vector<Triangle>& triangles);
	static void LinkBySearch(std::vector<Triangle>& triangles);

	uint32_t GetVertexCount() const { return m_vertexCount; } // distinct positions
	uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size()); }
	const std::vector<Triangle>& GetTriangles() const { return m_triangles; }
	// The mesh it was built from (null when built from ids); slots are shared by mesh.
	const L_MeshData* GetMesh() const { return m_mesh; }

private:
	uint32_t m_vertexCount = 0;
	std::vector<Triangle> m_triangles;
	const L_MeshData* m_mesh = nullptr;
};
