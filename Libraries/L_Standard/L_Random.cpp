#include "L_Random.h"

namespace
{
constexpr int Offset = 397;
constexpr uint32_t TwistMatrix = 0x9908B0DFu;
constexpr uint32_t UpperBit = 0x80000000u;
constexpr uint32_t LowerBits = 0x7FFFFFFFu;

uint32_t Temper(uint32_t y)
{
	y ^= y >> 11;
	y ^= (y << 7) & 0x9D2C5680u;
	y ^= (y << 15) & 0xEFC60000u;
	y ^= y >> 18;
	return y;
}
}

L_Random::L_Random()
{
	m_left = -1;
	m_next = nullptr;
	m_draws = 0;
	Seed(12345);
}

void L_Random::Seed(uint32_t seed)
{
	m_left = 0;
	uint32_t x = seed | 1u;
	for (int i = 0; i < StateWords; ++i)
	{
		m_state[i] = x;
		x *= 69069u;
	}
	m_state[StateWords] = 0;
	m_draws = 0;
}

uint32_t L_Random::Reload()
{
	if (m_left < -1)
		Seed(4357);
	m_left = StateWords - 1;
	m_next = m_state + 1;
	// The twist in three stretches, so that no index wraps inside a loop: the words whose
	// partner lies ahead, those whose partner has wrapped to the twisted start, and the last,
	// whose neighbour is the twisted first word.
	auto twist = [](uint32_t word, uint32_t next, uint32_t partner)
	{
		const uint32_t y = (word & UpperBit) | (next & LowerBits);
		return partner ^ (y >> 1) ^ (-(y & 1u) & TwistMatrix);
	};
	uint32_t* state = m_state;
	int i = 0;
	for (; i < StateWords - Offset; ++i)
		state[i] = twist(state[i], state[i + 1], state[i + Offset]);
	for (; i < StateWords - 1; ++i)
		state[i] = twist(state[i], state[i + 1], state[i + Offset - StateWords]);
	state[i] = twist(state[i], state[0], state[i + Offset - StateWords]);
	return Temper(m_state[0]);
}

uint32_t L_Random::Next()
{
	++m_draws;
	if (--m_left < 0)
		return Reload();
	return Temper(*m_next++);
}

uint32_t L_Random::NextBelow(uint32_t n)
{
	return n == 0 ? 0 : Next() % n;
}

int L_Random::RangeInt(int low, int high)
{
	if (low == high)
		return low;
	return int(uint32_t(low) + NextBelow(uint32_t(high) - uint32_t(low) + 1u));
}

float L_Random::RangeFloat(float low, float high)
{
	return float(double(low) + double(Next()) * double(high - low) * 2.3283064370807974e-10);
}
