/*
 * Turns mouse, key and timer events into calls on m_model, which reaches the tree through
 * m_access. A press starts tracking in the model, and moves, timer ticks and the release carry it
 * on; after these steps FollowTracking brings the mouse capture, the band timer and the drawn band
 * into line with the model's state. Presses the model leaves to the toolkit are remembered in
 * m_defaultPress, so that their moves and release go the same way. The tree's collapse and delete
 * events are reported to the model and to m_access before they are passed on.
 */
#include "L_MFC_MultiTreeCtrl.h"

#include "TreeKeys.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

namespace
{
MultiSelectModel::Modifiers ModifiersOf(const wxKeyboardState& state)
{
	MultiSelectModel::Modifiers modifiers;
	modifiers.ctrl = state.ControlDown();
	modifiers.shift = state.ShiftDown();
	return modifiers;
}

TreePoint PointOf(const wxPoint& point)
{
	return {point.x, point.y};
}

int32_t DragDistance(wxSystemMetric metric)
{
	const int distance = wxSystemSettings::GetMetric(metric);
	// GetMetric returns -1 for a metric the platform lacks; that or 0 becomes 4 pixels, while a
	// reported 6 stays 6.
	return distance > 0 ? distance : 4;
}
}

// wxTR_MULTIPLE is added whatever style the caller passes. The model is built on m_access, so
// m_access must stay declared before it in the class.
L_MFC_MultiTreeCtrl::L_MFC_MultiTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
	: wxTreeCtrl(parent, id, position, size, style | wxTR_MULTIPLE), m_access(*this, true), m_model(m_access), m_bandTimer(this)
{
	m_model.SetDragDistance(DragDistance(wxSYS_DRAG_X), DragDistance(wxSYS_DRAG_Y));
	Bind(wxEVT_LEFT_DOWN, &L_MFC_MultiTreeCtrl::OnPress, this);
	Bind(wxEVT_RIGHT_DOWN, &L_MFC_MultiTreeCtrl::OnPress, this);
	Bind(wxEVT_MOTION, &L_MFC_MultiTreeCtrl::OnMotion, this);
	Bind(wxEVT_LEFT_UP, &L_MFC_MultiTreeCtrl::OnRelease, this);
	Bind(wxEVT_RIGHT_UP, &L_MFC_MultiTreeCtrl::OnRelease, this);
	Bind(wxEVT_LEFT_DCLICK, &L_MFC_MultiTreeCtrl::OnDoubleClick, this);
	Bind(wxEVT_RIGHT_DCLICK, &L_MFC_MultiTreeCtrl::OnDoubleClick, this);
	Bind(wxEVT_MOUSE_CAPTURE_LOST, &L_MFC_MultiTreeCtrl::OnCaptureLost, this);
	Bind(wxEVT_KEY_DOWN, &L_MFC_MultiTreeCtrl::OnKeyDown, this);
	// Bound to this timer's id, so ticks of other timers owned by the window don't end up in the
	// band's handler.
	Bind(wxEVT_TIMER, &L_MFC_MultiTreeCtrl::OnBandTimer, this, m_bandTimer.GetId());
	Bind(wxEVT_TREE_ITEM_COLLAPSING, &L_MFC_MultiTreeCtrl::OnCollapsing, this);
	Bind(wxEVT_TREE_DELETE_ITEM, &L_MFC_MultiTreeCtrl::OnDeleted, this);
	Bind(wxEVT_TREE_SEL_CHANGING, &L_MFC_MultiTreeCtrl::OnToolkitSelection, this);
	Bind(wxEVT_TREE_SEL_CHANGED, &L_MFC_MultiTreeCtrl::OnToolkitSelection, this);
	Bind(wxEVT_TREE_BEGIN_DRAG, &L_MFC_MultiTreeCtrl::OnToolkitSelection, this);
	Bind(wxEVT_TREE_BEGIN_RDRAG, &L_MFC_MultiTreeCtrl::OnToolkitSelection, this);
	GuardHiddenRootKeys(*this);
}

L_MFC_MultiTreeCtrl::~L_MFC_MultiTreeCtrl()
{
	m_bandTimer.Stop();
	// A window must not be destroyed while it still holds the capture.
	if (HasCapture())
		ReleaseMouse();
	// The toolkit's tree deletes its items in its own destructor, after this object and its
	// access record are gone: its delete events must not reach this class's handler then.
	Unbind(wxEVT_TREE_DELETE_ITEM, &L_MFC_MultiTreeCtrl::OnDeleted, this);
}

// Selection.

bool L_MFC_MultiTreeCtrl::SelectItem(const wxTreeItemId& item, uint32_t state, uint32_t mask)
{
	return m_model.SelectItem(ItemOf(item), state, mask);
}

