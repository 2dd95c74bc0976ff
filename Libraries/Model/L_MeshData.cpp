/*
 * Reads a mesh from a file or an archive entry, checks its counts and indices, and builds the
 * shared streams when a vertex format is given. LoadFromFile and LoadFromArchive only open the
 * source; Load does the rest and leaves the object either complete or empty. Read follows the
 * order of the file, and each step sizes its arrays by counts taken earlier, so the steps cannot
 * be rearranged. The drawing code indexes the tables without testing them and depends on the range
 * checks made here.
 */
#include "L_MeshData.h"

#include "L_DataHeader.h"
#include "L_File.h"
#include "L_ModelFileRead.h"

// Run both before a load and after a failed one, so it has to cope with an object filled only in
// part.
void L_MeshData::Free()
{
	ReleaseStreams();
	m_loaded = false;
	m_version = 0.0f;
	m_triangleCount = m_vertexCount = m_flags = m_textureSetCount = 0;
	m_name = L_String();
	for (uint32_t& dimension : m_dimensions)
		dimension = 0;
	for (uint32_t& count : m_valueCounts)
		count = 0;
	m_positions = {};
	m_normals = {};
	m_diffuse = {};
	m_specular = {};
	for (std::vector<float>& set : m_texCoords)
		set = {};
	m_indices = {};
	for (uint32_t a = 0; a < AttributeCount; ++a)
	{
		m_valueIndices[a] = {};
		m_groupSizes[a] = {};
		m_groupedVertices[a] = {};
	}
	m_animations = {};
	m_triangles = {};
}

bool L_MeshData::ReadValues(L_File& file)
{
	if (!ReadMeshArray(file, m_positions, m_valueCounts[AttributePosition]) || !ReadMeshArray(file, m_normals, m_valueCounts[AttributeNormal]) || !ReadMeshArray(file, m_diffuse, m_valueCounts[AttributeDiffuse]) || !ReadMeshArray(file, m_specular, m_valueCounts[AttributeSpecular]))
		return false;
	for (uint32_t s = 0; s < m_textureSetCount; ++s)
	{
		// The product is made in 64 bits: 0x80000000 values of dimension 2 would wrap to 0 in 32
		// bits.
		if (!ReadMeshArray(file, m_texCoords[s], uint64_t(m_valueCounts[AttributeTexture + s]) * m_dimensions[s]))
			return false;
	}
	return true;
}

// The index list, then per attribute with values the value of each vertex, then the groups.
bool L_MeshData::ReadVertexTables(L_File& file)
{
	if (!ReadMeshArray(file, m_indices, uint64_t(m_triangleCount) * 3))
		return false;
	for (uint16_t index : m_indices)
	{
		if (index >= m_vertexCount)
			return false;
	}
	for (uint32_t a = 0; a < AttributeCount; ++a)
	{
		// An attribute without values has no table in the file. Its table here stays empty, which
		// BuildTriangles takes as the sign of a mesh without positions.
		if (m_valueCounts[a] == 0)
			continue;
		if (!ReadMeshArray(file, m_valueIndices[a], m_vertexCount))
			return false;
		for (uint32_t value : m_valueIndices[a])
		{
			// Lets later code go from a vertex to its value without a test, as BuildTriangles does
			// for positions.
			if (value >= m_valueCounts[a])
				return false;
		}
	}
	for (uint32_t a = 0; a < AttributeCount; ++a)
	{
		if (m_valueCounts[a] == 0)
			continue;
		if (!ReadMeshArray(file, m_groupSizes[a], m_valueCounts[a]))
			return false;
		// Summed in 64 bits so that huge sizes cannot wrap round to the vertex count.
		uint64_t total = 0;
		for (uint32_t size : m_groupSizes[a])
			total += size;
		// The sizes must add up to the vertex count, so a walk that steps by group size ends
		// exactly at the end of the table: sizes 2, 1, 3 need 6 vertices.
		if (total != m_vertexCount || !ReadMeshArray(file, m_groupedVertices[a], m_vertexCount))
			return false;
		for (uint32_t vertex : m_groupedVertices[a])
		{
			// These numbers become write offsets into vertex streams, so one out of range would
			// write past the buffer.
			if (vertex >= m_vertexCount)
				return false;
		}
	}
	return true;
}

