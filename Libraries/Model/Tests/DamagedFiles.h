// Damaged copies of a good file for the readers' tests: every shorter prefix, and every word
// in turn made huge (counts, versions and sizes alike).
#pragma once

#include "MemoryFileSupport.h"

#include <gtest/gtest.h>

// load(bytes) must fail for every prefix of whole.
template <typename Load>
void ExpectEveryTruncationFails(const Bytes& whole, Load load)
{
	for (size_t size = 0; size < whole.size(); ++size)
		EXPECT_FALSE(load(Bytes(whole.begin(), whole.begin() + long(size)))) << "cut at " << size;
}

// load(bytes) on copies with the word at each offset from first on replaced by a huge value. The
// load may fail or succeed, but must neither read outside the file nor allocate what the file
// cannot hold: the sanitizer build stops on either.
template <typename Load>
void LoadWithEveryWordMadeHuge(const Bytes& whole, size_t first, Load load)
{
	for (size_t offset = first; offset + 4 <= whole.size(); ++offset)
	{
		for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u})
		{
			Bytes damaged = whole;
			for (size_t i = 0; i < 4; ++i)
				damaged[offset + i] = uint8_t(value >> (8 * i));
			load(damaged);
		}
	}
}
