// The marker panel in the frame's left column (F7): the type to place, and the tree of placed
// markers under one node per type. It mirrors the document through MarkerPanelModel; clicks in
// the tree select markers, a double click brings one into view and Delete deletes the selected.
#pragma once

#include "CFormView.h"
#include "MarkerPanelModel.h"
#include "UpdateHints.h"

#include <wx/treectrl.h>

#include <cstdint>

class CWedDoc;
class L_MFC_MultiTreeCtrl;
class wxChoice;

class CMarkerView final : public CFormView, public HintReceiver
{
public:
	static constexpr int TypeComboId = 1555;
	static constexpr int TreeId = 1554;

	CMarkerView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: the marker hints.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	MarkerPanelModel& GetModel() { return m_model; }
	L_MFC_MultiTreeCtrl& GetTree() { return *m_tree; }
	wxChoice& GetTypeCombo() { return *m_types; }

private:
	void FillTypeCombo();
	void FillTree();
	// Whether the tree needed more room for its rows of marker types, and now asks for it.
	bool WidenTreeForItsTypes();
	void OnTypeChosen(wxCommandEvent& event);
	void OnTreeClicked();
	void OnTreeActivated(wxTreeEvent& event);
	void OnTreeKey(wxTreeEvent& event);
	void OnIdle(wxIdleEvent& event);

	MarkerPanelModel m_model;
	wxChoice* m_types = nullptr;
	L_MFC_MultiTreeCtrl* m_tree = nullptr;
	bool m_filling = false; // the tree's own selection events are the panel's doing
};

// Registers the marker tool with the view and its panel with the frame.
void RegisterMarkerTools();
