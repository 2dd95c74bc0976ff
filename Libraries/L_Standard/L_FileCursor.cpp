#include "L_FileCursor.h"

L_FileCursor::L_FileCursor(L_File& file) : m_file(file)
{
	if (!m_file.GetRemaining(m_remaining))
		m_remaining = 0;
}

bool L_FileCursor::Release()
{
	const size_t taken = Taken();
	m_window = m_at = m_end = nullptr;
	if (taken == 0)
		return true;
	m_remaining -= taken;
	return m_file.Skip(int64_t(taken));
}

bool L_FileCursor::Refill(size_t bytes)
{
	if (!Release())
		return false;
	// A whole buffer at a time, so that records that follow each other cost one refill a buffer.
	const uint8_t* data = nullptr;
	size_t available = 0;
	if (!m_file.Peek(bytes > L_File::BufferSize ? bytes : L_File::BufferSize, data, available) || data == nullptr)
		return false;
	m_window = m_at = data;
	m_end = data + available;
	return available >= bytes;
}

bool L_FileCursor::ReadSlow(uint8_t* destination, size_t bytes)
{
	if (bytes > GetRemaining())
		return false;
	if (bytes <= L_File::BufferSize)
	{
		const uint8_t* source = Take(bytes);
		if (source == nullptr)
			return false;
		std::memcpy(destination, source, bytes);
		return true;
	}
	// A long run: what the window holds, then the rest straight from the file, which moves a
	// read of a buffer or more without a copy through its buffer.
	const size_t head = size_t(m_end - m_at);
	if (head != 0)
		std::memcpy(destination, m_at, head);
	m_at = m_end;
	if (!Release())
		return false;
	if (!m_file.Read(destination + head, 1, bytes - head))
	{
		if (!m_file.GetRemaining(m_remaining))
			m_remaining = 0;
		return false;
	}
	m_remaining -= bytes - head;
	return true;
}
