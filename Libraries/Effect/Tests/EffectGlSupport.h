// The effect and decal drawing tests on the OpenGL backend (Mesa's llvmpipe): a headless
// rasterizer of a square frame with the draw queue built, an orthographic view, and the back
// buffer read back.
#pragma once

#include "EglSurfacelessContext.h"
#include "GlRenderSystem.h"
#include "L_EffectDrawQueue.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class EffectGlTest : public testing::Test
{
protected:
	static EglSurfacelessContext& Context()
	{
		static EglSurfacelessContext context;
		return context;
	}
	static void Quiet(const char16_t*, const char16_t*, uint32_t) {}

	// A rasterizer on a frame of frame x frame pixels, with the draw queue built.
	void StartGl(uint32_t frame)
	{
		EngineStartup();
		m_previousPresenter = SetMessagePresenter(Quiet);
		ASSERT_TRUE(Context().Create()) << Context().Error();
		InstallGlRenderSystem(&Context());
		SetHeadlessDisplaySize(frame, frame);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		settings.depthFormat = D3DFMT_D24S8;
		ASSERT_TRUE(L_Rasterizer::Init(settings, &m_window));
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
		L_Rasterizer::Kill();
		InstallGlRenderSystem(nullptr);
		SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
		SetMessagePresenter(m_previousPresenter);
	}

	std::vector<uint32_t> BackBuffer()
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

	MessagePresenterFn m_previousPresenter = nullptr;
	int m_window = 0;
};
