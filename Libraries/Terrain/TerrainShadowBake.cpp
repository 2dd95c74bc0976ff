/*
 * Places the sun for a time of day, then bakes the shadows it casts on a terrain. BakeShadowLevels
 * clears the old levels, lets ComputeShadowMask trace a ray per vertex, and has ApplyShadowMask
 * turn the finished mask into levels through ShadowLevelAt. The terrain is written only before the
 * workers start and after they have joined.
 */
#include "TerrainShadowBake.h"

#include "L_Terrain.h"
#include "ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// Lifts a ray's start off the ground, so that it does not meet the surface it leaves from.
constexpr float RayLift = 0.01f;
constexpr float FullShadow = 64.0f;
}

float SunDayFraction(float t, float sunrise, float sunset)
{
	// The half-open test also guards the division: it can hold only when sunset is later than
	// sunrise.
	return sunrise <= t && t < sunset ? (t - sunrise) / (sunset - sunrise) : 0.0f;
}

float SunNightFraction(float t, float sunrise, float sunset)
{
	if (sunrise <= t && t < sunset)
		return 0.0f;
	// After midnight the night began the day before, hence + 1: with sunrise 0.25 and sunset 0.75,
	// t = 0 gives 0.25 / 0.5 = 0.5.
	const float since = t >= sunset ? t - sunset : t + 1.0f - sunset;
	const float length = 1.0f - sunset + sunrise;
	return length > 0.0f ? since / length : 0.0f;
}

float SunPointX(float t, float sunrise, float sunset, float width)
{
	const bool day = sunrise <= t && t < sunset;
	return day ? width * (1.0f - SunDayFraction(t, sunrise, sunset)) : width * SunNightFraction(t, sunrise, sunset);
}

L_Vector ShadowBakeDirection(float sunX, float shadowLength, float width, float height)
{
	const L_Vector sun(sunX, 0.0f, height * 0.4f - (1.0f - shadowLength) * height * 0.3f);
	const L_Vector centre(width * 0.5f, height * 0.5f, 0.0f);
	L_Vector direction = sun - centre;
	direction.Normalize();
	direction.w = 1.0f;
	return direction;
}

ShadowMask ComputeShadowMask(const L_Terrain& terrain, const L_Vector& towardsSun, uint32_t threads)
{
	ShadowMask mask;
	mask.columns = terrain.GetWidth();
	mask.rows = terrain.GetHeightInVertices();
	mask.shadowed.assign(size_t(mask.columns) * mask.rows, 0);
	if (threads == 0)
		threads = UsableProcessorCount();
	// More threads than rows would find no work; the inner max keeps the count at 1 for an empty
	// terrain.
	threads = std::min(threads, std::max(1u, mask.rows));
	const float spacing = terrain.GetSpacing();
	// Each row is one worker's at a time; every vertex writes only its own byte.
	std::atomic<uint32_t> nextRow{0};
	const auto work = [&]
	{
		for (uint32_t r = nextRow++; r < mask.rows; r = nextRow++)
			for (uint32_t c = 0; c < mask.columns; ++c)
			{
				const float x = float(c) * spacing, y = float(r) * spacing;
				const L_Vector start(x, y, terrain.GetHeightAt(x, y) + RayLift);
				L_Vector hit;
				if (terrain.IntersectRay(start, towardsSun, hit, nullptr))
					mask.shadowed[size_t(r) * mask.columns + c] = 1;
			}
	};
	std::vector<std::thread> workers;
	// Starts at 1 because the calling thread takes rows as well.
	for (uint32_t i = 1; i < threads; ++i)
		workers.emplace_back(work);
	work();
	for (std::thread& worker : workers)
		worker.join();
	return mask;
}

float ShadowLevelAt(const ShadowMask& mask, uint32_t column, uint32_t row, uint32_t smoothing)
{
	if (!mask.IsShadowed(column, row))
		return 0.0f;
	if (smoothing == 0)
		return FullShadow;
	// Signed, so that the square can reach below row or column 0, where IsShadowed answers false.
	const int64_t s = smoothing;
	uint32_t count = 0;
	for (int64_t r = int64_t(row) - s; r <= int64_t(row) + s; ++r)
		for (int64_t c = int64_t(column) - s; c <= int64_t(column) + s; ++c)
			count += mask.IsShadowed(c, r) ? 1 : 0;
	// Divides by the full square even at the map's edge: with smoothing 1, a fully shadowed corner
	// counts 4 of 9 and gets 28.4 instead of 64.
	const float side = float(2 * s + 1);
	return FullShadow * float(count) / (side * side);
}

void ApplyShadowMask(L_Terrain& terrain, const ShadowMask& mask, uint32_t smoothing, L_Color color)
{
	smoothing = std::min(smoothing, MaximumShadowSmoothing);
	terrain.SetShadowColor(L_Color(int(color.GetRed()), int(color.GetGreen()), int(color.GetBlue()), 255));
	const float spacing = terrain.GetSpacing();
	for (uint32_t r = 0; r < mask.rows; ++r)
		for (uint32_t c = 0; c < mask.columns; ++c)
			if (mask.IsShadowed(c, r))
				terrain.SetShadowAt(float(c) * spacing, float(r) * spacing, ShadowLevelAt(mask, c, r, smoothing));
	terrain.RefreshPatchColors();
}

bool BakeShadowLevels(L_Terrain& terrain, const L_Vector& towardsSun, uint32_t smoothing, L_Color color, uint32_t threads)
{
	if (!terrain.IsCreated())
		return false;
	terrain.ClearShadows();
	ApplyShadowMask(terrain, ComputeShadowMask(terrain, towardsSun, threads), smoothing, color);
	return true;
}
