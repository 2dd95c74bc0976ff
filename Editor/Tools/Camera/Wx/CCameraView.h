// The camera tool's panel in the frame's left column (F8), "Camera Panel": the list of the
// world's camera planes, sorted by name, with selection and the Delete key; the read-out of the
// view's camera (read-only while "Update Camera !" stays hidden); the camera points with "Place
// Camera Point"; and the tree of camera paths with their popups and "New Camera Path". It
// mirrors CameraPanelModel, which holds every decision.
#pragma once

#include "CameraPanelModel.h"
#include "CFormView.h"
#include "UpdateHints.h"

#include <wx/treebase.h>

class CCameraPathTree;
class CWedDoc;
class L_Camera;
class ViewCamera;
class wxKeyEvent;
class wxListBox;
class wxMouseEvent;
class wxStaticText;
class wxTreeEvent;
class wxUpdateUIEvent;

class CCameraView final : public CFormView, public HintReceiver
{
public:
	static constexpr int PlaneListId = 1686;
	static constexpr int PointListId = 1370;
	static constexpr int PathTreeId = 1413;
	static constexpr int EyeTextId = 1331;
	static constexpr int TargetTextId = 1334;
	static constexpr int FirstEditId = 1293; // eye x, y, z, then target x, y, z
	static constexpr int PlacePointId = 1012;
	static constexpr int NewPathId = 1414;
	static constexpr int UpdateCameraId = 1336;

	CCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: family 43 refills the plane list.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	CameraPanelModel& GetModel() { return m_model; }

private:
	void OnPlaneSelection(wxCommandEvent& event);
	void OnPlaneKey(wxKeyEvent& event);
	void FillPlanes();
	void FillPointsAndPaths();
	void ShowCamera();
	void RepaintView();
	ViewCamera* GetViewCamera() const;
	// The tree item's path and node (-1 for a path; -1, -1 for the root or none).
	void RowOf(const wxTreeItemId& item, int32_t& path, int32_t& node) const;
	void OnPlaceCameraPoint(wxCommandEvent& event);
	void OnNewCameraPath(wxCommandEvent& event);
	void OnUpdateCamera(wxCommandEvent& event); // "Update Camera !", hidden as in its template
	void OnPathCommand(wxCommandEvent& event);
	bool StartPreview(int32_t path);
	void RunPropertiesDialog(int32_t path, int32_t node);
	void OnTreeSelection(wxTreeEvent& event);
	void OnTreeKey(wxKeyEvent& event);
	void OnTreeDoubleClick(const wxTreeItemId& item);
	void OnPathCommandUI(wxUpdateUIEvent& event);
	void OnPointSelection(wxCommandEvent& event);
	void OnPointDoubleClick(wxCommandEvent& event);
	void OnPointKey(wxKeyEvent& event);
	void OnPointRightClick(wxMouseEvent& event);

	CameraPanelModel m_model;
	CWedDoc* m_document;
	wxListBox* m_planes = nullptr;
	wxListBox* m_points = nullptr;
	wxStaticText* m_eyeText = nullptr;
	wxStaticText* m_targetText = nullptr;
	wxWindow* m_edits[6] = {};
	CCameraPathTree* m_tree = nullptr;
};

// Registers the camera-planes tool with the view, its panel and the boundary dialog with the
// frame.
void RegisterCameraTools();
