#include "L_DclCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace
{
// The format's fixed code tables. Code lengths are given in runs: each byte is
// (run length - 1) << 4 | code length, for consecutive symbols from 0.
constexpr uint8_t LITERAL_LENGTH_RUNS[] = {
	11, 124, 8, 7, 28, 7, 188, 13, 76, 4, 10, 8, 12, 10, 12, 10, 8, 23, 8, 9, 7, 6, 7, 8, 7, 6, 55, 8,
	23, 24, 12, 11, 7, 9, 11, 12, 6, 7, 22, 5, 7, 24, 6, 11, 9, 6, 7, 22, 7, 11, 38, 7, 9, 8, 25, 11,
	8, 11, 9, 12, 8, 12, 5, 38, 5, 38, 5, 11, 7, 5, 6, 21, 6, 10, 53, 8, 7, 24, 10, 27, 44, 253, 253,
	253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
constexpr uint8_t LENGTH_LENGTH_RUNS[] = {2, 35, 36, 53, 38, 23};
constexpr uint8_t DISTANCE_LENGTH_RUNS[] = {2, 20, 53, 230, 247, 151, 248};

// Match lengths: symbol s stands for LENGTH_BASE[s] plus LENGTH_EXTRA[s] further bits.
constexpr uint16_t LENGTH_BASE[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr uint8_t LENGTH_EXTRA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t END_OF_STREAM_LENGTH = 519;

constexpr uint32_t LITERAL_BITS_MAX = 13;
constexpr uint32_t HISTORY = 4096; // the largest dictionary
constexpr uint32_t IMPLODE_HASH_BITS = 15;

// One code of the bit stream as it is written: value holds the bits in stream order (the first
// bit lowest), ready to be or-ed into a little-endian bit buffer.
struct BitCode
{
	uint32_t value = 0;
	uint8_t bits = 0;
};

// A decode table entry for the next bits of the stream.
struct DecodeEntry
{
	uint16_t symbol = 0;
	uint8_t bits = 0; // 0: no code starts with these bits
};

template <size_t SYMBOLS>
std::array<uint8_t, SYMBOLS> ExpandRuns(const uint8_t* runs, size_t runCount)
{
	std::array<uint8_t, SYMBOLS> lengths{};
	size_t symbol = 0;
	for (size_t i = 0; i < runCount; ++i)
	{
		for (int n = (runs[i] >> 4) + 1; n > 0 && symbol < SYMBOLS; --n)
			lengths[symbol++] = runs[i] & 15;
	}
	return lengths;
}

// Canonical codes, shorter first and by symbol within a length. The stream carries each code
// from its top bit down, every bit inverted; BitCode keeps that stream order.
template <size_t SYMBOLS>
std::array<BitCode, SYMBOLS> BuildCodes(const std::array<uint8_t, SYMBOLS>& lengths)
{
	uint32_t countOfLength[16] = {};
	for (uint8_t length : lengths)
		++countOfLength[length];
	countOfLength[0] = 0;
	uint32_t nextCode[16] = {};
	for (int length = 1; length < 16; ++length)
		nextCode[length] = (nextCode[length - 1] + countOfLength[length - 1]) << 1;
	std::array<BitCode, SYMBOLS> codes{};
	for (size_t symbol = 0; symbol < SYMBOLS; ++symbol)
	{
		const uint32_t length = lengths[symbol];
		const uint32_t code = ~nextCode[length]++;
		uint32_t streamOrder = 0;
		for (uint32_t i = 0; i < length; ++i)
			streamOrder |= ((code >> (length - 1 - i)) & 1u) << i;
		codes[symbol] = {streamOrder, uint8_t(length)};
	}
	return codes;
}

template <size_t SYMBOLS, size_t TABLE_BITS>
void FillDecodeTable(const std::array<BitCode, SYMBOLS>& codes, std::array<DecodeEntry, size_t(1) << TABLE_BITS>& table)
{
	for (size_t symbol = 0; symbol < SYMBOLS; ++symbol)
	{
		const BitCode code = codes[symbol];
		for (size_t index = code.value; index < table.size(); index += size_t(1) << code.bits)
			table[index] = {uint16_t(symbol), code.bits};
	}
}

constexpr uint32_t MATCH_HEAD_BITS = 12;
// The flag bits of six plain literals in a row.
constexpr uint64_t LITERAL_FLAGS = 0x0000201008040201;

struct MatchHeadEntry
{
	uint16_t length = 0;
	uint8_t bits = 0;
};

// Every table the two directions need, built once.
struct DclTables
{
	std::array<BitCode, 256> literalCodes;
	std::array<BitCode, 16> lengthCodes;
	std::array<BitCode, 64> distanceCodes;
	std::array<DecodeEntry, 1 << LITERAL_BITS_MAX> literalDecode;
	std::array<DecodeEntry, 256> lengthDecode;
	std::array<DecodeEntry, 256> distanceDecode;
	// A match head after its flag bit, when its code and extra bits fit MATCH_HEAD_BITS: the
	// length and the bits it takes. Longer heads (lengths from 72, the end code) have bits 0
	// and are read through lengthDecode.
	std::array<MatchHeadEntry, 1 << MATCH_HEAD_BITS> matchHeadDecode;
	// The whole head of a match of each length: the match flag, the length code and its extra bits.
	std::array<BitCode, END_OF_STREAM_LENGTH + 1> matchHead;
	// A literal as implode writes it, flag bit included: the plain byte, or its text code.
	std::array<BitCode, 256> binaryLiteral;
	std::array<BitCode, 256> asciiLiteral;

	DclTables()
	{
		literalCodes = BuildCodes(ExpandRuns<256>(LITERAL_LENGTH_RUNS, sizeof(LITERAL_LENGTH_RUNS)));
		lengthCodes = BuildCodes(ExpandRuns<16>(LENGTH_LENGTH_RUNS, sizeof(LENGTH_LENGTH_RUNS)));
		distanceCodes = BuildCodes(ExpandRuns<64>(DISTANCE_LENGTH_RUNS, sizeof(DISTANCE_LENGTH_RUNS)));
		FillDecodeTable<256, LITERAL_BITS_MAX>(literalCodes, literalDecode);
		FillDecodeTable<16, 8>(lengthCodes, lengthDecode);
		FillDecodeTable<64, 8>(distanceCodes, distanceDecode);
		for (uint32_t symbol = 0; symbol < 16; ++symbol)
		{
			const BitCode code = lengthCodes[symbol];
			const uint32_t bits = code.bits + LENGTH_EXTRA[symbol];
			for (uint32_t index = code.value; index < matchHeadDecode.size(); index += 1u << code.bits)
			{
				const uint32_t extra = (index >> code.bits) & ((1u << LENGTH_EXTRA[symbol]) - 1);
				matchHeadDecode[index] = bits <= MATCH_HEAD_BITS ? MatchHeadEntry{uint16_t(LENGTH_BASE[symbol] + extra), uint8_t(bits)} : MatchHeadEntry{};
			}
		}
		for (uint32_t symbol = 0; symbol < 16; ++symbol)
		{
			for (uint32_t extra = 0; extra < (1u << LENGTH_EXTRA[symbol]); ++extra)
			{
				const uint32_t length = LENGTH_BASE[symbol] + extra;
				const BitCode code = lengthCodes[symbol];
				matchHead[length] = {1u | code.value << 1 | extra << (1 + code.bits), uint8_t(1 + code.bits + LENGTH_EXTRA[symbol])};
			}
		}
		for (uint32_t i = 0; i < 256; ++i)
		{
			binaryLiteral[i] = {i << 1, 9};
			asciiLiteral[i] = {literalCodes[i].value << 1, uint8_t(literalCodes[i].bits + 1)};
		}
	}
};

const DclTables& Tables()
{
	static const DclTables tables;
	return tables;
}

uint32_t DictionaryBitsOf(uint32_t dictionarySize)
{
	switch (dictionarySize)
	{
	case 1024: return 4;
	case 2048: return 5;
	case 4096: return 6;
	default: return 0;
	}
}

uint64_t LoadLittleEndian64(const uint8_t* p)
{
	uint64_t value;
	std::memcpy(&value, p, 8);
	return value; // x86-64 and every target we build for are little-endian
}

// ---------------------------------------------------------------------------------------------
// Explode

class Exploder
{
public:
	Exploder(DclReadFn read, DclWriteFn write, void* context) : m_read(read), m_write(write), m_context(context) {}
	// A whole stream in memory, unpacked straight into destination: no callbacks, no window.
	Exploder(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t capacity)
		: m_inputData(source), m_inputEnd(sourceSize), m_inputEnded(true), m_output(destination), m_outputPosition(0),
		  m_capacity(capacity)
	{
	}
	template <bool Direct>
	DclResult Run();
	uint32_t GetDirectOutput() const { return m_outputPosition; }

private:
	bool FillInput();
	void Refill();
	void Consume(uint32_t bits)
	{
		m_bitBuffer >>= bits;
		m_bitCount -= bits;
	}
	bool FlushOutput(bool final);

	static constexpr uint32_t OUTPUT_CHUNK = 64 * 1024;
	// The fast loop's copies may store up to this many bytes past a match's end, and it runs
	// only while the output has room for the longest match and that.
	static constexpr uint32_t FAST_COPY_SLACK = 32;
	static constexpr uint32_t FAST_ROOM = DCL_MAX_MATCH + FAST_COPY_SLACK;

	DclReadFn m_read = nullptr;
	DclWriteFn m_write = nullptr;
	void* m_context = nullptr;

	// The chunk the read callback fills, or the whole stream of a direct run.
	const uint8_t* m_inputData = m_input;
	uint32_t m_inputPosition = 0;
	uint32_t m_inputEnd = 0;
	bool m_inputEnded = false;

	uint64_t m_bitBuffer = 0;
	uint32_t m_bitCount = 0;

	// The window, or a direct run's destination, and the room it has.
	uint8_t* m_output = m_window;
	uint32_t m_outputPosition = HISTORY;
	uint32_t m_capacity = 0;
	uint64_t m_produced = 0; // bytes produced so far; a match may not reach before the first

	uint8_t m_input[DCL_INPUT_CHUNK];
	// [0, HISTORY) keeps the last bytes already handed out, so matches can reach back into them.
	uint8_t m_window[HISTORY + OUTPUT_CHUNK + FAST_ROOM];
};

bool Exploder::FillInput()
{
	if (m_inputEnded)
		return false;
	uint32_t count = m_read(m_input, DCL_INPUT_CHUNK, m_context);
	if (count == 0)
	{
		m_inputEnded = true;
		return false;
	}
	m_inputData = m_input;
	m_inputPosition = 0;
	m_inputEnd = count < DCL_INPUT_CHUNK ? count : DCL_INPUT_CHUNK;
	return true;
}

// Tops the bit buffer up to at least 57 bits while input remains.
void Exploder::Refill()
{
	while (m_bitCount <= 56)
	{
		if (m_inputEnd - m_inputPosition >= 8)
		{
			m_bitBuffer |= LoadLittleEndian64(m_inputData + m_inputPosition) << m_bitCount;
			m_inputPosition += (63 - m_bitCount) >> 3;
			m_bitCount |= 56;
			return;
		}
		if (m_inputPosition == m_inputEnd && !FillInput())
			return;
		m_bitBuffer |= uint64_t(m_inputData[m_inputPosition++]) << m_bitCount;
		m_bitCount += 8;
	}
}

bool Exploder::FlushOutput(bool final)
{
	const uint32_t count = m_outputPosition - HISTORY;
	if (count != 0 && !m_write(m_window + HISTORY, count, m_context))
		return false;
	if (!final)
	{
		std::memmove(m_window, m_window + m_outputPosition - HISTORY, HISTORY);
		m_outputPosition = HISTORY;
	}
	return true;
}

// Copies a match in the fast loop, which leaves FAST_COPY_SLACK bytes of room past any match:
// 16 bytes a step while the source stays that far behind, 8 while it stays 8 behind (every load
// then sees only bytes already written), and shorter patterns from a register.
inline void CopyMatchWide(uint8_t* to, uint32_t distance, uint32_t length)
{
	const uint8_t* from = to - distance;
	if (distance >= 16)
	{
		// A match that ends before its own output starts is copied with loads of bytes stored
		// earlier only: its last 16 bytes end it, not a step that would read the ones just
		// stored (a load overlapping a store still in flight waits for it).
		if (length <= 16)
		{
			std::memcpy(to, from, 16);
			return;
		}
		if (length <= distance)
		{
			for (uint32_t done = 0; done + 16 < length; done += 16)
				std::memcpy(to + done, from + done, 16);
			std::memcpy(to + length - 16, from + length - 16, 16);
			return;
		}
		for (uint32_t done = 0; done < length; done += 16)
			std::memcpy(to + done, from + done, 16);
		return;
	}
	if (distance >= 8)
	{
		for (uint32_t done = 0; done < length; done += 8)
			std::memcpy(to + done, from + done, 8);
		return;
	}
	// A pattern shorter than eight bytes, repeated: built in a register from its bytes and
	// rotated by the eight bytes each store moves on, so no load waits on the store before it.
	static constexpr uint8_t EIGHT_MOD[8] = {0, 0, 0, 2, 0, 3, 2, 1}; // 8 % distance
	const uint32_t patternBits = 8 * distance;
	uint64_t pattern = LoadLittleEndian64(from) & (~uint64_t(0) >> (64 - patternBits));
	for (uint32_t have = patternBits; have < 64; have *= 2)
		pattern |= pattern << have;
	const uint32_t rotate = 8 * EIGHT_MOD[distance];
	for (uint32_t done = 0; done < length; done += 8)
	{
		std::memcpy(to + done, &pattern, 8);
		pattern = pattern >> rotate | pattern << (patternBits - rotate);
	}
}

template <bool Direct>
DclResult Exploder::Run()
{
	const DclTables& tables = Tables();
	Refill();
	if (m_bitCount < 16)
		return DclResult::BadHeader;
	const uint32_t type = m_bitBuffer & 0xFF;
	const uint32_t dictionaryBits = (m_bitBuffer >> 8) & 0xFF;
	if (type > 1 || dictionaryBits < 4 || dictionaryBits > 6)
		return DclResult::BadHeader;
	Consume(16);
	const bool asciiLiterals = type == 1;
	const uint32_t lowMask = (1u << dictionaryBits) - 1;

	// The loop's state lives in locals: every byte it stores into the window could otherwise be
	// the members', so the compiler would read them all back from memory after each store. They
	// go back to the members around the calls that use them. A direct run's output starts at 0,
	// so its position is also the count of bytes produced.
	const uint8_t* input = m_inputData;
	uint64_t bitBuffer = m_bitBuffer;
	uint32_t bitCount = m_bitCount;
	uint32_t inputPosition = m_inputPosition;
	uint32_t inputEnd = m_inputEnd;
	uint32_t outputPosition = m_outputPosition;
	uint64_t produced = m_produced;
	auto store = [&]
	{
		m_bitBuffer = bitBuffer;
		m_bitCount = bitCount;
		m_inputPosition = inputPosition;
		m_inputEnd = inputEnd;
		m_outputPosition = outputPosition;
		m_produced = Direct ? outputPosition : produced;
	};
	auto load = [&]
	{
		input = m_inputData;
		bitBuffer = m_bitBuffer;
		bitCount = m_bitCount;
		inputPosition = m_inputPosition;
		inputEnd = m_inputEnd;
		outputPosition = m_outputPosition;
		produced = m_produced;
	};
	auto consume = [&](uint32_t bits)
	{
		bitBuffer >>= bits;
		bitCount -= bits;
	};
	// Tops the buffer up to at least 56 bits from eight input bytes that are known to be there.
	auto refill = [&]
	{
		bitBuffer |= LoadLittleEndian64(input + inputPosition) << bitCount;
		inputPosition += (63 - bitCount) >> 3;
		bitCount |= 56;
	};
	auto producedSoFar = [&]
	{ return Direct ? uint64_t(outputPosition) : produced; };
	uint8_t* const window = m_output;
	const uint32_t capacity = m_capacity;
	// The fast loop runs while sixteen input bytes remain, so that every symbol's bits are in the
	// buffer after one refill, and while the output has room for the longest match and the wide
	// copies' slack. It checks neither; the loop after it does, one symbol at a time, near the
	// ends and for the bits of a truncated stream.
	const uint32_t fastOutputEnd = Direct ? (capacity > FAST_ROOM ? capacity - FAST_ROOM : 0) : HISTORY + OUTPUT_CHUNK;

	bool ended = false;
	while (!ended)
	{
		while (inputEnd - inputPosition >= 16 && outputPosition < fastOutputEnd)
		{
			refill();
			if (!asciiLiterals)
			{
				// Plain literals take nine bits each: the run of them at the head of the buffer
				// (up to six) is counted from their flag bits and stored in one step, so the
				// choice between a literal and a match is not a branch per symbol.
				const uint32_t flagged = uint32_t(__builtin_ctzll((bitBuffer & LITERAL_FLAGS) | uint64_t(1) << 54));
				const uint32_t literals = (flagged * 57) >> 9; // flagged / 9
				const uint64_t x = bitBuffer >> 1;
				const uint64_t bytes = (x & 0xFF) | (x >> 1 & 0xFF00) | (x >> 2 & 0xFF0000) | (x >> 3 & 0xFF000000) |
					(x >> 4 & 0xFF00000000) | (x >> 5 & 0xFF0000000000);
				std::memcpy(window + outputPosition, &bytes, 8);
				outputPosition += literals;
				if (!Direct)
					produced += literals;
				consume(flagged);
				if (literals == 6)
					continue;
				refill();
			}
			else if ((bitBuffer & 1) == 0)
			{
				const DecodeEntry entry = tables.literalDecode[(bitBuffer >> 1) & ((1u << LITERAL_BITS_MAX) - 1)];
				window[outputPosition++] = uint8_t(entry.symbol);
				consume(1 + entry.bits);
				if (!Direct)
					++produced;
				continue;
			}

			uint32_t length;
			const MatchHeadEntry head = tables.matchHeadDecode[(bitBuffer >> 1) & ((1u << MATCH_HEAD_BITS) - 1)];
			if (head.bits != 0)
			{
				length = head.length;
				consume(1 + head.bits);
			}
			else
			{
				const DecodeEntry lengthEntry = tables.lengthDecode[(bitBuffer >> 1) & 0xFF];
				const uint32_t extraBits = LENGTH_EXTRA[lengthEntry.symbol];
				length = LENGTH_BASE[lengthEntry.symbol] + uint32_t((bitBuffer >> (1 + lengthEntry.bits)) & ((1u << extraBits) - 1));
				consume(1 + lengthEntry.bits + extraBits);
				if (length == END_OF_STREAM_LENGTH)
				{
					ended = true;
					break;
				}
			}
			const DecodeEntry distanceEntry = tables.distanceDecode[bitBuffer & 0xFF];
			consume(distanceEntry.bits);
			const uint32_t distance = length == 2 ? (uint32_t(distanceEntry.symbol) << 2) + uint32_t(bitBuffer & 3) + 1
												  : (uint32_t(distanceEntry.symbol) << dictionaryBits) + uint32_t(bitBuffer & lowMask) + 1;
			consume(length == 2 ? 2 : dictionaryBits);
			if (distance > producedSoFar())
				return DclResult::BadData;
			CopyMatchWide(window + outputPosition, distance, length);
			outputPosition += length;
			if (!Direct)
				produced += length;
		}
		if (ended)
			break;

		// One symbol with every check.
		if (bitCount < 32)
		{
			store();
			Refill();
			load();
		}
		if (!Direct && outputPosition >= HISTORY + OUTPUT_CHUNK)
		{
			store();
			if (!FlushOutput(false))
				return DclResult::OutputRefused;
			load();
		}

		if ((bitBuffer & 1) == 0)
		{
			uint32_t literal;
			uint32_t bits;
			if (asciiLiterals)
			{
				const DecodeEntry entry = tables.literalDecode[(bitBuffer >> 1) & ((1u << LITERAL_BITS_MAX) - 1)];
				literal = entry.symbol;
				bits = 1 + entry.bits;
			}
			else
			{
				literal = (bitBuffer >> 1) & 0xFF;
				bits = 9;
			}
			if (bits > bitCount)
				return DclResult::BadData;
			consume(bits);
			if (Direct && outputPosition == capacity)
				return DclResult::OutputRefused;
			window[outputPosition++] = uint8_t(literal);
			if (!Direct)
				++produced;
			continue;
		}

		const DecodeEntry lengthEntry = tables.lengthDecode[(bitBuffer >> 1) & 0xFF];
		const uint32_t extraBits = LENGTH_EXTRA[lengthEntry.symbol];
		const uint32_t headBits = 1 + lengthEntry.bits + extraBits;
		if (headBits > bitCount)
			return DclResult::BadData;
		const uint32_t length = LENGTH_BASE[lengthEntry.symbol] + uint32_t((bitBuffer >> (1 + lengthEntry.bits)) & ((1u << extraBits) - 1));
		consume(headBits);
		if (length == END_OF_STREAM_LENGTH)
			break;

		const DecodeEntry distanceEntry = tables.distanceDecode[bitBuffer & 0xFF];
		const uint32_t lowBits = length == 2 ? 2 : dictionaryBits;
		const uint32_t distanceBits = distanceEntry.bits + lowBits;
		if (distanceBits > bitCount)
			return DclResult::BadData;
		const uint32_t distance = (uint32_t(distanceEntry.symbol) << lowBits) + uint32_t((bitBuffer >> distanceEntry.bits) & ((1u << lowBits) - 1)) + 1;
		consume(distanceBits);
		if (distance > producedSoFar())
			return DclResult::BadData;
		if (Direct && length > capacity - outputPosition)
			return DclResult::OutputRefused;

		uint8_t* to = window + outputPosition;
		const uint8_t* from = to - distance;
		// A direct run's eight-byte steps may not pass the end of its destination.
		if (distance >= 8 && (!Direct || capacity - outputPosition >= length + 8))
		{
			for (uint32_t done = 0; done < length; done += 8)
				std::memcpy(to + done, from + done, 8);
		}
		else
		{
			for (uint32_t i = 0; i < length; ++i)
				to[i] = from[i];
		}
		outputPosition += length;
		if (!Direct)
			produced += length;
	}
	store();

	// Only the padding bits of the end code's own byte may follow it. Whole bytes still in the bit
	// buffer or the chunk, or a chunk after it, are not part of the stream: a block with junk
	// behind its stream (or a packed size larger than its stream) is refused. The one read after
	// a stream that ended on a chunk boundary also lets the caller see its input used up.
	if (m_bitCount >= 8 || m_inputPosition != m_inputEnd || FillInput())
		return DclResult::BadData;
	if (!Direct && !FlushOutput(true))
		return DclResult::OutputRefused;
	return DclResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Implode

class Imploder
{
public:
	Imploder(DclReadFn read, DclWriteFn write, void* context, DclType type, uint32_t dictionaryBits)
		: m_read(read), m_write(write), m_context(context), m_ascii(type == DclType::Ascii), m_dictionaryBits(dictionaryBits),
		  m_dictionarySize(64u << dictionaryBits)
	{
	}
	DclResult Run();

private:
	struct Match
	{
		uint32_t length = 0;
		uint32_t distance = 0;
	};

	// A match-finder table slot: a position of the window, which fits 16 bits (the tables then
	// take half the cache), or EMPTY, which is after every position.
	using Slot = uint16_t;
	static constexpr Slot EMPTY = 0xFFFF;

	void Fill();
	void Insert(uint32_t position);
	void InsertRange(uint32_t first, uint32_t end);
	Match FindMatch(uint32_t position, uint32_t mustBeat) const;
	bool Put(uint32_t value, uint32_t bits);
	bool PutLiteral(uint8_t literal)
	{
		const BitCode& c = (*m_literal)[literal];
		return Put(c.value, c.bits);
	}
	void ResetMatchFinder();
	bool PutMatch(const Match& match);
	bool FlushOutput(bool final);

	static constexpr uint32_t BLOCK = 64 * 1024;
	// Every position of the window is a Slot below EMPTY.
	static constexpr uint32_t BUFFER = EMPTY - 8;
	static_assert(BUFFER > 2 * HISTORY + DCL_MAX_MATCH, "a shifted window must still hold a whole match ahead");
	static constexpr uint32_t CHAIN_LIMIT = 48; // candidates tried per position
	static constexpr uint32_t GOOD_ENOUGH = 64; // a match this long ends the search

	DclReadFn m_read;
	DclWriteFn m_write;
	void* m_context;
	bool m_ascii;
	uint32_t m_dictionaryBits;
	uint32_t m_dictionarySize;
	const std::array<BitCode, 256>* m_literal = nullptr;

	// Input window: the dictionary behind m_position and the look-ahead after it. Nothing past
	// m_end (and the 8 zero bytes Fill puts there) is ever read.
	uint8_t m_data[BUFFER + 8];
	uint32_t m_position = 0;
	uint32_t m_end = 0;
	bool m_inputEnded = false;

	// Chains of earlier positions with the same 3-byte hash (newest first), and the newest
	// position of every byte pair, for the 2-byte matches. A slot of m_previous is only read
	// after its position was inserted, which writes it.
	Slot m_head[1 << IMPLODE_HASH_BITS];
	Slot m_previous[HISTORY];
	Slot m_lastPair[1 << 16];

	uint64_t m_bitBuffer = 0;
	uint32_t m_bitCount = 0;
	uint8_t m_output[BLOCK + 16];
	uint32_t m_outputSize = 0;
};

// Keeps the dictionary and fills the rest of the window from the input; positions in the
// match-finder tables move with the bytes.
void Imploder::Fill()
{
	// The shift is a whole number of HISTORY so that the chain ring keeps its slots.
	if (m_position >= 2 * HISTORY)
	{
		const uint32_t shift = (m_position - HISTORY) / HISTORY * HISTORY;
		std::memmove(m_data, m_data + shift, m_end - shift);
		m_position -= shift;
		m_end -= shift;
		// Positions that leave the window empty their slots.
		auto move = [shift](Slot& slot)
		{ slot = slot >= shift && slot != EMPTY ? Slot(slot - shift) : EMPTY; };
		std::for_each(std::begin(m_head), std::end(m_head), move);
		std::for_each(std::begin(m_previous), std::end(m_previous), move);
		std::for_each(std::begin(m_lastPair), std::end(m_lastPair), move);
	}
	while (m_end < BUFFER && !m_inputEnded)
	{
		const uint32_t count = m_read(m_data + m_end, BUFFER - m_end, m_context);
		if (count == 0)
			m_inputEnded = true;
		m_end += count < BUFFER - m_end ? count : BUFFER - m_end;
	}
	std::memset(m_data + m_end, 0, 8);
}

uint32_t Hash3(const uint8_t* p)
{
	const uint32_t value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
	return (value * 2654435761u) >> (32 - IMPLODE_HASH_BITS);
}

void Imploder::Insert(uint32_t position)
{
	if (position + 1 >= m_end)
		return;
	m_lastPair[m_data[position] | m_data[position + 1] << 8] = Slot(position);
	if (position + 2 >= m_end)
		return;
	Slot& head = m_head[Hash3(m_data + position)];
	m_previous[position % HISTORY] = head;
	head = Slot(position);
}

// Inserts the positions [first, end), the bytes a match covers, with the end-of-input checks out
// of the loop.
void Imploder::InsertRange(uint32_t first, uint32_t end)
{
	const uint32_t whole = std::min(end, m_end - 2); // positions with all three hashed bytes
	uint32_t position = first;
	for (; position < whole; ++position)
	{
		const uint8_t* p = m_data + position;
		m_lastPair[p[0] | p[1] << 8] = Slot(position);
		Slot& head = m_head[Hash3(p)];
		m_previous[position % HISTORY] = head;
		head = Slot(position);
	}
	for (; position < end; ++position)
		Insert(position);
}

uint32_t LoadLittleEndian32(const uint8_t* p)
{
	uint32_t value;
	std::memcpy(&value, p, 4);
	return value;
}

// The bits of the first n + 1 bytes of a little-endian word, for n below 7.
constexpr uint64_t PREFIX_MASK[7] = {0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF};

uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
	uint32_t length = 0;
	while (length + 8 <= limit)
	{
		const uint64_t difference = LoadLittleEndian64(a + length) ^ LoadLittleEndian64(b + length);
		if (difference != 0)
			return length + uint32_t(__builtin_ctzll(difference) >> 3);
		length += 8;
	}
	while (length < limit && a[length] == b[length])
		++length;
	return length;
}

// The longest match of the first CHAIN_LIMIT candidates, the newest of equals. Only a match
// longer than mustBeat is asked for (the lazy step's look one byte ahead wants nothing else):
// the search skips what cannot be one and returns an empty match when there is none. Every
// candidate it tries still counts, so the match it returns is the one a search without the
// bound finds.
Imploder::Match Imploder::FindMatch(uint32_t position, uint32_t mustBeat) const
{
	Match best;
	uint32_t limit = m_end - position;
	if (limit > DCL_MAX_MATCH)
		limit = DCL_MAX_MATCH;
	if (limit < DCL_MIN_MATCH || limit <= mustBeat)
		return best;
	const uint8_t* here = m_data + position;
	if (limit >= 3)
	{
		uint32_t bestLength = mustBeat;
		uint32_t candidate = m_head[Hash3(here)];
		// In reach: at most a dictionary back, and not EMPTY, which is after the position.
		for (uint32_t tries = 0; position - 1 - candidate < m_dictionarySize && tries < CHAIN_LIMIT; ++tries)
		{
			const uint8_t* there = m_data + candidate;
			// A candidate can only beat the best by matching every byte up to the best's length
			// and the next: first a word of them that ends at that byte (a single byte would let
			// through every candidate of UTF-16 text when it is a zero), then the first four.
			if (bestLength >= 7 ? LoadLittleEndian64(there + bestLength - 7) == LoadLittleEndian64(here + bestLength - 7) &&
						LoadLittleEndian32(there) == LoadLittleEndian32(here)
								: ((LoadLittleEndian64(there) ^ LoadLittleEndian64(here)) & PREFIX_MASK[bestLength]) == 0)
			{
				const uint32_t length = CommonLength(here, there, limit);
				if (length > bestLength)
				{
					bestLength = length;
					best = {length, position - candidate};
					if (length >= GOOD_ENOUGH || length == limit)
						break;
				}
			}
			const uint32_t next = m_previous[candidate % HISTORY];
			if (next >= candidate)
				break; // the ring slot was reused by a newer position
			candidate = next;
		}
	}
	if (best.length < 3 && mustBeat < 2)
	{
		// Two-byte matches can only reach back 256 bytes.
		const uint32_t pair = m_lastPair[here[0] | here[1] << 8];
		if (position - 1 - pair < 256)
			best = {2, position - pair};
		else
			best = {};
	}
	return best;
}

bool Imploder::Put(uint32_t value, uint32_t bits)
{
	m_bitBuffer |= uint64_t(value) << m_bitCount;
	m_bitCount += bits;
	if (m_bitCount >= 32)
	{
		const uint32_t word = uint32_t(m_bitBuffer);
		std::memcpy(m_output + m_outputSize, &word, 4);
		m_outputSize += 4;
		m_bitBuffer >>= 32;
		m_bitCount -= 32;
		if (m_outputSize >= BLOCK)
			return FlushOutput(false);
	}
	return true;
}

bool Imploder::PutMatch(const Match& match)
{
	const DclTables& tables = Tables();
	const BitCode head = tables.matchHead[match.length];
	const uint32_t lowBits = match.length == 2 ? 2 : m_dictionaryBits;
	const uint32_t distance = match.distance - 1;
	const BitCode high = tables.distanceCodes[distance >> lowBits];
	const uint32_t value = head.value | high.value << head.bits | (distance & ((1u << lowBits) - 1)) << (head.bits + high.bits);
	return Put(value, head.bits + high.bits + lowBits);
}

bool Imploder::FlushOutput(bool final)
{
	if (final)
	{
		while (m_bitCount > 0)
		{
			m_output[m_outputSize++] = uint8_t(m_bitBuffer);
			m_bitBuffer >>= 8;
			m_bitCount = m_bitCount > 8 ? m_bitCount - 8 : 0;
		}
	}
	if (m_outputSize == 0)
		return true;
	const bool accepted = m_write(m_output, m_outputSize, m_context);
	m_outputSize = 0;
	return accepted;
}

// Empties the match finder. An input that arrived whole in the first fill and is too short for
// the window to shift can only look at the head and pair slots of its own positions, so only
// those are emptied: the tables are 384 KB, a small block a few hundred bytes. Every slot such
// an input reads is empty either way, so the output is the same as after a full reset.
void Imploder::ResetMatchFinder()
{
	if (m_inputEnded && m_end <= 2 * HISTORY)
	{
		for (uint32_t position = 0; position + 1 < m_end; ++position)
		{
			m_lastPair[m_data[position] | m_data[position + 1] << 8] = EMPTY;
			if (position + 2 < m_end)
				m_head[Hash3(m_data + position)] = EMPTY;
		}
		return;
	}
	std::fill(std::begin(m_head), std::end(m_head), EMPTY);
	std::fill(std::begin(m_previous), std::end(m_previous), EMPTY);
	std::fill(std::begin(m_lastPair), std::end(m_lastPair), EMPTY);
}

DclResult Imploder::Run()
{
	const DclTables& tables = Tables();
	m_literal = m_ascii ? &tables.asciiLiteral : &tables.binaryLiteral;
	if (!Put(m_ascii ? 1 : 0, 8) || !Put(m_dictionaryBits, 8))
		return DclResult::OutputRefused;
	Fill();
	ResetMatchFinder();

	// A match found one byte later that is longer wins over the current one (lazy matching).
	Match pending;
	bool hasPending = false;
	for (;;)
	{
		if (m_end - m_position < DCL_MAX_MATCH + 1 && !m_inputEnded)
			Fill();
		if (m_position >= m_end)
			break;
		Match current = hasPending ? pending : FindMatch(m_position, 0);
		hasPending = false;
		if (current.length >= DCL_MIN_MATCH && current.length < GOOD_ENOUGH && m_position + 1 < m_end)
		{
			Insert(m_position);
			const Match next = FindMatch(m_position + 1, current.length);
			if (next.length > current.length)
			{
				if (!PutLiteral(m_data[m_position]))
					return DclResult::OutputRefused;
				++m_position;
				pending = next;
				hasPending = true;
				continue;
			}
			if (!PutMatch(current))
				return DclResult::OutputRefused;
			InsertRange(m_position + 1, m_position + current.length);
			m_position += current.length;
			continue;
		}
		if (current.length >= DCL_MIN_MATCH)
		{
			if (!PutMatch(current))
				return DclResult::OutputRefused;
			InsertRange(m_position, m_position + current.length);
			m_position += current.length;
			continue;
		}
		if (!PutLiteral(m_data[m_position]))
			return DclResult::OutputRefused;
		Insert(m_position);
		++m_position;
	}

	const BitCode end = tables.matchHead[END_OF_STREAM_LENGTH];
	if (!Put(end.value, end.bits) || !FlushOutput(true))
		return DclResult::OutputRefused;
	return DclResult::Ok;
}
}

DclResult DclImplode(DclReadFn read, DclWriteFn write, void* context, DclType type, uint32_t dictionarySize)
{
	const uint32_t dictionaryBits = DictionaryBitsOf(dictionarySize);
	if (read == nullptr || write == nullptr || dictionaryBits == 0 || (type != DclType::Binary && type != DclType::Ascii))
		return DclResult::BadArguments;
	auto imploder = std::make_unique<Imploder>(read, write, context, type, dictionaryBits);
	return imploder->Run();
}

DclResult DclExplode(DclReadFn read, DclWriteFn write, void* context)
{
	if (read == nullptr || write == nullptr)
		return DclResult::BadArguments;
	auto exploder = std::make_unique<Exploder>(read, write, context);
	return exploder->Run<false>();
}

DclResult DclExplodeInto(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t capacity, uint32_t& written)
{
	written = 0;
	if (source == nullptr || destination == nullptr)
		return DclResult::BadArguments;
	auto exploder = std::make_unique<Exploder>(source, sourceSize, destination, capacity);
	const DclResult result = exploder->Run<true>();
	written = exploder->GetDirectOutput();
	return result;
}
