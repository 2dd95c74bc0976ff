/*
 * Writes V3X archives to a temporary folder and checks the ways to read them: by name, by number,
 * through streams and through L_File, then loose files that replace entries, and the registry that
 * shares one open archive. Most tests use the fixture's Sample.V3X and compare what they read with
 * SampleMembers. The second argument of Open chooses how names are matched: false by full path,
 * true by file name alone. Tests that change loose files after the first look-ups call
 * PollLooseFolder before they expect the change to be seen. One test fixes the file format itself
 * against bytes written out by hand.
 */
#include "ArchiveTestSupport.h"
#include "CompressionSamples.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_CompressedBlock.h"
#include "L_File.h"
#include "L_Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <thread>

namespace
{
// Reads a whole stream, checking its size, position and end as it goes.
std::vector<uint8_t> ReadStream(L_Archive& archive, L_ArchiveStreamHandle stream)
{
	uint64_t size = 0;
	EXPECT_TRUE(archive.StreamSize(stream, size));
	// For an empty entry the vector's data() may be null, so a read of 0 bytes has to succeed even
	// then.
	std::vector<uint8_t> bytes(size);
	// The stream has to stand at its start, since a read of the full size fits only from position
	// 0. Afterwards the position equals the size, and one byte more is refused.
	EXPECT_TRUE(archive.StreamRead(stream, bytes.data(), size));
	uint64_t position = 0;
	EXPECT_TRUE(archive.StreamTell(stream, position));
	EXPECT_EQ(position, size);
	uint8_t extra;
	EXPECT_FALSE(archive.StreamRead(stream, &extra, 1));
	// The stream is left open, which is why a test that counts streams finds them all still there.
	return bytes;
}

// The same through L_File, as loaders read: by name, or by number when number is not -1.
std::vector<uint8_t> ReadFile(L_Archive& archive, const L_String& name, int32_t number = -1)
{
	L_File file;
	EXPECT_TRUE(number < 0 ? file.OpenFromArchive(name, &archive) : file.OpenArchiveEntry(&archive, uint32_t(number)));
	EXPECT_EQ(file.GetMode(), L_File::ModeArchive);
	uint32_t size = 0;
	EXPECT_TRUE(file.GetSize(size));
	std::vector<uint8_t> bytes(size);
	// The content is read twice into the same buffer, first with 1 and size as the two counts,
	// then after the rewind with size and 1. Both products are the same, so both reads must
	// deliver the whole file.
	EXPECT_TRUE(file.Read(bytes.data(), 1, size));
	EXPECT_TRUE(file.Seek(0));
	if (size > 0)
	{
		EXPECT_TRUE(file.Read(bytes.data(), size, 1));
	}
	EXPECT_TRUE(file.Close());
	return bytes;
}

std::vector<V3xMember> SampleMembers()
{
	return {
		{"Models\\tank.mdl", CompressionSamples::Text(30000, 1), true},
		{"Models\\Sub\\wheel.mdl", CompressionSamples::Random(5000, 2), true}, // does not shrink: raw
		{"Textures\\grass.tga", CompressionSamples::TerrainRecords(20000), false},
		{"readme.txt", Bytes("top level"), true},
		{"Materials\\Stone.MAT", Bytes("stone"), true},
		{"Materials\\wood.mat", Bytes("wood wood wood wood wood wood wood wood"), true},
		{"empty.bin", {}, true}};
}

// GoogleTest makes a new fixture object for each test, so each one starts with a newly written
// Sample.V3X and puts its loose files beside it.
class ArchiveTest : public testing::Test
{
protected:
	void SetUp() override { WriteArchive(m_folder / "Sample.V3X", SampleMembers()); }
	L_String ArchivePath() const { return EnginePath(m_folder / "Sample.V3X"); }

	TemporaryFolder m_folder;
};
}

