// The editor's command line:
//   TovaraEditor [--content FOLDER] [--tool MODE] [--quit-after N] [--screenshot FILE] [--save-as PATH] [WORLD]
// read before any window exists, so that --help and a mistake are answered without a display.
#pragma once

#include <cstdint>
#include <string>

struct EditorCommandLine
{
	std::string content; // the content tree; empty: the build's sample content
	int32_t toolCommand = 0; // the tool mode's command to start in; 0: the default mode
	int32_t quitAfter = -1; // timer-5 ticks before the editor closes; -1: it runs until closed
	std::string screenshot; // the window's pixels go here before a --quit-after close
	std::string saveAs; // the opened world is saved here through Save As, then the editor closes
	std::string world; // a world file to open
	bool help = false;
};

// False after printing what is wrong on stderr.
bool ParseEditorCommandLine(int argc, const char* const* argv, EditorCommandLine& line);
// The text --help prints.
std::string EditorUsage();
