/*
 * Gives one read, write and seek interface over three kinds of storage: a disk descriptor, an
 * archive stream and a memory block, with m_mode choosing the branch. An open closes what was open
 * before and sets m_mode only once it has succeeded, so a failed open leaves the file closed. Disk
 * transfers run through DiskRead and DiskWrite to pread and pwrite, which take an explicit offset,
 * so m_position and not the descriptor's own offset is the file position. The one buffer holds
 * either bytes read ahead or bytes waiting to be written, depending on m_write. Waiting bytes
 * reach the descriptor on a flush, a full buffer, a jump in position, SyncToDisk or Close.
 */
#include "L_File.h"

#include "L_Memory.h"
#include "L_Path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Kept per thread, so counting needs no lock; a call counts on the thread that makes it, whichever
// thread opened the file.
thread_local uint64_t systemCalls = 0;

// Counts one call to the system and passes its result through.
template <typename Result>
Result Counted(Result result)
{
	++systemCalls;
	return result;
}

// size x count without overflow.
bool ByteCount(size_t size, size_t count, size_t& bytes)
{
	return !__builtin_mul_overflow(size, count, &bytes);
}

// Repeats a pread or pwrite until all bytes moved; done counts those that did.
template <typename Transfer>
bool TransferFully(size_t bytes, size_t& done, Transfer transfer)
{
	done = 0;
	while (done < bytes)
	{
		const ssize_t n = Counted(transfer(done));
		// A signal that arrives before any byte moved is no failure, so the same piece is tried
		// again. A result of 0, which pread gives at the end of the file, does stop the loop: of
		// 100 bytes wanted with 60 there, done ends at 60 and the result is false.
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += size_t(n);
	}
	return true;
}

bool ReadFully(int descriptor, uint8_t* destination, size_t bytes, uint64_t offset, size_t& got)
{
	return TransferFully(bytes, got,
		[&](size_t done)
		{ return pread(descriptor, destination + done, bytes - done, off_t(offset + done)); });
}

bool WriteFully(int descriptor, const uint8_t* data, size_t bytes, uint64_t offset)
{
	size_t done = 0;
	return TransferFully(bytes, done,
		[&](size_t at)
		{ return pwrite(descriptor, data + at, bytes - at, off_t(offset + at)); });
}
}

uint64_t L_File::GetSystemCallCount()
{
	return systemCalls;
}

L_File::L_File() = default;

// A failed last flush goes unnoticed here, as the result of Close is dropped; a writer that must
// know calls Close itself first.
L_File::~L_File()
{
	Close();
	delete[] m_buffer;
}

bool L_File::Close()
{
	if (m_mode == ModeClosed)
		return false;
	bool result = true;
	switch (m_mode)
	{
	case ModeDisk:
		// The waiting bytes need the descriptor, so they go out before it is closed.
		if (m_write)
			result = FlushWrites();
		// The close stands first in the condition so that it runs even when the flush failed; the
		// other way round, && would skip it and leak the descriptor.
		result = Counted(close(m_descriptor)) == 0 && result;
		break;
	case ModeArchive:
		if (m_archive != nullptr && m_stream != nullptr)
			m_archive->CloseStream(m_stream);
		break;
	case ModeMemory:
		if (m_ownsBlock)
			FreeMemory(m_block);
		break;
	case ModeClosed:
		break;
	}
	// Every open relies on these resets, since each sets only the fields it needs. Above all
	// m_bufferFill must be 0, or the next disk file would be served bytes of this one. m_buffer
	// itself is kept for reuse until the destructor.
	m_mode = ModeClosed;
	m_write = false;
	m_descriptor = -1;
	m_readSize = 0;
	m_writeThrough = false;
	m_writeFailed = false;
	m_position = 0;
	m_bufferStart = 0;
	m_bufferFill = 0;
	m_archive = nullptr;
	m_stream = nullptr;
	m_block = nullptr;
	m_blockSize = 0;
	m_blockRoom = 0;
	m_ownsBlock = false;
	return result;
}

