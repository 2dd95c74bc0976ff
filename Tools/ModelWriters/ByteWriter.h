// The model writers' byte sink: little-endian fields, strings, bit arrays and data headers in
// the forms the engine's readers take.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ModelWriters
{
using Bytes = std::vector<uint8_t>;

// Little-endian fields appended to a byte vector, in the engine's file forms.
class ByteWriter
{
public:
	void U8(uint8_t value) { bytes.push_back(value); }
	void U32(uint32_t value)
	{
		for (int i = 0; i < 4; ++i)
			bytes.push_back(uint8_t(value >> (8 * i)));
	}
	void I32(int32_t value) { U32(uint32_t(value)); }
	void F32(float value)
	{
		uint32_t bits;
		std::memcpy(&bits, &value, 4);
		U32(bits);
	}
	void Vector(const L_Vector& v)
	{
		F32(v.x);
		F32(v.y);
		F32(v.z);
		F32(v.w);
	}
	void Quaternion(const L_Quaternion& q)
	{
		F32(q.w);
		F32(q.x);
		F32(q.y);
		F32(q.z);
	}
	// The string form: a wide flag, the unit count with the terminator, the UTF-16 units.
	void Text(const std::string& text)
	{
		U8(0);
		if (text.empty())
		{
			U32(0);
			return;
		}
		U32(uint32_t(text.size() + 1));
		for (char c : text)
		{
			U8(uint8_t(c));
			U8(0);
		}
		U8(0);
		U8(0);
	}
	void Header(const char* tag, float version)
	{
		for (const char* magic = "QMRD"; *magic != 0; ++magic)
			U8(uint8_t(*magic));
		for (int i = 0; i < 4; ++i)
			U8(uint8_t(tag[i]));
		F32(version);
	}
	// The bit array form: set count, bit count, then the words.
	void Bits(const std::vector<bool>& bits)
	{
		uint32_t set = 0;
		std::vector<uint32_t> words((bits.size() + 31) / 32, 0);
		for (size_t i = 0; i < bits.size(); ++i)
		{
			if (bits[i])
			{
				++set;
				words[i / 32] |= 1u << (i % 32);
			}
		}
		U32(set);
		U32(uint32_t(bits.size()));
		for (uint32_t word : words)
			U32(word);
	}

	template <typename T>
	void Array(const std::vector<T>& values, size_t count)
	{
		// Exactly count values, missing ones as zeros.
		for (size_t i = 0; i < count; ++i)
		{
			const T value = i < values.size() ? values[i] : T{};
			const auto* p = reinterpret_cast<const uint8_t*>(&value);
			bytes.insert(bytes.end(), p, p + sizeof(T));
		}
	}
	void Append(const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

	Bytes bytes;
};
}
