/*
 * Holds one sound's sample bytes with its play cursor, volume and pan, and adds its output to the
 * mixer's float buffer. The cursor is a fixed-point frame number that moves by a step derived from
 * the sample rate, so sources of other rates are resampled by picking the nearest earlier frame.
 * Control calls take the mixer's mutex, and Lock keeps holding it until Unlock.
 */
#include "PcmBuffer.h"

#include "PcmMixer.h"

#include <cmath>

namespace
{
constexpr uint32_t FixedShift = 16;

// 2000 units are a factor of ten in amplitude: -600 gives about 0.5. The minimum counts as full
// silence.
float DecibelsToGain(int32_t hundredths)
{
	if (hundredths <= PcmBuffer::VolumeMinimum)
		return 0.0f;
	return float(std::pow(10.0, double(hundredths) / 2000.0));
}
}

PcmBuffer::PcmBuffer(PcmMixer& mixer, const PcmFormat& format, uint32_t size)
	: m_mixer(mixer), m_format(format), m_data(size, format.bitsPerSample == 8 ? 0x80 : 0)
{
	m_frameCount = size / format.BlockAlign();
	// A source at half the output rate gets a step of 0x8000, so each of its frames is used twice.
	m_step = (uint64_t(format.samplesPerSecond) << FixedShift) / PcmMixer::OutputRate;
}

bool PcmBuffer::Play(bool looping)
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	m_playing = true;
	m_looping = looping;
	return true;
}

void PcmBuffer::Stop()
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	m_playing = false;
}

bool PcmBuffer::IsPlaying() const
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	return m_playing;
}

bool PcmBuffer::SetCurrentPosition(uint32_t offset)
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	if (offset >= Size())
		return false;
	// Rounds down to a whole frame: offset 7 with 4-byte frames selects frame 1.
	m_position = uint64_t(offset / m_format.BlockAlign()) << FixedShift;
	return true;
}

uint32_t PcmBuffer::GetCurrentPosition() const
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	return uint32_t(m_position >> FixedShift) * m_format.BlockAlign();
}

bool PcmBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2)
{
	if (part1 == nullptr || size1 == nullptr || offset >= Size() || bytes == 0 || bytes > Size())
		return false;
	m_mixer.m_mutex.lock();
	// The mutex is recursive and would let the same thread in again, so this flag is what refuses
	// a second Lock.
	if (m_locked)
	{
		m_mixer.m_mutex.unlock();
		return false;
	}
	m_locked = true;
	// The range may wrap: with 1000 bytes, offset 900 and 300 bytes wanted, the parts are 100
	// bytes at the end and 200 at the start.
	const uint32_t first = bytes < Size() - offset ? bytes : Size() - offset;
	*part1 = m_data.data() + offset;
	*size1 = first;
	if (part2 != nullptr && size2 != nullptr)
	{
		*part2 = first < bytes ? m_data.data() : nullptr;
		*size2 = bytes - first;
	}
	return true;
}

void PcmBuffer::Unlock()
{
	if (!m_locked)
		return;
	m_locked = false;
	m_mixer.m_mutex.unlock();
}

bool PcmBuffer::SetVolume(int32_t hundredthsOfDecibel)
{
	if (hundredthsOfDecibel < VolumeMinimum || hundredthsOfDecibel > VolumeMaximum)
		return false;
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	m_volume = hundredthsOfDecibel;
	UpdateGains();
	return true;
}

int32_t PcmBuffer::GetVolume() const
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	return m_volume;
}

bool PcmBuffer::SetPan(int32_t hundredthsOfDecibel)
{
	if (hundredthsOfDecibel < PanLeft || hundredthsOfDecibel > PanRight)
		return false;
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	m_pan = hundredthsOfDecibel;
	UpdateGains();
	return true;
}

int32_t PcmBuffer::GetPan() const
{
	std::lock_guard<std::recursive_mutex> lock(m_mixer.m_mutex);
	return m_pan;
}

void PcmBuffer::UpdateGains()
{
	// Pan attenuates the far side only: a pan to the right lowers the left channel.
	const float gain = DecibelsToGain(m_volume);
	// A pan of 600 halves the left channel, roughly, and leaves the right one at the volume's
	// gain.
	m_gainLeft = gain * (m_pan > 0 ? DecibelsToGain(-m_pan) : 1.0f);
	m_gainRight = gain * (m_pan < 0 ? DecibelsToGain(m_pan) : 1.0f);
}

void PcmBuffer::MixInto(float* stereo, uint32_t frames)
{
	// An empty buffer has no frame to read and would make the wrap below divide by zero.
	if (!m_playing || m_frameCount == 0)
		return;
	const uint64_t end = uint64_t(m_frameCount) << FixedShift;
	const uint32_t blockAlign = m_format.BlockAlign();
	const bool stereoSource = m_format.channels == 2;
	const bool eightBit = m_format.bitsPerSample == 8;
	for (uint32_t i = 0; i < frames; ++i)
	{
		const uint8_t* frame = m_data.data() + uint32_t(m_position >> FixedShift) * blockAlign;
		float left, right;
		if (eightBit)
		{
			// 8-bit samples are centred on 128; the factor 256 brings them to the 16-bit range, so
			// 255 becomes 32512.
			left = float(int(frame[0]) - 128) * 256.0f;
			right = stereoSource ? float(int(frame[1]) - 128) * 256.0f : left;
		}
		else
		{
			left = float(int16_t(uint16_t(frame[0] | (frame[1] << 8))));
			right = stereoSource ? float(int16_t(uint16_t(frame[2] | (frame[3] << 8)))) : left;
		}
		stereo[2 * i] += left * m_gainLeft;
		stereo[2 * i + 1] += right * m_gainRight;
		m_position += m_step;
		if (m_position >= end)
		{
			if (!m_looping)
			{
				// A finished sound is rewound for the next Play, and the remaining output frames
				// get nothing from it.
				m_position = 0;
				m_playing = false;
				return;
			}
			// A fast format over a short ring can step past the end by more than one ring.
			m_position %= end;
		}
	}
}
