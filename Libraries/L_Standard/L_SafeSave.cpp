#include "L_SafeSave.h"

#include "L_CodePage.h"
#include "L_Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Part of the target's name goes into the temporary name, so a file left by a crash says what
// it was; the cut keeps the name within the system's limit and whole UTF-8 characters.
constexpr size_t NameKept = 64;

std::string Described(const char* what, const std::string& path, int error)
{
	std::string text = std::string(what) + " " + path;
	if (error != 0)
		text += std::string(": ") + std::strerror(error);
	return text;
}

std::string TemporaryPattern(const std::string& target)
{
	const size_t slash = target.rfind('/');
	const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
	std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
	if (name.size() > NameKept)
	{
		size_t cut = NameKept;
		while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
			--cut;
		name.resize(cut);
	}
	// A leading '.' hides the file from folder walks, so no loose-folder index or packer ever
	// takes a half-written file for content.
	return folder + "." + name + ".XXXXXX";
}

// The temporary file is made here, under a name no file holds yet (O_EXCL), and written through
// this very descriptor: nothing another program puts in the folder, a link least of all, is ever
// written in its place. A new file gets the mode a plain create would give it (0666 under the
// umask).
int MakeTemporary(const std::string& target, std::string& temporary)
{
	static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	static uint64_t s_counter = 0;
	const std::string pattern = TemporaryPattern(target);
	for (int attempt = 0; attempt < 100; ++attempt)
	{
		uint64_t random = 0;
		if (getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
		{
			timespec now{};
			clock_gettime(CLOCK_REALTIME, &now);
			random = (uint64_t(now.tv_nsec) << 20) ^ uint64_t(now.tv_sec) ^ (uint64_t(getpid()) << 40);
		}
		random ^= ++s_counter * 0x9E3779B97F4A7C15ull;
		temporary = pattern;
		for (size_t at = temporary.size() - 6; at < temporary.size(); ++at, random /= 62)
			temporary[at] = Letters[random % 62];
		const int made = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (made >= 0 || errno != EEXIST)
			return made;
	}
	return -1;
}

// The replacement keeps the replaced file's mode and, where the saver may set it (as root), its
// owner: a save must neither open a private file to others nor hand a shared one to whoever
// saved it. The owner goes first, since changing it clears the set-id bits.
bool KeepOwnerAndMode(int descriptor, const struct stat& replaced)
{
	struct stat made;
	if (fstat(descriptor, &made) != 0)
		return false;
	bool chowned = false;
	if (geteuid() == 0 && (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid))
	{
		if (fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0)
			return false;
		chowned = true;
	}
	const mode_t wanted = replaced.st_mode & 07777;
	return (!chowned && (made.st_mode & 07777) == wanted) || fchmod(descriptor, wanted) == 0;
}

struct ByteRange
{
	const void* data;
	size_t size;
};

bool WriteByteRange(L_File& file, void* context)
{
	const ByteRange* range = static_cast<const ByteRange*>(context);
	return file.Write(range->data, 1, range->size);
}
}

L_SafeSave::~L_SafeSave()
{
	Abandon();
}

bool L_SafeSave::Fail(const std::string& message)
{
	if (!m_failed)
		m_failure = message;
	m_failed = true;
	return false;
}

bool L_SafeSave::Write(const L_String& target, L_SaveWriter write, void* context)
{
	if (m_failed)
		return false;
	if (target.IsEmpty() || write == nullptr)
		return Fail("no file to save");
	// The target is the name as given: a file or folder whose name differs only in case is
	// another file, never written over.
	L_String folder;
	target.GetDirectory(folder, false);
	if (!folder.IsEmpty() && !CreateDirectoryTree(folder, PathCase::Exact))
		return Fail(Described("cannot make the folder of", ShownPath(target, PathCase::Exact), errno));
	std::string system = SystemPath(target, PathCase::Exact);
	struct stat info;
	const bool replaces = lstat(system.c_str(), &info) == 0;
	if (replaces)
	{
		if (S_ISLNK(info.st_mode))
		{
			char* real = realpath(system.c_str(), nullptr);
			if (real == nullptr)
				return Fail(Described("cannot follow the link", system, errno));
			system = real;
			std::free(real);
		}
		if (stat(system.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
			return Fail(Described("not a regular file, left alone:", system, 0));
	}

	std::string temporary;
	const int made = MakeTemporary(system, temporary);
	if (made < 0)
		return Fail(Described("cannot make a temporary file beside", system, errno));
	InvalidatePathCache();
	if (replaces && !KeepOwnerAndMode(made, info))
	{
		const int error = errno;
		close(made);
		unlink(temporary.c_str());
		return Fail(Described("cannot keep the owner and mode of", system, error));
	}
	Written written;
	written.systemTemporary = temporary;
	ProgramPath(temporary.c_str(), written.temporary);
	ProgramPath(system.c_str(), written.target);

	L_File file;
	file.CreateOnDescriptor(made, written.temporary);
	errno = 0; // a writer that stops by itself has no system error to tell
	bool complete = write(file, context) && file.SyncToDisk();
	int error = errno;
	const bool closed = file.Close();
	if (complete && !closed)
		error = errno;
	if (!complete || !closed)
	{
		unlink(temporary.c_str());
		InvalidatePathCache();
		return Fail(Described("cannot write", system, error));
	}
	m_written.push_back(written);
	return true;
}

bool L_SafeSave::WriteBytes(const L_String& target, const void* data, size_t size)
{
	ByteRange range{data, size};
	return Write(target, WriteByteRange, &range);
}

bool L_SafeSave::Commit()
{
	if (m_failed)
	{
		Abandon();
		return false;
	}
	for (size_t i = 0; i < m_written.size(); ++i)
	{
		if (!ReplaceFileWith(m_written[i].target, m_written[i].temporary))
		{
			Fail(Described("cannot replace", ShownPath(m_written[i].target, PathCase::Exact), errno));
			m_written.erase(m_written.begin(), m_written.begin() + long(i));
			Abandon();
			return false;
		}
	}
	m_written.clear();
	return true;
}

void L_SafeSave::Abandon()
{
	for (const Written& written : m_written)
		unlink(written.systemTemporary.c_str());
	if (!m_written.empty())
		InvalidatePathCache();
	m_written.clear();
}

bool SaveFileSafely(const L_String& target, L_SaveWriter write, void* context, std::string* failure)
{
	L_SafeSave save;
	const bool saved = save.Write(target, write, context) && save.Commit();
	if (!saved && failure != nullptr)
		*failure = save.GetFailure();
	return saved;
}

bool SaveBytesSafely(const L_String& target, const void* data, size_t size, std::string* failure)
{
	ByteRange range{data, size};
	return SaveFileSafely(target, WriteByteRange, &range, failure);
}