TEST_F(ArchiveTest, EveryEntryReadsBackByNameAndByNumber)
{
	L_Archive archive;
	ASSERT_TRUE(archive.Open(ArchivePath(), false));
	EXPECT_EQ(archive.GetEntryCount(), SampleMembers().size());
	for (const V3xMember& member : SampleMembers())
	{
		SCOPED_TRACE(member.name);
		const L_String name(member.name.c_str());
		int32_t number = -1;
		ASSERT_TRUE(archive.FindEntry(name, number));
		L_String stored;
		ASSERT_TRUE(archive.GetEntryName(uint32_t(number), stored));
		EXPECT_EQ(stored.Compare(name, false), 0);

		// This stream is still open when the second one on the same entry is read, so the two must
		// keep separate positions.
		L_ArchiveStreamHandle byName = archive.OpenEntryByName(name);
		ASSERT_NE(byName, nullptr);
		EXPECT_EQ(ReadStream(archive, byName), member.bytes);
		L_ArchiveStreamHandle byNumber = archive.OpenEntryByIndex(uint32_t(number));
		ASSERT_NE(byNumber, nullptr);
		EXPECT_EQ(ReadStream(archive, byNumber), member.bytes);
		EXPECT_EQ(ReadFile(archive, name), member.bytes);
		EXPECT_EQ(ReadFile(archive, name, number), member.bytes);
		// One byte more than the entry needs: a larger buffer must be accepted, and for empty.bin
		// the vector still has storage. The spare byte is dropped before the comparison.
		std::vector<uint8_t> data(member.bytes.size() + 1);
		EXPECT_TRUE(archive.ReadEntryData(uint32_t(number), data.data(), uint32_t(data.size())));
		data.pop_back();
		EXPECT_EQ(data, member.bytes);
	}
	// Two streams for each of the 7 members give 14. The files opened through L_File were closed
	// again and do not count.
	EXPECT_EQ(archive.GetOpenStreamCount(), 2 * SampleMembers().size());
	archive.CloseAllStreams();
	EXPECT_EQ(archive.GetOpenStreamCount(), 0u);
}

TEST_F(ArchiveTest, NamesAreFoundWithoutRegardToCaseAndOnlyInTheirFolder)
{
	L_Archive archive;
	ASSERT_TRUE(archive.Open(ArchivePath(), false));
	int32_t number;
	EXPECT_TRUE(archive.FindEntry(L_String("MODELS\\TANK.MDL"), number));
	EXPECT_FALSE(archive.FindEntry(L_String("tank.mdl"), number)); // needs its folder
	EXPECT_FALSE(archive.FindEntry(L_String("Textures\\tank.mdl"), number));
	EXPECT_EQ(archive.OpenEntryByName(L_String("Models\\missing.mdl")), nullptr);
	EXPECT_TRUE(archive.Contains(L_String("models\\sub\\WHEEL.mdl")));
	EXPECT_FALSE(archive.Contains(L_String("wheel.mdl")));

	L_Archive flat;
	ASSERT_TRUE(flat.Open(ArchivePath(), true));
	EXPECT_TRUE(flat.FindEntry(L_String("wheel.MDL"), number)); // name-only: the folder is ignored
	// The archive has no folder Elsewhere; in this mode only the part after the last backslash
	// decides.
	EXPECT_TRUE(flat.FindEntry(L_String("Elsewhere\\wheel.mdl"), number));
}

TEST_F(ArchiveTest, NumbersOutsideTheTableOpenNothing)
{
	L_Archive archive;
	ASSERT_TRUE(archive.Open(ArchivePath(), false));
	// Entries are numbered from 0 to count - 1, so count itself is the first number that must be
	// refused.
	const uint32_t count = archive.GetEntryCount();
	EXPECT_EQ(archive.OpenEntryByIndex(count), nullptr);
	EXPECT_EQ(archive.OpenEntryStream(0xFFFFFFFF), nullptr);
	EXPECT_FALSE(archive.EntryExists(count));
	L_String name;
	EXPECT_FALSE(archive.GetEntryName(count, name));
	uint8_t buffer[16];
	EXPECT_FALSE(archive.ReadEntryData(count, buffer, sizeof(buffer)));
}

