// Writes the fields of the effect formats ("EFTD", "UVAD", "TANM") to an L_File: the writing
// direction of the records' Transfer walks, so it writes exactly what the engine's reader reads,
// field for field. Padding and unused name units are written as zeros, so equal records give
// equal bytes.
#pragma once

#include "L_File.h"
#include "L_FixedString.h"

#include <cstdint>

class L_Quaternion;
class L_Vector;

class EffectFileWriter
{
public:
	static constexpr bool Reading = false;
	static constexpr bool BindsResources = false;

	explicit EffectFileWriter(L_File& file) : m_file(file) {}

	template <typename Value>
	bool Field(const char*, Value& value)
	{
		return m_file.Write(&value, sizeof value, 1);
	}
	bool Pad(uint32_t bytes);
	bool Name(const char* name, L_FixedString<31>& text);
	bool Vector3(const char* name, L_Vector& vector);
	bool Quaternion(const char* name, L_Quaternion& rotation);
	bool Integers(const char* name, int32_t* values, uint32_t count);
	bool IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity);
	bool Header(const char* tag, float& version);
	bool Count(const char* name, uint32_t& count, uint32_t) { return Field(name, count); }
	template <typename Each>
	bool Items(const char*, uint32_t count, Each each)
	{
		for (uint32_t i = 0; i < count; ++i)
			if (!each(i))
				return false;
		return true;
	}
	template <typename Each>
	bool Child(const char*, Each each)
	{
		return each();
	}
	bool Refuse(const char*) { return false; }

private:
	L_File& m_file;
};
