/*
 * Checks the archive builder, the folder collector and the packing command against each other.
 * Some tests compare whole archives byte for byte, and one writes an archive to disk and reads it
 * back through L_Archive and L_File. The refusal tests ask only for a false result and some
 * message, not for its wording. Tests that need files make their own folder under /tmp with
 * mkdtemp and remove it at the end.
 */
#include "V3xPacker.h"

#include "L_Archive.h"
#include "L_File.h"
#include "L_Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Takes the characters without a terminating null: "one" gives 3 bytes.
std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// A file that cannot be opened gives an empty vector, so comparing it with a built archive fails
// instead of throwing.
std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
}

TEST(V3xPackTest, OutputDependsOnlyOnTheMembersNotOnTheirOrder)
{
	// Covers a raw member, an empty one and a folder spelled two ways. "A\one.txt" sorts before
	// "a\Three.txt", so the shared folder row is spelled "A" in both builds.
	std::vector<V3xMember> members = {
		{"b\\Two.txt", Bytes("two two two two two two two two"), true},
		{"A\\one.txt", Bytes("one"), false},
		{"zeta.bin", {}, true},
		{"a\\Three.txt", Bytes("three"), true}};
	std::vector<uint8_t> first;
	std::vector<uint8_t> second;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(members, first, error)) << error;
	// The builder takes its members by value, so the first call left this vector whole.
	std::reverse(members.begin(), members.end());
	ASSERT_TRUE(BuildV3xArchive(members, second, error)) << error;
	EXPECT_EQ(first, second);
}

TEST(V3xPackTest, BadAndDuplicateNamesAreRefused)
{
	// One rule is broken per case. The long name has 300 bytes against a limit of 259, and the
	// last pair differs only in case.
	const std::vector<std::vector<V3xMember>> cases = {
		{{"", Bytes("x"), true}},
		{{"\\absolute.txt", Bytes("x"), true}},
		{{"C:\\drive.txt", Bytes("x"), true}},
		{{"folder\\", Bytes("x"), true}},
		{{std::string(300, 'n'), Bytes("x"), true}},
		{{"Same\\Name.txt", Bytes("x"), true}, {"same\\NAME.TXT", Bytes("y"), true}}};
	for (const std::vector<V3xMember>& members : cases)
	{
		std::vector<uint8_t> archive;
		std::string error;
		EXPECT_FALSE(BuildV3xArchive(members, archive, error)) << members.front().name;
		EXPECT_FALSE(error.empty());
	}
}

TEST(V3xPackTest, TheCommandPacksAFolderTreeAsTheLibraryDoes)
{
	// mkdtemp writes the chosen name over the X's, so this must be a writable array.
	char pattern[] = "/tmp/tovara-v3xpack-XXXXXX";
	const std::string root = mkdtemp(pattern);
	std::filesystem::create_directories(root + "/content/Sub");
	// Each temporary stream closes at the end of its statement, so the contents are on disk before
	// the command runs.
	std::ofstream(root + "/content/top.txt") << "top level text, top level text";
	std::ofstream(root + "/content/Sub/inner.dat") << "inner";
	std::ofstream(root + "/content/.hidden") << "never packed";
	const std::string command = std::string(TOVARA_BINARY_DIR) + "/Tools/v3xpack/v3xpack ";

	ASSERT_EQ(std::system((command + root + "/content " + root + "/Out.V3X").c_str()), 0);
	std::vector<V3xMember> members;
	std::string error;
	ASSERT_TRUE(CollectV3xMembers(root + "/content", true, members, error)) << error;
	// The hidden file is not collected, which leaves two.
	ASSERT_EQ(members.size(), 2u);
	EXPECT_EQ(members[0].name, "top.txt");
	EXPECT_EQ(members[1].name, "Sub\\inner.dat");
	std::vector<uint8_t> expected;
	ASSERT_TRUE(BuildV3xArchive(members, expected, error));
	EXPECT_EQ(ReadFile(root + "/Out.V3X"), expected);

	// The command fails while collecting, before it writes, so no archive may appear. The
	// redirection hides the expected message.
	EXPECT_NE(std::system((command + root + "/missing " + root + "/Bad.V3X 2>/dev/null").c_str()), 0);
	EXPECT_FALSE(std::filesystem::exists(root + "/Bad.V3X"));
	std::filesystem::remove_all(root);
}

TEST(V3xPackTest, NumberedMembersTakeTheirNumbersAndGapsAreAbsent)
{
	// The highest number is 5, so the archive has six entries, and 1, 3 and 4 are absent.
	std::vector<V3xMember> members = {
		{"Five.txt", Bytes("five five five five five five"), true, 5},
		{"Sub\\Two.txt", Bytes("two"), false, 2},
		{"Zero.txt", Bytes("zero"), true, 0}};
	std::vector<uint8_t> bytes;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(members, bytes, error)) << error;
	char pattern[] = "/tmp/tovara-v3xnumbers-XXXXXX";
	const std::string root = mkdtemp(pattern);
	ASSERT_TRUE(WriteFileReplacing(root + "/Numbered.V3X", bytes, error)) << error;

	L_String path;
	ProgramPath((root + "/Numbered.V3X").c_str(), path);
	L_Archive archive;
	ASSERT_TRUE(archive.Open(path, false));
	// An empty string stands for an absent entry, which works because no member here is empty.
	const std::vector<std::string> expected = {"zero", "", "two", "", "", "five five five five five five"};
	// Runs one past the end, to number 6, to check that a number outside the table is refused as
	// well.
	for (uint32_t number = 0; number < expected.size() + 1; ++number)
	{
		L_File file;
		const bool present = number < expected.size() && !expected[number].empty();
		ASSERT_EQ(file.OpenArchiveEntry(&archive, number), present) << number;
		EXPECT_EQ(archive.EntryExists(number), present) << number;
		if (!present)
			continue;
		uint64_t size = 0;
		ASSERT_TRUE(file.GetSize64(size));
		std::string text(size_t(size), '\0');
		ASSERT_TRUE(file.Read(text.data(), 1, text.size()));
		EXPECT_EQ(text, expected[number]);
	}
	int32_t found = -1;
	EXPECT_TRUE(archive.FindEntry(L_String("Sub\\Two.txt"), found));
	// Sorted by name this member would be entry 1, so 2 shows that the lookup gives the member's
	// own number.
	EXPECT_EQ(found, 2);
	archive.Close();
	std::filesystem::remove_all(root);
}

TEST(V3xPackTest, NumbersSharedMixedOrTooLargeAreRefused)
{
	// In turn: a shared number, a numbered member beside an unnumbered one, and a number whose
	// successor would wrap to 0 in 32 bits.
	const std::vector<std::vector<V3xMember>> cases = {
		{{"a.txt", Bytes("a"), true, 3}, {"b.txt", Bytes("b"), true, 3}},
		{{"a.txt", Bytes("a"), true, 3}, {"b.txt", Bytes("b"), true, std::nullopt}},
		{{"a.txt", Bytes("a"), true, 0xFFFFFFFFu}}};
	for (const std::vector<V3xMember>& members : cases)
	{
		std::vector<uint8_t> archive;
		std::string error;
		EXPECT_FALSE(BuildV3xArchive(members, archive, error)) << members.back().name;
		EXPECT_FALSE(error.empty());
	}
}
