// The format key: the bit set that names a sound's PCM format and decides which voices can play
// it. A probe fills the low twelve bits from the data; 3-D and global focus are the caller's.
#pragma once

#include <cstdint>

enum : uint32_t
{
	SOUNDKEY_MONO = 0x1,
	SOUNDKEY_STEREO = 0x2,
	SOUNDKEY_11KHZ = 0x10,
	SOUNDKEY_22KHZ = 0x20,
	SOUNDKEY_44KHZ = 0x40,
	SOUNDKEY_8BIT = 0x100,
	SOUNDKEY_16BIT = 0x200,
	SOUNDKEY_3D = 0x1000,
	SOUNDKEY_GLOBALFOCUS = 0x8000,

	SOUNDKEY_FORMATBITS = 0x0FFF,
	SOUNDKEY_CALLERBITS = 0xF000,
};

// Source kinds.
enum : int32_t
{
	SOUNDSOURCE_NONE = -1,
	SOUNDSOURCE_WAVE = 0,
	SOUNDSOURCE_OGG = 1,
};

// Key bits for a channel count, a rate and a sample size; values without a bit give none.
uint32_t SoundKeyBits(uint32_t channels, uint32_t samplesPerSecond, uint32_t bitsPerSample);
