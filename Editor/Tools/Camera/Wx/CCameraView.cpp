/*
 * Builds the camera panel, which lists planes, points and paths and shows the raster view's
 * camera, and registers it with the plane tool and the boundary dialog. User actions go to the
 * CameraPanelModel, by name for planes, by row for points and by a path and node index for the
 * tree. When the model reports a change, the Fill methods rebuild the rows from it, so rows and
 * model keep the same order where indices are used. The camera belongs to the main frame's view
 * and is looked up afresh on each use, since there may be none. Handlers that change the picture
 * finish with RepaintView.
 */
#include "CCameraView.h"

#include "CCameraBoundaryDialog.h"
#include "CCameraPath.h"
#include "CCameraPathNode.h"
#include "CCameraPathTree.h"
#include "CCameraPlaneTool.h"
#include "CMainFrame.h"
#include "CEditTextDialog.h"
#include "CNumberEdit.h"
#include "CWedDoc.h"
#include "CameraPathDialogs.h"
#include "ListRows.h"
#include "CRasterView.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "TreeRows.h"
#include "ViewCamera.h"
#include "WxCommandIds.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <vector>

namespace
{
// The factory that RegisterCameraTools hands over for the camera-planes mode. The parent window
// owns the panel, as with any wxWidgets child.
CFormView* MakeCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CCameraView(parent, document, hints);
}

}

CCameraView::CCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_model(&document, &hints, this), m_document(&document)
{
	SetName("CameraView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Camera Planes"), 0, wxLEFT | wxTOP, 4);
	// This list is sorted, so its rows do not follow the document's order and planes are addressed
	// by name.
	m_planes = new wxListBox(this, PlaneListId, wxDefaultPosition, wxSize(ListWidth, 100), 0, nullptr, wxLB_EXTENDED | wxLB_SORT);
	m_planes->SetName("CameraPlanes");
	column->Add(m_planes, 1, wxEXPAND | wxALL, 4);

	// The camera points, the read-out of the view's camera and the camera paths.
	column->Add(new wxStaticText(this, 1807, "Camera Waypoint"), 0, wxLEFT, 4);
	// Unlike the planes, the points are not sorted: the handlers pass row numbers straight to the
	// model as point indices.
	m_points = new wxListBox(this, PointListId, wxDefaultPosition, wxSize(ListWidth, 80), 0, nullptr, wxLB_EXTENDED);
	m_points->SetName("CameraPoints");
	column->Add(m_points, 0, wxEXPAND | wxALL, 4);
	const char* groups[2] = {"Camera World Position", "Camera Target Position"};
	for (int group = 0; group < 2; ++group)
	{
		wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this, groups[group]);
		wxStaticText* text = new wxStaticText(box->GetStaticBox(), group == 0 ? EyeTextId : TargetTextId, "", wxDefaultPosition,
			wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
		(group == 0 ? m_eyeText : m_targetText) = text;
		// The read-out changes with every move of the camera; it keeps one width, which holds it whole.
		text->SetMinSize(wxSize(text->GetTextExtent(CameraPanelModel::WidestReadOut).x, -1));
		box->Add(text, 0, wxEXPAND);
		wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
		for (int axis = 0; axis < 3; ++axis)
		{
			// The index runs over eye x, y, z and then target x, y, z, so target y is 1 * 3 + 1 =
			// 4.
			CNumberEdit* edit = new CNumberEdit(box->GetStaticBox(), FirstEditId + group * 3 + axis, wxDefaultPosition, wxSize(50, -1));
			// Read-only while "Update Camera !", which would read them, stays hidden.
			edit->SetEditable(false);
			m_edits[group * 3 + axis] = edit;
			row->Add(edit, 1, wxRIGHT, 2);
		}
		box->Add(row, 0, wxEXPAND);
		column->Add(box, 0, wxEXPAND | wxALL, 4);
	}
	wxButton* place = new wxButton(this, PlacePointId, "Place Camera Point");
	place->SetName("PlaceCameraPoint");
	column->Add(place, 0, wxEXPAND | wxALL, 4);
	wxButton* update = new wxButton(this, UpdateCameraId, "Update Camera !");
	update->Hide();
	update->Disable();
	column->Add(update, 0, wxEXPAND | wxALL, 4);
	column->Add(new wxStaticText(this, 1808, "Camera Paths"), 0, wxLEFT, 4);
	m_tree = new CCameraPathTree(this, PathTreeId, wxDefaultPosition, wxSize(ListWidth, 150));
	m_tree->SetName("CameraPathTree");
	column->Add(m_tree, 2, wxEXPAND | wxALL, 4);
	wxButton* newPath = new wxButton(this, NewPathId, "New Camera Path");
	newPath->SetName("NewCameraPath");
	column->Add(newPath, 0, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_planes->Bind(wxEVT_LISTBOX, &CCameraView::OnPlaneSelection, this);
	m_planes->Bind(wxEVT_KEY_DOWN, &CCameraView::OnPlaneKey, this);
	place->Bind(wxEVT_BUTTON, &CCameraView::OnPlaceCameraPoint, this);
	newPath->Bind(wxEVT_BUTTON, &CCameraView::OnNewCameraPath, this);
	update->Bind(wxEVT_BUTTON, &CCameraView::OnUpdateCamera, this);
	// One handler serves a whole range of menu ids and tells them apart by event id. The commands
	// between these two must therefore keep consecutive ids, here and in the wxEVT_UPDATE_UI
	// binding below.
	Bind(wxEVT_MENU, &CCameraView::OnPathCommand, this, WxIdOfCommand(CommandInsertNodeAtEnd), WxIdOfCommand(CommandNodeProperties));
	m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CCameraView::OnTreeSelection, this);
	m_tree->Bind(wxEVT_KEY_DOWN, &CCameraView::OnTreeKey, this);
	m_tree->SetDoubleClickCallback([this](const wxTreeItemId& item)
		{ OnTreeDoubleClick(item); });
	Bind(wxEVT_UPDATE_UI, &CCameraView::OnPathCommandUI, this, WxIdOfCommand(CommandInsertNodeAtEnd), WxIdOfCommand(CommandNodeProperties));
	m_points->Bind(wxEVT_LISTBOX, &CCameraView::OnPointSelection, this);
	m_points->Bind(wxEVT_LISTBOX_DCLICK, &CCameraView::OnPointDoubleClick, this);
	m_points->Bind(wxEVT_KEY_DOWN, &CCameraView::OnPointKey, this);
	m_points->Bind(wxEVT_RIGHT_DOWN, &CCameraView::OnPointRightClick, this);
	// The model has to build its lists first, because the two Fill calls only copy them into the
	// controls.
	m_model.InitialUpdate();
	FillPlanes();
	FillPointsAndPaths();
	ShowCamera();
}

