// A trail drawn by the effect system on the OpenGL backend (Mesa's llvmpipe): a four-sided tube
// laid along a curve covers one continuous band, with no gap where one segment meets the next.
#include "EffectGlSupport.h"
#include "L_EffectSystem.h"
#include "L_ProjectileParticle.h"
#include "L_ProjectileRecord.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "L_TrailParticle.h"
#include "L_UVAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t Frame = 128;
constexpr float View = 4.0f; // world units across the frame
constexpr uint32_t Pieces = 24;
constexpr float Width = 0.12f;
HLTEXTURE WhiteTexture()
{
	HLTEXTURE handle = L_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false);
	L_Texture* texture = L_TextureManager::GetObject(handle);
	D3DLOCKED_RECT locked;
	for (uint32_t level = 0, side = 2; texture != nullptr && side > 0 && texture->Lock(locked, false, level); ++level, side /= 2)
	{
		for (uint32_t row = 0; row < side; ++row)
			std::memset(static_cast<uint8_t*>(locked.pBits) + row * uint32_t(locked.Pitch), 0xFF, side * 4);
		texture->Unlock();
	}
	return handle;
}

// The curve the trail follows, in the X-Z plane the camera looks at.
L_Vector Curve(float s)
{
	const float x = -1.6f + 3.2f * s;
	return {x, 0.3f * std::sin(3.0f * x), 0.8f * std::sin(2.0f * x)};
}

// The pixel a world point falls on, seen from -Y (right is +X, up is +Z).
void PixelOf(const L_Vector& p, uint32_t& column, uint32_t& row)
{
	column = uint32_t((p.x + View * 0.5f) / View * float(Frame));
	row = uint32_t((View * 0.5f - p.z) / View * float(Frame));
}
} // namespace

class EffectTrailGlTest : public EffectGlTest
{
protected:
	void SetUp() override
	{
		StartGl(Frame);
		SetOrthographicView(View);
		L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -10.0f, 0.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	}

	void TearDown() override
	{
		m_uv.texture = nullptr;
		EffectGlTest::TearDown();
	}

	L_EffectSystem m_system;
	L_UVAnimation m_uv;
};

TEST_F(EffectTrailGlTest, AFourSidedTubeAlongACurveCoversAContinuousBand)
{
	L_ProjectileRecord record;
	record.ribbonSides = 4;
	L_ProjectileParticle projectile;
	projectile.record = &record;
	m_uv.texture = WhiteTexture();
	m_uv.option = 0;
	projectile.uv.BindDefinition(&m_uv);

	// The pieces, oldest first, each turned a little about its segment so neighbouring sections
	// differ in everything but the corners they share.
	std::vector<L_TrailParticle> pieces(Pieces);
	for (uint32_t i = 0; i < Pieces; ++i)
	{
		L_TrailParticle& piece = pieces[i];
		piece.projectile = &projectile;
		piece.width = Width;
		piece.color = 0xFFFFFFFFu;
		piece.motion.worldPosition = Curve(float(i) / float(Pieces - 1));
		piece.motion.spinAngle1 = 0.3f * float(i);
		piece.older = i > 0 ? &pieces[i - 1] : nullptr;
		piece.newer = i + 1 < Pieces ? &pieces[i + 1] : nullptr;
	}
	for (L_TrailParticle& piece : pieces)
	{
		piece.UpdateSegmentDirection();
		if (piece.older != nullptr)
			m_system.QueueParticle(&piece);
	}
	L_Rasterizer::EnableZBuffer(false);
	L_Rasterizer::SetClearColor(L_Color(0xFF000000));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	L_Rasterizer::BeginScene();
	m_system.Draw(0);
	L_Rasterizer::EndScene();
	const std::vector<uint32_t> pixels = BackBuffer();
	const auto lit = [&](uint32_t column, uint32_t row)
	{ return (pixels[row * Frame + column] & 0x00FFFFFFu) > 0x00808080u; };

	// Every point of the line through the pieces lies on the band, the joins included (the two
	// open ends aside, whose centres lie on the band's edge).
	uint32_t dark = 0;
	for (uint32_t i = 1; i < Pieces; ++i)
		for (uint32_t step = i == 1 ? 1 : 0; step <= (i + 1 == Pieces ? 7u : 8u); ++step)
		{
			L_Vector point;
			LerpVector(pieces[i - 1].motion.worldPosition, pieces[i].motion.worldPosition, point, float(step) / 8.0f);
			uint32_t column = 0, row = 0;
			PixelOf(point, column, row);
			if (!lit(column, row))
				++dark;
		}
	EXPECT_EQ(dark, 0u);
	// The band is only as wide as the tube: well above and below the line the frame stays dark.
	for (uint32_t i = 0; i < Pieces; i += 4)
	{
		uint32_t column = 0, row = 0;
		PixelOf(pieces[i].motion.worldPosition + L_Vector(0.0f, 0.0f, 0.5f), column, row);
		EXPECT_FALSE(lit(column, row)) << i;
		PixelOf(pieces[i].motion.worldPosition - L_Vector(0.0f, 0.0f, 0.5f), column, row);
		EXPECT_FALSE(lit(column, row)) << i;
	}
}
