// Writer of "0LMS" mesh files in the three layouts (below 1.1 no adjacency block; below 2.0 one
// set of animated counts for the file, taken from the first animation; from 2.0 per
// animation), and the description of a loaded mesh, so that a written file read back and
// written again gives the same bytes. The vertex groups are derived from the per-vertex value
// indices, vertices of a value in vertex order, as the engine's own files have them.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class L_MeshData;

namespace ModelWriters
{
// Arrays of one key of a mesh animation; their lengths are the animation's animated counts
// (texture sets: count x dimension floats).
struct MeshKeyDescription
{
	std::vector<L_Vector> positions;
	std::vector<L_Vector> normals;
	std::vector<uint32_t> diffuse;
	std::vector<uint32_t> specular;
	std::vector<float> texCoords[8];
};

struct MeshAnimationDescription
{
	std::string name;
	uint32_t flags = 0; // L_MeshAnimation's
	float length = 1.0f;
	std::vector<float> times{0.0f}; // one per key
	uint32_t animatedCounts[12] = {}; // per attribute, as L_MeshData numbers them
	MeshKeyDescription own; // key 0, for the attributes with an own-key-0 flag
	std::vector<MeshKeyDescription> keys; // keys 1 to K-1, for the keyed attributes
};

struct MeshDescription
{
	uint32_t vertexCount = 0;
	uint32_t flags = 0;
	std::string name;
	std::vector<uint32_t> dimensions; // one per texture set
	std::vector<L_Vector> positions;
	std::vector<L_Vector> normals;
	std::vector<uint32_t> diffuse;
	std::vector<uint32_t> specular;
	std::vector<float> texCoords[8]; // values x dimension floats
	std::vector<uint16_t> indices; // three per triangle
	std::vector<uint32_t> valueIndices[12]; // per vertex, for each attribute with values
	std::vector<MeshAnimationDescription> animations;
	bool adjacency = false; // from 1.1: the per-triangle values follow
	std::vector<uint32_t> triangleValues;
};

Bytes WriteMesh(const MeshDescription& mesh, float version);
MeshDescription DescribeMesh(const L_MeshData& mesh);
}
