/*
 * Lays out a modal dialog over a CameraBoundaryDialogModel and turns control events into calls on
 * that model. The constructor builds the controls, binds the handlers, opens the model and only
 * then fills the controls from it. After an action the handlers read the model again through
 * FillSets, ShowMargins and ShowButtons, so what is on screen comes from the model and not from
 * the event. Sets travel between the lists and the model by id, since both lists sort their rows.
 * Actions that can change what the raster view draws end in RepaintView.
 */
#include "CCameraBoundaryDialog.h"

#include "CMainFrame.h"
#include "CRasterView.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
using M = CameraBoundaryDialogModel;

constexpr int NameEditId = 1694;
constexpr int SetListId = 1305;
constexpr int AddId = 1012;
constexpr int RenameId = 1013;
constexpr int DeleteId = 1014;
constexpr int ActiveId = 1727;
constexpr int FirstEditId = 1610; // 1610 to 1621, the up-downs 1614 to 1625 skip the edits' four
constexpr int CameraSpinId = 1614;
constexpr int PassabilitySpinId = 1622;

// The list's and the drop-down's entry that carries the id, or wxNOT_FOUND.
template <typename Items>
int IndexOfId(const Items* items, uint32_t id)
{
	// The id sits in the client data as a pointer-sized integer, put there by FillSets. Both lists
	// sort their rows, so a row number says nothing about the set's place in GetSets.
	for (unsigned n = 0; n < items->GetCount(); ++n)
		if (uint32_t(reinterpret_cast<wxUIntPtr>(items->GetClientData(n))) == id)
			return int(n);
	return wxNOT_FOUND;
}

template <typename Items>
uint32_t IdAt(const Items* items, int n)
{
	// The row must exist: the handlers rule out wxNOT_FOUND first, since the cast to unsigned
	// would turn -1 into a huge index.
	return uint32_t(reinterpret_cast<wxUIntPtr>(items->GetClientData(unsigned(n))));
}

// Both arrays are indexed by M::Margin: 0 to 3 are the camera's sides, 4 to 7 the passability
// sides.
const char* const MarginLabels[M::MarginCount] = {"Left", "Right", "Top", "Bottom", "Left", "Right", "Top", "Bottom"};
const char* const MarginNames[M::MarginCount] = {"CameraLeft", "CameraRight", "CameraTop", "CameraBottom", "PassabilityLeft",
	"PassabilityRight", "PassabilityTop", "PassabilityBottom"};
}

