/*
 * Exercises L_File, L_FileCursor and the path helpers against real files in a temporary folder,
 * memory blocks and an archive faked in memory. Most tests make a file of known bytes, open it,
 * mix reads, writes and seeks, then compare bytes, position and size with values worked out
 * beforehand. Refusals matter as much as successes: after a failed call the tests check what the
 * file still holds, where it stands and which name it reports. A file made for writing is closed
 * before its contents are read back. FakeArchive counts its open streams, so a handle that is
 * never given back shows as a number other than zero.
 */
#include "L_File.h"
#include "L_FileCursor.h"
#include "L_Memory.h"
#include "L_Path.h"
#include "L_Startup.h"
#include "L_UserFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// GoogleTest builds a new fixture object for each test, so each has its own engine start and its
// own folder. The folder member is constructed before SetUp and destroyed after TearDown, and
// files local to a test body are gone before the engine shuts down.
class FileTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
	TempFolder temp;
};

// Gives a repeatable pattern: offsets 0, 1 and 2 hold 3, 10 and 17, and offset 37 holds 262 - 256
// = 6. Because 7 is odd the values repeat after 256 bytes and not sooner, so data shifted by a few
// bytes never matches.
std::string Bytes(size_t count)
{
	std::string bytes(count, '\0');
	for (size_t i = 0; i < count; ++i)
		bytes[i] = char(i * 7 + 3);
	return bytes;
}

// An archive with entries held in memory, recording what the file asks of it.
class FakeArchive : public L_ArchiveStreamSource
{
public:
	// The state behind one handle. It holds its own copy of the entry's bytes, so two streams on
	// the same entry move independently and a later change to the map does not reach an open one.
	struct Stream
	{
		std::string data;
		uint64_t position = 0;
	};

	std::map<std::u16string, std::string> entries;
	std::vector<std::u16string> names; // by entry number
	// Goes up in Open and down in CloseStream. Zero therefore means that as many handles were
	// closed as were handed out.
	int openStreams = 0;

	L_ArchiveStreamHandle OpenEntryByName(const L_String& path) override
	{
		// The match is exact, letter case included. An unknown path gives a null handle and leaves
		// openStreams alone, since Open is never reached.
		const auto found = entries.find(std::u16string(path.GetText()));
		return found == entries.end() ? nullptr : Open(found->second);
	}
	L_ArchiveStreamHandle OpenEntryByIndex(uint32_t entry) override
	{
		// Indexing the map with a name it lacks would insert an empty entry and open that, so a
		// name put in names must be a key of entries as well.
		return entry < names.size() ? Open(entries[names[entry]]) : nullptr;
	}
	bool GetEntryName(uint32_t entry, L_String& path) override
	{
		if (entry >= names.size())
			return false;
		path.SetWide(names[entry].c_str());
		return true;
	}
	bool StreamRead(L_ArchiveStreamHandle handle, void* destination, size_t bytes) override
	{
		Stream* stream = static_cast<Stream*>(handle);
		// All or nothing: with 10 bytes of data and the position at 4, a read of 7 is refused,
		// nothing is copied and the position stays at 4.
		if (stream->position + bytes > stream->data.size())
			return false;
		std::memcpy(destination, stream->data.data() + stream->position, bytes);
		stream->position += bytes;
		return true;
	}
	bool StreamSeek(L_ArchiveStreamHandle handle, uint64_t position) override
	{
		Stream* stream = static_cast<Stream*>(handle);
		// The end itself is a valid position, from which a read of 1 or more bytes then fails.
		if (position > stream->data.size())
			return false;
		stream->position = position;
		return true;
	}
	bool StreamTell(L_ArchiveStreamHandle handle, uint64_t& position) override
	{
		position = static_cast<Stream*>(handle)->position;
		return true;
	}
	bool StreamSize(L_ArchiveStreamHandle handle, uint64_t& size) override
	{
		size = static_cast<Stream*>(handle)->data.size();
		return true;
	}
	void CloseStream(L_ArchiveStreamHandle handle) override
	{
		// The handle must be one that Open made and that has not been closed yet, as it is deleted
		// here as a Stream.
		delete static_cast<Stream*>(handle);
		--openStreams;
	}

private:
	L_ArchiveStreamHandle Open(const std::string& data)
	{
		// Counting sits here because both ways of opening an entry end in this method. The caller
		// owns the new stream until it passes the handle to CloseStream.
		++openStreams;
		return new Stream{data, 0};
	}
};
}

