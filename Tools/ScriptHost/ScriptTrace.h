// The host's record of a run, one normalised line per event: interface calls as
// "Name(arg, &out, ...) -> result" (script names quoted, colours as 0xAARRGGBB, floats in their
// shortest form with a decimal point, the all-ones id as -1), and the entry points the host
// called, marked with '@' ("@Setup", "@Event(0, 3, 0)", "@Save -> true").
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ScriptTrace
{
public:
	void Add(const std::string& line)
	{
		++m_count;
		if (m_recording)
			m_lines.push_back(line);
	}
	void Clear()
	{
		m_lines.clear();
		m_count = 0;
	}
	const std::vector<std::string>& Lines() const { return m_lines; }
	// A run that wants no lines (a fuzzer's, many thousand calls an input) only counts them:
	// while not recording the host makes no line and tallies it instead.
	void SetRecording(bool recording) { m_recording = recording; }
	bool Recording() const { return m_recording; }
	void Tally() { ++m_count; }
	size_t Count() const { return m_count; } // lines since the last Clear, kept or not
	std::vector<std::string> Calls() const; // the interface calls only, without entry points
	std::string Text() const; // one line each, '\n' after every line

	// Matchers. Expected lines are compared after trimming spaces at both ends. On a mismatch
	// the message says where the two part.
	static bool MatchExact(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
		std::string& message);
	// Every expected line appears in actual in this order, others may come between.
	static bool MatchInOrder(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
		std::string& message);
	// Every expected line appears in actual, in any order (each occurrence counts once).
	static bool MatchSet(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
		std::string& message);

private:
	std::vector<std::string> m_lines;
	size_t m_count = 0;
	bool m_recording = true;
};