bool L_MeshData::Read(L_File& file)
{
	L_DataHeader header;
	if (!ReadDataHeader(file, header) || !CheckDataHeader(header, FileTag))
		return false;
	m_version = header.version;
	uint32_t animationCount = 0;
	if (!file.ReadU32(animationCount) || !file.ReadU32(m_triangleCount) || !file.ReadU32(m_vertexCount) || !file.ReadU32(m_flags) || !file.ReadU32(m_textureSetCount))
		return false;
	// The set count is limited before it decides how many dimensions are read into the fixed
	// array.
	if (animationCount == 0 || m_triangleCount == 0 || m_vertexCount == 0 || m_textureSetCount > MaxTextureSets)
		return false;
	if (m_textureSetCount > 0 && !file.Read(m_dimensions, sizeof(uint32_t), m_textureSetCount))
		return false;
	for (uint32_t s = 0; s < m_textureSetCount; ++s)
	{
		// The upper limit keeps one texture value within the four floats that the attachment code
		// sets aside for it.
		if (m_dimensions[s] < 1 || m_dimensions[s] > 4)
			return false;
	}
	if (!m_name.Read(file) || !file.Read(m_valueCounts, sizeof(uint32_t), 4))
		return false;
	// Written as a negation so that a version that is not a number also counts as legacy.
	const bool legacy = !(m_version >= 2.0f);
	uint32_t legacyCounts[AttributeCount] = {};
	if (legacy && !file.Read(legacyCounts, sizeof(uint32_t), 4))
		return false;
	// Here each count is followed directly by its legacy count, while the first four attributes
	// come as two separate blocks.
	for (uint32_t s = 0; s < m_textureSetCount; ++s)
	{
		if (!file.ReadU32(m_valueCounts[AttributeTexture + s]) || (legacy && !file.ReadU32(legacyCounts[AttributeTexture + s])))
			return false;
	}
	if (!ReadValues(file) || !ReadVertexTables(file))
		return false;

	// Each animation record takes at least 17 bytes (an empty name, the key count, flags, length
	// and one key time).
	uint64_t remaining = 0;
	// Checked before the resize, so a false count cannot cause a huge allocation: 40 bytes left
	// allow at most 2 animations.
	if (!file.GetRemaining(remaining) || animationCount > remaining / 17)
		return false;
	const L_MeshAnimationLayout layout{m_version, m_textureSetCount, m_dimensions, m_valueCounts, legacyCounts};
	m_animations.resize(animationCount);
	for (L_MeshAnimation& animation : m_animations)
	{
		// A plain pointer back to this object, which therefore has to stay at its address while
		// the animations are in use.
		animation.owner = this;
		if (!animation.Read(file, layout))
			return false;
	}

	// Older files end after the animations, so the flag byte is looked for only from this version
	// on.
	if (m_version >= 1.1f)
	{
		uint8_t hasAdjacency = 0;
		if (!file.Read(&hasAdjacency, 1, 1))
			return false;
		if (hasAdjacency != 0)
		{
			std::vector<uint32_t> values;
			if (!ReadMeshArray(file, values, m_triangleCount))
				return false;
			BuildTriangles(values);
		}
	}
	return true;
}

// Expects one value per triangle and indices already checked by ReadVertexTables.
void L_MeshData::BuildTriangles(const std::vector<uint32_t>& values)
{
	// Edges join by position value, so vertices split at texture seams still link; a mesh
	// without positions links by vertex number (no key table, which the vertex count read from
	// the file must not size) and has its centroids at the origin.
	const std::vector<uint32_t>& positionIndices = m_valueIndices[AttributePosition];
	m_triangles.resize(m_triangleCount);
	for (uint32_t i = 0; i < m_triangleCount; ++i)
	{
		L_MeshTriangle& triangle = m_triangles[i];
		triangle.number = int32_t(i);
		triangle.value = values[i];
		L_Vector sum(0.0f, 0.0f, 0.0f, 0.0f);
		for (uint32_t c = 0; c < 3; ++c)
		{
			triangle.corners[c] = m_indices[size_t(i) * 3 + c];
			// Goes from corner to vertex, to the number of its position value, to the position.
			if (!positionIndices.empty())
				sum = sum + m_positions[positionIndices[triangle.corners[c]]];
		}
		// The mean of the corners: x of 0, 3 and 6 gives 3.
		triangle.centroid = L_Vector(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f, 1.0f);
	}
	// Comes after the loop because linking compares the corners of all triangles.
	LinkTrianglesByEdgeIndex(m_triangles, positionIndices);
}

bool L_MeshData::Load(L_File& file, const L_VertexFormat* format)
{
	Free();
	const bool loaded = Read(file);
	file.Close();
	// A null format loads the data without building streams. The file is closed by now whether or
	// not reading succeeded.
	if (!loaded || (format != nullptr && (!BuildStreams(*format) || !FillStreams())))
	{
		Free();
		return false;
	}
	m_loaded = true;
	return true;
}

bool L_MeshData::LoadFromFile(const L_String& path, const L_VertexFormat* format)
{
	// Freed here too, because Load is not reached when the file fails to open and the old mesh
	// would otherwise remain.
	Free();
	L_File file;
	return file.Open(path) && Load(file, format);
}

bool L_MeshData::LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry, const L_VertexFormat* format)
{
	Free();
	L_File file;
	// A null archive fails here, after the old contents have gone.
	return archive != nullptr && file.OpenArchiveEntry(archive, entry) && Load(file, format);
}
