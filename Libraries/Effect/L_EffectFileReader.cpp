/*
 * Turns the bytes of an open file into field values, with every transfer going through Read and
 * returning false as soon as one fails. Composite fields are read into local buffers first, so a
 * failed read leaves the caller's vector, rotation or text untouched.
 */
#include "L_EffectFileReader.h"

#include "L_DataHeader.h"
#include "L_File.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

bool L_EffectFileReader::Read(void* destination, size_t bytes)
{
	return m_file.Read(destination, bytes, 1);
}

bool L_EffectFileReader::Pad(uint32_t bytes)
{
	uint8_t skipped[8];
	while (bytes > 0)
	{
		// Skips in pieces no larger than the buffer: 20 bytes go as 8, 8 and 4.
		const uint32_t now = bytes < sizeof skipped ? bytes : uint32_t(sizeof skipped);
		if (!Read(skipped, now))
			return false;
		bytes -= now;
	}
	return true;
}

bool L_EffectFileReader::Name(const char*, L_FixedString<31>& text)
{
	char16_t units[32];
	if (!Read(units, sizeof units))
		return false;
	uint32_t length = 0;
	while (length < 31 && units[length] != 0)
		++length;
	text.SetWide(units, length);
	return true;
}

bool L_EffectFileReader::Vector3(const char*, L_Vector& vector)
{
	float values[3];
	if (!Read(values, sizeof values))
		return false;
	vector.x = values[0];
	vector.y = values[1];
	vector.z = values[2];
	return true;
}

bool L_EffectFileReader::Quaternion(const char*, L_Quaternion& rotation)
{
	float values[4];
	if (!Read(values, sizeof values))
		return false;
	rotation.Set(values[0], values[1], values[2], values[3]);
	return true;
}

bool L_EffectFileReader::Integers(const char*, int32_t* values, uint32_t count)
{
	return Read(values, size_t(count) * sizeof(int32_t));
}

bool L_EffectFileReader::IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity)
{
	// All capacity values are read whatever count says, which keeps the file position right for
	// the next field. A count of 12 with capacity 8 becomes 8.
	if (!Field(name, count) || !Integers(name, values, capacity))
		return false;
	if (count > capacity)
		count = capacity;
	return true;
}

bool L_EffectFileReader::Header(const char* tag, float& version)
{
	L_DataHeader header;
	if (!ReadDataHeader(m_file, header) || !CheckDataHeader(header, tag))
		return false;
	version = header.version;
	return true;
}

bool L_EffectFileReader::Count(const char* name, uint32_t& count, uint32_t minimumBytes)
{
	uint64_t remaining = 0;
	if (!Field(name, count) || !m_file.GetRemaining(remaining))
		return false;
	// The product is taken in 64 bits because 0x40000000 items of 8 bytes would wrap to 0 in 32
	// bits and pass.
	return uint64_t(count) * minimumBytes <= remaining;
}
