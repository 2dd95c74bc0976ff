// LakeBodyWriter <folder>   writes each sample lake's body (lake0 .. lake2) into the folder;
// they are the lake fuzz target's seeds. Runs on a headless rasterizer.
#include "L_File.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_String.h"
#include "LakeBodies.h"

#include <cstdio>
#include <string>

namespace
{
int g_window = 0;
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: LakeBodyWriter <folder>\n");
		return 2;
	}
	L_DisplaySettings settings;
	settings.displayMode = 1;
	if (!L_Rasterizer::Init(settings, &g_window) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
	{
		std::fprintf(stderr, "LakeBodyWriter: no rasterizer\n");
		return 1;
	}
	bool written = true;
	for (uint32_t sample = 0; sample < SampleLakeCount && written; ++sample)
	{
		const std::string path = std::string(argv[1]) + "/lake" + std::to_string(sample);
		L_File file;
		written = file.Create(L_String(path.c_str())) && WriteSampleLakeBody(file, sample) && file.Close();
		if (!written)
			std::fprintf(stderr, "LakeBodyWriter: cannot write %s\n", path.c_str());
	}
	L_LakeManager::Kill();
	L_Rasterizer::Kill();
	return written ? 0 : 1;
}