void CCameraView::OnUpdate(HintReceiver*, uint32_t family, int32_t code)
{
	// The model says whether its lists changed; only then are rows rebuilt, and only those of the
	// family concerned.
	if (m_model.OnUpdate(family, code))
	{
		if (family == CameraPanelModel::HintFamilyCameraPlanes)
			FillPlanes();
		else
			FillPointsAndPaths();
	}
	// The camera read-out is renewed on every hint, whether or not the lists changed.
	ShowCamera();
}

ViewCamera* CCameraView::GetViewCamera() const
{
	// The panel is nested inside the frame, hence the search for the top-level window. The
	// const_cast is there because wxGetTopLevelParent takes a non-const pointer. Callers must
	// expect null.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CCameraView*>(this)));
	return frame != nullptr && frame->GetView() != nullptr ? &frame->GetView()->GetCore().GetCamera() : nullptr;
}

void CCameraView::ShowCamera()
{
	const ViewCamera* camera = GetViewCamera();
	// ReadCamera accepts null, so the panel has something to show even without a view.
	const CameraPanelModel::ReadOut out = CameraPanelModel::ReadCamera(camera != nullptr ? &camera->Get() : nullptr);
	m_eyeText->SetLabel(ToWx(out.eye));
	m_targetText->SetLabel(ToWx(out.target));
	for (int i = 0; i < 6; ++i)
		SetWindowTextFromDouble(double(out.values[i]), m_edits[i]);
}

