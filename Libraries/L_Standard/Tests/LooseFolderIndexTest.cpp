#include "L_LooseFolderIndex.h"
#include "L_Startup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// Every change of names in any folder of the tree shows at the next look-up, whichever signal
// the index uses, and however soon after the last one it comes.
TEST_P(LooseFolderSignalTest, SeesFilesThatAppearVanishOrChangeCase)
{
	temp.MakeFile("a/b/one.txt");
	temp.MakeFile("c/two.txt");
	L_LooseFolderIndex index(temp.Program(), GetParam());
	EXPECT_EQ(Find(index, "one.txt", true), "a/b/one.txt");
	EXPECT_EQ(Find(index, "three.txt", true), "");

	temp.MakeFile("a/b/three.txt");
	EXPECT_EQ(Find(index, "THREE.TXT", true), "a/b/three.txt");
	std::filesystem::remove(temp.System("a/b/one.txt"));
	EXPECT_EQ(Find(index, "one.txt", true), "");
	std::filesystem::rename(temp.System("c/two.txt"), temp.System("c/Two.TXT"));
	EXPECT_EQ(Find(index, "c\\two.txt", false), "c/Two.TXT");
	std::filesystem::create_directories(temp.System("a/new"));
	temp.MakeFile("a/new/four.txt");
	EXPECT_EQ(Find(index, "a\\NEW\\four.txt", false), "a/new/four.txt");
	std::filesystem::rename(temp.System("a"), temp.System("d"));
	EXPECT_EQ(Find(index, "three.txt", true), "d/b/three.txt");
	EXPECT_EQ(Find(index, "a\\b\\three.txt", false), "");
}

// With watches, a look-up that finds nothing changed lists nothing again; contents changing
// in place are no change of names.
TEST_F(LooseFolderIndexTest, WatchedLookUpsRebuildOnlyAfterAChange)
{
	temp.MakeFile("a/one.txt");
	L_LooseFolderIndex index(temp.Program(), L_LooseFolderIndex::ChangeSignal::Watch);
	EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
	if (!index.IsWatching())
		GTEST_SKIP() << "this machine gave no inotify watch";
	const uint32_t built = index.GetRebuildCount();
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
	temp.MakeFile("a/one.txt", "other contents");
	EXPECT_EQ(Find(index, "one.txt", true), "a/one.txt");
	EXPECT_EQ(index.GetRebuildCount(), built);
	temp.MakeFile("a/two.txt");
	EXPECT_EQ(Find(index, "two.txt", true), "a/two.txt");
	EXPECT_EQ(index.GetRebuildCount(), built + 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, LooseFolderSignalTest,
	testing::Values(L_LooseFolderIndex::ChangeSignal::Watch, L_LooseFolderIndex::ChangeSignal::FolderTimes));
}
