/*
 * Fills the shared sine table and serves the lookups that the header's inline paths hand over.
 * BuildSineTable must run first, since the entries are zero until then. It fills the main table,
 * then derives both near tables from it through the same EntryIndex that InterpolateFar uses, so
 * near and far angles agree on the entries they read. Negative angles are lowered to the tenth
 * beneath them for interpolation, but truncated toward zero for the nearest entry.
 */
#include "L_SineTable.h"

#include <cmath>
#include <cstdint>
#include <limits>

float L_SineTableDetail::entries[L_SineTableDetail::EntryCount];
L_SineTableDetail::EntryStep L_SineTableDetail::nearSines[2 * L_SineTableDetail::NearTenths];
L_SineTableDetail::EntryStep L_SineTableDetail::nearCosines[2 * L_SineTableDetail::NearTenths];

namespace
{
constexpr int SineTableEntries = L_SineTableDetail::EntryCount;
constexpr int CosineOffset = L_SineTableDetail::CosineOffset;
constexpr int TenthsPerTurn = L_SineTableDetail::TenthsPerTurn;

float* const g_sineTable = L_SineTableDetail::entries;
bool g_sineTableBuilt = false;

int ReduceTenths(int64_t n)
{
	// Adds enough whole turns in one step: -1 gives 3599, -3600 gives 0 and -3601 gives 3599.
	if (n < 0)
		n = n + TenthsPerTurn + TenthsPerTurn * ((-1 - n) / TenthsPerTurn);
	if (n >= TenthsPerTurn)
		n %= TenthsPerTurn;
	return int(n);
}

// An angle in tenths so large that a float has no fraction left is reduced by whole turns
// first, so that the integer steps below never overflow.
float LimitTenths(float tenths)
{
	if (std::fabs(tenths) >= 1.0e9f)
		return std::fmod(tenths, float(TenthsPerTurn));
	return tenths;
}

int64_t TruncatedTenths(float radians)
{
	// Infinity becomes NaN here and ends as index 0 below, since converting a NaN to an integer is
	// undefined.
	if (std::fabs(radians) > 1.0e30f)
		radians = float(std::fmod(double(radians), 2.0 * M_PI));
	const float tenths = LimitTenths(radians * 57.29578f * 10.0f);
	return std::isnan(tenths) ? 0 : int64_t(tenths);
}
} // namespace

float L_SineTableDetail::InterpolateFar(float radians, int offset, int upperLimit)
{
	// Beyond about 5e35 radians the scaled angle overflows; whole turns go first there.
	if (std::fabs(radians) > 1.0e30f)
		radians = float(std::fmod(double(radians), 2.0 * M_PI));
	const float a = LimitTenths(radians * L_SineTableDetail::TenthsPerRadian);
	if (std::isnan(a))
		return std::numeric_limits<float>::quiet_NaN();
	int64_t i = int64_t(a);
	float f = a - float(i);
	if (a < 0.0f)
	{
		// At -0.25 tenths the index becomes -1 and the fraction 0.75, so the weight still runs
		// upwards from the lower entry.
		f += 1.0f;
		--i;
	}
	const float* entry = g_sineTable + offset + L_SineTableDetail::EntryIndex(i, upperLimit);
	return entry[0] + f * (entry[1] - entry[0]);
}

int64_t L_SineTableDetail::EntryIndex(int64_t lowered, int upperLimit)
{
	// -3600 gives 3600, not 0; with the cosine's offset its upper neighbour is 4501, the last
	// entry.
	if (lowered < 0)
		return lowered > -TenthsPerTurn ? lowered + TenthsPerTurn : lowered % TenthsPerTurn + TenthsPerTurn;
	return lowered < upperLimit ? lowered : lowered % TenthsPerTurn;
}

namespace
{
void BuildNearSteps(L_SineTableDetail::EntryStep* near, int offset, int upperLimit)
{
	using L_SineTableDetail::NearTenths;
	for (int k = -NearTenths; k < NearTenths; ++k)
	{
		const float* entry = g_sineTable + offset + L_SineTableDetail::EntryIndex(k, upperLimit);
		// Slot 0 holds k = -14400, and k = 0 sits at NearTenths.
		near[NearTenths + k] = {entry[0], entry[1] - entry[0]};
	}
}
} // namespace

void BuildSineTable()
{
	if (g_sineTableBuilt)
		return;
	for (int i = 0; i < SineTableEntries; ++i)
		g_sineTable[i] = std::sin(float(i) * 0.017453292f * 0.1f);
	BuildNearSteps(L_SineTableDetail::nearSines, 0, 4499);
	BuildNearSteps(L_SineTableDetail::nearCosines, CosineOffset, TenthsPerTurn);
	g_sineTableBuilt = true;
}

bool IsSineTableBuilt()
{
	return g_sineTableBuilt;
}

float SinTenths(int tenths)
{
	return g_sineTable[ReduceTenths(tenths)];
}

float CosTenths(int tenths)
{
	return g_sineTable[CosineOffset + ReduceTenths(tenths)];
}

float L_SineTableDetail::NearestFar(float radians, int offset)
{
	return g_sineTable[offset + ReduceTenths(TruncatedTenths(radians))];
}
