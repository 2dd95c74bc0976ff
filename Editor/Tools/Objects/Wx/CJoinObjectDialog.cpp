/*
 * Builds the dialog's controls and passes each event to JoinObjectModel, which holds the real
 * state. Handlers follow one pattern: hand the chosen rows to the model, then call ShowAttached to
 * rebuild the attached list from it. Apply, OK and moving the dialog also repaint the main view.
 */
#include "CJoinObjectDialog.h"

#include "CMainFrame.h"
#include "CPlaceableCatalog.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

namespace
{
// Returns row numbers, not texts; the model interprets them as positions in its own lists.
std::vector<int32_t> SelectedRows(const wxListBox& list)
{
	wxArrayInt rows;
	list.GetSelections(rows);
	return std::vector<int32_t>(rows.begin(), rows.end());
}

void RepaintView(wxWindow* window)
{
	// The search starts from the dialog's parent, because a dialog is itself a top-level window
	// and would be found instead of the frame. With another kind of frame, or no view, nothing is
	// repainted.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(window->GetParent()));
	if (frame != nullptr && frame->GetView() != nullptr)
	{
		frame->GetView()->InvalidateView();
		frame->GetView()->Refresh(false);
	}
}
} // namespace

CJoinObjectDialog::CJoinObjectDialog(wxWindow* parent, CWedDoc& document)
	: wxDialog(parent, wxID_ANY, "Join Object"), m_document(document), m_model(document)
{
	SetName("JoinObjectDialog");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	wxBoxSizer* lists = new wxBoxSizer(wxHORIZONTAL);
	// Creates a labelled list, stores it through the reference, and returns its sizer so the
	// caller can put a button under the list.
	const auto listColumn = [&](const char* label, int id, long style, wxListBox*& list)
	{
		wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
		box->Add(new wxStaticText(this, wxID_ANY, label), 0, wxBOTTOM, 2);
		list = new wxListBox(this, id, wxDefaultPosition, wxSize(170, 160), 0, nullptr, style);
		box->Add(list, 1, wxEXPAND);
		lists->Add(box, 1, wxEXPAND | wxALL, 4);
		return box;
	};
	listColumn("Select the joint to attach to:", JointListId, wxLB_SINGLE, m_joints);
	wxBoxSizer* types = listColumn("Select the object to attach to this joint:", TypeListId, wxLB_EXTENDED, m_types);
	wxButton* add = new wxButton(this, AddId, "Add ->");
	types->Add(add, 0, wxEXPAND | wxTOP, 4);
	wxBoxSizer* attached = listColumn("Attached objects:", AttachedListId, wxLB_EXTENDED, m_attached);
	wxButton* remove = new wxButton(this, RemoveId, "<- Remove");
	attached->Add(remove, 0, wxEXPAND | wxTOP, 4);
	column->Add(lists, 1, wxEXPAND);
	wxBoxSizer* memberJoint = new wxBoxSizer(wxHORIZONTAL);
	memberJoint->Add(new wxStaticText(this, wxID_ANY, "Select the joint to attach to this object:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	wxChoice* memberJoints = new wxChoice(this, MemberJointId);
	memberJoints->Disable(); // the member always joins by its origin
	memberJoint->Add(memberJoints, 1);
	column->Add(memberJoint, 0, wxEXPAND | wxALL, 4);
	wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
	wxButton* apply = new wxButton(this, ApplyId, "Apply");
	buttons->Add(apply, 0, wxRIGHT, 4);
	buttons->Add(new wxButton(this, wxID_OK, "OK"));
	column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
	SetSizerAndFit(column);

	// Rows are added in the model's order, so a row number can be passed to ChooseJoint as it is.
	for (const JoinObjectModel::Joint& joint : m_model.GetJoints())
		m_joints->Append(ToWx(joint.name));
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	for (const int32_t type : m_model.GetTypes())
		if (const CPlaceableType* record = catalog.GetTypeRecord(PlaceableObject, type))
			m_types->Append(ToWx(record->name));
	// Both lists start disabled: until a joint is chosen there is nothing to attach to.
	m_types->Disable();
	m_attached->Disable();

	m_joints->Bind(wxEVT_LISTBOX, &CJoinObjectDialog::OnJointChosen, this);
	add->Bind(wxEVT_BUTTON, &CJoinObjectDialog::OnAdd, this);
	remove->Bind(wxEVT_BUTTON, &CJoinObjectDialog::OnRemove, this);
	apply->Bind(wxEVT_BUTTON, &CJoinObjectDialog::OnApply, this);
	// This handler takes the place of the dialog's standard OK handling, so OnOk has to end the
	// modal loop itself.
	Bind(wxEVT_BUTTON, &CJoinObjectDialog::OnOk, this, wxID_OK);
	Bind(wxEVT_MOVE, &CJoinObjectDialog::OnMoved, this);
	CentreOnParent();
}

void CJoinObjectDialog::ShowAttached()
{
	// The list is refilled from scratch, which also drops its row selection, so no row number from
	// before a change can be used after it.
	m_attached->Clear();
	for (const JoinObjectModel::Attached& entry : m_model.GetAttached())
		m_attached->Append(ToWx(entry.text));
	m_types->Enable(m_model.AreListsEnabled());
	m_attached->Enable(m_model.AreListsEnabled());
}

void CJoinObjectDialog::OnJointChosen(wxCommandEvent&)
{
	m_model.ChooseJoint(m_joints->GetSelection());
	ShowAttached();
}

void CJoinObjectDialog::OnAdd(wxCommandEvent&)
{
	// Additions only wait in the model and show in the list; Apply or OK carries them out.
	m_model.Add(SelectedRows(*m_types));
	ShowAttached();
}

void CJoinObjectDialog::OnRemove(wxCommandEvent&)
{
	m_model.Remove(SelectedRows(*m_attached));
	ShowAttached();
}

void CJoinObjectDialog::OnApply(wxCommandEvent&)
{
	m_model.Apply();
	// The list is read again because waiting entries may now have become members.
	ShowAttached();
	RepaintView(this);
}

void CJoinObjectDialog::OnOk(wxCommandEvent&)
{
	// The model finishes before the view is repainted and the modal loop ends, so the view shows
	// the final result.
	m_model.Ok();
	RepaintView(this);
	EndModal(wxID_OK);
}

void CJoinObjectDialog::OnMoved(wxMoveEvent& event)
{
	// Moving the dialog uncovers parts of the view beneath it.
	RepaintView(this);
	// Lets the default handling of the move go on.
	event.Skip();
}