uint32_t L_MFC_MultiTreeCtrl::GetItemState(const wxTreeItemId& item, uint32_t mask) const
{
	return m_model.GetItemState(ItemOf(item), mask);
}

wxTreeItemId L_MFC_MultiTreeCtrl::GetFirstSelectedItem() const
{
	return IdOf(m_model.GetFirstSelectedItem());
}

wxTreeItemId L_MFC_MultiTreeCtrl::GetNextSelectedItem(const wxTreeItemId& item) const
{
	return IdOf(m_model.GetNextSelectedItem(ItemOf(item)));
}

void L_MFC_MultiTreeCtrl::SelectAll(bool select)
{
	m_model.SelectAll(select);
}

void L_MFC_MultiTreeCtrl::SelectAllExcept(bool select, const wxTreeItemId& except)
{
	m_model.SelectAllExcept(select, ItemOf(except));
}

void L_MFC_MultiTreeCtrl::SelectRange(const wxTreeItemId& first, const wxTreeItemId& last, bool clearOthers)
{
	m_model.SelectRange(ItemOf(first), ItemOf(last), clearOthers);
}

// Mouse.

void L_MFC_MultiTreeCtrl::OnPress(wxMouseEvent& event)
{
	bool onItem = false, onButton = false;
	const TreeItem item = m_access.HitTest(event.GetPosition(), onItem, onButton);
	MultiSelectModel::Hit hit = MultiSelectModel::HitElsewhere;
	// The button is tested first, so a point reported as both button and item counts as the
	// button.
	if (onButton)
		hit = MultiSelectModel::HitButton;
	else if (onItem)
		hit = MultiSelectModel::HitItem;
	const MultiSelectModel::Button button = event.RightDown() ? MultiSelectModel::ButtonRight : MultiSelectModel::ButtonLeft;
	m_defaultPress = m_model.Press(button, PointOf(event.GetPosition()), hit, item, ModifiersOf(event)) == MultiSelectModel::PressDefault;
	if (m_defaultPress)
	{
		event.Skip();
		return;
	}
	// A band takes the keyboard focus at once, a click when it is released.
	if (m_model.IsBandTracking())
		SetFocus();
	FollowTracking();
}

void L_MFC_MultiTreeCtrl::OnMotion(wxMouseEvent& event)
{
	if (m_model.IsTracking())
	{
		m_model.Move(PointOf(event.GetPosition()));
		FollowTracking();
		return;
	}
	// The toolkit starts drags of its own from moves with a button down; those are the model's.
	if (!event.Dragging() || m_defaultPress)
		event.Skip();
}

void L_MFC_MultiTreeCtrl::OnRelease(wxMouseEvent& event)
{
	if (m_model.IsTracking())
	{
		// A true result means that the release asks for the keyboard focus.
		if (m_model.Release(PointOf(event.GetPosition())))
			SetFocus();
		FollowTracking();
		return;
	}
	// The toolkit gets the release only if it also got the press; otherwise it would see half a
	// click.
	if (m_defaultPress)
		event.Skip();
	m_defaultPress = false;
}

void L_MFC_MultiTreeCtrl::OnDoubleClick(wxMouseEvent& event)
{
	// The toolkit would select on a double click; here it only opens or closes a branch.
	bool onItem = false, onButton = false;
	const TreeItem item = m_access.HitTest(event.GetPosition(), onItem, onButton);
	if (onButton)
	{
		event.Skip();
		return;
	}
	if (onItem && ItemHasChildren(IdOf(item)))
		Toggle(IdOf(item));
}

void L_MFC_MultiTreeCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
	// With the capture gone no release can be relied on, so the press is cancelled; FollowTracking
	// then stops the timer and erases the band.
	m_model.Cancel();
	FollowTracking();
}

void L_MFC_MultiTreeCtrl::OnBandTimer(wxTimerEvent&)
{
	// A timer event carries no pointer position, so it is read from the screen and converted. This
	// keeps the band going while the mouse rests.
	m_model.TimerTick(PointOf(ScreenToClient(wxGetMousePosition())));
	FollowTracking();
}

void L_MFC_MultiTreeCtrl::FollowTracking()
{
	const bool tracking = m_model.IsTracking();
	// Captures nest in the toolkit: capturing again on each move would need as many releases,
	// hence the HasCapture tests.
	if (tracking && !HasCapture())
		CaptureMouse();
	else if (!tracking && HasCapture())
		ReleaseMouse();
	if (m_model.IsBandTracking())
	{
		// Start restarts a running timer, so without this test moves arriving faster than the
		// period would keep it from ever firing.
		if (!m_bandTimer.IsRunning())
			m_bandTimer.Start(int(MultiSelectModel::BandTimerMs));
	}
	else if (m_bandTimer.IsRunning())
		m_bandTimer.Stop();
	DrawBand();
}

