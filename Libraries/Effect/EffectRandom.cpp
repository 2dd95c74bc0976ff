/*
 * Gives effects their random numbers from one generator, made on the first call. When
 * EffectRandomness or the range is 0, a draw returns 0 without touching the generator, so it does
 * not shift the later sequence.
 */
#include "EffectRandom.h"

#include "L_Random.h"

#include <algorithm>

uint8_t EffectRandomness = 1;

L_Random& EffectRandom()
{
	static L_Random generator;
	return generator;
}

uint32_t RandomEffectInt(uint32_t n)
{
	if (EffectRandomness == 0 || n == 0)
		return 0;
	// The generator's range works in unsigned steps, so the whole u32 range survives the cast.
	return uint32_t(EffectRandom().RangeInt(0, int(n)));
}

int32_t RandomEffectIntSpread(uint32_t n)
{
	if (EffectRandomness == 0 || n == 0)
		return 0;
	// Subtracted unsigned, then read as signed: for n = 100 a draw of 10 gives 10 - 25 = -15, so
	// results run from -25 to 75.
	return int32_t(uint32_t(EffectRandom().RangeInt(0, int(n))) - n / 4);
}

float RandomEffectFloat(float x)
{
	if (EffectRandomness == 0 || x == 0.0f)
		return 0.0f;
	return EffectRandom().RangeFloat(0.0f, x);
}

float RandomEffectFloatCentered(float x)
{
	if (EffectRandomness == 0 || x == 0.0f)
		return 0.0f;
	return EffectRandom().RangeFloat(0.0f, x) - x * 0.5f;
}

uint32_t PickListPosition(uint32_t count, bool random, uint32_t& counter)
{
	if (count <= 1)
		return 0;
	if (random)
		return std::min(RandomEffectInt(count - 1), count - 1);
	// The counter is reduced first, as it may come from a longer list: 5 with a count of 3 gives
	// position 2 and leaves the counter at 0.
	const uint32_t position = counter % count;
	counter = (position + 1) % count;
	return position;
}
