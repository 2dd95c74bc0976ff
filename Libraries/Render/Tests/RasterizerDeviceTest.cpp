#include "RasterizerFixture.h"

#include "D3DXMath.h"

#include <cmath>
#include <cstring>

namespace
{
// The start-up trace without the adapter enumeration and format probes, which are counted
// on their own.
std::vector<std::string> WithoutProbes(const std::vector<std::string>& calls)
{
	std::vector<std::string> kept;
	for (const std::string& call : calls)
		if (call.rfind("EnumAdapterModes", 0) != 0 && call.rfind("CheckDeviceFormat", 0) != 0 &&
			call.rfind("CheckDepthStencilMatch", 0) != 0)
			kept.push_back(call);
	return kept;
}

size_t IndexOf(const std::vector<std::string>& calls, const std::string& prefix, size_t from = 0)
{
	for (size_t i = from; i < calls.size(); ++i)
		if (calls[i].rfind(prefix, 0) == 0)
			return i;
	return calls.size();
}

void CountRestore(void* userData)
{
	++*static_cast<int*>(userData);
}
}

TEST_F(RasterizerTest, InitProbesTheAdapterCreatesTheDeviceAndSendsTheDefaults)
{
	ASSERT_TRUE(Start());
	EXPECT_TRUE(L_Rasterizer::IsReady());
	EXPECT_TRUE(PresentedMessages().empty());
	const std::vector<std::string>& calls = Log().Calls();
	EXPECT_EQ(Log().CountOf("EnumAdapterModes"), 12u);
	// Depth formats for both adapter formats, then 29 texture and 29 cube formats for each.
	EXPECT_EQ(Log().CountOf("CheckDeviceFormat(0, 1, "), 8u + 2 * 2 * 29);
	EXPECT_EQ(Log().CountOf("CheckDepthStencilMatch(0, 1, "), 8u);

	const std::vector<std::string> expected = {
		"GetAdapterModeCount(0, 23)",
		"GetAdapterModeCount(0, 22)",
		"GetAdapterIdentifier(0, 0)",
		"CheckDeviceMultiSampleType(0, 1, 23, 1, 2)",
		"GetDeviceCaps(0, 1)",
		"CheckDeviceType(0, 1, 23, 23, 1)",
		"GetAdapterDisplayMode(0)",
		"CreateDevice(0, 1, 0x40, 1920x1080, 22, windowed, depth 75)",
		"GetRenderTarget(0)",
		"GetBackBuffer(0, 0, 0)",
		"GetDepthStencilSurface()",
		// Shader slots of version 1.1: pixel slot 1, vertex slot 2 with its declaration.
		"CreatePixelShader(0xFFFF0101)",
		"CreateVertexDeclaration(8)",
		"CreateVertexShader(0xFFFE0101)",
		"SetTransform(256)",
		"SetTransform(2)",
		"SetTransform(3)",
		"GetViewport()",
		// The engine's defaults, in the cache's order; normalizing and black ambient light
		// are not sent.
		"SetRenderState(7, 1)",
		"SetRenderState(14, 1)",
		"SetRenderState(23, 4)",
		"SetRenderState(195, 0)",
		"SetRenderState(27, 1)",
		"SetRenderState(15, 1)",
		"SetRenderState(25, 7)",
		"SetRenderState(24, 25)",
		"SetRenderState(8, 3)",
		"SetRenderState(9, 2)",
		"SetRenderState(22, 2)",
		"SetRenderState(145, 1)",
		"SetRenderState(146, 2)",
		"SetRenderState(147, 0)",
		"SetRenderState(148, 0)",
		"SetRenderState(19, 5)",
		"SetRenderState(20, 6)",
		"SetRenderState(26, 0)",
		"SetRenderState(29, 0)",
		"SetRenderState(176, 0)",
		"SetRenderState(136, 1)",
		"SetRenderState(141, 1)",
		"SetRenderState(60, 4294967295)",
		"SetRenderState(161, 0)",
		"SetRenderState(137, 0)",
		"SetRenderState(168, 15)",
		"SetRenderState(52, 0)",
		"SetRenderState(56, 8)",
		"SetRenderState(57, 0)",
		"SetRenderState(53, 1)",
		"SetRenderState(54, 1)",
		"SetRenderState(55, 1)",
		// The fog set-up: every fog state, both fog modes included.
		"SetRenderState(28, 0)",
		"SetRenderState(48, 0)",
		"SetRenderState(34, 4278190335)",
		"SetRenderState(140, 3)",
		"SetRenderState(35, 0)",
		"SetRenderState(36, 1092616192)",
		"SetRenderState(37, 1120403456)"};
	EXPECT_EQ(WithoutProbes(calls), expected);

	// A windowed start takes the desktop's format, whatever was asked.
	EXPECT_EQ(L_Rasterizer::GetSettings().backBufferFormat, D3DFMT_X8R8G8B8);
	EXPECT_EQ(Device().BehaviourFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
	EXPECT_EQ(L_Rasterizer::GetViewport().Width, 1920u);
	EXPECT_EQ(L_Rasterizer::GetDisplayModeCount(), 10u); // 5 fixed sizes in each of 2 formats
}

TEST_F(RasterizerTest, KillReleasesSurfacesDeviceAndSystemInOrder)
{
	ASSERT_TRUE(Start());
	Log().Clear();
	L_Rasterizer::Kill();
	const std::vector<std::string> expected = {
		"Release(PixelShader1)",
		"Release(Declaration1)",
		"Release(VertexShader1)",
		"Release(BackBuffer)", // frame buffer
		"Release(BackBuffer)", // back buffer
		"Release(DepthStencil)",
		"Release(Device)",
		"Release(System)",
	};
	EXPECT_EQ(Log().Calls(), expected);
	EXPECT_FALSE(L_Rasterizer::IsReady());
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(RasterizerTest, FailedReleasesAreReportedWithTheirCodes)
{
	struct Case
	{
		const char* call;
		uint32_t code;
	};
	const Case cases[] = {
		{"Release(BackBuffer)", 7},
		{"Release(DepthStencil)", 9},
		{"Release(Device)", 10},
		{"Release(System)", 11}};
	for (const Case& c : cases)
	{
		PresentedMessages().clear();
		ASSERT_TRUE(Start());
		Log().FailCall(c.call, E_FAIL);
		L_Rasterizer::Kill();
		EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{c.code}) << c.call;
		EXPECT_FALSE(L_Rasterizer::IsReady());
	}
}

TEST_F(RasterizerTest, InvalidModesAreRefusedWithoutAReport)
{
	struct Case
	{
		int32_t mode;
		bool windowed;
	};
	const Case cases[] = {{-1, true}, {-1, false}, {0, false}, {1, false}};
	for (const Case& c : cases)
	{
		m_settings.displayMode = c.mode;
		m_settings.windowed = c.windowed;
		EXPECT_FALSE(Start()) << c.mode << " " << c.windowed;
		EXPECT_FALSE(L_Rasterizer::IsReady());
	}
	EXPECT_TRUE(PresentedMessages().empty());
	EXPECT_EQ(Log().CountOf("CreateDevice"), 0u);
}

TEST_F(RasterizerTest, NoModeOfAFixedSizeStopsTheStartWithCode186)
{
	m_system->SetAdapterModes(D3DFMT_R5G6B5, {{1000, 700, 60, D3DFMT_R5G6B5}});
	m_system->SetAdapterModes(D3DFMT_X8R8G8B8, {{1920, 1080, 60, D3DFMT_X8R8G8B8}});
	EXPECT_FALSE(Start());
	EXPECT_FALSE(L_Rasterizer::IsReady());
	ASSERT_EQ(PresentedMessages().size(), 1u);
	// A zero result adds no sentence.
	EXPECT_EQ(PresentedMessages()[0].text,
		u"L_Rasterizer::InitDisplayModes -- No supported display modes found.\n\n"
		u"Please make sure you have the most recent drivers installed for your video card.\n");
	EXPECT_EQ(Log().CountOf("CreateDevice"), 0u);
}

TEST_F(RasterizerTest, FailedEnumerationIsReportedAndSkipped)
{
	Log().FailCall("EnumAdapterModes(0, 23, 0)", D3DERR_INVALIDCALL);
	ASSERT_TRUE(Start());
	EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{185});
	EXPECT_FALSE(L_Rasterizer::IsDisplayModeSupported({2, D3DFMT_R5G6B5})); // 640 x 480 was the first
	EXPECT_TRUE(L_Rasterizer::IsDisplayModeSupported({3, D3DFMT_R5G6B5}));
}