TEST_F(ArchiveTest, StreamsRefuseReadsAndSeeksPastTheirEndAndForeignHandles)
{
	L_Archive archive;
	ASSERT_TRUE(archive.Open(ArchivePath(), false));
	for (const char* name : {"Textures\\grass.tga", "Models\\tank.mdl"}) // raw in place, unpacked in memory
	{
		SCOPED_TRACE(name);
		L_ArchiveStreamHandle stream = archive.OpenEntryByName(L_String(name));
		ASSERT_NE(stream, nullptr);
		uint64_t size;
		ASSERT_TRUE(archive.StreamSize(stream, size));
		// Four bytes remain. A request for 8 is refused as a whole instead of delivering 4, and
		// since the position stays where it was, the read of 4 that follows still succeeds.
		EXPECT_TRUE(archive.StreamSeek(stream, size - 4));
		uint8_t buffer[8] = {};
		EXPECT_FALSE(archive.StreamRead(stream, buffer, 8));
		uint64_t position;
		EXPECT_TRUE(archive.StreamTell(stream, position));
		EXPECT_EQ(position, size - 4); // nothing was read
		EXPECT_TRUE(archive.StreamRead(stream, buffer, 4));
		// The end itself is a valid position, and a read of 0 bytes succeeds there; size + 1 is
		// not.
		EXPECT_TRUE(archive.StreamSeek(stream, size));
		EXPECT_FALSE(archive.StreamSeek(stream, size + 1));
		EXPECT_TRUE(archive.StreamRead(stream, buffer, 0));
		EXPECT_FALSE(archive.StreamRead(stream, nullptr, 1));
	}

	// Both objects have the same file open, so a handle must be told apart by the archive that
	// gave it out, not by the entry it reads.
	L_Archive other;
	ASSERT_TRUE(other.Open(ArchivePath(), false));
	L_ArchiveStreamHandle foreign = other.OpenEntryByName(L_String("readme.txt"));
	uint8_t byte;
	uint64_t value;
	EXPECT_FALSE(archive.StreamRead(foreign, &byte, 1));
	EXPECT_FALSE(archive.StreamSize(foreign, value));
	EXPECT_FALSE(archive.StreamSeek(nullptr, 0));
	archive.CloseStream(foreign); // not ours: nothing happens
	// The refused CloseStream must leave the stream usable in the archive that owns it.
	EXPECT_TRUE(other.StreamRead(foreign, &byte, 1));
}

TEST_F(ArchiveTest, EnumerateMatchesFileNamesWithoutRegardToCase)
{
	L_Archive archive;
	ASSERT_TRUE(archive.Open(ArchivePath(), false));
	std::vector<std::u16string> found;
	// The pattern is matched against the file name without its folder, while the callback receives
	// the full path in its stored case.
	archive.Enumerate(
		L_String("*.MAT"), [](const L_String& path, void* user)
		{ static_cast<std::vector<std::u16string>*>(user)->emplace_back(path.GetText()); },
		&found);
	EXPECT_EQ(found, (std::vector<std::u16string>{u"Materials\\Stone.MAT", u"Materials\\wood.mat"}));
	found.clear();
	archive.Enumerate(
		L_String("w*"), [](const L_String& path, void* user)
		{ static_cast<std::vector<std::u16string>*>(user)->emplace_back(path.GetText()); },
		&found);
	// wheel.mdl is found although its path starts with Models\Sub, because the folder takes no
	// part in the match.
	EXPECT_EQ(found, (std::vector<std::u16string>{u"Models\\Sub\\wheel.mdl", u"Materials\\wood.mat"}));
}

