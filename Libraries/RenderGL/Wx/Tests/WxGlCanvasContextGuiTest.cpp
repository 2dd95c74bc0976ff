// The editor's hook in a real window (under Xvfb in CI): a device on a canvas's context clears
// its back buffer, and a present shows it in the canvas; after the canvas grew, a swap chain of
// the new size fills the whole canvas, not only the old size's corner.
#include "DisplayRequired.h"
#include "GlDevice.h"
#include "GlRenderSystem.h"
#include "RealTimeWait.h"
#include "WxGlCanvasContext.h"
#include "WxScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/wx.h>

#include <cstdlib>
#include <vector>

TEST(WxGlCanvasContext, PresentShowsTheBackBufferInTheCanvas)
{
	if (!DisplayPartStarted(std::getenv("DISPLAY") != nullptr, "An X display (DISPLAY is not set)"))
		GTEST_SKIP() << "no X display";
	char name[] = "WxGlCanvasContextGuiTest";
	char* argv[] = {name, nullptr};
	int argc = 1;
	wxApp::SetInstance(new wxApp);
	ASSERT_TRUE(wxEntryStart(argc, argv));
	ASSERT_TRUE(wxTheApp->CallOnInit());
	{
		wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(200, 200));
		wxGLAttributes attributes;
		attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
		wxGLCanvas* canvas = new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(64, 64));
		frame->Show();
		// The X server maps the window in its own time; on a busy machine that takes a while.
		ASSERT_TRUE(WaitUntil([&]
			{
			wxYield();
			return canvas->IsShownOnScreen(); }));
		wxYield();

		WxGlCanvasContext hook(*canvas);
		ASSERT_TRUE(hook.IsOk());
		hook.AddCanvas(canvas, canvas);
		uint32_t width = 0, height = 0;
		ASSERT_TRUE(hook.GetDrawableSize(canvas, width, height));
		EXPECT_GT(width, 0u);

		GlRenderSystem* system = new GlRenderSystem(hook);
		D3DPRESENT_PARAMETERS parameters{};
		parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
		parameters.Windowed = true;
		parameters.hDeviceWindow = canvas;
		RenderDevice* device = nullptr;
		ASSERT_EQ(system->CreateDevice(0, D3DDEVTYPE_HAL, canvas, 0, &parameters, &device), D3D_OK);
		// Windowed with no size given: the canvas's drawable size.
		EXPECT_EQ(parameters.BackBufferWidth, width);
		EXPECT_EQ(parameters.BackBufferHeight, height);
		device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
		EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

		// What the screen shows at a point of the canvas, once the server has drawn the
		// presented image.
		const auto screenShows = [&](const wxPoint& at, const wxColour& colour)
		{
			wxColour shown;
			WaitUntil(
				[&]
				{
					wxYield();
					const wxImage image = CaptureScreenRect(wxRect(canvas->ClientToScreen(at), wxSize(1, 1)));
					shown.Set(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
					return shown == colour;
				},
				std::chrono::seconds(30));
			return shown;
		};
		const wxSize size = canvas->GetClientSize();
		EXPECT_EQ(screenShows(wxPoint(size.x / 2, size.y / 2), *wxGREEN).GetAsString().ToStdString(), wxGREEN->GetAsString().ToStdString());

		// The frame grows and its one child, the canvas, with it (as the 3D view does). Once the
		// canvas has had its paint event at the new size, where the view draws, a swap chain made
		// at that size and presented once shows in every corner of it: the first present after a
		// growth fills the window, not its old corner.
		const wxSize grown(size.x + 160, size.y + 120);
		bool paintedGrown = false;
		canvas->Bind(wxEVT_PAINT,
			[&](wxPaintEvent&)
			{
				wxPaintDC dc(canvas);
				paintedGrown = paintedGrown || canvas->GetClientSize() == grown;
			});
		frame->SetClientSize(grown);
		ASSERT_TRUE(WaitUntil([&]
			{
			wxYield();
			return paintedGrown; }));
		ASSERT_TRUE(hook.GetDrawableSize(canvas, width, height));
		ASSERT_EQ(wxSize(int(width), int(height)), grown);
		D3DPRESENT_PARAMETERS chainParameters{};
		chainParameters.BackBufferWidth = width;
		chainParameters.BackBufferHeight = height;
		chainParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
		chainParameters.Windowed = true;
		chainParameters.hDeviceWindow = canvas;
		RenderSwapChain* chain = nullptr;
		ASSERT_EQ(device->CreateAdditionalSwapChain(&chainParameters, &chain), D3D_OK);
		RenderSurface* chainBuffer = nullptr;
		ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &chainBuffer), D3D_OK);
		ASSERT_EQ(device->SetRenderTarget(0, chainBuffer), D3D_OK);
		device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
		EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
		for (const wxPoint at : {wxPoint(int(width) - 2, int(height) - 2), wxPoint(2, int(height) - 2), wxPoint(int(width) - 2, 2)})
			EXPECT_EQ(screenShows(at, *wxBLUE).GetAsString().ToStdString(), wxBLUE->GetAsString().ToStdString()) << "at " << at.x << ", " << at.y;
		chainBuffer->Release();
		chain->Release();

		device->Release();
		system->Release();
		frame->Destroy();
		wxYield();
	}
	wxEntryCleanup();
}
