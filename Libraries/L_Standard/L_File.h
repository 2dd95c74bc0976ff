// The engine's binary file: every file format, the world file and the plug-ins' saved state go
// through it, so a reader does not care whether its bytes come from a disk file, an entry of a
// .V3X archive or a block in memory. Transfers move count items of size bytes and succeed only
// when every byte moved; readers chain them and stop at the first false. Disk reads and writes
// are buffered, so small items cost no system call each. Numbers are little-endian, as this
// machine's own.
#pragma once

#include "L_FixedString.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "file formats are read in place as little-endian");

// An open entry of an archive, as its archive hands it out; opaque to L_File.
using L_ArchiveStreamHandle = void*;

// What an archive offers the files opened on its entries; the archive reader (L_Archive)
// implements it. The archive must outlive every file opened on it. Positions and sizes are
// those of the entry's unpacked bytes.
class L_ArchiveStreamSource
{
public:
	// An entry by path (a loose file in the archive's override folder wins) or by number;
	// null when there is none.
	virtual L_ArchiveStreamHandle OpenEntryByName(const L_String& path) = 0;
	virtual L_ArchiveStreamHandle OpenEntryByIndex(uint32_t entry) = 0;
	virtual bool GetEntryName(uint32_t entry, L_String& path) = 0;
	// bytes from the stream's position, all or nothing, advancing the position.
	virtual bool StreamRead(L_ArchiveStreamHandle stream, void* destination, size_t bytes) = 0;
	virtual bool StreamSeek(L_ArchiveStreamHandle stream, uint64_t position) = 0; // the end is allowed
	virtual bool StreamTell(L_ArchiveStreamHandle stream, uint64_t& position) = 0;
	virtual bool StreamSize(L_ArchiveStreamHandle stream, uint64_t& size) = 0;
	virtual void CloseStream(L_ArchiveStreamHandle stream) = 0;

protected:
	~L_ArchiveStreamSource() = default;
};

class L_File
{
public:
	enum Mode : uint32_t
	{
		ModeClosed = 0,
		ModeDisk = 1,
		ModeArchive = 2,
		ModeMemory = 3,
	};

	L_File();
	~L_File();
	L_File(const L_File&) = delete;
	L_File& operator=(const L_File&) = delete;

	// Opening. Each open first closes the file and stores the name, even when it then fails.
	bool Open(const L_String& path); // an existing regular disk file, for reading; a folder, pipe or device is refused at once
	bool OpenShared(const L_String& path); // the same (the system has no sharing modes)
	// An entry of archive by path (the path is taken literally); no archive means Open.
	bool OpenFromArchive(const L_String& path, L_ArchiveStreamSource* archive);
	bool OpenArchiveEntry(L_ArchiveStreamSource* archive, uint32_t entry); // name = the entry's path
	// Reads a block of memory; with ownsBlock it was made by EngineAllocate and is freed on close.
	bool OpenMemory(const void* block, uint64_t size, bool ownsBlock);
	// A growable block of memory for writing, readable again after a Seek (the script host
	// keeps plug-in saves this way). GetMemoryBlock gives its bytes.
	bool CreateMemory();
	bool GetMemoryBlock(const uint8_t*& data, uint64_t& size) const;
	// Creates or truncates a disk file for writing: an old file of the name is deleted first
	// (also when read-only) and missing folders are made. writeThrough waits for the disk on
	// every flush; shareRead has no meaning here.
	bool Create(const L_String& path, bool writeThrough = false, bool shareRead = false);
	// Writes through a descriptor its caller opened for writing on path (a file it just made
	// under a name nobody else can hold); the file owns the descriptor from here on and closes
	// it. False, with the descriptor closed, for a negative descriptor or an empty path.
	bool CreateOnDescriptor(int descriptor, const L_String& path);
	bool IsOpen() const { return m_mode != ModeClosed; }
	// True for any disk file or a file made for writing; a disk file opened for reading still
	// refuses writes.
	bool CanWrite() const { return m_mode == ModeDisk || m_write; }
	// False when not open, or when buffered bytes could not be written.
	bool Close();
	// A disk file made for writing: writes what is buffered and waits until the file's bytes
	// are on the disk. False when any write failed.
	bool SyncToDisk();

	// Transfer. size x count is checked for overflow; a transfer of 0 bytes succeeds at once.
	// A short disk read leaves the position after the bytes that arrived. Small transfers that
	// the disk buffer serves are handled inline (below the class).
	bool Read(void* destination, size_t size, size_t count);
	bool Write(const void* data, size_t size, size_t count, bool flush = false);
	bool ReadU32(uint32_t& value) { return Read(&value, sizeof value, 1); }
	bool WriteU32(uint32_t value) { return Write(&value, sizeof value, 1); }
	// The bytes ahead in one piece, without copying them out, for readers that parse many small
	// records (L_FileCursor): at least wanted bytes from the position (or all that are left,
	// when fewer), and wanted is held to BufferSize except on a memory file, which hands out its
	// whole rest. They stay valid until the next call on the file. The position does not move;
	// the reader skips past what it used. False when the file is not open for reading or a read
	// failed.
	bool Peek(size_t wanted, const uint8_t*& bytes, size_t& available);

