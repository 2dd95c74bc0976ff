// The passability tool's panel in the frame's left column (F3): the layer list, "Display User
// Passability", the paint buttons, the two clear buttons and the slope texts, and the roadblock
// group: its paint button, "Display Roadblocks", the tree of roadblock groups and their
// regions, "Generate Regions" and "Clear All Roadblocks". It mirrors the document through
// PassabilityPanelModel: the buttons follow the paint mode whoever chose it (a button, I, P or R
// in the 3D view).
#pragma once

#include "CFormView.h"
#include "PassabilityPanelModel.h"
#include "UpdateHints.h"

#include <wx/treectrl.h>

#include <cstdint>

class CDragTreeCtrl;
class CWedDoc;
class wxCheckBox;
class wxChoice;
class wxToggleButton;

class CPathDataView final : public CFormView, public HintReceiver
{
public:
	static constexpr int LayerListId = 1321;
	static constexpr int DisplayUserId = 1323;
	static constexpr int PaintImpassabilityId = 1795;
	static constexpr int PaintPassabilityId = 1794;
	static constexpr int PaintRoadblocksId = 1796;
	static constexpr int ClearImpassabilityId = 1012;
	static constexpr int ClearPassabilityId = 1737;
	static constexpr int DisplayRoadblocksId = 1797;
	static constexpr int RoadblockTreeId = 1427;
	static constexpr int GenerateRegionsId = 1015;
	static constexpr int ClearRoadblocksId = 1013;

	CPathDataView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// Unchecks the three paint buttons; the next look at the document checks its mode's.
	void UncheckModeButtons();
	void ShowDocumentState();
	// The tree filled again from the model's groups, every branch expanded.
	void FillRoadblockTree();

	// HintReceiver: the camera moved.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	PassabilityPanelModel& GetModel() { return m_model; }

private:
	void OnLayerChosen(wxCommandEvent& event);
	void OnDisplayUser(wxCommandEvent& event);
	void OnPaintButton(wxCommandEvent& event);
	void OnClearButton(wxCommandEvent& event);
	void OnDisplayRoadblocks(wxCommandEvent& event);
	void OnGenerateRegions(wxCommandEvent& event);
	void OnClearRoadblocks(wxCommandEvent& event);
	void OnTreeSelection(wxTreeEvent& event);
	void OnTreeActivated(wxTreeEvent& event);
	void OnTreeRightClick(wxTreeEvent& event);
	void OnRegionsMoved();
	void OnIdle(wxIdleEvent& event);

	PassabilityPanelModel m_model;
	CWedDoc& m_document;
	wxChoice* m_layers = nullptr;
	wxCheckBox* m_displayUser = nullptr;
	wxCheckBox* m_displayRoadblocks = nullptr;
	wxToggleButton* m_paint[3] = {};
	CDragTreeCtrl* m_tree = nullptr;
};

// Registers the passability tool with the view and its panel with the frame.
void RegisterPassabilityTools();
