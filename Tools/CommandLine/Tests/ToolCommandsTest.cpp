// The content tools as a user meets them: each runs as a child process, some under a file-size
// limit (setrlimit in the child, with SIGXFSZ ignored so the write fails with EFBIG), so a write
// fails part-way through. A failure must end non-zero and leave the old file, or the old set of
// files, byte for byte, with no temporary file beside it; a bad number is refused with exit 2
// before anything is written.
#include "ToolCommandLine.h"
#include "V3xPacker.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::string Tool(const char* folder, const char* name)
{
	return std::string(TOVARA_BINARY_DIR) + "/Tools/" + folder + "/" + name;
}

struct ToolRun
{
	int status = -1; // the exit status, -1 when the child did not exit by itself
	std::string errors;
};

// Runs a command with its standard error captured and, when fileLimit is not 0, no file of
// more than fileLimit bytes writable; in folder when one is given.
ToolRun RunTool(const std::vector<std::string>& command, rlim_t fileLimit = 0, const std::string& folder = std::string())
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return {};
	const pid_t child = fork();
	if (child == 0)
	{
		dup2(pipeEnds[1], STDERR_FILENO);
		close(pipeEnds[0]);
		close(pipeEnds[1]);
		if (!folder.empty() && chdir(folder.c_str()) != 0)
			_exit(127);
		if (fileLimit != 0)
		{
			std::signal(SIGXFSZ, SIG_IGN);
			const rlimit limit{fileLimit, fileLimit};
			setrlimit(RLIMIT_FSIZE, &limit);
		}
		std::vector<char*> arguments;
		for (const std::string& argument : command)
			arguments.push_back(const_cast<char*>(argument.c_str()));
		arguments.push_back(nullptr);
		execv(arguments[0], arguments.data());
		_exit(127);
	}
	close(pipeEnds[1]);
	ToolRun run;
	char buffer[512];
	ssize_t got;
	while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
		run.errors.append(buffer, size_t(got));
	close(pipeEnds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}

std::string ReadBytes(const fs::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
	fs::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry of a folder (hidden ones too) with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
	std::map<std::string, std::string> entries;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder))
		entries[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<not a file>";
	return entries;
}

// Bytes that do not compress, so a packer cannot make them small.
std::string Noise(size_t size)
{
	std::string bytes(size, 0);
	uint32_t state = 12345;
	for (char& byte : bytes)
	{
		state = state * 1664525 + 1013904223;
		byte = char(state >> 24);
	}
	return bytes;
}

class ToolCommandsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/tovara-tools-XXXXXX";
		const char* made = mkdtemp(pattern);
		ASSERT_NE(made, nullptr);
		m_root = made;
	}
	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(m_root, ignored);
	}

	std::string At(const std::string& relative) const { return (m_root / relative).string(); }

	fs::path m_root;
};

// A texture animation of one frame: a few dozen bytes once compiled.
const std::string UvAnimationJson =
	"{ \"format\": \"UVAD\", \"texture\": 117, \"frameCount\": 1, \"columns\": 1, \"frameWidth\": 1.0, "
	"\"frameHeight\": 1.0 }";

// A description of one table whose image grows with its row count.
std::string TableJson(const std::string& type, int rows)
{
	std::string json = "{ \"type\": \"" + type + "\", \"columns\": [ { \"name\": \"Note\", \"kind\": \"string\" } ], \"rows\": [";
	for (int i = 0; i < rows; ++i)
		json += std::string(i == 0 ? "" : ",") + " { \"name\": \"Row" + std::to_string(i) + "\", \"values\": [ \"" +
			std::string(40, char('a' + i % 26)) + "\" ] }";
	return json + " ] }";
}
}

