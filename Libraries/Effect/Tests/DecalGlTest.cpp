// A decal drawn through its pool on the OpenGL backend (Mesa's llvmpipe): a glyph of four
// coloured quarters laid on a sloped terrain and seen from above, x to the right and y up, sits
// centred on its position, reads the right way round and turns with its angle.
#include "EffectGlSupport.h"
#include "L_DecalPool.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64; // pixels over 16 units: 4 a unit
constexpr uint32_t Clear = 0xFF000000;
constexpr uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Yellow = 0xFFFFFF00;
// The glyph, top row first: red and green above, blue and yellow below.
HLTEXTURE GlyphTexture()
{
	HLTEXTURE handle = L_TextureManager::CreateTexture(8, 8, D3DFMT_A8R8G8B8, false);
	L_Texture* texture = L_TextureManager::GetObject(handle);
	D3DLOCKED_RECT locked;
	for (uint32_t level = 0, side = 8; texture != nullptr && side > 0 && texture->Lock(locked, false, level); ++level, side /= 2)
	{
		for (uint32_t row = 0; row < side; ++row)
			for (uint32_t column = 0; column < side; ++column)
			{
				const bool top = row * 2 < side, left = column * 2 < side;
				const uint32_t color = top ? (left ? Red : Green) : (left ? Blue : Yellow);
				std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * uint32_t(locked.Pitch) + column * 4, &color, 4);
			}
		texture->Unlock();
	}
	return handle;
}
}

class DecalGlTest : public EffectGlTest
{
protected:
	void SetUp() override { StartGl(Frame); }
};

TEST_F(DecalGlTest, AGlyphOnASlopeIsCentredReadsUnmirroredAndTurnsByItsAngle)
{
	HLTEXTURE glyph = GlyphTexture();
	HLMATERIAL look = L_MaterialManager::CreateMaterial(); // one modulated stage
	{
		// 16 x 16 cells of 1 rising 8 units from west to east.
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = 16;
		build.shape = TerrainWriters::TerrainShape::Tilted;
		build.amplitude = 8.0f;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		L_Terrain terrain;
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), terrain));

		L_DecalPool pool;
		ASSERT_TRUE(pool.Create(4, 722, 10000, nullptr, nullptr, false, true));
		pool.clearMarks = 1;
		L_Decal& decal = *L_DecalPool::GetDecal(pool.Allocate(0));
		decal.terrain = &terrain;
		decal.SetAlpha(1.0f, 0.0f);
		decal.SetEndWidth(6.0f, 0.0f);
		decal.SetEndHeight(6.0f, 0.0f);
		decal.blendsTerrainDiffuse = 0;
		decal.SetMaterial(look);
		decal.SetStageTexture(glyph, 0);
		decal.SetTexCoordGenerator(DecalTexCoordGenerator, 0, 0);
		decal.SetPosition(L_Vector(6.0f, 9.0f, 0.0f, 1.0f));

		L_Projection projection;
		projection.aspect = 1.0f;
		projection.orthoWidth = projection.orthoHeight = 16.0f;
		projection.zNear = 1.0f;
		projection.zFar = 200.0f;
		L_Rasterizer::SetOrthographicProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(8.0f, 8.0f, 100.0f), L_Vector(8.0f, 8.0f, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
		L_Rasterizer::EnableLighting(false);

		// The colour at a point (dx, dy) from the decal's centre, in world units.
		const struct
		{
			float angle;
			uint32_t topLeft, topRight, bottomLeft, bottomRight;
		} cases[] = {{0.0f, Red, Green, Blue, Yellow}, {1.5707964f, Blue, Red, Yellow, Green}};
		for (const auto& c : cases)
		{
			SCOPED_TRACE(c.angle);
			decal.angle = c.angle;
			decal.Update(0);
			decal.marked = 1;
			L_Rasterizer::SetClearColor(L_Color(Clear));
			L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
			L_Rasterizer::BeginScene();
			pool.Draw();
			L_Rasterizer::EndScene();
			const std::vector<uint32_t> pixels = BackBuffer();
			ASSERT_EQ(pixels.size(), size_t(Frame) * Frame);
			auto at = [&](float dx, float dy)
			{
				const uint32_t column = uint32_t((6.0f + dx) * 4.0f), row = uint32_t((9.0f + dy) * 4.0f);
				return pixels[size_t(Frame - 1 - row) * Frame + column] | 0xFF000000;
			};
			// Quarter centres, and points towards the centre lines and the edges (where the filter
			// still reads one quarter).
			for (const float d : {1.0f, 1.5f, 2.0f})
			{
				EXPECT_EQ(at(-d, d), c.topLeft) << d;
				EXPECT_EQ(at(d, d), c.topRight) << d;
				EXPECT_EQ(at(-d, -d), c.bottomLeft) << d;
				EXPECT_EQ(at(d, -d), c.bottomRight) << d;
			}
		}
	}
	L_MaterialManager::ReleaseMaterial(look);
	L_TextureManager::ReleaseTexture(glyph);
}
