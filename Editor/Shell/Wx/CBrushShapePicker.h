// The Brushes window's grid of stock brushes: paints each brush in its cell (the selected one
// in white), selects the brush under a click, shows the cell's tip, and offers "&Options" on
// a right click, which edits the selected stock brush in Brush Options. The rules are the
// picker model's; this window forwards the mouse and paints.
#pragma once

#include "BrushShapePickerModel.h"

#include <wx/window.h>

#include <functional>

class CBrushOptionsDialog;
class CWedDoc;

class CBrushShapePicker final : public wxWindow
{
public:
	static constexpr int32_t CommandOptions = 32789; // the popup's "&Options"

	CBrushShapePicker(wxWindow* parent, wxWindowID id, BrushShapePickerModel& model, std::function<CWedDoc*()> activeDocument);

	// "&Options" as its menu item runs it: the options dialog on the selected stock brush.
	void RunOptions();
	CBrushOptionsDialog* GetOptionsDialog() const { return m_options; }

private:
	void OnPaint(wxPaintEvent& event);
	void OnLeftDown(wxMouseEvent& event);
	void OnRightDown(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnOptions(wxCommandEvent& event);
	CEditBrush* DocumentBrush() const;

	BrushShapePickerModel& m_model;
	std::function<CWedDoc*()> m_activeDocument;
	CBrushOptionsDialog* m_options = nullptr; // made on first use, kept for every opening; the window's child
};
