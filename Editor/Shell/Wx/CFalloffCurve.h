// The "Softness Falloff" curve of Brush Options: draws the brush's falloff curve and sets the
// falloff from a click or a drag with the left button, telling its owner after each change.
#pragma once

#include <wx/window.h>

#include <functional>

class CEditBrush;

class CFalloffCurve final : public wxWindow
{
public:
	CFalloffCurve(wxWindow* parent, wxWindowID id, const wxSize& size);

	// The brush shown (null: none); changed gets each falloff the mouse sets.
	void SetBrush(const CEditBrush* brush) { m_brush = brush; }
	void SetChangeCallback(std::function<void(float falloff)> changed) { m_changed = std::move(changed); }

private:
	void OnPaint(wxPaintEvent& event);
	void OnMouse(wxMouseEvent& event);

	const CEditBrush* m_brush = nullptr;
	std::function<void(float)> m_changed;
};
