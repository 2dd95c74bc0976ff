// The tick count held by a test: while one lives, GetTickCount answers its value, which only
// the test moves, so what runs on the engine's ticks (animations, the view's frame) moves by the
// test's steps and never by the wall clock.
#pragma once

#include "PlatformTime.h"

#include <cstdint>

class HeldTickCount
{
public:
	HeldTickCount() { InstallTickCountSource(&HeldTickCount::Read, this); }
	~HeldTickCount() { RemoveTickCountSource(this); }
	HeldTickCount(const HeldTickCount&) = delete;
	HeldTickCount& operator=(const HeldTickCount&) = delete;

	uint32_t now = 0;

private:
	static uint32_t Read(void* context) { return static_cast<HeldTickCount*>(context)->now; }
};
