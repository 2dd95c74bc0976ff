/*
 * Runs saves against a real temporary folder and checks that new contents appear completely or not
 * at all. Each test lays out files, saves through paths from m_temp.Program, then compares folder
 * snapshots or file status taken through host paths from m_temp.System. Single files go through
 * SaveBytesSafely or SaveFileSafely; sets go through an L_SafeSave, whose writes take effect only
 * at Commit.
 */
#include "L_File.h"
#include "L_Path.h"
#include "L_SafeSave.h"
#include "L_Startup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The folder is a member, so it is made before SetUp and removed after TearDown: it outlives the
// engine in each test.
class SafeSaveTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }

	// Returned by value, so a snapshot kept from before a save stays unchanged for the later
	// comparison. Folders appear in it with the text "<folder>".
	std::map<std::string, std::string> Snapshot() const { return FolderSnapshot(m_temp.System()); }

	TempFolder m_temp;
};

// Writes a little and then gives up, as a saver does when its data turns out bad.
bool WriteThenStop(L_File& file, void*)
{
	// The write runs first and the result is then forced to false, so the save has seven bytes to
	// discard.
	return file.Write("partial", 1, 7) && false;
}
}

// A save makes the file it was told to make, under that very name: a file or a folder whose name
// differs only in case is another one, and stays as it was, even when the save fails.
TEST_F(SafeSaveTest, ASaveWritesItsTargetExactlyAsNamedAndLeavesNothingElse)
{
	m_temp.MakeFile("Levels/World.wor", "the old world");
	m_temp.MakeFile("castle.wor", "the other castle");
	m_temp.MakeFile("maps/x.wor", "the other x");
	m_temp.MakeFile("tower.wor", "the other tower");
	// A folder in the way under the other case: a lookup that ignored case would take it for
	// Keep.wor.
	fs::create_directory(m_temp.System("keep.wor"));
	const struct
	{
		// Written with backslashes; the snapshot shows the same path with forward slashes.
		const char* target;
		const char* bytes; // null: the writer gives up
	} saves[] = {
		{"Levels\\World.wor", "new"},
		{"Castle.wor", "castle"},
		{"Maps\\x.wor", "x"},
		{"Keep.wor", "keep"},
		{"New\\Deep\\Set.ter", "made"},
		{"Tower.wor", nullptr},
	};
	for (const auto& save : saves)
	{
		std::string failure;
		// The length comes from strlen, so the terminating 0 is not part of the saved file.
		const bool saved = save.bytes != nullptr ? SaveBytesSafely(m_temp.Program(save.target), save.bytes, std::strlen(save.bytes), &failure)
												 : SaveFileSafely(m_temp.Program(save.target), WriteThenStop, nullptr, &failure);
		EXPECT_EQ(saved, save.bytes != nullptr) << save.target << ": " << failure;
	}
	// The folders New and New/Deep were made by the save itself. Tower.wor is absent because its
	// writer gave up, and any file left from writing aside would show up as an extra entry.
	const std::map<std::string, std::string> expected = {{"Levels", "<folder>"}, {"Levels/World.wor", "new"},
		{"castle.wor", "the other castle"}, {"Castle.wor", "castle"}, {"maps", "<folder>"}, {"maps/x.wor", "the other x"},
		{"Maps", "<folder>"}, {"Maps/x.wor", "x"}, {"keep.wor", "<folder>"}, {"Keep.wor", "keep"}, {"New", "<folder>"},
		{"New/Deep", "<folder>"}, {"New/Deep/Set.ter", "made"}, {"tower.wor", "the other tower"}};
	EXPECT_EQ(Snapshot(), expected);
}

TEST_F(SafeSaveTest, AWriterThatStopsLeavesTheOldFile)
{
	m_temp.MakeFile("World.wor", "the old world");
	const auto before = Snapshot();
	std::string failure;
	EXPECT_FALSE(SaveFileSafely(m_temp.Program("World.wor"), WriteThenStop, nullptr, &failure));
	// The message has to name the target, so that a user can tell which file was not saved.
	EXPECT_NE(failure.find("World.wor"), std::string::npos) << failure;
	EXPECT_EQ(Snapshot(), before);
}

