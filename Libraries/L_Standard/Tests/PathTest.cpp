/*
 * Checks how paths are split, converted, resolved and enumerated, and how files and folders are
 * made, replaced and deleted through them. A test that needs real files makes them in a TempFolder
 * and names them twice: temp.Program gives the backslash form passed to the code under test,
 * temp.System the form the operating system takes. Comparing the two shows whether a path reached
 * the intended file. Lookups may answer from a cache, so a file made directly on disk can need
 * InvalidatePathCache first. Tests that change the working directory put it back, because the
 * whole process shares it.
 */
#include "L_File.h"
#include "L_FixedString.h"
#include "L_Path.h"
#include "L_Startup.h"
#include "L_UserFiles.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Copies the characters into a standard string, so that EXPECT_EQ compares contents, against
// literals too, and not pointers.
std::u16string Text(const L_String& s)
{
	return std::u16string(s.GetText(), s.GetLength());
}

// Startup and shutdown surround each test. TearDown runs after the test body has ended, so a
// TempFolder declared in the body is destroyed while the engine is still up.
class PathTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
	void TearDown() override { EngineShutdown(); }
};

// What an enumeration reported, in order; paths[i] and folders[i] describe the same entry.
struct Reported
{
	std::vector<std::u16string> paths;
	std::vector<bool> folders;
};

// The callback for EnumerateFolder. The userData given there must point to a Reported that
// outlives the call.
void Record(const L_String& path, void* userData, bool isFolder)
{
	auto* reported = static_cast<Reported*>(userData);
	reported->paths.push_back(Text(path));
	reported->folders.push_back(isFolder);
}
}

TEST_F(PathTest, PathTextOperations)
{
	struct Case
	{
		const char* path;
		bool hasExtension;
		const char16_t* extension;
		const char16_t* nameWithout;
		const char16_t* nameWith;
		const char16_t* directory;
		const char16_t* directoryWithSlash;
		const char16_t* removedExtension;
	};
	// A dot counts only in the last component, so "a.b\c" has no extension. A final dot gives no
	// extension either, yet RemoveExtension takes it off. ".hidden" is all extension with an empty
	// name, and of "arc.tar.gz" only "gz" counts. The directory of "\root" keeps its backslash
	// even when none is asked for, since without it the root would become an empty path.
	const Case cases[] = {
		{"a.b\\c", false, u"", u"c", u"c", u"a.b", u"a.b\\", u"a.b\\c"},
		{"file.", false, u"", u"file", u"file.", u"", u"", u"file"},
		{"x.tga", true, u"tga", u"x", u"x.tga", u"", u"", u"x"},
		{"Folder\\name.ext", true, u"ext", u"name", u"name.ext", u"Folder", u"Folder\\", u"Folder\\name"},
		{"\\root", false, u"", u"root", u"root", u"\\", u"\\", u"\\root"},
		{".hidden", true, u"hidden", u"", u".hidden", u"", u"", u""},
		{"a\\b\\arc.tar.gz", true, u"gz", u"arc.tar", u"arc.tar.gz", u"a\\b", u"a\\b\\", u"a\\b\\arc.tar"}};
	for (const Case& c : cases)
	{
		const L_String path(c.path);
		// One string takes every result in turn, so a getter that left old text behind would fail:
		// the directory of "x.tga" must come back empty although out held "x.tga" just before.
		L_String out;
		EXPECT_EQ(HasExtension(path), c.hasExtension) << c.path;
		path.GetExtension(out);
		EXPECT_EQ(Text(out), c.extension) << c.path;
		path.GetFileName(out, false);
		EXPECT_EQ(Text(out), c.nameWithout) << c.path;
		path.GetFileName(out, true);
		EXPECT_EQ(Text(out), c.nameWith) << c.path;
		path.GetDirectory(out, false);
		EXPECT_EQ(Text(out), c.directory) << c.path;
		path.GetDirectory(out, true);
		EXPECT_EQ(Text(out), c.directoryWithSlash) << c.path;
		// RemoveExtension edits its argument, so it works on a copy.
		L_String removed(path);
		RemoveExtension(removed);
		EXPECT_EQ(Text(removed), c.removedExtension) << c.path;
	}

	// SetExtension only fills a gap: "name." gets "tga" after its dot, while "name.dds" is left
	// alone. An extension given with its own dot does not end up with two.
	L_String named("name.");
	named.SetExtension(L_String("tga"));
	EXPECT_EQ(Text(named), u"name.tga");
	L_String kept("name.dds");
	kept.SetExtension(L_String("tga"));
	EXPECT_EQ(Text(kept), u"name.dds");
	L_String dotted("name");
	dotted.SetExtension(L_String(".wor"));
	EXPECT_EQ(Text(dotted), u"name.wor");

	// Adding a backslash to an empty path gives the root, and a second call adds nothing. Removing
	// takes off just one, so a path ending in two keeps one.
	L_String empty;
	empty.AddTrailingBackslash();
	EXPECT_EQ(Text(empty), u"\\");
	empty.AddTrailingBackslash();
	EXPECT_EQ(Text(empty), u"\\");
	L_String trailing("a\\b\\\\");
	RemoveTrailingBackslash(trailing);
	EXPECT_EQ(Text(trailing), u"a\\b\\");
}

