// Runs a shell command for the tests of the ScriptHost command: its output lines (standard
// error too, when the command redirects it) and its exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

// The exit status, or -1 when the command could not be started or did not exit normally.
inline int RunCommand(const std::string& command, std::vector<std::string>& lines)
{
	lines.clear();
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return -1;
	std::string line;
	for (int c; (c = std::fgetc(pipe)) != EOF;)
	{
		if (c == '\n')
		{
			lines.push_back(line);
			line.clear();
		}
		else
			line += char(c);
	}
	if (!line.empty())
		lines.push_back(line);
	const int status = pclose(pipe);
	return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A path in single quotes for the shell.
inline std::string ShellQuoted(const std::string& path)
{
	std::string quoted = "'";
	for (char c : path)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// The lines with a newline after each, for failure messages.
inline std::string JoinedLines(const std::vector<std::string>& lines)
{
	std::string text;
	for (const std::string& line : lines)
		text += line + "\n";
	return text;
}
