// The two directions of a world file field walk. A record or section is described once, as a
// template over the walker, and the same description writes and reads it, so the two cannot
// drift apart. Every field is little-endian as the host stores it; padding is written as zeros
// and skipped on reading. The reader also answers whether a count from the file still fits in
// the bytes left, which every reader asks before it allocates.
#pragma once

#include "L_Color.h"
#include "L_File.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>

// What both walkers share: the file and the first specific reason a walk stopped, for the
// caller's message (null when none).
class WorldFieldWalk
{
public:
	explicit WorldFieldWalk(L_File& file) : m_file(file) {}
	L_File& File() { return m_file; }
	bool Fail(const char* message)
	{
		if (m_error == nullptr)
			m_error = message;
		return false;
	}
	const char* GetError() const { return m_error; }

protected:
	L_File& m_file;

private:
	const char* m_error = nullptr;
};

class WorldFieldWriter : public WorldFieldWalk
{
public:
	static constexpr bool Reading = false;

	explicit WorldFieldWriter(L_File& file) : WorldFieldWalk(file) {}

	template <typename T>
	bool Field(const T& value)
	{
		return m_file.Write(&value, sizeof value, 1);
	}
	bool Field(const L_Vector& v)
	{
		const float floats[4] = {v.x, v.y, v.z, v.w};
		return m_file.Write(floats, sizeof floats, 1);
	}
	bool Field(const L_Quaternion& q)
	{
		const float floats[4] = {q.w, q.x, q.y, q.z};
		return m_file.Write(floats, sizeof floats, 1);
	}
	bool Field(const L_Color& color) { return Field(color.value); }
	bool Field(const L_String& text) { return text.Write(m_file); }
	template <typename T>
	bool Array(const T* values, uint32_t count)
	{
		return m_file.Write(values, sizeof(T), count);
	}
	bool Padding(uint32_t bytes)
	{
		static constexpr uint8_t zeros[16] = {};
		return m_file.Write(zeros, 1, bytes);
	}
	// A count, whatever the records after it need.
	bool Count(const uint32_t& count, uint64_t) { return Field(count); }
};

class WorldFieldReader : public WorldFieldWalk
{
public:
	static constexpr bool Reading = true;

	explicit WorldFieldReader(L_File& file) : WorldFieldWalk(file) {}

	template <typename T>
	bool Field(T& value)
	{
		return m_file.Read(&value, sizeof value, 1);
	}
	bool Field(L_Vector& v)
	{
		float floats[4];
		if (!m_file.Read(floats, sizeof floats, 1))
			return false;
		v = L_Vector(floats[0], floats[1], floats[2], floats[3]);
		return true;
	}
	bool Field(L_Quaternion& q)
	{
		float floats[4];
		if (!m_file.Read(floats, sizeof floats, 1))
			return false;
		q = L_Quaternion(floats[0], floats[1], floats[2], floats[3]);
		return true;
	}
	bool Field(L_Color& color) { return Field(color.value); }
	bool Field(L_String& text) { return text.Read(m_file); }
	template <typename T>
	bool Array(T* values, uint32_t count)
	{
		return m_file.Read(values, sizeof(T), count);
	}
	bool Padding(uint32_t bytes)
	{
		uint8_t skipped[16];
		return m_file.Read(skipped, 1, bytes);
	}
	// A count whose records take at least bytesEach each: false when the file cannot hold them.
	bool Count(uint32_t& count, uint64_t bytesEach) { return Field(count) && Holds(count, bytesEach); }
	bool Holds(uint64_t count, uint64_t bytesEach)
	{
		uint64_t remaining = 0;
		if (!m_file.GetRemaining(remaining))
			return false;
		return bytesEach == 0 || count <= remaining / bytesEach;
	}
};