TEST_F(PathTest, AbsolutePathsIncludePosixOnes)
{
	struct Case
	{
		const char* path;
		bool absolute;
	};
	// A drive alone or a drive followed by a name is relative; the separator after the colon is
	// what makes it absolute.
	for (const Case c : {Case{"\\Data", true}, Case{"C:\\Data", true}, Case{"/tmp/x", true}, Case{"C:", false},
			 Case{"Levels\\a.wor", false}, Case{"", false}, Case{"c:x", false}})
		EXPECT_EQ(L_String(c.path).IsAbsolutePath(), c.absolute) << c.path;

	L_String relative("Levels\\a.wor");
	MakeAbsolutePath(relative);
	// The true asks for a trailing backslash; AppendNarrow adds the text as it stands, so without
	// it the last folder and "Levels" would run together.
	L_String current;
	GetCurrentDirectoryPath(current, true);
	current.AppendNarrow("Levels\\a.wor");
	EXPECT_EQ(Text(relative), Text(current));
	EXPECT_TRUE(relative.IsAbsolutePath());
	// The drive is dropped and the separators are turned, which leaves a path from the system's
	// root.
	EXPECT_EQ(SystemPath(L_String("C:\\tmp")), "/tmp");
}

// '\' is a name character to the system but a separator to the program: a user's path that
// holds one (anywhere, a folder's name too) is refused, naming the path as given, and so is
// one that begins with a drive or that the program's form would cut; any other converts whole.
TEST_F(PathTest, AUserPathIsRefusedWhenItsProgramFormWouldNameAnotherFile)
{
	// Five characters more than L_String can ever hold, so converting it would have to cut the end
	// off.
	const std::string tooLong = "/tmp/" + std::string(L_String::MaxCapacity, 'x');
	// Only a letter followed by a colon at the very start counts as a drive. "/tmp/c:x.wor" has
	// its colon further on and "1:x.wor" starts with a digit, so both are taken with the colon
	// kept.
	const struct
	{
		std::string given;
		const char* converted; // null: refused
	} cases[] = {
		{"/tmp/dir/sa\\ved.wor", nullptr},
		{"/tmp/we\\ird/a.wor", nullptr},
		{"\\", nullptr},
		{tooLong, nullptr},
		// A letter and a colon would be a drive, which the program drops: "x.wor" would be written.
		{"c:x.wor", nullptr},
		{"C:/tmp/x.wor", nullptr},
		{"/tmp/dir/saved.wor", "\\tmp\\dir\\saved.wor"},
		{"relative name.wor", "relative name.wor"},
		{"/tmp/c:x.wor", "\\tmp\\c:x.wor"},
		{"1:x.wor", "1:x.wor"},
	};
	for (const auto& c : cases)
	{
		// Both outputs start with old text, which shows that each outcome sets both: success
		// clears the refusal, and a refusal empties the path.
		L_String path(u"left over");
		std::string refusal = "left over";
		const bool taken = UserProgramPath(c.given.c_str(), path, refusal);
		EXPECT_EQ(taken, c.converted != nullptr) << c.given;
		if (taken)
		{
			EXPECT_EQ(Text(path), Text(L_String(c.converted)));
			EXPECT_TRUE(refusal.empty()) << refusal;
		}
		else
		{
			EXPECT_TRUE(path.IsEmpty()) << c.given;
			EXPECT_NE(refusal.find(c.given), std::string::npos) << refusal;
		}
	}
}

