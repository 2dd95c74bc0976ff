/*
 * Filters and joins recorded trace lines and compares them with expected ones in three degrees of
 * strictness. The matchers are static and work on plain lists, so they take all lines or only the
 * calls. Each stops at its first mismatch and sets the message only then.
 */
#include "ScriptTrace.h"

#include <algorithm>

namespace
{
std::string Trim(const std::string& line)
{
	size_t first = line.find_first_not_of(" \t\r\n");
	if (first == std::string::npos)
		return {};
	size_t last = line.find_last_not_of(" \t\r\n");
	return line.substr(first, last - first + 1);
}
}

std::vector<std::string> ScriptTrace::Calls() const
{
	std::vector<std::string> calls;
	for (const std::string& line : m_lines)
		if (line.empty() || line[0] != '@')
			calls.push_back(line);
	// An empty line has no '@' and therefore counts as a call.
	return calls;
}

std::string ScriptTrace::Text() const
{
	std::string text;
	for (const std::string& line : m_lines)
		text += line + "\n";
	return text;
}

bool ScriptTrace::MatchExact(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
	std::string& message)
{
	// The shared part is compared first, so a differing line is reported before a differing
	// length.
	size_t common = std::min(actual.size(), expected.size());
	for (size_t i = 0; i < common; ++i)
	{
		if (Trim(actual[i]) != Trim(expected[i]))
		{
			message = "line " + std::to_string(i) + ": expected \"" + Trim(expected[i]) + "\", got \"" + actual[i] + "\"";
			return false;
		}
	}
	if (actual.size() != expected.size())
	{
		message = "expected " + std::to_string(expected.size()) + " lines, got " + std::to_string(actual.size());
		// With 5 actual and 3 expected lines common is 3, and actual[3] is the first extra one.
		message += actual.size() > common ? ", first extra \"" + actual[common] + "\"" : ", first missing \"" + Trim(expected[common]) + "\"";
		return false;
	}
	return true;
}

bool ScriptTrace::MatchInOrder(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
	std::string& message)
{
	size_t position = 0;
	for (size_t i = 0; i < expected.size(); ++i)
	{
		std::string wanted = Trim(expected[i]);
		// Taking the earliest match leaves the most lines for the rest, so no valid order is
		// missed.
		while (position < actual.size() && Trim(actual[position]) != wanted)
			++position;
		if (position == actual.size())
		{
			message = "expected line " + std::to_string(i) + " \"" + wanted + "\" not found in order";
			return false;
		}
		// Stepping past the match makes a line expected twice need two actual lines.
		++position;
	}
	return true;
}

bool ScriptTrace::MatchSet(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
	std::string& message)
{
	// Marks actual lines already claimed, so duplicates need as many partners. Unclaimed lines are
	// no mismatch.
	std::vector<bool> used(actual.size(), false);
	for (const std::string& line : expected)
	{
		std::string wanted = Trim(line);
		bool found = false;
		for (size_t i = 0; i < actual.size() && !found; ++i)
		{
			if (!used[i] && Trim(actual[i]) == wanted)
				used[i] = found = true;
		}
		if (!found)
		{
			message = "expected \"" + wanted + "\" not found";
			return false;
		}
	}
	return true;
}
