// A 64 x 64 OpenGL device on the EGL surfaceless context (Mesa's llvmpipe), with helpers that
// draw through the device interface and read the back buffer as A8R8G8B8 pixels.
#pragma once

#include "EglSurfacelessContext.h"
#include "GlDevice.h"
#include "GlRenderSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

constexpr uint32_t FrameSize = 64;

// One context for the whole test program: contexts are costly and tests run one at a time.
inline EglSurfacelessContext& SharedContext()
{
	static EglSurfacelessContext context;
	return context;
}

struct ScreenVertex
{
	float x, y, z, rhw;
	uint32_t color;
};
constexpr uint32_t ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedScreenVertex
{
	float x, y, z, rhw;
	uint32_t color;
	float u, v;
};
constexpr uint32_t TexturedScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex
{
	float x, y, z;
	float nx, ny, nz;
};
constexpr uint32_t LitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// The pixels of a colour surface, as A8R8G8B8 rows from the top.
inline std::vector<uint32_t> ReadSurfacePixels(RenderSurface* surface)
{
	D3DSURFACE_DESC desc;
	surface->GetDesc(&desc);
	D3DLOCKED_RECT locked;
	std::vector<uint32_t> pixels;
	if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
		return pixels;
	pixels.resize(size_t(desc.Width) * desc.Height);
	for (uint32_t row = 0; row < desc.Height; ++row)
		std::memcpy(&pixels[size_t(row) * desc.Width], static_cast<uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch), desc.Width * 4);
	surface->UnlockRect();
	return pixels;
}

class GlDeviceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(SharedContext().Create()) << SharedContext().Error();
		m_system = new GlRenderSystem(SharedContext());
		D3DPRESENT_PARAMETERS parameters{};
		parameters.BackBufferWidth = FrameSize;
		parameters.BackBufferHeight = FrameSize;
		parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
		parameters.BackBufferCount = 1;
		parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
		parameters.Windowed = true;
		parameters.EnableAutoDepthStencil = true;
		parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
		RenderDevice* device = nullptr;
		ASSERT_EQ(m_system->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device), D3D_OK);
		m_device = static_cast<GlDevice*>(device);
	}

	void TearDown() override
	{
		for (RenderObject* object : m_objects)
			object->Release();
		if (m_device != nullptr)
			m_device->Release();
		if (m_system != nullptr)
			m_system->Release();
	}

	// Keeps an object alive until the test ends.
	template <class T>
	T* Keep(T* object)
	{
		m_objects.push_back(object);
		return object;
	}

	GlDevice& Device() { return *m_device; }

	static std::vector<uint32_t> ReadSurface(RenderSurface* surface) { return ReadSurfacePixels(surface); }

	std::vector<uint32_t> ReadBackBuffer()
	{
		RenderSurface* back = nullptr;
		m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
		std::vector<uint32_t> pixels = ReadSurface(back);
		back->Release();
		return pixels;
	}

	uint32_t Pixel(uint32_t x, uint32_t y)
	{
		std::vector<uint32_t> pixels = ReadBackBuffer();
		return pixels[size_t(y) * FrameSize + x];
	}

	// Uploads vertices into a new managed buffer, binds it to stream 0 with the format.
	template <class Vertex>
	void BindVertices(const std::vector<Vertex>& vertices, uint32_t fvf)
	{
		RenderVertexBuffer* buffer = nullptr;
		const uint32_t bytes = uint32_t(vertices.size() * sizeof(Vertex));
		ASSERT_EQ(m_device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
		Keep(buffer);
		void* data = nullptr;
		ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
		std::memcpy(data, vertices.data(), bytes);
		buffer->Unlock();
		m_device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
		m_device->SetFVF(fvf);
	}

	// A screen-space rectangle from (x0, y0) to (x1, y1) in one colour, as a strip.
	void DrawRectangle(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f)
	{
		BindVertices(std::vector<ScreenVertex>{{x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color}, {x1, y1, z, 1, color}}, ScreenFvf);
		ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	}

	// A texture of the given A8R8G8B8 rows (top first), in the managed pool.
	RenderTexture* MakeTexture(uint32_t width, uint32_t height, const std::vector<uint32_t>& texels, D3DFORMAT format = D3DFMT_A8R8G8B8)
	{
		RenderTexture* texture = nullptr;
		EXPECT_EQ(m_device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
		D3DLOCKED_RECT locked;
		EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
		for (uint32_t row = 0; row < height; ++row)
			std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch), &texels[size_t(row) * width], width * 4);
		texture->UnlockRect(0);
		return Keep(texture);
	}

	void SetState(D3DRENDERSTATETYPE state, uint32_t value) { m_device->SetRenderState(state, value); }
	void SetStage(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) { m_device->SetTextureStageState(stage, type, value); }

private:
	GlRenderSystem* m_system = nullptr;
	GlDevice* m_device = nullptr;
	std::vector<RenderObject*> m_objects;
};

inline int Channel(uint32_t color, int shift)
{
	return int((color >> shift) & 0xFF);
}

// Colours compared channel by channel (red, green, blue; alpha when withAlpha) within tolerance.
inline testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 2, bool withAlpha = false)
{
	for (int shift : {16, 8, 0, 24})
	{
		if (shift == 24 && !withAlpha)
			continue;
		if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
			return testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
	}
	return testing::AssertionSuccess();
}

inline uint32_t FloatBits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}
