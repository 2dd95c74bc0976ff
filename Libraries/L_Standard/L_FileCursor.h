// Reads many small records straight from a file's own bytes (its disk buffer or memory block,
// lent by L_File::Peek): a record costs a bounds check and a copy rather than a call, and a
// reader can check each count against what is left without asking the file. While a cursor
// reads, the file's position stays where the cursor's window began: Release (or the cursor's
// end) moves it past every byte taken, and only then may anything else read the file.
#pragma once

#include "L_File.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class L_FileCursor
{
public:
	explicit L_FileCursor(L_File& file);
	~L_FileCursor() { Release(); }
	L_FileCursor(const L_FileCursor&) = delete;
	L_FileCursor& operator=(const L_FileCursor&) = delete;

	// The next bytes in one piece, at most L_File::BufferSize of them; null when the file holds
	// fewer, and then nothing is taken. Valid until the next call on the cursor.
	const uint8_t* Take(size_t bytes);
	// count items of size bytes copied out, any number of them; false when the file holds
	// fewer (or on a read error), and then what was copied is undefined.
	bool Read(void* destination, size_t size, size_t count);
	bool ReadU32(uint32_t& value) { return Read(&value, sizeof value, 1); }
	// What is left of the file after the bytes taken.
	uint64_t GetRemaining() const { return m_remaining - Taken(); }
	// True when count items of bytesEach bytes fit in what is left.
	bool Holds(uint64_t count, uint64_t bytesEach) const { return bytesEach == 0 || count <= GetRemaining() / bytesEach; }
	// Moves the file's position past every byte taken and hands the file back; the cursor can go
	// on reading afterwards. False when the file could not move there.
	bool Release();

private:
	bool Refill(size_t bytes);
	bool ReadSlow(uint8_t* destination, size_t bytes);
	size_t Taken() const { return size_t(m_at - m_window); }

	L_File& m_file;
	// The bytes lent by the file: m_window is at the file's position, m_at the next byte to take.
	const uint8_t* m_window = nullptr;
	const uint8_t* m_at = nullptr;
	const uint8_t* m_end = nullptr;
	uint64_t m_remaining = 0; // of the file, from m_window on
};

inline const uint8_t* L_FileCursor::Take(size_t bytes)
{
	if (size_t(m_end - m_at) < bytes && !Refill(bytes))
		return nullptr;
	const uint8_t* taken = m_at;
	m_at += bytes;
	return taken;
}

inline bool L_FileCursor::Read(void* destination, size_t size, size_t count)
{
	size_t bytes = 0;
	if (__builtin_mul_overflow(size, count, &bytes))
		return false;
	if (bytes == 0)
		return true;
	if (destination == nullptr)
		return false;
	if (bytes <= size_t(m_end - m_at))
	{
		std::memcpy(destination, m_at, bytes);
		m_at += bytes;
		return true;
	}
	return ReadSlow(static_cast<uint8_t*>(destination), bytes);
}
