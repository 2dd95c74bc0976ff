#include "L_LakeWave.h"

#include "L_LakeDesc.h"

#include <cmath>

void L_LakeWave::Init(L_Lake* owner, const L_LakeWaveDesc& desc)
{
	lake = owner;
	direction = L_Vector(desc.directionX, desc.directionY, 0.0f);
	direction.Normalize();
	amplitude = ClampLakeValue(std::fabs(desc.amplitude), 0.0f, 10.0f);
	wavelength = std::fabs(desc.wavelength);
	affectedByWind = desc.affectedByWind;
	affectedByDepth = desc.affectedByDepth;
	speed = ClampLakeValue(desc.speed, 0.01f, 10.0f);
	phase = 0.0f;
}