TEST_F(RasterizerTest, UnsupportedDepthFormatFallsBackInTheFixedOrder)
{
	struct Case
	{
		std::vector<D3DFORMAT> refused;
		D3DFORMAT expected;
	};
	const Case cases[] = {
		{{}, D3DFMT_D24S8},
		{{D3DFMT_D24S8}, D3DFMT_D16},
		{{D3DFMT_D24S8, D3DFMT_D16}, D3DFMT_D32},
		{{D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D32}, D3DFMT_D24X8},
		{{D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_D16}};
	for (const Case& c : cases)
	{
		m_system->Release();
		m_system = new RecordingSystem;
		SetRenderSystemFactory(&RasterizerTest::HandOut, m_system);
		// The choice is made against the asked back-buffer format, before the desktop's.
		for (D3DFORMAT depth : c.refused)
			m_system->SetDepthStencilMatch(D3DFMT_R5G6B5, depth, false);
		m_settings.depthFormat = D3DFMT_D24S8;
		ASSERT_TRUE(Start());
		EXPECT_EQ(L_Rasterizer::GetSettings().depthFormat, c.expected) << c.refused.size();
		EXPECT_EQ(Device().PresentParameters().AutoDepthStencilFormat, c.expected);
		L_Rasterizer::Kill();
	}
}

TEST_F(RasterizerTest, FullScreenModeNotListedFallsBackToTheFirstListedMode)
{
	m_settings.windowed = false;
	m_settings.displayMode = 8; // 1600 x 900, which this adapter lacks
	m_settings.backBufferFormat = D3DFMT_X8R8G8B8;
	ASSERT_TRUE(Start());
	EXPECT_EQ(L_Rasterizer::GetSettings().displayMode, 2);
	EXPECT_EQ(L_Rasterizer::GetSettings().backBufferFormat, D3DFMT_R5G6B5);
	EXPECT_EQ(Device().PresentParameters().BackBufferWidth, 640u);
	EXPECT_FALSE(Device().PresentParameters().Windowed);
	uint32_t width = 0, height = 0;
	L_Rasterizer::GetBufferSize(width, height);
	EXPECT_EQ(width, 640u);
	EXPECT_EQ(height, 480u);
}

TEST_F(RasterizerTest, DeviceTypeAndVertexProcessingFollowTheAdapter)
{
	struct Case
	{
		bool halAvailable;
		bool reference;
		uint32_t devCaps;
		D3DDEVTYPE type;
		uint32_t behaviour;
	};
	const uint32_t hardware = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
	const Case cases[] = {
		{true, false, hardware, D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
		{true, false, D3DDEVCAPS_HWRASTERIZATION, D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
		{false, false, hardware, D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING},
		{true, true, hardware, D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}};
	for (const Case& c : cases)
	{
		m_system->SetDeviceTypeAvailable(D3DDEVTYPE_HAL, c.halAvailable);
		m_system->Caps().DevCaps = c.devCaps;
		m_settings.referenceDevice = c.reference;
		m_settings.multithreaded = true;
		ASSERT_TRUE(Start());
		EXPECT_EQ(Device().DeviceType(), c.type);
		EXPECT_EQ(Device().BehaviourFlags(), c.behaviour | D3DCREATE_MULTITHREADED);
		L_Rasterizer::Kill();
	}
}

TEST_F(RasterizerTest, CreationFailuresReportTheirCodesAndLeaveTheRasterizerDown)
{
	struct Case
	{
		const char* call;
		uint32_t code;
	};
	const Case cases[] = {
		{"GetAdapterDisplayMode", 2},
		{"CreateDevice", 3},
		{"GetRenderTarget", 4},
		{"GetBackBuffer", 5},
		{"GetDepthStencilSurface", 6},
		{"GetAdapterIdentifier", 187}};
	for (const Case& c : cases)
	{
		PresentedMessages().clear();
		Log().FailCall(c.call, E_OUTOFMEMORY);
		const bool started = Start();
		// Without the identifier the depth table stays empty, which still starts on D16.
		EXPECT_EQ(started, c.code == 187) << c.call;
		EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{c.code}) << c.call;
		L_Rasterizer::Kill();
	}
	// A window the size of nothing.
	m_settings.displayMode = 0;
	SetHeadlessDisplaySize(0, 0);
	PresentedMessages().clear();
	EXPECT_FALSE(Start());
	SetHeadlessDisplaySize(HeadlessDisplayWidth, HeadlessDisplayHeight);
	EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{1});
}

TEST_F(RasterizerTest, ClearDropsTheStencilBitWithoutAStencilBuffer)
{
	m_settings.depthFormat = D3DFMT_D16;
	ASSERT_TRUE(Start());
	Log().Clear();
	L_Rasterizer::SetClearColor(0xFF102030);
	EXPECT_EQ(L_Rasterizer::SetClearDepth(2.0f), 1.0f);
	EXPECT_EQ(L_Rasterizer::SetClearStencil(300), 0);
	L_Rasterizer::ClearBuffers(7);
	L_Rasterizer::ClearBuffers(D3DCLEAR_STENCIL); // nothing left to clear
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"Clear(0, 3, 0xFF102030, 1, 255)"});
	L_Rasterizer::Kill();

	m_settings.depthFormat = D3DFMT_D24S8;
	ASSERT_TRUE(Start());
	Log().Clear();
	L_Rasterizer::ClearBuffers(7);
	EXPECT_EQ(Log().CallsStartingWith("Clear"), std::vector<std::string>{"Clear(0, 7, 0xFF102030, 1, 255)"});
}

