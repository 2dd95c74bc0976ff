// The water reflection map on the OpenGL backend (Mesa's llvmpipe): six differently coloured
// sky-box faces rendered into the cube map and unwrapped land where the unwrapping mesh says.
#include "../../Render/Tests/MemoryArchive.h"
#include "HeadlessGlRasterizer.h"
#include "L_Rasterizer.h"
#include "L_ScalarMath.h"
#include "L_SineTable.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "SkyBox.h"
#include "SkyImages.h"
#include "WaterSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Edge = 64;
constexpr uint32_t FirstFace = 1; // texture numbers 1 to 6

// The box face seen along an engine direction: the one of its largest component.
uint32_t BoxFaceAlong(float x, float y, float z)
{
	const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
	if (az >= ax && az >= ay)
		return z > 0.0f ? 4 : 5;
	if (ay >= ax)
		return y > 0.0f ? 0 : 2;
	return x > 0.0f ? 1 : 3;
}

// How far the largest component leads the next one, relative to the largest.
float Margin(float x, float y, float z)
{
	float a[3] = {std::fabs(x), std::fabs(y), std::fabs(z)};
	std::sort(a, a + 3);
	return (a[2] - a[1]) / a[2];
}
}

class SkyGlTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(Edge));
		m_archive.Add("", {});
		for (uint32_t face = 0; face < 6; ++face)
		{
			TextureWriters::Image plain;
			plain.width = plain.height = 8;
			plain.pixels.assign(64, TerrainWriters::SkyBoxFaceColors[face]);
			m_archive.Add("Textures\\Face.tga", TerrainWriters::SkyTga(plain));
		}
		L_TextureManager::InitTextureTable(7, &m_archive);
	}

	void TearDown() override
	{
		L_TextureManager::FreeTextureTable();
		m_gl.Stop();
	}

	// The flat texture's pixels, through a dynamic copy.
	static std::vector<uint32_t> ReadBack(HLTEXTURE target)
	{
		std::vector<uint32_t> pixels(size_t(Edge) * Edge, 0);
		HLTEXTURE copy = L_TextureManager::CreateDynamicTexture(Edge, Edge, D3DFMT_X8R8G8B8);
		L_Texture* object = L_TextureManager::GetObject(copy);
		if (object == nullptr)
			return pixels;
		object->Copy(target);
		D3DLOCKED_RECT locked{};
		if (object->Lock(locked, true))
		{
			for (uint32_t row = 0; row < Edge; ++row)
				std::memcpy(&pixels[size_t(row) * Edge], static_cast<uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch), Edge * 4);
			object->Unlock();
		}
		L_TextureManager::ReleaseTexture(copy);
		return pixels;
	}

	MemoryArchive m_archive;
	HeadlessGlRasterizer m_gl;
};

TEST_F(SkyGlTest, BoxFacesUnwrapToTheirPlaces)
{
	SkyBox box;
	box.SetEnabled(true);
	const int32_t faces[6] = {FirstFace, FirstFace + 1, FirstFace + 2, FirstFace + 3, FirstFace + 4, FirstFace + 5};
	box.SetFaceTextures(faces);
	WaterSurface surface;
	ASSERT_TRUE(surface.CreateBuffers());
	ASSERT_TRUE(surface.CreateTextures(Edge));
	surface.skyBox = &box;
	L_Projection projection;
	projection.Set(0.9f, 1.0f, 1.0f, 500.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, 0.0f, 5.0f), L_Vector(0.0f, 50.0f, 5.0f), L_Vector(0.0f, 0.0f, 1.0f));
	surface.UpdateEnvironmentMap();
	const std::vector<uint32_t> pixels = ReadBack(surface.GetFlatTexture());

	// At each mesh vertex clearly inside one cube face, the flat texture shows the box face
	// that the cube face looked at: the mesh's lookup (u, v, w) is the device's cube direction,
	// whose (x, z, y) is the engine direction rendered there.
	uint32_t checked = 0, wrong = 0, seen[6] = {};
	for (uint32_t i = 1; i < WaterSurface::MeshRows; ++i)
		for (uint32_t j = 0; j < WaterSurface::MeshColumns; ++j)
		{
			const float b = (float(i) / float(WaterSurface::MeshRows - 1) - 0.5f) * L_Pi;
			const float l = float(j) / float(WaterSurface::MeshColumns - 1) * 2.0f * L_Pi;
			const float dx = FastCos(l) * FastCos(b), dy = FastSin(l) * FastCos(b), dz = -FastSin(b);
			const float u = dx, v = 1.0f - dy, w = dz;
			// Lookups near the cube's centre turn fast across a triangle: skip them too.
			if (Margin(u, w, v) < 0.3f || u * u + v * v + w * w < 0.25f)
				continue;
			const float f = 0.5f / std::sqrt((1.0f - dz) * (1.0f - dz) + dx * dx + dy * dy);
			const float px = (dx * f * 1.01f + 0.5f) * Edge, py = (dy * f * 1.01f + 0.5f) * Edge;
			if (px < 1.0f || py < 1.0f || px >= Edge - 1.0f || py >= Edge - 1.0f)
				continue;
			const uint32_t face = BoxFaceAlong(u, w, v);
			const uint32_t pixel = pixels[size_t(py) * Edge + size_t(px)] | 0xFF000000u;
			++checked;
			++seen[face];
			if (pixel != TerrainWriters::SkyBoxFaceColors[face] && ++wrong <= 8)
				ADD_FAILURE() << "vertex " << j << "," << i << " at pixel " << px << "," << py << " shows " << std::hex << pixel << ", face " << std::dec << face << " expected";
		}
	EXPECT_EQ(wrong, 0u);
	EXPECT_GT(checked, 100u) << checked;
	for (uint32_t face = 0; face < 5; ++face)
		EXPECT_GT(seen[face], 0u) << "face " << face << " never checked";
	// The lookup's second value, 1 - dy, is never negative: the reflection only looks up, and the
	// bottom face shows nowhere.
	EXPECT_EQ(seen[5], 0u);
	for (uint32_t pixel : pixels)
		ASSERT_NE(pixel | 0xFF000000u, TerrainWriters::SkyBoxFaceColors[5]);
}
