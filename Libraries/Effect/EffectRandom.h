// The random draws of effects. They all come from one generator, which the effect model system
// shares; it starts with the engine's default seed and the runtime never reseeds it, so effects
// repeat from one program start to the next (tests reseed it with L_Random::Seed). With
// EffectRandomness at 0 every draw is 0 and effects play the same every time.
#pragma once

#include <cstdint>

class L_Random;

extern uint8_t EffectRandomness; // 1; only tests change it

L_Random& EffectRandom();

uint32_t RandomEffectInt(uint32_t n); // 0 to n inclusive
int32_t RandomEffectIntSpread(uint32_t n); // 0 to n inclusive, less floor(n / 4)
float RandomEffectFloat(float x); // 0 up to, not including, x
float RandomEffectFloatCentered(float x); // the same less x / 2
// A position in a list of count entries (count above 0): the first for a list of one, else a
// random one or the counter's, which then advances and wraps at the count.
uint32_t PickListPosition(uint32_t count, bool random, uint32_t& counter);
