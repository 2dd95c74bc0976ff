// "Camera and Passability Boundaries" (Map > "Camera Boundaries..."), modal: the boundary sets
// with Add, Rename and Delete, "Active Boundary:", the shown set's camera margins and the
// world's passability margins, each with its up-down. It mirrors CameraBoundaryDialogModel,
// which holds every decision.
#pragma once

#include "CameraBoundaryDialogModel.h"

#include <wx/dialog.h>

class CWedDoc;
class UpdateHints;
class wxButton;
class wxChoice;
class wxListBox;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class CCameraBoundaryDialog final : public wxDialog
{
public:
	CCameraBoundaryDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	CameraBoundaryDialogModel& GetModel() { return m_model; }

private:
	void OnNameText(wxCommandEvent& event);
	void OnAdd(wxCommandEvent& event);
	void OnRename(wxCommandEvent& event);
	void OnDelete(wxCommandEvent& event);
	void OnSetChosen(wxCommandEvent& event);
	void OnActiveChosen(wxCommandEvent& event);
	void OnSpin(wxSpinEvent& event);
	void OnMove(wxMoveEvent& event);

	void FillSets();
	void ShowMargins();
	void ShowButtons();
	void Refuse(const char* message);
	void RepaintView();

	CameraBoundaryDialogModel m_model;
	wxTextCtrl* m_name = nullptr;
	wxListBox* m_sets = nullptr;
	wxButton* m_add = nullptr;
	wxButton* m_rename = nullptr;
	wxButton* m_delete = nullptr;
	wxChoice* m_active = nullptr;
	wxTextCtrl* m_edits[CameraBoundaryDialogModel::MarginCount] = {};
	wxSpinButton* m_spins[CameraBoundaryDialogModel::MarginCount] = {};
};

// The frame's "Camera Boundaries..." command.
void RunCameraBoundaryDialog(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
