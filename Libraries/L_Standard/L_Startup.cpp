/*
 * Nested start-ups only raise a count; the matching last shut-down releases the processor
 * information and then the fatal error handling, while the sine table stays built.
 */
#include "L_Startup.h"

#include "L_CPU.h"
#include "L_Fatal.h"
#include "L_Path.h"
#include "L_SineTable.h"
#include "PlatformDebug.h"

#include <cstdlib>

namespace
{
uint32_t g_startCount = 0;
bool g_started = false;
bool g_exitLogRegistered = false;
}

void LogExit()
{
	OutputDebugStringA("Exiting...\n");
}

void EngineStartup()
{
	if (++g_startCount != 1 || g_started)
		return;
	InitFatalErrors();
	DetectCPU();
	BuildSineTable();
	GetStartDirectory(); // keeps the directory the program started in
	// Stays set across a restart, because atexit would run LogExit once per registration.
	if (!g_exitLogRegistered)
	{
		std::atexit(LogExit);
		g_exitLogRegistered = true;
	}
	g_started = true;
}

void EngineShutdown()
{
	if (g_startCount == 0)
		return;
	if (--g_startCount == 0 && g_started)
	{
		g_started = false;
		FreeCPUInfo();
		ShutdownFatalErrors();
	}
}

bool IsEngineStarted()
{
	return g_started;
}

uint32_t EngineStartCount()
{
	return g_startCount;
}
