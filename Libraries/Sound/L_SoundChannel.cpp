/*
 * Streams bytes into a mixer buffer used as a ring. Both write methods lock a span at writeCursor,
 * fill its one or two parts and move the cursor on. Neither compares it with the play cursor, so
 * the caller must pace its writes. Without a buffer, writes fail and the controls do nothing.
 */
#include "L_SoundChannel.h"

#include <algorithm>
#include <cstring>

bool L_SoundChannel::Play()
{
	return buffer != nullptr && buffer->Play(true);
}

void L_SoundChannel::Stop()
{
	if (buffer != nullptr)
		buffer->Stop();
}

void L_SoundChannel::Rewind()
{
	if (buffer != nullptr)
		buffer->SetCurrentPosition(0);
	// Both cursors go back together, so the next write lands where playing starts.
	writeCursor = 0;
}

uint32_t L_SoundChannel::PlayCursor() const
{
	return buffer != nullptr ? buffer->GetCurrentPosition() : 0;
}

bool L_SoundChannel::Write(const void* data, uint32_t bytes)
{
	if (buffer == nullptr || bytes > bufferSize)
		return false;
	if (bytes == 0)
		return true;
	void* part1 = nullptr;
	void* part2 = nullptr;
	uint32_t size1 = 0, size2 = 0;
	// A span past the end comes back in two parts: 1000 bytes at 32000 in a ring of 32768 are 768
	// there and 232 at the start, and the cursor ends at 232.
	if (!buffer->Lock(writeCursor, bytes, &part1, &size1, &part2, &size2))
		return false;
	std::memcpy(part1, data, size1);
	if (size2 > 0)
		std::memcpy(part2, static_cast<const uint8_t*>(data) + size1, size2);
	buffer->Unlock();
	writeCursor = (writeCursor + bytes) % bufferSize;
	return true;
}

bool L_SoundChannel::WriteSilence(uint32_t bytes)
{
	if (buffer == nullptr || bytes > bufferSize)
		return false;
	if (bytes == 0)
		return true;
	// 8-bit PCM is unsigned, with its middle at 0x80; 16-bit is signed around 0.
	const uint8_t fill = format.bitsPerSample == 8 ? 0x80 : 0;
	void* part1 = nullptr;
	void* part2 = nullptr;
	uint32_t size1 = 0, size2 = 0;
	if (!buffer->Lock(writeCursor, bytes, &part1, &size1, &part2, &size2))
		return false;
	std::memset(part1, fill, size1);
	if (size2 > 0)
		std::memset(part2, fill, size2);
	buffer->Unlock();
	writeCursor = (writeCursor + bytes) % bufferSize;
	return true;
}

void L_SoundChannel::SetVolume(int32_t hundredths)
{
	if (buffer != nullptr)
		buffer->SetVolume(std::clamp(hundredths, PcmBuffer::VolumeMinimum, PcmBuffer::VolumeMaximum));
}

void L_SoundChannel::SetPan(int32_t hundredths)
{
	if (buffer != nullptr)
		buffer->SetPan(std::clamp(hundredths, PcmBuffer::PanLeft, PcmBuffer::PanRight));
}
