#include "L_SineTable.h"

#include <cmath>

namespace
{
constexpr int SineTableEntries = 4501;
float g_sineTable[SineTableEntries];
bool g_sineTableBuilt = false;
}

void BuildSineTable()
{
	if (g_sineTableBuilt)
		return;
	for (int i = 0; i < SineTableEntries; ++i)
		g_sineTable[i] = float(std::sin(float(i) * 0.017453292f * 0.1f));
	g_sineTableBuilt = true;
}

bool IsSineTableBuilt()
{
	return g_sineTableBuilt;
}
