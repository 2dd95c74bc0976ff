// Sprites drawn by the effect system on the OpenGL backend (Mesa's llvmpipe): a billboard reads
// the right way round from any side, additive sprites add, alpha sprites blend, and mirror
// addressing mirrors the repeated half of a tiled sprite.
#include "EffectGlSupport.h"
#include "EffectRunSupport.h"
#include "L_EffectSystem.h"
#include "L_SpriteParticle.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Frame = 64;
constexpr uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF;
// A 2 x 2 texture; the glyph is its top-left texel.
HLTEXTURE MakeTexture(const uint32_t texels[4])
{
	HLTEXTURE handle = L_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false);
	L_Texture* texture = L_TextureManager::GetObject(handle);
	D3DLOCKED_RECT locked;
	for (uint32_t level = 0, side = 2; texture != nullptr && side > 0 && texture->Lock(locked, false, level); ++level, side /= 2)
	{
		for (uint32_t row = 0; row < side; ++row)
			for (uint32_t column = 0; column < side; ++column)
				std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * uint32_t(locked.Pitch) + column * 4, &texels[row * 2 + column], 4);
		texture->Unlock();
	}
	return handle;
}

bool Near(uint32_t pixel, uint32_t expected, int tolerance = 3)
{
	return NearColour(pixel, expected, tolerance);
}
} // namespace

class EffectSpriteGlTest : public EffectGlTest
{
protected:
	void SetUp() override
	{
		StartGl(Frame);
		SetOrthographicView(4.0f);
	}

	void TearDown() override
	{
		m_uv.texture = nullptr;
		EffectGlTest::TearDown();
	}

	// A 2 x 2 sprite at the origin, in front of a cleared background, seen from eye.
	std::vector<uint32_t> DrawSprite(const L_Vector& eye, L_Color background)
	{
		L_Rasterizer::SetViewMatrix(eye, L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
		m_sprite.uv.BindDefinition(&m_uv);
		if (m_tiled)
		{
			const L_Vector2 corners[4] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {0.0f, 0.0f}, {2.0f, 0.0f}};
			std::copy(corners, corners + 4, m_sprite.uv.corners);
		}
		m_sprite.size = L_Vector(2.0f, 2.0f, 1.0f);
		m_system.QueueParticle(&m_sprite);
		L_Rasterizer::EnableZBuffer(false);
		L_Rasterizer::SetClearColor(background);
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		L_Rasterizer::BeginScene();
		m_system.Draw(0);
		L_Rasterizer::EndScene();
		return BackBuffer();
	}

	static uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * Frame + x]; }

	L_EffectSystem m_system;
	L_SpriteParticle m_sprite;
	L_UVAnimation m_uv;
	bool m_tiled = false;
};

TEST_F(EffectSpriteGlTest, GlyphReadsUnmirroredAndUprightFromTwoSides)
{
	const uint32_t glyph[4] = {Red, Blue, Blue, Blue};
	m_uv.texture = MakeTexture(glyph);
	m_uv.option = 0;
	for (const L_Vector eye : {L_Vector(0.0f, -10.0f, 0.0f), L_Vector(10.0f, 0.0f, 0.0f)})
	{
		SCOPED_TRACE(eye.x);
		const std::vector<uint32_t> pixels = DrawSprite(eye, L_Color(0xFF000000));
		// The quad covers the middle half of the frame; its top-left quarter is the glyph.
		EXPECT_TRUE(Near(At(pixels, 24, 24), Red)) << std::hex << At(pixels, 24, 24);
		EXPECT_TRUE(Near(At(pixels, 40, 24), Blue)) << std::hex << At(pixels, 40, 24);
		EXPECT_TRUE(Near(At(pixels, 24, 40), Blue)) << std::hex << At(pixels, 24, 40);
		EXPECT_TRUE(Near(At(pixels, 4, 4), 0xFF000000)) << std::hex << At(pixels, 4, 4);
	}
}

TEST_F(EffectSpriteGlTest, AdditiveAddsAndAlphaBlendsToHalf)
{
	const uint32_t dark[4] = {0xFF400000, 0xFF400000, 0xFF400000, 0xFF400000};
	m_uv.texture = MakeTexture(dark);
	m_uv.option = 0;
	// The additive flag is the key's blend mode.
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadEffect(R"({ "format": "EFTD", "sprites": [ { "life": 1000, "keys": [
	      { "drawMode": 0, "time": 0.0, "blendMode": 1, "uv": { "version": 4.0 } } ] } ] })",
		definition));
	m_sprite.record = definition.GetSpriteRecord(0);
	m_sprite.life = 1000;
	std::vector<uint32_t> pixels = DrawSprite(L_Vector(0.0f, -10.0f, 0.0f), L_Color(0xFF000040));
	EXPECT_TRUE(Near(At(pixels, 32, 32), 0xFF400040)) << std::hex << At(pixels, 32, 32);
	EXPECT_TRUE(Near(At(pixels, 4, 4), 0xFF000040)) << std::hex << At(pixels, 4, 4);
	m_sprite.record = nullptr;

	// Blending by alpha: white at alpha 128 over black gives half grey.
	const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
	m_uv.texture = MakeTexture(white);
	m_sprite.color = 0x80FFFFFFu;
	pixels = DrawSprite(L_Vector(0.0f, -10.0f, 0.0f), L_Color(0xFF000000));
	EXPECT_TRUE(Near(At(pixels, 32, 32), 0xFF808080, 4)) << std::hex << At(pixels, 32, 32);
}

TEST_F(EffectSpriteGlTest, MirrorAddressingShowsTheMirroredHalf)
{
	const uint32_t glyph[4] = {Red, Blue, Blue, Blue};
	m_uv.texture = MakeTexture(glyph);
	m_tiled = true;
	const struct
	{
		uint8_t option;
		uint32_t leftOfRightHalf, rightOfRightHalf;
	} cases[] = {{0, Red, Blue}, {1, Blue, Red}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(int(c.option));
		m_uv.option = c.option;
		const std::vector<uint32_t> pixels = DrawSprite(L_Vector(0.0f, -10.0f, 0.0f), L_Color(0xFF000000));
		EXPECT_TRUE(Near(At(pixels, 36, 24), c.leftOfRightHalf)) << std::hex << At(pixels, 36, 24);
		EXPECT_TRUE(Near(At(pixels, 44, 24), c.rightOfRightHalf)) << std::hex << At(pixels, 44, 24);
	}
}
