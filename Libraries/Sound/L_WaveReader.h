// Reads a RIFF WAVE image held in memory as PCM: PCM data is copied out as it stands, Microsoft
// ADPCM is decoded block by block. The image belongs to the caller and must outlive the reader.
#pragma once

#include "L_MsAdpcm.h"

#include <cstdint>

struct L_WaveFormat
{
	uint16_t formatTag = 0;
	uint16_t channels = 0;
	uint32_t samplesPerSecond = 0;
	uint32_t averageBytesPerSecond = 0;
	uint16_t blockAlign = 0;
	uint16_t bitsPerSample = 0;
};

class L_WaveReader
{
public:
	static constexpr uint16_t FormatPcm = 1;
	static constexpr uint16_t FormatMsAdpcm = 2;

	// Life cycle. Open fails on anything but a well-formed PCM or Microsoft ADPCM image; a probe
	// only reads the format.
	bool Open(const uint8_t* data, uint32_t size, bool probe);
	void Close();
	bool IsOpen() const { return m_state == 0; }

	// Streaming. Read fills up to bytes and sets it to what was delivered; true at the end.
	bool Read(void* buffer, uint32_t& bytes);
	void Rewind();
	uint32_t SeekToTime(float seconds); // the decoded byte offset play resumes at

	// Queries.
	float Length() const { return m_length; }
	const L_WaveFormat& Format() const { return m_format; }
	uint32_t FormatKeyBits() const;

private:
	bool ReadFormat(const uint8_t* body, uint32_t size);
	bool Prepare(bool hasFact);

	int32_t m_state = -1; // -1 invalid, 0 open over memory
	const uint8_t* m_image = nullptr;
	uint32_t m_size = 0;
	uint32_t m_readOffset = 0;
	L_WaveFormat m_format;
	L_MsAdpcmFormat m_adpcm;
	uint32_t m_factSamples = 0;
	uint32_t m_dataOffset = 0;
	uint32_t m_dataSize = 0;
	uint32_t m_decodedSize = 0;
	uint32_t m_decodedCount = 0;
	float m_ratio = 1.0f;
	float m_length = 0.0f;
	bool m_decode = false;
};