TEST_F(FileTest, ReadsAcrossBufferBoundariesGiveTheFileBytes)
{
	// Three whole buffers and a remainder, so the last fill of the buffer is a partial one.
	const std::string bytes = Bytes(3 * L_File::BufferSize + 123);
	temp.MakeFile("data.bin", bytes);
	L_File file;
	// The file was made as data.bin; opening it in capitals shows that the lookup ignores letter
	// case.
	ASSERT_TRUE(file.Open(temp.Program("DATA.BIN")));
	EXPECT_EQ(file.GetMode(), L_File::ModeDisk);
	std::string read(bytes.size(), '\0');
	// Small, odd and large reads mixed, so that reads straddle the buffer and bypass it.
	const size_t steps[] = {1, 3, 4, 4093, L_File::BufferSize + 5, 17, 2 * L_File::BufferSize};
	size_t at = 0;
	for (size_t i = 0; at < bytes.size(); ++i)
	{
		size_t step = steps[i % 7];
		// Trims the last step to what is left, because a request running past the end would fail
		// as a whole.
		if (step > bytes.size() - at)
			step = bytes.size() - at;
		ASSERT_TRUE(file.Read(&read[at], 1, step)) << at;
		at += step;
	}
	EXPECT_EQ(read, bytes);
	uint8_t extra;
	// Every byte has been consumed, so even a single one more is refused.
	EXPECT_FALSE(file.Read(&extra, 1, 1));

	// Seeking back reads the same bytes again.
	ASSERT_TRUE(file.Seek(int64_t(L_File::BufferSize) - 2));
	// Starts 2 bytes before a buffer's length and takes 4, so the bytes come from both sides of
	// that boundary and the position ends 2 past it.
	char four[4];
	ASSERT_TRUE(file.Read(four, 4, 1));
	EXPECT_EQ(std::string(four, 4), bytes.substr(L_File::BufferSize - 2, 4));
	uint64_t position = 0;
	ASSERT_TRUE(file.Tell(position));
	EXPECT_EQ(position, L_File::BufferSize + 2);
}

TEST_F(FileTest, TransferRules)
{
	temp.MakeFile("six.bin", "abcdef");
	L_File file;
	ASSERT_TRUE(file.Open(temp.Program("six.bin")));
	char buffer[16];
	// A product of zero succeeds whichever factor is zero, even with a null destination; one real
	// byte into null is refused.
	EXPECT_TRUE(file.Read(buffer, 4, 0)) << "0 items touch nothing";
	EXPECT_TRUE(file.Read(nullptr, 0, 5));
	EXPECT_FALSE(file.Read(nullptr, 1, 1));
	// On a 64-bit size_t the product is 2^64, which wraps to 0. Without an overflow check the
	// request would look like the empty read that succeeds above.
	EXPECT_FALSE(file.Read(buffer, SIZE_MAX / 2 + 1, 2)) << "size x count overflows";
	EXPECT_FALSE(file.Read(buffer, 10, 1)) << "10 bytes when 6 remain";
	uint64_t position = 0;
	ASSERT_TRUE(file.Tell(position));
	EXPECT_EQ(position, 6u) << "a short read leaves the position after what arrived";
	EXPECT_FALSE(file.Write("x", 1, 1)) << "a file opened for reading";
	// CanWrite says yes on the very file whose Write was just refused, so its answer does not tell
	// whether the file was opened for writing.
	EXPECT_TRUE(file.CanWrite());

	EXPECT_TRUE(file.Seek(6)) << "the end itself";
	EXPECT_FALSE(file.Seek(7));
	EXPECT_FALSE(file.Seek(-1));
	// From 2, a skip of -1 lands on 1, where 'b' is. Reading it moves to 2, and a skip of -3 from
	// there would reach -1, so it is refused.
	EXPECT_TRUE(file.Seek(2));
	EXPECT_TRUE(file.Skip(-1));
	EXPECT_TRUE(file.Read(buffer, 1, 1));
	EXPECT_EQ(buffer[0], 'b');
	EXPECT_FALSE(file.Skip(-3));
	uint32_t size = 0;
	EXPECT_TRUE(file.GetSize(size));
	EXPECT_EQ(size, 6u);
	// The size came with the open: sizes, seeks and what is left ask the system nothing.
	const uint64_t calls = L_File::GetSystemCallCount();
	uint64_t remaining = 0;
	// The chain stops at the first call that fails, so one expectation covers them all. With the
	// position at 4 of 6, 2 bytes remain; the refused seek to 7 comes last.
	EXPECT_TRUE(file.Seek(4) && file.GetRemaining(remaining) && file.GetSize(size) && !file.Seek(7));
	EXPECT_EQ(remaining, 2u);
	EXPECT_TRUE(file.Seek(6) && file.GetRemaining(remaining));
	EXPECT_EQ(remaining, 0u) << "at the end";
	EXPECT_EQ(L_File::GetSystemCallCount(), calls);

	// Closing succeeds once. The second call reports false, as there is nothing left to close, and
	// reads and Tell fail from then on.
	EXPECT_TRUE(file.Close());
	EXPECT_FALSE(file.Close());
	EXPECT_FALSE(file.IsOpen());
	EXPECT_FALSE(file.Read(buffer, 1, 1));
	EXPECT_FALSE(file.Tell(position));
	EXPECT_EQ(std::u16string(file.GetName().GetText()), std::u16string(temp.Program("six.bin").GetText()))
		<< "the name survives closing";
}

