// Fixed-function lighting on the OpenGL device: quads facing the viewer at depth 0.5, with
// identity matrices (so a pixel's position is its clip-space point), lit by one light at a time.
#include "GlTestSupport.h"

namespace
{

// Members follow the order a vertex format prescribes: position, normal, then diffuse colour. This
// matches LitFvf | D3DFVF_DIFFUSE, with which these vertices are bound, so the order must not
// change.
struct ColorLitVertex
{
	float x, y, z;
	float nx, ny, nz;
	uint32_t color;
};

D3DCOLORVALUE Grey(float value)
{
	return {value, value, value, 1.0f};
}

// White light one unit in front of the z = 0 plane, shining along +z. The quads lie at z = 0.5, so
// the point at the centre is 1.5 away; the ranges 1.4 and 1.6 in the cases fall just either side
// of that.
D3DLIGHT9 MakeLight(D3DLIGHTTYPE type)
{
	// Zeroed first, so ambient, specular, the other attenuation factors and the cone angles stay 0
	// unless a test sets them.
	D3DLIGHT9 light{};
	light.Type = type;
	light.Diffuse = Grey(1.0f);
	light.Position = {0.0f, 0.0f, -1.0f};
	light.Direction = {0.0f, 0.0f, 1.0f};
	light.Range = 10.0f;
	// Attenuation divides by A0 + A1 * d + A2 * d * d, so 1 here means no falloff with distance.
	// Adding A1 = 1 at distance 1.5 gives 1 / 2.5 = 0.4, the 0x66 expected below.
	light.Attenuation0 = 1.0f;
	return light;
}

} // namespace

class GlLightingTest : public GlDeviceTest
{
protected:
	void SetUp() override
	{
		GlDeviceTest::SetUp();
		SetState(D3DRS_CULLMODE, D3DCULL_NONE);
		SetState(D3DRS_ZENABLE, 0);
		// Only diffuse is set; ambient, specular and emissive stay zero, so a pixel shows the
		// diffuse term alone.
		D3DMATERIAL9 material{};
		material.Diffuse = Grey(1.0f);
		Device().SetMaterial(&material);
		// Stage 0 hands on the lit vertex colour as it is, so no texture takes part in the result.
		SetStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
		SetStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
	}

	// Lighting is computed per vertex, so the quad is a small one around the point looked at,
	// its normal towards the viewer (who looks along +z).
	void DrawQuad(float centreX)
	{
		// One pixel is 1/32 = 0.03125 wide in clip space, as column 32 maps to 0.
		const float h = 0.03f; // about a pixel either side
		BindVertices(std::vector<LitVertex>{{centreX - h, h, 0.5f, 0, 0, -1}, {centreX + h, h, 0.5f, 0, 0, -1},
						 {centreX - h, -h, 0.5f, 0, 0, -1}, {centreX + h, -h, 0.5f, 0, 0, -1}},
			LitFvf);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	}

	// Draws with the given light and returns the pixel at column x of the middle row. The light
	// goes into slot 0 each time and replaces the one before, and the clear to black keeps an
	// earlier quad from showing through.
	uint32_t Lit(const D3DLIGHT9& light, uint32_t x)
	{
		Device().Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
		Device().SetLight(0, &light);
		Device().LightEnable(0, true);
		// Turns the column into clip space: 32 gives 0, 48 gives 0.5 and 62 gives 0.9375.
		DrawQuad(float(x) / float(FrameSize / 2) - 1.0f);
		return Pixel(x, 32);
	}
};

