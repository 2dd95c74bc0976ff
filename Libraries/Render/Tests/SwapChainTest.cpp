/*
 * Checks how additional swap chains take their size from a window, become the target of drawing
 * and presenting, report failures and come through a device reset. Window sizes come from a static
 * map read by two hooks, so the address of a local int can stand for a window. The fixture fills
 * the map and installs the hooks before the rasterizer starts. The tests then read the recorded
 * device calls, their order included, to see what reached the device.
 */
#include "RasterizerFixture.h"

#include "L_SwapChainManager.h"
#include "WindowSystem.h"

#include <algorithm>
#include <map>

namespace
{
// Client sizes by window, for windows of every size the view may have.
std::map<WindowHandle, std::pair<uint32_t, uint32_t>>& ClientSizes()
{
	// The hooks are free functions and cannot reach the fixture, so the map is shared by all tests
	// here and SetUp must clear it.
	static std::map<WindowHandle, std::pair<uint32_t, uint32_t>> sizes;
	return sizes;
}

bool ClientSizeOf(WindowHandle window, uint32_t* width, uint32_t* height)
{
	const auto found = ClientSizes().find(window);
	// A window without an entry gives false and leaves both outputs untouched.
	if (found == ClientSizes().end())
		return false;
	*width = found->second.first;
	*height = found->second.second;
	return true;
}

void DesktopSize(uint32_t* width, uint32_t* height)
{
	*width = 1920;
	*height = 1080;
}

const WindowSystemHooks g_hooks = {ClientSizeOf, DesktopSize};
}

class SwapChainTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ClientSizes().clear();
		ClientSizes()[m_window] = {1024, 768};
		// The hooks go in before Start, so that a size asked for while starting already comes from
		// the map.
		SetWindowSystemHooks(&g_hooks);
		ASSERT_TRUE(Start());
		Log().Clear();
	}

	void TearDown() override
	{
		// The base class tears down first, while the hooks can still answer it.
		RasterizerTest::TearDown();
		SetWindowSystemHooks(nullptr);
	}

	HLSWAPCHAIN Make(int& window, uint32_t width, uint32_t height)
	{
		// The size must be entered before the swap chain is created, because creation takes it
		// from there. Only the address of the int matters, not its value.
		ClientSizes()[&window] = {width, height};
		return L_SwapChainManager::CreateSwapChain(&window);
	}
};

TEST_F(SwapChainTest, SizesFollowTheWindowWithinTheDeviceWindow)
{
	struct Case
	{
		uint32_t width, height;
		const char* created;
		uint32_t keptWidth, keptHeight;
	};
	// Each axis is limited by itself to 1 up to the 1024 x 768 of the device window: 2000 x 300
	// loses width only, 800 x 5000 height only.
	const Case cases[] = {
		{640, 480, "CreateAdditionalSwapChain(640x480)", 640, 480},
		{0, 0, "CreateAdditionalSwapChain(1x1)", 1, 1},
		{2000, 300, "CreateAdditionalSwapChain(1024x300)", 1024, 300},
		{800, 5000, "CreateAdditionalSwapChain(800x768)", 800, 768}};
	int windows[4];
	for (int i = 0; i < 4; ++i)
	{
		const Case& c = cases[i];
		SCOPED_TRACE(c.created);
		Log().Clear();
		HLSWAPCHAIN handle = Make(windows[i], c.width, c.height);
		ASSERT_NE(handle, nullptr);
		EXPECT_EQ(Log().Calls(), std::vector<std::string>{c.created});
		const L_SwapChain& record = *L_Rasterizer::GetHandleObject(handle);
		EXPECT_EQ(record.width, c.keptWidth);
		EXPECT_EQ(record.height, c.keptHeight);
		EXPECT_EQ(record.viewport.Width, c.keptWidth);
		EXPECT_EQ(record.viewport.Height, c.keptHeight);
	}

	// Resizing takes the window's own size, uncut.
	L_SwapChain& large = *L_Rasterizer::GetHandleObject(L_SwapChainManager::CreateSwapChain(&windows[2]));
	Log().Clear();
	large.Resize();
	// The loop made four swap chains and the line above the fifth, again for the 2000 x 300
	// window. The old one goes before its successor is created.
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"Release(SwapChain5)", "CreateAdditionalSwapChain(2000x300)"}));
	EXPECT_EQ(large.viewport.Width, 2000u);
}

