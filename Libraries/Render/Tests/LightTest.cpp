/*
 * Tests lights at three levels: the manager that gives them the device's eight slots, the
 * conversion of an L_Light to a D3DLIGHT9, and the serial form. Managed lights are reached by
 * handle, and creating, activating and releasing one are separate steps. Several tests use a plain
 * L_Light on the stack instead, which has no handle and takes no slot. SetUp clears the log after
 * the start, so that only the calls a test causes are compared.
 */
#include "RasterizerFixture.h"

#include "L_File.h"
#include "L_Light.h"

class LightTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Log().Clear();
	}
};

TEST_F(LightTest, EightHardwareSlotsAndTheirReuse)
{
	// One light more than there are slots, so the last activation has to be refused.
	HLLIGHT lights[9];
	for (HLLIGHT& light : lights)
		light = L_LightManager::CreateLight(D3DLIGHT_POINT);
	for (int i = 0; i < 8; ++i)
		EXPECT_TRUE(L_LightManager::ActivateLight(lights[i]));
	EXPECT_FALSE(L_LightManager::ActivateLight(lights[8]));
	EXPECT_EQ(L_LightManager::GetLight(lights[8])->active, 0);
	L_LightManager::DeactivateLight(lights[3]);
	EXPECT_TRUE(L_LightManager::ActivateLight(lights[8]));
	// Slot 3 is the only free one, so the ninth light must land there.
	EXPECT_EQ(L_LightManager::GetHardwareIndex(lights[8]), 3);

	// Activating an active light sends its parameters again.
	Log().Clear();
	EXPECT_TRUE(L_LightManager::ActivateLight(lights[0]));
	// No LightEnable is expected: slot 0 is already switched on.
	EXPECT_EQ(Log().Calls(), std::vector<std::string>{"SetLight(0)"});

	// A device reset switches the lights off and back on in their slots.
	L_Rasterizer::ResetDevice({L_Rasterizer::GetSettings().displayMode, L_Rasterizer::GetSettings().backBufferFormat});
	// Slot 3 belongs to lights[8] by now; one switch-off and one switch-on show that it keeps its
	// slot across the reset.
	EXPECT_EQ(Log().CountOf("LightEnable(3, 0)"), 1u);
	EXPECT_EQ(Log().CountOf("LightEnable(3, 1)"), 1u);
	L_LightManager::DeactivateAllLights();
	for (HLLIGHT light : lights)
		L_LightManager::ReleaseLight(light);
	EXPECT_EQ(L_LightManager::GetUsedCount(), 0u);
	EXPECT_TRUE(PresentedMessages().empty());
}

// The device sums its lights in index order: the same lights switched on in the same order get
// the same indices, whatever was switched on and off before.
TEST_F(LightTest, ALightTakesTheLowestFreeHardwareIndex)
{
	HLLIGHT lights[4];
	for (HLLIGHT& light : lights)
		light = L_LightManager::CreateLight(D3DLIGHT_POINT);
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(L_LightManager::ActivateLight(lights[i]));
	// Frees slot 0 while 1 and 2 stay taken. lights[3] must then get 0, not the unused slot 3.
	L_LightManager::DeactivateLight(lights[0]);
	ASSERT_TRUE(L_LightManager::ActivateLight(lights[3]));
	EXPECT_EQ(L_LightManager::GetHardwareIndex(lights[3]), 0);
	// Slot 1 is given up before the others, so slots are freed out of order; lights[i] must still
	// get slot i below.
	L_LightManager::DeactivateLight(lights[1]);
	L_LightManager::DeactivateAllLights();
	for (HLLIGHT light : lights)
		ASSERT_TRUE(L_LightManager::ActivateLight(light));
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(L_LightManager::GetHardwareIndex(lights[i]), i);
	L_LightManager::DeactivateAllLights();
	for (HLLIGHT light : lights)
		L_LightManager::ReleaseLight(light);
}

