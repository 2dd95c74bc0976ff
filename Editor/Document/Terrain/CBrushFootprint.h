// The terrain vertices under the brush at the cursor, each with its brush weight: what the
// height, colour, passability and lake tools change on a tick. The view rebuilds it on every
// tick whose cursor hits the ground; the undo actions keep a copy and put it back when they
// run. A brush is at most 30 x 30 vertices, so the records live in a fixed array.
#pragma once

#include <array>
#include <cstdint>

struct FootprintVertex
{
	float weight = 0.0f; // the brush's weight there, above 0
	int32_t vertex = 0; // row x vertices per row + column
	int32_t column = 0;
	int32_t row = 0;
	uint8_t edge = 0; // 1 on the footprint's border
};

class CBrushFootprint
{
public:
	static constexpr uint32_t MaxRecords = 900;

	void Clear() { m_count = 0; }
	// False, with nothing stored, when the footprint is full.
	bool Append(const FootprintVertex& record)
	{
		if (m_count >= MaxRecords)
			return false;
		m_records[m_count++] = record;
		return true;
	}
	uint32_t GetCount() const { return m_count; }
	bool IsEmpty() const { return m_count == 0; }
	const FootprintVertex* GetRecords() const { return m_records.data(); }
	FootprintVertex& operator[](uint32_t index) { return m_records[index]; }
	const FootprintVertex& operator[](uint32_t index) const { return m_records[index]; }

private:
	uint32_t m_count = 0;
	std::array<FootprintVertex, MaxRecords> m_records{};
};

// True when one of the first count records names the same vertex as record; searched from the
// last record to the first.
bool CountVertexRecord(uint32_t count, const FootprintVertex* records, const FootprintVertex& record);
