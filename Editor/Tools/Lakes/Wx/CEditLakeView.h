// The lake tool's panel in the frame's left column, "Lake Panel": the lakes in use ("Current
// Lakes") with their menu, the tool and the settings it shows, and "Reset Water Translucency".
// It mirrors LakePanelModel, which holds every decision.
#pragma once

#include "CFormView.h"
#include "LakePanelModel.h"
#include "UpdateHints.h"

#include <cstdint>

class CWedDoc;
class wxCheckBox;
class wxChoice;
class wxContextMenuEvent;
class wxListBox;
class wxSlider;
class wxStaticText;
class wxButton;
class wxTextCtrl;

class CEditLakeView final : public CFormView, public HintReceiver
{
public:
	static constexpr int LakeListId = 1435;
	static constexpr int ToolListId = 1436;
	static constexpr int MaximumDepthId = 1013;
	static constexpr int UseFixedId = 1401;
	static constexpr int FixedValueId = 1014;
	static constexpr int RoughenRangeId = 1468;
	static constexpr int ResetId = 1400;
	static constexpr int SkyTextureId = 1694;
	static constexpr int SkyTextureButtonId = 1695;
	// LAKE_POPUP.
	static constexpr int CopyDataId = 324;
	static constexpr int PasteDataId = 325;
	static constexpr int PasteToAllId = 32888;
	static constexpr int ColorBottomId = 331;
	static constexpr int WaterLevelId = 375;
	static constexpr int PropertiesId = 326;

	CEditLakeView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: the lakes' hints and a new world refill the list.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	LakePanelModel& GetModel() { return m_model; }
	// The menu commands, also for scripted runs.
	void RunCommand(int id);

private:
	void FillLakeList();
	void UpdateToolControls();
	void RepaintView();
	void OnLakeSelected(wxCommandEvent& event);
	void OnLakeDoubleClicked(wxCommandEvent& event);
	void OnToolChanged(wxCommandEvent& event);
	void OnUseFixedValue(wxCommandEvent& event);
	void OnSlider(wxCommandEvent& event);
	void OnReset(wxCommandEvent& event);
	void OnContextMenu(wxContextMenuEvent& event);
	void OnMenu(wxCommandEvent& event);
	void OnProperties();
	void OnSetWaterPlaneHeight();
	void OnSkyTexture(wxCommandEvent& event);

	CWedDoc& m_document;
	LakePanelModel m_model;
	wxListBox* m_lakes = nullptr;
	wxChoice* m_tool = nullptr;
	wxSlider* m_maximumDepth = nullptr;
	wxStaticText* m_maximumDepthLabel = nullptr;
	wxCheckBox* m_useFixed = nullptr;
	wxSlider* m_fixedValue = nullptr;
	wxStaticText* m_fixedValueLabel = nullptr;
	wxSlider* m_roughenRange = nullptr;
	wxStaticText* m_roughenRangeLabel = nullptr;
	wxButton* m_reset = nullptr;
	wxTextCtrl* m_skyTexture = nullptr;
	wxButton* m_skyTextureButton = nullptr;
};

// Registers the lake tool with the view and its panel with the frame.
void RegisterLakeTools();
