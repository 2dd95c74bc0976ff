/*
 * Lets libvorbisfile decode from a memory image by giving it file-like callbacks that move
 * m_position through the image. Open hands the library this object as its data source, so the
 * reader must stay where it is while open, and the image must outlive it. m_state tells whether
 * m_file holds anything to clear, and the streaming calls do nothing unless it is 0.
 */
#include "L_OggReader.h"

#include "L_SoundFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

bool L_OggReader::Open(const uint8_t* data, uint32_t size)
{
	Close();
	if (data == nullptr || size == 0)
		return false;
	m_image = data;
	m_size = size;
	m_position = 0;
	const ov_callbacks callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
	// m_state is still -1 here, so Close will not clear m_file; libvorbisfile has already cleaned
	// up after a failed open.
	if (ov_open_callbacks(this, &m_file, nullptr, 0, callbacks) != 0)
	{
		m_image = nullptr;
		return false;
	}
	// Set before the format check, so that the Close below clears the decoder.
	m_state = 0;
	const vorbis_info* info = ov_info(&m_file, -1);
	if (info == nullptr || info->channels <= 0 || info->rate <= 0)
	{
		Close();
		return false;
	}
	m_channels = uint32_t(info->channels);
	m_rate = uint32_t(info->rate);
	return true;
}

void L_OggReader::Close()
{
	if (m_state == 0)
		ov_clear(&m_file);
	m_state = -1;
	m_image = nullptr;
	m_size = 0;
	m_position = 0;
	m_channels = 0;
	m_rate = 0;
}

bool L_OggReader::Read(void* buffer, uint32_t& bytes)
{
	const uint32_t wanted = bytes;
	bytes = 0;
	if (m_state != 0 || wanted == 0 || buffer == nullptr)
		return false;
	char* out = static_cast<char*>(buffer);
	while (bytes < wanted)
	{
		// The arguments ask for little-endian, 2-byte, signed samples. One call may deliver far
		// less than asked, hence the loop; on an early end, bytes still counts what was already
		// decoded.
		const long got = ov_read(&m_file, out + bytes, int(wanted - bytes), 0, 2, 1, nullptr);
		if (got <= 0)
			return true;
		bytes += uint32_t(got);
	}
	return false;
}

void L_OggReader::Rewind()
{
	if (m_state == 0)
		ov_raw_seek(&m_file, 0);
}

uint32_t L_OggReader::SeekToTime(float seconds)
{
	if (m_state == 0 && std::isfinite(seconds) && seconds >= 0.0f)
		ov_time_seek(&m_file, seconds);
	return 0;
}

float L_OggReader::Length()
{
	if (m_state != 0)
		return 0.0f;
	// A failure comes back as a negative number and is reported as zero length.
	const double total = ov_time_total(&m_file, -1);
	return total > 0.0 ? float(total) : 0.0f;
}

uint32_t L_OggReader::FormatKeyBits() const
{
	// Decoded output is always 16-bit.
	return SoundKeyBits(m_channels, m_rate, 16);
}

size_t L_OggReader::ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
	L_OggReader* reader = static_cast<L_OggReader*>(source);
	// Cannot wrap, because reads and seeks both keep m_position within m_size.
	const size_t left = reader->m_size - reader->m_position;
	size_t bytes = size * count;
	// The product overflowed, so the request surely exceeds what is left.
	if (size != 0 && bytes / size != count)
		bytes = left;
	if (bytes > left)
		bytes = left;
	std::memcpy(buffer, reader->m_image + reader->m_position, bytes);
	reader->m_position += uint32_t(bytes);
	return bytes;
}

int L_OggReader::SeekCallback(void* source, ogg_int64_t offset, int whence)
{
	// Positions are worked out in 64 bits, so an offset from the current place or the end can go
	// below zero and be clamped instead of wrapping.
	L_OggReader* reader = static_cast<L_OggReader*>(source);
	ogg_int64_t position = 0;
	if (whence == SEEK_SET)
		position = offset;
	else if (whence == SEEK_CUR)
		position = ogg_int64_t(reader->m_position) + offset;
	else if (whence == SEEK_END)
		position = ogg_int64_t(reader->m_size) + offset;
	// A seek outside the image stays inside it.
	if (position < 0)
		position = 0;
	if (position > ogg_int64_t(reader->m_size))
		position = reader->m_size;
	reader->m_position = uint32_t(position);
	return 0;
}

int L_OggReader::CloseCallback(void*)
{
	// Nothing to free: the image is the caller's.
	return 0;
}

long L_OggReader::TellCallback(void* source)
{
	return long(static_cast<L_OggReader*>(source)->m_position);
}
