// One fixed-function light (point, spot or directional) with an intensity that scales its
// colours, range and falloff, an enabled flag its owner chooses, and an unsigned sort key.
// L_LightManager pools them and maps at most 8 onto the device's hardware lights.
#pragma once

#include "L_Color.h"
#include "L_ColorFloat.h"
#include "L_ResourcePool.h"
#include "L_Vector.h"
#include "RenderTypes.h"

class L_File;

class L_Light
{
public:
	L_Light() { Reset(); }
	virtual ~L_Light() = default;

	virtual bool Init(uint32_t lightType);
	virtual void Reset();
	virtual bool WriteToFile(L_File& file) const;
	virtual bool ReadFromFile(L_File& file);
	virtual void SetPosition(const L_Vector& value); // not for directional lights
	virtual void SetDirection(const L_Vector& value); // not for point lights; normalised
	virtual void SetRange(float value); // not for directional lights
	// The comparisons look at the sort keys only, unsigned.
	virtual bool operator!=(const L_Light& other) const { return sortKey != other.sortKey; }
	virtual bool operator==(const L_Light& other) const { return sortKey == other.sortKey; }
	virtual bool operator<(const L_Light& other) const { return sortKey < other.sortKey; }
	virtual bool operator>(const L_Light& other) const { return other.sortKey < sortKey; }

	void SetIntensity(float value);
	// Colours set red, green and blue (a packed colour's channels / 255); alpha stays.
	void SetDiffuseColor(L_Color color);
	void SetSpecularColor(L_Color color);
	void SetAmbientColor(L_Color color);
	void SetDiffuseColor(const L_ColorFloat& color);
	void SetSpecularColor(const L_ColorFloat& color);
	void SetAmbientColor(const L_ColorFloat& color);
	void SetConstantAttenuation(float value);
	void SetLinearAttenuation(float value);
	void SetQuadraticAttenuation(float value);
	void SetSpotInnerAngle(float radians);
	void SetSpotOuterAngle(float radians);
	void SetSpotFalloff(float value);
	void ToD3DLight(D3DLIGHT9& out) const;

	uint8_t enabled = 0;
	uint8_t active = 0;
	uint32_t sortKey = 0;
	float intensity = 1.0f;
	uint32_t type = D3DLIGHT_POINT;
	L_ColorFloat diffuse, specular, ambient;
	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector direction{0.0f, 1.0f, 0.0f, 1.0f};
	float range = 10.0f;
	float attenuation[3] = {0.0f, 1.0f, 0.0f};
	float innerAngle = 0.19634955f;
	float outerAngle = 0.3926991f;
	float falloff = 1.0f;
};

class L_LightManager
{
public:
	static constexpr uint32_t PoolSize = 256;
	static constexpr uint32_t HardwareSlots = 8;
	using Comparator = int (*)(const L_Light* a, const L_Light* b); // above 0: a sorts after b

	static void Init(bool allocate);
	static void Kill();
	static HLLIGHT CreateLight(uint32_t lightType);
	static void ReleaseLight(HLLIGHT handle);
	static bool ActivateLight(HLLIGHT handle);
	static void ActivateEnabledLights();
	static void DeactivateLight(HLLIGHT handle);
	static void DeactivateAllLights();
	static void UpdateLight(HLLIGHT handle);
	static void SuspendLights();
	static void RestoreLights();
	static void SetLightComparator(Comparator comparator);
	static void SortLights(bool ascending);
	static void SortLightsBy(Comparator comparator, bool ascending);
	static L_Light* GetLight(HLLIGHT handle);
	// The hardware index a light holds, -1 when it is inactive.
	static int32_t GetHardwareIndex(HLLIGHT handle);
	// The used lights in list order (the order activation takes them).
	static uint32_t GetUsedCount();
	static HLLIGHT GetUsedLight(uint32_t position);
};
