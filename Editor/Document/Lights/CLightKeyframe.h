// One key of a light over the day: the colour, strength, reach and falloff that hold at its
// time, whether the light is on there, and how much it matters that it is.
#pragma once

#include "L_Color.h"

#include <cstdint>

struct CLightKeyframe
{
	float time = 0.0f; // of the day, 0..1
	L_Color secondColor = L_Color::Black; // set with the diffuse colour; never evaluated or saved
	L_Color diffuseColor = L_Color::White;
	uint8_t enabled = 0;
	float range = 8.0f;
	float constantAttenuation = 0.0f;
	float linearAttenuation = 1.0f;
	float quadraticAttenuation = 0.0f;
	float intensity = 1.0f;
	uint8_t priority = 0; // how important it is for the light to be on
	uint8_t changed = 0;

	bool IsEarlier(float t) const { return time < t; }
	bool IsLater(float t) const { return time > t; }
};
