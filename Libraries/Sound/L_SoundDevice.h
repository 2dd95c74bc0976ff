// The sound device: our mixer in place of the sound card, with every channel the sound system
// will ever use made at start, grouped by format key; also the sound system's clock and random
// numbers, and the curves from linear volume and pan to hundredths of a decibel.
#pragma once

#include "L_SoundChannel.h"
#include "PcmMixer.h"
#include "TimerClock.h"

#include <cstdint>

// Given to both the device's and the voice pool's Init.
struct L_SoundSettings
{
	PcmMixer* mixer = nullptr; // the output the channels are made on; its sink is the caller's
	TimerClock* clock = nullptr; // null: the steady clock; must outlive the voice pool
	uint32_t period = 0; // milliseconds between streaming ticks
	uint32_t resolution = 0; // milliseconds of timer accuracy
	uint32_t groupCount = 0;
	const uint32_t* groupKeys = nullptr; // format key of each group
	const uint32_t* groupSizes = nullptr; // voices of each group
	uint8_t globalFocus = 0;
};

class L_SoundDevice
{
public:
	// Life cycle.
	static bool Init(const L_SoundSettings& settings);
	static void Kill();
	static bool IsStarted();

	// Channels.
	static L_SoundChannel* AcquireChannel(uint32_t key);
	static void ReturnChannel(L_SoundChannel* channel); // back to the free list, for a pool that stops
	static bool CreateChannel(L_SoundChannel& channel, PcmMixer& mixer, uint32_t key, bool globalFocus);
	static void ReleaseChannel(L_SoundChannel& channel);

	// Random numbers of the sound system.
	static void SeedRandom(uint32_t seed);
	static float RandomFloat(float low, float high);
	static uint32_t RandomInt(uint32_t n);

	// Milliseconds of the sound system's clock, truncated to 32 bits like the tick count.
	static uint32_t Ticks();

	// Curves in hundredths of a decibel.
	static int32_t VolumeToDecibels(float gain);
	static int32_t PanToDecibels(float pan);
};