TEST_F(FileTest, OpenRefusesFoldersAndMissingFiles)
{
	CreateDirectoryTree(temp.Program("folder"));
	L_File file;
	EXPECT_FALSE(file.Open(temp.Program("folder")));
	EXPECT_FALSE(file.IsOpen());
	EXPECT_FALSE(file.Open(temp.Program("missing.bin")));
	// After a failed open the file reports the name that was asked for, which lets a caller put it
	// in a message.
	EXPECT_EQ(std::u16string(file.GetName().GetText()), std::u16string(temp.Program("missing.bin").GetText()));
	EXPECT_FALSE(file.Open(L_String()));
	EXPECT_FALSE(FileExists(temp.Program("folder")));
}

// A pipe's plain open waits for a writer, for ever: a pipe named as a file to read is refused at
// once, as a folder is, and the refusal says which it met.
TEST_F(FileTest, OpenRefusesAPipeWithoutWaitingAndEachRefusalSaysWhy)
{
	// Nothing ever opens this pipe for writing, so a blocking open of it would hang the test
	// instead of failing it.
	ASSERT_EQ(mkfifo(temp.System("pipe.wor").c_str(), 0600), 0);
	CreateDirectoryTree(temp.Program("folder"));
	L_File file;
	EXPECT_FALSE(file.Open(temp.Program("pipe.wor")));
	EXPECT_FALSE(file.IsOpen());
	EXPECT_FALSE(FileExists(temp.Program("pipe.wor")));
	uint8_t buffer[4];
	// A refused file gives a count of 0 here, the same answer as when nothing was read.
	EXPECT_EQ(ReadWholeFile(temp.Program("pipe.wor"), buffer, sizeof buffer), 0u);

	// The last row names a missing file inside a folder that exists, so the reason has to describe
	// the file and not its parent.
	const struct
	{
		const char* name;
		const char* says;
	} cases[] = {
		{"pipe.wor", "not a regular file"},
		{"folder", "a folder"},
		{"missing.bin", "does not exist"},
		{"folder\\missing.bin", "does not exist"},
	};
	for (const auto& c : cases)
		EXPECT_NE(DescribeUnreadableFile(temp.Program(c.name)).find(c.says), std::string::npos) << c.name << ": " << DescribeUnreadableFile(temp.Program(c.name));
}

