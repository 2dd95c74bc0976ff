/*
 * Sizes the scratch vertex arrays from a vertex format. Init has to come before Grow, because it
 * records which streams exist and Size enlarges only those.
 */
#include "L_MeshScratch.h"

#include "L_VertexFormat.h"

void L_MeshScratch::Init(const L_VertexFormat& format, uint32_t capacity)
{
	// Starting from an empty record matters when the format changes: Size skips absent streams and
	// would leave their old arrays allocated.
	Free();
	m_hasNormals = format.normalElement >= 0;
	m_hasDiffuse = format.diffuseElement >= 0;
	m_hasSpecular = format.specularElement >= 0;
	for (uint32_t s = 0; s < 8; ++s)
		m_dimensions[s] = format.HasTexCoordSet(int(s)) ? format.texCoordDimension[s] : 0;
	Size(capacity);
}

void L_MeshScratch::Grow(uint32_t vertexCount)
{
	if (vertexCount > m_capacity)
		Size(vertexCount);
}

void L_MeshScratch::Free()
{
	*this = L_MeshScratch();
}

void L_MeshScratch::Size(uint32_t capacity)
{
	m_capacity = capacity;
	m_positions.resize(size_t(capacity) * 3);
	if (m_hasNormals)
		m_normals.resize(size_t(capacity) * 3);
	if (m_hasDiffuse)
		m_diffuse.resize(capacity);
	if (m_hasSpecular)
		m_specular.resize(capacity);
	for (uint32_t s = 0; s < 8; ++s)
		m_texCoords[s].resize(size_t(capacity) * m_dimensions[s]);
}
