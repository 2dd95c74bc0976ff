// Debugger presence, breakpoints and the debugger output channel.
#pragma once

// True when a tracer (a debugger) is attached to this process.
bool IsDebuggerPresent();

// Stops in the attached debugger; does nothing without one.
void DebugBreak();

// Text for an attached debugger's output window. Without a sink it goes nowhere, as on Windows
// when no debugger listens.
using DebugOutputSink = void (*)(const char* text);
void OutputDebugStringA(const char* text);
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// Reads the tracer's process id out of a /proc/<pid>/status text; 0 when none is named.
int ParseTracerPid(const char* statusText);
