/*
 * Builds small meshes in code as descriptions ready for WriteMesh. Each builder fills arrays of
 * distinct values and, for every attribute that has them, a list giving each vertex the number of
 * its value, so two vertices can share a position and differ in normal. Triangles index vertices,
 * not values. The deck is a grid changed afterwards, and the torus takes its disorder from a
 * seeded generator. Nothing is kept between calls.
 */
#include "L_MeshAnimation.h"
#include "L_MeshData.h"
#include "ModelSamples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace ModelSamples
{
using namespace ModelWriters;

namespace
{
// One value per vertex for an attribute whose values are the vertices' own.
std::vector<uint32_t> Identity(uint32_t count)
{
	std::vector<uint32_t> indices(count);
	for (uint32_t v = 0; v < count; ++v)
		indices[v] = v;
	return indices;
}

// Two triangles of the quad a b c d, in that turning order.
void AddQuad(std::vector<uint16_t>& indices, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
	// The quad splits along a-c: 0 1 4 3 becomes 0 1 4 and 0 4 3. The cast keeps 16 bits, so
	// vertex numbers must stay below 65536.
	for (uint32_t v : {a, b, c, a, c, d})
		indices.push_back(uint16_t(v));
}

MeshAnimationDescription StillAnimation()
{
	MeshAnimationDescription still;
	still.name = "Still";
	return still;
}
}

MeshDescription ClosedCube()
{
	MeshDescription mesh;
	mesh.flags = L_MeshData::FlagShadows;
	mesh.name = "Cube";
	// Corner c sits at x = bit 0, y = bit 1, z = bit 2 of c; each face's corners turn
	// anticlockwise seen from outside, so every edge meets its neighbour in the other direction.
	for (uint32_t c = 0; c < 8; ++c)
		mesh.positions.push_back(L_Vector((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f));
	// Row f goes with row f of the normals. Face 0 has x = -0.5 throughout; its first two edges,
	// +z then +y, have the cross product -x, which is its normal.
	const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
	const float normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
	mesh.dimensions = {2};
	mesh.texCoords[0] = {0, 0, 1, 0, 1, 1, 0, 1};
	mesh.vertexCount = 24;
	for (uint32_t f = 0; f < 6; ++f)
	{
		mesh.normals.push_back(L_Vector(normals[f][0], normals[f][1], normals[f][2], 0.0f));
		for (uint32_t k = 0; k < 4; ++k)
		{
			// Each pass adds vertex f * 4 + k to all three lists, which keeps them equally long.
			// Vertex 9, corner 1 of face 2, gets position 1, normal 2 and texture value 1.
			mesh.valueIndices[L_MeshData::AttributePosition].push_back(faces[f][k]);
			mesh.valueIndices[L_MeshData::AttributeNormal].push_back(f);
			mesh.valueIndices[L_MeshData::AttributeTexture].push_back(k);
		}
		AddQuad(mesh.indices, f * 4, f * 4 + 1, f * 4 + 2, f * 4 + 3);
	}
	mesh.animations = {StillAnimation()};
	mesh.adjacency = true;
	mesh.triangleValues.assign(12, 0);
	return mesh;
}

MeshDescription SkinnedLimb()
{
	MeshDescription mesh;
	mesh.flags = L_MeshData::FlagSkinned;
	mesh.name = "Limb";
	// The order must follow the ranges of LimbWeights: 0 is on the root, 1 on the limb, 2 blended,
	// and 3 has the range without influences.
	mesh.positions = {L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 2.0f), L_Vector(0.5f, 0.0f, 1.0f), L_Vector(-0.5f, 0.0f, 1.0f)};
	mesh.diffuse = {0xFF808080u};
	mesh.vertexCount = 4;
	mesh.valueIndices[L_MeshData::AttributePosition] = Identity(4);
	mesh.valueIndices[L_MeshData::AttributeDiffuse] = {0, 0, 0, 0};
	mesh.indices = {0, 2, 1, 0, 1, 3, 0, 1, 2, 0, 3, 1};
	mesh.animations = {StillAnimation()};
	return mesh;
}

MeshDescription WavingFlag()
{
	MeshDescription mesh;
	mesh.flags = L_MeshData::FlagAnimated;
	mesh.name = "Flag";
	mesh.vertexCount = 6;
	mesh.dimensions = {2};
	for (uint32_t v = 0; v < 6; ++v)
	{
		const float column = float(v % 3), row = float(v / 3);
		mesh.positions.push_back(L_Vector(column, 0.0f, row));
		mesh.texCoords[0].insert(mesh.texCoords[0].end(), {column * 0.5f, row});
	}
	mesh.diffuse = {0xFFFFFFFFu};
	mesh.valueIndices[L_MeshData::AttributePosition] = Identity(6);
	mesh.valueIndices[L_MeshData::AttributeDiffuse].assign(6, 0);
	mesh.valueIndices[L_MeshData::AttributeTexture] = Identity(6);
	AddQuad(mesh.indices, 0, 1, 4, 3);
	AddQuad(mesh.indices, 1, 2, 5, 4);

	MeshAnimationDescription wave;
	wave.name = "Wave";
	// Without OwnPositions, key 0 gets no array in the file, so three times need only two entries
	// in keys.
	wave.flags = L_MeshAnimation::KeyedPositions | L_MeshAnimation::InterpolatedPositions;
	wave.length = 2.0f;
	wave.times = {0.0f, 0.5f, 1.0f};
	wave.animatedCounts[L_MeshData::AttributePosition] = 6;
	// At corner (2, 0, 1), sway 0.25 gives y = 0.25 * 2 * sin(2), about 0.45. Sway 0 gives back
	// the flat positions of the mesh, so the last key is the rest shape.
	for (float sway : {0.25f, 0.0f})
	{
		MeshKeyDescription key;
		for (const L_Vector& p : mesh.positions)
			key.positions.push_back(L_Vector(p.x, sway * p.x * std::sin(p.z + 1.0f), p.z));
		wave.keys.push_back(key);
	}
	MeshAnimationDescription fade;
	fade.name = "Fade";
	fade.flags = L_MeshAnimation::KeyedDiffuse | L_MeshAnimation::InterpolatedDiffuse | L_MeshAnimation::OwnDiffuse;
	fade.times = {0.0f, 1.0f};
	fade.animatedCounts[L_MeshData::AttributeDiffuse] = 1;
	fade.own.diffuse = {0xFFFF0000u};
	MeshKeyDescription faded;
	faded.diffuse = {0x00FF0000u};
	fade.keys = {faded};
	// The order matters: below 2.0, WriteMesh applies the counts of the first animation to all of
	// them.
	mesh.animations = {wave, fade};
	return mesh;
}

MeshDescription WalkableDeck()
{
	MeshDescription mesh = QuadGrid(2, 1);
	mesh.flags = L_MeshData::FlagWalkable;
	mesh.name = "Deck";
	for (L_Vector& p : mesh.positions)
		p.z = 1.0f;
	mesh.triangleValues.back() = DeckSegmentFace;
	return mesh;
}

MeshDescription QuadGrid(uint32_t columns, uint32_t rows)
{
	MeshDescription mesh;
	mesh.name = "Grid";
	const uint32_t across = columns + 1;
	// A 2 x 1 grid has 3 x 2 = 6 vertices. The 16-bit indices allow 65536, as in a 255 x 255 grid.
	// Both sizes must be at least 1, since the texture coordinates divide by them.
	mesh.vertexCount = across * (rows + 1);
	mesh.dimensions = {2};
	for (uint32_t v = 0; v < mesh.vertexCount; ++v)
	{
		const float x = float(v % across), y = float(v / across);
		mesh.positions.push_back(L_Vector(x, y, 0.0f));
		mesh.texCoords[0].insert(mesh.texCoords[0].end(), {x / float(columns), y / float(rows)});
	}
	mesh.normals = {L_Vector(0.0f, 0.0f, 1.0f, 0.0f)};
	mesh.valueIndices[L_MeshData::AttributePosition] = Identity(mesh.vertexCount);
	mesh.valueIndices[L_MeshData::AttributeNormal].assign(mesh.vertexCount, 0);
	mesh.valueIndices[L_MeshData::AttributeTexture] = Identity(mesh.vertexCount);
	for (uint32_t row = 0; row < rows; ++row)
	{
		for (uint32_t column = 0; column < columns; ++column)
		{
			const uint32_t corner = row * across + column;
			AddQuad(mesh.indices, corner, corner + 1, corner + across + 1, corner + across);
		}
	}
	mesh.animations = {StillAnimation()};
	mesh.adjacency = true;
	mesh.triangleValues.assign(mesh.indices.size() / 3, 0);
	return mesh;
}

MeshDescription RandomClosedMesh(uint32_t seed, uint32_t columns, uint32_t rows, uint32_t duplicates)
{
	columns = std::max(columns, 3u);
	rows = std::max(rows, 3u);
	std::mt19937 random(seed);
	MeshDescription mesh;
	mesh.flags = L_MeshData::FlagShadows;
	mesh.name = "Torus";
	const float pi = 3.14159265f;
	for (uint32_t row = 0; row < rows; ++row)
		for (uint32_t column = 0; column < columns; ++column)
		{
			const float u = 2.0f * pi * float(column) / float(columns), v = 2.0f * pi * float(row) / float(rows);
			const float ring = 2.0f + 0.75f * std::cos(v);
			mesh.positions.push_back(L_Vector(ring * std::cos(u), ring * std::sin(u), 0.75f * std::sin(v)));
		}
	std::vector<std::array<uint32_t, 3>> triangles;
	for (uint32_t row = 0; row < rows; ++row)
		for (uint32_t column = 0; column < columns; ++column)
		{
			// The remainders join the last column and row to the first, closing the surface
			// without repeated positions. With 3 columns and 3 rows, the quad at row 2, column 2
			// has a = 8, b = 6, c = 0 and d = 2.
			const uint32_t a = row * columns + column, b = row * columns + (column + 1) % columns;
			const uint32_t c = ((row + 1) % rows) * columns + (column + 1) % columns, d = ((row + 1) % rows) * columns + column;
			triangles.push_back({a, b, c});
			triangles.push_back({a, c, d});
		}
	// The list grows as copies are added, so a copy may be copied again. All later draws use the
	// same generator: changing their number or order changes the mesh of a seed, and std::shuffle
	// may differ between standard libraries.
	for (uint32_t i = 0; i < duplicates; ++i)
		triangles.push_back(triangles[random() % triangles.size()]);
	std::shuffle(triangles.begin(), triangles.end(), random);
	for (std::array<uint32_t, 3>& triangle : triangles)
	{
		std::rotate(triangle.begin(), triangle.begin() + random() % 3, triangle.end());
		if (random() % 4 == 0)
			std::swap(triangle[1], triangle[2]);
		for (uint32_t corner : triangle)
		{
			// Indices just count up, so corners meet only through their position values. At three
			// vertices each, 16-bit indices allow 21845 triangles, duplicates included.
			mesh.indices.push_back(uint16_t(mesh.vertexCount++));
			mesh.valueIndices[L_MeshData::AttributePosition].push_back(corner);
		}
	}
	mesh.animations = {StillAnimation()};
	return mesh;
}
}
