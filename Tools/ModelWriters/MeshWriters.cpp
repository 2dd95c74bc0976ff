/*
 * Turns a mesh description into the bytes of a mesh file, and a loaded mesh back into a
 * description. WriteMesh runs once from front to back: counts, value arrays, triangle indices,
 * each vertex's value numbers, vertex groups, animations and the adjacency block. That order is
 * the file layout, so no step can move. The literal indexes 0 to 3 and 4 + s rely on the attribute
 * numbering: positions, normals, diffuse, specular, then the texture sets. DescribeMesh fills the
 * same fields from the engine's getters.
 */
#include "MeshWriters.h"

#include "L_MeshData.h"

namespace ModelWriters
{
namespace
{
constexpr uint32_t Attributes = L_MeshData::AttributeCount;

uint32_t ValueCount(const MeshDescription& mesh, uint32_t attribute)
{
	switch (attribute)
	{
	case L_MeshData::AttributePosition:
		return uint32_t(mesh.positions.size());
	case L_MeshData::AttributeNormal:
		return uint32_t(mesh.normals.size());
	case L_MeshData::AttributeDiffuse:
		return uint32_t(mesh.diffuse.size());
	case L_MeshData::AttributeSpecular:
		return uint32_t(mesh.specular.size());
	default:
	{
		const uint32_t set = attribute - L_MeshData::AttributeTexture;
		// Eight floats at dimension 2 are four values. A set that does not exist, or has dimension
		// 0, counts as empty, which also keeps the division away from zero.
		return set < mesh.dimensions.size() && mesh.dimensions[set] != 0 ? uint32_t(mesh.texCoords[set].size() / mesh.dimensions[set]) : 0;
	}
	}
}

// The arrays of one key in file order, each for its attribute's bit.
void WriteKey(ByteWriter& out, const MeshDescription& mesh, const MeshAnimationDescription& animation, const MeshKeyDescription& key, const uint32_t bits[5])
{
	// Lengths come from the animated counts, not from the vectors. The caller's bits are the own
	// flags for key 0 and the keyed flags for later keys; one texture bit covers all sets.
	const uint32_t* counts = animation.animatedCounts;
	if (animation.flags & bits[0])
		out.Array(key.positions, counts[0]);
	if (animation.flags & bits[1])
		out.Array(key.normals, counts[1]);
	if (animation.flags & bits[2])
		out.Array(key.diffuse, counts[2]);
	if (animation.flags & bits[3])
		out.Array(key.specular, counts[3]);
	if (animation.flags & bits[4])
	{
		for (size_t s = 0; s < mesh.dimensions.size(); ++s)
			out.Array(key.texCoords[s], size_t(counts[4 + s]) * mesh.dimensions[s]);
	}
}

template <typename T>
std::vector<T> Take(const T* values, size_t count)
{
	// A null pointer gives count value-initialised elements, so the array still has the length
	// that the animated counts promise.
	return values != nullptr ? std::vector<T>(values, values + count) : std::vector<T>(count);
}
}

Bytes WriteMesh(const MeshDescription& mesh, float version)
{
	const bool legacy = !(version >= 2.0f);
	const uint32_t setCount = uint32_t(mesh.dimensions.size());
	// Whole triangles only: one or two left-over indices are not written.
	const uint32_t triangleCount = uint32_t(mesh.indices.size() / 3);
	static const uint32_t noCounts[12] = {};
	const uint32_t* legacyCounts = mesh.animations.empty() ? noCounts : mesh.animations[0].animatedCounts;
	ByteWriter out;
	out.Header(L_MeshData::FileTag, version);
	out.U32(uint32_t(mesh.animations.size()));
	out.U32(triangleCount);
	out.U32(mesh.vertexCount);
	out.U32(mesh.flags);
	out.U32(setCount);
	for (uint32_t dimension : mesh.dimensions)
		out.U32(dimension);
	out.Text(mesh.name);
	for (uint32_t a = 0; a < 4; ++a)
		out.U32(ValueCount(mesh, a));
	for (uint32_t a = 0; legacy && a < 4; ++a)
		out.U32(legacyCounts[a]);
	for (uint32_t s = 0; s < setCount; ++s)
	{
		// Below 2.0 each texture set's two counts stand side by side, while those of the first
		// four attributes are written as two runs of four.
		out.U32(ValueCount(mesh, L_MeshData::AttributeTexture + s));
		if (legacy)
			out.U32(legacyCounts[4 + s]);
	}
	out.Array(mesh.positions, mesh.positions.size());
	out.Array(mesh.normals, mesh.normals.size());
	out.Array(mesh.diffuse, mesh.diffuse.size());
	out.Array(mesh.specular, mesh.specular.size());
	for (uint32_t s = 0; s < setCount; ++s)
		out.Array(mesh.texCoords[s], size_t(ValueCount(mesh, L_MeshData::AttributeTexture + s)) * mesh.dimensions[s]);
	out.Array(mesh.indices, size_t(triangleCount) * 3);
	for (uint32_t a = 0; a < Attributes; ++a)
	{
		if (ValueCount(mesh, a) != 0)
			out.Array(mesh.valueIndices[a], mesh.vertexCount);
	}
	for (uint32_t a = 0; a < Attributes; ++a)
	{
		const uint32_t values = ValueCount(mesh, a);
		if (values == 0)
			continue;
		// Reverses the vertex-to-value list: all group sizes first, then the vertices, value by
		// value. In the cube, position 0 belongs to vertices 0, 8 and 16, so its size is 3. A
		// vertex whose value number is out of range joins no group.
		std::vector<uint32_t> sizes(values, 0);
		std::vector<std::vector<uint32_t>> members(values);
		for (uint32_t v = 0; v < mesh.vertexCount && v < mesh.valueIndices[a].size(); ++v)
		{
			const uint32_t value = mesh.valueIndices[a][v];
			if (value < values)
			{
				++sizes[value];
				members[value].push_back(v);
			}
		}
		for (uint32_t size : sizes)
			out.U32(size);
		for (const std::vector<uint32_t>& group : members)
			for (uint32_t vertex : group)
				out.U32(vertex);
	}
	static const uint32_t own[5] = {L_MeshAnimation::OwnPositions, L_MeshAnimation::OwnNormals, L_MeshAnimation::OwnDiffuse, L_MeshAnimation::OwnSpecular, L_MeshAnimation::OwnTexCoords};
	static const uint32_t keyed[5] = {L_MeshAnimation::KeyedPositions, L_MeshAnimation::KeyedNormals, L_MeshAnimation::KeyedDiffuse, L_MeshAnimation::KeyedSpecular, L_MeshAnimation::KeyedTexCoords};
	for (const MeshAnimationDescription& animation : mesh.animations)
	{
		out.Text(animation.name);
		out.U32(uint32_t(animation.times.size()));
		out.U32(animation.flags);
		out.F32(animation.length);
		for (float time : animation.times)
			out.F32(time);
		for (uint32_t a = 0; !legacy && a < 4 + setCount; ++a)
			out.U32(animation.animatedCounts[a]);
		// Before 2.0 every animation uses the file's counts.
		MeshAnimationDescription written = animation;
		// WriteKey takes its array lengths from these counts, so they must equal the ones already
		// written near the start of the file.
		if (legacy)
			std::copy(legacyCounts, legacyCounts + 12, written.animatedCounts);
		WriteKey(out, mesh, written, animation.own, own);
		// Key 0 went out under the own flags, so this starts at 1 and reads keys[k - 1]. The
		// number of times rules: a key that the description lacks is replaced by an empty one.
		for (size_t k = 1; k < animation.times.size(); ++k)
			WriteKey(out, mesh, written, k - 1 < animation.keys.size() ? animation.keys[k - 1] : MeshKeyDescription(), keyed);
	}
	if (version >= 1.1f)
	{
		// From 1.1 on this byte is there even when it is 0; only the values after it depend on it.
		out.U8(mesh.adjacency ? 1 : 0);
		if (mesh.adjacency)
			out.Array(mesh.triangleValues, triangleCount);
	}
	return out.bytes;
}

MeshDescription DescribeMesh(const L_MeshData& data)
{
	MeshDescription mesh;
	mesh.vertexCount = data.GetVertexCount();
	mesh.flags = data.GetFlags();
	mesh.name = data.GetName().GetNarrow();
	for (uint32_t s = 0; s < data.GetTextureSetCount(); ++s)
	{
		mesh.dimensions.push_back(data.GetTextureSetDimension(s));
		mesh.texCoords[s] = data.GetTexCoords(s);
	}
	mesh.positions = data.GetPositions();
	mesh.normals = data.GetNormals();
	mesh.diffuse = data.GetDiffuse();
	mesh.specular = data.GetSpecular();
	mesh.indices = data.GetIndices();
	for (uint32_t a = 0; a < Attributes; ++a)
		mesh.valueIndices[a] = data.GetValueIndices(a);
	for (uint32_t i = 0; i < data.GetAnimationCount(); ++i)
	{
		const L_MeshAnimation& source = *data.GetAnimation(i);
		MeshAnimationDescription animation;
		animation.name = source.GetName().GetNarrow();
		animation.flags = source.GetFlags();
		animation.length = source.GetLength();
		animation.times = source.GetKeyTimes();
		for (uint32_t a = 0; a < Attributes; ++a)
			animation.animatedCounts[a] = source.GetAnimatedCount(a);
		const uint32_t* counts = animation.animatedCounts;
		// Reads the counts through a pointer, so they must be filled before the first call. It
		// fetches every attribute, keyed or not; the flags decide later which arrays WriteKey
		// writes.
		auto describeKey = [&](uint32_t k, MeshKeyDescription& key)
		{
			key.positions = Take(source.GetPositions(k), counts[0]);
			key.normals = Take(source.GetNormals(k), counts[1]);
			key.diffuse = Take(source.GetDiffuse(k), counts[2]);
			key.specular = Take(source.GetSpecular(k), counts[3]);
			for (uint32_t s = 0; s < data.GetTextureSetCount(); ++s)
				key.texCoords[s] = Take(source.GetTexCoords(k, s), size_t(counts[4 + s]) * data.GetTextureSetDimension(s));
		};
		describeKey(0, animation.own);
		// Key 0 is held in own, so there is one entry fewer than keys. The key count must be at
		// least 1.
		animation.keys.resize(source.GetKeyCount() - 1);
		for (uint32_t k = 1; k < source.GetKeyCount(); ++k)
			describeKey(k, animation.keys[k - 1]);
		mesh.animations.push_back(animation);
	}
	// Adjacency is inferred from the triangle records: a mesh without any is described as having
	// none.
	mesh.adjacency = !data.GetTriangles().empty();
	for (const L_MeshTriangle& triangle : data.GetTriangles())
		mesh.triangleValues.push_back(triangle.value);
	return mesh;
}
}
