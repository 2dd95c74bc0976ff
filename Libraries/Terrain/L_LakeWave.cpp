/*
 * Sets up, advances and stores one sine wave of a lake. Init or Read fills the parameters, Advance
 * moves the phase, and BeginStep must succeed before Displacement is used, since it prepares the
 * two step factors used there.
 */
#include "L_LakeWave.h"

#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"

#include <algorithm>
#include <cmath>

void L_LakeWave::Init(L_Lake* owner, const L_LakeWaveDesc& desc)
{
	lake = owner;
	direction = L_Vector(desc.directionX, desc.directionY, 0.0f);
	direction.Normalize();
	amplitude = ClampLakeValue(std::fabs(desc.amplitude), 0.0f, 10.0f);
	// Only the sign is dropped here; BeginStep applies the upper limit.
	wavelength = std::fabs(desc.wavelength);
	affectedByWind = desc.affectedByWind;
	affectedByDepth = desc.affectedByDepth;
	speed = ClampLakeValue(desc.speed, 0.01f, 10.0f);
	phase = 0.0f;
}

void L_LakeWave::Advance(uint32_t milliseconds)
{
	constexpr double Turn = 6.283185307179586;
	// Milliseconds become seconds, so speed is in radians per second: speed 2 for 500 ms adds 1.
	phase = float(std::fmod(double(phase) + double(speed) * double(milliseconds) * 0.001, Turn));
}

bool L_LakeWave::BeginStep(float wind)
{
	wavelength = ClampLakeValue(wavelength, 0.0f, 10.0f);
	if (wavelength == 0.0f)
		return false;
	stepWaveNumber = speed / wavelength;
	// At viscosity 1 the factor is 0, which flattens a wave affected by wind.
	stepWindFactor = wind * (1.0f - lake->GetViscosity());
	return true;
}

bool L_LakeWave::Write(L_File& file) const
{
	return file.WriteU32(RecordVersion) && file.Write(&amplitude, 4, 1) && file.Write(&affectedByWind, 1, 1) &&
		file.Write(&affectedByDepth, 1, 1) && file.Write(&wavelength, 4, 1) && file.Write(&direction, 16, 1) &&
		file.Write(&speed, 4, 1);
}

bool L_LakeWave::Read(L_File& file)
{
	uint32_t version = 0;
	if (!file.ReadU32(version) || (version != 100 && version != 101))
		return false;
	if (!file.Read(&amplitude, 4, 1) || !file.Read(&affectedByWind, 1, 1) || !file.Read(&affectedByDepth, 1, 1) ||
		!file.Read(&wavelength, 4, 1) || !file.Read(&direction, 16, 1))
		return false;
	// Stands for version 100, whose record has no speed; version 101 overwrites it below.
	speed = 1.0f;
	phase = 0.0f;
	return version == 100 || file.Read(&speed, 4, 1);
}
