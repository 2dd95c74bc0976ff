// Counted start-up and shut-down of the engine library. Every program calls EngineStartup
// first thing in main (never from a file-scope constructor, whose order across files is not
// defined) and EngineShutdown at exit; only the first start-up and the last shut-down work.
#pragma once

#include <cstdint>

void EngineStartup();
void EngineShutdown();

// Writes "Exiting...\n" to the debugger output; registered with atexit by the first start-up.
void LogExit();

bool IsEngineStarted();
uint32_t EngineStartCount();
