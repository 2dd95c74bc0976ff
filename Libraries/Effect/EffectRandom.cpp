#include "EffectRandom.h"

#include "L_Random.h"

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
