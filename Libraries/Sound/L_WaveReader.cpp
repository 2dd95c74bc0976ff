/*
 * Walks the chunks of a RIFF WAVE image and streams its sound as PCM. Open collects the format,
 * the sample count and the data range, then Prepare fixes the length and the decode settings; a
 * probe stops short of that. Read and SeekToTime share the read offset into the image and, for
 * ADPCM, a count of decoded bytes that decides where the sound ends, so the two must move
 * together. A failed Open leaves the reader closed, and a closed reader delivers nothing.
 */
#include "L_WaveReader.h"

#include "L_SoundFormat.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t ChunkHeaderBytes = 8;
constexpr uint32_t PcmFormatBytes = 16;
constexpr uint32_t AdpcmFormatBytes = 22; // 18 of the extended format, then samples per block and the count

// Built byte by byte because RIFF is little-endian and a field may sit at an odd address: 0x44
// 0xAC gives 0xAC44, or 44100.
uint16_t ReadU16(const uint8_t* at)
{
	return uint16_t(at[0] | (at[1] << 8));
}

uint32_t ReadU32(const uint8_t* at)
{
	return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}
}

// Chunks may come in any order, so whatever needs more than one of them waits until the walk is
// over. A repeated chunk replaces the earlier one. After a probe Length is still 0 and decoding is
// off.
bool L_WaveReader::Open(const uint8_t* data, uint32_t size, bool probe)
{
	Close();
	if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
		return false;
	m_image = data;
	m_size = size;
	// A RIFF size that claims more than the image holds is cut to the image.
	const uint64_t riffEnd = uint64_t(ReadU32(data + 4)) + 8;
	const uint32_t end = riffEnd < size ? uint32_t(riffEnd) : size;

	bool hasFormat = false, hasData = false, hasFact = false;
	uint32_t offset = 12;
	while (offset + ChunkHeaderBytes <= end)
	{
		const uint8_t* header = data + offset;
		const uint32_t chunkSize = ReadU32(header + 4);
		const uint32_t body = offset + ChunkHeaderBytes;
		// The loop condition keeps body at or below end, so this subtraction cannot wrap, whereas
		// body + chunkSize could with a huge size field.
		if (chunkSize > end - body)
		{
			Close();
			return false;
		}
		if (std::memcmp(header, "fmt ", 4) == 0)
		{
			if (!ReadFormat(data + body, chunkSize))
			{
				Close();
				return false;
			}
			hasFormat = true;
		}
		else if (std::memcmp(header, "fact", 4) == 0 && chunkSize >= 4)
		{
			m_factSamples = ReadU32(data + body);
			hasFact = true;
		}
		else if (std::memcmp(header, "data", 4) == 0)
		{
			m_dataOffset = body;
			m_dataSize = chunkSize;
			hasData = true;
		}
		// Chunks of odd size are followed by a pad byte.
		offset = body + chunkSize + (chunkSize & 1);
	}
	if (!hasFormat || !hasData)
	{
		Close();
		return false;
	}
	m_state = 0;
	if (!probe && !Prepare(hasFact))
	{
		Close();
		return false;
	}
	Rewind();
	return true;
}

bool L_WaveReader::ReadFormat(const uint8_t* body, uint32_t size)
{
	if (size < PcmFormatBytes)
		return false;
	m_format.formatTag = ReadU16(body);
	m_format.channels = ReadU16(body + 2);
	m_format.samplesPerSecond = ReadU32(body + 4);
	m_format.averageBytesPerSecond = ReadU32(body + 8);
	m_format.blockAlign = ReadU16(body + 12);
	m_format.bitsPerSample = ReadU16(body + 14);
	// These fields are divisors later on: the length, the frame rounding and the sample count
	// would otherwise divide by zero.
	if (m_format.channels == 0 || m_format.samplesPerSecond == 0 || m_format.averageBytesPerSecond == 0 || m_format.blockAlign == 0)
		return false;
	if (m_format.formatTag == FormatPcm)
		return true;
	// Anything else but Microsoft ADPCM would only play as noise.
	if (m_format.formatTag != FormatMsAdpcm || m_format.bitsPerSample != 4 || size < AdpcmFormatBytes)
		return false;
	m_adpcm.channels = m_format.channels;
	m_adpcm.blockAlign = m_format.blockAlign;
	m_adpcm.samplesPerBlock = ReadU16(body + 18);
	m_adpcm.coefficientCount = ReadU16(body + 20);
	// Each coefficient pair takes 4 bytes. The size test above has already ensured at least 22
	// bytes, so the subtraction cannot wrap.
	if (m_adpcm.coefficientCount > L_MsAdpcmFormat::MaxCoefficients || size - AdpcmFormatBytes < m_adpcm.coefficientCount * 4u)
		return false;
	for (uint32_t i = 0; i < m_adpcm.coefficientCount; ++i)
	{
		m_adpcm.coefficients[i][0] = int16_t(ReadU16(body + AdpcmFormatBytes + 4 * i));
		m_adpcm.coefficients[i][1] = int16_t(ReadU16(body + AdpcmFormatBytes + 4 * i + 2));
	}
	return m_adpcm.IsValid();
}

