/*
 * Makes sound files in memory from interleaved 16-bit samples, and decodes them again through
 * libsndfile. A caller generates a signal, passes it to one of the three encoders and hands the
 * returned bytes to WriteFile. The PCM writer lays out the RIFF chunks byte by byte, the ADPCM
 * writer and the decoder let libsndfile work on a MemoryFile through callbacks, and the Vorbis
 * writer drives libvorbis and libogg directly. The signal depends on its seed, and the Ogg serial
 * number is fixed, so equal arguments are meant to give equal files.
 */
#include "SoundFixtures.h"

#include "L_UserFiles.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
void PutU16(SoundBytes& out, uint32_t value)
{
	// RIFF numbers are little-endian, so the low byte goes first; bits above the sixteenth are
	// dropped.
	out.push_back(uint8_t(value));
	out.push_back(uint8_t(value >> 8));
}

void PutU32(SoundBytes& out, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(value >> (8 * i)));
}

void PutTag(SoundBytes& out, const char* tag)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(tag[i]));
}

// libsndfile's virtual I/O over a byte vector.
struct MemoryFile
{
	// libsndfile holds a raw pointer to this object between open and close, so it must outlive the
	// SNDFILE.
	SoundBytes bytes;
	sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user)
{
	return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
	// SEEK_SET needs no branch, as the offset is then already the position. A position past the
	// end is accepted: a read there returns 0, and a write fills the gap with zeros.
	MemoryFile* file = static_cast<MemoryFile*>(user);
	sf_count_t position = offset;
	if (whence == SEEK_CUR)
		position = file->position + offset;
	else if (whence == SEEK_END)
		position = sf_count_t(file->bytes.size()) + offset;
	if (position < 0)
		return -1;
	file->position = position;
	return position;
}

sf_count_t MemoryRead(void* data, sf_count_t count, void* user)
{
	MemoryFile* file = static_cast<MemoryFile*>(user);
	const sf_count_t size = sf_count_t(file->bytes.size());
	if (file->position >= size)
		return 0;
	// A read that crosses the end is shortened to what is left, and the returned count tells
	// libsndfile so.
	if (count > size - file->position)
		count = size - file->position;
	std::memcpy(data, file->bytes.data() + file->position, size_t(count));
	file->position += count;
	return count;
}

sf_count_t MemoryWrite(const void* data, sf_count_t count, void* user)
{
	// The vector grows only when the write passes its end. Bytes before that are overwritten in
	// place, which lets libsndfile seek back and complete the header once the length is known.
	MemoryFile* file = static_cast<MemoryFile*>(user);
	if (size_t(file->position + count) > file->bytes.size())
		file->bytes.resize(size_t(file->position + count));
	std::memcpy(file->bytes.data() + file->position, data, size_t(count));
	file->position += count;
	return count;
}

sf_count_t MemoryTell(void* user)
{
	return static_cast<MemoryFile*>(user)->position;
}

SF_VIRTUAL_IO MemoryIo()
{
	// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
	return SF_VIRTUAL_IO{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
}
}

std::vector<int16_t> MakeTestSignal(uint32_t frames, uint32_t channels, uint32_t rate, uint32_t seed)
{
	std::mt19937 random(seed);
	std::uniform_int_distribution<int> noise(-600, 600);
	std::vector<int16_t> samples(size_t(frames) * channels);
	const double pi = 3.14159265358979323846;
	for (uint32_t i = 0; i < frames; ++i)
	{
		const double t = double(i) / rate;
		for (uint32_t c = 0; c < channels; ++c)
		{
			// The first tone rises by 110 Hz with each channel, 440 then 550, so channels can be
			// told apart. The peak is at most 9000 + 6000 + 600 = 15600, well inside the 16-bit
			// range.
			const double tone = 9000.0 * std::sin(2 * pi * (440.0 + 110.0 * c) * t) + 6000.0 * std::sin(2 * pi * 1375.0 * t);
			samples[size_t(i) * channels + c] = int16_t(tone + noise(random));
		}
	}
	return samples;
}

SoundBytes WriteWavePcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t bits)
{
	const uint32_t blockAlign = channels * bits / 8;
	const uint32_t dataBytes = uint32_t(samples.size()) * bits / 8;
	SoundBytes out;
	PutTag(out, "RIFF");
	// The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk, 8 for
	// the data header, then the data and its pad byte. Three mono 8-bit samples give 4 + 24 + 8 +
	// 3 + 1 = 40, in a file of 48 bytes.
	PutU32(out, 4 + 24 + 8 + dataBytes + (dataBytes & 1));
	PutTag(out, "WAVE");
	PutTag(out, "fmt ");
	PutU32(out, 16);
	PutU16(out, 1);
	PutU16(out, channels);
	PutU32(out, rate);
	PutU32(out, rate * blockAlign);
	PutU16(out, blockAlign);
	PutU16(out, bits);
	PutTag(out, "data");
	PutU32(out, dataBytes);
	for (int16_t sample : samples)
	{
		// WAVE stores 8-bit samples unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767
		// becomes 255.
		if (bits == 8)
			out.push_back(uint8_t((sample >> 8) + 128));
		else
			PutU16(out, uint16_t(sample));
	}
	// Chunks start on even offsets, so odd data gets a pad byte that the data chunk's own size
	// does not count.
	if (dataBytes & 1)
		out.push_back(0);
	return out;
}

