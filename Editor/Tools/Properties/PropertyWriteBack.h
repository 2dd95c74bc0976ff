// The only way an edit in the Properties bar changes the world: the normalised text of a row
// applied to the selected items of the current tool through the tools' own undo actions, so a
// row edit is undone like the same change made with the tool. An edit of several items is one
// history entry. Refusals (a script name in use, a player's building or unit limit) show their
// message and leave the row's old text.
#pragma once

#include "PropertyPageModel.h"

#include <functional>
#include <memory>

class CHistoryEntry;
class CLightItem;
class CMarkerItem;
class CSoundItem;
class CWedDoc;
class CWorldItem;
class UpdateHints;
struct SoundNode;

class PropertyWriteBack final : public PropertyWriteBackHandler
{
public:
	PropertyWriteBack(CWedDoc& document, PropertyPageModel& page, UpdateHints* hints);

	// Called after every applied edit: the 3D view is drawn again.
	void SetRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }

	// The tool mode's selection; in lighting mode with no light selected, the sun when it is
	// chosen; in camera mode the first selected point.
	PropertyTarget GetTarget() const override;

	void ApplyItemProperty(PropertyRow row, const L_String& text) override;
	void ApplyMultipleItemsProperty(PropertyRow row, const L_String& text) override;
	void ApplyLightProperty(PropertyRow row, const L_String& text) override;
	void ApplyMultipleLightsProperty(PropertyRow row, const L_String& text) override;
	void ApplySoundProperty(PropertyRow row, const L_String& text) override;
	void ApplyMultipleSoundsProperty(PropertyRow row, const L_String& text) override;
	void ApplyMarkerProperty(PropertyRow row, const L_String& text) override;
	void ApplyMultipleMarkersProperty(PropertyRow row, const L_String& text) override;
	void ApplyCameraProperty(PropertyRow row, const L_String& text) override;

	static constexpr uint32_t HintFamily = 5;
	static constexpr int32_t HintItemName = 14;
	static constexpr int32_t HintMarkers = 20;
	static constexpr int32_t HintSounds = 24;
	static constexpr int32_t HintCameraPoints = 33;
	static constexpr int32_t HintLights = 38;

private:
	enum class Outcome
	{
		Skipped, // the row does not apply to the item
		Refused, // a limit's message was shown
		Applied
	};

	// Gives one item the row; an applied edit is recorded (merged when merge is set).
	Outcome ApplyToItem(CWorldItem& item, PropertyRow row, const L_String& text, bool multiple, bool merge);
	bool ApplyToMarker(CMarkerItem& marker, PropertyRow row, const L_String& text, bool merge);
	bool ApplyToLight(CLightItem& light, PropertyRow row, const L_String& text, bool record, bool merge);
	bool ApplyToSoundNode(CSoundItem& sound, SoundNode* node, PropertyRow row, const L_String& text, bool merge);
	// The name check shared by every kind: false, after the message, when the name is taken.
	bool NameIsFree(const L_String& name) const;
	bool Record(std::unique_ptr<CHistoryEntry> action, bool merge);
	float GroundHeight(float x, float y) const;
	void Hint(int32_t code);
	void Redraw();

	CWedDoc& m_document;
	PropertyPageModel& m_page;
	UpdateHints* m_hints;
	std::function<void()> m_redraw;
};

// Makes the Properties bar's write-back this class for every document.
void RegisterPropertyWriteBack();