TEST_F(SafeSaveTest, AWriteThatFailsOnTheDiskLeavesTheOldFile)
{
	m_temp.MakeFile("World.wor", "the old world");
	const auto before = Snapshot();
	const std::string big(256 * 1024, 'w');
	// The size limit holds for a whole process, so it is set in a child and the test runner keeps
	// its own.
	const pid_t child = fork();
	if (child == 0)
	{
		// No file may grow past 4096 bytes here: the write fails with EFBIG part-way through.
		std::signal(SIGXFSZ, SIG_IGN);
		// The signal is ignored before this because its default action would end the process
		// before the write could report its error. Both the soft and the hard limit are set.
		const rlimit limit{4096, 4096};
		setrlimit(RLIMIT_FSIZE, &limit);
		L_SafeSave save;
		// Four bytes fit under the limit, so the set already holds one good file when the next one
		// fails.
		const bool small = save.WriteBytes(m_temp.Program("Small.txt"), "fits", 4);
		const bool large = save.Write(m_temp.Program("World.wor"), [&big](L_File& file)
			{
			// Pieces of 1000 bytes: 262 full ones and a last one of 144 make up the 262144. The
			// limit of 4096 lies within the fifth.
			for (size_t at = 0; at < big.size(); at += 1000)
				if (!file.Write(big.data() + at, 1, std::min<size_t>(1000, big.size() - at)))
					return false;
			return true; });
		const bool committed = save.Commit();
		// _exit runs no destructors, so the child does not tear down the folder that the parent
		// still compares. The destructor of save is skipped as well, so the files written aside
		// must be gone by this point.
		_exit(small && !large && !committed && save.GetFailure().find("File too large") != std::string::npos ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// Expectations recorded in the child would not reach the parent, so the exit status carries
	// the verdict.
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed, naming the cause";
	EXPECT_EQ(Snapshot(), before) << "neither file of the set appeared or changed";
}

TEST_F(SafeSaveTest, ASetIsSwappedInOnlyWhenEveryFileIsWritten)
{
	m_temp.MakeFile("Tovara.rdx", "old index");
	m_temp.MakeFile("Units.rtb", "old units");
	const auto before = Snapshot();
	{
		L_SafeSave save;
		EXPECT_TRUE(save.WriteBytes(m_temp.Program("Units.rtb"), "new units", 9));
		// Two files before, three now: the new units lie beside the old ones, which keep their
		// name until Commit.
		EXPECT_EQ(Snapshot().size(), before.size() + 1) << "written aside";
		EXPECT_FALSE(save.Write(m_temp.Program("Tovara.rdx"), WriteThenStop, nullptr));
		EXPECT_FALSE(save.WriteBytes(m_temp.Program("Other.rtb"), "x", 1)) << "a failed set takes no more";
		EXPECT_FALSE(save.Commit());
	}
	// Compared after the block has closed, so the destructor of save has run too.
	EXPECT_EQ(Snapshot(), before);
	{
		L_SafeSave save;
		EXPECT_TRUE(save.WriteBytes(m_temp.Program("Units.rtb"), "new units", 9));
		EXPECT_TRUE(save.WriteBytes(m_temp.Program("Tovara.rdx"), "new index", 9));
		// Destroyed without Commit: abandoned.
	}
	EXPECT_EQ(Snapshot(), before);
	L_SafeSave save;
	EXPECT_TRUE(save.WriteBytes(m_temp.Program("Units.rtb"), "new units", 9));
	EXPECT_TRUE(save.WriteBytes(m_temp.Program("Tovara.rdx"), "new index", 9));
	EXPECT_TRUE(save.Commit());
	// Exactly two entries: the files written aside took over the target names and left nothing
	// behind.
	const std::map<std::string, std::string> expected = {{"Tovara.rdx", "new index"}, {"Units.rtb", "new units"}};
	EXPECT_EQ(Snapshot(), expected);
}

TEST_F(SafeSaveTest, OnlyFilesAreReplacedAndLinksAreFollowed)
{
	ASSERT_EQ(mkfifo(m_temp.System("Pipe").c_str(), 0600), 0);
	fs::create_directory(m_temp.System("Folder"));
	m_temp.MakeFile("Real.txt", "old");
	// The link texts are relative, so they resolve against the folder the links lie in.
	fs::create_symlink("Real.txt", m_temp.System("Link.txt"));
	fs::create_symlink("Pipe", m_temp.System("LinkToPipe"));
	fs::create_symlink("Missing", m_temp.System("Dangling"));
	// A pipe and a folder are no regular files, LinkToPipe leads to the pipe, and Dangling leads
	// to nothing; each is refused with a reason.
	for (const char* target : {"Pipe", "Folder", "LinkToPipe", "Dangling"})
	{
		std::string failure;
		EXPECT_FALSE(SaveBytesSafely(m_temp.Program(target), "x", 1, &failure)) << target;
		EXPECT_FALSE(failure.empty());
	}
	EXPECT_TRUE(fs::is_fifo(m_temp.System("Pipe")));
	EXPECT_TRUE(fs::is_directory(m_temp.System("Folder")));
	EXPECT_TRUE(fs::is_symlink(m_temp.System("Dangling")));

	EXPECT_TRUE(SaveBytesSafely(m_temp.Program("Link.txt"), "new", 3));
	EXPECT_TRUE(fs::is_symlink(m_temp.System("Link.txt"))) << "the link stays and names the new file";
	char buffer[8] = {};
	// The buffer is zeroed and larger than the three bytes read, so the text is terminated for the
	// comparison.
	EXPECT_EQ(ReadWholeFile(m_temp.Program("Real.txt"), buffer, sizeof buffer), 3u);
	EXPECT_STREQ(buffer, "new");
	// Pipe, Folder, Real.txt, Link.txt, LinkToPipe and Dangling.
	EXPECT_EQ(Snapshot().size(), 6u) << "no temporary file left";
}

// A saved file keeps the mode of the file it replaces whatever the umask; a new file gets the
// umask's.
TEST_F(SafeSaveTest, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
	struct Case
	{
		mode_t umask;
		mode_t before; // 0: no file there
		mode_t after;
	};
	// A new file gets 0666 without the umask's bits: 0644 under 022, 0600 under 077. The row 077,
	// 0644 shows that a replaced file does not lose bits to the umask, and 0444 that a read-only
	// file can be replaced and stays read-only.
	const Case cases[] = {
		{022, 0600, 0600},
		{022, 0644, 0644},
		{077, 0600, 0600},
		{077, 0644, 0644},
		{022, 0444, 0444},
		{022, 0, 0644},
		{077, 0, 0600},
	};
	// The umask belongs to the whole process, so the old one is kept and put back after the loop.
	const mode_t previous = umask(022);
	int number = 0;
	for (const Case& test : cases)
	{
		const std::string name = "File" + std::to_string(number++) + ".txt";
		SCOPED_TRACE(testing::Message() << name << " umask " << std::oct << test.umask << " before " << test.before);
		if (test.before != 0)
		{
			m_temp.MakeFile(name, "old");
			// chmod sets the mode exactly, whereas a mode given at creation would be cut by the
			// umask.
			ASSERT_EQ(chmod(m_temp.System(name).c_str(), test.before), 0);
		}
		umask(test.umask);
		std::string failure;
		EXPECT_TRUE(SaveBytesSafely(m_temp.Program(name.c_str()), "new", 3, &failure)) << failure;
		umask(022);
		struct stat info;
		ASSERT_EQ(stat(m_temp.System(name).c_str(), &info), 0);
		// The mask drops the file type bits and keeps the permissions with the setuid, setgid and
		// sticky bits.
		EXPECT_EQ(info.st_mode & 07777, test.after);
	}
	umask(previous);

	// Through a link the mode of the file it names is kept.
	m_temp.MakeFile("Private.txt", "old");
	ASSERT_EQ(chmod(m_temp.System("Private.txt").c_str(), 0600), 0);
	fs::create_symlink("Private.txt", m_temp.System("ToPrivate"));
	EXPECT_TRUE(SaveBytesSafely(m_temp.Program("ToPrivate"), "new", 3));
	struct stat info;
	ASSERT_EQ(stat(m_temp.System("Private.txt").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A saved file keeps the owner of the file it replaces, which only root can give another user.
TEST_F(SafeSaveTest, AReplacedFileKeepsItsOwner)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "not run as root: only root can make a file another user's";
	m_temp.MakeFile("Theirs.txt", "old");
	// User and group differ from each other, so swapping the two would be noticed.
	ASSERT_EQ(chown(m_temp.System("Theirs.txt").c_str(), 4321, 4322), 0);
	EXPECT_TRUE(SaveBytesSafely(m_temp.Program("Theirs.txt"), "new", 3));
	struct stat info;
	ASSERT_EQ(stat(m_temp.System("Theirs.txt").c_str(), &info), 0);
	EXPECT_EQ(info.st_uid, 4321u);
	EXPECT_EQ(info.st_gid, 4322u);
}
