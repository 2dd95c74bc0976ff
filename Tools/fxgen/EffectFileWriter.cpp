/*
 * Each call appends raw bytes to the file, so the order in which a record's walk makes its calls
 * is the layout on disk. Field names are ignored, and a failed write comes back as false.
 */
#include "EffectFileWriter.h"

#include "L_DataHeader.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

bool EffectFileWriter::Pad(uint32_t bytes)
{
	const uint8_t zeros[8] = {};
	while (bytes > 0)
	{
		const uint32_t now = bytes < sizeof zeros ? bytes : uint32_t(sizeof zeros);
		if (!m_file.Write(zeros, now, 1))
			return false;
		bytes -= now;
	}
	return true;
}

// The text takes a fixed 64 bytes: at most 31 units are copied into 32 zeroed ones, so the last is
// zero.
bool EffectFileWriter::Name(const char*, L_FixedString<31>& text)
{
	char16_t units[32] = {};
	for (uint32_t i = 0; i < text.GetLength() && i < 31; ++i)
		units[i] = text.GetText()[i];
	return m_file.Write(units, sizeof units, 1);
}

bool EffectFileWriter::Vector3(const char*, L_Vector& vector)
{
	const float values[3] = {vector.x, vector.y, vector.z};
	return m_file.Write(values, sizeof values, 1);
}

bool EffectFileWriter::Quaternion(const char*, L_Quaternion& rotation)
{
	const float values[4] = {rotation.w, rotation.x, rotation.y, rotation.z};
	return m_file.Write(values, sizeof values, 1);
}

bool EffectFileWriter::Integers(const char*, int32_t* values, uint32_t count)
{
	return m_file.Write(values, sizeof(int32_t), count);
}

// All capacity slots are written whatever count says, which keeps the block's size constant.
bool EffectFileWriter::IndexList(const char* name, uint32_t& count, int32_t* values, uint32_t capacity)
{
	return Field(name, count) && Integers(name, values, capacity);
}

bool EffectFileWriter::Header(const char* tag, float& version)
{
	return WriteDataHeader(m_file, MakeDataHeader(tag, version));
}
