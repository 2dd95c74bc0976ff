// The mesh's shared GPU streams, one vertex buffer per attribute.
#include "L_IndexBuffer.h"
#include "L_MeshData.h"
#include "L_VertexBuffer.h"
#include "L_VertexFormat.h"

#include <cstring>

void L_MeshData::ReleaseStreams()
{
	for (HLVERTEXBUFFER& stream : m_streams)
	{
		if (stream != nullptr)
			L_VertexBufferManager::Release(stream);
		// Clearing the handle lets a second call, or the one that opens BuildStreams, pass over
		// streams already released.
		stream = nullptr;
	}
	if (m_indexStream != nullptr)
		L_IndexBufferManager::Release(m_indexStream);
	m_indexStream = nullptr;
}

// Creates the buffers without writing them; FillStreams does that. After a false return the
// streams made so far stay in m_streams until ReleaseStreams runs.
bool L_MeshData::BuildStreams(const L_VertexFormat& format)
{
	ReleaseStreams();
	if (m_flags & FlagNoStreams)
		return true;
	// The key flags of all animations are merged, so a single animation with keys for an attribute
	// is enough to leave out its shared stream.
	uint32_t keyed = 0;
	for (const L_MeshAnimation& animation : m_animations)
		keyed |= animation.GetFlags();
	struct Stream
	{
		uint32_t attribute;
		bool wanted;
		uint32_t fvf;
		uint32_t stride;
	};
	const Stream streams[] = {
		{AttributePosition, !(keyed & L_MeshAnimation::KeyedPositions) && !(m_flags & FlagSkinned), D3DFVF_XYZ, 12},
		{AttributeNormal, format.normalElement >= 0 && !(keyed & L_MeshAnimation::KeyedNormals), D3DFVF_NORMAL, 12},
		{AttributeDiffuse, format.diffuseElement >= 0 && !(keyed & L_MeshAnimation::KeyedDiffuse), D3DFVF_DIFFUSE, 4},
		{AttributeSpecular, format.specularElement >= 0 && !(keyed & L_MeshAnimation::KeyedSpecular), D3DFVF_SPECULAR, 4}};
	for (const Stream& stream : streams)
	{
		if (stream.wanted && (m_streams[stream.attribute] = L_VertexBufferManager::CreateStatic(stream.fvf, stream.stride, m_vertexCount, true)) == nullptr)
			return false;
	}
	for (uint32_t s = 0; s < MaxTextureSets; ++s)
	{
		// One flag covers all texture sets, so keys on texture coordinates leave out every set.
		if (!format.HasTexCoordSet(int(s)) || (keyed & L_MeshAnimation::KeyedTexCoords))
			continue;
		if ((m_streams[AttributeTexture + s] = L_VertexBufferManager::CreateStatic(format.GetTexCoordFlags(int(s)), format.GetTexCoordSize(int(s)), m_vertexCount, true)) == nullptr)
			return false;
	}
	m_indexStream = L_IndexBufferManager::CreateStatic(m_triangleCount * 3, true);
	return m_indexStream != nullptr;
}

// Each distinct value goes to every vertex of its group; an attribute without values is zeros.
bool L_MeshData::FillStream(uint32_t attribute)
{
	// An attribute without a buffer counts as done, so the streams BuildStreams left out do not
	// make FillStreams fail.
	L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_streams[attribute]);
	if (buffer == nullptr)
		return true;
	uint8_t* data = static_cast<uint8_t*>(buffer->Lock(0));
	if (data == nullptr)
		return false;
	const uint32_t stride = buffer->stride;
	// Zeroing first covers attributes without values and the tail of each vertex whose value is
	// shorter than the stride: a two-float set in a 12-byte stride gets 8 bytes copied and 4 left
	// at zero.
	std::memset(data, 0, size_t(stride) * m_vertexCount);
	const uint8_t* values = nullptr;
	uint32_t valueSize = 0;
	switch (attribute)
	{
	case AttributePosition:
		values = reinterpret_cast<const uint8_t*>(m_positions.data());
		valueSize = sizeof(L_Vector);
		break;
	case AttributeNormal:
		values = reinterpret_cast<const uint8_t*>(m_normals.data());
		valueSize = sizeof(L_Vector);
		break;
	case AttributeDiffuse:
		values = reinterpret_cast<const uint8_t*>(m_diffuse.data());
		valueSize = 4;
		break;
	case AttributeSpecular:
		values = reinterpret_cast<const uint8_t*>(m_specular.data());
		valueSize = 4;
		break;
	default:
		values = reinterpret_cast<const uint8_t*>(m_texCoords[attribute - AttributeTexture].data());
		valueSize = m_dimensions[attribute - AttributeTexture] * 4;
		break;
	}
	// Vectors give their x, y and z; the other values as many bytes as the stride takes.
	const uint32_t copied = valueSize < stride ? valueSize : stride;
	// The member index runs on across values and is not reset. Sizes {2, 1} with vertices {0, 2,
	// 1} put value 0 into vertices 0 and 2, and value 1 into vertex 1.
	const std::vector<uint32_t>& sizes = m_groupSizes[attribute];
	const std::vector<uint32_t>& vertices = m_groupedVertices[attribute];
	size_t member = 0;
	for (size_t value = 0; value < sizes.size(); ++value)
	{
		for (uint32_t n = 0; n < sizes[value]; ++n, ++member)
			std::memcpy(data + size_t(vertices[member]) * stride, values + value * valueSize, copied);
	}
	buffer->Unlock();
	return true;
}

// Stops at the first buffer that cannot be locked; the streams before it are already filled by
// then.
bool L_MeshData::FillStreams()
{
	for (uint32_t a = 0; a < AttributeCount; ++a)
	{
		if (!FillStream(a))
			return false;
	}
	L_IndexBuffer* indices = L_IndexBufferManager::GetObject(m_indexStream);
	if (indices == nullptr)
		return true;
	uint16_t* data = indices->Lock(0);
	if (data == nullptr)
		return false;
	// The length comes from m_indices, while BuildStreams sized the buffer from m_triangleCount,
	// so the array must hold no more than three indices per triangle.
	std::memcpy(data, m_indices.data(), m_indices.size() * sizeof(uint16_t));
	indices->Unlock();
	return true;
}
