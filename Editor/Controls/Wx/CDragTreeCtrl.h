// A tree in which the designer drags an item onto another branch to move it there; the owner
// decides through callbacks what may be dragged, where it may go, and hears of each move. The
// rules are DragTreeModel's; the control shows the dragged item under the cursor and the
// branch it would go into.
#pragma once

#include "DragTreeModel.h"
#include "WxTreeAccess.h"

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxGenericDragImage;

class CDragTreeCtrl : public wxTreeCtrl
{
public:
	static constexpr long DefaultStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE;

	CDragTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
		long style = DefaultStyle);
	~CDragTreeCtrl() override;

	DragTreeModel& GetModel() { return m_model; }
	void SetCallbacks(DragTreeModel::Callbacks callbacks) { m_model.SetCallbacks(std::move(callbacks)); }
	// The milliseconds a press is timed by (the monotonic clock unless a test gives its own).
	void SetClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }

private:
	void OnLeftDown(wxMouseEvent& event);
	void OnSelectingPress(wxMouseEvent& event);
	void OnBeginDrag(wxTreeEvent& event);
	void OnMotion(wxMouseEvent& event);
	void OnLeftUp(wxMouseEvent& event);
	void OnCaptureLost(wxMouseCaptureLostEvent& event);
	void ShowDropTarget(TreeItem target);
	void EndDragImage();

	WxTreeAccess m_access;
	DragTreeModel m_model;
	std::unique_ptr<wxGenericDragImage> m_dragImage;
	TreeItem m_highlighted = nullptr;
	std::function<uint32_t()> m_clock;
};
