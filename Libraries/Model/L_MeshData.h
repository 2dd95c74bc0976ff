// One mesh as loaded from a "0LMS" file: a triangle list over vertices whose attributes
// (position, normal, diffuse, specular, up to eight texture-coordinate sets) are stored once per
// distinct value, with per-vertex value indices and per-value vertex groups, the mesh's vertex
// animations and, when the file carries them, the triangles' edge adjacency.
//
// The reader refuses any count the rest of the file cannot hold before allocating, set
// dimensions outside 1 to 4, vertex numbers at or past the vertex count, value indices at or past
// their attribute's value count, vertex groups whose sizes do not add up to the vertex count or
// whose members are not vertices, and animated counts above the attribute's value count; so
// mesh instances index every table unchecked.
#pragma once

#include "L_MeshAnimation.h"
#include "L_MeshTriangle.h"
#include "L_ResourcePool.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_ArchiveStreamSource;
class L_File;
class L_VertexFormat;

class L_MeshData
{
public:
	static constexpr char FileTag[] = "0LMS";
	static constexpr uint32_t MaxTextureSets = 8;

	// Mesh flags.
	static constexpr uint32_t FlagSkinned = 0x1;
	static constexpr uint32_t FlagAnimated = 0x2;
	static constexpr uint32_t FlagWalkable = 0x4; // the world's walkable surfaces
	static constexpr uint32_t FlagShadows = 0x8;
	static constexpr uint32_t FlagNoStreams = 0x10;

	// The attributes, in file order; texture set s is AttributeTexture + s.
	enum Attribute : uint32_t
	{
		AttributePosition,
		AttributeNormal,
		AttributeDiffuse,
		AttributeSpecular,
		AttributeTexture,
		AttributeCount = AttributeTexture + MaxTextureSets
	};

	L_MeshData() = default;
	L_MeshData(const L_MeshData&) = delete;
	L_MeshData& operator=(const L_MeshData&) = delete;
	~L_MeshData() { Free(); }

	// Load reads from an open file and closes it; on failure the record is empty. With a vertex
	// format the GPU streams are built and filled. Free releases the arrays and the streams.
	bool Load(L_File& file, const L_VertexFormat* format = nullptr);
	bool LoadFromFile(const L_String& path, const L_VertexFormat* format = nullptr);
	bool LoadFromArchive(L_ArchiveStreamSource* archive, uint32_t entry, const L_VertexFormat* format = nullptr);
	void Free();

	// GPU streams: one vertex buffer per attribute the format has and no animation keys
	// (positions neither when skinned), and the 16-bit index list; none with FlagNoStreams.
	// A texture set is written at the buffer's own stride, its floats cut or zero-padded to the
	// format's size. FillStreams also serves the device restore.
	bool BuildStreams(const L_VertexFormat& format);
	bool FillStreams();
	void ReleaseStreams();
	HLVERTEXBUFFER GetStream(uint32_t attribute) const { return attribute < AttributeCount ? m_streams[attribute] : nullptr; }
	HLINDEXBUFFER GetIndexStream() const { return m_indexStream; }

	bool IsLoaded() const { return m_loaded; }
	float GetVersion() const { return m_version; }
	uint32_t GetTriangleCount() const { return m_triangleCount; }
	uint32_t GetVertexCount() const { return m_vertexCount; }
	uint32_t GetFlags() const { return m_flags; }
	uint32_t GetTextureSetCount() const { return m_textureSetCount; }
	uint32_t GetTextureSetDimension(uint32_t set) const { return set < MaxTextureSets ? m_dimensions[set] : 0; }
	const L_String& GetName() const { return m_name; }

	// Distinct values: positions and normals as vectors, colours as u32, a texture set as
	// GetValueCount x dimension floats.
	uint32_t GetValueCount(uint32_t attribute) const { return attribute < AttributeCount ? m_valueCounts[attribute] : 0; }
	const std::vector<L_Vector>& GetPositions() const { return m_positions; }
	const std::vector<L_Vector>& GetNormals() const { return m_normals; }
	const std::vector<uint32_t>& GetDiffuse() const { return m_diffuse; }
	const std::vector<uint32_t>& GetSpecular() const { return m_specular; }
	const std::vector<float>& GetTexCoords(uint32_t set) const { return m_texCoords[set < MaxTextureSets ? set : 0]; }

	const std::vector<uint16_t>& GetIndices() const { return m_indices; } // 3 per triangle
	// Per attribute: the value of each vertex, the vertices per value, and the vertices of value
	// 0, then of value 1 and so on. Empty for an attribute without values.
	const std::vector<uint32_t>& GetValueIndices(uint32_t attribute) const { return m_valueIndices[Clamp(attribute)]; }
	const std::vector<uint32_t>& GetGroupSizes(uint32_t attribute) const { return m_groupSizes[Clamp(attribute)]; }
	const std::vector<uint32_t>& GetGroupedVertices(uint32_t attribute) const { return m_groupedVertices[Clamp(attribute)]; }

	uint32_t GetAnimationCount() const { return uint32_t(m_animations.size()); }
	const L_MeshAnimation* GetAnimation(uint32_t index) const { return index < m_animations.size() ? &m_animations[index] : nullptr; }

	// Empty unless the file carries adjacency.
	const std::vector<L_MeshTriangle>& GetTriangles() const { return m_triangles; }

private:
	static uint32_t Clamp(uint32_t attribute) { return attribute < AttributeCount ? attribute : 0; }
	bool Read(L_File& file);
	bool ReadValues(L_File& file);
	bool ReadVertexTables(L_File& file);
	void BuildTriangles(const std::vector<uint32_t>& values);
	bool FillStream(uint32_t attribute);

	bool m_loaded = false;
	float m_version = 0.0f;
	uint32_t m_triangleCount = 0;
	uint32_t m_vertexCount = 0;
	uint32_t m_flags = 0;
	uint32_t m_textureSetCount = 0;
	L_String m_name;
	uint32_t m_dimensions[MaxTextureSets] = {};
	uint32_t m_valueCounts[AttributeCount] = {};
	std::vector<L_Vector> m_positions;
	std::vector<L_Vector> m_normals;
	std::vector<uint32_t> m_diffuse;
	std::vector<uint32_t> m_specular;
	std::vector<float> m_texCoords[MaxTextureSets];
	std::vector<uint16_t> m_indices;
	std::vector<uint32_t> m_valueIndices[AttributeCount];
	std::vector<uint32_t> m_groupSizes[AttributeCount];
	std::vector<uint32_t> m_groupedVertices[AttributeCount];
	std::vector<L_MeshAnimation> m_animations;
	std::vector<L_MeshTriangle> m_triangles;
	HLVERTEXBUFFER m_streams[AttributeCount] = {};
	HLINDEXBUFFER m_indexStream = nullptr;
};
