// The content tools' common command-line rules. A number is decimal digits only and must lie in
// its range: anything else is refused with a message and ExitBadArguments before any work, so
// no argument can make a tool run unbounded. A failed read or write ends with ExitFailed; every
// output file is written through the safe save, so a failed write keeps the old file.
#pragma once

#include "L_Path.h"
#include "L_SafeSave.h"
#include "L_String.h"
#include "L_UserFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int ExitFailed = 1;
constexpr int ExitBadArguments = 2;

// False after printing "<tool>: <what> takes <lowest> to <highest>, not "<text>"".
inline bool ParseCommandNumber(const char* tool, const char* what, const char* text, uint32_t lowest, uint32_t highest,
	uint32_t& value)
{
	uint64_t parsed = 0;
	const char* digit = text;
	for (; *digit >= '0' && *digit <= '9' && parsed <= highest; ++digit)
		parsed = parsed * 10 + uint64_t(*digit - '0');
	if (digit == text || *digit != 0 || parsed < lowest || parsed > highest)
	{
		std::fprintf(stderr, "%s: %s takes %u to %u, not \"%s\"\n", tool, what, lowest, highest, text);
		return false;
	}
	value = uint32_t(parsed);
	return true;
}

// Writes a command's output file (a system path) through the safe save, exactly as named; false
// after printing "<tool>: <reason>". A folder, a device or a pipe of that name is refused and
// left alone, and so is a name the program cannot carry (UserProgramPath: a backslash, a drive
// such as "c:x.wor"): nothing is written elsewhere.
inline bool SaveCommandOutput(const char* tool, const char* path, const void* data, size_t size)
{
	std::string failure;
	if (SaveUserFile(path, data, size, failure))
		return true;
	std::fprintf(stderr, "%s: %s\n", tool, failure.c_str());
	return false;
}
