// What the sound panel shows and does, without a window: the placeable events and the chosen
// one, the preview with "Play"/"Stop", the placed sounds and their selection in step with the
// world, "Mute all sounds", and the range and volume sliders of one selected sound. The panel's
// widgets only mirror it.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CSoundItem;
class CWedDoc;
class UpdateHints;
class ViewCamera;

class SoundPanelModel
{
public:
	static constexpr int32_t MinimumRangeLow = 10, MinimumRangeHigh = 50;
	static constexpr int32_t MaximumRangeLow = 20, MaximumRangeHigh = 100;
	static constexpr int32_t VolumeLow = 0, VolumeHigh = 100;

	struct Entry
	{
		L_String name;
		int32_t data; // an available event's row, a placed sound's id
	};

	SoundPanelModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// The first showing: fills both lists and chooses the first placeable event.
	void InitialUpdate();
	void OnUpdate(int32_t code); // the sound hints, 21 to 25

	// Available sounds.
	const std::vector<Entry>& GetAvailable() const { return m_available; }
	int32_t GetChosenPosition() const { return m_chosen; } // -1 none
	void ChooseEvent(int32_t position);
	// Play / Stop.
	void PlayOrStop();
	bool IsPreviewing() const { return m_previewing; }
	const char* GetPlayCaption() const { return m_previewing ? "Stop" : "Play"; }

	// Used sounds.
	const std::vector<Entry>& GetUsed() const { return m_used; }
	const std::vector<uint32_t>& GetUsedSelection() const { return m_usedSelection; }
	void SelectUsed(const std::vector<uint32_t>& ids); // the list's selection changed
	void DeleteSelected(); // the Delete key in the list
	// A double click: the camera's target onto the sound's first node at the ground, the eye
	// keeping its direction and distance. False for an unknown sound or one without nodes.
	bool LookAtSound(uint32_t id, ViewCamera& camera) const;

	// Mute all sounds.
	bool IsMuted() const;
	void SetMuted(bool muted);

	// The sliders of the one selected sound.
	bool AreSlidersEnabled() const { return m_slidersEnabled; }
	int32_t GetMinimumSlider() const { return m_minimum; }
	int32_t GetMaximumSlider() const { return m_maximum; }
	int32_t GetVolumeSlider() const { return m_volume; }
	void MoveMinimumSlider(int32_t position);
	void MoveMaximumSlider(int32_t position);
	void MoveVolumeSlider(int32_t position);

private:
	void RefillUsed();
	void FollowSelection();
	void ShowSliders();
	void StopPreview();
	CSoundItem* FirstSelected() const;

	CWedDoc* m_document;
	UpdateHints* m_hints;
	std::vector<Entry> m_available;
	std::vector<Entry> m_used;
	std::vector<uint32_t> m_usedSelection;
	int32_t m_chosen = -1;
	bool m_previewing = false;
	uint32_t m_previewEmitter = 0;
	bool m_slidersEnabled = false;
	int32_t m_minimum = MinimumRangeLow, m_maximum = MaximumRangeLow, m_volume = 50;
};