// Opening is an act of its own for some files (a tape rewinds, a terminal becomes the program's,
// a pipe's writer sees a reader come): what is not a regular file is looked at and refused
// without ever being opened. The system reports every open of a watched name.
TEST_F(FileTest, WhatIsNotARegularFileIsRefusedWithoutBeingOpened)
{
	ASSERT_EQ(mkfifo(temp.System("pipe").c_str(), 0600), 0);
	CreateDirectoryTree(temp.Program("folder"));
	temp.MakeFile("file.bin", "abc");
	// Non-blocking is essential: the test expects no events after the pipe and the folder, and a
	// blocking read would wait for one for ever.
	const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	for (const char* name : {"pipe", "folder", "file.bin"})
		ASSERT_GE(inotify_add_watch(watch, temp.System(name).c_str(), IN_OPEN), 0) << name;
	// The opens reported since the last look.
	const auto opens = [watch]
	{
		// The kernel packs inotify_event records into this array, so it must be aligned for them
		// before the cast below.
		alignas(inotify_event) char events[4096];
		// With nothing queued the read gives -1, the loop does not run and the count is 0. Reading
		// also takes the events off the queue, so each call counts just those since the one
		// before.
		const ssize_t got = read(watch, events, sizeof events);
		int count = 0;
		// Records vary in length: each is a fixed header followed by len bytes of name, and
		// stepping by the header alone would land inside a name.
		for (ssize_t at = 0; at < got; at += ssize_t(sizeof(inotify_event) + reinterpret_cast<const inotify_event*>(events + at)->len))
			++count;
		return count;
	};
	L_File file;
	for (const char* name : {"pipe", "folder"})
	{
		EXPECT_FALSE(file.Open(temp.Program(name))) << name;
		EXPECT_EQ(opens(), 0) << name << " was opened";
	}
	EXPECT_TRUE(file.Open(temp.Program("file.bin")));
	// This also proves that the watch works; without it the zeros above could come from a watch
	// that reports nothing.
	EXPECT_EQ(opens(), 1) << "the open of a regular file is seen";
	close(watch);
}

TEST_F(FileTest, CreateMakesFoldersAndReplacesReadOnlyFiles)
{
	temp.MakeFile("Out/old.wor", "old contents");
	// The attribute is set so that Create has to replace a file that would refuse ordinary
	// writing.
	ASSERT_TRUE(SetFileAttributesWide(FILE_ATTRIBUTES_READ_ONLY, temp.Program("Out\\old.wor")));
	{
		L_File file;
		// Asked for in a different letter case, the folder and file must be found as they are, not
		// made a second time beside the old ones.
		ASSERT_TRUE(file.Create(temp.Program("out\\OLD.wor")));
		EXPECT_TRUE(file.Write("new", 1, 3));
		EXPECT_TRUE(file.Close());
	}
	// With no room in the buffer the result is 0 although the file holds 3 bytes, so the count is
	// what was read and not the file's size.
	EXPECT_EQ(ReadWholeFile(temp.Program("Out\\old.wor"), nullptr, 0), 0u);
	char buffer[32] = {};
	// The count of 3 shows that the old contents are gone in full: writing "new" over them in
	// place would have left 12 bytes. The buffer starts zeroed, which ends the string for the
	// comparison.
	EXPECT_EQ(ReadWholeFile(temp.Program("Out\\old.wor"), buffer, sizeof buffer), 3u);
	EXPECT_STREQ(buffer, "new");
	EXPECT_FALSE(IsReadOnlyFile(temp.Program("Out\\old.wor")));

	L_File deep;
	// None of the folders a, b and c exists yet; Create makes all three.
	ASSERT_TRUE(deep.Create(temp.Program("a\\b\\c\\new.bin"), true, true));
	uint32_t values[3] = {1, 2, 3};
	EXPECT_TRUE(deep.Write(values, 4, 3, true));
	// Three values of 4 bytes end at 12. Seeking to 20 and writing 4 more gives a size of 24, with
	// bytes 12 to 19 never written.
	EXPECT_TRUE(deep.Seek(20)) << "a file for writing seeks past its end";
	EXPECT_TRUE(deep.WriteU32(0xAABBCCDD));
	uint64_t size = 0;
	EXPECT_TRUE(deep.GetSize64(size));
	EXPECT_EQ(size, 24u);
	uint32_t read;
	EXPECT_FALSE(deep.Read(&read, 4, 1)) << "a file for writing is not read";
	EXPECT_TRUE(deep.Close());
	EXPECT_TRUE(GetFileSize64ByName(size, temp.Program("A\\B\\C\\NEW.BIN")));
	EXPECT_EQ(size, 24u);

	L_File gap;
	ASSERT_TRUE(gap.Open(temp.Program("a\\b\\c\\new.bin")));
	// Read back as six words, the gap covers words 3 and 4, and the value written at 20 is word 5.
	uint32_t words[6];
	ASSERT_TRUE(gap.Read(words, 4, 6));
	EXPECT_EQ(words[2], 3u);
	EXPECT_EQ(words[3], 0u) << "the gap reads as zeros";
	EXPECT_EQ(words[5], 0xAABBCCDDu);
}

