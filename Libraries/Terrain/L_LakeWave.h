// One travelling sine wave of a lake: its record, the phase it has travelled, and how it
// displaces the water of the visible patches.
#pragma once

#include "L_SineTable.h"
#include "L_Vector.h"

#include <algorithm>
#include <cstdint>

class L_File;
class L_Lake;
struct L_LakeWaveDesc;

class L_LakeWave
{
public:
	static constexpr uint32_t RecordVersion = 101; // written; 100 and 101 are read
	static constexpr uint32_t Version100RecordSize = 30;

	// Direction (x, y, 0) normalised, amplitude |a| up to 10, wavelength |w|, speed 0.01 to 10.
	void Init(L_Lake* owner, const L_LakeWaveDesc& desc);

	// The phase after milliseconds more, kept within one turn: it is not saved, and the first
	// step after creation adds the whole tick count, which a float could not hold to a fraction.
	void Advance(uint32_t milliseconds);
	// A step of the wave: BeginStep clamps the wavelength to 0 to 10 and stores it back, and
	// keeps the wave number and the wind's share for the step (wind is the wind strength);
	// false when the wavelength is 0, and the wave adds nothing this step. Displacement is what
	// the wave then adds to the height offset of a vertex at world (x, y) over water of the
	// depth. L_Lake::Animate applies it to the P x P vertices from each visible patch's first
	// cell.
	bool BeginStep(float wind);
	float Displacement(float x, float y, float depth) const;
	// The amplitude at a vertex over water of the given depth (the depth is read only for a
	// wave affected by depth); windFactor is wind x (1 - viscosity).
	float AmplitudeAt(float depth, float windFactor) const;

	// File form; Read keeps the values as stored, and a version 100 wave gets speed 1.0.
	bool Write(L_File& file) const;
	bool Read(L_File& file);

	L_Lake* lake = nullptr;
	float amplitude = 0.0f;
	uint8_t affectedByWind = 0;
	uint8_t affectedByDepth = 0;
	float wavelength = 0.0f;
	L_Vector direction{0.0f, 0.0f, 0.0f, 1.0f};
	float speed = 1.0f;
	float phase = 0.0f;
	float stepWaveNumber = 0.0f; // speed / wavelength, for the step
	float stepWindFactor = 0.0f; // wind x (1 - viscosity), for the step
};

inline float L_LakeWave::AmplitudeAt(float depth, float windFactor) const
{
	float a = amplitude;
	if (affectedByDepth != 0)
	{
		if (depth < 3.0f)
			a = depth * 0.33333334f * amplitude;
		if (affectedByWind != 0)
			a *= windFactor;
		// Never deeper than the water: over land (depth below 0) the wave adds nothing.
		a = std::max(0.0f, std::min(a, depth));
	}
	else if (affectedByWind != 0)
	{
		a = windFactor * amplitude;
	}
	return a;
}

inline float L_LakeWave::Displacement(float x, float y, float depth) const
{
	return FastSinNearest((y * direction.y + x * direction.x) * stepWaveNumber - phase) * AmplitudeAt(depth, stepWindFactor);
}
