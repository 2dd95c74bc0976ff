/*
 * Records the mixer's output as a PCM WAVE file. Open writes a header with a data size of zero,
 * each Advance mixes some frames and appends them, and Close goes back to write the header again
 * with the real size. A failed write is remembered in m_failed, so that later Advance calls and
 * Close report it too.
 */
#include "WavFilePcmSink.h"

#include <cstring>

namespace
{
constexpr uint32_t HeaderBytes = 44;

void PutU32(uint8_t* at, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		at[i] = uint8_t(value >> (8 * i));
}

void PutU16(uint8_t* at, uint16_t value)
{
	at[0] = uint8_t(value);
	at[1] = uint8_t(value >> 8);
}
}

bool WavFilePcmSink::Open(const char* path)
{
	// Finishes a recording that is still open, so its header gets its sizes and its file handle is
	// not leaked.
	Close();
	m_file = std::fopen(path, "wb");
	if (m_file == nullptr)
		return false;
	m_dataBytes = 0;
	m_failed = false;
	// Besides reserving the space, this leaves the file position at byte 44, where the first
	// samples go.
	return WriteHeader(0);
}

bool WavFilePcmSink::WriteHeader(uint32_t dataBytes)
{
	const uint16_t blockAlign = PcmMixer::OutputChannels * 2;
	uint8_t header[HeaderBytes];
	std::memcpy(header, "RIFF", 4);
	// The RIFF size leaves out the first 8 bytes of the file: 4 bytes of samples give 36 + 4 = 40.
	PutU32(header + 4, HeaderBytes - 8 + dataBytes);
	std::memcpy(header + 8, "WAVEfmt ", 8);
	PutU32(header + 16, 16);
	PutU16(header + 20, 1);
	PutU16(header + 22, PcmMixer::OutputChannels);
	PutU32(header + 24, PcmMixer::OutputRate);
	// Bytes per second: 44100 frames of 4 bytes make 176400.
	PutU32(header + 28, PcmMixer::OutputRate * blockAlign);
	PutU16(header + 32, blockAlign);
	PutU16(header + 34, 16);
	std::memcpy(header + 36, "data", 4);
	PutU32(header + 40, dataBytes);
	return std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, HeaderBytes, m_file) == HeaderBytes;
}

bool WavFilePcmSink::Advance(uint32_t frames)
{
	if (m_file == nullptr)
		return false;
	m_scratch.resize(size_t(frames) * PcmMixer::OutputChannels);
	m_mixer.Mix(m_scratch.data(), frames);
	// The file is little-endian, like the machine.
	const size_t bytes = m_scratch.size() * sizeof(int16_t);
	if (std::fwrite(m_scratch.data(), 1, bytes, m_file) != bytes)
		m_failed = true;
	m_dataBytes += uint32_t(bytes);
	return !m_failed;
}

bool WavFilePcmSink::Close()
{
	if (m_file == nullptr)
		return false;
	bool ok = !m_failed && WriteHeader(m_dataBytes);
	// fclose stands first in the condition so that it runs even when ok is already false.
	ok = std::fclose(m_file) == 0 && ok;
	m_file = nullptr;
	return ok;
}
