// The step language of the ScriptHost command: one step a line, run against a host after the
// plug-in's Setup. A steps file moves the clocks, fires events, sets what the game answers to
// the plug-in's questions, saves and loads games and prints the saved block, so a mission
// session (a bug report, say) can be replayed from the file alone. The trace is printed as the
// steps run, so what a step prints stands where it happened. Tests and benchmarks run steps
// files in process through the same reader as the command.
#pragma once

#include "ScriptHost.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ScriptSteps
{
public:
	ScriptSteps(ScriptHost& host, std::ostream& out) : m_host(host), m_out(out) {}

	// Every step with an example: the text of ScriptHost --help.
	static const char* Help();

	// Where loadfile takes a relative path from (the steps file's folder; empty: the current one).
	void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }
	void SetStepsFile(const std::string& path); // its folder becomes the base folder

	// Runs one line (blank lines and '#' comments do nothing). False with a message for a step
	// that is unknown or malformed, or that fails (nothing armed, Save or Load false).
	bool Run(const std::string& line, std::string& error);
	// A whole run as the command makes it: Setup, then every step in order. False with
	// "source:line: message" at the first step that fails; the steps after it do not run.
	bool RunScript(const std::vector<std::string>& steps, const std::string& source, std::string& error);
	// The same with the lines of a steps file, whose folder becomes the base folder.
	bool RunStepsFile(const std::string& path, std::string& error);
	// Prints the trace lines recorded since the last call.
	void PrintTrace();

	const std::vector<uint8_t>& Block() const { return m_block; } // the last saved or loaded
	// Every game a save step saved, in order: the block and the host as it stood.
	const std::vector<ScriptSavedGame>& SavedGames() const { return m_savedGames; }

private:
	bool LoadBlock(const std::vector<uint8_t>& block, std::string& error);
	// A number, true/false, or a script name of the world (its id).
	bool Value(const std::string& word, double& value, std::string& error) const;
	bool Id(const std::string& word, uint32_t& id, std::string& error) const;
	// Replaces each "unit NAME" and "created [KIND] N" among the words from the first given on by
	// the id it names, so a step can name units without the host's numbering.
	bool NameItems(std::vector<std::string>& words, size_t first, std::string& error) const;

	ScriptHost& m_host;
	std::ostream& m_out;
	std::string m_baseFolder;
	std::vector<uint8_t> m_block;
	std::vector<ScriptSavedGame> m_savedGames;
	size_t m_printed = 0; // trace lines already printed
};

// The lines of a steps file; false with a message when it is a folder or cannot be read.
bool ReadStepsFile(const std::string& path, std::vector<std::string>& steps, std::string& error);

// Bytes as hex, four to a group ("01000000 0000803F ..."), and back (any white space between
// digit pairs); false for an odd digit count or a character that is no hex digit.
std::string BlockToHex(const std::vector<uint8_t>& block);
bool BlockFromHex(const std::string& text, std::vector<uint8_t>& block);
