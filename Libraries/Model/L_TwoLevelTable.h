// A table of rows of elements, each row with its own length, kept in one array: a model
// definition's attachment points, each a row of alternatives. Get answers null outside the
// table, so callers asking for a point a model does not have get nothing instead of a stray read.
#pragma once

#include <cstdint>
#include <vector>

template <typename T>
class L_TwoLevelTable
{
public:
	void Free() { *this = L_TwoLevelTable(); }

	// rowLengths.size() rows of default elements.
	void Build(const std::vector<uint32_t>& rowLengths)
	{
		Free();
		m_rowStart.resize(rowLengths.size() + 1);
		uint64_t total = 0;
		for (size_t row = 0; row < rowLengths.size(); ++row)
		{
			m_rowStart[row] = size_t(total);
			total += rowLengths[row];
		}
		m_rowStart.back() = size_t(total);
		m_elements.resize(size_t(total));
	}

	uint32_t GetRowCount() const { return m_rowStart.empty() ? 0 : uint32_t(m_rowStart.size() - 1); }
	uint32_t GetRowLength(uint32_t row) const { return row < GetRowCount() ? uint32_t(m_rowStart[row + 1] - m_rowStart[row]) : 0; }

	// Element index of the row; null outside the table.
	const T* Get(uint32_t row, uint32_t index) const { return index < GetRowLength(row) ? &m_elements[m_rowStart[row] + index] : nullptr; }
	T* Get(uint32_t row, uint32_t index) { return index < GetRowLength(row) ? &m_elements[m_rowStart[row] + index] : nullptr; }
	// The row's first element; null for a row outside the table or without elements.
	const T* GetRow(uint32_t row) const { return Get(row, 0); }
	// Every element, rows one after another.
	std::vector<T>& GetElements() { return m_elements; }
	const std::vector<T>& GetElements() const { return m_elements; }

private:
	std::vector<size_t> m_rowStart; // row r is [m_rowStart[r], m_rowStart[r + 1])
	std::vector<T> m_elements;
};
