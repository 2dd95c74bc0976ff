// Vertex and index buffers of the OpenGL device: a GL buffer with a CPU copy of its bytes.
// Locks hand out the copy; an unlock uploads the range that was locked. The vertex declaration
// keeps its element list, which the device turns into attribute bindings at draw time.
#pragma once

#include "RenderDevice.h"

#include <vector>

class GlBufferData
{
public:
	GlBufferData(uint32_t length, uint32_t usage, D3DPOOL pool);
	~GlBufferData();

	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
	HRESULT Unlock();

	uint32_t Name() const { return m_name; }
	uint32_t Length() const { return uint32_t(m_bytes.size()); }
	const uint8_t* Bytes() const { return m_bytes.data(); } // the CPU copy
	uint32_t Usage() const { return m_usage; }
	D3DPOOL Pool() const { return m_pool; }

private:
	GlBufferData(const GlBufferData&) = delete;
	GlBufferData& operator=(const GlBufferData&) = delete;
	uint32_t GlUsage() const; // the usage hint the buffer is made and specified again with

	std::vector<uint8_t> m_bytes;
	uint32_t m_usage;
	D3DPOOL m_pool;
	uint32_t m_name = 0;
	bool m_locked = false;
	uint32_t m_lockOffset = 0;
	uint32_t m_lockSize = 0;
	uint32_t m_lockFlags = 0;
};

class GlVertexBuffer final : public RenderVertexBuffer
{
public:
	GlVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool) : m_data(length, usage, pool), m_fvf(fvf) {}

	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override { return m_data.Lock(offset, size, data, flags); }
	HRESULT Unlock() override { return m_data.Unlock(); }
	HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
	uint32_t Name() const { return m_data.Name(); }
	uint32_t Length() const { return m_data.Length(); }
	const uint8_t* Bytes() const { return m_data.Bytes(); }

private:
	GlBufferData m_data;
	uint32_t m_fvf;
};

class GlIndexBuffer final : public RenderIndexBuffer
{
public:
	GlIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool) : m_data(length, usage, pool), m_format(format) {}

	HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override { return m_data.Lock(offset, size, data, flags); }
	HRESULT Unlock() override { return m_data.Unlock(); }
	HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
	uint32_t Name() const { return m_data.Name(); }
	uint32_t IndexBytes() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }
	uint32_t Length() const { return m_data.Length(); }
	const uint8_t* Bytes() const { return m_data.Bytes(); }

private:
	GlBufferData m_data;
	D3DFORMAT m_format;
};

class GlVertexDeclaration final : public RenderVertexDeclaration
{
public:
	explicit GlVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : m_elements(std::move(elements)) {}

	HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;
	// The elements without the end marker.
	const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
	std::vector<D3DVERTEXELEMENT9> m_elements;
};

// The elements a flexible vertex format describes, all in stream 0, without the end marker.
std::vector<D3DVERTEXELEMENT9> ElementsOfFvf(uint32_t fvf);