SoundBytes WriteWaveMsAdpcm(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate)
{
	MemoryFile file;
	SF_VIRTUAL_IO io = MemoryIo();
	SF_INFO info{};
	info.samplerate = int(rate);
	info.channels = int(channels);
	info.format = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
	SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
	if (sound == nullptr)
		return {};
	const sf_count_t frames = sf_count_t(samples.size() / channels);
	const bool written = sf_writef_short(sound, samples.data(), frames) == frames;
	// Closing writes out the last block and the final header, so the bytes are complete only after
	// this call.
	sf_close(sound);
	return written ? file.bytes : SoundBytes();
}

std::vector<int16_t> DecodeWithSndfile(const SoundBytes& bytes, uint32_t* channels)
{
	MemoryFile file;
	file.bytes = bytes;
	SF_VIRTUAL_IO io = MemoryIo();
	// When reading, libsndfile expects a zeroed format field and fills in the structure from the
	// file.
	SF_INFO info{};
	SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
	if (sound == nullptr)
		return {};
	std::vector<int16_t> samples(size_t(info.frames) * size_t(info.channels));
	const sf_count_t got = sf_readf_short(sound, samples.data(), info.frames);
	sf_close(sound);
	// Fewer frames than the header announced may be decoded; the unused tail is cut off.
	samples.resize(size_t(got) * size_t(info.channels));
	if (channels != nullptr)
		*channels = uint32_t(info.channels);
	return samples;
}

SoundBytes WriteOggVorbis(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, float quality)
{
	vorbis_info info;
	vorbis_info_init(&info);
	if (vorbis_encode_init_vbr(&info, long(channels), long(rate), quality) != 0)
	{
		vorbis_info_clear(&info);
		return {};
	}
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	vorbis_dsp_state dsp;
	vorbis_block block;
	vorbis_analysis_init(&dsp, &info);
	vorbis_block_init(&dsp, &block);
	ogg_stream_state stream;
	ogg_stream_init(&stream, 1); // a fixed serial number keeps the output deterministic

	SoundBytes out;
	ogg_page page;
	// A page points into memory owned by the stream, so its bytes are copied before the next
	// libogg call.
	auto appendPage = [&]
	{
		out.insert(out.end(), page.header, page.header + page.header_len);
		out.insert(out.end(), page.body, page.body + page.body_len);
	};
	ogg_packet header, commentHeader, codeHeader;
	vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &commentHeader);
	ogg_stream_packetin(&stream, &codeHeader);
	// Flushing forces the three header packets out, so that audio begins on a fresh page as Vorbis
	// requires.
	while (ogg_stream_flush(&stream, &page) != 0)
		appendPage();

	const size_t frames = samples.size() / channels;
	const size_t chunk = 4096;
	size_t done = 0;
	bool finished = false;
	while (!finished)
	{
		// 10000 frames go in as 4096, 4096 and 1808; the next count is 0, which tells the encoder
		// that the stream has ended. Empty input reaches that step at once.
		const size_t count = std::min(chunk, frames - done);
		if (count == 0)
			vorbis_analysis_wrote(&dsp, 0);
		else
		{
			float** buffer = vorbis_analysis_buffer(&dsp, int(count));
			// libvorbis takes one float array per channel in -1 to 1, so the interleaved samples
			// are split and scaled here.
			for (size_t i = 0; i < count; ++i)
				for (uint32_t c = 0; c < channels; ++c)
					buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
			vorbis_analysis_wrote(&dsp, int(count));
			done += count;
		}
		while (vorbis_analysis_blockout(&dsp, &block) == 1)
		{
			// No packet is taken here because the bitrate manager hands the packets out below.
			vorbis_analysis(&block, nullptr);
			vorbis_bitrate_addblock(&block);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
			{
				ogg_stream_packetin(&stream, &packet);
				while (ogg_stream_pageout(&stream, &page) != 0)
				{
					appendPage();
					if (ogg_page_eos(&page))
						finished = true;
				}
			}
		}
		if (count == 0)
			finished = true;
	}
	while (ogg_stream_flush(&stream, &page) != 0)
		appendPage();

	// The state is released in reverse order of dependence: the block and the encoder refer to
	// info, which therefore goes last.
	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return out;
}

bool WriteFile(const std::string& path, const SoundBytes& bytes, std::string* failure)
{
	std::string reason;
	const bool saved = SaveUserFile(path.c_str(), bytes.data(), bytes.size(), reason);
	// On success, failure keeps whatever text the caller had put there.
	if (!saved && failure != nullptr)
		*failure = reason;
	return saved;
}
