// The block a plug-in keeps in the game's saved games: a version word, then every field of its
// mission state in a fixed order, little-endian, with nothing between the fields. Save and Load
// walk the same field list through a writer and a reader, so the two read side by side.
//
// Both stop at the first failed transfer: the writer writes nothing after it, the reader reads
// nothing after it and leaves every field it did not finish as it was.
#pragma once

#include "L_File.h"

#include <cstddef>
#include <cstdint>

// The one version the plug-ins write and accept.
constexpr uint32_t ScriptStateVersion = 1;

// One scalar field of 4 or 1 bytes (or a whole array), count 1, no flush.
bool WriteScriptValue(L_File& file, const void* address, size_t size);

// A counted array: reads min(capacity, savedCount) elements and leaves the ones behind them as
// they were. A saved count above the capacity cannot come from our own Save (the count is the
// capacity); its surplus is skipped, so the fields after the array are read from their places,
// and the read fails when the file ends inside the surplus.
bool ReadScriptArray(L_File& file, uint32_t* array, uint32_t capacity, uint32_t savedCount);
bool ReadScriptByteArray(L_File& file, uint8_t* array, uint32_t capacity, uint32_t savedCount);

class ScriptStateWriter
{
public:
	explicit ScriptStateWriter(L_File& file) : m_file(file) {}

	bool Version();
	template <typename T>
	bool Value(const T& field);
	template <typename T, size_t N>
	bool Array(const T (&fields)[N]);
	bool CountWord(uint32_t capacity) { return Value(capacity); }
	// Written whole: the count word ahead of it holds the capacity. Taking the count lets one
	// field list serve Save and Load alike.
	template <typename T, size_t N>
	bool CountedArray(const T (&fields)[N], uint32_t /*count*/)
	{
		return Array(fields);
	}

	// A value the block's layout is shaped for (a count an image is laid out by) must hold; the
	// writer only ever passes what it holds, so this stops it only when it already failed.
	bool Require(bool holds)
	{
		m_ok = m_ok && holds;
		return m_ok;
	}

	bool Ok() const { return m_ok; }

private:
	bool Write(const void* address, size_t size);

	L_File& m_file;
	bool m_ok = true;
};

class ScriptStateReader
{
public:
	explicit ScriptStateReader(L_File& file) : m_file(file) {}

	// False unless the version word reads and is ScriptStateVersion.
	bool Version();
	template <typename T>
	bool Value(T& field);
	template <typename T, size_t N>
	bool Array(T (&fields)[N]);
	bool CountWord(uint32_t& count) { return Value(count); }
	template <size_t N>
	bool CountedArray(uint32_t (&fields)[N], uint32_t savedCount);
	template <size_t N>
	bool CountedArray(uint8_t (&fields)[N], uint32_t savedCount);

	// A value just read that the layout after it depends on: when it does not hold, the read
	// stops there as at a failed transfer, leaving every field after it as it was.
	bool Require(bool holds)
	{
		m_ok = m_ok && holds;
		return m_ok;
	}

	bool Ok() const { return m_ok; }

private:
	bool Read(void* address, size_t size);

	L_File& m_file;
	bool m_ok = true;
};

template <typename T>
bool ScriptStateWriter::Value(const T& field)
{
	static_assert(sizeof(T) == 4 || sizeof(T) == 1, "saved fields are 4-byte or 1-byte values");
	return Write(&field, sizeof field);
}

template <typename T, size_t N>
bool ScriptStateWriter::Array(const T (&fields)[N])
{
	static_assert(sizeof(T) == 4 || sizeof(T) == 1, "saved arrays hold 4-byte or 1-byte values");
	return Write(fields, sizeof fields);
}

template <typename T>
bool ScriptStateReader::Value(T& field)
{
	static_assert(sizeof(T) == 4 || sizeof(T) == 1, "saved fields are 4-byte or 1-byte values");
	return Read(&field, sizeof field);
}

template <typename T, size_t N>
bool ScriptStateReader::Array(T (&fields)[N])
{
	static_assert(sizeof(T) == 4 || sizeof(T) == 1, "saved arrays hold 4-byte or 1-byte values");
	return Read(fields, sizeof fields);
}

template <size_t N>
bool ScriptStateReader::CountedArray(uint32_t (&fields)[N], uint32_t savedCount)
{
	m_ok = m_ok && ReadScriptArray(m_file, fields, uint32_t(N), savedCount);
	return m_ok;
}

template <size_t N>
bool ScriptStateReader::CountedArray(uint8_t (&fields)[N], uint32_t savedCount)
{
	m_ok = m_ok && ReadScriptByteArray(m_file, fields, uint32_t(N), savedCount);
	return m_ok;
}

// A plug-in's whole block: the version word, then whatever `fields` transfers through the writer
// (or reader) it is handed. True when every transfer succeeded; the reader gives up before the
// fields when the version is not ours. A plug-in passes its one generic field list, and the
// right instance of it is picked from the parameter's type.
bool WriteScriptState(L_File& file, void (*fields)(ScriptStateWriter&));
bool ReadScriptState(L_File& file, void (*fields)(ScriptStateReader&));
