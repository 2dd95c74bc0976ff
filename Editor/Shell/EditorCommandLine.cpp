/*
 * Turns the program's arguments into an EditorCommandLine and supplies the usage text. The parser
 * walks the arguments once from left to right; an option that takes a value has OptionValue move
 * the shared index past it, and whatever is not an option is the world. The first mistake is
 * reported on stderr and ends the walk, with the fields set so far left in place.
 */
#include "EditorCommandLine.h"

#include "ShellCommands.h"
#include "ToolCommandLine.h"

#include <cstring>

namespace
{
constexpr char Tool[] = "TovaraEditor";

struct ToolName
{
	const char* name;
	int32_t command;
};

// The names --tool accepts, compared exactly and with case. The usage text and the error message
// below spell out the same list, so a new mode has to be added in all three.
constexpr ToolName ToolNames[] = {
	{"terrain", CommandModeTerrain},
	{"lakes", CommandModeLakes},
	{"passability", CommandModePassability},
	{"objects", CommandModeObjects},
	{"lighting", CommandModeLighting},
	{"sounds", CommandModeSounds},
	{"markers", CommandModeMarkers},
	{"camera", CommandModeCameraPlanes},
};

// The value after an option, or null after saying that it is missing.
const char* OptionValue(int argc, const char* const* argv, int& i)
{
	if (i + 1 >= argc)
	{
		std::fprintf(stderr, "%s: %s needs a value (see --help)\n", Tool, argv[i]);
		return nullptr;
	}
	// Moves the caller's loop index as well, so that the value is not read again as an argument of
	// its own.
	return argv[++i];
}
}

std::string EditorUsage()
{
	return "usage: TovaraEditor [--content FOLDER] [--tool MODE] [--quit-after N] [--screenshot FILE] [--save-as PATH]\n"
		   "                    [WORLD]\n"
		   "\n"
		   "The Tovara world editor. WORLD is a world file (*.wor) to open; a relative name is looked\n"
		   "for under the content's Levels folder, then Levels\\Multiplayer.\n"
		   "\n"
		   "  --content FOLDER   the content tree (Database, Archives, Levels); default: the build's\n"
		   "                     sample content\n"
		   "  --tool MODE        the tool to start in: terrain, lakes, passability, objects, lighting,\n"
		   "                     sounds, markers or camera\n"
		   "  --quit-after N     close after N ticks of the picture timer (10 ms each), without asking\n"
		   "                     to save; prints the window title. Exit status 1 when a message was shown\n"
		   "  --screenshot FILE  with --quit-after, write the window's pixels to FILE (PNG) first\n"
		   "  --save-as PATH     once a frame is drawn (or after --quit-after's ticks), save the world\n"
		   "                     to PATH as File Save As does, then close as --quit-after does\n"
		   "  --help             this text\n";
}

bool ParseEditorCommandLine(int argc, const char* const* argv, EditorCommandLine& line)
{
	for (int i = 1; i < argc; ++i)
	{
		const char* argument = argv[i];
		if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
			line.help = true;
		else if (std::strcmp(argument, "--content") == 0)
		{
			const char* value = OptionValue(argc, argv, i);
			if (value == nullptr)
				return false;
			line.content = value;
		}
		else if (std::strcmp(argument, "--tool") == 0)
		{
			const char* value = OptionValue(argc, argv, i);
			if (value == nullptr)
				return false;
			// Cleared first, so that 0 after the search means an unknown name. With "--tool lakes
			// --tool x" the earlier choice would otherwise hide the mistake.
			line.toolCommand = 0;
			for (const ToolName& tool : ToolNames)
				if (std::strcmp(tool.name, value) == 0)
					line.toolCommand = tool.command;
			if (line.toolCommand == 0)
			{
				std::fprintf(stderr, "%s: --tool takes terrain, lakes, passability, objects, lighting, sounds, markers or camera, not \"%s\"\n", Tool, value);
				return false;
			}
		}
		else if (std::strcmp(argument, "--quit-after") == 0)
		{
			const char* value = OptionValue(argc, argv, i);
			uint32_t ticks = 0;
			if (value == nullptr || !ParseCommandNumber(Tool, "--quit-after", value, 0, 1000000, ticks))
				return false;
			// The bounds 0 to 1000000 fit an int32_t, and -1 stays free to mean that the option
			// was not given.
			line.quitAfter = int32_t(ticks);
		}
		else if (std::strcmp(argument, "--screenshot") == 0)
		{
			const char* value = OptionValue(argc, argv, i);
			if (value == nullptr)
				return false;
			line.screenshot = value;
		}
		else if (std::strcmp(argument, "--save-as") == 0)
		{
			const char* value = OptionValue(argc, argv, i);
			if (value == nullptr)
				return false;
			line.saveAs = value;
		}
		else if (argument[0] == '-' && argument[1] != 0)
		{
			// A lone "-" does not come here; it is taken as a world name.
			std::fprintf(stderr, "%s: unknown option \"%s\" (see --help)\n", Tool, argument);
			return false;
		}
		else if (!line.world.empty())
		{
			std::fprintf(stderr, "%s: one world at a time, not \"%s\" as well (see --help)\n", Tool, argument);
			return false;
		}
		else
			line.world = argument;
	}
	// Reached with help set too: --help does not end the walk, so a mistake after it still answers
	// false.
	return true;
}