TEST_F(LightTest, DeviceLightScalesWithIntensity)
{
	HLLIGHT handle = L_LightManager::CreateLight(D3DLIGHT_POINT);
	L_Light& light = *L_LightManager::GetLight(handle);
	light.SetIntensity(0.5f);
	light.SetDiffuseColor(L_Color(0xFFFF8000));
	// A constant attenuation of -1 reaches the device as 0.01, which keeps the divisor of its
	// attenuation formula above zero even at distance 0. A linear attenuation of 0 passes
	// unchanged.
	light.SetConstantAttenuation(-1.0f);
	light.SetLinearAttenuation(0.0f);
	D3DLIGHT9 sent{};
	light.ToD3DLight(sent);
	// No range was set, so 5 is the default of a new point light.
	EXPECT_EQ(sent.Range, 5.0f);
	EXPECT_FLOAT_EQ(sent.Diffuse.r, 0.5f);
	// Green 0x80 is 128 / 255, about 0.502, and half intensity makes it about 0.251.
	EXPECT_FLOAT_EQ(sent.Diffuse.g, 0.5f * 128.0f / 255.0f);
	EXPECT_EQ(sent.Attenuation0, 0.01f);
	EXPECT_EQ(sent.Attenuation1, 0.0f);

	HLLIGHT sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
	L_Light& directional = *L_LightManager::GetLight(sun);
	directional.SetPosition({5.0f, 5.0f, 5.0f});
	// A zero vector has no direction to normalise; the light then points along +y.
	directional.SetDirection({0.0f, 0.0f, 0.0f});
	EXPECT_EQ(directional.position.x, 0.0f);
	EXPECT_EQ(directional.direction.y, 1.0f);
	directional.SetDirection({0.0f, 0.0f, -2.0f});
	EXPECT_NEAR(directional.direction.z, -1.0f, 1e-5); // the engine's fast normalisation
	directional.ToD3DLight(sent);
	// sent still held 0.01 from the point light, so the 0 shows that the conversion writes this
	// field for directional lights too.
	EXPECT_EQ(sent.Attenuation0, 0.0f);

	L_Light spot;
	spot.Init(D3DLIGHT_SPOT);
	// The inner angle may not exceed the outer one, so narrowing the outer to 0.1 pulls the inner
	// down with it.
	spot.SetSpotOuterAngle(0.1f);
	EXPECT_FLOAT_EQ(spot.innerAngle, 0.1f);
	// The other way round: 5 is limited to pi, and the outer angle is raised to match.
	spot.SetSpotInnerAngle(5.0f);
	EXPECT_FLOAT_EQ(spot.innerAngle, 3.1415927f);
	EXPECT_FLOAT_EQ(spot.outerAngle, 3.1415927f);
}

TEST_F(LightTest, SerialFormRoundTripsAndRefusesOtherVersions)
{
	L_Light written;
	written.Init(D3DLIGHT_SPOT);
	written.enabled = 1;
	// The top bit is set to show that the key survives as a full 32-bit value.
	written.sortKey = 0x80000001;
	written.SetIntensity(0.25f);
	written.SetAmbientColor(L_Color(0xFF102030));
	written.SetPosition({1.0f, 2.0f, 3.0f});
	written.SetRange(42.0f);
	written.SetSpotFalloff(2.0f);
	L_File file;
	ASSERT_TRUE(file.CreateMemory());
	ASSERT_TRUE(written.WriteToFile(file));
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(file.GetMemoryBlock(data, size));
	// 137 bytes in all. The type starts at 4 + 1 + 4 + 4 = 13, which is the byte patched below.
	EXPECT_EQ(size, 4u + 1 + 4 + 4 + 4 + 60 + 32 + 28);
	std::vector<uint8_t> bytes(data, data + size);

	L_Light read;
	L_File in;
	ASSERT_TRUE(in.OpenMemory(bytes.data(), bytes.size(), false));
	ASSERT_TRUE(read.ReadFromFile(in));
	EXPECT_EQ(read.sortKey, written.sortKey);
	EXPECT_EQ(read.enabled, 1);
	EXPECT_EQ(read.type, uint32_t(D3DLIGHT_SPOT));
	EXPECT_EQ(read.intensity, 0.25f);
	EXPECT_EQ(read.ambient.g, written.ambient.g);
	EXPECT_EQ(read.position.z, 3.0f);
	EXPECT_EQ(read.range, 42.0f);
	EXPECT_EQ(read.falloff, 2.0f);

	// The low byte of the version word, 1 in a file this code writes.
	bytes[0] = 2;
	L_File newer;
	ASSERT_TRUE(newer.OpenMemory(bytes.data(), bytes.size(), false));
	EXPECT_FALSE(read.ReadFromFile(newer));
	EXPECT_EQ(read.sortKey, 0u); // reset first
	bytes[0] = 1;
	bytes[13] = 7; // the type: no such light
	L_File unknown;
	ASSERT_TRUE(unknown.OpenMemory(bytes.data(), bytes.size(), false));
	EXPECT_FALSE(read.ReadFromFile(unknown));
	// The refused 7 is not kept: the light is left as a point light.
	EXPECT_EQ(read.type, uint32_t(D3DLIGHT_POINT));
	bytes[13] = D3DLIGHT_SPOT;
	L_File cut;
	// A single missing byte at the end is enough to fail the read.
	ASSERT_TRUE(cut.OpenMemory(bytes.data(), bytes.size() - 1, false));
	EXPECT_FALSE(read.ReadFromFile(cut));
}