bool L_WaveReader::Prepare(bool hasFact)
{
	if (m_format.formatTag == FormatPcm)
	{
		// Only whole frames are played: a part of one at the end would shift every frame after
		// it, so a looping sound would play its later passes as noise.
		m_dataSize -= m_dataSize % m_format.blockAlign;
		m_ratio = 1.0f;
		m_length = float(m_dataSize) / float(m_format.averageBytesPerSecond);
		return true;
	}
	if (!hasFact)
	{
		// Without a sample count the blocks themselves say how long the sound is.
		const uint32_t blocks = m_dataSize / m_adpcm.blockAlign;
		const uint32_t rest = m_dataSize % m_adpcm.blockAlign;
		uint64_t samples = uint64_t(blocks) * m_adpcm.samplesPerBlock;
		// A short last block still counts if its header is complete: the header gives 2 samples
		// per channel and each further byte two more, shared among the channels. Mono with 10
		// bytes after the header adds 2 + 20 = 22.
		if (rest >= m_adpcm.HeaderBytes())
			samples += 2 + (rest - m_adpcm.HeaderBytes()) * 2 / m_adpcm.channels;
		m_factSamples = samples > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(samples);
	}
	// One encoded byte holds two 4-bit samples, which become four bytes of 16-bit PCM.
	m_ratio = 4.0f;
	const uint64_t decoded = uint64_t(m_factSamples) * 2 * m_format.channels;
	m_decodedSize = decoded > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(decoded);
	m_decode = true;
	m_length = float(m_factSamples) / float(m_format.samplesPerSecond);
	return true;
}

void L_WaveReader::Close()
{
	*this = L_WaveReader();
}

void L_WaveReader::Rewind()
{
	m_readOffset = m_dataOffset;
	m_decodedCount = 0;
}

bool L_WaveReader::Read(void* buffer, uint32_t& bytes)
{
	if (m_state != 0 || buffer == nullptr)
	{
		bytes = 0;
		return false;
	}
	const uint32_t wanted = bytes;
	uint32_t compressed = wanted;
	if (m_decode)
	{
		compressed = uint32_t(float(wanted) / m_ratio);
		// Only whole blocks are requested: 4096 bytes wanted is 1024 encoded, cut to 900 with
		// blocks of 300. A buffer under four times the block size therefore gets zero bytes and
		// false, which does not mean the end.
		compressed -= compressed % m_format.blockAlign;
		if (compressed == 0)
		{
			bytes = 0;
			return false;
		}
	}
	const uint32_t dataEnd = m_dataOffset + m_dataSize;
	bool end = false;
	// Equality counts as the end, so the last bytes and the end arrive in the same call. Further
	// calls give zero bytes and true until a rewind or seek.
	if (compressed >= dataEnd - m_readOffset)
	{
		compressed = dataEnd - m_readOffset;
		end = true;
	}
	if (compressed == 0)
	{
		bytes = 0;
		return end;
	}
	if (!m_decode)
	{
		std::memcpy(buffer, m_image + m_readOffset, compressed);
		m_readOffset += compressed;
		bytes = compressed;
		return end;
	}

	const uint32_t frameBytes = 2u * m_format.channels;
	int16_t* out = static_cast<int16_t*>(buffer);
	uint32_t delivered = 0;
	while (compressed > 0)
	{
		const uint32_t blockBytes = compressed < m_format.blockAlign ? compressed : m_format.blockAlign;
		const uint32_t frames = DecodeMsAdpcmBlock(m_adpcm, m_image + m_readOffset, blockBytes, out + delivered / 2, (wanted - delivered) / frameBytes);
		m_readOffset += blockBytes;
		compressed -= blockBytes;
		if (frames == 0)
		{
			// A damaged block ends the sound rather than play noise.
			m_readOffset = dataEnd;
			end = true;
			break;
		}
		delivered += frames * frameBytes;
	}
	m_decodedCount += delivered;
	// With 1000 bytes in the sound, a count that reaches 1200 takes 200 off this delivery.
	if (m_decodedCount >= m_decodedSize)
	{
		// Blocks decode to whole blocks of samples; the sample count says where the sound ends.
		delivered -= m_decodedCount - m_decodedSize;
		m_decodedCount = m_decodedSize;
		end = true;
	}
	bytes = delivered;
	return end;
}

uint32_t L_WaveReader::SeekToTime(float seconds)
{
	if (m_state != 0)
		return 0;
	const double wanted = std::isfinite(seconds) && seconds > 0.0f ? double(m_format.averageBytesPerSecond) * seconds : 0.0;
	// Compared as double before the cast, so a time past the end stops at the data size. Rounding
	// down to a block then keeps PCM on a whole frame and ADPCM on a block header.
	uint32_t offset = wanted < double(m_dataSize) ? uint32_t(wanted) : m_dataSize;
	offset -= offset % m_format.blockAlign;
	m_readOffset = m_dataOffset + offset;
	if (m_decode)
	{
		// Read trims the end by this count, so it has to match the blocks skipped, or the sound
		// would stop too early or run into padding.
		const uint64_t decoded = uint64_t(offset / m_format.blockAlign) * m_adpcm.samplesPerBlock * 2 * m_format.channels;
		m_decodedCount = decoded < m_decodedSize ? uint32_t(decoded) : m_decodedSize;
	}
	return uint32_t(double(offset) * m_ratio);
}

uint32_t L_WaveReader::FormatKeyBits() const
{
	// Microsoft ADPCM plays as 16-bit.
	return SoundKeyBits(m_format.channels, m_format.samplesPerSecond, m_format.bitsPerSample == 4 ? 16 : m_format.bitsPerSample);
}
