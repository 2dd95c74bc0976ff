// The modal "Join Object" dialog: the selected object's joints (and "Origin"), the joinable
// object types, and the members at the chosen joint with the additions waiting for "Apply".
// JoinObjectModel decides everything; the dialog lists what it holds.
#pragma once

#include "JoinObjectModel.h"

#include <wx/dialog.h>

class CWedDoc;
class wxButton;
class wxListBox;

class CJoinObjectDialog final : public wxDialog
{
public:
	static constexpr int JointListId = 1687;
	static constexpr int TypeListId = 1686;
	static constexpr int AttachedListId = 1728;
	static constexpr int AddId = 1012;
	static constexpr int RemoveId = 1731;
	static constexpr int ApplyId = 1730;
	static constexpr int MemberJointId = 1620;

	CJoinObjectDialog(wxWindow* parent, CWedDoc& document);
	JoinObjectModel& GetModel() { return m_model; }

private:
	void ShowAttached();
	void OnJointChosen(wxCommandEvent& event);
	void OnAdd(wxCommandEvent& event);
	void OnRemove(wxCommandEvent& event);
	void OnApply(wxCommandEvent& event);
	void OnOk(wxCommandEvent& event);
	void OnMoved(wxMoveEvent& event);

	CWedDoc& m_document;
	JoinObjectModel m_model;
	wxListBox* m_joints = nullptr;
	wxListBox* m_types = nullptr;
	wxListBox* m_attached = nullptr;
};