void CCameraView::FillPointsAndPaths()
{
	wxArrayString names;
	for (const L_String& name : m_model.GetPointNames())
		names.Add(ToWx(name));
	SetListRows(*m_points, names);
	// The points chosen before stay chosen, so that the Properties bar still names one of them.
	std::vector<bool> selected;
	// The selection comes from the points' own flags in the document, matched to the rows by
	// position. The names and this vector must therefore run in the same order.
	for (const auto& point : m_document->GetCameraPoints().GetPoints())
		selected.push_back(point->IsSelected());
	SetListSelections(*m_points, selected);
	// Every row is made anew, so a wxTreeItemId kept from before this call is no longer valid.
	m_tree->DeleteAllItems();
	const wxTreeItemId root = m_tree->AddRoot("Camera Paths");
	// The row chosen before stays chosen, so that the next command goes to it again.
	wxTreeItemId chosen;
	for (size_t p = 0; p < m_model.GetPaths().size(); ++p)
	{
		const CameraPanelModel::PathRow& path = m_model.GetPaths()[p];
		const wxTreeItemId item = m_tree->AppendItem(root, ToWx(path.name));
		const CCameraPath* on = m_model.PathAt(int32_t(p));
		if (on != nullptr && on->selected != 0)
			chosen = item;
		for (size_t n = 0; n < path.nodes.size(); ++n)
		{
			const wxTreeItemId row = m_tree->AppendItem(item, ToWx(path.nodes[n]));
			const CCameraPathNode* node = m_model.NodeAt(int32_t(p), int32_t(n));
			// A later match replaces an earlier one, so a selected node wins over its own selected
			// path.
			if (node != nullptr && node->selected != 0)
				chosen = row;
		}
		m_tree->Expand(item);
	}
	m_tree->Expand(root);
	// SelectItem sends wxEVT_TREE_SEL_CHANGED, so OnTreeSelection runs from here and hands the
	// same row back to the model.
	if (chosen.IsOk())
		m_tree->SelectItem(chosen);
	// The rows show now, not at an idle pass that a busy world may never leave the panel.
	ShowTreeRowsNow(*m_tree);
}

void CCameraView::RowOf(const wxTreeItemId& item, int32_t& path, int32_t& node) const
{
	// Both stay -1 for no item or for the root; a path's row sets only path. The third node under
	// the second path gives path 1 and node 2.
	path = node = -1;
	const wxTreeItemId root = m_tree->GetRootItem();
	if (!item.IsOk() || item == root)
		return;
	const auto indexAmongSiblings = [this](const wxTreeItemId& child)
	{
		// The index is the number of siblings before the item, which equals the model's index
		// because FillPointsAndPaths appends the rows in model order.
		int32_t index = 0;
		for (wxTreeItemId each = m_tree->GetPrevSibling(child); each.IsOk(); each = m_tree->GetPrevSibling(each))
			++index;
		return index;
	};
	const wxTreeItemId parent = m_tree->GetItemParent(item);
	if (parent == root)
	{
		path = indexAmongSiblings(item);
		return;
	}
	path = indexAmongSiblings(parent);
	node = indexAmongSiblings(item);
}

void CCameraView::OnPlaceCameraPoint(wxCommandEvent&)
{
	// Without a view there is no camera to take the point from, and nothing is placed; the refill
	// and the repaint still run.
	if (const ViewCamera* camera = GetViewCamera())
		m_model.PlaceCameraPoint(camera->Get());
	FillPointsAndPaths();
	RepaintView();
}

void CCameraView::OnUpdateCamera(wxCommandEvent&)
{
	// The six edits as typed: eye, then target.
	ViewCamera* camera = GetViewCamera();
	if (camera == nullptr)
		return;
	float values[6] = {};
	for (int i = 0; i < 6; ++i)
		values[i] = float(GetWindowTextAsDouble(m_edits[i]));
	// Place gets both vectors at once, and ShowCamera then writes the camera's resulting values
	// back over the typed ones.
	camera->Place(L_Vector(values[0], values[1], values[2]), L_Vector(values[3], values[4], values[5]));
	ShowCamera();
	RepaintView();
}

void CCameraView::OnNewCameraPath(wxCommandEvent&)
{
	const bool made = m_model.NewCameraPath();
	FillPointsAndPaths();
	// The new path is the last row; a full tree scrolls it into sight.
	const wxTreeItemId last = m_tree->GetLastChild(m_tree->GetRootItem());
	if (made && last.IsOk())
		m_tree->EnsureVisible(last);
	RepaintView();
}