bool L_File::OpenDisk(const L_String& path)
{
	Close();
	m_name.Copy(path);
	if (path.IsEmpty())
		return false;
	// Only a regular file is read, and nothing else is even opened: a pipe's open waits for a
	// writer, and some devices' for the device, for ever, and opening a device can act by itself
	// (a tape rewinds, a terminal becomes the program's own). So the name is looked at first; the
	// open then never waits nor takes a terminal, and what it opened is looked at again, since
	// the name may have been given to something else in between.
	const std::string system = SystemPath(path);
	struct stat info;
	if (Counted(stat(system.c_str(), &info)) != 0 || !S_ISREG(info.st_mode))
		return false;
	const int descriptor = Counted(open(system.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
	if (descriptor < 0)
		return false;
	// Once the file is known to be regular, F_SETFL with 0 takes O_NONBLOCK off again. O_CLOEXEC
	// is a flag of the descriptor, not a status flag, and stays on.
	if (Counted(fstat(descriptor, &info)) != 0 || !S_ISREG(info.st_mode) || Counted(fcntl(descriptor, F_SETFL, 0)) != 0)
	{
		Counted(close(descriptor));
		return false;
	}
	m_descriptor = descriptor;
	m_readSize = uint64_t(info.st_size);
	m_mode = ModeDisk;
	return true;
}

bool L_File::Open(const L_String& path)
{
	return OpenDisk(path);
}

bool L_File::OpenShared(const L_String& path)
{
	return OpenDisk(path);
}

bool L_File::OpenFromArchive(const L_String& path, L_ArchiveStreamSource* archive)
{
	if (archive == nullptr)
		return OpenDisk(path);
	Close();
	m_name.Copy(path);
	L_ArchiveStreamHandle stream = archive->OpenEntryByName(path);
	if (stream == nullptr)
		return false;
	m_archive = archive;
	m_stream = stream;
	m_mode = ModeArchive;
	return true;
}

bool L_File::OpenArchiveEntry(L_ArchiveStreamSource* archive, uint32_t entry)
{
	Close();
	// The name is the entry's; an entry without one leaves no name of an earlier file behind.
	m_name.Clear();
	if (archive == nullptr)
		return false;
	L_PathString name;
	if (archive->GetEntryName(entry, name))
		m_name.Copy(name);
	L_ArchiveStreamHandle stream = archive->OpenEntryByIndex(entry);
	if (stream == nullptr)
		return false;
	m_archive = archive;
	m_stream = stream;
	m_mode = ModeArchive;
	return true;
}

// A null block is accepted when size is 0 and makes an empty file. The const_cast only lets one
// field serve both kinds of memory file: m_write stays false here, so MemoryWrite refuses to touch
// the block.
bool L_File::OpenMemory(const void* block, uint64_t size, bool ownsBlock)
{
	Close();
	m_name.Clear();
	if (block == nullptr && size != 0)
		return false;
	m_block = static_cast<uint8_t*>(const_cast<void*>(block));
	m_blockSize = m_blockRoom = size;
	m_ownsBlock = ownsBlock;
	m_mode = ModeMemory;
	return true;
}

bool L_File::CreateMemory()
{
	Close();
	m_name.Clear();
	m_ownsBlock = true;
	m_write = true;
	m_mode = ModeMemory;
	return true;
}

// The pointer is the file's own block: a write that needs more room replaces it, and Close frees
// it when the file owns it. It is null for a created file that has had no bytes written.
bool L_File::GetMemoryBlock(const uint8_t*& data, uint64_t& size) const
{
	if (m_mode != ModeMemory)
		return false;
	data = m_block;
	size = m_blockSize;
	return true;
}

bool L_File::Create(const L_String& path, bool writeThrough, bool)
{
	Close();
	m_name.Copy(path);
	// The folder test comes before the delete below, so that a path naming a folder is refused
	// with nothing changed.
	if (path.IsEmpty() || IsDirectory(path))
		return false;
	DeleteFileForced(path);
	L_String folder;
	path.GetDirectory(folder, false);
	if (!folder.IsEmpty())
		CreateDirectoryTree(folder);
	const int descriptor =
		Counted(open(SystemPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (writeThrough ? O_DSYNC : 0), 0666));
	// Done before the descriptor is tested: the delete and the new folders may have changed the
	// disk even when the open failed.
	InvalidatePathCache();
	if (descriptor < 0)
		return false;
	m_descriptor = descriptor;
	m_writeThrough = writeThrough;
	m_mode = ModeDisk;
	m_write = true;
	return true;
}

bool L_File::CreateOnDescriptor(int descriptor, const L_String& path)
{
	Close();
	m_name.Copy(path);
	if (descriptor < 0 || path.IsEmpty())
	{
		// Ownership passes with the call, even a refused one, so the caller must not close the
		// descriptor itself after a false.
		if (descriptor >= 0)
			Counted(close(descriptor));
		return false;
	}
	m_descriptor = descriptor;
	m_mode = ModeDisk;
	m_write = true;
	return true;
}

// Loads up to a full buffer from m_position on, dropping what it held. Fewer bytes than BufferSize
// are normal near the end of the file, so only an empty result counts as failure.
bool L_File::FillBuffer()
{
	if (m_buffer == nullptr)
		m_buffer = new uint8_t[BufferSize];
	m_bufferStart = m_position;
	m_bufferFill = 0;
	size_t got = 0;
	ReadFully(m_descriptor, m_buffer, BufferSize, m_position, got);
	m_bufferFill = got;
	return got != 0;
}

// Serves what the buffer holds, then refills or reads directly for the rest. With the buffer over
// bytes 0 to 65535 and the position at 65530, a read of 20 copies 6 bytes, refills from 65536 and
// copies the other 14.
bool L_File::DiskRead(void* destination, size_t bytes)
{
	if (m_write)
		return false; // a file made for writing is not open for reading
	auto* out = static_cast<uint8_t*>(destination);
	while (bytes != 0)
	{
		if (m_position >= m_bufferStart && m_position < m_bufferStart + m_bufferFill)
		{
			const size_t offset = size_t(m_position - m_bufferStart);
			const size_t chunk = bytes < m_bufferFill - offset ? bytes : m_bufferFill - offset;
			std::memcpy(out, m_buffer + offset, chunk);
			out += chunk;
			bytes -= chunk;
			m_position += chunk;
			continue;
		}
		if (bytes >= BufferSize)
		{
			// A large read goes straight to its destination.
			size_t got = 0;
			const bool complete = ReadFully(m_descriptor, out, bytes, m_position, got);
			// Moves by what arrived, not by what was asked, so the position is right after a short
			// read too. The buffer is left alone and still matches its own range.
			m_position += got;
			return complete;
		}
		if (!FillBuffer())
			return false;
	}
	return true;
}

bool L_File::Peek(size_t wanted, const uint8_t*& bytes, size_t& available)
{
	bytes = nullptr;
	available = 0;
	if (m_mode == ModeMemory)
	{
		if (m_position < m_blockSize)
		{
			bytes = m_block + m_position;
			available = size_t(m_blockSize - m_position);
		}
		return true;
	}
	uint64_t remaining = 0;
	if ((m_mode != ModeDisk && m_mode != ModeArchive) || m_write || !GetRemaining(remaining))
		return false;
	if (wanted > BufferSize)
		wanted = BufferSize;
	// Trimming to what is left spares a refill at the end of the file: with 10 bytes left and all
	// of them buffered, a wish for 65536 becomes 10 and the buffer answers it.
	if (wanted > remaining)
		wanted = size_t(remaining);
	if (wanted == 0)
		return true;
	if (m_mode == ModeArchive)
	{
		// The stream has no buffer to lend: its bytes are read into ours and the stream goes
		// back, so that its position stays the file's.
		if (m_buffer == nullptr)
			m_buffer = new uint8_t[BufferSize];
		uint64_t position = 0;
		if (!(m_archive->StreamTell(m_stream, position) && m_archive->StreamRead(m_stream, m_buffer, wanted) &&
				m_archive->StreamSeek(m_stream, position)))
			return false;
		bytes = m_buffer;
		available = wanted;
		return true;
	}
	uint64_t offset = m_position - m_bufferStart; // wraps past m_bufferFill when before the buffer
	// A refill starts at the position itself, so the lent bytes are one piece even when the old
	// buffer held only the first part of them.
	if (offset >= m_bufferFill || m_bufferFill - offset < wanted)
	{
		if (!FillBuffer())
			return false;
		offset = 0;
	}
	bytes = m_buffer + offset;
	available = size_t(m_bufferFill - offset);
	return true;
}

// A failed write drops the buffered bytes and sets m_writeFailed, which stays set until Close.
// Later flushes therefore report false even with nothing buffered, and DiskWrite takes no more
// data.
bool L_File::FlushWrites()
{
	if (m_bufferFill == 0)
		return !m_writeFailed;
	if (!WriteFully(m_descriptor, m_buffer, m_bufferFill, m_bufferStart))
		m_writeFailed = true;
	m_bufferFill = 0;
	return !m_writeFailed;
}

bool L_File::SyncToDisk()
{
	if (m_mode != ModeDisk || !m_write)
		return false;
	return FlushWrites() && Counted(fsync(m_descriptor)) == 0;
}

bool L_File::DiskWrite(const void* data, size_t bytes)
{
	if (!m_write || m_writeFailed)
		return false;
	if (m_buffer == nullptr)
		m_buffer = new uint8_t[BufferSize];
	// The buffer holds bytes that follow each other from m_bufferStart on.
	if (m_bufferFill != 0 && m_position != m_bufferStart + m_bufferFill)
		FlushWrites();
	if (m_bufferFill + bytes > BufferSize && !FlushWrites())
		return false;
	if (m_bufferFill == 0)
		m_bufferStart = m_position;
	// The flush above has emptied the buffer by now, as a piece this large never fits behind
	// waiting bytes, so writing it directly keeps the order of the writes.
	if (bytes >= BufferSize)
	{
		if (!WriteFully(m_descriptor, static_cast<const uint8_t*>(data), bytes, m_position))
		{
			m_writeFailed = true;
			return false;
		}
	}
	else
	{
		std::memcpy(m_buffer + m_bufferFill, data, bytes);
		m_bufferFill += bytes;
	}
	m_position += bytes;
	return true;
}

bool L_File::MemoryRead(void* destination, size_t bytes)
{
	// Compared by subtraction, because m_position + bytes could wrap; the first test keeps the
	// subtraction from going below zero.
	if (m_position > m_blockSize || bytes > m_blockSize - m_position)
		return false;
	std::memcpy(destination, m_block + m_position, bytes);
	m_position += bytes;
	return true;
}

bool L_File::MemoryWrite(const void* data, size_t bytes)
{
	// A block past the address space cannot be made; refusing it also keeps the doubling below
	// from running out of bits (a write after a seek far past the end would never return).
	constexpr uint64_t MaxMemoryFileSize = uint64_t(1) << 47;
	if (!m_write || bytes > MaxMemoryFileSize || m_position > MaxMemoryFileSize - bytes)
		return false;
	const uint64_t end = m_position + bytes;
	if (end > m_blockRoom)
	{
		// Room starts at 256 and doubles, so many small writes cost few copies: a first write of
		// 300 bytes gets 512.
		uint64_t room = m_blockRoom < 256 ? 256 : m_blockRoom;
		while (room < end)
			room *= 2;
		auto* block = static_cast<uint8_t*>(EngineAllocate(size_t(room)));
		if (block == nullptr)
			return false;
		if (m_blockSize != 0)
			std::memcpy(block, m_block, size_t(m_blockSize));
		FreeMemory(m_block);
		m_block = block;
		m_blockRoom = room;
	}
	// Fills the gap left by a seek past the end: with 10 bytes in the file and the position at 50,
	// bytes 10 to 49 become 0. Without it they would hold whatever the block held before.
	if (m_position > m_blockSize)
		std::memset(m_block + m_blockSize, 0, size_t(m_position - m_blockSize));
	std::memcpy(m_block + m_position, data, bytes);
	m_position = end;
	if (end > m_blockSize)
		m_blockSize = end;
	return true;
}

bool L_File::ReadItems(void* destination, size_t size, size_t count)
{
	size_t bytes = 0;
	if (m_mode == ModeClosed || !ByteCount(size, count, bytes))
		return false;
	if (bytes == 0)
		return true;
	if (destination == nullptr)
		return false;
	switch (m_mode)
	{
	case ModeDisk:
		return DiskRead(destination, bytes);
	case ModeArchive:
		return m_archive != nullptr && m_archive->StreamRead(m_stream, destination, bytes);
	case ModeMemory:
		return MemoryRead(destination, bytes);
	case ModeClosed:
		break;
	}
	return false;
}

bool L_File::WriteItems(const void* data, size_t size, size_t count, bool flush)
{
	size_t bytes = 0;
	if (!CanWrite() || !ByteCount(size, count, bytes))
		return false;
	// Returns before flush is looked at, so a write of 0 bytes pushes nothing out.
	if (bytes == 0)
		return true;
	if (data == nullptr)
		return false;
	if (m_mode == ModeMemory)
		return MemoryWrite(data, bytes);
	// CanWrite is true for a disk file open for reading as well; it is DiskWrite, seeing m_write
	// false, that refuses it.
	if (m_mode != ModeDisk || !DiskWrite(data, bytes))
		return false;
	if (flush)
		return FlushWrites() && (!m_writeThrough || Counted(fdatasync(m_descriptor)) == 0);
	return true;
}

bool L_File::Seek(int64_t position)
{
	if (position < 0)
		return false;
	const uint64_t target = uint64_t(position);
	switch (m_mode)
	{
	case ModeDisk:
		// Sizes are checked only for reading. The buffer is kept either way, so a seek back within
		// it costs no system call.
		if (!m_write && target > m_readSize)
			return false;
		m_position = target;
		return true;
	case ModeArchive:
		return m_archive != nullptr && m_archive->StreamSeek(m_stream, target);
	case ModeMemory:
		if (target > m_blockSize && !m_write)
			return false;
		m_position = target;
		return true;
	case ModeClosed:
		break;
	}
	return false;
}

bool L_File::Tell(uint64_t& position)
{
	position = 0;
	switch (m_mode)
	{
	case ModeDisk:
	case ModeMemory:
		position = m_position;
		return true;
	case ModeArchive:
		if (m_archive != nullptr && m_archive->StreamTell(m_stream, position))
			return true;
		position = 0;
		return false;
	case ModeClosed:
		break;
	}
	return false;
}

bool L_File::Skip(int64_t offset)
{
	uint64_t position = 0;
	if (!Tell(position))
		return false;
	// The negative case adds 1 before negating, since -INT64_MIN does not fit in int64_t. Offset
	// -5 at position 3 gives 4 + 1 = 5, more than 3, and is refused.
	if ((offset < 0 && uint64_t(-(offset + 1)) + 1 > position) || (offset > 0 && uint64_t(offset) > uint64_t(INT64_MAX) - position))
		return false;
	return Seek(int64_t(position) + offset);
}

bool L_File::GetSize64(uint64_t& size)
{
	size = 0;
	switch (m_mode)
	{
	case ModeDisk:
	{
		if (!m_write)
		{
			size = m_readSize;
			return true;
		}
		struct stat info;
		if (Counted(fstat(m_descriptor, &info)) != 0)
			return false;
		size = uint64_t(info.st_size);
		// With 100 bytes on disk and 20 more buffered from offset 100, the size is 120; buffered
		// bytes that only overwrite old ones add nothing.
		if (m_write && m_bufferFill != 0 && m_bufferStart + m_bufferFill > size)
			size = m_bufferStart + m_bufferFill; // bytes still in the buffer count
		return true;
	}
	case ModeArchive:
		return m_archive != nullptr && m_archive->StreamSize(m_stream, size);
	case ModeMemory:
		size = m_blockSize;
		return true;
	case ModeClosed:
		break;
	}
	return false;
}

bool L_File::GetSize(uint32_t& size)
{
	uint64_t size64 = 0;
	size = 0;
	if (!GetSize64(size64) || size64 > UINT32_MAX)
		return false;
	size = uint32_t(size64);
	return true;
}

bool L_File::GetRemainingSlow(uint64_t& bytes)
{
	uint64_t size = 0, position = 0;
	bytes = 0;
	if (!GetSize64(size) || !Tell(position))
		return false;
	// A file open for writing may stand past its end after a seek; nothing is left there, and a
	// plain subtraction would wrap.
	bytes = position < size ? size - position : 0;
	return true;
}

// All or nothing: a file larger than capacity is not read in part. An empty file gives 0 just as a
// failure does, so the caller cannot tell them apart.
uint32_t ReadWholeFileFromArchive(const L_String& path, void* buffer, uint32_t capacity, L_ArchiveStreamSource* archive)
{
	L_File file;
	uint32_t size = 0;
	if (!file.OpenFromArchive(path, archive) || !file.GetSize(size) || size == 0 || size > capacity)
		return 0;
	return file.Read(buffer, size, 1) ? size : 0;
}

uint32_t ReadWholeFile(const L_String& path, void* buffer, uint32_t capacity)
{
	return ReadWholeFileFromArchive(path, buffer, capacity, nullptr);
}

bool GetFileSize64InArchive(uint64_t& size, const L_String& path, L_ArchiveStreamSource* archive)
{
	size = 0;
	L_File file;
	return !path.IsEmpty() && file.OpenFromArchive(path, archive) && file.GetSize64(size);
}

bool GetFileSizeInArchive(uint32_t& size, const L_String& path, L_ArchiveStreamSource* archive)
{
	size = 0;
	L_File file;
	return !path.IsEmpty() && file.OpenFromArchive(path, archive) && file.GetSize(size);
}

bool GetFileSize64ByName(uint64_t& size, const L_String& path)
{
	return GetFileSize64InArchive(size, path, nullptr);
}

bool GetFileSizeByName(uint32_t& size, const L_String& path)
{
	return GetFileSizeInArchive(size, path, nullptr);
}

// Opens the file to find out, so a folder or a file this process may not read counts as absent,
// while an empty file counts as there.
bool FileExists(const L_String& path)
{
	uint64_t size = 0;
	return GetFileSize64ByName(size, path);
}
