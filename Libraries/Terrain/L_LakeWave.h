// One travelling sine wave of a lake: its record, the phase it has travelled, and how it
// displaces the water of the visible patches.
#pragma once

#include "L_Vector.h"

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
	// Adds the wave to the height offsets of the lake's visible patches (the P x P vertices
	// from each patch's first cell); wind is the wind strength. The wavelength is clamped to
	// 0 to 10 and stored back; a wavelength of 0 adds nothing.
	void Apply(float wind);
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
};
