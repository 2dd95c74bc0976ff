/*
 * Finds the triangle across each edge of a mesh and refuses a mesh with an open edge. The mesh
 * form of Build turns vertex indices into position ids and hands them to the id form, which fills
 * the triangles, links them and checks that no neighbour is missing. Edges are compared by a key
 * that ignores direction.
 */
#include "L_ShadowEdgeData.h"

#include "L_MeshData.h"

#include <algorithm>

namespace
{
// An edge's key: its two position ids, smaller first, so both directions meet.
uint32_t EdgeKey(uint16_t a, uint16_t b)
{
	// Corners 7 and 3 give (3 << 16) | 7 in either order.
	return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
}

bool JoinsEdge(const L_ShadowEdgeData::Triangle& triangle, uint32_t key)
{
	for (uint32_t j = 0; j < 3; ++j)
		if (EdgeKey(triangle.corners[j], triangle.corners[(j + 1) % 3]) == key)
			return true;
	return false;
}

bool AllLinked(const std::vector<L_ShadowEdgeData::Triangle>& triangles)
{
	for (const L_ShadowEdgeData::Triangle& triangle : triangles)
		for (int32_t neighbour : triangle.neighbours)
			if (neighbour < 0)
				return false;
	return true;
}
}

void L_ShadowEdgeData::Release()
{
	m_triangles.clear();
	m_triangles.shrink_to_fit();
	m_vertexCount = 0;
	m_mesh = nullptr;
}

bool L_ShadowEdgeData::Build(const L_MeshData& mesh)
{
	Release();
	const uint32_t positionCount = mesh.GetValueCount(L_MeshData::AttributePosition);
	const std::vector<uint32_t>& positionOf = mesh.GetValueIndices(L_MeshData::AttributePosition);
	const std::vector<uint16_t>& indices = mesh.GetIndices();
	// The position limit must be checked before the ids are narrowed to 16 bits below.
	if (positionCount > MaxPositions || positionOf.size() != mesh.GetVertexCount() || indices.size() != size_t(mesh.GetTriangleCount()) * 3)
		return false;
	std::vector<uint16_t> cornerIds(indices.size());
	for (size_t c = 0; c < indices.size(); ++c)
		cornerIds[c] = uint16_t(positionOf[indices[c]]); // the reader keeps both in range
	if (!Build(cornerIds, positionCount))
		return false;
	// Set after the inner Build, whose Release would clear it again. The mesh is pointed to, not
	// owned.
	m_mesh = &mesh;
	return true;
}

bool L_ShadowEdgeData::Build(const std::vector<uint16_t>& cornerIds, uint32_t positionCount)
{
	Release();
	const size_t triangleCount = cornerIds.size() / 3;
	if (triangleCount == 0 || positionCount > MaxPositions || cornerIds.size() % 3 != 0 ||
		std::any_of(cornerIds.begin(), cornerIds.end(), [&](uint16_t id)
			{ return id >= positionCount; }))
		return false;
	m_triangles.resize(triangleCount);
	for (size_t i = 0; i < triangleCount; ++i)
		for (uint32_t j = 0; j < 3; ++j)
		{
			m_triangles[i].corners[j] = cornerIds[i * 3 + j];
			m_triangles[i].neighbours[j] = -1;
		}
	LinkByEdgeIndex(m_triangles);
	// A neighbour still at -1 is an open edge, and a single one discards the whole build.
	if (!AllLinked(m_triangles))
	{
		Release();
		return false;
	}
	m_vertexCount = positionCount;
	return true;
}

void L_ShadowEdgeData::LinkByEdgeIndex(std::vector<Triangle>& triangles)
{
	// Every edge as (key, triangle), sorted: the triangles sharing a key then stand in triangle
	// order, and the first other triangle is the group's first or, for that one, the next
	// different one.
	std::vector<uint64_t> edges;
	edges.reserve(triangles.size() * 3);
	// The key fills the high 32 bits and the triangle index the low 32, so one integer sort orders
	// by edge and then by triangle.
	for (size_t i = 0; i < triangles.size(); ++i)
		for (uint32_t j = 0; j < 3; ++j)
			edges.push_back((uint64_t(EdgeKey(triangles[i].corners[j], triangles[i].corners[(j + 1) % 3])) << 32) | uint64_t(i));
	std::sort(edges.begin(), edges.end());
	size_t start = 0;
	while (start < edges.size())
	{
		const uint64_t key = edges[start] >> 32;
		size_t end = start;
		while (end < edges.size() && (edges[end] >> 32) == key)
			++end;
		const int32_t first = int32_t(uint32_t(edges[start]));
		// Stays -1 when one triangle alone has the edge. Entries equal to first are passed over,
		// since a triangle with repeated corners can list the same edge twice.
		int32_t second = -1;
		for (size_t e = start + 1; e < end && second < 0; ++e)
			if (int32_t(uint32_t(edges[e])) != first)
				second = int32_t(uint32_t(edges[e]));
		for (size_t e = start; e < end; ++e)
		{
			Triangle& triangle = triangles[uint32_t(edges[e])];
			// For an edge shared by triangles 2, 5 and 9, triangle 2 gets 5, while 5 and 9 both
			// get 2.
			const int32_t neighbour = int32_t(uint32_t(edges[e])) != first ? first : second;
			for (uint32_t j = 0; j < 3; ++j)
				if (EdgeKey(triangle.corners[j], triangle.corners[(j + 1) % 3]) == key)
					triangle.neighbours[j] = neighbour;
		}
		start = end;
	}
}

void L_ShadowEdgeData::LinkBySearch(std::vector<Triangle>& triangles)
{
	for (size_t i = 0; i < triangles.size(); ++i)
		for (uint32_t j = 0; j < 3; ++j)
		{
			const uint32_t key = EdgeKey(triangles[i].corners[j], triangles[i].corners[(j + 1) % 3]);
			triangles[i].neighbours[j] = -1;
			// Scanning upwards and stopping at the first match gives the same neighbour as the
			// sorted index, at a cost that grows with the square of the triangle count.
			for (size_t k = 0; k < triangles.size(); ++k)
				if (k != i && JoinsEdge(triangles[k], key))
				{
					triangles[i].neighbours[j] = int32_t(k);
					break;
				}
		}
}
