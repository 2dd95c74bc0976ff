// One ring of PCM that the mixer plays: the secondary-buffer model the sound voices stream into.
// The play cursor advances as the mixer's sink takes output; play loops over the ring or stops
// at its end; stopping keeps the position. Volume and pan are in hundredths of a decibel.
// Buffers are made and freed by their PcmMixer.
#pragma once

#include <cstdint>
#include <vector>

class PcmMixer;

struct PcmFormat
{
	uint16_t channels = 1; // 1 or 2
	uint32_t samplesPerSecond = 44100;
	uint16_t bitsPerSample = 16; // 8 (unsigned) or 16 (signed)

	uint32_t BlockAlign() const { return uint32_t(channels) * bitsPerSample / 8; }
};

class PcmBuffer
{
public:
	static constexpr int32_t VolumeMinimum = -10000; // silence
	static constexpr int32_t VolumeMaximum = 0;
	static constexpr int32_t PanLeft = -10000;
	static constexpr int32_t PanRight = 10000;

	// Play state.
	bool Play(bool looping);
	void Stop();
	bool IsPlaying() const;
	bool SetCurrentPosition(uint32_t offset); // false past the end
	uint32_t GetCurrentPosition() const; // the play cursor, in bytes

	// Writing. Lock hands out one or two parts (two when the range wraps past the end of the
	// ring) and holds the mixer until Unlock, so the output never reads a half-written part.
	bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
	void Unlock();

	// Controls; false outside their ranges, leaving the old value.
	bool SetVolume(int32_t hundredthsOfDecibel);
	int32_t GetVolume() const;
	bool SetPan(int32_t hundredthsOfDecibel);
	int32_t GetPan() const;

	const PcmFormat& Format() const { return m_format; }
	uint32_t Size() const { return uint32_t(m_data.size()); }

private:
	friend class PcmMixer;
	PcmBuffer(PcmMixer& mixer, const PcmFormat& format, uint32_t size);
	void MixInto(float* stereo, uint32_t frames); // mixer lock held
	void UpdateGains();

	PcmMixer& m_mixer;
	PcmFormat m_format;
	std::vector<uint8_t> m_data;
	uint32_t m_frameCount;
	uint64_t m_position = 0; // frames, 16.16 fixed point
	uint64_t m_step; // per output frame, 16.16 fixed point
	bool m_playing = false;
	bool m_looping = false;
	bool m_locked = false;
	int32_t m_volume = 0;
	int32_t m_pan = 0;
	float m_gainLeft = 1.0f;
	float m_gainRight = 1.0f;
};
