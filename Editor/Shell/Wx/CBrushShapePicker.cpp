/*
 * Turns paint and mouse events on the grid into calls on the picker model and redraws when the
 * selection or a brush may have changed. The active document is asked for anew at each event that
 * needs it, because there may be none or another one by then. RunOptions borrows a copy of the
 * selected brush from the model, edits it in the options dialog and hands the result back with the
 * outcome.
 */
#include "CBrushShapePicker.h"

#include "BrushPreviewPainting.h"
#include "BrushOptionsModel.h"
#include "CBrushOptionsDialog.h"
#include "CWedDoc.h"
#include "WxCommandIds.h"
#include "WxText.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

CBrushShapePicker::CBrushShapePicker(wxWindow* parent, wxWindowID id, BrushShapePickerModel& model, std::function<CWedDoc*()> activeDocument)
	: wxWindow(parent, id), m_model(model), m_activeDocument(std::move(activeDocument))
{
	SetBackgroundStyle(wxBG_STYLE_PAINT);
	Bind(wxEVT_PAINT, &CBrushShapePicker::OnPaint, this);
	Bind(wxEVT_LEFT_DOWN, &CBrushShapePicker::OnLeftDown, this);
	Bind(wxEVT_RIGHT_DOWN, &CBrushShapePicker::OnRightDown, this);
	Bind(wxEVT_MOTION, &CBrushShapePicker::OnMotion, this);
	Bind(wxEVT_MENU, &CBrushShapePicker::OnOptions, this, WxIdOfCommand(CommandOptions));
}

// Null when no document is active; the click handlers pass that on to the model as it is.
CEditBrush* CBrushShapePicker::DocumentBrush() const
{
	CWedDoc* document = m_activeDocument();
	return document != nullptr ? &document->GetBrush() : nullptr;
}

void CBrushShapePicker::OnPaint(wxPaintEvent&)
{
	wxAutoBufferedPaintDC dc(this);
	dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
	dc.Clear();
	for (uint32_t i = 0; i < m_model.GetBrushCount(); ++i)
	{
		const L_ScreenRect cell = m_model.GetCellRect(i);
		// The preview is drawn from a copy, so the model's stock brush is not touched by painting.
		CEditBrush brush = m_model.GetBrush(i);
		DrawBrushPreview(dc, wxRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top), brush, m_model.IsSelected(i) ? *wxWHITE : *wxBLACK);
	}
	// The outline comes last so that no cell is painted over it.
	dc.SetPen(*wxBLACK_PEN);
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.DrawRectangle(GetClientRect());
}

void CBrushShapePicker::OnLeftDown(wxMouseEvent& event)
{
	if (m_model.Click(event.GetX(), event.GetY(), DocumentBrush()))
		Refresh(false);
	event.Skip();
}

void CBrushShapePicker::OnRightDown(wxMouseEvent& event)
{
	wxMenu menu;
	menu.Append(WxIdOfCommand(CommandOptions), "&Options");
	// PopupMenu returns once the menu has been dismissed, so the selection is applied to the
	// document's brush after that, whether or not an item was chosen. The right click itself does
	// not move the selection.
	PopupMenu(&menu);
	m_model.ApplySelection(DocumentBrush());
	Refresh(false);
	event.Skip();
}

void CBrushShapePicker::OnMotion(wxMouseEvent& event)
{
	const L_String* tip = m_model.GetTipAt(event.GetX(), event.GetY());
	const wxString text = tip != nullptr ? ToWx(*tip) : wxString();
	// Set only on a change, since setting the same tip at every motion would disturb the one on
	// show.
	if (GetToolTipText() != text)
		SetToolTip(text);
	// The window takes the keys while the pointer is over it, so its sliders answer them.
	CWedDoc* document = m_activeDocument();
	wxWindow* focus = FindFocus();
	const bool focusInside = focus != nullptr && wxGetTopLevelParent(focus) == wxGetTopLevelParent(this);
	// The focus is taken only while the application is active and the focus lies outside this
	// top-level window; a slider in it that already has the focus keeps it.
	if (document != nullptr && document->IsApplicationActive() && !focusInside && GetParent() != nullptr)
		GetParent()->SetFocus();
	event.Skip();
}

void CBrushShapePicker::OnOptions(wxCommandEvent&)
{
	RunOptions();
}

void CBrushShapePicker::RunOptions()
{
	CWedDoc* document = m_activeDocument();
	CEditBrush copy;
	if (document == nullptr || !m_model.BeginOptions(copy))
		return;
	if (m_options == nullptr)
		m_options = new CBrushOptionsDialog(wxGetTopLevelParent(this));
	const bool smoothing = BrushOptionsModel::IsSmoothingBrush(document->GetToolMode(), document->GetTerrainSubTool(), document->GetLakeTool());
	const bool accepted = m_options->Edit(copy, smoothing);
	// Called for a cancelled dialog too, with accepted false, so each successful BeginOptions gets
	// its EndOptions.
	m_model.EndOptions(m_options->GetModel().GetBrush(), accepted, &document->GetBrush());
	Refresh(false);
}
