// One key of a light particle: whether the light is on, its intensity, colours, range,
// attenuation and spot cone from the key's time on.
#pragma once

#include "L_Vector.h"

#include <cstdint>

struct LightKey
{
	static constexpr uint32_t FileBytes = 80;
	static constexpr uint32_t MinimumFileBytes = FileBytes;

	float version = 1.0f;
	uint8_t on = 1;
	uint8_t blend = 1; // toward the next key
	float time = 0.0f;
	float intensity = 1.0f; // times the instance's blend
	L_Vector color1{1.0f, 1.0f, 1.0f, 0.0f};
	L_Vector color2{0.0f, 0.0f, 0.0f, 0.0f};
	L_Vector color3{0.0f, 0.0f, 0.0f, 0.0f};
	float range = 10.0f;
	float constantAttenuation = 0.0f;
	float linearAttenuation = 1.0f;
	float quadraticAttenuation = 0.0f;
	float spotInner = 0.1963f, spotOuter = 0.3926f; // radians
	float spotFalloff = 1.0f;

	template <typename Io>
	bool Transfer(Io& io);
};

template <typename Io>
bool LightKey::Transfer(Io& io)
{
	if (!io.Field("version", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("light key version");
	return io.Field("on", on) && io.Field("blend", blend) && io.Pad(2) && io.Field("time", time) &&
		io.Field("intensity", intensity) && io.Vector3("color1", color1) && io.Vector3("color2", color2) &&
		io.Vector3("color3", color3) && io.Field("range", range) &&
		io.Field("constantAttenuation", constantAttenuation) && io.Field("linearAttenuation", linearAttenuation) &&
		io.Field("quadraticAttenuation", quadraticAttenuation) && io.Field("spotInner", spotInner) &&
		io.Field("spotOuter", spotOuter) && io.Field("spotFalloff", spotFalloff);
}
