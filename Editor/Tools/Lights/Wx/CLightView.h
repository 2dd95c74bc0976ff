// The light tool's panel in the frame's left column (F5), "Lighting Panel": the global
// illumination's time of day, shadow length, ambient colour and intensity with "Reset
// settings", the used lights with "Sun/Moon" first, and the diffuse colour and five sliders of
// the key at midnight of the one light (or the sun) selected there. It mirrors
// LightPanelModel, which holds every decision.
#pragma once

#include "CFormView.h"
#include "LightPanelModel.h"
#include "UpdateHints.h"

#include <cstdint>

class CColorSwatch;
class CWedDoc;
class wxContextMenuEvent;
class wxFocusEvent;
class wxKeyEvent;
class wxListBox;
class wxSlider;
class wxTextCtrl;

class CLightView final : public CFormView, public HintReceiver
{
public:
	static constexpr int TimeTextId = 1670;
	static constexpr int ShadowTextId = 1672;
	static constexpr int AmbientSwatchId = 1741;
	static constexpr int IntensityTextId = 1694;
	static constexpr int ResetButtonId = 1698;
	static constexpr int LightListId = 1674;
	static constexpr int DiffuseSwatchId = 1742;
	// The presets' list and buttons, never shown.
	static constexpr int PresetListId = 1687;
	static constexpr int PresetAddId = 1012;
	static constexpr int PresetDeleteId = 1688;
	static constexpr int PresetSaveId = 1689;
	// The used lights' context menu.
	static constexpr int InsertKeyframeId = 351;
	static constexpr int RemoveKeyframeId = 352;
	static constexpr int KeyframePropertiesId = 353;
	static constexpr int ResetKeyframesId = 358;

	CLightView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: the light hints, 34 to 38.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	LightPanelModel& GetModel() { return m_model; }

private:
	void OnSlider(wxCommandEvent& event);
	void OnShadowTyped(wxFocusEvent& event);
	void OnIntensityTyped(wxFocusEvent& event);
	void OnAmbient(wxCommandEvent& event);
	void OnDiffuse(wxCommandEvent& event);
	void OnReset(wxCommandEvent& event);
	void OnListSelection(wxCommandEvent& event);
	void OnListDoubleClick(wxCommandEvent& event);
	void OnListKey(wxKeyEvent& event);
	void OnListMenu(wxContextMenuEvent& event);
	void OnKeyframeProperties(wxCommandEvent& event);

	void ShowModel(); // every control from the model
	void FillList();
	void RepaintView();

	CWedDoc& m_document;
	UpdateHints& m_hints;
	LightPanelModel m_model;
	wxSlider* m_sliders[7] = {};
	wxTextCtrl* m_time = nullptr;
	wxTextCtrl* m_shadow = nullptr;
	wxTextCtrl* m_intensity = nullptr;
	CColorSwatch* m_ambient = nullptr;
	CColorSwatch* m_diffuse = nullptr;
	wxListBox* m_list = nullptr;
	wxListBox* m_presets = nullptr;
};

// Registers the light tool with the view and its panel with the frame.
void RegisterLightTools();
