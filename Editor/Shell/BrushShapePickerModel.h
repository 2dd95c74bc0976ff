// The Brushes window's grid of stock brushes without its window: four cells across and three
// down, one stock brush each in ascending id order. It knows which cell a point falls in, which
// brush is selected, the tip over each cell, and copies the selected brush into the document's
// brush. The brush's id is the id of the stock brush it was copied from (0: none).
#pragma once

#include "CEditBrush.h"
#include "L_Frustum.h"
#include "L_String.h"

#include <cstdint>
#include <vector>

class BrushShapePickerModel
{
public:
	static constexpr int Columns = 4;
	static constexpr int Rows = 3;
	static constexpr uint32_t StockBrushCount = 12;
	static constexpr int NoCell = -1;
	static constexpr int InitialCellSize = 30;

	static uint32_t IdOf(const CEditBrush& brush) { return uint32_t(brush.firstSetting); }

	// Layout. SetCellSize takes the size the window gives (cells of (size - 8) / 4 pixels).
	void SetCellSize(int size);
	int GetCellSize() const { return m_cellSize; }
	int GetGridWidth() const { return Columns * m_cellSize; }
	int GetGridHeight() const { return Rows * m_cellSize; }
	L_ScreenRect GetCellRect(uint32_t position) const;
	// The list position of the cell under (x, y); NoCell outside the grid (the strips right
	// of it and below it included) or past the last brush.
	int HitTest(int x, int y) const;

	// The brushes. Filling selects the id given and copies that stock brush into the
	// document's brush when one has that id (documentBrush null: no active document).
	void FillStockBrushes(uint32_t selectId, CEditBrush* documentBrush);
	uint32_t GetBrushCount() const { return uint32_t(m_brushes.size()); }
	const CEditBrush& GetBrush(uint32_t position) const { return m_brushes[position]; }
	uint32_t GetSelectedId() const { return m_selectedId; }
	void SetSelectedId(uint32_t id) { m_selectedId = id; }
	bool IsSelected(uint32_t position) const { return IdOf(m_brushes[position]) == m_selectedId; }
	const CEditBrush* FindSelected() const; // null when no stock brush has the selected id

	// The designer's actions; documentBrush null does nothing to the document.
	bool Click(int x, int y, CEditBrush* documentBrush); // false when no cell was hit
	// The selected stock brush, its weights computed, copied into the document's brush.
	void ApplySelection(CEditBrush* documentBrush);
	void SetSoftness(float softness); // of every stock brush
	void SetRate(float rate);

	// "&Options": the selected stock brush copied for the options dialog; false when no
	// brush is selected (the command then does nothing). Ending puts the dialog's brush in
	// place of its stock brush when accepted, renames its tip, and copies the selection into
	// the document's brush, so that the document paints with what the designer just set.
	bool BeginOptions(CEditBrush& copy) const;
	void EndOptions(const CEditBrush& edited, bool accepted, CEditBrush* documentBrush);

	// Tips: one per brush, registered once with the brushes' names.
	void RegisterTips();
	bool HasTips() const { return !m_tips.empty(); }
	const L_String* GetTip(uint32_t id) const; // null for an id without a tip
	const L_String* GetTipAt(int x, int y) const;

private:
	struct Tip
	{
		uint32_t id;
		L_String text;
	};

	std::vector<CEditBrush> m_brushes; // ascending id
	uint32_t m_selectedId = 0;
	int m_cellSize = InitialCellSize;
	std::vector<Tip> m_tips;
};
