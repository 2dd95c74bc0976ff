/*
 * Turns a path the user named into the program's form, or into a sentence saying why it cannot be
 * used. UserProgramPath is the gate: the folder check and the save both pass through it first and
 * stop when it refuses. The refusal travels in the caller's string, which the gate empties on
 * entry, so text found there afterwards means failure. DescribeUnreadableFile starts instead from
 * a path already in the program's form.
 */
#include "L_UserFiles.h"

#include "L_CodePage.h"
#include "L_Path.h"
#include "L_SafeSave.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool UserProgramPath(const char* systemPath, L_String& out, std::string& refusal)
{
	const std::string given = systemPath != nullptr ? systemPath : "";
	out.Clear();
	refusal.clear();
	if (given.find('\\') != std::string::npos)
	{
		refusal = "The name " + given + " holds a backslash (\\), which cannot be part of a file or folder name here; choose a name without one.";
		return false;
	}
	// Inside the program a letter and a colon open a path with a drive, which this system does
	// not have and which the program drops: "c:x.wor" would be written as "x.wor".
	const char first = given.empty() ? 0 : char(given[0] | 0x20);
	// Setting bit 0x20 folds an ASCII capital to lower case, so "C:x" ('C' 0x43 becomes 'c' 0x63)
	// is refused like "c:x", while "1:x" passes.
	if (given.size() >= 2 && given[1] == ':' && first >= 'a' && first <= 'z')
	{
		refusal = "The name " + given + " begins with a drive (" + given.substr(0, 2) + "), which names no folder here; choose a name that does not begin so.";
		return false;
	}
	// A longer path would be cut, and name another file.
	if (Utf8ToWide(given.c_str()).size() > L_String::MaxCapacity)
	{
		refusal = "The name " + given + " is longer than a path can be here (" + std::to_string(L_String::MaxCapacity) + " characters).";
		return false;
	}
	ProgramPath(given.c_str(), out);
	return true;
}

namespace
{
// What a name that is neither a file nor a folder names.
const char* KindOfOther(mode_t mode)
{
	// The caller has ruled out regular files and folders, and stat follows links, so a device is
	// what remains after pipe and socket.
	if (S_ISFIFO(mode))
		return "a pipe";
	return S_ISSOCK(mode) ? "a socket" : "a device";
}
}

bool UserReadableFolder(const char* systemPath, L_String& out, std::string& refusal)
{
	if (!UserProgramPath(systemPath, out, refusal))
		return false;
	const std::string given = systemPath;
	// A copy, because out must keep the path as UserProgramPath gave it while this one is made
	// absolute for the check.
	L_String absolute(out);
	MakeAbsolutePath(absolute);
	const std::string system = SystemPath(absolute);
	struct stat info;
	const bool found = stat(system.c_str(), &info) == 0;
	// Taken at once, since later library calls may change errno; it has meaning only when stat
	// failed.
	const int why = errno;
	if (!found && (why == ENOENT || why == ENOTDIR))
		refusal = "The folder " + given + " does not exist.";
	else if (!found)
		refusal = "The folder " + given + " cannot be read: " + std::strerror(why) + ".";
	else if (S_ISREG(info.st_mode))
		refusal = given + " is a file, not a folder.";
	else if (!S_ISDIR(info.st_mode))
		refusal = given + " is not a folder but " + KindOfOther(info.st_mode) + ".";
	else if (access(system.c_str(), R_OK | X_OK) != 0)
		refusal = "The folder " + given + " cannot be read: " + std::strerror(errno) + ".";
	if (refusal.empty())
		return true;
	// UserProgramPath had already filled out, and a refusal must leave it empty.
	out.Clear();
	return false;
}

bool SaveUserFile(const char* systemPath, const void* data, size_t size, std::string& failure)
{
	L_String target;
	return UserProgramPath(systemPath, target, failure) && SaveBytesSafely(target, data, size, &failure);
}

std::string DescribeUnreadableFile(const L_String& path)
{
	const std::string system = SystemPath(path);
	struct stat info;
	if (stat(system.c_str(), &info) != 0)
	{
		if (errno == ENOENT || errno == ENOTDIR)
			return "The file does not exist.";
		return std::string("The file cannot be read: ") + std::strerror(errno) + ".";
	}
	if (S_ISDIR(info.st_mode))
		return "It is a folder, not a file.";
	if (!S_ISREG(info.st_mode))
		return "It is not a regular file (a pipe, a socket or a device), so it is not read.";
	if (access(system.c_str(), R_OK) != 0)
		return std::string("The file cannot be read: ") + std::strerror(errno) + ".";
	// Reached when neither the status nor the permission explains the failure.
	return "The file cannot be read.";
}
