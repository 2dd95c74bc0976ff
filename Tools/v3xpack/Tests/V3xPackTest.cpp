#include "V3xPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
}

TEST(V3xPackTest, OutputDependsOnlyOnTheMembersNotOnTheirOrder)
{
	std::vector<V3xMember> members = {
		{"b\\Two.txt", Bytes("two two two two two two two two"), true},
		{"A\\one.txt", Bytes("one"), false},
		{"zeta.bin", {}, true},
		{"a\\Three.txt", Bytes("three"), true}};
	std::vector<uint8_t> first;
	std::vector<uint8_t> second;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive(members, first, error)) << error;
	std::reverse(members.begin(), members.end());
	ASSERT_TRUE(BuildV3xArchive(members, second, error)) << error;
	EXPECT_EQ(first, second);
}

TEST(V3xPackTest, BadAndDuplicateNamesAreRefused)
{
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
	char pattern[] = "/tmp/tovara-v3xpack-XXXXXX";
	const std::string root = mkdtemp(pattern);
	std::filesystem::create_directories(root + "/content/Sub");
	std::ofstream(root + "/content/top.txt") << "top level text, top level text";
	std::ofstream(root + "/content/Sub/inner.dat") << "inner";
	std::ofstream(root + "/content/.hidden") << "never packed";
	const std::string command = std::string(TOVARA_BINARY_DIR) + "/Tools/v3xpack/v3xpack ";

	ASSERT_EQ(std::system((command + root + "/content " + root + "/Out.V3X").c_str()), 0);
	std::vector<V3xMember> members;
	std::string error;
	ASSERT_TRUE(CollectV3xMembers(root + "/content", true, members, error)) << error;
	ASSERT_EQ(members.size(), 2u);
	EXPECT_EQ(members[0].name, "top.txt");
	EXPECT_EQ(members[1].name, "Sub\\inner.dat");
	std::vector<uint8_t> expected;
	ASSERT_TRUE(BuildV3xArchive(members, expected, error));
	EXPECT_EQ(ReadFile(root + "/Out.V3X"), expected);

	EXPECT_NE(std::system((command + root + "/missing " + root + "/Bad.V3X 2>/dev/null").c_str()), 0);
	EXPECT_FALSE(std::filesystem::exists(root + "/Bad.V3X"));
	std::filesystem::remove_all(root);
}