TEST_F(ToolCommandsTest, BadNumbersAreRefusedBeforeAnythingIsWritten)
{
	WriteBytes(At("in/Units.json"), TableJson("Units", 1));
	const std::string rdbgen = Tool("rdbgen", "rdbgen"), texture = Tool("TextureWriters", "TextureWriter"),
					  sound = Tool("SoundFixtures", "SoundFixtureWriter"), terrain = Tool("TerrainWriters", "TerrainWriter"),
					  model = Tool("ModelWriters", "ModelWriter");
	const std::vector<std::vector<std::string>> commands = {
		{sound, "pcm", At("out"), "-1"},
		{sound, "pcm", At("out"), "99999999999999999999"},
		{sound, "ogg", At("out"), "600001"},
		{sound, "pcm", At("out"), "0"},
		{sound, "pcm", At("out"), "10ms"},
		{sound, "pcm", At("out"), "10", "-5"},
		{sound, "wav", At("out"), "10"},
		{texture, "tga", At("out"), "0", "4"},
		{texture, "tga", At("out"), "4", "4097"},
		{texture, "tga", At("out"), "4", ""},
		{texture, "tga", At("out"), "4", "4", "17"},
		{texture, "dds", At("out"), "4", "4", "2"},
		{texture, "dds", At("out"), "4", "4", "1", "14"},
		{texture, "dds", At("out"), "4", "4", "1", "4294967297"},
		{texture, "png", At("out"), "4", "4"},
		{terrain, "set", At("out"), "5"},
		{terrain, "set", At("out"), "4x"},
		{model, "limb", At("out"), "2.0.1"},
		{model, "chain", At("out"), "-1"},
		{model, "group", At("out"), "3"},
		{rdbgen, "-o", At("out"), "--index-version", "99", At("in")},
		{rdbgen, "-o", At("out"), "--index-version", "1e2", At("in")},
		{rdbgen, "-o", At("out"), "--table-version", "107", At("in")},
		{Tool("v3xpack", "v3xpack"), At("in")}};
	for (const std::vector<std::string>& command : commands)
	{
		const ToolRun run = RunTool(command);
		EXPECT_EQ(run.status, ExitBadArguments) << command[1] << " " << command.back();
		EXPECT_FALSE(run.errors.empty());
		EXPECT_EQ(Snapshot(m_root).size(), 1u) << "nothing written: " << command.back();
	}
}

TEST_F(ToolCommandsTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
	WriteBytes(At("content/big.bin"), Noise(200000));
	WriteBytes(At("effect.json"), UvAnimationJson);
	for (int sample = 0; sample < 3; ++sample)
		WriteBytes(At("lakes/lake" + std::to_string(sample)), "an old lake");
	struct Case
	{
		std::vector<std::string> command;
		std::string target;
		rlim_t fileLimit; // smaller than what the command writes
	};
	const std::vector<Case> cases = {
		{{Tool("TextureWriters", "TextureWriter"), "tga", At("out/Old.tga"), "256", "256"}, "out/Old.tga", 64 * 1024},
		{{Tool("TextureWriters", "TextureWriter"), "dds", At("out/Old.dds"), "512", "512", "5", "10"}, "out/Old.dds",
			64 * 1024},
		{{Tool("SoundFixtures", "SoundFixtureWriter"), "pcm", At("out/Old.wav"), "2000"}, "out/Old.wav", 64 * 1024},
		{{Tool("v3xpack", "v3xpack"), "--raw", At("content"), At("out/Old.V3X")}, "out/Old.V3X", 64 * 1024},
		{{Tool("fxgen", "fxgen"), "-o", At("out/Old.uvd"), At("effect.json")}, "out/Old.uvd", 16},
		// The three bodies are one set: the limit stops the first, and none of the old three changes.
		{{Tool("TerrainWriters", "LakeBodyWriter"), At("lakes")}, "lakes/lake0", 64}};
	for (const Case& test : cases)
	{
		WriteBytes(At(test.target), "the old file");
		const fs::path folder = fs::path(At(test.target)).parent_path();
		const auto before = Snapshot(folder);
		const ToolRun run = RunTool(test.command, test.fileLimit);
		EXPECT_EQ(run.status, ExitFailed) << test.target;
		EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
		EXPECT_EQ(Snapshot(folder), before) << test.target;
		// Without the limit the same command replaces the file.
		EXPECT_EQ(RunTool(test.command).status, 0) << test.target;
		EXPECT_NE(ReadBytes(At(test.target)), "the old file");
		EXPECT_EQ(Snapshot(folder).size(), before.size()) << test.target;
	}
}

TEST_F(ToolCommandsTest, AFailedDatabaseWriteKeepsTheOldSetWhole)
{
	const std::string rdbgen = Tool("rdbgen", "rdbgen");
	WriteBytes(At("old/A.json"), TableJson("Alpha", 1));
	WriteBytes(At("old/B.json"), TableJson("Beta", 1));
	ASSERT_EQ(RunTool({rdbgen, "-o", At("db/Tovara.rdx"), At("old")}).status, 0);
	const auto before = Snapshot(At("db"));
	ASSERT_EQ(before.size(), 3u);

	// The first table fits under the limit, the second does not: nothing of the set may change.
	WriteBytes(At("new/A.json"), TableJson("Alpha", 2));
	WriteBytes(At("new/B.json"), TableJson("Beta", 2000));
	const std::vector<std::string> second = {rdbgen, "-o", At("db/Tovara.rdx"), "--title", "Second", At("new")};
	const ToolRun run = RunTool(second, 16 * 1024);
	EXPECT_EQ(run.status, ExitFailed);
	EXPECT_NE(run.errors.find("Beta.rtb"), std::string::npos) << run.errors;
	EXPECT_EQ(Snapshot(At("db")), before);

	ASSERT_EQ(RunTool(second).status, 0);
	const auto after = Snapshot(At("db"));
	EXPECT_EQ(after.size(), 3u);
	for (const char* name : {"Tovara.rdx", "Alpha.rtb", "Beta.rtb"})
		EXPECT_NE(after.at(name), before.at(name)) << name;
}

