/*
 * Checks that the rasterizer's setters keep a copy of the device state and pass on only what
 * changes. The fixture starts the rasterizer, which sends its defaults, and then clears the log,
 * so each test compares the exact calls it caused itself. Logged calls name states by number, as
 * in SetRenderState(22, 2) for the cull mode. Values are checked on both sides: what a setter
 * returns comes from the cache, what Device() returns is what arrived. The later tests cover
 * refused calls, a cleared cache and a missing capability, where the two sides can differ.
 */
#include "RasterizerFixture.h"

#include <cstring>

namespace
{
// The device takes float states as raw 32-bit words, so expected log lines need the float's bits
// and not its rounded value.
uint32_t Bits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}
}

class RenderStateCacheTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		// ASSERT and not EXPECT: without a started device the log and Device() calls below have
		// nothing to work on.
		ASSERT_TRUE(Start());
		Log().Clear();
	}
};

TEST_F(RenderStateCacheTest, EachSetterSendsOnlyChangesAndReturnsThePreviousValue)
{
	// Setter, its render state, a value other than the default, and the word the device gets.
	struct Case
	{
		const char* name;
		// A plain function pointer lets setters that take a uint32_t be listed directly; those
		// that take a bool go through lambdas without captures, which convert to the same type.
		uint32_t (*set)(uint32_t);
		D3DRENDERSTATETYPE state;
		uint32_t defaultValue;
		uint32_t value;
		uint32_t sent;
	};
	// The value given and the word sent differ for ZBias, where 40 reaches the device as 16.
	// defaultValue is what the rasterizer sets at its start, not Direct3D's own default: lighting,
	// for example, is off here.
	const Case cases[] = {
		{"ZBuffer", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableZBuffer(v != 0)); },
			D3DRS_ZENABLE, 1, 0, 0},
		{"ZWrites", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableZWrites(v != 0)); },
			D3DRS_ZWRITEENABLE, 1, 0, 0},
		{"ZCompare", L_Rasterizer::SetZCompare, D3DRS_ZFUNC, D3DCMP_LESSEQUAL, D3DCMP_LESS, D3DCMP_LESS},
		{"ZBias", L_Rasterizer::SetZBias, D3DRS_DEPTHBIAS, 0, 40, 16},
		{"AlphaBlend", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableAlphaBlend(v != 0)); },
			D3DRS_ALPHABLENDENABLE, 1, 0, 0},
		{"AlphaTest", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableAlphaTest(v != 0)); },
			D3DRS_ALPHATESTENABLE, 1, 0, 0},
		{"AlphaCompare", L_Rasterizer::SetAlphaCompare, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_GREATER},
		{"FillMode", L_Rasterizer::SetFillMode, D3DRS_FILLMODE, D3DFILL_SOLID, D3DFILL_WIREFRAME, D3DFILL_WIREFRAME},
		{"ShadeMode", L_Rasterizer::SetShadeMode, D3DRS_SHADEMODE, D3DSHADE_GOURAUD, D3DSHADE_FLAT, D3DSHADE_FLAT},
		{"CullMode", L_Rasterizer::SetCullMode, D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_NONE, D3DCULL_NONE},
		{"Normalize", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableNormalizingNormals(v != 0)); },
			D3DRS_NORMALIZENORMALS, 1, 0, 0},
		{"Diffuse", L_Rasterizer::SetDiffuseSource, D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL},
		{"Specular", L_Rasterizer::SetSpecularSource, D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, D3DMCS_COLOR1, D3DMCS_COLOR1},
		{"Ambient", L_Rasterizer::SetAmbientSource, D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR1},
		{"Emissive", L_Rasterizer::SetEmissiveSource, D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL, D3DMCS_COLOR2, D3DMCS_COLOR2},
		{"Dithering", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableDithering(v != 0)); },
			D3DRS_DITHERENABLE, 0, 1, 1},
		{"SpecularOn", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableSpecular(v != 0)); },
			D3DRS_SPECULARENABLE, 0, 1, 1},
		{"LineAA", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableLineAntialiasing(v != 0)); },
			D3DRS_ANTIALIASEDLINEENABLE, 0, 1, 1},
		{"Clipping", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableClipping(v != 0)); },
			D3DRS_CLIPPING, 1, 0, 0},
		{"VertexColor", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableVertexColoring(v != 0)); },
			D3DRS_COLORVERTEX, 1, 0, 0},
		{"TextureFactor", L_Rasterizer::SetTextureFactor, D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, 0x80FF0000, 0x80FF0000},
		{"Antialiasing", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableAntialiasing(v != 0)); },
			D3DRS_MULTISAMPLEANTIALIAS, 0, 1, 1},
		{"Lighting", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableLighting(v != 0)); },
			D3DRS_LIGHTING, 0, 1, 1},
		{"ColorWrites", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableColorWrites(v != 0)); },
			D3DRS_COLORWRITEENABLE, 1, 0, 0},
		{"Stencil", [](uint32_t v)
			{ return uint32_t(L_Rasterizer::EnableStencilBuffer(v != 0)); },
			D3DRS_STENCILENABLE, 0, 1, 1},
		{"StencilCompare", L_Rasterizer::SetStencilCompare, D3DRS_STENCILFUNC, D3DCMP_ALWAYS, D3DCMP_EQUAL, D3DCMP_EQUAL},
		{"StencilRef", L_Rasterizer::SetStencilRef, D3DRS_STENCILREF, 0, 3, 3},
		{"StencilFail", L_Rasterizer::SetOnStencilFailMode, D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_ZERO},
		{"StencilZFail", L_Rasterizer::SetOnStencilZFailMode, D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR, D3DSTENCILOP_INCR},
		{"StencilPass", L_Rasterizer::SetOnStencilPassMode, D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, D3DSTENCILOP_DECR}};
	for (const Case& c : cases)
	{
		Log().Clear();
		// Setting the default first proves that the cache already holds it: the same value comes
		// back and nothing is sent.
		EXPECT_EQ(c.set(c.defaultValue), c.defaultValue) << c.name;
		EXPECT_TRUE(Log().Calls().empty()) << c.name;
		EXPECT_EQ(c.set(c.value), c.defaultValue) << c.name;
		// A repeat of the value just set must add no call, so the log below holds exactly one.
		c.set(c.value);
		const std::string sent = "SetRenderState(" + std::to_string(c.state) + ", " + std::to_string(c.sent) + ")";
		EXPECT_EQ(Log().Calls(), std::vector<std::string>{sent}) << c.name;
		// Only the ZBias row sends 16. Its setter answers with the converted value, 16, and not
		// with the 40 it was given. This call also puts the default back, so no row leaves its
		// state changed.
		EXPECT_EQ(c.set(c.defaultValue), c.sent == 16 ? 16u : c.value) << c.name;
	}
	// Colour writes go out as the whole channel mask.
	EXPECT_EQ(Device().RenderState(D3DRS_COLORWRITEENABLE), 0xFu);
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(RenderStateCacheTest, BlendModesAreComparedOneByOne)
{
	uint32_t source = 0, destination = 0;
	// The start left source alpha and inverse source alpha. Here only the source differs, so only
	// state 19 goes out; the next call changes only the destination, state 20.
	L_Rasterizer::SetBlendModes(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, source, destination);
	EXPECT_EQ(source, uint32_t(D3DBLEND_SRCALPHA));
	EXPECT_EQ(destination, uint32_t(D3DBLEND_INVSRCALPHA));
	L_Rasterizer::SetBlendModes(D3DBLEND_ONE, D3DBLEND_ONE);
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"SetRenderState(19, 2)", "SetRenderState(20, 2)"}));
}

