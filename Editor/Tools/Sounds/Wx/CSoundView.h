// The sound tool's panel in the frame's left column (F6), "Sound Panel": the placeable events
// ("Available sounds") and the preview's "Play"/"Stop", the placed sounds ("Used sounds") in
// step with the world's selection, "Mute all sounds", and the range and volume sliders of the
// one selected sound. It mirrors SoundPanelModel, which holds every decision.
#pragma once

#include "CFormView.h"
#include "SoundPanelModel.h"
#include "UpdateHints.h"

#include <cstdint>

class CWedDoc;
class wxCheckBox;
class wxKeyEvent;
class wxListBox;
class wxSlider;
class wxToggleButton;

class CSoundView final : public CFormView, public HintReceiver
{
public:
	static constexpr int AvailableListId = 1580;
	static constexpr int PlayButtonId = 1012;
	static constexpr int UsedListId = 1581;
	static constexpr int MuteBoxId = 1260;
	static constexpr int MinimumSliderId = 1802;
	static constexpr int MaximumSliderId = 1676;
	static constexpr int VolumeSliderId = 1013;

	CSoundView(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

	// HintReceiver: the sound hints (placed, selection, deleted, changed, the preview's tick).
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	SoundPanelModel& GetModel() { return m_model; }

private:
	void OnEventChosen(wxCommandEvent& event);
	void OnPlay(wxCommandEvent& event);
	void OnUsedSelection(wxCommandEvent& event);
	void OnUsedDoubleClick(wxCommandEvent& event);
	void OnUsedKey(wxKeyEvent& event);
	void OnMute(wxCommandEvent& event);
	void OnSlider(wxCommandEvent& event);

	void FillUsed();
	void ShowUsedSelection();
	void ShowSliders();
	void ShowPlay();
	void RepaintView();

	SoundPanelModel m_model;
	wxListBox* m_available = nullptr;
	wxToggleButton* m_play = nullptr;
	wxListBox* m_used = nullptr;
	wxCheckBox* m_mute = nullptr;
	wxSlider* m_minimum = nullptr;
	wxSlider* m_maximum = nullptr;
	wxSlider* m_volume = nullptr;
};

// Registers the sound tool with the view and its panel with the frame.
void RegisterSoundTools();
