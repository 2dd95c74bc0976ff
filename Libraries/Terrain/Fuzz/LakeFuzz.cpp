// Reads arbitrary bytes as a lake body into a lake of a headless rasterizer's lake manager,
// then, when it loads, animates and draws it once: nothing may read or write outside its
// buffers, and a damaged body only fails and leaves the lake empty.
#include "L_File.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "MessagePresenter.h"

#include <cstdint>
#include <cstdlib>

namespace
{
int g_window = 0;

void Quiet(const char16_t*, const char16_t*, uint32_t) {}

uint32_t FixedTick()
{
	return 1000;
}

L_Lake* Lake()
{
	static L_Lake* lake = []
	{
		EngineStartup();
		SetMessagePresenter(Quiet);
		L_LakeRipples::SetTickSource(FixedTick);
		L_DisplaySettings settings;
		settings.displayMode = 1;
		if (!L_Rasterizer::Init(settings, &g_window) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
			std::abort();
		return L_LakeManager::GetLake(L_LakeManager::AllocateLake());
	}();
	return lake;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	L_Lake* lake = Lake();
	L_File file;
	if (!file.OpenMemory(data, size, false))
		return 0;
	if (!lake->Load(file))
	{
		if (lake->IsCreated())
			std::abort();
		return 0;
	}
	lake->ResetDrawList();
	lake->Animate(2000);
	lake->Draw();
	lake->Kill();
	return 0;
}