TEST_F(GlLightingTest, EachLightTypeLightsAsDirect3DDoes)
{
	struct Case
	{
		const char* name;
		D3DLIGHT9 light;
		uint32_t x; // pixel column on the middle row; column 32 is the point (0, 0, 0.5)
		uint32_t expected;
	};
	// Takes the light by value, so each case alters its own copy and the shared base lights stay
	// as they are.
	auto with = [](D3DLIGHT9 light, auto change)
	{
		change(light);
		return light;
	};
	const D3DLIGHT9 directional = MakeLight(D3DLIGHT_DIRECTIONAL);
	const D3DLIGHT9 point = MakeLight(D3DLIGHT_POINT);
	D3DLIGHT9 spot = MakeLight(D3DLIGHT_SPOT);
	// Theta and Phi are full cone angles in radians, so the half angles are 0.2 and 0.4. Column 48
	// is seen at about 0.32, between them; column 62 at about 0.56, outside.
	spot.Theta = 0.4f;
	spot.Phi = 0.8f;
	spot.Falloff = 1.0f;
	// Brightness follows the cosine between the normal (0, 0, -1) and the reversed light
	// direction: at 60 degrees it is 0.5, hence 0x80. From behind it is negative and is clamped to
	// black.
	const Case cases[] = {
		{"directional, coloured", with(directional, [](D3DLIGHT9& l)
									  { l.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f}; }),
			32, 0xFFFF8040},
		{"directional at 60 degrees", with(directional, [](D3DLIGHT9& l)
										  { l.Direction = {0.0f, 0.8660254f, 0.5f}; }),
			32, 0xFF808080},
		{"directional from behind", with(directional, [](D3DLIGHT9& l)
										{ l.Direction = {0.0f, 0.0f, -1.0f}; }),
			32, 0xFF000000},
		{"point, constant attenuation", point, 32, 0xFFFFFFFF},
		{"point, linear attenuation over 1.5", with(point, [](D3DLIGHT9& l)
												   { l.Attenuation1 = 1.0f; }),
			32, 0xFF666666},
		{"point, inside its range", with(point, [](D3DLIGHT9& l)
										{ l.Range = 1.6f; }),
			32, 0xFFFFFFFF},
		{"point, beyond its range", with(point, [](D3DLIGHT9& l)
										{ l.Range = 1.4f; }),
			32, 0xFF000000},
		{"spot, inside the cone", spot, 32, 0xFFFFFFFF},
		// At x 0.5 the angle is atan(1/3): between the half angles, falloff 0.468, lambert 0.949
		// (0.440, a little less across the corners of the small quad).
		{"spot, in the penumbra", spot, 48, 0xFF707070},
		{"spot, outside the cone", spot, 62, 0xFF000000},
		{"spot, beyond its range", with(spot, [](D3DLIGHT9& l)
									   { l.Range = 1.4f; }),
			32, 0xFF000000}};
	for (const Case& c : cases)
		EXPECT_TRUE(ColorNear(Lit(c.light, c.x), c.expected, 2)) << c.name;
}

// Global ambient 0x40 and the light's 0.25 add up to about 0.5, or 0x80, with a white ambient
// material. Blue gains another 0.25 from the emissive colour and reaches 0xC0.
TEST_F(GlLightingTest, AmbientAddsTheGlobalAndTheLightsAmbient)
{
	D3DMATERIAL9 material{};
	material.Ambient = Grey(1.0f);
	material.Emissive = {0.0f, 0.0f, 0.25f, 0.0f};
	Device().SetMaterial(&material);
	SetState(D3DRS_AMBIENT, 0xFF404040);
	D3DLIGHT9 light = MakeLight(D3DLIGHT_DIRECTIONAL);
	// No diffuse light, so only ambient and emissive can reach the pixel.
	light.Diffuse = Grey(0.0f);
	light.Ambient = Grey(0.25f);
	EXPECT_TRUE(ColorNear(Lit(light, 32), 0xFF8080C0, 2));
}

