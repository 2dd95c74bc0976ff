// The engine's random generator: a Mersenne Twister (MT19937) with the engine's own seeding,
// which fills the state by multiplying by 69069 from an odd seed, so its sequences differ from
// the reference seeding's. Not locked: each owner keeps its own generator on one thread.
#pragma once

#include <cstdint>

class L_Random
{
public:
	static constexpr int StateWords = 624;

	L_Random(); // seeded with 12345

	void Seed(uint32_t seed);
	uint32_t Next();
	uint32_t NextBelow(uint32_t n); // 0 when n is 0, without drawing
	int RangeInt(int low, int high); // both ends included; low when they are equal
	float RangeFloat(float low, float high);

	uint32_t DrawCount() const { return m_draws; }
	// The state as seeded or last twisted, for comparing with another generator.
	const uint32_t* State() const { return m_state; }

private:
	uint32_t Reload();

	uint32_t m_state[StateWords + 1]; // one spare word
	uint32_t* m_next = nullptr;
	int32_t m_left = -1;
	uint32_t m_draws = 0;
};
