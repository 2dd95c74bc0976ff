#include "L_SafeSave.h"

#include "L_CodePage.h"
#include "L_Path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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
	// Missing folders first, so the target resolves as it will be written.
	L_String folder;
	target.GetDirectory(folder, false);
	if (!folder.IsEmpty() && !CreateDirectoryTree(folder))
		return Fail(Described("cannot make the folder of", SystemPath(target), errno));
	std::string system = SystemPath(target);
	struct stat info;
	if (lstat(system.c_str(), &info) == 0)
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

	std::string temporary = TemporaryPattern(system);
	const int made = mkstemp(temporary.data());
	if (made < 0)
		return Fail(Described("cannot make a temporary file beside", system, errno));
	close(made);
	InvalidatePathCache();
	Written written;
	written.systemTemporary = temporary;
	ProgramPath(temporary.c_str(), written.temporary);
	ProgramPath(system.c_str(), written.target);

	L_File file;
	bool complete = file.Create(written.temporary);
	int error = errno;
	if (complete)
	{
		errno = 0; // a writer that stops by itself has no system error to tell
		complete = write(file, context) && file.SyncToDisk();
		error = errno;
	}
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
			Fail(Described("cannot replace", SystemPath(m_written[i].target), errno));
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
