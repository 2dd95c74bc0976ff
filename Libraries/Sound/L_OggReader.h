// Reads an Ogg Vorbis stream held in memory as 16-bit little-endian PCM through libvorbisfile,
// with our own callbacks over the memory image. The image belongs to the caller.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>

class L_OggReader
{
public:
	L_OggReader() = default;
	~L_OggReader() { Close(); }
	L_OggReader(const L_OggReader&) = delete;
	L_OggReader& operator=(const L_OggReader&) = delete;

	// Life cycle.
	bool Open(const uint8_t* data, uint32_t size);
	void Close();
	bool IsOpen() const { return m_state == 0; }

	// Streaming. Read fills up to bytes and sets it to what was delivered; true at the end (a
	// hole or an error in the stream ends it too).
	bool Read(void* buffer, uint32_t& bytes);
	void Rewind();
	uint32_t SeekToTime(float seconds);

	// Queries.
	float Length();
	uint32_t Channels() const { return m_channels; }
	uint32_t Rate() const { return m_rate; }
	uint32_t FormatKeyBits() const;

private:
	static size_t ReadCallback(void* buffer, size_t size, size_t count, void* source);
	static int SeekCallback(void* source, ogg_int64_t offset, int whence);
	static int CloseCallback(void* source);
	static long TellCallback(void* source);

	int32_t m_state = -1; // -1 invalid, 0 open over memory
	const uint8_t* m_image = nullptr;
	uint32_t m_size = 0;
	uint32_t m_position = 0;
	OggVorbis_File m_file = {};
	uint32_t m_channels = 0;
	uint32_t m_rate = 0;
};