	// Position. A file open for reading cannot seek past its end (the end itself is allowed);
	// a file open for writing can, and the gap reads as zeros. A disk file open for reading
	// takes its size once, at the open: readers check every count against the bytes left, and
	// a system call for each would cost more than the reading.
	bool Seek(int64_t position);
	bool Tell(uint64_t& position);
	bool Skip(int64_t offset);
	bool GetSize64(uint64_t& size);
	bool GetSize(uint32_t& size); // false when the size needs more than 32 bits
	bool GetRemaining(uint64_t& bytes) // from the position to the end
	{
		// Readers check each count against it: a disk file open for reading answers here.
		if (m_mode == ModeDisk && !m_write)
		{
			bytes = m_position < m_readSize ? m_readSize - m_position : 0;
			return true;
		}
		return GetRemainingSlow(bytes);
	}

	// Naming.
	void SetName(const L_String& path) { m_name.Copy(path); }
	const L_String& GetName() const { return m_name; }
	Mode GetMode() const { return m_mode; }

	static constexpr size_t BufferSize = 64 * 1024;

	// System calls made by the disk files of this thread so far; tests read the difference
	// across an operation to see that its calls do not grow with what it reads.
	static uint64_t GetSystemCallCount();

private:
	// Items and counts up to this size may take the inline path; their product cannot overflow.
	static constexpr size_t InlineLimit = 64;

	bool ReadItems(void* destination, size_t size, size_t count);
	bool GetRemainingSlow(uint64_t& bytes);
	bool WriteItems(const void* data, size_t size, size_t count, bool flush);
	bool OpenDisk(const L_String& path);
	bool FillBuffer();
	bool FlushWrites();
	bool MemoryRead(void* destination, size_t bytes);
	bool MemoryWrite(const void* data, size_t bytes);
	bool DiskRead(void* destination, size_t bytes);
	bool DiskWrite(const void* data, size_t bytes);

	Mode m_mode = ModeClosed;
	bool m_write = false;
	L_PathString m_name;

	// Disk: the descriptor, the logical position and a buffer over [m_bufferStart, + m_bufferFill)
	// of the file (reading) or of bytes not yet written from m_bufferStart on (writing).
	int m_descriptor = -1;
	// A file open for reading takes its size from the open, so sizes and seeks ask nobody.
	uint64_t m_readSize = 0;
	bool m_writeThrough = false;
	bool m_writeFailed = false;
	uint64_t m_position = 0;
	uint8_t* m_buffer = nullptr;
	uint64_t m_bufferStart = 0;
	size_t m_bufferFill = 0;

	// Archive: the source and its stream.
	L_ArchiveStreamSource* m_archive = nullptr;
	L_ArchiveStreamHandle m_stream = nullptr;

	// Memory: the block, its size (and room, when growable) and whether it is ours to free.
	uint8_t* m_block = nullptr;
	uint64_t m_blockSize = 0;
	uint64_t m_blockRoom = 0;
	bool m_ownsBlock = false;
};

// Record readers move a few bytes at a time: a read that the disk buffer holds whole, or a write
// that fits behind the bytes it gathers, is a copy here, without a call.
inline bool L_File::Read(void* destination, size_t size, size_t count)
{
	if (size <= InlineLimit && count <= InlineLimit && m_mode == ModeDisk && !m_write && destination != nullptr)
	{
		const size_t bytes = size * count;
		const uint64_t offset = m_position - m_bufferStart; // wraps past m_bufferFill when before the buffer
		if (offset < m_bufferFill && bytes <= m_bufferFill - offset)
		{
			std::memcpy(destination, m_buffer + offset, bytes);
			m_position += bytes;
			return true;
		}
	}
	return ReadItems(destination, size, count);
}

inline bool L_File::Write(const void* data, size_t size, size_t count, bool flush)
{
	if (!flush && size <= InlineLimit && count <= InlineLimit && m_mode == ModeDisk && m_write && !m_writeFailed && data != nullptr)
	{
		const size_t bytes = size * count;
		if (m_bufferFill != 0 && m_position == m_bufferStart + m_bufferFill && bytes <= BufferSize - m_bufferFill)
		{
			std::memcpy(m_buffer + m_bufferFill, data, bytes);
			m_bufferFill += bytes;
			m_position += bytes;
			return true;
		}
	}
	return WriteItems(data, size, count, flush);
}

// Whole-file conveniences; each opens and closes a file of its own.
uint32_t ReadWholeFile(const L_String& path, void* buffer, uint32_t capacity); // bytes read, or 0
uint32_t ReadWholeFileFromArchive(const L_String& path, void* buffer, uint32_t capacity, L_ArchiveStreamSource* archive);
bool GetFileSize64ByName(uint64_t& size, const L_String& path);
bool GetFileSizeByName(uint32_t& size, const L_String& path);
bool GetFileSize64InArchive(uint64_t& size, const L_String& path, L_ArchiveStreamSource* archive);
bool GetFileSizeInArchive(uint32_t& size, const L_String& path, L_ArchiveStreamSource* archive);
bool FileExists(const L_String& path); // a disk file that can be opened for reading
