// Feeds arbitrary bytes as the one table of a database and reads every row it accepts: loading
// and reading must fail or succeed without touching memory outside what they own.
#include "L_ResourceDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A version-102 index naming the single type "Fuzz".
const uint8_t IndexImage[] = {
    102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // version, unused header
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // four empty strings
    0, 0,                                                     // two flags
    0, 0, 0, 0, 0, 0, 0, 0,                                   // no ids, no versions
    1, 0, 0, 0, 0, 0, 0, 0,                                   // one type, its word
    0, 5, 0, 0, 0, 'F', 0, 'u', 0, 'z', 0, 'z', 0, 0, 0,      // "Fuzz"
};

// A new file each time: closing a truncated one makes the file system flush it to disk.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
	unlink(path.c_str());
	FILE* file = std::fopen(path.c_str(), "wb");
	if (!file)
		return false;
	const bool written = std::fwrite(data, 1, size, file) == size;
	return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const std::string folder = [] {
		const std::string path = "/tmp/ResourceDatabaseFuzz." + std::to_string(getpid());
		mkdir(path.c_str(), 0700);
		WriteFile(path + "/Fuzz.rdx", IndexImage, sizeof IndexImage);
		std::atexit([] {
			const std::string path = "/tmp/ResourceDatabaseFuzz." + std::to_string(getpid());
			unlink((path + "/Fuzz.rtb").c_str());
			unlink((path + "/Fuzz.rdx").c_str());
			rmdir(path.c_str());
		});
		return path;
	}();
	if (!WriteFile(folder + "/Fuzz.rtb", data, size))
		return 0;

	static L_ResourceDatabase database;
	if (!database.Load(L_String((folder + "/Fuzz.rdx").c_str())))
		return 0;
	const int32_t columns = database.GetColumnCount(0);
	std::vector<L_String> values(size_t(columns > 0 ? columns : 0));
	L_String name;
	if (database.BeginRows(0)) {
		database.BindName(&name);
		for (int32_t c = 0; c < columns; ++c)
			database.BindColumn(c, &values[size_t(c)]);
		while (database.ReadRow()) {
		}
		database.EndRows();
	}
	int32_t id;
	database.FindRow(0, name, id);
	return 0;
}
