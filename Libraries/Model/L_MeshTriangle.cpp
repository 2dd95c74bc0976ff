/*
 * Fills in the neighbours and linked-edge counts of a triangle list in one pass from the first
 * triangle to the last. Corners are compared through the key table, so vertices that differ only
 * in other attributes still join. Both linkers write a match through Link and skip edges that
 * already have a neighbour, so neighbours must start at -1.
 */
#include "L_MeshTriangle.h"

#include <unordered_map>

namespace
{
// Edge e of a triangle runs from corner e to corner (e + 1) mod 3. With no key table each
// vertex is its own key.
uint32_t VertexKey(uint32_t vertex, const std::vector<uint32_t>& keys)
{
	return keys.empty() ? vertex : keys[vertex];
}

uint32_t EdgeStart(const L_MeshTriangle& triangle, uint32_t edge, const std::vector<uint32_t>& keys)
{
	return VertexKey(triangle.corners[edge], keys);
}

uint32_t EdgeEnd(const L_MeshTriangle& triangle, uint32_t edge, const std::vector<uint32_t>& keys)
{
	return VertexKey(triangle.corners[(edge + 1) % 3], keys);
}

// Counts afresh instead of adding one, because Link may replace a link that was already counted.
void CountLinks(L_MeshTriangle& triangle)
{
	triangle.linkedEdges = 0;
	for (int32_t neighbour : triangle.neighbours)
		triangle.linkedEdges += neighbour != -1 ? 1 : 0;
}

// When a third triangle takes over j's edge, the earlier partner keeps its own link to j, so links
// need not be mutual.
void Link(std::vector<L_MeshTriangle>& triangles, uint32_t i, uint32_t edge, uint32_t j, uint32_t otherEdge)
{
	triangles[i].neighbours[edge] = int32_t(j);
	triangles[j].neighbours[otherEdge] = int32_t(i);
	CountLinks(triangles[i]);
	CountLinks(triangles[j]);
}

uint64_t EdgeKey(uint32_t from, uint32_t to)
{
	return (uint64_t(from) << 32) | to;
}
}

void LinkTrianglesBySearch(std::vector<L_MeshTriangle>& triangles, const std::vector<uint32_t>& keys)
{
	for (uint32_t i = 0; i < triangles.size(); ++i)
	{
		for (uint32_t edge = 0; edge < 3; ++edge)
		{
			if (triangles[i].neighbours[edge] != -1)
				continue;
			const uint32_t from = EdgeStart(triangles[i], edge, keys), to = EdgeEnd(triangles[i], edge, keys);
			bool found = false;
			// Runs from i - 1 down to 0, and not at all for triangle 0.
			for (uint32_t j = i; j-- > 0 && !found;)
			{
				for (uint32_t otherEdge = 0; otherEdge < 3 && !found; ++otherEdge)
				{
					if (EdgeStart(triangles[j], otherEdge, keys) == to && EdgeEnd(triangles[j], otherEdge, keys) == from)
					{
						Link(triangles, i, edge, j, otherEdge);
						found = true;
					}
				}
			}
		}
	}
}

void LinkTrianglesByEdgeIndex(std::vector<L_MeshTriangle>& triangles, const std::vector<uint32_t>& keys)
{
	// Per directed edge, the latest triangle that has it and its first such edge: the match the
	// search of earlier triangles, latest first, would find.
	struct Entry
	{
		uint32_t triangle;
		uint32_t edge;
	};
	std::unordered_map<uint64_t, Entry> edges;
	edges.reserve(triangles.size() * 3);
	for (uint32_t i = 0; i < triangles.size(); ++i)
	{
		for (uint32_t edge = 0; edge < 3; ++edge)
		{
			if (triangles[i].neighbours[edge] != -1)
				continue;
			// All three lookups come before this triangle's edges are added, so it cannot link to
			// itself.
			const auto match = edges.find(EdgeKey(EdgeEnd(triangles[i], edge, keys), EdgeStart(triangles[i], edge, keys)));
			if (match != edges.end())
				Link(triangles, i, edge, match->second.triangle, match->second.edge);
		}
		for (uint32_t edge = 0; edge < 3; ++edge)
		{
			// An existing entry is replaced only when it belongs to an earlier triangle, which
			// keeps the first of two equal edges within one triangle.
			Entry& entry = edges.try_emplace(EdgeKey(EdgeStart(triangles[i], edge, keys), EdgeEnd(triangles[i], edge, keys)), Entry{i, edge}).first->second;
			if (entry.triangle != i)
				entry = Entry{i, edge};
		}
	}
}
