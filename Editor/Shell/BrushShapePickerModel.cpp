/*
 * Holds the stock brushes in a list whose index is also the cell number, and tracks the selection
 * by brush id rather than by index. Filling builds the list from a fixed table; clicks and the end
 * of the options dialog then go through ApplySelection, which overwrites the document's brush with
 * the selected one. Tips are a separate list matched by id, so they are registered after filling.
 */
#include "BrushShapePickerModel.h"

#include <cstddef>

namespace
{
struct StockBrushRow
{
	uint32_t id;
	uint32_t width;
	uint32_t height;
	const char* name;
};

// The squares grow by four cells from the third brush on; the last four are strips.
constexpr StockBrushRow StockBrushes[BrushShapePickerModel::StockBrushCount] = {
	{1, 2, 2, "2"},
	{2, 4, 4, "4"},
	{3, 8, 8, "8"},
	{4, 12, 12, "12"},
	{5, 16, 16, "16"},
	{6, 20, 20, "20"},
	{7, 24, 24, "24"},
	{8, 28, 28, "28"},
	{9, 3, 16, "3x16"},
	{10, 3, 28, "3x28"},
	{11, 16, 3, "16x3"},
	{12, 28, 3, "28x3"},
};
}

// A size of 184 gives cells of 44 pixels. Sizes below 12 give no positive cell size, and HitTest
// then finds no cell instead of dividing by zero.
void BrushShapePickerModel::SetCellSize(int size)
{
	m_cellSize = (size - 8) / 4;
}

L_ScreenRect BrushShapePickerModel::GetCellRect(uint32_t position) const
{
	L_ScreenRect rect;
	rect.left = m_cellSize * int(position % Columns);
	rect.top = m_cellSize * int(position / Columns);
	rect.right = rect.left + m_cellSize;
	rect.bottom = rect.top + m_cellSize;
	return rect;
}

int BrushShapePickerModel::HitTest(int x, int y) const
{
	// Only the grid's own cells count: the strip right of the grid would otherwise name the
	// first cell of the next row.
	if (m_cellSize <= 0 || x < 0 || y < 0 || x >= GetGridWidth() || y >= GetGridHeight())
		return NoCell;
	// With cells of 44 pixels, the point (100, 50) is in column 2 of row 1, which is position 2 +
	// 4 * 1 = 6.
	const int position = x / m_cellSize + Columns * (y / m_cellSize);
	return position < int(m_brushes.size()) ? position : NoCell;
}

// Refilling drops edits accepted from the options dialog, and pointers from FindSelected no longer
// hold.
void BrushShapePickerModel::FillStockBrushes(uint32_t selectId, CEditBrush* documentBrush)
{
	m_brushes.clear();
	for (const StockBrushRow& row : StockBrushes)
	{
		CEditBrush brush;
		brush.firstSetting = int32_t(row.id);
		brush.width = row.width;
		brush.height = row.height;
		brush.name = L_String(row.name);
		brush.ComputeWeights();
		m_brushes.push_back(brush);
	}
	m_selectedId = selectId;
	ApplySelection(documentBrush);
}

const CEditBrush* BrushShapePickerModel::FindSelected() const
{
	for (const CEditBrush& brush : m_brushes)
		if (IdOf(brush) == m_selectedId)
			return &brush;
	return nullptr;
}

bool BrushShapePickerModel::Click(int x, int y, CEditBrush* documentBrush)
{
	const int position = HitTest(x, y);
	if (position == NoCell)
		return false;
	m_selectedId = IdOf(m_brushes[uint32_t(position)]);
	ApplySelection(documentBrush);
	return true;
}

void BrushShapePickerModel::ApplySelection(CEditBrush* documentBrush)
{
	if (documentBrush == nullptr)
		return;
	for (CEditBrush& brush : m_brushes)
		if (IdOf(brush) == m_selectedId)
		{
			// SetSoftness, SetRate and EndOptions change brushes without computing weights, so it
			// is done here before the copy is taken.
			brush.ComputeWeights();
			*documentBrush = brush;
			return;
		}
}

void BrushShapePickerModel::SetSoftness(float softness)
{
	for (CEditBrush& brush : m_brushes)
		brush.softness = softness;
}

void BrushShapePickerModel::SetRate(float rate)
{
	for (CEditBrush& brush : m_brushes)
		brush.rate = rate;
}

bool BrushShapePickerModel::BeginOptions(CEditBrush& copy) const
{
	const CEditBrush* selected = FindSelected();
	if (selected == nullptr)
		return false;
	copy = *selected;
	return true;
}

void BrushShapePickerModel::EndOptions(const CEditBrush& edited, bool accepted, CEditBrush* documentBrush)
{
	if (accepted)
	{
		const uint32_t id = IdOf(edited);
		size_t at = 0;
		// Stops at the first id not below the edited one: either the brush to replace, or the
		// place where inserting keeps the ids ascending.
		while (at < m_brushes.size() && IdOf(m_brushes[at]) < id)
			++at;
		if (at < m_brushes.size() && IdOf(m_brushes[at]) == id)
			m_brushes[at] = edited;
		else
			m_brushes.insert(m_brushes.begin() + std::ptrdiff_t(at), edited);
		for (Tip& tip : m_tips)
			if (tip.id == id)
				tip.text = edited.name;
	}
	// This also runs after a cancel, when the document's brush is overwritten with the unedited
	// stock brush.
	ApplySelection(documentBrush);
}

void BrushShapePickerModel::RegisterTips()
{
	// A second call would add every tip twice. A call before the brushes are filled adds none, so
	// it can be repeated later.
	if (HasTips())
		return;
	for (const CEditBrush& brush : m_brushes)
		m_tips.push_back(Tip{IdOf(brush), brush.name});
}

const L_String* BrushShapePickerModel::GetTip(uint32_t id) const
{
	for (const Tip& tip : m_tips)
		if (tip.id == id)
			return &tip.text;
	return nullptr;
}

const L_String* BrushShapePickerModel::GetTipAt(int x, int y) const
{
	const int position = HitTest(x, y);
	return position == NoCell ? nullptr : GetTip(IdOf(m_brushes[uint32_t(position)]));
}
