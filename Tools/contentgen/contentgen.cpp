// contentgen: writes the sample content tree, or opens one as the editor will.
//
//   contentgen [--description FOLDER] <folder>   write the tree into folder
//   contentgen --check <folder>                  open the archives (with their loose folders)
//                                                and the database; one line per archive and table;
//                                                exit 1 naming the file and the fault when one fails
//                                                or an entry lies past the end of its archive
//   contentgen --fuzz-seeds <target> <max-len> <folder> <corpus>
//                                                write the fuzz target's seeds of real size from
//                                                the tree into corpus; exit 1 when a real file
//                                                is longer than max-len
#include "ContentBuilder.h"
#include "ContentFuzzSeeds.h"
#include "ContentTree.h"
#include "L_ArchiveRegistry.h"
#include "L_Startup.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <string>

namespace
{
int Usage()
{
	std::fprintf(stderr, "usage: contentgen [--description FOLDER] <folder>\n       contentgen --check <folder>\n"
						 "       contentgen --fuzz-seeds <target> <max-len> <folder> <corpus>\n");
	return ExitBadArguments;
}

// The tree opened as the editor opens it, then every archive entry range-checked against its
// file (the editor finds such an entry only when it reads it).
int Check(const std::string& folder)
{
	ContentTree tree;
	std::string error;
	bool sound = tree.Open(folder, error);
	if (sound)
	{
		for (const std::string& line : tree.Describe())
			std::printf("%s\n", line.c_str());
		for (const std::string& line : tree.EntriesPastTheEnd())
		{
			std::fprintf(stderr, "contentgen: %s\n", line.c_str());
			sound = false;
		}
	}
	else
		std::fprintf(stderr, "contentgen: %s\n", error.c_str());
	tree.Close();
	// The editor's exit path does the same: every archive closed whatever its count.
	L_ArchiveRegistry::Instance().Clear();
	return sound ? 0 : ExitFailed;
}

// The target's seeds of real size from the tree, into the corpus folder.
int FuzzSeeds(char** argv)
{
	uint32_t maxLength = 0;
	if (!ParseCommandNumber("contentgen", "max-len", argv[3], 1, 0xFFFFFFFFu, maxLength))
		return ExitBadArguments;
	std::vector<ContentFuzzSeed> seeds;
	std::string error;
	const bool gathered = GatherContentFuzzSeeds(argv[2], argv[4], maxLength, seeds, error);
	L_ArchiveRegistry::Instance().Clear();
	if (!gathered)
	{
		std::fprintf(stderr, "contentgen: %s\n", error.c_str());
		return ExitFailed;
	}
	for (const ContentFuzzSeed& seed : seeds)
		if (!SaveCommandOutput("contentgen", (std::string(argv[5]) + "/" + seed.name).c_str(), seed.bytes.data(), seed.bytes.size()))
			return ExitFailed;
	return 0;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc == 3 && std::string(argv[1]) == "--check")
		return Check(argv[2]);
	if (argc == 6 && std::string(argv[1]) == "--fuzz-seeds")
		return FuzzSeeds(argv);
	std::string description = DefaultContentDescriptionFolder();
	int first = 1;
	if (argc == 4 && std::string(argv[1]) == "--description")
	{
		description = argv[2];
		first = 3;
	}
	if (argc != first + 1 || argv[first][0] == '-')
		return Usage();
	ContentDescription content;
	std::string error;
	if (!ReadContentDescription(description, content, error) || !BuildContent(content, argv[first], error))
	{
		std::fprintf(stderr, "contentgen: %s\n", error.c_str());
		return ExitFailed;
	}
	return 0;
}
