// Saving files so that a failure never damages what was there. Each file is written to a
// temporary file beside its target; every write, the flush to disk and the close are checked,
// and only a file written whole is renamed over its target (ReplaceFileWith). A set of files
// that belongs together (a database's index and its tables) is written completely aside before
// the first rename, so a failed write leaves the old set whole. Every saver of the program (world
// files, terrain sets, the content tools) goes through here. A target is the file as named
// (PathCase::Exact), never resolved ignoring case: what is saved is named by the user or by a
// tool's own arguments, and a save must make that file, not write over another whose name
// differs only in case.
#pragma once

#include "L_File.h"
#include "L_String.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

// Fills the file; false stops the save (the temporary file is removed).
using L_SaveWriter = bool (*)(L_File& file, void* context);

class L_SafeSave
{
public:
	L_SafeSave() = default;
	~L_SafeSave(); // a set never committed is abandoned
	L_SafeSave(const L_SafeSave&) = delete;
	L_SafeSave& operator=(const L_SafeSave&) = delete;

	// Writes the next file of the set aside, for the target exactly as named (its missing
	// folders made under their names as written). A target that exists as something other than
	// a regular file (a folder, a device) is refused and left alone; a link to a regular file
	// saves over the file it names and keeps the link. The file that replaces a target keeps
	// its mode (and, when saving as root, its owner); a new file gets 0666 under the umask.
	// The temporary file is made under a name nothing held (O_EXCL) and written through that
	// descriptor. False, with the temporary file gone, when the target is refused, the
	// temporary file cannot be made or given the target's mode, write returns false, or a
	// write, the flush or the close fails.
	bool Write(const L_String& target, L_SaveWriter write, void* context);
	template <typename Writer>
	bool Write(const L_String& target, Writer&& write); // a callable taking L_File&
	bool WriteBytes(const L_String& target, const void* data, size_t size);

	// Renames every file written over its target, in the order written: the file that names
	// the others (an index) goes last. Nothing is renamed when any Write failed. Renames within
	// a folder need no room on the disk; a failed one stops the commit and removes what is left.
	bool Commit();
	void Abandon(); // removes the temporary files of the set

	const std::string& GetFailure() const { return m_failure; } // the first failure, for a message

private:
	bool Fail(const std::string& message);

	struct Written
	{
		L_String temporary;
		std::string systemTemporary; // for removal: the name made, never a case-insensitive match
		L_String target; // links already followed; exact, as every target is
	};
	std::vector<Written> m_written;
	bool m_failed = false;
	std::string m_failure;
};

// One file: Write and Commit. failure, when given, receives the message.
bool SaveFileSafely(const L_String& target, L_SaveWriter write, void* context, std::string* failure = nullptr);
bool SaveBytesSafely(const L_String& target, const void* data, size_t size, std::string* failure = nullptr);

template <typename Writer>
bool L_SafeSave::Write(const L_String& target, Writer&& write)
{
	using Callable = std::remove_reference_t<Writer>;
	return Write(
		target, [](L_File& file, void* context)
		{ return bool((*static_cast<Callable*>(context))(file)); },
		const_cast<void*>(static_cast<const void*>(&write)));
}