void L_MFC_MultiTreeCtrl::DrawBand()
{
	if (!m_model.IsBandShown())
	{
		// FollowTracking comes here even when no band was ever shown; m_bandDrawn spares the tree
		// a repaint each time.
		if (!m_bandDrawn)
			return;
		m_bandDrawn = false;
		// Erased: the overlay goes and the tree paints itself again.
		{
			// The inner block destroys the overlay helper and its DC before m_overlay is reset
			// below, which must not happen while they are in use.
			wxClientDC dc(this);
			wxDCOverlay erase(m_overlay, &dc);
			erase.Clear();
		}
		m_overlay.Reset();
		Refresh(false);
		return;
	}
	const TreeRect band = m_model.GetBand();
	m_bandDrawn = true;
	wxClientDC dc(this);
	wxDCOverlay overlay(m_overlay, &dc);
	// Restores what lay under the previous band, kept in m_overlay between calls, so that old
	// outlines don't pile up.
	overlay.Clear();
	dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT), 1, wxPENSTYLE_DOT));
	dc.SetBrush(*wxTRANSPARENT_BRUSH);
	dc.DrawRectangle(band.left, band.top, band.right - band.left, band.bottom - band.top);
}

// Keys and the tree's own changes.

void L_MFC_MultiTreeCtrl::OnKeyDown(wxKeyEvent& event)
{
	const int key = event.GetKeyCode();
	// Escape is used up only when the model acts on it; otherwise it goes on through the tests
	// below like another key.
	if (key == WXK_ESCAPE && m_model.Escape())
	{
		FollowTracking();
		return;
	}
	if (!m_model.IsMultiSelect())
	{
		event.Skip();
		return;
	}
	if (key == WXK_UP || key == WXK_DOWN)
	{
		m_model.KeyDown(key == WXK_UP ? MultiSelectModel::ArrowUp : MultiSelectModel::ArrowDown, ModifiersOf(event));
		// Read after KeyDown, so the view scrolls to where the caret is now, not to where it was.
		if (const TreeItem caret = m_access.GetCaret())
			EnsureVisible(IdOf(caret));
		return;
	}
	// The other moves of the caret, as the tree makes them.
	const TreeItem caret = m_access.GetCaret();
	// Stays null when a key opens or closes a branch or has nowhere to go; the caret then doesn't
	// move.
	TreeItem target = nullptr;
	switch (key)
	{
	case WXK_HOME:
		target = m_access.GetFirstRoot();
		break;
	case WXK_END:
		// Walks all the shown items and keeps the last; an empty tree leaves target null.
		for (TreeItem item = m_access.GetFirstRoot(); item != nullptr; item = m_access.GetNextShown(item))
			target = item;
		break;
	case WXK_LEFT:
		// Left closes an open branch, otherwise it goes to the parent. From a leaf Archer under
		// Units, the first Left moves to Units and the second closes it.
		if (caret != nullptr && IsExpanded(IdOf(caret)) && ItemHasChildren(IdOf(caret)))
			Collapse(IdOf(caret));
		else
			target = m_access.GetParent(caret);
		break;
	case WXK_RIGHT:
		if (caret != nullptr && ItemHasChildren(IdOf(caret)))
		{
			// The first Right opens a closed branch and leaves the caret there; the next one steps
			// to its first child. On a leaf nothing happens.
			if (!IsExpanded(IdOf(caret)))
				Expand(IdOf(caret));
			else
				target = m_access.GetFirstChild(caret);
		}
		break;
	default:
		event.Skip();
		return;
	}
	if (target != nullptr)
	{
		// No modifiers are passed, so Ctrl and Shift make no difference to Home, End, Left and
		// Right, unlike the arrows up and down.
		m_model.MoveCaret(target);
		EnsureVisible(IdOf(target));
	}
}

void L_MFC_MultiTreeCtrl::OnCollapsing(wxTreeEvent& event)
{
	// This event comes before the branch closes, so the model can still deal with the items inside
	// it while they are shown.
	m_model.Collapsing(ItemOf(event.GetItem()));
	event.Skip();
}

void L_MFC_MultiTreeCtrl::OnDeleted(wxTreeEvent& event)
{
	m_access.ItemDeleted(ItemOf(event.GetItem()));
	event.Skip();
}

// Without Skip the events end here and don't reach the owner. A selection change is not vetoed and
// still takes place, but a toolkit drag starts only if a handler calls Allow, so none does.
void L_MFC_MultiTreeCtrl::OnToolkitSelection(wxTreeEvent&)
{
	// The toolkit's selection events and drags follow the model's own; the owner hears those.
}