TEST_F(LightTest, SortingDecidesWhichEnabledLightsGetSlots)
{
	std::vector<HLLIGHT> lights;
	// Ten lights for eight slots. 0xFFFFFFF0 would be -16 as a signed number, so it sorts first
	// only if keys compare as unsigned.
	for (uint32_t key : {5u, 0xFFFFFFF0u, 1u, 9u, 3u, 7u, 2u, 8u, 6u, 4u})
	{
		HLLIGHT handle = L_LightManager::CreateLight(D3DLIGHT_POINT);
		L_LightManager::GetLight(handle)->sortKey = key;
		L_LightManager::GetLight(handle)->enabled = 1;
		lights.push_back(handle);
	}
	L_LightManager::SortLights(false); // descending: the largest keys first
	EXPECT_EQ(L_LightManager::GetLight(L_LightManager::GetUsedLight(0))->sortKey, 0xFFFFFFF0u);
	// Slots are handed out in the sorted order, so key 3 gets the eighth and keys 1 and 2 go
	// without.
	L_LightManager::ActivateEnabledLights();
	EXPECT_EQ(L_LightManager::GetLight(lights[2])->active, 0); // key 1
	EXPECT_EQ(L_LightManager::GetLight(lights[6])->active, 0); // key 2
	EXPECT_EQ(L_LightManager::GetLight(lights[4])->active, 1);

	// A negative result puts a first. Only the remainder counts, so ascending order brings the
	// even keys to the front.
	L_LightManager::SortLightsBy([](const L_Light* a, const L_Light* b)
		{ return int(a->sortKey % 2) - int(b->sortKey % 2); },
		true);
	EXPECT_EQ(L_LightManager::GetLight(L_LightManager::GetUsedLight(0))->sortKey % 2, 0u);
	for (HLLIGHT light : lights)
		L_LightManager::ReleaseLight(light);
}

// A handle given back twice must not unlink its node a second time or reach a record through it.
TEST_F(LightTest, ALightReleasedTwiceLeavesThePoolIntact)
{
	HLLIGHT first = L_LightManager::CreateLight(D3DLIGHT_POINT);
	HLLIGHT second = L_LightManager::CreateLight(D3DLIGHT_SPOT);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	// Later counts are compared with this one, so lights already in the pool do not matter.
	const uint32_t used = L_LightManager::GetUsedCount();
	L_LightManager::ReleaseLight(first);
	L_LightManager::ReleaseLight(first);
	// One less, not two: the second release changes nothing.
	EXPECT_EQ(L_LightManager::GetUsedCount(), used - 1);
	EXPECT_EQ(L_LightManager::GetLight(second)->type, uint32_t(D3DLIGHT_SPOT));
	L_LightManager::ReleaseLight(second);
	EXPECT_EQ(L_LightManager::GetUsedCount(), used - 2);
}

TEST_F(LightTest, ColourSettersSetRedGreenAndBlueOfTheirColour)
{
	L_Light light;
	// The colours passed below carry alphas of 0 and 1, so the 0.5 found at the end shows that the
	// setters leave alpha alone.
	light.diffuse.a = light.specular.a = light.ambient.a = 0.5f;
	light.SetSpecularColor(L_Color(0x00FF8000));
	EXPECT_EQ(light.specular.r, 1.0f);
	EXPECT_EQ(light.specular.g, 128.0f / 255.0f);
	EXPECT_EQ(light.specular.b, 0.0f);
	light.SetDiffuseColor(L_ColorFloat(0.25f, 2.0f, -1.0f, 0.0f)); // stored as given, like a file's
	light.SetSpecularColor(L_ColorFloat(0.5f, 0.5f, 0.5f, 1.0f));
	light.SetAmbientColor(L_ColorFloat(0.125f, 0.0f, 1.0f, 1.0f));
	EXPECT_EQ(light.diffuse.r, 0.25f);
	EXPECT_EQ(light.diffuse.g, 2.0f);
	EXPECT_EQ(light.diffuse.b, -1.0f);
	EXPECT_EQ(light.specular.b, 0.5f);
	EXPECT_EQ(light.ambient.r, 0.125f);
	for (const L_ColorFloat* colour : {&light.diffuse, &light.specular, &light.ambient})
		EXPECT_EQ(colour->a, 0.5f);
}