TEST_F(SwapChainTest, CurrentSwapChainTakesDrawingPresentAndBufferSize)
{
	int window;
	HLSWAPCHAIN handle = Make(window, 320, 200);
	ASSERT_TRUE(L_Rasterizer::SetSwapChain(handle));
	EXPECT_STREQ(NameOf(Device().CurrentRenderTarget()), "SwapChain1BackBuffer");
	EXPECT_EQ(Device().Viewport().Width, 320u);
	uint32_t width = 0, height = 0;
	L_Rasterizer::GetBufferSize(width, height);
	EXPECT_EQ(width, 320u);
	EXPECT_EQ(height, 200u);

	Log().Clear();
	L_Rasterizer::PresentScene();
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"SwapChain1.Present()"});

	// Going back to the normal target also ends the use of the swap chain for presenting.
	ASSERT_TRUE(L_Rasterizer::RestoreRenderTarget());
	EXPECT_EQ(L_Rasterizer::GetSwapChain(), nullptr);
	Log().Clear();
	L_Rasterizer::PresentScene();
	EXPECT_EQ(Log().CountOf("Present("), 1u);
	EXPECT_EQ(Log().CountOf("SwapChain1.Present()"), 0u);

	// Releasing the current swap chain leaves no handle behind.
	ASSERT_TRUE(L_Rasterizer::SetSwapChain(handle));
	L_SwapChainManager::ReleaseSwapChain(handle);
	EXPECT_EQ(L_Rasterizer::GetSwapChain(), nullptr);
	EXPECT_EQ(L_Rasterizer::GetHandleObject(HLSWAPCHAIN(nullptr)), nullptr);
	EXPECT_FALSE(L_Rasterizer::SetSwapChain(nullptr));
}

TEST_F(SwapChainTest, FailuresReportTheirCodesAndLeaveTheRecordFree)
{
	int window;
	const uint32_t used = L_SwapChainManager::GetUsedCount();
	Log().FailCall("CreateAdditionalSwapChain", E_FAIL);
	EXPECT_EQ(Make(window, 100, 100), nullptr);
	// A failed creation must not use up a record. The failure itself is spent by that one call, as
	// the same Make succeeds next.
	EXPECT_EQ(L_SwapChainManager::GetUsedCount(), used);

	HLSWAPCHAIN handle = Make(window, 100, 100);
	ASSERT_NE(handle, nullptr);
	Log().FailCall("SwapChain", E_FAIL); // the back buffer cannot be had
	EXPECT_FALSE(L_Rasterizer::SetSwapChain(handle));
	Log().FailCall("SetRenderTarget", E_FAIL);
	EXPECT_FALSE(L_Rasterizer::SetSwapChain(handle));
	ASSERT_TRUE(L_Rasterizer::SetSwapChain(handle));
	Log().FailCall("SwapChain1.Present", E_OUTOFMEMORY);
	L_Rasterizer::PresentScene();
	Log().FailCall("Release(SwapChain1)", E_FAIL);
	L_SwapChainManager::ReleaseSwapChain(handle);
	// One code for each failure set up above, in order: creation, back buffer, render target,
	// present, release.
	EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{165, 167, 23, 169, 166}));
}

TEST_F(SwapChainTest, DeviceResetReleasesAndRecreatesAtTheKeptSize)
{
	int window;
	HLSWAPCHAIN handle = Make(window, 300, 200);
	ASSERT_TRUE(L_Rasterizer::SetSwapChain(handle));
	ClientSizes()[&window] = {50, 50}; // a kept size, not the window's new one

	Device().LoseDevice();
	L_Rasterizer::PresentScene(); // the swap chain reports the loss, silently
	EXPECT_TRUE(L_Rasterizer::IsDeviceLost());
	Device().MakeResettable();
	Log().Clear();
	L_Rasterizer::PresentScene();
	EXPECT_FALSE(L_Rasterizer::IsDeviceLost());
	EXPECT_EQ(Log().CountOf("Reset("), 1u);
	const std::vector<std::string> calls = Log().Calls();
	const auto release = std::find(calls.begin(), calls.end(), "Release(SwapChain1)");
	const auto reset = std::find_if(calls.begin(), calls.end(), [](const std::string& c)
		{ return c.rfind("Reset(", 0) == 0; });
	const auto create = std::find(calls.begin(), calls.end(), "CreateAdditionalSwapChain(300x200)");
	// Direct3D 9 refuses a reset while additional swap chains exist, so the release has to come
	// first. A missing release or reset call would be the end iterator and fail these comparisons;
	// a missing creation would pass them, hence the check that follows.
	EXPECT_LT(release, reset);
	EXPECT_LT(reset, create);
	EXPECT_NE(create, calls.end());
	EXPECT_TRUE(ReportedCodes().empty());
}

TEST_F(SwapChainTest, FullScreenHasNoSwapChains)
{
	// SetUp has already started the rasterizer windowed, so it has to be stopped before the
	// full-screen settings can count.
	L_Rasterizer::Kill();
	m_settings.windowed = false;
	m_settings.displayMode = 3;
	ASSERT_TRUE(Start());
	int window;
	EXPECT_EQ(Make(window, 100, 100), nullptr);
}
