#include "ProgramOptions.h"

#include "CEditorSettings.h"
#include "UpdateHints.h"

#include <algorithm>

namespace
{
// A stored value as a trackbar shows it: truncated toward zero, held in the range (a value out
// of every int, NaN included, shows the nearer end).
int32_t TrackbarPosition(float value, int32_t minimum, int32_t maximum)
{
	if (!(value >= float(minimum)))
		return minimum;
	if (value >= float(maximum))
		return maximum;
	return int32_t(value);
}
}

void ViewOptionsPage::Open(const CEditorSettings& settings)
{
	m_farClip = TrackbarPosition(settings.backClipPlane, FarClipMinimum, FarClipMaximum);
	m_scrollSpeed = TrackbarPosition(settings.scrollSpeed, ScrollSpeedMinimum, ScrollSpeedMaximum);
}

void ViewOptionsPage::OnTrackbar(int32_t farClipPosition, int32_t scrollSpeedPosition, CEditorSettings& settings, UpdateHints& hints)
{
	m_farClip = std::clamp(farClipPosition, FarClipMinimum, FarClipMaximum);
	m_scrollSpeed = std::clamp(scrollSpeedPosition, ScrollSpeedMinimum, ScrollSpeedMaximum);
	settings.backClipPlane = float(m_farClip);
	settings.scrollSpeed = float(m_scrollSpeed);
	hints.UpdateAllViews(nullptr, HintFamily, HintFarClipChanged);
}

void EditTextDialog::Accept(const L_String& edited)
{
	text.Copy(edited);
	text.TrimWhitespace();
}