void CCameraView::OnPathCommand(wxCommandEvent& event)
{
	const ViewCamera* camera = GetViewCamera();
	// No command runs without a view's camera, not even the properties dialogs.
	if (camera == nullptr)
		return;
	int32_t path = -1, node = -1;
	RowOf(m_tree->GetSelection(), path, node);
	const int32_t command = CommandOfWxId(event.GetId());
	// The preview and the two dialogs need the window, so they are handled here; the remaining
	// commands go to the model. Path properties pass -1 for the node even when a node's row is
	// selected: row (1, 2) opens the dialog for path 1.
	if (command == CameraPanelModel::CommandPreviewPath)
		StartPreview(path);
	else if (command == CameraPanelModel::CommandPathProperties || command == CameraPanelModel::CommandNodeProperties)
		RunPropertiesDialog(path, command == CameraPanelModel::CommandNodeProperties ? node : -1);
	else if (m_model.RunCommand(command, path, node, camera->Get()))
		FillPointsAndPaths();
	RepaintView();
}

bool CCameraView::StartPreview(int32_t path)
{
	const CCameraPath* on = m_model.PathAt(path);
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// False tells OnTreeDoubleClick to fall back to a camera jump; the menu command ignores the
	// result.
	if (on == nullptr || frame == nullptr || frame->GetView() == nullptr)
		return false;
	return frame->GetView()->GetCore().StartCameraPathPreview(*on);
}

void CCameraView::RunPropertiesDialog(int32_t path, int32_t node)
{
	CCameraPath* on = m_model.PathAt(path);
	CCameraPathNode* at = m_model.NodeAt(path, node);
	// A node of -1 asks for the path's dialog. A node index that finds no node ends here, so that
	// a stale row does not open the path's dialog instead.
	if (on == nullptr || (node >= 0 && at == nullptr))
		return;
	CScriptNameRegistry* names = &m_document->GetScriptNames();
	bool changed = false;
	if (at == nullptr)
	{
		CameraPathPropertiesModel::Outcome outcome;
		// The model is told only when the dialog returns true. It gets the name and the changed
		// flag separately and decides whether the rows need rebuilding.
		if (RunCameraPathPropertiesDialog(this, names, *on, outcome))
			changed = m_model.AfterPropertiesDialog(path, -1, outcome.name, outcome.propertiesChanged);
	}
	else
	{
		ControlPointPropertiesModel::Outcome outcome;
		// The callback lets the dialog have the view redrawn while it is still open.
		if (RunControlPointPropertiesDialog(
				this, names, *on, *at, [this]
				{ RepaintView(); },
				outcome))
			changed = m_model.AfterPropertiesDialog(path, node, outcome.name, outcome.ValuesChanged());
	}
	if (changed)
		FillPointsAndPaths();
}

void CCameraView::OnTreeSelection(wxTreeEvent& event)
{
	int32_t path = -1, node = -1;
	RowOf(event.GetItem(), path, node);
	// This also runs for the selection FillPointsAndPaths sets, so it must not refill the tree, or
	// the two would call each other without end.
	m_model.SelectInTree(path, node);
	RepaintView();
}

void CCameraView::OnTreeKey(wxKeyEvent& event)
{
	if (event.GetKeyCode() != WXK_DELETE)
	{
		// Other keys are passed on, or the tree would lose its own keyboard navigation.
		event.Skip();
		return;
	}
	int32_t path = -1, node = -1;
	RowOf(m_tree->GetSelection(), path, node);
	if (m_model.DeleteRow(path, node))
		FillPointsAndPaths();
	RepaintView();
}

void CCameraView::OnTreeDoubleClick(const wxTreeItemId& item)
{
	int32_t path = -1, node = -1;
	RowOf(item, path, node);
	// A path of two nodes or more is flown while the world animates; otherwise the camera jumps.
	const CCameraPath* on = m_model.PathAt(path);
	// A path's row with two or more nodes starts the preview; if that fails, the code goes on to
	// the jump. A node's row, or a path with one node, goes straight to the jump.
	if (node < 0 && on != nullptr && on->nodes.size() > 1 && StartPreview(path))
		return;
	ViewCamera* camera = GetViewCamera();
	L_Vector eye, target;
	if (camera == nullptr || !m_model.JumpFor(path, node, eye, target))
		return;
	camera->Place(eye, target);
	ShowCamera();
	RepaintView();
}

