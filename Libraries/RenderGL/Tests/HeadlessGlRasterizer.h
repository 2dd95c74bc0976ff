// The engine's rasterizer started headless on the OpenGL backend (Mesa's llvmpipe), for the
// drawing tests of the libraries above the rasterizer: an EGL surfaceless context, a square
// frame, messages kept quiet, and the back buffer read back as A8R8G8B8 pixels.
#pragma once

#include "EglSurfacelessContext.h"
#include "GlRenderSystem.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A fixture member rather than a base class, so that plain and parameterised fixtures alike
// start it from SetUp (under ASSERT_NO_FATAL_FAILURE) and stop it from TearDown.
class HeadlessGlRasterizer
{
public:
	// A rasterizer on a frame of frame x frame pixels, with or without shader support; its
	// messages go to the presenter given, or nowhere.
	void Start(uint32_t frame, bool shaders = true, MessagePresenterFn presenter = nullptr)
	{
		EngineStartup();
		m_previousPresenter = SetMessagePresenter(presenter != nullptr ? presenter : Quiet);
		ASSERT_TRUE(Context().Create()) << Context().Error();
		InstallGlRenderSystem(&Context(), shaders);
		SetHeadlessDisplaySize(frame, frame);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		settings.depthFormat = D3DFMT_D24S8;
		ASSERT_TRUE(L_Rasterizer::Init(settings, &m_window));
	}

	// Also after a failed Start: every step is safe on what was not started.
	void Stop()
	{
		L_Rasterizer::Kill();
		InstallGlRenderSystem(nullptr);
		SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
		SetMessagePresenter(m_previousPresenter);
	}

private:
	// One context for the whole test program: contexts are costly and tests run one at a time.
	static EglSurfacelessContext& Context()
	{
		static EglSurfacelessContext context;
		return context;
	}
	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	MessagePresenterFn m_previousPresenter = nullptr;
	int m_window = 0;
};

// The camera high above a square ground of side units from the origin, looking straight down
// with an orthographic projection that fills the frame with it (y up the frame); no world
// transform.
inline void LookStraightDownOn(float side)
{
	L_Projection projection;
	projection.aspect = 1.0f;
	projection.orthoWidth = projection.orthoHeight = side;
	projection.zNear = 1.0f;
	projection.zFar = 200.0f;
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	const float middle = side * 0.5f;
	L_Rasterizer::SetViewMatrix(L_Vector(middle, middle, 100.0f), L_Vector(middle, middle, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	L_Rasterizer::SetWorldMatrix(L_Matrix());
}

// The rasterizer's back buffer, as A8R8G8B8 rows from the top.
inline std::vector<uint32_t> BackBuffer()
{
	RenderSurface* back = nullptr;
	L_Rasterizer::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
	D3DSURFACE_DESC desc;
	back->GetDesc(&desc);
	std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
	D3DLOCKED_RECT locked;
	if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
	{
		for (uint32_t row = 0; row < desc.Height; ++row)
			std::memcpy(&pixels[size_t(row) * desc.Width], static_cast<uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch), desc.Width * 4);
		back->UnlockRect();
	}
	back->Release();
	return pixels;
}
