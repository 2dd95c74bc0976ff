// WorldWriter <out.wor> [version]: writes the sample world description as a world file of the
// given version (100 to 125, 125 by default), on a headless rasterizer (the terrain and lake
// bodies need their materials).
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "ToolCommandLine.h"
#include "WorldWriters.h"

#include <cstdio>

int main(int argc, char** argv)
{
	EngineStartup();
	uint32_t version = 125;
	if (argc < 2 || argc > 3)
	{
		std::fprintf(stderr, "usage: WorldWriter <out.wor> [version]\n");
		return ExitBadArguments;
	}
	if (argc == 3 && !ParseCommandNumber("WorldWriter", "the version", argv[2], 100, 125, version))
		return ExitBadArguments;
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	if (!L_Rasterizer::Init(settings, &window) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
	{
		std::fprintf(stderr, "WorldWriter: the headless rasterizer did not start\n");
		return ExitFailed;
	}
	std::vector<uint8_t> bytes;
	bool ok = WorldWriters::WriteWorldFile(WorldWriters::SampleWorldDescription(), version, bytes);
	std::string failure;
	ok = ok && SaveUserFile(argv[1], bytes.data(), bytes.size(), failure);
	if (!ok)
		std::fprintf(stderr, "WorldWriter: the world file could not be written: %s\n", failure.c_str());
	L_LakeManager::Kill();
	L_Rasterizer::Kill();
	return ok ? 0 : ExitFailed;
}
