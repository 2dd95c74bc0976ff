/*
 * Detects a tracer through /proc/self/status and passes debug text to one replaceable sink.
 */
#include "PlatformDebug.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<DebugOutputSink> g_debugOutputSink{nullptr};
}

int ParseTracerPid(const char* statusText)
{
	if (statusText == nullptr)
		return 0;
	const char* field = std::strstr(statusText, "TracerPid:");
	if (field == nullptr)
		return 0;
	return std::atoi(field + std::strlen("TracerPid:"));
}

bool IsDebuggerPresent()
{
	FILE* file = std::fopen("/proc/self/status", "r");
	if (file == nullptr)
		return false;
	char text[4096];
	size_t length = std::fread(text, 1, sizeof(text) - 1, file);
	std::fclose(file);
	text[length] = '\0';
	return ParseTracerPid(text) != 0;
}

void DebugBreak()
{
	// Without a tracer, SIGTRAP's default action would end the process.
	if (IsDebuggerPresent())
		std::raise(SIGTRAP);
}

void OutputDebugStringA(const char* text)
{
	// Loaded once, so the null test and the call use the same sink even if another thread swaps
	// it.
	if (DebugOutputSink sink = g_debugOutputSink.load())
		sink(text);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
	return g_debugOutputSink.exchange(sink);
}