TEST_F(RenderStateCacheTest, AlphaReferenceIsTheTruncatedClampedFraction)
{
	struct Case
	{
		float fraction;
		uint32_t reference;
	};
	// The fraction is clamped to 0..1, multiplied by 255 and cut: 0.9 gives 229.5 and so 229, 0.5
	// gives 127.5 and so 127. Each reference differs from the one before it, starting from the
	// default 25, so all of them are sent and the count at the end equals the number of cases.
	const Case cases[] = {{0.01f, 2}, {0.9f, 229}, {1.5f, 255}, {-1.0f, 0}, {0.1f, 25}, {0.5f, 127}};
	float previous = L_Rasterizer::SetAlphaTestCompareValue(0.1f); // the default: nothing sent
	// The old value is rebuilt from the stored reference, so 0.1 comes back as 25 / 255, about
	// 0.098.
	EXPECT_FLOAT_EQ(previous, 25 * 0.003921569f);
	EXPECT_TRUE(Log().Calls().empty());
	for (const Case& c : cases)
	{
		L_Rasterizer::SetAlphaTestCompareValue(c.fraction);
		EXPECT_EQ(Device().RenderState(D3DRS_ALPHAREF), c.reference) << c.fraction;
	}
	EXPECT_EQ(Log().CountOf("SetRenderState(24,"), std::size(cases));
}

