#include "PlatformTime.h"

namespace
{
// Installed and read on the thread that drives the plug-ins; nothing else reads it.
TickCountSource g_source = nullptr;
void* g_context = nullptr;
}

void InstallTickCountSource(TickCountSource source, void* context)
{
	g_source = source;
	g_context = source != nullptr ? context : nullptr;
}

void RemoveTickCountSource(void* context)
{
	if (g_source != nullptr && g_context == context)
		InstallTickCountSource(nullptr, nullptr);
}

extern "C" __attribute__((visibility("default"))) uint32_t GetTickCount()
{
	if (g_source != nullptr)
		return g_source(g_context);
	return uint32_t(MonotonicMilliseconds());
}
