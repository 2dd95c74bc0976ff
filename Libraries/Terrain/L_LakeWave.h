// One travelling sine wave of a lake, as the lake keeps it. The animation that applies it
// belongs to the ripple and wave step.
#pragma once

#include "L_Vector.h"

#include <cstdint>

class L_Lake;
struct L_LakeWaveDesc;

class L_LakeWave
{
public:
	// Direction (x, y, 0) normalised, amplitude |a| up to 10, wavelength |w|, speed 0.01 to 10.
	void Init(L_Lake* owner, const L_LakeWaveDesc& desc);

	L_Lake* lake = nullptr;
	float amplitude = 0.0f;
	uint8_t affectedByWind = 0;
	uint8_t affectedByDepth = 0;
	float wavelength = 0.0f;
	L_Vector direction{0.0f, 0.0f, 0.0f, 1.0f};
	float speed = 1.0f;
	float phase = 0.0f;
};
