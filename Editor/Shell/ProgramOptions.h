// The Program Options sheet's "View" page and the one-line text prompt, without their windows.
// The page writes the far clip plane and the scroll speed on every trackbar message and tells
// the views; the prompt trims what was typed.
#pragma once

#include "L_String.h"

#include <cstdint>

class CEditorSettings;
class UpdateHints;

class ViewOptionsPage
{
public:
	static constexpr int32_t FarClipMinimum = 100;
	static constexpr int32_t FarClipMaximum = 2000;
	static constexpr int32_t ScrollSpeedMinimum = 1;
	static constexpr int32_t ScrollSpeedMaximum = 100;
	// The views' hint that applies the new far plane.
	static constexpr uint32_t HintFamily = 1;
	static constexpr int32_t HintFarClipChanged = 51;

	// Opening: the positions the trackbars show, the stored values truncated and held in their
	// ranges. The values themselves stay until a trackbar reports.
	void Open(const CEditorSettings& settings);
	int32_t GetFarClipPosition() const { return m_farClip; }
	int32_t GetScrollSpeedPosition() const { return m_scrollSpeed; }

	// Any message of either trackbar, whether or not a position moved: both positions become
	// the values and the views get the hint.
	void OnTrackbar(int32_t farClipPosition, int32_t scrollSpeedPosition, CEditorSettings& settings, UpdateHints& hints);

private:
	int32_t m_farClip = FarClipMinimum;
	int32_t m_scrollSpeed = ScrollSpeedMinimum;
};

class EditTextDialog
{
public:
	L_String prompt;
	L_String text; // the initial text; after OK what was typed, blanks trimmed

	// OK: the text becomes the edit's, without leading and trailing blanks, tabs and line
	// breaks. Escape and the close box leave the text as it was.
	void Accept(const L_String& edited);
};
