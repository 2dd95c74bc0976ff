#include "PlatformTime.h"

extern "C" __attribute__((visibility("default"))) uint32_t GetTickCount()
{
	return uint32_t(MonotonicMilliseconds());
}