TEST_F(RenderStateCacheTest, AmbientLightIsTheColourScaledByTheIntensity)
{
	// Black is the default and is not sent.
	EXPECT_EQ(L_Rasterizer::SetAmbientLightColor(L_Color(0)).value, 0u);
	EXPECT_TRUE(Log().Calls().empty());
	// The alpha given is 0, yet the device gets FF: only the colour channels come from the
	// argument.
	L_Rasterizer::SetAmbientLightColor(L_Color(0x00FF8040));
	EXPECT_EQ(Device().RenderState(D3DRS_AMBIENT), 0xFFFF8040u);
	EXPECT_EQ(L_Rasterizer::SetAmbientLightIntensity(0.5f), 1.0f);
	// Each channel is halved and cut: FF gives 127.5 and so 7F, 80 gives 40, 40 gives 20.
	EXPECT_EQ(Device().RenderState(D3DRS_AMBIENT), 0xFF7F4020u);
	// A negative intensity is stored as 0, as the return value of the last intensity call below
	// shows.
	EXPECT_EQ(L_Rasterizer::SetAmbientLightIntensity(-3.0f), 0.5f);
	EXPECT_EQ(Device().RenderState(D3DRS_AMBIENT), 0xFF000000u);
	// A different colour that scales to the same device value is not sent again.
	Log().Clear();
	L_Rasterizer::SetAmbientLightColor(L_Color(0x00FFFFFF));
	EXPECT_TRUE(Log().Calls().empty());
	// White was remembered although it was not sent, so raising the intensity brings it out. The
	// 2.0 does not push a channel past FF.
	EXPECT_EQ(L_Rasterizer::SetAmbientLightIntensity(2.0f), 0.0f);
	EXPECT_EQ(Device().RenderState(D3DRS_AMBIENT), 0xFFFFFFFFu);
}

TEST_F(RenderStateCacheTest, TexturePanSetsTheThirdRowOfStagesZeroToSeven)
{
	L_Rasterizer::SetTexturePan(0, 0.0f, 0.0f); // equal to the cleared cache
	// Stages 8 and up are ignored without a call or a message.
	L_Rasterizer::SetTexturePan(9, 0.5f, 0.5f);
	L_Rasterizer::SetTexturePan(8, 0.5f, 0.5f);
	EXPECT_TRUE(Log().Calls().empty());
	L_Rasterizer::SetTexturePan(3, 0.25f, 0.75f);
	L_Rasterizer::SetTexturePan(3, 0.25f, 0.75f);
	// Texture transforms start at 16, so stage 3 is 19. The second, equal pan is not sent.
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"SetTransform(19)"});
	const D3DMATRIX pan = Device().Transform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + 3));
	// The offset sits in the third row because two-dimensional coordinates are extended with a 1
	// in third place, not in fourth.
	EXPECT_EQ(pan.m[2][0], 0.25f);
	EXPECT_EQ(pan.m[2][1], 0.75f);
	EXPECT_EQ(pan.m[0][0], 1.0f);
	EXPECT_EQ(pan.m[3][3], 1.0f);
}

