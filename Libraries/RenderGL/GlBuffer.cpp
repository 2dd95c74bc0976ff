#include "GlBuffer.h"

#include <epoxy/gl.h>

GlBufferData::GlBufferData(uint32_t length, uint32_t usage, D3DPOOL pool)
	: m_bytes(length, 0), m_usage(usage), m_pool(pool)
{
	if (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH)
		return;
	glCreateBuffers(1, &m_name);
	glNamedBufferData(m_name, GLsizeiptr(length), m_bytes.data(), GlUsage());
}

uint32_t GlBufferData::GlUsage() const
{
	return (m_usage & D3DUSAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

GlBufferData::~GlBufferData()
{
	if (m_name != 0)
		glDeleteBuffers(1, &m_name);
}

HRESULT GlBufferData::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
	if (data == nullptr || m_locked || offset > m_bytes.size())
		return D3DERR_INVALIDCALL;
	if (size == 0)
		size = uint32_t(m_bytes.size()) - offset;
	if (size > m_bytes.size() - offset)
		return D3DERR_INVALIDCALL;
	m_locked = true;
	m_lockOffset = offset;
	m_lockSize = size;
	m_lockFlags = flags;
	*data = m_bytes.data() + offset;
	return D3D_OK;
}

HRESULT GlBufferData::Unlock()
{
	if (!m_locked)
		return D3DERR_INVALIDCALL;
	m_locked = false;
	if (m_name == 0 || (m_lockFlags & D3DLOCK_READONLY) != 0 || m_lockSize == 0)
		return D3D_OK;
	// A discarding lock specifies the buffer again, whole from the copy, at the size and usage
	// it was made with: draws still reading the old bytes need not be waited for (a driver
	// gives them another store), and a driver that reads the vertices as it draws (Mesa's
	// llvmpipe) writes the same store again rather than clearing a fresh one and filling it.
	if ((m_lockFlags & D3DLOCK_DISCARD) != 0)
		glNamedBufferData(m_name, GLsizeiptr(m_bytes.size()), m_bytes.data(), GlUsage());
	else
		glNamedBufferSubData(m_name, GLintptr(m_lockOffset), GLsizeiptr(m_lockSize), m_bytes.data() + m_lockOffset);
	return D3D_OK;
}

HRESULT GlVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_data.Usage(), m_data.Pool(), m_data.Length(), m_fvf};
	return D3D_OK;
}

HRESULT GlIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
	if (desc == nullptr)
		return D3DERR_INVALIDCALL;
	*desc = {m_format, D3DRTYPE_INDEXBUFFER, m_data.Usage(), m_data.Pool(), m_data.Length()};
	return D3D_OK;
}

HRESULT GlVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count)
{
	if (count == nullptr)
		return D3DERR_INVALIDCALL;
	const uint32_t total = uint32_t(m_elements.size()) + 1;
	if (elements != nullptr)
	{
		if (*count < total)
			return D3DERR_INVALIDCALL;
		for (size_t i = 0; i < m_elements.size(); ++i)
			elements[i] = m_elements[i];
		elements[m_elements.size()] = D3DDECL_END;
	}
	*count = total;
	return D3D_OK;
}

std::vector<D3DVERTEXELEMENT9> ElementsOfFvf(uint32_t fvf)
{
	std::vector<D3DVERTEXELEMENT9> elements;
	uint16_t offset = 0;
	auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t bytes)
	{
		elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
		offset = uint16_t(offset + bytes);
	};
	const uint32_t position = fvf & D3DFVF_POSITION_MASK;
	if (position == D3DFVF_XYZRHW)
		add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
	else if (position != 0)
	{
		add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
		// Blend weights (and the last one as indices) follow; the fixed pipeline skips them.
		if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5)
			offset = uint16_t(offset + 4 * ((position - D3DFVF_XYZ) / 2));
	}
	if ((fvf & D3DFVF_NORMAL) != 0)
		add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
	if ((fvf & D3DFVF_PSIZE) != 0)
		add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
	if ((fvf & D3DFVF_DIFFUSE) != 0)
		add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
	if ((fvf & D3DFVF_SPECULAR) != 0)
		add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
	const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
	for (uint32_t set = 0; set < sets && set < 8; ++set)
	{
		// Two bits per set from bit 16: 0 two floats, 1 three, 2 four, 3 one.
		static const uint8_t types[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
		static const uint16_t bytes[4] = {8, 12, 16, 4};
		const uint32_t code = (fvf >> (16 + 2 * set)) & 3;
		add(types[code], D3DDECLUSAGE_TEXCOORD, uint8_t(set), bytes[code]);
	}
	return elements;
}
