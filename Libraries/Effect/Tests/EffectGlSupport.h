// The effect and decal drawing tests on the OpenGL backend: the headless rasterizer of a square
// frame with the draw queue built, and an orthographic view.
#pragma once

#include "HeadlessGlRasterizer.h"
#include "L_EffectDrawQueue.h"
#include "L_Rasterizer.h"

#include <gtest/gtest.h>

#include <vector>

// Each of red, green and blue within tolerance of the expected pixel's (alpha not compared).
inline bool NearColour(uint32_t pixel, uint32_t expected, int tolerance)
{
	for (int shift = 0; shift < 24; shift += 8)
	{
		const int a = int((pixel >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
		if (a - b > tolerance || b - a > tolerance)
			return false;
	}
	return true;
}

class EffectGlTest : public testing::Test
{
protected:
	// A rasterizer on a frame of frame x frame pixels, with the draw queue built.
	void StartGl(uint32_t frame)
	{
		ASSERT_NO_FATAL_FAILURE(m_gl.Start(frame));
		EffectDrawQueue().Init(16);
	}

	// An orthographic view of view x view world units about the look-at point.
	static void SetOrthographicView(float view)
	{
		L_Projection projection;
		projection.aspect = 1.0f;
		projection.orthoWidth = projection.orthoHeight = view;
		projection.zNear = 1.0f;
		projection.zFar = 100.0f;
		L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	}

	void TearDown() override
	{
		EffectDrawQueue().Free();
		m_gl.Stop();
	}

	HeadlessGlRasterizer m_gl;
};