// A folder to read from is taken by its status alone: a file, a pipe (which an open would wait
// on for ever) and a missing folder are refused, naming the path as given; a folder is taken
// however its name's case differs, as every path is resolved.
TEST_F(PathTest, AUserFolderIsTakenOnlyWhenItIsAFolder)
{
	TempFolder temp;
	temp.MakeFile("Content/Database/Tovara.rdx", "d");
	temp.MakeFile("plain.txt", "a file");
	ASSERT_EQ(mkfifo(temp.System("pipe").c_str(), 0600), 0);
	// A path that goes on below a plain file is reported as missing, not as a file. The backslash
	// is named as the reason for "Con\tent", although no such folder exists either.
	const struct
	{
		std::string given;
		const char* says; // null: taken
	} cases[] = {
		{temp.System("Content"), nullptr},
		{temp.System("content/DATABASE"), nullptr},
		{temp.System("plain.txt"), " is a file, not a folder."},
		{temp.System("pipe"), " is not a folder but a pipe."},
		{temp.System("Missing"), " does not exist."},
		{temp.System("plain.txt/Content"), " does not exist."},
		{temp.System("Con\\tent"), " holds a backslash"},
	};
	for (const auto& c : cases)
	{
		L_String path(u"left over");
		std::string refusal = "left over";
		const bool taken = UserReadableFolder(c.given.c_str(), path, refusal);
		EXPECT_EQ(taken, c.says == nullptr) << c.given << ": " << refusal;
		if (taken)
		{
			EXPECT_TRUE(refusal.empty()) << refusal;
			EXPECT_FALSE(path.IsEmpty());
		}
		else
		{
			EXPECT_TRUE(path.IsEmpty()) << c.given;
			EXPECT_NE(refusal.find(c.given), std::string::npos) << refusal;
			EXPECT_NE(refusal.find(c.says), std::string::npos) << refusal;
		}
	}
}

