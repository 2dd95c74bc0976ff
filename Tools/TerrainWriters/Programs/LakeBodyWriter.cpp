// LakeBodyWriter <folder>   writes each sample lake's body (lake0 .. lake2) into the folder;
// they are the lake fuzz target's seeds. Runs on a headless rasterizer. The three files are one
// safe-save set: a failed write leaves the old three.
#include "L_File.h"
#include "L_LakeManager.h"
#include "L_UserFiles.h"
#include "L_Rasterizer.h"
#include "L_SafeSave.h"
#include "L_Startup.h"
#include "L_String.h"
#include "LakeBodies.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <string>

namespace
{
int g_window = 0;

bool WriteBodies(const char* folder)
{
	L_String root;
	std::string refusal;
	if (!UserProgramPath(folder, root, refusal))
	{
		std::fprintf(stderr, "LakeBodyWriter: %s\n", refusal.c_str());
		return false;
	}
	root.AddTrailingBackslash();
	L_SafeSave save;
	for (uint32_t sample = 0; sample < SampleLakeCount; ++sample)
	{
		L_String target(root);
		target.AppendNarrow(("lake" + std::to_string(sample)).c_str());
		if (!save.Write(target, [sample](L_File& file)
				{ return WriteSampleLakeBody(file, sample); }))
			break;
	}
	if (save.Commit())
		return true;
	std::fprintf(stderr, "LakeBodyWriter: %s\n", save.GetFailure().c_str());
	return false;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: LakeBodyWriter <folder>\n");
		return ExitBadArguments;
	}
	L_DisplaySettings settings;
	settings.displayMode = 1;
	if (!L_Rasterizer::Init(settings, &g_window) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
	{
		std::fprintf(stderr, "LakeBodyWriter: no rasterizer\n");
		return ExitFailed;
	}
	const bool written = WriteBodies(argv[1]);
	L_LakeManager::Kill();
	L_Rasterizer::Kill();
	return written ? 0 : ExitFailed;
}
