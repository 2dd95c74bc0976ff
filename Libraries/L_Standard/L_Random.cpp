#include "L_Random.h"

namespace
{
constexpr int Offset = 397;
constexpr uint32_t TwistMatrix = 0x9908B0DFu;
constexpr uint32_t UpperBit = 0x80000000u;
constexpr uint32_t LowerBits = 0x7FFFFFFFu;

// The twist of word i from its successor and the word Offset further on; the odd bit picks the
// matrix by a mask, since a branch on it mispredicts every other word.
uint32_t Twisted(uint32_t word, uint32_t successor, uint32_t farWord)
{
	const uint32_t y = (word & UpperBit) | (successor & LowerBits);
	return farWord ^ (y >> 1) ^ (TwistMatrix & (0u - (y & 1u)));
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
	// The same words in the same order as one loop with both indices taken modulo the state's
	// size, split where the word Offset further on and then the successor wrap.
	int i = 0;
	for (; i < StateWords - Offset; ++i)
		m_state[i] = Twisted(m_state[i], m_state[i + 1], m_state[i + Offset]);
	for (; i < StateWords - 1; ++i)
		m_state[i] = Twisted(m_state[i], m_state[i + 1], m_state[i + Offset - StateWords]);
	m_state[i] = Twisted(m_state[i], m_state[0], m_state[i + Offset - StateWords]);
	return Temper(m_state[0]);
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

