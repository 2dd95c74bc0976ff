// The editor's hook in a real window (under Xvfb in CI): a device on a canvas's context clears
// its back buffer, and a present shows it in the canvas.
#include "GlDevice.h"
#include "GlRenderSystem.h"
#include "RealTimeWait.h"
#include "WxGlCanvasContext.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/wx.h>

#include <cstdlib>
#include <vector>

TEST(WxGlCanvasContext, PresentShowsTheBackBufferInTheCanvas)
{
	if (std::getenv("DISPLAY") == nullptr)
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

		// What the screen shows in the canvas, once the server has drawn the presented image.
		const wxPoint origin = canvas->ClientToScreen(wxPoint(0, 0));
		const wxSize size = canvas->GetClientSize();
		wxImage image;
		const auto centreIsGreen = [&]
		{
			wxYield();
			wxBitmap shot(size.x, size.y, 24);
			{
				wxScreenDC screen;
				wxMemoryDC memory(shot);
				memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
			}
			image = shot.ConvertToImage();
			return image.GetRed(size.x / 2, size.y / 2) == 0 && image.GetGreen(size.x / 2, size.y / 2) == 255 &&
				image.GetBlue(size.x / 2, size.y / 2) == 0;
		};
		WaitUntil(centreIsGreen, std::chrono::seconds(30));
		EXPECT_EQ(image.GetRed(size.x / 2, size.y / 2), 0);
		EXPECT_EQ(image.GetGreen(size.x / 2, size.y / 2), 255);
		EXPECT_EQ(image.GetBlue(size.x / 2, size.y / 2), 0);

		device->Release();
		system->Release();
		frame->Destroy();
		wxYield();
	}
	wxEntryCleanup();
}
