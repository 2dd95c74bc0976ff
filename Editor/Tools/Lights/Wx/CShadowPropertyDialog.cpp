/*
 * Runs the shadow dialog and the command that clears shadows, both reached through
 * RegisterShadowCommands. In the dialog the smoothing level lives in ShadowDialogModel and is
 * stepped by OnArrows, while the colour stays in its control until OnStart hands it over. OnStart
 * asks for confirmation, starts the calculation and closes the dialog.
 */
#include "CShadowPropertyDialog.h"

#include "CMainFrame.h"
#include "CRasterView.h"
#include "ColourSwatches.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "UpdateHints.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// The colour as the chooser holds it, 0x00BBGGRR.
uint32_t ColourReferenceOf(L_Color color)
{
	// Red 16, green 32, blue 48 give 0x302010; alpha is lost.
	return color.GetRed() | color.GetGreen() << 8 | color.GetBlue() << 16;
}

// The way back from ColourReferenceOf; alpha always comes out as 255.
L_Color ColorOf(uint32_t reference)
{
	return L_Color(int(reference & 0xFF), int((reference >> 8) & 0xFF), int((reference >> 16) & 0xFF), 255);
}

void RepaintView(wxWindow* window)
{
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(window));
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

// The result of ShowModal is not needed, since OnStart has done the work before the dialog closes.
void RunShadowDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	CShadowPropertyDialog dialog(parent, document, hints);
	dialog.ShowModal();
}

// Registered like a dialog but opens none; the unnamed parameter is there for the common
// signature. The view is repainted only if ClearTerrainShadows returns true.
void RunClearShadows(wxWindow* parent, CWedDoc& document, UpdateHints&)
{
	if (ClearTerrainShadows(document))
		RepaintView(parent);
}
}

CShadowPropertyDialog::CShadowPropertyDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: wxDialog(parent, wxID_ANY, "Terrain shadow calculation"), m_document(document), m_hints(hints), m_model(&document)
{
	SetName("ShadowPropertyDialog");
	wxStaticBoxSizer* properties = new wxStaticBoxSizer(wxVERTICAL, this, "Properties");
	wxWindow* box = properties->GetStaticBox();
	wxFlexGridSizer* grid = new wxFlexGridSizer(3, 4, 4);
	grid->Add(new wxStaticText(box, wxID_ANY, "Shadow color :"), 0, wxALIGN_CENTER_VERTICAL);
	m_color = new L_MFC_ColorStatic(box, ColorId);
	m_color->SetName("ShadowColor");
	m_color->SetColour(ColourReferenceOf(m_model.GetColor()));
	grid->Add(m_color);
	// Fills the third column, which only the smoothing row uses.
	grid->AddSpacer(0);
	grid->Add(new wxStaticText(box, wxID_ANY, "Smoothing level :"), 0, wxALIGN_CENTER_VERTICAL);
	m_level = new wxTextCtrl(box, LevelTextId, "");
	m_level->SetName("SmoothingLevel");
	m_level->Disable();
	grid->Add(m_level);
	m_arrows = new wxSpinButton(box, LevelArrowsId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
	m_arrows->SetName("SmoothingArrows");
	// Zero lies in the middle of the range, so there is room to step either way on every click.
	m_arrows->SetRange(-1000, 1000);
	m_arrows->SetValue(0);
	grid->Add(m_arrows);
	properties->Add(grid, 0, wxALL, 4);
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(properties, 0, wxEXPAND | wxALL, 8);
	wxButton* start = new wxButton(this, StartButtonId, "Start calculation");
	column->Add(start, 0, wxALIGN_CENTER | wxALL, 8);
	SetSizerAndFit(column);
	Centre();

	m_arrows->Bind(wxEVT_SPIN_UP, &CShadowPropertyDialog::OnArrows, this);
	m_arrows->Bind(wxEVT_SPIN_DOWN, &CShadowPropertyDialog::OnArrows, this);
	start->Bind(wxEVT_BUTTON, &CShadowPropertyDialog::OnStart, this);
	Bind(wxEVT_MOVE, &CShadowPropertyDialog::OnMove, this);
	ShowLevel();
}

void CShadowPropertyDialog::ShowLevel()
{
	m_level->ChangeValue(wxString::Format("%u", m_model.GetSmoothing()));
}

void CShadowPropertyDialog::OnArrows(wxSpinEvent& event)
{
	// The arrows never move by themselves: the level is the model's.
	m_model.StepSmoothing(event.GetEventType() == wxEVT_SPIN_UP ? -1 : 1);
	// Back to zero, and the veto below keeps the button from taking the new value, so it never
	// reaches an end of its range. The up arrow steps the model by -1, the down arrow by 1.
	m_arrows->SetValue(0);
	ShowLevel();
	event.Veto();
}

void CShadowPropertyDialog::OnStart(wxCommandEvent&)
{
	// Any answer but Yes leaves the dialog open and the model untouched.
	const bool confirmed = wxMessageBox(WideToWx(ShadowDialogModel::Warning), "", wxYES_NO | wxICON_QUESTION, this) == wxYES;
	if (!confirmed)
		return;
	// Shows the busy cursor until the function returns.
	wxBusyCursor wait;
	// Must precede Start, because the model has not yet heard of a colour picked in the dialog.
	m_model.SetColor(ColorOf(m_color->GetColour()));
	if (m_model.Start(true))
	{
		RepaintView(this);
	}
	// Closes whatever Start returned; its result decides only the repaint.
	EndModal(wxID_OK);
}

// Repaints the view as the dialog is moved across it; Skip leaves the move to wxWidgets as well.
void CShadowPropertyDialog::OnMove(wxMoveEvent& event)
{
	event.Skip();
	RepaintView(this);
}

void RegisterShadowCommands()
{
	RegisterToolDialog(CommandCalculateShadows, &RunShadowDialog);
	RegisterToolDialog(CommandClearShadows, &RunClearShadows);
}
