#include "CCameraView.h"

#include "CCameraBoundaryDialog.h"
#include "CCameraPlaneTool.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "WxText.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <vector>

namespace
{
wxWindow* MakeCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CCameraView(parent, document, hints);
}

}

CCameraView::CCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: wxPanel(parent, wxID_ANY), m_model(&document, &hints, this)
{
	SetName("CameraView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Camera Planes"), 0, wxLEFT | wxTOP, 4);
	m_planes = new wxListBox(this, PlaneListId, wxDefaultPosition, wxSize(-1, 200), 0, nullptr, wxLB_EXTENDED | wxLB_SORT);
	m_planes->SetName("CameraPlanes");
	column->Add(m_planes, 1, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_planes->Bind(wxEVT_LISTBOX, &CCameraView::OnPlaneSelection, this);
	m_planes->Bind(wxEVT_KEY_DOWN, &CCameraView::OnPlaneKey, this);
	m_model.InitialUpdate();
	FillPlanes();
}

void CCameraView::OnUpdate(HintReceiver*, uint32_t family, int32_t code)
{
	if (m_model.OnUpdate(family, code))
		FillPlanes();
}

void CCameraView::FillPlanes()
{
	m_planes->Clear();
	for (const L_String& name : m_model.GetPlaneNames())
		m_planes->Append(ToWx(name));
}

void CCameraView::RepaintView()
{
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	if (frame != nullptr && frame->GetView() != nullptr)
	{
		frame->GetView()->GetCore().MarkDirty();
		frame->GetView()->Refresh(false);
	}
}

void CCameraView::OnPlaneSelection(wxCommandEvent& event)
{
	// The entry the click focused names the planes to mark.
	const int n = event.GetSelection();
	if (n == wxNOT_FOUND)
		return;
	m_model.SelectPlane(FromWx(m_planes->GetString(unsigned(n))));
	RepaintView();
}

void CCameraView::OnPlaneKey(wxKeyEvent& event)
{
	if (event.GetKeyCode() != WXK_DELETE)
	{
		event.Skip();
		return;
	}
	wxArrayInt selections;
	m_planes->GetSelections(selections);
	std::vector<L_String> names;
	for (int n : selections)
		names.push_back(FromWx(m_planes->GetString(unsigned(n))));
	if (m_model.DeletePlanes(names))
		FillPlanes();
	RepaintView();
}

void RegisterCameraTools()
{
	RegisterCameraPlaneTool();
	RegisterToolPanel(CommandModeCameraPlanes, &MakeCameraView);
	RegisterToolDialog(CommandCameraBoundaries, &RunCameraBoundaryDialog);
}