TEST_F(RenderStateCacheTest, RefusedStatesAreReportedAndNotRetriedUntilChanged)
{
	// Each plan refuses one call. Turning off is refused and reported as 51, yet the cache keeps
	// the new value, so the repeat stays silent. Turning on then counts as a change, is sent, and
	// is reported as 50.
	Log().FailCall("SetRenderState(7, 0)", D3DERR_INVALIDCALL);
	Log().FailCall("SetRenderState(7, 1)", D3DERR_INVALIDCALL);
	L_Rasterizer::EnableZBuffer(false);
	L_Rasterizer::EnableZBuffer(false);
	L_Rasterizer::EnableZBuffer(true);
	EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{51, 50}));
	EXPECT_EQ(Log().CountOf("SetRenderState(7,"), 2u);
}

TEST_F(RenderStateCacheTest, ResetStateCacheMakesTheNextSetReachTheDevice)
{
	// Fills the material's part of the cache first, so that the last checks show it being
	// forgotten.
	L_Rasterizer::SetDefaultMaterial();
	L_Rasterizer::ResetStateCache();
	Log().Clear();
	// These three values are the ones the device already has from the start; without the cleared
	// cache none of them would be sent.
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetTexturePan(0, 0.0f, 0.0f);
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"SetRenderState(22, 2)", "SetRenderState(137, 0)", "SetTransform(16)"}));
	// The material's states and texture go out again too.
	Log().Clear();
	L_Rasterizer::SetDefaultMaterial();
	EXPECT_EQ(Log().CountOf("SetTextureStageState(0, 1, 1)"), 1u);
	EXPECT_EQ(Log().CountOf("SetTexture(0, null)"), 1u);
}

TEST_F(RenderStateCacheTest, FogSettingsAreCachedAndTableFogGoesOffOnce)
{
	// The start sent fog off, blue, linear from 10 to 100.
	EXPECT_EQ(Device().RenderState(D3DRS_FOGTABLEMODE), uint32_t(D3DFOG_NONE));
	EXPECT_FALSE(L_Rasterizer::EnableFog(true));
	EXPECT_TRUE(L_Rasterizer::EnableFog(true));
	L_Color previousColor;
	// Blue is already set, so this adds no call and only hands back the old colour.
	L_Rasterizer::SetFogColor(L_Color(0xFF0000FF), &previousColor);
	EXPECT_EQ(previousColor.value, 0xFF0000FFu);
	EXPECT_EQ(L_Rasterizer::SetFogMode(D3DFOG_EXP), uint32_t(D3DFOG_LINEAR));
	float start = 0.0f, end = 0.0f;
	// The start distance stays at 10, so only the end, state 37, goes out.
	L_Rasterizer::SetFogDistances(10.0f, 50.0f, &start, &end);
	EXPECT_EQ(start, 10.0f);
	EXPECT_EQ(end, 100.0f);
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"SetRenderState(28, 1)", "SetRenderState(140, 1)", "SetRenderState(37, " + std::to_string(Bits(50.0f)) + ")"}));

	// A refused start skips the end; a refused mode answers 0.
	Log().Clear();
	Log().FailCall("SetRenderState(36,", E_FAIL);
	L_Rasterizer::SetFogDistances(5.0f, 60.0f);
	Log().FailCall("SetRenderState(140,", E_FAIL);
	EXPECT_EQ(L_Rasterizer::SetFogMode(D3DFOG_EXP2), 0u);
	EXPECT_EQ(ReportedCodes(), (std::vector<uint32_t>{195, 193}));
	EXPECT_EQ(Log().CountOf("SetRenderState(37,"), 0u);
}

TEST_F(RenderStateCacheTest, RangeFogNeedsTheDeviceCapability)
{
	// The capabilities are changed between Kill and Start so that the new start sees them. With
	// range fog missing, state 48 is not sent at the start, and enabling it later answers false
	// without reaching the device.
	L_Rasterizer::Kill();
	m_system->Caps().RasterCaps = D3DPRASTERCAPS_FOGVERTEX;
	ASSERT_TRUE(Start());
	EXPECT_EQ(Log().CountOf("SetRenderState(48,"), 0u);
	Log().Clear();
	EXPECT_FALSE(L_Rasterizer::EnableRangeFog(true));
	EXPECT_TRUE(Log().Calls().empty());
}