TEST_F(ArchiveTest, LooseFilesOverrideEntriesOfTheSameName)
{
	// Two folders deep and in another case than the entry Models\tank.mdl, so finding it takes
	// both a recursive search and a match without regard to case.
	m_folder.WriteFile("Loose/Deep/Er/TANK.mdl", Bytes("loose tank"));
	m_folder.WriteFile("Loose/Materials/stone.mat", Bytes("loose stone"));

	L_Archive flat;
	ASSERT_TRUE(flat.Open(ArchivePath(), true));
	EXPECT_FALSE(flat.SetLooseFolder(EnginePath(m_folder / "NoSuchFolder")));
	ASSERT_TRUE(flat.SetLooseFolder(EnginePath(m_folder / "Loose")));
	// Name-only: a file of that name anywhere below the folder the name gives wins.
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByName(L_String("tank.mdl"))), Bytes("loose tank"));
	// The folder in the name narrows the search to Loose/Deep, and the file is found one level
	// further down in Er.
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByName(L_String("Deep\\tank.mdl"))), Bytes("loose tank"));
	// There is no Loose/Models yet, so nothing overrides the entry and the archive's own bytes
	// come back.
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByName(L_String("Models\\tank.mdl"))), SampleMembers()[0].bytes);
	int32_t number;
	ASSERT_TRUE(flat.FindEntry(L_String("tank.mdl"), number));
	// Opening by number also gives way to loose files. The entry is stored under Models, where no
	// loose file lies, so in this mode its bare file name must be what is searched for.
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByIndex(uint32_t(number))), Bytes("loose tank"));
	EXPECT_TRUE(flat.Contains(L_String("Deep\\tank.mdl")));
	// The file is written only at the end of this test, where the same question gets the opposite
	// answer.
	EXPECT_FALSE(flat.Contains(L_String("only-loose.txt")));

	// Full names: only the file at that path overrides.
	L_Archive full;
	ASSERT_TRUE(full.Open(ArchivePath(), false));
	ASSERT_TRUE(full.SetLooseFolder(EnginePath(m_folder / "Loose")));
	// A loose TANK.mdl exists, but under Deep/Er and not under Models, so with full names it does
	// not count.
	EXPECT_EQ(ReadStream(full, full.OpenEntryByName(L_String("Models\\tank.mdl"))), SampleMembers()[0].bytes);
	EXPECT_EQ(ReadStream(full, full.OpenEntryByName(L_String("MATERIALS\\Stone.MAT"))), Bytes("loose stone"));
	EXPECT_EQ(ReadFile(full, L_String("Materials\\stone.mat")), Bytes("loose stone"));
	// Removed before the index heard of it: the entry it overrode is read.
	std::filesystem::remove(m_folder / "Loose/Materials/stone.mat");
	EXPECT_EQ(ReadStream(full, full.OpenEntryByName(L_String("Materials\\stone.mat"))), SampleMembers()[4].bytes);

	// Files added and removed later are seen by the first look-up after the signal was read.
	m_folder.WriteFile("Loose/Models/readme.txt", Bytes("new readme"));
	// The new file lies in Models while the archive's readme.txt is at the top level; by file name
	// alone they still match.
	flat.PollLooseFolder();
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByName(L_String("readme.txt"))), Bytes("new readme"));
	std::filesystem::remove(m_folder / "Loose/Deep/Er/TANK.mdl");
	flat.PollLooseFolder();
	// With the only loose tank gone, the entry it hid is visible again.
	EXPECT_EQ(ReadStream(flat, flat.OpenEntryByName(L_String("tank.mdl"))), SampleMembers()[0].bytes);
	m_folder.WriteFile("Loose/only-loose.txt", Bytes("x"));
	flat.PollLooseFolder();
	// Contains also answers for a loose file that has no entry in the archive.
	EXPECT_TRUE(flat.Contains(L_String("only-loose.txt")));
}

TEST_F(ArchiveTest, TheLooseIndexFindsWhatAWalkOfTheFolderFindsFirst)
{
	// Several files of one name in folders and cases that sort in different orders; each file
	// holds its own relative path.
	const char* files[] = {"b/Tank.mdl", "B2/tank.MDL", "a/z/tank.mdl", "A/tank.mdl", "tank.mdl.bak", "Models/c/TANK.mdl",
		"Models/tank.mdl", "Models/B/readme.txt", "Textures/readme.TXT", "x/y/z/wood.mat"};
	for (const char* file : files)
		m_folder.WriteFile(std::string("Loose/") + file, Bytes(file));
	L_Archive flat;
	ASSERT_TRUE(flat.Open(ArchivePath(), true));
	ASSERT_TRUE(flat.SetLooseFolder(EnginePath(m_folder / "Loose")));
	// Several of these names have more than one candidate: Models\tank.mdl matches both
	// Models/tank.mdl and Models/c/TANK.mdl, so the choice between them is tested too. Stone.MAT
	// has no loose file and must come from the archive.
	for (const char* name : {"tank.mdl", "TANK.MDL", "Models\\tank.mdl", "models\\C\\tank.mdl", "a\\tank.mdl", "readme.txt",
			 "Textures\\readme.txt", "x\\wood.mat", "wood.mat", "Stone.MAT"})
	{
		SCOPED_TRACE(name);
		// What the walk of loose folder + name reports first.
		L_String pattern = EnginePath(m_folder / "Loose");
		pattern.AppendChar(u'\\');
		pattern.Append(L_String(name));
		std::vector<std::u16string> walked;
		// The walk is the reference. It searches below the folder given in the pattern, and only
		// its first result matters, since the index has to pick that same file.
		EnumerateFolder(
			pattern, [](const L_String& path, void* user, bool)
			{ static_cast<std::vector<std::u16string>*>(user)->emplace_back(path.GetText()); },
			&walked, ENUMERATE_RECURSE | ENUMERATE_MAKE_ABSOLUTE | ENUMERATE_FILES);
		L_ArchiveStreamHandle stream = flat.OpenEntryByName(L_String(name));
		// Without a loose file the archive decides alone: the stream must open exactly when the
		// name has an entry.
		if (walked.empty())
		{
			int32_t number;
			EXPECT_EQ(stream != nullptr, flat.FindEntry(L_String(name), number));
			continue;
		}
		L_File first;
		ASSERT_TRUE(first.Open(L_String(walked.front().c_str())));
		std::vector<uint8_t> expected(64);
		uint32_t size = 0;
		first.GetSize(size);
		expected.resize(size);
		first.Read(expected.data(), size, 1);
		ASSERT_NE(stream, nullptr);
		// Equal bytes prove that the very same file was chosen, not just one of the same name,
		// because no two files hold the same text.
		EXPECT_EQ(ReadStream(flat, stream), expected);
	}
}

