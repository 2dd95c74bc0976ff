/*
 * Stores bits in 32-bit words and keeps the set count in step with them, so each change to the
 * words here also settles m_setCount. Storage can be larger than the bit count needs: assignment
 * and ReadFromFile reuse it where they can, while Resize and Free drop it. Loops and copies
 * therefore go by GetWordCount, not by m_wordCapacity.
 */
#include "L_BitArray.h"

#include "L_File.h"

#include <cstring>

L_BitArray::L_BitArray(const L_BitArray& other)
{
	*this = other;
}

L_BitArray::~L_BitArray()
{
	Free();
}

L_BitArray& L_BitArray::operator=(const L_BitArray& other)
{
	if (&other == this)
		return *this;
	// Copying 40 bits over an array of 100 keeps its 4 words allocated and uses 2 of them; a
	// larger source goes through Resize.
	if (m_bitCount < other.m_bitCount || m_wordCapacity < other.GetWordCount())
		Resize(other.m_bitCount);
	else
		m_bitCount = other.m_bitCount;
	if (other.m_bitCount != 0)
		std::memcpy(m_words, other.m_words, other.GetWordCount() * sizeof(uint32_t));
	m_setCount = other.m_setCount;
	return *this;
}

void L_BitArray::Resize(uint32_t bitCount)
{
	Free();
	m_bitCount = bitCount;
	m_wordCapacity = WordsFor(bitCount);
	if (m_wordCapacity != 0)
		m_words = new uint32_t[m_wordCapacity]();
}

void L_BitArray::Free()
{
	delete[] m_words;
	m_words = nullptr;
	m_wordCapacity = 0;
	m_setCount = 0;
	m_bitCount = 0;
}

bool L_BitArray::Test(uint32_t index) const
{
	return index < m_bitCount && ((m_words[index / 32] >> (index % 32)) & 1u) != 0;
}

void L_BitArray::Set(uint32_t index, bool value)
{
	if (index >= m_bitCount)
		return;
	uint32_t& word = m_words[index / 32];
	const uint32_t mask = 1u << (index % 32);
	// Only a bit that really changes moves the count, so setting the same index twice counts once.
	if (value && (word & mask) == 0)
	{
		word |= mask;
		++m_setCount;
	}
	else if (!value && (word & mask) != 0)
	{
		word &= ~mask;
		--m_setCount;
	}
}

void L_BitArray::Reset(uint32_t index)
{
	Set(index, false);
}

void L_BitArray::SetAll()
{
	if (m_words != nullptr)
		std::memset(m_words, 0xFF, GetWordCount() * sizeof(uint32_t));
	// The fill also sets the spare bits of the last word, so the count comes from the bit count:
	// 40 for 40 bits, though 64 are set.
	m_setCount = m_bitCount;
}

void L_BitArray::ClearAll()
{
	if (m_words != nullptr)
		std::memset(m_words, 0, GetWordCount() * sizeof(uint32_t));
	m_setCount = 0;
}

bool L_BitArray::WriteToFile(L_File& file) const
{
	return file.WriteU32(m_setCount) && file.WriteU32(m_bitCount) &&
		file.Write(m_words, sizeof(uint32_t), GetWordCount());
}

bool L_BitArray::ReadFromFile(L_File& file)
{
	// Words of about the size the file asks for are read into again: a world's reload reads its
	// reachability matrices of many megabytes into pages already mapped instead of fresh ones.
	m_setCount = 0;
	m_bitCount = 0;
	uint32_t setCount = 0, bitCount = 0;
	if (!file.ReadU32(setCount) || !file.ReadU32(bitCount) || setCount > bitCount)
	{
		Free();
		return false;
	}
	if (bitCount == 0)
	{
		Free();
		return true;
	}
	uint64_t remaining = 0;
	const uint32_t words = WordsFor(bitCount);
	// Checked before allocating, so a damaged bit count fails here and doesn't ask for a huge
	// block.
	if (!file.GetRemaining(remaining) || remaining < uint64_t(words) * sizeof(uint32_t))
	{
		Free();
		return false;
	}
	// Read straight into storage left unfilled: clearing it first would pass over the words
	// once more for nothing.
	if (m_wordCapacity < words || m_wordCapacity / 2 > words)
	{
		Free();
		m_wordCapacity = words;
		m_words = new uint32_t[m_wordCapacity];
	}
	m_bitCount = bitCount;
	if (!file.Read(m_words, sizeof(uint32_t), words))
	{
		Free();
		return false;
	}
	m_setCount = setCount;
	return true;
}