TEST_F(RasterizerTest, FrameFailuresAreReportedOnceEach)
{
	ASSERT_TRUE(Start());
	for (int frame = 0; frame < 3; ++frame)
	{
		L_Rasterizer::EndScene(); // outside a scene: refused
		L_Rasterizer::BeginScene();
		L_Rasterizer::BeginScene(); // nested: refused
		L_Rasterizer::EndScene();
	}
	EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{13, 12}));
	Log().FailCall("Present", E_FAIL, -1);
	L_Rasterizer::PresentScene();
	L_Rasterizer::PresentScene();
	EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{13, 12, 14}));
	EXPECT_FALSE(L_Rasterizer::IsDeviceLost());
}

TEST_F(RasterizerTest, LostDeviceIsRestoredWithStatesTransformsAndViewportBeforePresenting)
{
	ASSERT_TRUE(Start());
	int restored = 0;
	L_Rasterizer::deviceRestoredCallback = CountRestore;
	L_Rasterizer::deviceRestoredUserData = &restored;
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation({1.0f, 2.0f, 3.0f}));
	L_Rasterizer::SetViewMatrix({10.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
	L_Rasterizer::SetViewport({0, 0, 320, 200, 0.0f, 1.0f});
	L_Rasterizer::SetAmbientLightColor(L_Color(0xFF808080));
	L_Rasterizer::SetAmbientLightIntensity(0.5f);
	L_Rasterizer::EnableFog(true);
	L_Rasterizer::SetAlphaTestCompareValue(0.5f);
	L_Rasterizer::EnableZWrites(false);

	// Lost: the present fails quietly, then nothing is presented while the device stays lost.
	Device().LoseDevice();
	L_Rasterizer::PresentScene();
	EXPECT_TRUE(L_Rasterizer::IsDeviceLost());
	Log().Clear();
	L_Rasterizer::PresentScene();
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"TestCooperativeLevel()"});
	EXPECT_TRUE(L_Rasterizer::IsDeviceLost());

	// Resettable: the next present restores everything, then presents.
	Device().MakeResettable();
	Log().Clear();
	L_Rasterizer::PresentScene();
	EXPECT_FALSE(L_Rasterizer::IsDeviceLost());
	EXPECT_TRUE(PresentedMessages().empty());
	EXPECT_EQ(restored, 1);
	const std::vector<std::string>& calls = Log().Calls();
	const size_t reset = IndexOf(calls, "Reset(");
	ASSERT_LT(reset, calls.size());
	EXPECT_LT(IndexOf(calls, "Release(DepthStencil)"), reset);
	EXPECT_EQ(IndexOf(calls, "Release(BackBuffer)"), 1u);
	const size_t states = IndexOf(calls, "SetRenderState(7, 1)", reset);
	const size_t world = IndexOf(calls, "SetTransform(256)", reset);
	const size_t viewport = IndexOf(calls, "SetViewport", reset);
	EXPECT_LT(IndexOf(calls, "GetDepthStencilSurface", reset), states);
	EXPECT_LT(states, world);
	EXPECT_LT(world, IndexOf(calls, "SetTransform(2)", reset));
	EXPECT_LT(IndexOf(calls, "SetTransform(3)", reset), viewport);
	EXPECT_EQ(calls.back(), "Present()");

	// What the device holds now.
	const RecordingDevice& device = Device();
	EXPECT_EQ(device.Transform(D3DTS_WORLD).m[3][1], 2.0f);
	const D3DMATRIX view = device.Transform(D3DTS_VIEW), projection = device.Transform(D3DTS_PROJECTION);
	EXPECT_EQ(std::memcmp(L_Rasterizer::GetViewMatrix().m, view.m, sizeof(view.m)), 0);
	EXPECT_EQ(std::memcmp(L_Rasterizer::GetProjectionMatrix().m, projection.m, sizeof(projection.m)), 0);
	// Windowed, the viewport takes the window's client size.
	EXPECT_EQ(device.Viewport().Width, HeadlessDisplayWidth);
	EXPECT_EQ(device.Viewport().Height, HeadlessDisplayHeight);
	// The ambient colour scaled by the kept intensity; fog and the alpha reference as set;
	// other states back at the engine's defaults.
	EXPECT_EQ(device.RenderState(D3DRS_AMBIENT), 0xFF404040u);
	EXPECT_EQ(device.RenderState(D3DRS_FOGENABLE), 1u);
	EXPECT_EQ(device.RenderState(D3DRS_FOGVERTEXMODE), uint32_t(D3DFOG_LINEAR));
	EXPECT_EQ(device.RenderState(D3DRS_ALPHAREF), 127u);
	EXPECT_EQ(device.RenderState(D3DRS_ZWRITEENABLE), 1u);
	EXPECT_EQ(device.RenderState(D3DRS_CULLMODE), uint32_t(D3DCULL_CW));
}