// Names are 260 characters inside records, but the system takes far longer paths; the helpers
// that build a path of their own must not cut one and then act on another place.
TEST_F(FileTest, PathsLongerThan260CharactersAreTakenWhole)
{
	// Each folder name stays well below the usual limit of 255 bytes for one name; it is their sum
	// with the temporary folder's path that has to pass 260, which is asserted below.
	const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
	temp.MakeFile(folder + "/in.bin", "abc");
	L_String inside = temp.Program((folder + "/in.bin").c_str());
	inside.Replace(L_String("/"), L_String("\\"));
	ASSERT_GT(inside.GetLength(), 260u);
	L_String parent(inside);
	// Drops the last backslash and the name after it, leaving the folder's path.
	parent.Crop(int(parent.ReverseFind(-1, u'\\')) - 1, 0);

	EXPECT_TRUE(IsDirectory(parent));
	EXPECT_FALSE(IsDirectory(inside));
	L_File file;
	ASSERT_TRUE(file.Open(inside));
	char buffer[3];
	EXPECT_TRUE(file.Read(buffer, 1, 3));

	L_String deeper(parent);
	deeper.AppendNarrow("\\new\\out.bin");
	L_File made;
	ASSERT_TRUE(made.Create(deeper)) << "missing folders of a long path are made under their own names";
	EXPECT_TRUE(made.Write("xy", 1, 2));
	EXPECT_TRUE(made.Close());
	uint64_t size = 0;
	EXPECT_TRUE(GetFileSize64ByName(size, deeper));
	EXPECT_EQ(size, 2u);
	// A path cut inside the second folder's name would have made a sibling with a shorter name
	// next to it, so there must be exactly one entry here.
	const std::filesystem::directory_iterator entries(temp.System(std::string(120, 'f')));
	EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "no folder of a cut name";
}

TEST_F(FileTest, ManySmallWritesArriveInOrder)
{
	L_File file;
	ASSERT_TRUE(file.Create(temp.Program("many.bin")));
	// Each value is its own index, so a lost, doubled or swapped write shows at the first wrong
	// index. The 400000 bytes go through in pieces of 4.
	for (uint32_t i = 0; i < 100000; ++i)
		ASSERT_TRUE(file.WriteU32(i));
	ASSERT_TRUE(file.Close());
	ASSERT_TRUE(file.Open(temp.Program("many.bin")));
	for (uint32_t i = 0; i < 100000; ++i)
	{
		uint32_t value = 0;
		ASSERT_TRUE(file.ReadU32(value));
		ASSERT_EQ(value, i);
	}
}

