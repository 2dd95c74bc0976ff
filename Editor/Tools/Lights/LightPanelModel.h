// What the light panel shows and does, without a window: the global illumination's time of
// day, shadow length and ambient light, "Reset settings", the used lights with "Sun/Moon"
// first, and the diffuse colour and five sliders of the key at midnight of the one light (or
// the sun) selected there. Slider and colour edits are not undoable; they mark the document
// modified all the same. The panel's widgets only mirror it.
#pragma once

#include "L_Color.h"
#include "L_String.h"

#include <cstdint>
#include <string>
#include <vector>

class CLightItem;
class CWedDoc;
class UpdateHints;
class ViewCamera;

class LightPanelModel
{
public:
	enum SliderId : int32_t
	{
		TimeSlider = 1671,
		ShadowSlider = 1673,
		IntensitySlider = 1675,
		RadiusSlider = 1677,
		ConstantSlider = 1678,
		LinearSlider = 1679,
		QuadraticSlider = 1680,
	};
	static constexpr int32_t MinutesPerDay = 1440;
	static constexpr uint32_t SecondsPerDay = 86400;
	static constexpr uint32_t SunEntryData = 0;

	struct Slider
	{
		int32_t low = 0, high = 0, position = 0;
		bool enabled = true;
	};
	struct Entry
	{
		L_String name;
		uint32_t data; // 0 for "Sun/Moon", else the light's id
		bool selected = false;
	};

	LightPanelModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// The panel's showing: every control filled, the sun applied on the first one, the list.
	void InitialUpdate();
	// The light hints: 34 deletes what the list selects, 35 to 38 refill and follow.
	void OnUpdate(int32_t code);

	// Global illumination.
	const Slider& GetSlider(SliderId id) const;
	const std::string& GetTimeText() const { return m_timeText; }
	const std::string& GetShadowText() const { return m_shadowText; }
	const std::string& GetIntensityText() const { return m_intensityText; }
	L_Color GetAmbientColor() const { return m_ambient; }
	// A slider moved to the position: the time, the shadow length or the selected key.
	void MoveSlider(SliderId id, int32_t position);
	void TypeShadowLength(const std::string& text); // the slider follows; the length does not
	void TypeIntensity(const std::string& text);
	void SetAmbientColor(L_Color color);
	void ResetSettings();

	// Used lights.
	const std::vector<Entry>& GetEntries() const { return m_entries; }
	// The list's selection changed to the entries at these positions.
	void SelectEntries(const std::vector<uint32_t>& positions);
	// The lights selected in the list, "Sun/Moon" passed over: one entry of "Delete Light".
	void DeleteSelected();
	// A double click: the camera's target onto the light at the ground, the eye keeping its
	// offset. False for an unknown light.
	bool LookAtLight(uint32_t id, ViewCamera& camera) const;

	// The preset list, filled with the names of the document's light presets. It and its
	// buttons stay hidden and disabled: nothing says what a preset would do from here.
	const std::vector<std::string>& GetPresetNames() const { return m_presetNames; }

	// The selected key's colour.
	bool IsDiffuseEnabled() const { return m_diffuseEnabled; }
	L_Color GetDiffuseColor() const { return m_diffuse; }
	void SetDiffuseColor(L_Color color);

	// The light (or the sun's key holder) that a properties dialog opened on the first
	// selected entry edits; null without one.
	CLightItem* GetFirstSelectedTarget() const;

private:
	void FillControls();
	void FillLightList();
	void FollowSelection(); // the entries' selection from the document's
	void UpdateSelectedLightControls();
	void ShowKey(const CLightItem& light, bool sun);
	void EnableKeyControls(bool diffuse, bool intensity, bool others);
	void ShowTime();
	void ShowShadow();
	void ShowIntensity();
	void Changed(); // re-evaluates the lights and marks the document modified
	Slider& SliderOf(SliderId id);
	CLightItem* TargetOf(const Entry& entry) const;

	CWedDoc* m_document;
	UpdateHints* m_hints;
	bool m_initialised = false;
	Slider m_time{0, MinutesPerDay, 0, true};
	Slider m_shadow{0, 10, 0, true};
	Slider m_intensity{-10, 10, 0, false};
	Slider m_radius{0, 64, 0, false};
	Slider m_constant{0, 10, 0, false};
	Slider m_linear{0, 50, 0, false};
	Slider m_quadratic{0, 10, 0, false};
	std::string m_timeText, m_shadowText, m_intensityText;
	L_Color m_ambient = L_Color::White;
	L_Color m_diffuse = L_Color::White;
	bool m_diffuseEnabled = false;
	std::vector<Entry> m_entries;
	std::vector<std::string> m_presetNames;
};
