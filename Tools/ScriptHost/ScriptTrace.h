// The host's record of a run, one normalised line per event: interface calls as
// "Name(arg, &out, ...) -> result" (script names quoted, colours as 0xAARRGGBB, floats in their
// shortest form with a decimal point, the all-ones id as -1), and the entry points the host
// called, marked with '@' ("@Setup", "@Event(0, 3, 0)", "@Save -> true").
#pragma once

#include <string>
#include <vector>

class ScriptTrace
{
public:
	void Add(const std::string& line) { m_lines.push_back(line); }
	void Clear() { m_lines.clear(); }
	const std::vector<std::string>& Lines() const { return m_lines; }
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
};
