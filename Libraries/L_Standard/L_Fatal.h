// The fatal-error path: conditions the engine cannot recover from (out of memory, missing data,
// broken invariants). Handlers run, the message is shown once through the message presenter
// under "Quelmar Fatal", and the process ends with exit code 1 (or stops in an attached
// debugger). Safe to enter from any thread; only the outermost entry does the work.
#pragma once

#include <cstdint>

using FatalHandlerCallback = void (*)(void* userData);

// Runs the handlers and shows the message; then breaks into an attached debugger and returns
// when it continues, or ends the process with exit(1). origin names the reporting function
// and is not shown.
void FatalError(const char16_t* message, const char* origin = nullptr);

// Pops and calls every registered handler, newest first, on the outermost entry only.
void RunFatalHandlers();

// Shows message (at most 1023 characters) with the caption "Quelmar Fatal". A nested entry
// shows nothing when a message is already up.
void ShowFatalMessage(const char16_t* message);

bool IsDebuggerAttached();

// Called only by EngineStartup and EngineShutdown.
void InitFatalErrors();
void ShutdownFatalErrors();
bool IsFatalSystemReady();

// Registers a handler to run before the message is shown; false when all 64 slots are taken or
// the system is not ready.
bool AddFatalHandler(FatalHandlerCallback callback, void* userData);

constexpr uint32_t FatalMessageStyle = 0x12010; // MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND
constexpr int FatalMessageCapacity = 1024;
constexpr int FatalHandlerSlots = 64;
