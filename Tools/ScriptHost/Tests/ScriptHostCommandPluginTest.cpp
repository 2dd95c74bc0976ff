// The ScriptHost command end to end: its help, a plug-in named as a new user would, and the
// clear error (never a crash, never a silent success) for each input it cannot take.
#include "RunCommand.h"
#include "ScriptPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Quoted because each command line passes through the shell that popen starts.
const std::string Program = ShellQuoted(SCRIPT_HOST_PROGRAM);
const std::string Plugin = ShellQuoted(HOST_TEST_PLUGIN);

// A second call with the same name overwrites the file. Binary mode keeps the bytes of a cut
// plug-in unchanged, and the temporary stream closes at the end of its statement, so the file is
// complete before a command reads it.
std::string WriteFile(const std::string& name, const std::string& text)
{
	const std::string path = TOVARA_BINARY_DIR "/ScriptHostCommand." + name;
	std::ofstream(path, std::ios::binary) << text;
	return path;
}

std::string PluginBytes()
{
	std::ifstream file(HOST_TEST_PLUGIN, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}

TEST(ScriptHostCommand, RunsTheStepsAndPrintsTheTrace)
{
	// No fixture is given, so names are lenient: HERO becomes the first placed object, 100, and
	// WP_A the first waypoint, 1.
	const std::string steps = WriteFile("steps", "advance 0.1  # the start timer\nfire 5\nsave\nadvance 0.1\n");
	std::vector<std::string> lines;
	EXPECT_EQ(RunCommand(Program + " " + Plugin + " --script " + ShellQuoted(steps), lines), 0) << JoinedLines(lines);
	ASSERT_GT(lines.size(), 10u);
	EXPECT_EQ(lines.front(), "@Setup");
	// The size assertion above makes stepping back nine lines valid.
	std::vector<std::string> tail(lines.end() - 9, lines.end());
	// The score after @Load is 1 because the load counter starts from 0 in a fresh instance. Load
	// arms timer 9 at 0.1 s, so it falls due at 0.2 s. Timers 1 and 2, armed by the start timer,
	// are due at 1.1 s and 0.3 s and stay out of the trace.
	EXPECT_EQ(tail, (std::vector<std::string>{"@Event(5, 100, 0)", "EndGame(false)", "@Save", "@Load", "SetCampaignScore(1)", "GetMapWaypointID(\"WP_A\") -> 1", "RegisterCountdownGameTimer(9, 0.1)", "@Event(0, 9, 0)", "SetCampaignScore(9)"}))
		<< JoinedLines(lines);
}

TEST(ScriptHostCommand, HelpDocumentsEveryStepWithAnExample)
{
	std::vector<std::string> lines;
	ASSERT_EQ(RunCommand(Program + " --help", lines), 0);
	const std::string help = JoinedLines(lines);
	// Each step's own line, and an example of it indented below.
	for (const char* step : {"advance", "pause", "resume", "fire", "raw", "answer", "answer once", "save", "block",
			 "load", "loadfile", "skip", "abort"})
	{
		// The trailing space keeps the line of "loadfile" from passing for that of "load".
		EXPECT_NE(help.find("\n  " + std::string(step) + " "), std::string::npos) << step;
		EXPECT_NE(help.find("\n                             " + std::string(step)), std::string::npos) << step;
	}
	for (const char* option : {"--fixture", "--script", "--strict", "Exit status"})
		EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(ScriptHostCommand, APluginNamedWithoutASlashIsTheFileInTheCurrentFolder)
{
	// dlopen looks for a name without a slash in the library search path rather than in the
	// current folder, so a bare name needs a path in front.
	const std::filesystem::path plugin(HOST_TEST_PLUGIN);
	std::vector<std::string> lines;
	// The cd happens in the command's own shell and leaves the test's folder alone. The program is
	// started after it, so its path must not depend on the current folder.
	EXPECT_EQ(RunCommand("cd " + ShellQuoted(plugin.parent_path().string()) + " && " + Program + " " +
					  ShellQuoted(plugin.filename().string()) + " 2>&1",
				  lines),
		0)
		<< JoinedLines(lines);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.front(), "@Setup");
}

TEST(ScriptHostCommand, InputsItCannotTakeGiveAMessageAndStatusOne)
{
	const std::string bytes = PluginBytes();
	ASSERT_GT(bytes.size(), 4096u);
	const std::string cut = WriteFile("cut.so", bytes.substr(0, bytes.size() / 2));
	const std::string text = WriteFile("text.so", "not a plug-in\n");
	// The second line is a space, "WP_B", a space and "WP_C". The parser gives up on the second
	// string once it has read its closing quote, the 14th character, hence the column expected
	// below.
	const std::string syntax = WriteFile("syntax.json", "{\"waypoints\": [\"WP_A\",\n \"WP_B\" \"WP_C\"]}");
	const std::string single = WriteFile("single.json", "{\"waypoints\": \"abc\"}");
	// Only the second line is wrong, so the message must carry the number 2.
	const std::string backwards = WriteFile("backwards.steps", "advance 0.1\nadvance -5\nadvance 1\n");
	const std::string folder = TOVARA_BINARY_DIR;
	const struct
	{
		const char* what;
		std::string arguments;
		const char* message; // a part of what it says
	} cases[] = {
		{"a truncated plug-in", ShellQuoted(cut), "cut short"},
		{"a text file as the plug-in", ShellQuoted(text), "not an ELF file"},
		{"a folder as the plug-in", ShellQuoted(folder), "is a folder"},
		{"a missing plug-in", "NoSuchPlugin.so", "cannot open the plug-in ./NoSuchPlugin.so"},
		{"a JSON syntax error", Plugin + " --fixture " + ShellQuoted(syntax), "not valid JSON: line 2, column 14"},
		{"a folder as the fixture", Plugin + " --fixture " + ShellQuoted(folder), "is a folder"},
		{"a name where a list belongs", Plugin + " --fixture " + ShellQuoted(single), "\"waypoints\" is not a list"},
		{"a negative advance", Plugin + " --script " + ShellQuoted(backwards), "backwards.steps:2: usage: advance"},
		{"a folder as the steps", Plugin + " --script " + ShellQuoted(folder), "is a folder"},
	};
	for (const auto& c : cases)
	{
		std::vector<std::string> lines;
		// RunCommand reads standard output only, so the redirection is what brings the error
		// messages into lines.
		EXPECT_EQ(RunCommand(Program + " " + c.arguments + " 2>&1", lines), 1) << c.what << "\n"
																			   << JoinedLines(lines);
		EXPECT_NE(JoinedLines(lines).find(c.message), std::string::npos) << c.what << "\n"
																		 << JoinedLines(lines);
	}
	std::vector<std::string> lines;
	// Mistakes in the command line itself, no plug-in or an unknown option, give 2, apart from the
	// 1 for inputs that cannot be used.
	EXPECT_EQ(RunCommand(Program + " 2>&1", lines), 2);
	EXPECT_EQ(RunCommand(Program + " " + Plugin + " --verbose 2>&1", lines), 2);
}

TEST(ScriptHostCommand, EveryCutOfAPluginFileIsRefusedBeforeLoading)
{
	// The checks below run on bytes in memory, so no damaged image is ever loaded. Cuts go byte by
	// byte up to 256, where the headers begin, then in steps of 997 to keep the run short.
	const std::string whole = PluginBytes();
	const auto* data = reinterpret_cast<const uint8_t*>(whole.data());
	std::string error;
	ASSERT_TRUE(CheckPluginImage(data, whole.size(), error)) << error;
	// The section headers come last, so every cut is seen; a cut inside the header or the
	// program headers too.
	for (size_t size = 0; size < whole.size(); size += size < 256 ? 1 : 997)
	{
		EXPECT_FALSE(CheckPluginImage(data, size, error)) << size;
		EXPECT_FALSE(error.empty());
	}
	// Headers that lie: segments past the end, another machine class, an executable.
	struct Patch
	{
		const char* what;
		// A byte position in the 64-bit ELF header. The bytes are little-endian: {2, 0} is the
		// number 2, and 0x40 as the last of eight bytes makes an offset of 2^62, far beyond the
		// file.
		size_t offset;
		std::vector<uint8_t> bytes;
	};
	const Patch patches[] = {
		{"32-bit class", 4, {1}},
		{"big-endian", 5, {2}},
		{"an executable", 16, {2, 0}},
		{"program headers far away", 32, {0, 0, 0, 0, 0, 0, 0, 0x40}},
		{"section headers far away", 40, {0, 0, 0, 0, 0, 0, 0, 0x40}},
		{"no program headers", 56, {0, 0}},
	};
	for (const Patch& patch : patches)
	{
		// A new copy for each patch, so every refusal is due to one changed field alone.
		std::string bytes = whole;
		for (size_t i = 0; i < patch.bytes.size(); ++i)
			bytes[patch.offset + i] = char(patch.bytes[i]);
		EXPECT_FALSE(CheckPluginImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) << patch.what;
	}
}