CCameraBoundaryDialog::CCameraBoundaryDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: wxDialog(parent, wxID_ANY, "Camera and Passability Boundaries"), m_model(&document, &hints)
{
	SetName("CameraBoundaryDialog");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	m_name = new wxTextCtrl(this, NameEditId);
	m_name->SetName("BoundaryName");
	column->Add(m_name, 0, wxEXPAND | wxALL, 4);
	wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
	m_sets = new wxListBox(this, SetListId, wxDefaultPosition, wxSize(200, 120), 0, nullptr, wxLB_SINGLE | wxLB_SORT);
	m_sets->SetName("BoundarySets");
	row->Add(m_sets, 1, wxEXPAND | wxALL, 4);
	wxBoxSizer* buttons = new wxBoxSizer(wxVERTICAL);
	m_add = new wxButton(this, AddId, "Add");
	m_rename = new wxButton(this, RenameId, "Rename");
	m_delete = new wxButton(this, DeleteId, "Delete");
	for (wxButton* button : {m_add, m_rename, m_delete})
	{
		button->SetName(button->GetLabel());
		buttons->Add(button, 0, wxALL, 2);
	}
	row->Add(buttons, 0);
	column->Add(row, 0, wxEXPAND);
	wxBoxSizer* active = new wxBoxSizer(wxHORIZONTAL);
	active->Add(new wxStaticText(this, wxID_ANY, "Active Boundary:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
	m_active = new wxChoice(this, ActiveId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
	m_active->SetName("ActiveBoundary");
	active->Add(m_active, 1, wxALL, 4);
	column->Add(active, 0, wxEXPAND);

	for (int group = 0; group < 2; ++group)
	{
		wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this, group == 0 ? "Camera Boundaries" : "Passability Boundary");
		wxFlexGridSizer* grid = new wxFlexGridSizer(3, 2, 4);
		for (uint32_t side = 0; side < 4; ++side)
		{
			// Group 1, side 2 gives 1 * 4 + 2 = 6, the passability top.
			const uint32_t margin = uint32_t(group) * 4 + side;
			grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, MarginLabels[margin]), 0, wxALIGN_CENTER_VERTICAL);
			m_edits[margin] = new wxTextCtrl(box->GetStaticBox(), FirstEditId + int(margin), "", wxDefaultPosition, wxDefaultSize,
				wxTE_READONLY);
			m_edits[margin]->SetName(MarginNames[margin]);
			grid->Add(m_edits[margin], 1, wxEXPAND);
			const int spinId = (group == 0 ? CameraSpinId : PassabilitySpinId) + int(side);
			m_spins[margin] = new wxSpinButton(box->GetStaticBox(), spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
			m_spins[margin]->SetName(wxString(MarginNames[margin]) + "UpDown");
			m_spins[margin]->Bind(wxEVT_SPIN, &CCameraBoundaryDialog::OnSpin, this);
			grid->Add(m_spins[margin]);
		}
		box->Add(grid, 0, wxALL, 4);
		column->Add(box, 0, wxEXPAND | wxALL, 4);
	}
	column->Add(CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 4);
	SetSizerAndFit(column);

	m_name->Bind(wxEVT_TEXT, &CCameraBoundaryDialog::OnNameText, this);
	m_add->Bind(wxEVT_BUTTON, &CCameraBoundaryDialog::OnAdd, this);
	m_rename->Bind(wxEVT_BUTTON, &CCameraBoundaryDialog::OnRename, this);
	m_delete->Bind(wxEVT_BUTTON, &CCameraBoundaryDialog::OnDelete, this);
	m_sets->Bind(wxEVT_LISTBOX, &CCameraBoundaryDialog::OnSetChosen, this);
	m_active->Bind(wxEVT_CHOICE, &CCameraBoundaryDialog::OnActiveChosen, this);
	Bind(wxEVT_MOVE, &CCameraBoundaryDialog::OnMove, this);

	// If the model does not open, the name, both lists and the up-downs are disabled and stay
	// unfilled; the three buttons still take their state from the model.
	const bool open = m_model.Open();
	for (wxWindow* window : std::initializer_list<wxWindow*>{m_name, m_sets, m_active})
		window->Enable(open);
	for (uint32_t margin = 0; margin < M::MarginCount; ++margin)
		m_spins[margin]->Enable(open);
	if (open)
	{
		FillSets();
		ShowMargins();
	}
	ShowButtons();
	CentreOnParent();
}

void CCameraBoundaryDialog::FillSets()
{
	m_sets->Clear();
	m_active->Clear();
	for (const M::Entry& entry : m_model.GetSets())
	{
		// The id itself is stored as the pointer's value. Nothing is allocated, so clearing the
		// lists leaves nothing to free.
		void* id = reinterpret_cast<void*>(wxUIntPtr(entry.id));
		m_sets->Append(ToWx(entry.name), id);
		m_active->Append(ToWx(entry.name), id);
	}
	// An id found in no row gives wxNOT_FOUND, which leaves the list without a selection.
	// Selecting from code sends no event, so OnSetChosen and OnActiveChosen do not run here.
	m_sets->SetSelection(IndexOfId(m_sets, m_model.GetCurrentId()));
	m_active->SetSelection(IndexOfId(m_active, m_model.GetActiveId()));
}

void CCameraBoundaryDialog::ShowMargins()
{
	for (uint32_t margin = 0; margin < M::MarginCount; ++margin)
	{
		const M::Margin which = M::Margin(margin);
		m_edits[margin]->ChangeValue(ToWx(m_model.GetMarginText(which)));
		// The range goes in before the value, because a position beyond the old maximum might not
		// be accepted.
		m_spins[margin]->SetRange(0, m_model.GetLimit(which));
		m_spins[margin]->SetValue(m_model.GetPosition(which));
	}
}

void CCameraBoundaryDialog::ShowButtons()
{
	m_add->Enable(m_model.IsAddEnabled());
	m_rename->Enable(m_model.IsRenameEnabled());
	m_delete->Enable(m_model.IsDeleteEnabled());
}

void CCameraBoundaryDialog::Refuse(const char* message)
{
	wxMessageBox(message, M::ErrorCaption, wxOK | wxICON_WARNING, this);
}

void CCameraBoundaryDialog::RepaintView()
{
	// With another kind of parent, or while the frame has no view, the call does nothing.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParent());
	if (frame != nullptr && frame->GetView() != nullptr)
	{
		frame->GetView()->GetCore().MarkDirty();
		frame->GetView()->Refresh(false);
	}
}

void CCameraBoundaryDialog::OnNameText(wxCommandEvent&)
{
	m_model.SetNameText(FromWx(m_name->GetValue()));
	ShowButtons();
}

void CCameraBoundaryDialog::OnAdd(wxCommandEvent&)
{
	// Add returns a message when it refuses and null when it succeeds. A refusal leaves the typed
	// name and the lists as they are, so the user can correct the name and try again.
	if (const char* refusal = m_model.Add())
	{
		Refuse(refusal);
		return;
	}
	// ChangeValue sends no wxEVT_TEXT, so OnNameText does not run for the emptied field.
	m_name->ChangeValue("");
	FillSets();
	ShowMargins();
	ShowButtons();
	RepaintView();
}

void CCameraBoundaryDialog::OnRename(wxCommandEvent&)
{
	if (const char* refusal = m_model.Rename())
	{
		Refuse(refusal);
		return;
	}
	// The field takes the name as the model holds it after the rename. The lists are refilled
	// because a new name can sort to another row; the margins are left alone.
	m_name->ChangeValue(ToWx(m_model.GetNameText()));
	FillSets();
	ShowButtons();
}

void CCameraBoundaryDialog::OnDelete(wxCommandEvent&)
{
	m_model.Delete();
	FillSets();
	// The set shown may be another one after the deletion, so its margins are read anew.
	ShowMargins();
	ShowButtons();
	RepaintView();
}

void CCameraBoundaryDialog::OnSetChosen(wxCommandEvent& event)
{
	if (event.GetSelection() == wxNOT_FOUND)
		return;
	m_model.SelectSet(IdAt(m_sets, event.GetSelection()));
	ShowMargins();
	ShowButtons();
}

void CCameraBoundaryDialog::OnActiveChosen(wxCommandEvent& event)
{
	if (event.GetSelection() == wxNOT_FOUND)
		return;
	m_model.ChooseActive(IdAt(m_active, event.GetSelection()));
	RepaintView();
}

void CCameraBoundaryDialog::OnSpin(wxSpinEvent& event)
{
	for (uint32_t margin = 0; margin < M::MarginCount; ++margin)
		if (event.GetEventObject() == m_spins[margin])
		{
			// The model decides on the new position. If it accepts, only this margin's text is
			// renewed; if not, the up-down has already moved and is put back to the model's
			// position.
			if (m_model.MoveUpDown(M::Margin(margin), event.GetPosition()))
			{
				m_edits[margin]->ChangeValue(ToWx(m_model.GetMarginText(M::Margin(margin))));
				RepaintView();
			}
			else
				m_spins[margin]->SetValue(m_model.GetPosition(M::Margin(margin)));
		}
}

void CCameraBoundaryDialog::OnMove(wxMoveEvent& event)
{
	RepaintView();
	event.Skip();
}

void RunCameraBoundaryDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	// ShowModal returns once the dialog is closed, so the dialog can live on the stack. Its result
	// is not used, as the dialog has no Cancel button to tell apart from OK.
	CCameraBoundaryDialog dialog(parent, document, hints);
	dialog.ShowModal();
}