void CCameraView::OnPathCommandUI(wxUpdateUIEvent& event)
{
	// The tree's popups are fixed menus; what the row's popup leaves out is greyed out.
	int32_t path = -1, node = -1;
	RowOf(m_tree->GetSelection(), path, node);
	// The same path and node indices are used here as in OnPathCommand, so a menu item is judged
	// for the row it would act on.
	event.Enable(m_model.Offers(CommandOfWxId(event.GetId()), path, node));
}

void CCameraView::OnPointSelection(wxCommandEvent&)
{
	wxArrayInt selections;
	m_points->GetSelections(selections);
	// The model gets the complete selection each time, not the row that changed; an empty list
	// means that no point is selected.
	m_model.SelectPoints(std::vector<int32_t>(selections.begin(), selections.end()));
	RepaintView();
}

void CCameraView::OnPointDoubleClick(wxCommandEvent& event)
{
	const int row = event.GetSelection();
	ViewCamera* camera = GetViewCamera();
	L_Vector eye, target;
	// PointCamera comes last, as it needs a valid row and fills eye and target; when it fails,
	// camera and selection stay as they were.
	if (row == wxNOT_FOUND || camera == nullptr || !m_model.PointCamera(row, eye, target))
		return;
	camera->Place(eye, target);
	ShowCamera();
	// The point double-clicked is the one chosen now.
	m_points->DeselectAll();
	// The list allows several selected rows, and SetSelection alone would add to them, hence the
	// DeselectAll before it. Neither call sends an event, so the model is told directly.
	m_points->SetSelection(row);
	m_model.SelectPoints({row});
	RepaintView();
}

void CCameraView::OnPointKey(wxKeyEvent& event)
{
	if (event.GetKeyCode() != WXK_DELETE)
	{
		event.Skip();
		return;
	}
	if (m_model.DeleteSelectedPoints())
		FillPointsAndPaths();
	RepaintView();
}

void CCameraView::OnPointRightClick(wxMouseEvent& event)
{
	// The row under the cursor is renamed, whatever rows are selected; a click below the last row
	// does nothing.
	const int row = m_points->HitTest(event.GetPosition());
	if (row == wxNOT_FOUND)
		return;
	// The model runs the renaming and calls back for its windows: the first function asks for the
	// text, the second shows a refusal.
	const bool renamed = m_model.RenamePoint(
		row,
		[this](const L_String& prompt, L_String& text)
		{
			CEditTextDialog dialog(this);
			return dialog.Run(prompt, text);
		},
		[this](const L_String& refusal)
		{ wxMessageBox(ToWx(refusal), "TovaraEditor", wxOK | wxICON_WARNING, this); });
	if (renamed)
		FillPointsAndPaths();
}

void CCameraView::FillPlanes()
{
	// Clearing drops the list's selection too, and it is not restored here as it is for the
	// points.
	m_planes->Clear();
	for (const L_String& name : m_model.GetPlaneNames())
		m_planes->Append(ToWx(name));
}

void CCameraView::RepaintView()
{
	// The top-level window is searched for because the panel is not the frame's dialog but a
	// window inside it.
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
	// Planes can share a name, and the model marks all that carry it: with planes 0, 1, 0, 0, 2,
	// choosing "Camera Plane 0" marks the first, third and fourth.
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
	// A name goes in once per selected row, so the count matters. With planes 0, 1, 0, 0, 2 and
	// two rows "Camera Plane 0" selected, the first two planes of that name go and 1, 0, 2 remain.
	for (int n : selections)
		names.push_back(FromWx(m_planes->GetString(unsigned(n))));
	// An empty selection makes DeletePlanes return false, and the list is left as it is.
	if (m_model.DeletePlanes(names))
		FillPlanes();
	RepaintView();
}

void RegisterCameraTools()
{
	// The tool, its panel and the menu's dialog become reachable through these registrations, so
	// this has to run before their commands are used.
	RegisterCameraPlaneTool();
	RegisterToolPanel(CommandModeCameraPlanes, &MakeCameraView);
	RegisterToolDialog(CommandCameraBoundaries, &RunCameraBoundaryDialog);
}
