// The camera tool's panel in the frame's left column (F8), "Camera Panel": the list of the
// world's camera planes, sorted by name, with selection and the Delete key. It mirrors
// CameraPanelModel, which holds every decision.
#pragma once

#include "CameraPanelModel.h"
#include "UpdateHints.h"

#include <wx/panel.h>

class CWedDoc;
class wxKeyEvent;
class wxListBox;

class CCameraView final : public wxPanel, public HintReceiver
{
public:
	static constexpr int PlaneListId = 1686;

	CCameraView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: family 43 refills the plane list.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	CameraPanelModel& GetModel() { return m_model; }

private:
	void OnPlaneSelection(wxCommandEvent& event);
	void OnPlaneKey(wxKeyEvent& event);
	void FillPlanes();
	void RepaintView();

	CameraPanelModel m_model;
	wxListBox* m_planes = nullptr;
};

// Registers the camera-planes tool with the view, its panel and the boundary dialog with the
// frame.
void RegisterCameraTools();
