// A packed array of bits that keeps the number of set bits, so "how many" and "any" cost
// nothing. Selections and masks over grids use it (terrain vertices, passability cells). Bit i
// lives in word i / 32 at bit i % 32. Bits of the last word beyond the bit count belong to no
// index; SetAll sets them too and the serial form carries them.
#pragma once

#include <bit>
#include <cstdint>

class L_File;

class L_BitArray
{
public:
	L_BitArray() = default;
	L_BitArray(const L_BitArray& other);
	~L_BitArray();
	// A larger array keeps its words and only lowers its bit count.
	L_BitArray& operator=(const L_BitArray& other);

	// Size.
	void Resize(uint32_t bitCount); // contents lost, all clear
	void Free();

	// Bits. Indices at or past the bit count are ignored (Test gives false).
	bool Test(uint32_t index) const;
	void Set(uint32_t index, bool value = true);
	void Reset(uint32_t index);
	void SetAll();
	void ClearAll();

	// Serial form: u32 set count (as kept), u32 bit count, then the words. Reading replaces the
	// contents (keeping the words' storage when it is about the size read) and refuses counts
	// that the rest of the file cannot hold, or a set count above the bit count; on false the
	// array is left empty.
	bool WriteToFile(L_File& file) const;
	bool ReadFromFile(L_File& file);

	// Queries.
	uint32_t GetSetCount() const { return m_setCount; }
	uint32_t GetBitCount() const { return m_bitCount; }
	bool Any() const { return m_setCount != 0; }
	uint32_t GetWordCount() const { return WordsFor(m_bitCount); }
	const uint32_t* GetWords() const { return m_words; }
	uint32_t EstimateMemory() const { return GetWordCount() * 4; }

	static uint32_t WordsFor(uint32_t bitCount) { return bitCount == 0 ? 0 : (bitCount - 1) / 32 + 1; }

	// Word i with the bits at or past the bit count clear (0 past the last word), so arrays of
	// other sizes combine as Test reads them.
	uint32_t GetWordOrClear(uint32_t i) const { return m_words != nullptr && i < GetWordCount() ? m_words[i] & IndexMask(i, m_bitCount) : 0; }
	// The bits of word i whose indices lie below count.
	static uint32_t IndexMask(uint32_t i, uint32_t count)
	{
		return count >= (i + 1) * 32 ? 0xFFFFFFFFu : count <= i * 32 ? 0u
																	 : (1u << (count - i * 32)) - 1u;
	}
	// A whole-array pass a word at a time, in order: word i becomes update(i, word). Bits past the
	// bit count keep theirs, and the set count changes by the bits turned on less those turned
	// off, as Set and Reset would change it one by one.
	template <typename Update>
	void UpdateWords(Update update)
	{
		const uint32_t words = GetWordCount();
		int64_t change = 0;
		for (uint32_t i = 0; i < words; ++i)
		{
			const uint32_t indices = IndexMask(i, m_bitCount);
			const uint32_t old = m_words[i];
			const uint32_t now = (update(i, old) & indices) | (old & ~indices);
			change += int64_t(std::popcount(now & indices)) - int64_t(std::popcount(old & indices));
			m_words[i] = now;
		}
		m_setCount = uint32_t(int64_t(m_setCount) + change);
	}

private:
	uint32_t m_setCount = 0;
	uint32_t m_bitCount = 0;
	uint32_t* m_words = nullptr;
	uint32_t m_wordCapacity = 0; // words allocated; above the bit count's after a shrinking copy
};
