/*
 * Checks how triangles are linked across shared edges when vertices are first mapped to position
 * keys, so that split vertices still meet. The tests build triangles from a flat corner list, link
 * them and inspect neighbours and link counts. A cube and a two-triangle pair have known answers;
 * random meshes compare the edge-index linker with the ordered search, slot by slot.
 */
#include "L_MeshTriangle.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// The count rounds down, so corners come in threes. A triangle's number equals its list index,
// which is what neighbours store.
std::vector<L_MeshTriangle> Triangles(const std::vector<uint32_t>& corners)
{
	std::vector<L_MeshTriangle> triangles(corners.size() / 3);
	for (size_t i = 0; i < triangles.size(); ++i)
	{
		triangles[i].number = int32_t(i);
		for (size_t c = 0; c < 3; ++c)
			triangles[i].corners[c] = corners[i * 3 + c];
	}
	return triangles;
}
}

TEST(MeshAdjacencyTest, ClosedCubeLinksEveryEdgeAcrossSplitVertices)
{
	// Eight positions (bit 0 x, bit 1 y, bit 2 z), each face with its own four vertices.
	const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
	std::vector<uint32_t> positionOfVertex, corners;
	for (uint32_t f = 0; f < 6; ++f)
	{
		for (uint32_t k = 0; k < 4; ++k)
			positionOfVertex.push_back(faces[f][k]);
		// Splits the quad along its 0-2 diagonal: face 1 gives corners 4, 5, 6 and 4, 6, 7.
		for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
			corners.push_back(f * 4 + k);
	}
	std::vector<L_MeshTriangle> triangles = Triangles(corners);
	LinkTrianglesByEdgeIndex(triangles, positionOfVertex);
	for (const L_MeshTriangle& triangle : triangles)
	{
		EXPECT_EQ(triangle.linkedEdges, 3u) << triangle.number;
		for (uint32_t e = 0; e < 3; ++e)
		{
			// A link has to be mutual: the neighbour must name this triangle in one of its own
			// slots.
			const int32_t n = triangle.neighbours[e];
			ASSERT_GE(n, 0);
			const int32_t* back = triangles[size_t(n)].neighbours;
			EXPECT_TRUE(back[0] == triangle.number || back[1] == triangle.number || back[2] == triangle.number);
		}
	}
}

TEST(MeshAdjacencyTest, SameWindingPairStaysOpen)
{
	const std::vector<uint32_t> keys = {0, 1, 2, 3};
	struct Case
	{
		std::vector<uint32_t> corners;
		uint32_t linked;
	};
	// Both triangles use edge 0-1. In the first case both run it from 0 to 1, so nothing links; in
	// the second the other runs it from 1 to 0, and each gains one link.
	const Case cases[] = {{{0, 1, 2, 0, 1, 3}, 0}, {{0, 1, 2, 1, 0, 3}, 1}};
	for (const Case& c : cases)
	{
		std::vector<L_MeshTriangle> triangles = Triangles(c.corners);
		LinkTrianglesByEdgeIndex(triangles, keys);
		EXPECT_EQ(triangles[0].linkedEdges, c.linked);
		EXPECT_EQ(triangles[1].linkedEdges, c.linked);
		EXPECT_EQ(triangles[1].neighbours[0], c.linked ? 0 : -1);
	}
}

TEST(MeshAdjacencyTest, EdgeIndexMatchesTheOrderedSearch)
{
	// Few positions, so edges are shared by many triangles and some triangles are degenerate:
	// the later links overwrite earlier ones the same way in both.
	std::mt19937 random(35);
	for (int mesh = 0; mesh < 1000; ++mesh)
	{
		const uint32_t positions = 1 + random() % 12, vertices = 1 + random() % 24, count = 1 + random() % 40;
		std::vector<uint32_t> keys(vertices), corners(count * 3);
		for (uint32_t& key : keys)
			key = random() % positions;
		for (uint32_t& corner : corners)
			corner = random() % vertices;
		std::vector<L_MeshTriangle> indexed = Triangles(corners), searched = Triangles(corners);
		LinkTrianglesByEdgeIndex(indexed, keys);
		LinkTrianglesBySearch(searched, keys);
		for (size_t i = 0; i < indexed.size(); ++i)
		{
			ASSERT_EQ(indexed[i].linkedEdges, searched[i].linkedEdges) << mesh << " " << i;
			for (uint32_t e = 0; e < 3; ++e)
				ASSERT_EQ(indexed[i].neighbours[e], searched[i].neighbours[e]) << mesh << " " << i << " " << e;
		}
	}
}
