/*
 * Checks the recording device that stands in for Direct3D 9, since the rasterizer tests rest on
 * its answers. Each test makes calls through the plain device interface and reads the outcome back
 * from the recording side or from the system's log. Together they cover the starting state,
 * planned failures, the path from loss to reset, and the CPU images behind textures. A wrong
 * answer here would make failures in the tests built on it hard to place.
 */
#include "RecordingDevice.h"

#include <gtest/gtest.h>

namespace
{
D3DPRESENT_PARAMETERS Windowed(uint32_t width, uint32_t height)
{
	D3DPRESENT_PARAMETERS parameters{};
	parameters.BackBufferWidth = width;
	parameters.BackBufferHeight = height;
	parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
	parameters.Windowed = true;
	parameters.EnableAutoDepthStencil = true;
	parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
	return parameters;
}

int g_window = 0;
}

class RecordingDeviceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		D3DPRESENT_PARAMETERS parameters = Windowed(320, 200);
		ASSERT_EQ(m_system->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &m_device), D3D_OK);
		// Drops the creation calls, so that counts in a test cover its own calls only.
		m_system->Log().Clear();
	}

	void TearDown() override
	{
		// The device goes before the system that created it.
		m_device->Release();
		m_system->Release();
	}

	RecordingDevice& Device() { return *m_system->Device(); }

	RecordingSystem* m_system = new RecordingSystem;
	RenderDevice* m_device = nullptr;
};

TEST_F(RecordingDeviceTest, StartsWithTheDefaultStateOfAFreshDevice)
{
	struct Case
	{
		D3DRENDERSTATETYPE state;
		uint32_t value;
	};
	// Float states travel as their bit pattern: 0x3F800000 is 1.0f, the default fog end.
	const Case cases[] = {
		{D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, 1}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
		{D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_FOGENABLE, 0}, {D3DRS_FOGEND, 0x3F800000},
		{D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_NORMALIZENORMALS, 0}};
	for (const Case& c : cases)
		EXPECT_EQ(Device().RenderState(c.state), c.value) << c.state;
	// Only stage 0 starts out blending; stage 1 is disabled. Each stage's coordinate index
	// defaults to its own number, so stage 3 reads 3.
	EXPECT_EQ(Device().TextureStageState(0, D3DTSS_COLOROP), uint32_t(D3DTOP_MODULATE));
	EXPECT_EQ(Device().TextureStageState(1, D3DTSS_COLOROP), uint32_t(D3DTOP_DISABLE));
	EXPECT_EQ(Device().TextureStageState(3, D3DTSS_TEXCOORDINDEX), 3u);
	EXPECT_EQ(Device().SamplerState(2, D3DSAMP_MAXANISOTROPY), 1u);
	EXPECT_EQ(Device().Viewport().Width, 320u);
	EXPECT_EQ(Device().Transform(D3DTS_WORLD).m[3][3], 1.0f);
}

TEST_F(RecordingDeviceTest, PlannedFailuresHitTheirCallsOnly)
{
	// A plan matches the start of the logged call. State 22 is the cull mode, so the Z-buffer call
	// passes, and without a count the plan is used up by one hit.
	m_system->Log().FailCall("SetRenderState(22,", E_FAIL);
	// A count of -1 keeps the failure going until ClearFailures.
	m_system->Log().FailCall("BeginScene", D3DERR_INVALIDCALL, -1);
	EXPECT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
	EXPECT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), E_FAIL);
	EXPECT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
	EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
	EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
	// Refused calls are logged as well: one Z-buffer call and two cull calls make 3.
	EXPECT_EQ(m_system->Log().CountOf("SetRenderState"), 3u);
	m_system->Log().ClearFailures();
	// This passes only because the refused calls before it opened no scene.
	EXPECT_EQ(m_device->BeginScene(), D3D_OK);
	EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL); // nested
}

TEST_F(RecordingDeviceTest, LossResetAndHeldResources)
{
	// Loss has two steps. While the device is lost even Reset is refused; after MakeResettable the
	// cooperative level asks for a reset, and only then can one succeed.
	Device().LoseDevice();
	EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
	EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
	D3DPRESENT_PARAMETERS parameters = Windowed(640, 480);
	EXPECT_EQ(m_device->Reset(&parameters), D3DERR_DEVICELOST);
	Device().MakeResettable();
	EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

	// Like a driver, a reset is refused while a default-pool object or a buffer surface is held.
	RenderTexture* target = nullptr;
	ASSERT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
	EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
	target->Release();
	RenderSurface* backBuffer = nullptr;
	ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
	EXPECT_EQ(m_device->Reset(&parameters), D3DERR_INVALIDCALL);
	backBuffer->Release();
	// Moves a state off its default so that the reset can be seen to restore it.
	m_device->SetRenderState(D3DRS_LIGHTING, 0);
	EXPECT_EQ(m_device->Reset(&parameters), D3D_OK);
	EXPECT_EQ(Device().RenderState(D3DRS_LIGHTING), 1u); // back to the defaults
	EXPECT_EQ(Device().Viewport().Width, 640u);
	EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(RecordingDeviceTest, TexturesKeepCpuImagesPerLevel)
{
	RenderTexture* texture = nullptr;
	// Zero levels asks for the full chain down to 1x1.
	ASSERT_EQ(m_device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
	EXPECT_EQ(texture->GetLevelCount(), 4u); // 8x4, 4x2, 2x1, 1x1
	D3DLOCKED_RECT locked{};
	// Level 2 is 2x1 pixels of 4 bytes, which gives the pitch of 8; byte 4 is the first byte of
	// the second pixel.
	ASSERT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3D_OK);
	EXPECT_EQ(locked.Pitch, 8);
	static_cast<uint8_t*>(locked.pBits)[4] = 0x5A;
	EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3DERR_INVALIDCALL); // locked already
	texture->UnlockRect(2);
	ASSERT_EQ(texture->LockRect(2, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
	EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[4], 0x5A);
	texture->UnlockRect(2);
	texture->Release();

	RenderTexture* compressed = nullptr;
	// A width of 10 needs 3 blocks of 4 pixels, and a DXT5 block takes 16 bytes, so a row of
	// blocks is 48 bytes.
	ASSERT_EQ(m_device->CreateTexture(10, 6, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &compressed), D3D_OK);
	ASSERT_EQ(compressed->LockRect(0, &locked, nullptr, 0), D3D_OK);
	EXPECT_EQ(locked.Pitch, 3 * 16); // rows of blocks, partial ones counted whole
	compressed->UnlockRect(0);
	compressed->Release();
}