TEST_F(ArchiveTest, TheLooseIndexNoticesChangesAfterItSettled)
{
	m_folder.WriteFile("Loose/a/one.txt", Bytes("1"));
	L_Archive flat;
	ASSERT_TRUE(flat.Open(ArchivePath(), true));
	ASSERT_TRUE(flat.SetLooseFolder(EnginePath(m_folder / "Loose")));
	std::this_thread::sleep_for(std::chrono::milliseconds(150)); // let the folder times settle
	// The name is missed twice before the file exists, so a remembered miss must not hide the file
	// written next.
	EXPECT_FALSE(flat.Contains(L_String("two.txt")));
	EXPECT_FALSE(flat.Contains(L_String("two.txt")));
	m_folder.WriteFile("Loose/a/two.txt", Bytes("2"));
	flat.PollLooseFolder();
	EXPECT_TRUE(flat.Contains(L_String("two.txt")));
	// The rename moves two.txt to another path without writing the file itself. The index has to
	// find it under b and also forget it under a.
	std::filesystem::rename(m_folder / "Loose/a", m_folder / "Loose/b");
	flat.PollLooseFolder();
	EXPECT_TRUE(flat.Contains(L_String("b\\two.txt")));
	EXPECT_FALSE(flat.Contains(L_String("a\\two.txt")));
}

TEST_F(ArchiveTest, PackedEntryClaimingMoreThanItsBytesCanHoldIsRefused)
{
	V3xLayout layout;
	WriteArchive(m_folder / "One.V3X", {{"big.txt", CompressionSamples::Text(10000, 3), true}}, &layout);
	std::vector<uint8_t> bytes;
	{
		// The inner block closes the file before the loop writes to the same path.
		std::ifstream in(m_folder / "One.V3X", std::ios::binary);
		bytes.assign(std::istreambuf_iterator<char>(in), {});
	}
	// An unpacked size the packed bytes cannot give; then packed bytes that would run past the
	// end of the file, with an unpacked size they could give.
	for (const std::pair<uint32_t, uint32_t>& sizes : {std::pair<uint32_t, uint32_t>{0xFFFFFFF0, 0}, {0xFFFF0003, 0xFFFFFFFF}})
	{
		// Both cases start from the undamaged bytes, so the second does not inherit the sizes of
		// the first.
		std::vector<uint8_t> damaged = bytes;
		// Within an entry the unpacked size is at + 16 and the packed size at + 20.
		std::memcpy(damaged.data() + layout.entryTable + 16, &sizes.first, 4);
		// A second value of 0 means that the packed size stays as the packer wrote it.
		if (sizes.second != 0)
			std::memcpy(damaged.data() + layout.entryTable + 20, &sizes.second, 4);
		m_folder.WriteFile("One.V3X", damaged);
		L_Archive archive;
		// Open does not refuse these sizes; they are checked when the entry is opened, and the
		// refusal must leave no stream behind.
		ASSERT_TRUE(archive.Open(EnginePath(m_folder / "One.V3X"), false));
		EXPECT_EQ(archive.OpenEntryStream(0), nullptr);
		EXPECT_EQ(archive.GetOpenStreamCount(), 0u);
	}
}

