// "Camera Path Properties" and "Control Point Properties", modal. They mirror the models in
// CameraPathDialogModels, which hold every decision; the camera panel runs them from the path
// tree's "Properties" commands and records what they hand back.
#pragma once

#include "CameraPathDialogModels.h"

#include <wx/dialog.h>

#include <functional>

class CColorSwatch;
class CKeyframeTimeline;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxTextCtrl;

class CCameraPathPropertiesDialog final : public wxDialog
{
public:
	CCameraPathPropertiesDialog(wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path);

	CameraPathPropertiesModel& GetModel() { return m_model; }

private:
	void OnDefaultVelocity(wxCommandEvent& event);
	void OnOk(wxCommandEvent& event);
	void OnCancel(wxCommandEvent& event);

	CameraPathPropertiesModel m_model;
	wxTextCtrl* m_name = nullptr;
	wxChoice* m_splineType = nullptr;
	wxTextCtrl* m_duration = nullptr;
	CColorSwatch* m_color = nullptr;
	wxCheckBox* m_arcLength = nullptr;
	wxCheckBox* m_rotation = nullptr;
	CKeyframeTimeline* m_timeline = nullptr;
};

class CControlPointPropertiesDialog final : public wxDialog
{
public:
	// repaint draws the 3D view again while the path follows the sliders.
	CControlPointPropertiesDialog(
		wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node, std::function<void()> repaint);

	ControlPointPropertiesModel& GetModel() { return m_model; }

private:
	void OnSlider(wxCommandEvent& event);
	void OnDefaults(wxCommandEvent& event);
	void OnOk(wxCommandEvent& event);
	void OnCancel(wxCommandEvent& event);
	void ShowSliders();

	ControlPointPropertiesModel m_model;
	wxTextCtrl* m_name = nullptr;
	wxSlider* m_sliders[ControlPointPropertiesModel::SliderCount] = {};
};

// The panel's "Properties" commands: true after OK, with what changed in outcome.
bool RunCameraPathPropertiesDialog(
	wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CameraPathPropertiesModel::Outcome& outcome);
bool RunControlPointPropertiesDialog(wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node,
	std::function<void()> repaint, ControlPointPropertiesModel::Outcome& outcome);
