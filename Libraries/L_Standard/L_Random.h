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
	// Inline: particles and ripple drops draw one number an item in their inner loops.
	uint32_t Next()
	{
		++m_draws;
		if (--m_left < 0)
			return Reload();
		return Temper(*m_next++);
	}
	uint32_t NextBelow(uint32_t n); // 0 when n is 0, without drawing
	int RangeInt(int low, int high); // both ends included; low when they are equal
	float RangeFloat(float low, float high)
	{
		return float(double(low) + double(Next()) * double(high - low) * 2.3283064370807974e-10);
	}

	uint32_t DrawCount() const { return m_draws; }
	// The state as seeded or last twisted, for comparing with another generator.
	const uint32_t* State() const { return m_state; }

private:
	static uint32_t Temper(uint32_t y)
	{
		y ^= y >> 11;
		y ^= (y << 7) & 0x9D2C5680u;
		y ^= (y << 15) & 0xEFC60000u;
		y ^= y >> 18;
		return y;
	}
	uint32_t Reload();

	uint32_t m_state[StateWords + 1]; // one spare word
	uint32_t* m_next = nullptr;
	int32_t m_left = -1;
	uint32_t m_draws = 0;
};
