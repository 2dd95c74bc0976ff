/*
 * Passes each call for an in-memory sound to the WAVE or the Ogg Vorbis reader, as its kind
 * selects, so a voice streams both alike. Probe finds that kind from the data and adds the format
 * bits to the caller's key. Open takes the kind and must come before reading, seeking or asking
 * the length.
 */
#include "L_SoundSource.h"

#include "L_SoundFormat.h"

// A value not listed adds no bit: 48000 Hz, 16-bit stereo gives only SOUNDKEY_STEREO and
// SOUNDKEY_16BIT.
uint32_t SoundKeyBits(uint32_t channels, uint32_t samplesPerSecond, uint32_t bitsPerSample)
{
	uint32_t key = 0;
	if (channels == 1)
		key |= SOUNDKEY_MONO;
	else if (channels == 2)
		key |= SOUNDKEY_STEREO;
	if (samplesPerSecond == 44100)
		key |= SOUNDKEY_44KHZ;
	else if (samplesPerSecond == 22050)
		key |= SOUNDKEY_22KHZ;
	else if (samplesPerSecond == 11025)
		key |= SOUNDKEY_11KHZ;
	if (bitsPerSample == 16)
		key |= SOUNDKEY_16BIT;
	else if (bitsPerSample == 8)
		key |= SOUNDKEY_8BIT;
	return key;
}

bool L_SoundSource::Open(const uint8_t* data, uint32_t size, int32_t kind, bool probe)
{
	// Must run before m_kind changes, since Close picks the reader by the old kind.
	Close();
	m_kind = kind;
	if (kind == SOUNDSOURCE_WAVE)
		return m_wave.Open(data, size, probe);
	if (kind == SOUNDSOURCE_OGG)
		return m_ogg.Open(data, size);
	return false;
}

void L_SoundSource::Close()
{
	if (m_kind == SOUNDSOURCE_WAVE)
		m_wave.Close();
	else if (m_kind == SOUNDSOURCE_OGG)
		m_ogg.Close();
}

bool L_SoundSource::Read(void* buffer, uint32_t& bytes)
{
	if (m_kind == SOUNDSOURCE_WAVE)
		return m_wave.Read(buffer, bytes);
	if (m_kind == SOUNDSOURCE_OGG)
		return m_ogg.Read(buffer, bytes);
	bytes = 0;
	return false;
}

void L_SoundSource::Rewind()
{
	if (m_kind == SOUNDSOURCE_WAVE)
		m_wave.Rewind();
	else if (m_kind == SOUNDSOURCE_OGG)
		m_ogg.Rewind();
}

uint32_t L_SoundSource::SeekToTime(float seconds)
{
	if (m_kind == SOUNDSOURCE_WAVE)
		return m_wave.SeekToTime(seconds);
	if (m_kind == SOUNDSOURCE_OGG)
		return m_ogg.SeekToTime(seconds);
	return 0;
}

float L_SoundSource::Length()
{
	if (m_kind == SOUNDSOURCE_WAVE)
		return m_wave.Length();
	if (m_kind == SOUNDSOURCE_OGG)
		return m_ogg.Length();
	return 0.0f;
}

bool L_SoundSource::Probe(uint32_t& key, int32_t& kind, const uint8_t* data, uint32_t size)
{
	kind = SOUNDSOURCE_NONE;
	// Old format bits go first, so a request can be probed again without mixing two formats.
	key &= SOUNDKEY_CALLERBITS;
	L_WaveReader wave;
	if (wave.Open(data, size, true))
	{
		key |= wave.FormatKeyBits();
		kind = SOUNDSOURCE_WAVE;
		return true;
	}
	L_OggReader ogg;
	if (ogg.Open(data, size))
	{
		key |= ogg.FormatKeyBits();
		kind = SOUNDSOURCE_OGG;
		return true;
	}
	return false;
}