TEST_F(RasterizerTest, ViewAndProjectionFollowTheEngineConventions)
{
	ASSERT_TRUE(Start());
	const L_Matrix before = L_Rasterizer::GetViewMatrix();
	Log().Clear();
	// Closer than the near distance (1.0): the previous view stays.
	L_Rasterizer::SetViewMatrix({0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
	EXPECT_EQ(std::memcmp(before.m, L_Rasterizer::GetViewMatrix().m, sizeof(before.m)), 0);
	EXPECT_TRUE(Log().Calls().empty());

	// Looking down +y from (0, -5, 0) with z up: the camera's axes in the view matrix.
	L_Vector up, forward;
	L_Rasterizer::GetViewUpVector(up);
	L_Rasterizer::GetViewForwardVector(forward);
	EXPECT_FLOAT_EQ(up.z, 1.0f);
	EXPECT_FLOAT_EQ(forward.y, 1.0f);
	L_Vector right, basisForward, basisUp;
	L_Rasterizer::GetViewBasis(right, basisForward, basisUp);
	EXPECT_FLOAT_EQ(right.x, 1.0f);
	// Camera-facing geometry: rows side, toward the viewer, up; and the eye.
	const float* billboard = L_Rasterizer::GetBillboardRotation().m;
	EXPECT_FLOAT_EQ(billboard[0], 1.0f);
	EXPECT_FLOAT_EQ(billboard[5], -1.0f);
	EXPECT_FLOAT_EQ(billboard[10], 1.0f);
	EXPECT_EQ(L_Rasterizer::GetCameraEye().y, -5.0f);
	EXPECT_FLOAT_EQ(L_Rasterizer::GetViewMatrix().m[14], -5.0f);

	// The field of view is horizontal.
	L_Projection projection;
	projection.Set(1.0f, 2.0f, 1.0f, 100.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	const float* p = L_Rasterizer::GetProjectionMatrix().m;
	const float cotangent = 1.0f / std::tan(0.5f);
	EXPECT_FLOAT_EQ(p[0], cotangent);
	EXPECT_FLOAT_EQ(p[5], 2.0f * cotangent);
	EXPECT_FLOAT_EQ(p[10], 100.0f / (1.0f - 100.0f));
	EXPECT_FLOAT_EQ(p[11], -1.0f);
	float halfWidth, halfHeight;
	L_Rasterizer::GetNearPlaneHalfExtents(halfWidth, halfHeight);
	// From the engine's sine table, which is close to the library's.
	EXPECT_NEAR(halfWidth, std::tan(0.5f), 1e-4);
	EXPECT_NEAR(halfHeight, std::tan(0.5f) / 2.0f, 1e-4);

	// Through the centre of the view the pick ray is the viewing direction.
	const L_ScreenRect rectangle = {0, 0, 200, 100};
	L_Vector direction;
	L_Rasterizer::GetPickDirection(rectangle, direction, 100, 50);
	EXPECT_NEAR(direction.y, 1.0f, 1e-6);
	L_Rasterizer::GetPickDirection(rectangle, direction, 200, 50);
	EXPECT_GT(direction.x, 0.0f);
	EXPECT_NEAR(std::atan2(direction.x, direction.y), 0.5f, 1e-4);

	// Viewports of no size become one pixel.
	L_Rasterizer::SetViewport({0, 0, 0, 0, 0.0f, 1.0f});
	EXPECT_EQ(Device().Viewport().Width, 1u);
}

TEST_F(RasterizerTest, FrustumFollowsTheViewAndCullsSpheres)
{
	ASSERT_TRUE(Start());
	// The default camera at (0, -5, 0) looks down +y with a far distance of 1000.
	EXPECT_TRUE(L_Rasterizer::IsSphereInFrustum({0.0f, 10.0f, 0.0f}, 1.0f));
	EXPECT_FALSE(L_Rasterizer::IsSphereInFrustum({0.0f, -20.0f, 0.0f}, 1.0f));
	EXPECT_FALSE(L_Rasterizer::IsSphereInFrustum({0.0f, 2000.0f, 0.0f}, 1.0f));
	bool inside = false;
	EXPECT_TRUE(L_Rasterizer::TestSphereInFrustum({0.0f, 10.0f, 0.0f}, inside, 1.0f));
	EXPECT_TRUE(inside);
	EXPECT_TRUE(L_Rasterizer::TestSphereInFrustum({0.0f, -3.5f, 0.0f}, inside, 1.0f));
	EXPECT_FALSE(inside);
	// Turned around, the same points swap sides.
	L_Rasterizer::SetViewMatrix({0.0f, -5.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
	EXPECT_FALSE(L_Rasterizer::IsSphereInFrustum({0.0f, 10.0f, 0.0f}, 1.0f));
	EXPECT_TRUE(L_Rasterizer::IsSphereInFrustum({0.0f, -20.0f, 0.0f}, 1.0f));

	// The left half of the screen sees what lies left of the view axis, not what lies right.
	L_Frustum volume;
	L_Rasterizer::GetSelectionVolume(volume, {0, 0, int(HeadlessDisplayWidth / 2), int(HeadlessDisplayHeight)});
	EXPECT_TRUE(L_Frustum::IsSphereVisible({3.0f, -20.0f, 0.0f}, volume.planes, 0.5f));
	EXPECT_FALSE(L_Frustum::IsSphereVisible({-3.0f, -20.0f, 0.0f}, volume.planes, 0.5f));
}

TEST(D3DXMath, MatricesMatchTheRightHandedConventions)
{
	L_Matrix matrix;
	const float* m = matrix.m;
	D3DXMatrixLookAtRH(&matrix, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
	// The eye sits on +z looking at the origin: view space is world space moved by -5.
	const float lookAt[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
	for (int i = 0; i < 16; ++i)
		EXPECT_FLOAT_EQ(m[i], lookAt[i]) << i;

	D3DXMatrixOrthoRH(&matrix, 4.0f, 2.0f, 1.0f, 11.0f);
	EXPECT_FLOAT_EQ(m[0], 0.5f);
	EXPECT_FLOAT_EQ(m[5], 1.0f);
	EXPECT_FLOAT_EQ(m[10], -0.1f);
	EXPECT_FLOAT_EQ(m[14], -0.1f);
	EXPECT_FLOAT_EQ(m[15], 1.0f);

	D3DXMatrixOrthoOffCenterRH(&matrix, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f);
	// Screen pixels: (0, 0) is the top left corner of clip space.
	EXPECT_FLOAT_EQ(m[12], -1.0f);
	EXPECT_FLOAT_EQ(m[13], 1.0f);
	EXPECT_FLOAT_EQ(m[5], -2.0f / 480.0f);

	D3DXMatrixPerspectiveFovRH(&matrix, 1.5707964f, 1.0f, 1.0f, 10.0f);
	// A point on the near plane maps to depth 0, on the far plane to 1.
	const float nearDepth = (-1.0f * m[10] + m[14]) / (-1.0f * m[11]);
	const float farDepth = (-10.0f * m[10] + m[14]) / (-10.0f * m[11]);
	EXPECT_NEAR(nearDepth, 0.0f, 1e-6);
	EXPECT_NEAR(farDepth, 1.0f, 1e-6);
	EXPECT_NEAR(m[0], 1.0f, 1e-6);
}