TEST_F(ToolCommandsTest, APackerFollowsNoLinkBackIntoItsOwnFolders)
{
	WriteBytes(At("content/a.txt"), "a");
	WriteBytes(At("content/Sub/b.txt"), "b");
	fs::create_directory_symlink("..", At("content/Sub/up"));
	fs::create_directory_symlink(".", At("content/self"));
	ASSERT_EQ(RunTool({Tool("v3xpack", "v3xpack"), At("content"), At("Out.V3X")}).status, 0);
	std::vector<uint8_t> expected;
	std::string error;
	ASSERT_TRUE(BuildV3xArchive({{"a.txt", {'a'}, true}, {"Sub\\b.txt", {'b'}, true}}, expected, error)) << error;
	const std::string written = ReadBytes(At("Out.V3X"));
	EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected);
}

// A pipe would hold a plain writer for ever, a device would swallow the file and a folder cannot
// be a file: each is refused and left as it was. The lake bodies go into a folder, where the
// first body's name is taken.
TEST_F(ToolCommandsTest, ADeviceOrFolderIsNeverReplaced)
{
	WriteBytes(At("effect.json"), UvAnimationJson);
	auto command = [this](const std::string& tool, const std::string& target) -> std::vector<std::string>
	{
		if (tool == "TextureWriter")
			return {Tool("TextureWriters", "TextureWriter"), "tga", At(target), "4", "4"};
		if (tool == "fxgen")
			return {Tool("fxgen", "fxgen"), "-o", At(target), At("effect.json")};
		return {Tool("TerrainWriters", "LakeBodyWriter"), At(fs::path(target).parent_path().string())};
	};
	for (const char* tool : {"TextureWriter", "fxgen", "LakeBodyWriter"})
	{
		fs::create_directory(At(tool));
		for (const char* kind : {"pipe", "folder", "device"})
		{
			// Each in a folder of its own, named as the writer's output.
			const std::string target = std::string(tool) + "/" + kind + "/lake0";
			fs::create_directories(fs::path(At(target)).parent_path());
			if (std::string(kind) == "pipe")
				ASSERT_EQ(mkfifo(At(target).c_str(), 0600), 0);
			else if (std::string(kind) == "folder")
				fs::create_directory(At(target));
			else
				fs::create_symlink("/dev/null", At(target));
			const ToolRun run = RunTool(command(tool, target));
			EXPECT_EQ(run.status, ExitFailed) << tool << " " << kind;
			EXPECT_FALSE(run.errors.empty());
			EXPECT_TRUE(std::string(kind) != "pipe" || fs::is_fifo(At(target))) << tool;
			EXPECT_TRUE(std::string(kind) != "folder" || fs::is_directory(At(target))) << tool;
			EXPECT_TRUE(std::string(kind) != "device" || fs::read_symlink(At(target)) == "/dev/null") << tool;
			EXPECT_EQ(Snapshot(fs::path(At(target)).parent_path()).size(), 1u) << tool << " " << kind;
		}
	}
}

// Inside the program a backslash parts folders and a letter with a colon is a drive, which it
// drops: an output named "c:out" in the folder a tool runs in would be written as "out", and
// "out\put" as "out/put". Every tool refuses such a name, says why, and writes nothing.
TEST_F(ToolCommandsTest, AnOutputNameTheProgramWouldTakeForAnotherPathIsRefused)
{
	WriteBytes(At("in/Units.json"), TableJson("Units", 1));
	WriteBytes(At("content/a.txt"), "a");
	const auto before = Snapshot(m_root);
	const struct
	{
		const char* name;
		const char* says;
	} names[] = {{"c:out", "begins with a drive"}, {"out\\put", "holds a backslash"}};
	for (const auto& name : names)
	{
		const std::vector<std::vector<std::string>> commands = {
			{Tool("TextureWriters", "TextureWriter"), "tga", name.name, "4", "4"},
			{Tool("SoundFixtures", "SoundFixtureWriter"), "pcm", name.name, "10"},
			{Tool("v3xpack", "v3xpack"), At("content"), name.name},
			{Tool("rdbgen", "rdbgen"), "-o", name.name, At("in")},
			{Tool("TerrainWriters", "LakeBodyWriter"), name.name},
			{Tool("WorldWriters", "WorldWriter"), name.name},
		};
		for (const std::vector<std::string>& command : commands)
		{
			const ToolRun run = RunTool(command, 0, m_root.string());
			EXPECT_EQ(run.status, ExitFailed) << command[0] << " " << name.name << ": " << run.errors;
			EXPECT_NE(run.errors.find(name.says), std::string::npos) << run.errors;
			EXPECT_EQ(Snapshot(m_root), before) << command[0] << " " << name.name;
		}
	}
}
