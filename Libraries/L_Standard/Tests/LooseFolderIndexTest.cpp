#include "L_LooseFolderIndex.h"
#include "L_Path.h"
#include "L_Startup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LooseFolderIndexTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }

	// The path the index gives for name, relative to the folder with '/', or "" for none.
	std::string Find(L_LooseFolderIndex& index, const char* name, bool anywhere)
	{
		L_String path;
		if (!(anywhere ? index.FindAnywhere(L_String(name), path) : index.FindExact(L_String(name), path)))
			return "";
		const L_String root = temp.Program();
		std::string relative;
		for (uint32_t i = root.GetLength() + 1; i < path.GetLength(); ++i)
			relative.push_back(path[i] == u'\\' ? '/' : char(path[i]));
		return relative;
	}
	TempFolder temp;
};

class LooseFolderSignalTest : public LooseFolderIndexTest, public testing::WithParamInterface<L_LooseFolderIndex::ChangeSignal>
{
};

// Every change of names in any folder of the tree shows at the first look-up after the change
// signal was read, whichever signal the index uses, and however soon after the last one it comes.
TEST_P(LooseFolderSignalTest, SeesFilesThatAppearVanishOrChangeCase)
{
	temp.MakeFile("a/b/one.txt");
	temp.MakeFile("c/two.txt");
	L_LooseFolderIndex index(temp.Program(), GetParam());
	EXPECT_EQ(Find(index, "one.txt", true), "a/b/one.txt");
	EXPECT_EQ(Find(index, "three.txt", true), "");

	temp.MakeFile("a/b/three.txt");
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "THREE.TXT", true), "a/b/three.txt");
	std::filesystem::remove(temp.System("a/b/one.txt"));
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "one.txt", true), "");
	std::filesystem::rename(temp.System("c/two.txt"), temp.System("c/Two.TXT"));
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "c\\two.txt", false), "c/Two.TXT");
	std::filesystem::create_directories(temp.System("a/new"));
	temp.MakeFile("a/new/four.txt");
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "a\\NEW\\four.txt", false), "a/new/four.txt");
	std::filesystem::rename(temp.System("a"), temp.System("d"));
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "three.txt", true), "d/b/three.txt");
	EXPECT_EQ(Find(index, "a\\b\\three.txt", false), "");
}

// The index's own thread reads the signal: a change is seen without anyone polling. The wait
// has no deadline of its own; a thread that never signals fails the test by its time-out.
TEST_P(LooseFolderSignalTest, ItsThreadSignalsAChangeWithoutAPoll)
{
	temp.MakeFile("a/one.txt");
	L_LooseFolderIndex index(temp.Program(), GetParam());
	EXPECT_EQ(Find(index, "two.txt", true), "");
	const uint32_t built = index.GetRebuildCount();
	temp.MakeFile("a/two.txt");
	while (index.GetRebuildCount() == built)
	{
		std::this_thread::yield();
		Find(index, "one.txt", true);
	}
	EXPECT_EQ(Find(index, "two.txt", true), "a/two.txt");
}

// With watches, a look-up makes no system call and lists nothing again until the watch reported
// a change of names; contents changing in place are no such change.
TEST_F(LooseFolderIndexTest, WatchedLookUpsMakeNoSystemCall)
{
	temp.MakeFile("a/one.txt");
	temp.MakeFile("a/B/deep.txt");
	L_LooseFolderIndex index(temp.Program(), L_LooseFolderIndex::ChangeSignal::Watch);
	EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
	if (!index.IsWatching())
		GTEST_SKIP() << "this machine gave no inotify watch";
	const uint32_t built = index.GetRebuildCount();
	const uint64_t calls = L_LooseFolderIndex::GetSystemCallCount();
	for (int i = 0; i < 5; ++i)
	{
		EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
		EXPECT_EQ(Find(index, "A\\b\\DEEP.txt", false), "a/B/deep.txt");
		EXPECT_EQ(Find(index, "a\\b\\deep.txt", true), "a/B/deep.txt");
		EXPECT_EQ(Find(index, "a\\c\\deep.txt", true), "");
		EXPECT_EQ(Find(index, "none.txt", true), "");
	}
	EXPECT_EQ(L_LooseFolderIndex::GetSystemCallCount(), calls);

	temp.MakeFile("a/one.txt", "other contents");
	EXPECT_FALSE(index.PollChanges());
	EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
	EXPECT_EQ(index.GetRebuildCount(), built);
	temp.MakeFile("a/two.txt");
	EXPECT_TRUE(index.PollChanges());
	EXPECT_EQ(Find(index, "two.txt", true), "a/two.txt");
	EXPECT_EQ(index.GetRebuildCount(), built + 1);
	EXPECT_EQ(Find(index, "two.txt", true), "a/two.txt");
	EXPECT_EQ(index.GetRebuildCount(), built + 1);
}

// Names that differ only in case resolve as the system boundary resolves them: the exact name
// first, else the first that matches ignoring case, component by component.
TEST_F(LooseFolderIndexTest, CaseTwinsResolveAsTheSystemBoundaryDoes)
{
	for (const char* file : {"Dup/one.txt", "dup/Two.txt", "dup/two.TXT", "DUP/Sub/three.txt", "dup/sub/three.txt", "dup/SUB/Three.txt",
			 "c/Two.txt", "c/two.TXT", "C/two.txt"})
		temp.MakeFile(file);
	InvalidatePathCache();
	L_LooseFolderIndex index(temp.Program());
	for (const char* name : {"dup\\two.txt", "Dup\\two.txt", "DUP\\TWO.TXT", "c\\two.txt", "C\\two.txt", "c\\TWO.txt",
			 "dUp\\sub\\three.txt", "DUP\\SUB\\three.txt", "dup\\sub\\THREE.TXT"})
	{
		SCOPED_TRACE(name);
		L_String full = temp.Program();
		full.AppendChar(u'\\');
		full.Append(L_String(name));
		L_String resolved;
		ProgramPath(SystemPath(full).c_str(), resolved);
		L_String exact;
		const bool found = index.FindExact(L_String(name), exact);
		if (std::filesystem::is_regular_file(SystemPath(full)))
		{
			EXPECT_TRUE(found && exact == resolved);
		}
		// The first file of that name at or below the folder the name's folder part gives.
		L_String pattern(full);
		std::vector<std::u16string> walked;
		EnumerateFolder(
			pattern, [](const L_String& path, void* user, bool)
			{ static_cast<std::vector<std::u16string>*>(user)->emplace_back(path.GetText()); },
			&walked, ENUMERATE_RECURSE | ENUMERATE_FILES);
		L_String anywhere;
		EXPECT_EQ(index.FindAnywhere(L_String(name), anywhere), !walked.empty());
		if (!walked.empty())
		{
			// The walk keeps the folder part as written; the index gives the names on disk.
			L_String first;
			ProgramPath(SystemPath(L_String(walked.front().c_str())).c_str(), first);
			EXPECT_TRUE(anywhere == first);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Signals, LooseFolderSignalTest,
	testing::Values(L_LooseFolderIndex::ChangeSignal::Watch, L_LooseFolderIndex::ChangeSignal::FolderTimes));
}
