// v3xpack: packs a folder tree into a .V3X archive.
//
//   v3xpack [--raw] <folder> <archive.V3X>
//
// Every file under the folder becomes an entry named by its path relative to the folder. Entries
// are packed when that makes them smaller, unless --raw is given.
#include "L_Startup.h"
#include "ToolCommandLine.h"
#include "V3xPacker.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	EngineStartup();
	bool packed = true;
	int first = 1;
	if (argc > 1 && std::strcmp(argv[1], "--raw") == 0)
	{
		packed = false;
		first = 2;
	}
	if (argc - first != 2)
	{
		std::fprintf(stderr, "usage: v3xpack [--raw] <folder> <archive.V3X>\n");
		return ExitBadArguments;
	}
	std::vector<V3xMember> members;
	std::vector<uint8_t> archive;
	std::string error;
	if (!CollectV3xMembers(argv[first], packed, members, error) || !BuildV3xArchive(std::move(members), archive, error) ||
		!WriteFileReplacing(argv[first + 1], archive, error))
	{
		std::fprintf(stderr, "v3xpack: %s\n", error.c_str());
		return ExitFailed;
	}
	return 0;
}