// The vertices are red and the material blue, so the pixel's colour tells which source was used.
// The light shines straight at the quad and leaves either colour at full strength.
TEST_F(GlLightingTest, MaterialColourSourcesPickVertexOrMaterial)
{
	D3DLIGHT9 light = MakeLight(D3DLIGHT_DIRECTIONAL);
	Device().SetLight(0, &light);
	Device().LightEnable(0, true);
	D3DMATERIAL9 material{};
	material.Diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
	Device().SetMaterial(&material);
	const std::vector<ColorLitVertex> quad = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000}, {1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
		{-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}, {1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
	struct Case
	{
		uint32_t colorVertex;
		uint32_t source;
		uint32_t expected;
	};
	// In the third case COLORVERTEX is 0, which overrides a source that asks for the vertex
	// colour.
	for (const Case& c : {Case{1, D3DMCS_COLOR1, 0xFFFF0000}, Case{1, D3DMCS_MATERIAL, 0xFF0000FF}, Case{0, D3DMCS_COLOR1, 0xFF0000FF},
			 Case{1, D3DMCS_COLOR2, 0xFF0000FF}}) // no specular colour in the vertex: the material's
	{
		SetState(D3DRS_COLORVERTEX, c.colorVertex);
		SetState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
		BindVertices(quad, LitFvf | D3DFVF_DIFFUSE);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		EXPECT_TRUE(ColorNear(Pixel(32, 32), c.expected, 1)) << c.colorVertex << ", " << c.source;
	}
}

TEST_F(GlLightingTest, LightingOffKeepsTheVertexColour)
{
	SetState(D3DRS_LIGHTING, 0);
	const std::vector<ColorLitVertex> quad = {{-1, 1, 0.5f, 0, 0, -1, 0xFF336699}, {1, 1, 0.5f, 0, 0, -1, 0xFF336699},
		{-1, -1, 0.5f, 0, 0, -1, 0xFF336699}, {1, -1, 0.5f, 0, 0, -1, 0xFF336699}};
	BindVertices(quad, LitFvf | D3DFVF_DIFFUSE);
	ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
	// No tolerance: without lighting the colour must come through unchanged. Its three channels
	// differ, so swapped channels would show as well.
	EXPECT_TRUE(ColorNear(Pixel(32, 32), 0xFF336699, 0));
}

TEST_F(GlLightingTest, LinearFogBlendsTowardsTheFogColourWithDepth)
{
	SetState(D3DRS_LIGHTING, 0);
	SetState(D3DRS_FOGENABLE, 1);
	SetState(D3DRS_FOGCOLOR, 0xFF0000FF);
	// Render states are 32-bit integers, so fog distances are passed as the bit pattern of the
	// float.
	SetState(D3DRS_FOGSTART, FloatBits(0.0f));
	SetState(D3DRS_FOGEND, FloatBits(1.0f));
	const std::vector<ColorLitVertex> quad = {{-1, 1, 0.25f, 0, 0, -1, 0xFFFF0000}, {1, 1, 0.25f, 0, 0, -1, 0xFFFF0000},
		{-1, -1, 0.25f, 0, 0, -1, 0xFFFF0000}, {1, -1, 0.25f, 0, 0, -1, 0xFFFF0000}};
	// Vertex fog and table fog must give the same picture. Both modes are switched off before one
	// is set, so the mode of the previous pass does not linger.
	for (D3DRENDERSTATETYPE mode : {D3DRS_FOGVERTEXMODE, D3DRS_FOGTABLEMODE})
	{
		SetState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
		SetState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
		// The linear factor is (end - z) / (end - start) = (1 - 0.25) / 1 = 0.75. Red keeps 0.75 *
		// 255 = 191 (0xBF) and the blue fog adds 0.25 * 255 = 64 (0x40).
		SetState(mode, D3DFOG_LINEAR);
		BindVertices(quad, LitFvf | D3DFVF_DIFFUSE);
		ASSERT_EQ(Device().DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
		// Depth 0.25 of 0..1: three quarters of the surface's own colour.
		EXPECT_TRUE(ColorNear(Pixel(32, 32), 0xFFBF0040, 2)) << mode;
	}
}