TEST_F(PathTest, SystemPathsResolveEachComponentIgnoringCase)
{
	TempFolder temp;
	temp.MakeFile("Data/Textures/Grass.TGA", "g");
	// Every component is matched on its own, and the result takes the spelling found on disk at
	// each level.
	EXPECT_EQ(SystemPath(temp.Program("data\\TEXTURES\\grass.tga")), temp.System("Data/Textures/Grass.TGA"));
	EXPECT_EQ(SystemPath(temp.Program("Data\\Textures\\Grass.TGA")), temp.System("Data/Textures/Grass.TGA"));
	// A missing name keeps what was written, so a new file can be made below existing folders.
	EXPECT_EQ(SystemPath(temp.Program("DATA\\new\\File.bin")), temp.System("Data/new/File.bin"));

	// The program's form of what a path resolves to is spelled as the disk spells it; a path
	// taken exactly is the path as written.
	L_String resolved;
	ResolvedProgramPath(temp.Program("DATA\\textures\\grass.tga"), resolved);
	EXPECT_EQ(Text(resolved), Text(temp.Program("Data\\Textures\\Grass.TGA")));
	EXPECT_EQ(SystemPath(temp.Program("data\\TEXTURES\\grass.tga"), PathCase::Exact), temp.System("data/TEXTURES/grass.tga"));

	// The exact name wins over a name that differs only in case.
	temp.MakeFile("Data/Textures/grass.tga", "h");
	// Until this second file was made, only Grass.TGA could answer to this name. Now both fit when
	// case is ignored, so the exact spelling has to be preferred.
	EXPECT_EQ(SystemPath(temp.Program("Data\\Textures\\grass.tga")), temp.System("Data/Textures/grass.tga"));

	// A file the program makes is found at once; one made behind its back after the folder was
	// looked at needs the cache dropped.
	EXPECT_FALSE(FileExists(temp.Program("data\\later.bin")));
	L_File file;
	ASSERT_TRUE(file.Create(temp.Program("data\\MADE.bin")));
	file.Close();
	EXPECT_TRUE(FileExists(temp.Program("Data\\made.BIN")));
	temp.MakeFile("Data/Later.bin");
	InvalidatePathCache();
	EXPECT_TRUE(FileExists(temp.Program("data\\later.bin")));

	// Relative paths resolve against the directory of the moment.
	temp.MakeFile("Other/Data/Only.txt");
	// The working directory belongs to the whole process. It is saved here and restored at the
	// end, or later tests would resolve relative paths from the temporary folder.
	const std::string previous = std::filesystem::current_path();
	ASSERT_EQ(chdir(temp.System().c_str()), 0);
	EXPECT_EQ(SystemPath(L_String("DATA\\made.bin")), "Data/MADE.bin");
	ASSERT_EQ(chdir(temp.System("Other").c_str()), 0);
	// Both folders hold a Data, so an answer remembered for the bare text "DATA" in the first
	// directory would be wrong in this one.
	EXPECT_EQ(SystemPath(L_String("DATA\\only.TXT")), "Data/Only.txt");
	ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST_F(PathTest, CreateDirectoryTreeMakesEveryMissingFolder)
{
	TempFolder temp;
	// The trailing backslash does not ask for a further, nameless folder.
	EXPECT_TRUE(CreateDirectoryTree(temp.Program("a\\b\\c\\")));
	EXPECT_TRUE(IsDirectory(temp.Program("a\\b\\c")));
	EXPECT_TRUE(IsDirectory(temp.Program("A\\B")));
	// A tree that is already there counts as success, so callers need not check first.
	EXPECT_TRUE(CreateDirectoryTree(temp.Program("a\\b")));
	// Taken exactly, every folder is made under its own name beside one that differs in case.
	EXPECT_FALSE(IsDirectory(temp.Program("A\\b"), PathCase::Exact));
	EXPECT_TRUE(CreateDirectoryTree(temp.Program("A\\b"), PathCase::Exact));
	// Asked of the disk directly, without case folding, to prove that A and a are now two folders
	// and that the older tree is intact.
	EXPECT_TRUE(std::filesystem::is_directory(temp.System("A/b")));
	EXPECT_TRUE(std::filesystem::is_directory(temp.System("a/b/c")));
	temp.MakeFile("plain", "x");
	// A file stands where a folder is needed. The call fails and leaves the file as it was.
	EXPECT_FALSE(CreateDirectoryTree(temp.Program("plain\\below")));
	EXPECT_FALSE(IsDirectory(temp.Program("plain")));
	EXPECT_FALSE(CreateDirectoryTree(L_String()));
}

TEST_F(PathTest, DeleteFileForcedRemovesReadOnlyFiles)
{
	TempFolder temp;
	temp.MakeFile("Locked.txt");
	// The attribute is set through a name in other case, so this also shows that the lookup
	// reaches Locked.txt.
	ASSERT_TRUE(SetFileAttributesWide(FILE_ATTRIBUTES_READ_ONLY, temp.Program("locked.txt")));
	EXPECT_TRUE(IsReadOnlyFile(temp.Program("Locked.txt")));
	EXPECT_TRUE(DeleteFileForced(temp.Program("locked.TXT")));
	EXPECT_FALSE(FileExists(temp.Program("Locked.txt")));
	// With the file gone, deleting it or changing its attributes reports failure rather than
	// passing as already done.
	EXPECT_FALSE(DeleteFileForced(temp.Program("Locked.txt")));
	EXPECT_FALSE(SetFileAttributesWide(FILE_ATTRIBUTES_NORMAL, temp.Program("Locked.txt")));
}

TEST_F(PathTest, ReplaceFileWithSwapsInTheNewFileWhole)
{
	TempFolder temp;
	temp.MakeFile("World.wor", "old");
	temp.MakeFile("World.wor.tmp", "new");
	// A read-only target must not stop the replacement.
	ASSERT_TRUE(SetFileAttributesWide(FILE_ATTRIBUTES_READ_ONLY, temp.Program("World.wor")));
	EXPECT_TRUE(ReplaceFileWith(temp.Program("World.wor"), temp.Program("World.wor.tmp")));
	// Zeroed and larger than the three bytes read, so the text is terminated for EXPECT_STREQ.
	char buffer[8] = {};
	EXPECT_EQ(ReadWholeFile(temp.Program("World.wor"), buffer, sizeof buffer), 3u);
	EXPECT_STREQ(buffer, "new");
	EXPECT_FALSE(FileExists(temp.Program("World.wor.tmp")));
	// The first call moved the source away, so this one has nothing to move. It must fail before
	// touching the target, whose three bytes are read again below.
	EXPECT_FALSE(ReplaceFileWith(temp.Program("World.wor"), temp.Program("World.wor.tmp")));
	EXPECT_EQ(ReadWholeFile(temp.Program("World.wor"), buffer, sizeof buffer), 3u) << "a failed replace keeps the file";
	// The target comes first and the source second. With no target there yet, this is a plain
	// rename of World.wor.
	EXPECT_TRUE(ReplaceFileWith(temp.Program("Renamed.wor"), temp.Program("World.wor")));
	EXPECT_TRUE(FileExists(temp.Program("renamed.wor")));

	// The target is the name as given: one that differs only in case is another file.
	temp.MakeFile("Other.tmp", "other");
	EXPECT_TRUE(ReplaceFileWith(temp.Program("RENAMED.wor"), temp.Program("Other.tmp")));
	// Five bytes, "other", would mean that the replacement had gone to the existing file of a
	// different case.
	EXPECT_EQ(ReadWholeFile(temp.Program("Renamed.wor"), buffer, sizeof buffer), 3u);
	EXPECT_STREQ(buffer, "new");
	EXPECT_TRUE(std::filesystem::is_regular_file(temp.System("RENAMED.wor")));
}

TEST_F(PathTest, ReplaceFileWithNeverRemovesAFolderOrADevice)
{
	TempFolder temp;
	temp.MakeFile("New.wor", "new");
	// A pipe stands for whatever is neither a file nor a folder; it is refused both as the target
	// and as the source.
	ASSERT_EQ(mkfifo(temp.System("Pipe").c_str(), 0600), 0);
	ASSERT_TRUE(CreateDirectoryTree(temp.Program("Folder")));
	EXPECT_FALSE(ReplaceFileWith(temp.Program("Pipe"), temp.Program("New.wor")));
	EXPECT_FALSE(ReplaceFileWith(temp.Program("Folder"), temp.Program("New.wor")));
	EXPECT_FALSE(ReplaceFileWith(temp.Program("New.wor"), temp.Program("Pipe"))) << "only a file is moved";
	EXPECT_TRUE(IsDirectory(temp.Program("Folder")));
	EXPECT_TRUE(FileExists(temp.Program("New.wor")));
}

TEST_F(PathTest, ALinkLoopIsWalkedOnce)
{
	TempFolder temp;
	temp.MakeFile("a.txt");
	temp.MakeFile("Sub/b.txt");
	// Sub/up leads back to the top folder and self leads to its own folder, so a walk that
	// followed either would list the same files again and again.
	ASSERT_EQ(symlink("..", temp.System("Sub/up").c_str()), 0);
	ASSERT_EQ(symlink(".", temp.System("self").c_str()), 0);
	Reported reported;
	L_String pattern = temp.Program();
	pattern.AppendNarrow("\\*");
	EnumerateFolder(pattern, Record, &reported, ENUMERATE_RECURSE | ENUMERATE_FILES | ENUMERATE_FOLDERS);
	std::vector<std::u16string> names;
	const std::u16string root = Text(temp.Program()) + u"\\";
	for (const std::u16string& path : reported.paths)
		names.push_back(path.substr(root.size()));
	// The links themselves are listed, but nothing below them is, because they lead to folders
	// already being walked. A folder's own entries come before the contents of its subfolders.
	const std::vector<std::u16string> expected = {u"a.txt", u"self", u"Sub", u"Sub\\b.txt", u"Sub\\up"};
	EXPECT_EQ(names, expected);
}

TEST_F(PathTest, EnumerationIsSortedIgnoringCaseAndSkipsDotNames)
{
	TempFolder temp;
	// Made out of order and in mixed case, with a dot name both as a file and as a folder, so
	// neither creation order nor a case-sensitive sort gives the expected list.
	for (const char* name : {"b.ter", "A.ter", "c.TER", ".hidden.ter", "d.txt", "Sub/z.ter", "Sub/Y.ter",
			 "sub2/x.ter", ".git/k.ter", "Sub/Deep/w.ter"})
		temp.MakeFile(name);

	Reported files;
	EnumerateFolder(temp.Program("*.ter"), Record, &files, ENUMERATE_RECURSE | ENUMERATE_FILES);
	const L_String base = temp.Program("");
	std::vector<std::u16string> expected;
	// A folder's matching files come before its subfolders, so Sub\z.ter precedes Sub\Deep\w.ter.
	// The pattern selects files only: Sub is entered although it does not match "*.ter".
	for (const char* name : {"A.ter", "b.ter", "c.TER", "Sub\\Y.ter", "Sub\\z.ter", "Sub\\Deep\\w.ter", "sub2\\x.ter"})
	{
		L_String full(base);
		full.AddTrailingBackslash();
		full.AppendNarrow(name);
		expected.push_back(Text(full));
	}
	EXPECT_EQ(files.paths, expected);

	// Without recursion only Sub and sub2 are left: .git is skipped as a dot name, and Deep lies
	// one level down.
	Reported folders;
	EnumerateFolder(temp.Program("*"), Record, &folders, ENUMERATE_FOLDERS);
	ASSERT_EQ(folders.paths.size(), 2u);
	EXPECT_TRUE(folders.folders[0] && folders.folders[1]);

	Reported none;
	EnumerateFolder(temp.Program("*"), Record, &none, ENUMERATE_RECURSE);
	EXPECT_TRUE(none.paths.empty()) << "neither files nor folders asked for";

	// A relative pattern reports relative paths; with the absolute flag, absolute ones.
	const std::string previous = std::filesystem::current_path();
	ASSERT_EQ(chdir(temp.System().c_str()), 0);
	Reported relative, absolute;
	EnumerateFolder(L_String("sub\\*.TER"), Record, &relative, ENUMERATE_FILES);
	EnumerateFolder(L_String("sub\\*.TER"), Record, &absolute, ENUMERATE_FILES | ENUMERATE_MAKE_ABSOLUTE);
	ASSERT_EQ(chdir(previous.c_str()), 0);
	// The folder part is repeated as the pattern spelled it, "sub", while the file names have
	// their spelling from the disk.
	EXPECT_EQ(relative.paths, (std::vector<std::u16string>{u"sub\\Y.ter", u"sub\\z.ter"}));
	ASSERT_EQ(absolute.paths.size(), 2u);
	EXPECT_TRUE(L_String(absolute.paths[0].c_str()).IsAbsolutePath());
}

TEST_F(PathTest, SystemPatternsMatchLikeTheOriginalSystem)
{
	struct Case
	{
		const char* pattern;
		const char* name;
		bool expected;
	};
	// As in that system, "*.*" also matches a name without a dot. "?" stands for exactly one
	// character, "*" may stand for none, and letters match in either case.
	for (const Case c : {Case{"*.ter", "A.TER", true}, Case{"*.*", "noext", true}, Case{"a*b*c", "aXbYc", true},
			 Case{"a*b*c", "aXbY", false}, Case{"?.wav", "x.wav", true}, Case{"?.wav", "xy.wav", false},
			 Case{"*", "", true}, Case{"name", "NAME", true}})
		EXPECT_EQ(MatchSystemPattern(c.pattern, c.name), c.expected) << c.pattern << " " << c.name;
}

TEST_F(PathTest, StartPathsAreKept)
{
	const std::u16string start = GetStartDirectory();
	EXPECT_FALSE(start.empty());
	// Relies on the test program having PathTest in its path or name.
	EXPECT_NE(std::u16string(GetProgramPath()).find(u"PathTest"), std::u16string::npos);
	L_String assigned;
	assigned.SetStartDirectory();
	EXPECT_EQ(Text(assigned), start);

	// Room for three characters and a terminator, so the working directory must be longer than
	// that. Even on failure the last element has to be zero, or a caller reading the buffer would
	// run past its end.
	char16_t buffer[4];
	EXPECT_FALSE(GetCurrentDirectoryWide(buffer, 4)) << "the directory does not fit";
	EXPECT_EQ(buffer[3], 0);
	EXPECT_FALSE(GetCurrentDirectoryWide(nullptr, 260));
}
