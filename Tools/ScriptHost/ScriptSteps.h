// The step language of the ScriptHost command: one step a line, run against a host after the
// plug-in's Setup. A steps file moves the clocks, fires events, sets what the game answers to
// the plug-in's questions, saves and loads games and prints the saved block, so a mission
// session (a bug report, say) can be replayed from the file alone. The trace is printed as the
// steps run, so what a step prints stands where it happened.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class ScriptHost;

class ScriptSteps
{
public:
	ScriptSteps(ScriptHost& host, std::ostream& out) : m_host(host), m_out(out) {}

	// Every step with an example: the text of ScriptHost --help.
	static const char* Help();

	// Where loadfile takes a relative path from (the steps file's folder; empty: the current one).
	void SetBaseFolder(const std::string& folder) { m_baseFolder = folder; }

	// Runs one line (blank lines and '#' comments do nothing). False with a message for a step
	// that is unknown or malformed, or that fails (nothing armed, Save or Load false).
	bool Run(const std::string& line, std::string& error);
	// Prints the trace lines recorded since the last call.
	void PrintTrace();

	const std::vector<uint8_t>& Block() const { return m_block; } // the last saved or loaded

private:
	bool LoadBlock(const std::vector<uint8_t>& block, std::string& error);
	// A number, true/false, or a script name of the world (its id).
	bool Value(const std::string& word, double& value, std::string& error) const;
	bool Id(const std::string& word, uint32_t& id, std::string& error) const;

	ScriptHost& m_host;
	std::ostream& m_out;
	std::string m_baseFolder;
	std::vector<uint8_t> m_block;
	size_t m_printed = 0; // trace lines already printed
};

// Bytes as hex, four to a group ("01000000 0000803F ..."), and back (any white space between
// digit pairs); false for an odd digit count or a character that is no hex digit.
std::string BlockToHex(const std::vector<uint8_t>& block);
bool BlockFromHex(const std::string& text, std::vector<uint8_t>& block);