TEST(ArchiveFormatTest, AHandWrittenArchiveReadsAndThePackerWritesTheSameBytes)
{
	// One raw entry "a.txt" = "hi!", no folder; name tables stored raw.
	const std::vector<uint8_t> expected = {
		'Q', 'M', 'R', 'D', 'L', 'V', '3', 'X', 0x00, 0x00, 0x80, 0x3F, // data header, version 1.0
		'T', 'o', 'v', 'a', 'r', 'a', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', ' ', // free text
		'a', 'r', 'c', 'h', 'i', 'v', 'e', '\r', '\n', 0x1A,
		6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // version 6, 1 entry
		0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, // raw, no folder, file 0
		3, 0, 0, 0, 3, 0, 0, 0, 157, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // sizes 3 and 3, offset 157
		8, 0, 0, 0, 8, 0, 0, 0, 0x86, 0xF7, 0x96, 0xA0, // folder names: raw block
		0, 0, 0, 0, 8, 0, 0, 0, //   no names
		20, 0, 0, 0, 20, 0, 0, 0, 0xDB, 0xE6, 0xF1, 0x91, // file names: raw block
		1, 0, 0, 0, 20, 0, 0, 0, 'a', 0, '.', 0, 't', 0, 'x', 0, 't', 0, 0, 0, //   "a.txt"
		0, 0, 0, 0, // empty index map
		'h', 'i', '!'};
	// The entry's offset of 157 is the sum of all that comes before its data: 12 bytes of data
	// header, 25 of free text, 24 of archive header, 40 for the entry, 20 and 32 for the two name
	// blocks and 4 for the index map. The 20 bytes in the file name block are its two leading
	// numbers, 8 bytes, and the six UTF-16 units of "a.txt" with its 0.
	std::vector<uint8_t> built;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive({{"a.txt", Bytes("hi!"), false}}, built, error)) << error;
	EXPECT_EQ(built, expected);

	TemporaryFolder folder;
	// The reader gets the bytes written by hand, not the packer's output, so it is checked against
	// the format on its own.
	folder.WriteFile("Hand.V3X", expected);
	L_Archive archive;
	ASSERT_TRUE(archive.Open(EnginePath(folder / "Hand.V3X"), false));
	EXPECT_EQ(ReadStream(archive, archive.OpenEntryByName(L_String("A.TXT"))), Bytes("hi!"));
}

TEST(ArchiveRegistryTest, OnePathSharesOneArchiveUntilTheLastRelease)
{
	TemporaryFolder folder;
	WriteArchive(folder / "Shared.V3X", {{"x.bin", Bytes("x"), false}});
	L_ArchiveRegistry& registry = L_ArchiveRegistry::Instance();
	// The registry is shared by the whole process, so the counts are compared with what was open
	// before this test.
	const uint32_t before = registry.GetOpenCount();

	L_ArchiveRegistryNode* first = registry.Open(EnginePath(folder / "Shared.V3X"), false);
	// This asks for name-only look-up, yet the path is already open, so the same node comes back
	// with one more reference and no second archive is made.
	L_ArchiveRegistryNode* second = registry.Open(EnginePath(folder / "Shared.V3X"), true);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(first->references, 2u);
	EXPECT_EQ(registry.GetOpenCount(), before + 1);
	EXPECT_EQ(registry.Open(EnginePath(folder / "Missing.V3X"), false), nullptr);
	EXPECT_EQ(registry.GetOpenCount(), before + 1);

	registry.Release(first);
	// One of the two references is left, so the archive must still be open.
	ASSERT_NE(registry.GetArchive(second), nullptr);
	EXPECT_TRUE(registry.GetArchive(second)->IsOpen());
	registry.Release(second);
	EXPECT_EQ(registry.GetOpenCount(), before);
	EXPECT_EQ(registry.GetArchive(second), nullptr); // a released node is no longer known
	registry.Release(second); // and releasing it again does nothing
	registry.Release(nullptr);

	L_ArchiveRegistryNode* third = registry.Open(EnginePath(folder / "Shared.V3X"), false);
	ASSERT_NE(third, nullptr);
	// Clear drops the node although a reference to it is still held, and the count falls to 0
	// rather than to the earlier value. The Release that follows then meets a node the registry no
	// longer knows and must do nothing.
	registry.Clear();
	EXPECT_EQ(registry.GetOpenCount(), 0u);
	registry.Release(third);
}
