// The engine's multi-selection tree: a toolkit tree whose mouse and keys go to the selection
// rules (MultiSelectModel), so that the toolkit's own selection never decides anything. It
// draws the rubber band over itself and scrolls while the band's cursor is outside. The owner
// hears selection changes (with a veto), clicks and drags through callbacks. Under a hidden root
// the keys that act on an item never reach the root (GuardHiddenRootKeys).
#pragma once

#include "MultiSelectModel.h"
#include "WxTreeAccess.h"

#include <wx/overlay.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

class L_MFC_MultiTreeCtrl : public wxTreeCtrl
{
public:
	static constexpr long DefaultStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE;

	L_MFC_MultiTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
		long style = DefaultStyle);
	~L_MFC_MultiTreeCtrl() override;

	MultiSelectModel& GetModel() { return m_model; }
	void SetCallbacks(MultiSelectModel::Callbacks callbacks) { m_model.SetCallbacks(std::move(callbacks)); }

	// Selection. The state bits are MultiSelectModel's (StateSelected, StateFocused).
	using wxTreeCtrl::GetItemState;
	using wxTreeCtrl::SelectItem;
	bool SelectItem(const wxTreeItemId& item, uint32_t state, uint32_t mask);
	uint32_t GetItemState(const wxTreeItemId& item, uint32_t mask) const;
	wxTreeItemId GetFirstSelectedItem() const;
	wxTreeItemId GetNextSelectedItem(const wxTreeItemId& item) const;
	void SelectAll(bool select);
	void SelectAllExcept(bool select, const wxTreeItemId& except);
	void SelectRange(const wxTreeItemId& first, const wxTreeItemId& last, bool clearOthers);

private:
	void OnPress(wxMouseEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnRelease(wxMouseEvent& event);
	void OnDoubleClick(wxMouseEvent& event);
	void OnCaptureLost(wxMouseCaptureLostEvent& event);
	void OnKeyDown(wxKeyEvent& event);
	void OnBandTimer(wxTimerEvent& event);
	void OnCollapsing(wxTreeEvent& event);
	void OnDeleted(wxTreeEvent& event);
	void OnToolkitSelection(wxTreeEvent& event);
	// After each step of a press: the capture, the timer and the band follow the model.
	void FollowTracking();
	void DrawBand();

	WxTreeAccess m_access;
	MultiSelectModel m_model;
	bool m_defaultPress = false; // a press the toolkit handles (an expand button)
	wxTimer m_bandTimer;
	wxOverlay m_overlay;
	bool m_bandDrawn = false;
};