// Writes of every size, straddling the buffer, bypassing it and moved by seeks back and past the
// end, must leave exactly the bytes a plain model of the file holds.
TEST_F(FileTest, MixedWritesAndSeeksLeaveTheModelsBytes)
{
	const std::string source = Bytes(3 * L_File::BufferSize);
	std::string model;
	L_File file;
	ASSERT_TRUE(file.Create(temp.Program("mixed.bin")));
	// Ten steps cycle against seeks at every 97th and 131st turn, so the jumps meet different
	// sizes.
	const size_t steps[] = {4, 1, 64, 4093, 8, L_File::BufferSize + 5, 3, 2, 65, 4 * 64};
	size_t at = 0, from = 0;
	for (size_t i = 0; i < 400; ++i)
	{
		// For example, a position of 9000 goes back to 3000. The bytes after the next write must
		// survive, as overwriting does not shorten the file.
		if (i % 97 == 96)
			at = at / 3; // back, over bytes already written (and maybe still buffered)
		else if (i % 131 == 130)
			at += 10; // past the end: the gap reads as zeros
		const size_t step = steps[i % 10];
		ASSERT_TRUE(file.Seek(int64_t(at)));
		// The source offset stays below one buffer and the longest step is a buffer and 5 bytes,
		// so the three buffers of source are never overrun.
		ASSERT_TRUE(file.Write(source.data() + from % L_File::BufferSize, 1, step)) << i;
		// The model grows when a write ends past its size and never shrinks; resize fills a gap
		// left by a forward seek with zeros, as the file must.
		if (model.size() < at + step)
			model.resize(at + step, '\0');
		model.replace(at, step, source, from % L_File::BufferSize, step);
		at += step;
		from += step;
	}
	ASSERT_TRUE(file.Close());
	// Read back with the standard library, so a fault in L_File's own reading cannot hide one in
	// its writing.
	std::ifstream written(temp.System("mixed.bin"), std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
	EXPECT_EQ(bytes.size(), model.size());
	EXPECT_TRUE(bytes == model);
}

TEST_F(FileTest, MemoryBlocksReadAndWrite)
{
	auto* block = static_cast<uint8_t*>(EngineAllocate(6));
	std::memcpy(block, "abcdef", 6);
	L_File file;
	// The last argument hands the block over to the file, so it must come from the engine's
	// allocator and must not be freed here.
	ASSERT_TRUE(file.OpenMemory(block, 6, true));
	EXPECT_EQ(file.GetMode(), L_File::ModeMemory);
	char buffer[8];
	// The next read still gets all 6 bytes from the start, so this refusal did not move the
	// position. A disk file differs: there a short read ends after what arrived.
	EXPECT_FALSE(file.Read(buffer, 10, 1)) << "nothing is read past the block";
	EXPECT_TRUE(file.Read(buffer, 2, 3));
	EXPECT_TRUE(file.Seek(6));
	EXPECT_FALSE(file.Seek(7));
	EXPECT_TRUE(file.Seek(4));
	EXPECT_TRUE(file.Read(buffer, 1, 2));
	EXPECT_EQ(std::string(buffer, 2), "ef");
	EXPECT_FALSE(file.Write("x", 1, 1));
	EXPECT_TRUE(file.Close()); // frees the owned block; ASan would see a leak otherwise

	// A block made by CreateMemory grows as it is written and can be read back without closing,
	// unlike a disk file made for writing.
	L_File saved;
	ASSERT_TRUE(saved.CreateMemory());
	for (uint32_t i = 0; i < 1000; ++i)
		ASSERT_TRUE(saved.WriteU32(i));
	ASSERT_TRUE(saved.Seek(0));
	uint32_t value = 0;
	for (uint32_t i = 0; i < 1000; ++i)
	{
		ASSERT_TRUE(saved.ReadU32(value));
		ASSERT_EQ(value, i);
	}
	EXPECT_FALSE(saved.ReadU32(value));
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	ASSERT_TRUE(saved.GetMemoryBlock(data, size));
	EXPECT_EQ(size, 4000u);

	// Opened without ownership, so the block still belongs to saved, which must stay open and
	// unwritten while borrowed reads it. Offset 3996 is 999 x 4, the last value.
	L_File borrowed;
	ASSERT_TRUE(borrowed.OpenMemory(data, size, false));
	ASSERT_TRUE(borrowed.Seek(3996));
	ASSERT_TRUE(borrowed.ReadU32(value));
	EXPECT_EQ(value, 999u);

	// A block that could never be made is refused, and the file keeps what it had.
	ASSERT_TRUE(saved.Seek(INT64_MAX));
	// The seek itself is accepted; it is the write that fails, because 2 bytes on from INT64_MAX
	// no longer fit a signed 64-bit position.
	EXPECT_FALSE(saved.Write("ab", 1, 2));
	ASSERT_TRUE(saved.Seek(int64_t(1) << 50));
	// Here no sum overflows, but the block would need 2^50 + 4 bytes, so this reaches a different
	// refusal from the one above.
	EXPECT_FALSE(saved.WriteU32(1));
	ASSERT_TRUE(saved.GetMemoryBlock(data, size));
	EXPECT_EQ(size, 4000u);
}

TEST_F(FileTest, ArchiveEntriesAreReadThroughTheirStreams)
{
	FakeArchive archive;
	archive.entries[u"Models\\tree.mdl"] = "tree bytes";
	archive.entries[u"100%.txt"] = "percent";
	archive.names = {u"Models\\tree.mdl", u"100%.txt"};

	L_File file;
	ASSERT_TRUE(file.OpenFromArchive(L_String("Models\\tree.mdl"), &archive));
	EXPECT_EQ(file.GetMode(), L_File::ModeArchive);
	EXPECT_EQ(archive.openStreams, 1);
	char buffer[16] = {};
	uint32_t size = 0;
	EXPECT_TRUE(file.GetSize(size));
	EXPECT_EQ(size, 10u);
	// After "tree" the position is 4 with 6 bytes left, so 7 are refused and the position stays.
	// Skipping the space leaves exactly "bytes".
	EXPECT_TRUE(file.Read(buffer, 1, 4));
	EXPECT_FALSE(file.Read(buffer, 1, 7));
	EXPECT_TRUE(file.Skip(1));
	EXPECT_TRUE(file.Read(buffer, 1, 5));
	EXPECT_EQ(std::string(buffer, 5), "bytes");
	EXPECT_FALSE(file.Write("x", 1, 1));
	EXPECT_TRUE(file.Close());
	EXPECT_EQ(archive.openStreams, 0);

	EXPECT_TRUE(file.OpenFromArchive(L_String("100%.txt"), &archive)) << "the path is taken literally";
	EXPECT_FALSE(file.OpenFromArchive(L_String("absent"), &archive));
	EXPECT_EQ(archive.openStreams, 0) << "opening again closed the previous stream";

	ASSERT_TRUE(file.OpenArchiveEntry(&archive, 1));
	EXPECT_EQ(std::u16string(file.GetName().GetText()), u"100%.txt");
	// Two names mean that entries 0 and 1 exist, so 2 is the first number past the end.
	EXPECT_FALSE(file.OpenArchiveEntry(&archive, 2));
	EXPECT_TRUE(file.GetName().IsEmpty()) << "no name of the file open before";
	EXPECT_FALSE(file.OpenArchiveEntry(nullptr, 0));
	EXPECT_EQ(archive.openStreams, 0);

	EXPECT_EQ(ReadWholeFileFromArchive(L_String("Models\\tree.mdl"), buffer, sizeof buffer, &archive), 10u);
	uint64_t size64 = 0;
	EXPECT_TRUE(GetFileSize64InArchive(size64, L_String("100%.txt"), &archive));
	EXPECT_EQ(size64, 7u);
	// The two helpers that take a path open a stream of their own, and both must have given it
	// back.
	EXPECT_EQ(archive.openStreams, 0);
}

// A cursor reads the same bytes from a disk file (through its buffer), a memory block and an
// archive stream, whatever the mix of small takes, reads across a buffer's end and reads longer
// than a buffer; it takes nothing it cannot give whole, and hands the position back exactly.
TEST_F(FileTest, ACursorGivesTheFileBytesFromEveryKindOfFile)
{
	const std::string bytes = Bytes(3 * L_File::BufferSize + 123);
	temp.MakeFile("data.bin", bytes);
	FakeArchive archive;
	archive.entries[u"data.bin"] = bytes;
	// The file borrows this block in memory mode, so the vector is declared outside the loop and
	// outlives each file.
	const std::vector<uint8_t> block(bytes.begin(), bytes.end());
	for (L_File::Mode mode : {L_File::ModeDisk, L_File::ModeMemory, L_File::ModeArchive})
	{
		SCOPED_TRACE(int(mode));
		L_File file;
		if (mode == L_File::ModeDisk)
			ASSERT_TRUE(file.Open(temp.Program("data.bin")));
		else if (mode == L_File::ModeMemory)
			ASSERT_TRUE(file.OpenMemory(block.data(), block.size(), false));
		else
			ASSERT_TRUE(file.OpenFromArchive(L_String("data.bin"), &archive));
		// Four bytes in first: the cursor starts where the file stands.
		char four[4];
		ASSERT_TRUE(file.Read(four, 4, 1));
		std::string read = bytes.substr(0, 4);
		{
			// The inner braces end the cursor's life before the file is asked for its position
			// again, since its destruction is what moves the file.
			L_FileCursor cursor(file);
			const size_t steps[] = {1, 3, 12, 4093, L_File::BufferSize, L_File::BufferSize + 5, 17, 2 * L_File::BufferSize};
			for (size_t i = 0; read.size() < bytes.size(); ++i)
			{
				const size_t step = std::min(steps[i % std::size(steps)], bytes.size() - read.size());
				// The table has eight steps, so each size keeps its method from round to round: 1,
				// 12, a whole buffer and 17 are taken, the others read. Take is never asked for
				// more than one buffer.
				if (i % 2 == 0 && step <= L_File::BufferSize)
				{
					const uint8_t* taken = cursor.Take(step);
					ASSERT_NE(taken, nullptr) << read.size();
					read.append(reinterpret_cast<const char*>(taken), step);
				}
				else
				{
					std::string part(step, '\0');
					ASSERT_TRUE(cursor.Read(part.data(), 1, step)) << read.size();
					read += part;
				}
				// What remains counts to the end of the whole file, not just to the end of the
				// buffered bytes.
				ASSERT_EQ(cursor.GetRemaining(), bytes.size() - read.size());
				if (i == 5)
				{
					// Released midway, the file stands after what was taken; the cursor goes on.
					ASSERT_TRUE(cursor.Release());
					uint64_t position = 0;
					ASSERT_TRUE(file.Tell(position));
					ASSERT_EQ(position, read.size());
				}
			}
			EXPECT_EQ(read, bytes);
			EXPECT_EQ(cursor.Take(1), nullptr);
			uint8_t extra = 0;
			EXPECT_FALSE(cursor.Read(&extra, 1, 1));
			EXPECT_TRUE(cursor.Read(nullptr, 0, 3)) << "0 bytes touch nothing";
		}
		uint64_t position = 0;
		ASSERT_TRUE(file.Tell(position));
		EXPECT_EQ(position, bytes.size()) << "the cursor's end hands the position back";

		// What does not fit whole is not taken: the bytes before it still are.
		ASSERT_TRUE(file.Seek(int64_t(bytes.size()) - 10));
		L_FileCursor tail(file);
		// Ten bytes are left: 11 x 1 does not fit and 5 x 2 fits exactly. The refusals after this
		// must leave all ten for the final read.
		EXPECT_FALSE(tail.Holds(11, 1));
		EXPECT_TRUE(tail.Holds(5, 2));
		EXPECT_EQ(tail.Take(11), nullptr);
		char ten[16];
		EXPECT_FALSE(tail.Read(ten, 1, 11));
		EXPECT_FALSE(tail.Read(ten, SIZE_MAX / 2 + 1, 2)) << "size x count overflows";
		ASSERT_TRUE(tail.Read(ten, 2, 5));
		EXPECT_EQ(std::string(ten, 10), bytes.substr(bytes.size() - 10));
	}
}

TEST_F(FileTest, PeekLendsTheBytesAheadWithoutMovingThePosition)
{
	const std::string bytes = Bytes(2 * L_File::BufferSize);
	temp.MakeFile("data.bin", bytes);
	L_File file;
	ASSERT_TRUE(file.Open(temp.Program("data.bin")));
	ASSERT_TRUE(file.Seek(int64_t(L_File::BufferSize) + 100));
	const uint8_t* lent = nullptr;
	size_t available = 0;
	ASSERT_TRUE(file.Peek(3 * L_File::BufferSize, lent, available));
	// From a buffer's length + 100 in a file of two buffers, a buffer less 100 is left. Asking for
	// three buffers is no error; the answer says how much was lent.
	EXPECT_EQ(available, L_File::BufferSize - 100) << "all that is left, never more than a buffer";
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(lent), 8), bytes.substr(L_File::BufferSize + 100, 8));
	uint64_t position = 0;
	ASSERT_TRUE(file.Tell(position));
	EXPECT_EQ(position, L_File::BufferSize + 100);
	// Asking for more than the buffer holds ahead reads again from the position.
	ASSERT_TRUE(file.Seek(60));
	char first[4];
	ASSERT_TRUE(file.Read(first, 4, 1));
	// The 16 bytes wanted begin 8 before a buffer's length and end 8 after it, so they may not all
	// lie in what the read near the start brought in.
	ASSERT_TRUE(file.Seek(int64_t(L_File::BufferSize) - 8));
	ASSERT_TRUE(file.Peek(16, lent, available));
	ASSERT_GE(available, 16u);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(lent), 16), bytes.substr(L_File::BufferSize - 8, 16));
	ASSERT_TRUE(file.Seek(int64_t(bytes.size())));
	// Being at the end is a success with 0 bytes, so a caller has to check the count as well.
	// False is kept for files that cannot lend at all, as the two below.
	EXPECT_TRUE(file.Peek(4, lent, available));
	EXPECT_EQ(available, 0u) << "at the end";

	L_File written;
	ASSERT_TRUE(written.Create(temp.Program("out.bin")));
	EXPECT_FALSE(written.Peek(4, lent, available)) << "a disk file made for writing";
	L_File closed;
	EXPECT_FALSE(closed.Peek(4, lent, available));
}
