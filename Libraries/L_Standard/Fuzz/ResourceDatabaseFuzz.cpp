// Feeds arbitrary bytes as a database's index and its tables and reads every row the database
// accepts: loading and reading must fail or succeed without touching memory outside what they
// own. The input is a 4-byte index length, the index, then the table "Fuzz.rtb" (the seeds'
// index names the one type "Fuzz"), so the index reader and the table reader are both fuzzed.
#include "L_ResourceDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Types after these are loaded but not read row by row, which keeps each run short.
constexpr int32_t TypesRead = 4;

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

// A folder of the fuzzing process, removed when it ends.
const std::string& Folder()
{
	static const struct Scratch
	{
		std::string path = "/tmp/ResourceDatabaseFuzz." + std::to_string(getpid());
		Scratch() { mkdir(path.c_str(), 0700); }
		~Scratch()
		{
			unlink((path + "/Fuzz.rdx").c_str());
			unlink((path + "/Fuzz.rtb").c_str());
			rmdir(path.c_str());
		}
	} scratch;
	return scratch.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4)
		return 0;
	uint32_t indexSize;
	std::memcpy(&indexSize, data, 4);
	data += 4;
	size -= 4;
	if (indexSize > size)
		indexSize = uint32_t(size);
	const std::string& folder = Folder();
	if (!WriteFile(folder + "/Fuzz.rdx", data, indexSize) || !WriteFile(folder + "/Fuzz.rtb", data + indexSize, size - indexSize))
		return 0;

	static L_ResourceDatabase database;
	if (!database.Load(L_String((folder + "/Fuzz.rdx").c_str())))
		return 0;
	for (int32_t type = 0; type < database.GetTypeCount() && type < TypesRead; ++type)
	{
		const int32_t columns = database.GetColumnCount(type);
		std::vector<L_String> values(size_t(columns > 0 ? columns : 0));
		L_String name;
		if (database.BeginRows(type))
		{
			database.BindName(&name);
			for (int32_t c = 0; c < columns; ++c)
				database.BindColumn(c, &values[size_t(c)]);
			while (database.ReadRow())
			{
			}
			database.EndRows();
		}
		int32_t id;
		database.FindRow(type, name, id);
	}
	return 0;
}
