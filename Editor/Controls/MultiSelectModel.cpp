/*
 * Turns presses, moves, releases and arrow keys into selection and caret changes on a tree it
 * reaches only through TreeAccess. Press picks a tracking state, Move may turn it into a drag or a
 * band, and Release, Cancel or Escape ends it. In multi-selection, changes of selection pass
 * through SelectItem to ChangeSelected, where the owner can veto them. The anchor outlives single
 * events, so that successive Shift actions grow from the same item. Walks over the tree follow its
 * shown order.
 */
#include "MultiSelectModel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// -1 before the span, 1 at or after its end, 0 inside.
int32_t Outside(int32_t value, int32_t begin, int32_t end)
{
	if (value < begin)
		return -1;
	return value >= end ? 1 : 0;
}
}

MultiSelectModel::MultiSelectModel(TreeAccess& tree) : m_tree(tree)
{
}

void MultiSelectModel::SetDragDistance(int32_t x, int32_t y)
{
	// BeyondDragDistance tests for strictly more, so even the least setting of 1 needs a move of 2
	// pixels.
	m_dragX = std::max(x, 1);
	m_dragY = std::max(y, 1);
}

// Selection.

bool MultiSelectModel::ChangeSelected(TreeItem item, bool select)
{
	// An item already in the wanted state counts as success, and the owner hears nothing.
	if (m_tree.IsSelected(item) == select)
		return true;
	if (m_callbacks.selectionChanging)
	{
		// The flag is up only around the owner's callbacks, so IsNotifying tells whether the owner
		// is being called.
		m_notifying = true;
		const bool vetoed = m_callbacks.selectionChanging(item, select);
		m_notifying = false;
		if (vetoed)
			return false;
	}
	m_tree.SetSelected(item, select);
	if (m_callbacks.selectionChanged)
	{
		m_notifying = true;
		m_callbacks.selectionChanged(item, select);
		m_notifying = false;
	}
	return true;
}

bool MultiSelectModel::SelectItem(TreeItem item, uint32_t state, uint32_t mask)
{
	if (item == nullptr)
		return false;
	// The mask says which bits to change and the state gives their new values: StateFocused with a
	// mask of both bits moves the caret to the item and deselects it.
	if (!m_multiSelect)
	{
		// A plain tree: the caret is the selection, set without the owner being asked.
		if ((mask & StateFocused) != 0 && (state & StateFocused) != 0 && !m_tree.SetCaret(item))
			return false;
		if ((mask & StateSelected) != 0)
			m_tree.SetSelected(item, (state & StateSelected) != 0);
		return true;
	}
	// Moving the caret leaves every selected state as it was; a selection change the caller
	// asks for goes to the owner like any other, so that a click the owner vetoes selects
	// nothing.
	if ((mask & StateFocused) != 0)
	{
		const TreeItem caret = m_tree.GetCaret();
		if ((state & StateFocused) != 0)
		{
			// A refused caret ends the call before the selection is touched or the owner asked.
			if (item != caret && !m_tree.SetCaret(item))
				return false;
		}
		else if (item == caret)
			m_tree.SetCaret(nullptr);
	}
	if ((mask & StateSelected) != 0)
		return ChangeSelected(item, (state & StateSelected) != 0);
	return true;
}

uint32_t MultiSelectModel::GetItemState(TreeItem item, uint32_t mask) const
{
	if (item == nullptr)
		return 0;
	uint32_t state = m_tree.IsSelected(item) ? StateSelected : 0;
	if (item == m_tree.GetCaret())
		state |= StateFocused;
	return state & mask;
}

TreeItem MultiSelectModel::GetFirstSelectedItem() const
{
	for (TreeItem item = m_tree.GetFirstRoot(); item != nullptr; item = m_tree.GetNextShown(item))
		if (m_tree.IsSelected(item))
			return item;
	return nullptr;
}

TreeItem MultiSelectModel::GetNextSelectedItem(TreeItem item) const
{
	for (TreeItem next = m_tree.GetNextShown(item); next != nullptr; next = m_tree.GetNextShown(next))
		if (m_tree.IsSelected(next))
			return next;
	return nullptr;
}

void MultiSelectModel::SelectAll(bool select)
{
	SelectAllExcept(select, nullptr);
}

void MultiSelectModel::SelectAllExcept(bool select, TreeItem except)
{
	// One item's veto does not stop the walk; that item merely keeps its state.
	for (TreeItem item = m_tree.GetFirstRoot(); item != nullptr; item = m_tree.GetNextShown(item))
		if (item != except && m_tree.IsSelected(item) != select)
			SelectItem(item, select ? StateSelected : 0, StateSelected);
}

void MultiSelectModel::SelectRange(TreeItem first, TreeItem last, bool clearOthers)
{
	// A missing end falls back on the other, which makes a range of one item.
	if (first == nullptr)
		first = last;
	if (last == nullptr)
		last = first;
	if (first == nullptr)
		return;
	// Whichever end comes first in the shown order opens the range and the other closes it.
	bool inside = false;
	for (TreeItem item = m_tree.GetFirstRoot(); item != nullptr; item = m_tree.GetNextShown(item))
	{
		const bool end = item == first || item == last;
		const bool inRange = inside || end;
		// With rows A to E, first D and last B, the walk opens at B, takes C and closes at D. When
		// both ends are one item the flag must stay down, or the range would run on to the last
		// row.
		if (end && first != last)
			inside = !inside;
		if (inRange)
		{
			if (!m_tree.IsSelected(item))
				SelectItem(item, StateSelected, StateSelected);
		}
		else if (clearOthers && m_tree.IsSelected(item))
			SelectItem(item, 0, StateSelected);
	}
}

void MultiSelectModel::MoveCaret(TreeItem item)
{
	if (item == nullptr)
		return;
	const TreeItem caret = m_tree.GetCaret();
	// Only the old caret item is deselected here; callers that want the others gone clear them
	// first.
	if (caret != nullptr && caret != item && m_tree.IsSelected(caret))
		SelectItem(caret, 0, StateSelected);
	SelectItem(item, StateFocused | StateSelected, StateFocused | StateSelected);
}

// Mouse.

MultiSelectModel::PressResult MultiSelectModel::Press(Button button, TreePoint point, Hit hit, TreeItem item, Modifiers modifiers)
{
	// Whatever was tracked before is dropped, even when the tree handles this press itself.
	m_track = TrackNone;
	if (!m_multiSelect || hit == HitButton || (hit == HitCheckBox && button == ButtonLeft))
		return PressDefault;
	m_button = button;
	m_press = point;
	m_modifiers = modifiers;
	if (hit == HitItem && item != nullptr)
	{
		const bool plain = !modifiers.ctrl && !modifiers.shift;
		if (button == ButtonLeft)
		{
			if (plain)
			{
				// Pressing an item that is already selected keeps the others selected, so a drag
				// can start with the whole group. If no drag follows, Release narrows the
				// selection to this item.
				if (!m_tree.IsSelected(item))
					SelectAllExcept(false, item);
				SelectItem(item, StateFocused | StateSelected, StateFocused | StateSelected);
				m_anchor = nullptr;
			}
			else if (!modifiers.shift)
				m_anchor = nullptr; // Ctrl: the release decides
			else
			{
				// The anchor is fixed by the first Shift+click and kept for the next ones,
				// although the caret moves to each clicked item. Ctrl with Shift adds the range to
				// what is selected instead of replacing it.
				if (m_anchor == nullptr)
					m_anchor = m_tree.GetCaret();
				SelectRange(m_anchor, item, !modifiers.ctrl);
				SelectItem(item, StateFocused, StateFocused);
			}
		}
		else if (plain)
		{
			if (!m_tree.IsSelected(item))
				SelectAllExcept(false, item);
			SelectItem(item, StateFocused | StateSelected, StateFocused | StateSelected);
		}
		else if (modifiers.ctrl && !modifiers.shift)
			m_anchor = item;
		m_pressedItem = item;
		m_track = TrackItem;
		return PressTracking;
	}
	m_pressedItem = nullptr;
	m_kept.clear();
	// The kept set is recorded at the press, before the band changes anything, because UpdateBand
	// restores items from it. A plain press leaves it empty.
	if (modifiers.ctrl || modifiers.shift)
		for (TreeItem shown = m_tree.GetFirstRoot(); shown != nullptr; shown = m_tree.GetNextShown(shown))
			if (m_tree.IsSelected(shown))
				m_kept.insert(shown);
	const TreePoint scroll = m_tree.GetScrollOffset();
	// Held in content pixels so that the corner stays with the items when the tree scrolls under
	// the band.
	m_fixedCorner = {point.x + scroll.x, point.y + scroll.y};
	m_track = TrackBandPending;
	return PressTracking;
}

bool MultiSelectModel::BeyondDragDistance(TreePoint point) const
{
	return std::abs(point.x - m_press.x) > m_dragX || std::abs(point.y - m_press.y) > m_dragY;
}

void MultiSelectModel::Move(TreePoint point)
{
	switch (m_track)
	{
	case TrackItem:
		if (BeyondDragDistance(point))
		{
			const TreeItem item = m_pressedItem;
			// Tracking ends before the callbacks run, so the later release is no longer taken as a
			// click.
			m_track = TrackNone;
			// A Ctrl press has selected nothing so far, so the dragged item is selected here
			// before the owner hears of the drag.
			SelectItem(item, StateFocused | StateSelected, StateFocused | StateSelected);
			if (m_dragEnabled && m_callbacks.dragBegun)
				m_callbacks.dragBegun(item, m_button, m_press);
		}
		break;
	case TrackBandPending:
		if (BeyondDragDistance(point))
		{
			// The old selection goes only once the band really starts; a press that stays put is
			// settled in EndBand.
			if (!m_modifiers.ctrl && !m_modifiers.shift)
				SelectAll(false);
			m_track = TrackBand;
			UpdateBand(point);
		}
		break;
	case TrackBand:
		UpdateBand(point);
		break;
	case TrackNone:
		break;
	}
}

void MultiSelectModel::UpdateBand(TreePoint cursor)
{
	const TreeRect client = m_tree.GetClientRect();
	const int32_t columns = Outside(cursor.x, client.left, client.right);
	const int32_t rows = Outside(cursor.y, client.top, client.bottom);
	// Scrolling comes before the rectangle is worked out, so that the band uses the new offset.
	// Each call scrolls by one line at most.
	if (columns != 0 || rows != 0)
		m_tree.ScrollLine(columns, rows);
	const TreePoint scroll = m_tree.GetScrollOffset();
	// Back to client pixels: a corner pressed at y 50 with no scroll lies at y 18 once the content
	// has scrolled by 32.
	const TreePoint corner{m_fixedCorner.x - scroll.x, m_fixedCorner.y - scroll.y};
	m_band.left = std::min(corner.x, cursor.x);
	m_band.top = std::min(corner.y, cursor.y);
	// The right and bottom edges are exclusive, so one more takes in the last pixel: corner and
	// cursor both at 10 give 10 to 11, not an empty band.
	m_band.right = std::max(corner.x, cursor.x) + 1;
	m_band.bottom = std::max(corner.y, cursor.y) + 1;

	// Inside the band an item is selected, except that Ctrl toggles a kept one and Shift makes
	// it the band's own; outside, the band's items drop out and the kept ones come back.
	for (TreeItem item = m_tree.GetFirstRoot(); item != nullptr; item = m_tree.GetNextShown(item))
	{
		// The states are worked out afresh for each item on every move, so a change the owner
		// vetoed is asked for again at the next one.
		const bool inside = m_tree.GetItemRect(item, m_textOnly).Intersects(m_band);
		const bool selected = m_tree.IsSelected(item);
		const bool kept = !m_kept.empty() && m_kept.count(item) != 0;
		if (inside)
		{
			if (!kept)
			{
				if (!selected)
					SelectItem(item, StateSelected, StateSelected);
			}
			else if (m_modifiers.ctrl)
			{
				if (selected)
					SelectItem(item, 0, StateSelected);
			}
			else if (m_modifiers.shift)
				m_kept.erase(item);
		}
		else if (selected && !kept)
			SelectItem(item, 0, StateSelected);
		else if (!selected && kept)
			SelectItem(item, StateSelected, StateSelected);
	}
}

bool MultiSelectModel::Release(TreePoint point)
{
	(void)point;
	if (m_track == TrackItem)
	{
		m_track = TrackNone;
		const TreeItem item = m_pressedItem;
		// The right button and Shift did all their selecting in Press. Ctrl toggles only now,
		// because a drag would have needed the item selected.
		if (m_button == ButtonLeft && !m_modifiers.shift)
		{
			if (m_modifiers.ctrl)
				SelectItem(item, StateFocused | (m_tree.IsSelected(item) ? 0 : StateSelected), StateFocused | StateSelected);
			else
			{
				SelectAllExcept(false, item);
				SelectItem(item, StateFocused | StateSelected, StateFocused | StateSelected);
			}
		}
		if (m_callbacks.clicked)
			m_callbacks.clicked(m_button);
		return true;
	}
	if (IsBandTracking())
		EndBand();
	return false;
}

void MultiSelectModel::EndBand()
{
	// A press on empty space that never became a band is a click there: it deselects all.
	const bool started = m_track == TrackBand;
	m_track = TrackNone;
	m_kept.clear();
	if (!started && !m_modifiers.ctrl && !m_modifiers.shift)
		SelectAll(false);
	if (m_callbacks.clicked)
		m_callbacks.clicked(m_button);
}

void MultiSelectModel::Cancel()
{
	// A band that loses the mouse ends like a released one, clicked callback included; a tracked
	// item press is dropped without a callback.
	if (IsBandTracking())
		EndBand();
	m_track = TrackNone;
}

bool MultiSelectModel::Escape()
{
	if (!IsBandTracking())
		return false;
	// Kept items are deselected as well: Escape does not bring back the selection from before the
	// band.
	SelectAll(false);
	EndBand();
	return true;
}

void MultiSelectModel::TimerTick(TreePoint cursor)
{
	if (!IsBandTracking())
		return;
	const TreeRect client = m_tree.GetClientRect();
	// Inside the client area the mouse's own moves suffice. Outside, a still cursor sends none,
	// and these calls keep the tree scrolling.
	if (Outside(cursor.x, client.left, client.right) != 0 || Outside(cursor.y, client.top, client.bottom) != 0)
		Move(cursor);
}

// Keys and collapse.

bool MultiSelectModel::KeyDown(Key key, Modifiers modifiers)
{
	if (!m_multiSelect)
		return false;
	const TreeItem caret = m_tree.GetCaret();
	// Taken before the caret moves, so a run of Shift+arrow presses extends from where it began. A
	// key without modifiers drops the anchor again.
	if (m_anchor == nullptr)
		m_anchor = caret;
	if (!modifiers.ctrl && !modifiers.shift)
	{
		m_anchor = nullptr;
		SelectAll(false);
	}
	// The item before or after the caret among the shown items (the caret itself at the ends).
	TreeItem target = caret;
	if (caret == nullptr)
		target = m_tree.GetFirstRoot();
	else if (key == ArrowDown)
	{
		if (TreeItem next = m_tree.GetNextShown(caret))
			target = next;
	}
	else
	{
		// The walk stops at the caret, leaving its predecessor in target. On the first item it
		// never starts, and target stays the caret.
		for (TreeItem item = m_tree.GetFirstRoot(); item != nullptr && item != caret; item = m_tree.GetNextShown(item))
			target = item;
	}
	if (target == nullptr)
		return true;
	// The tree's own handling moves the caret, except with Ctrl, which only scrolls.
	if (!modifiers.ctrl)
		MoveCaret(target);
	else
		m_tree.ScrollLine(0, key == ArrowDown ? 1 : -1);
	if (modifiers.shift)
	{
		// MoveCaret may just have deselected the old caret item; the range selects it again when
		// it lies between anchor and target.
		SelectRange(m_anchor, target, true);
		// With Ctrl too the caret follows, so that the range can keep growing.
		SelectItem(target, StateFocused, StateFocused);
	}
	else if (modifiers.ctrl)
		SelectItem(target, StateFocused, StateFocused);
	return true;
}

void MultiSelectModel::Collapsing(TreeItem item)
{
	if (!m_multiSelect || item == nullptr)
		return;
	const TreeItem caret = m_tree.GetCaret();
	bool caretHidden = false;
	std::vector<TreeItem> pending;
	for (TreeItem child = m_tree.GetFirstChild(item); child != nullptr; child = m_tree.GetNextSibling(child))
		pending.push_back(child);
	// An explicit stack visits the whole branch through children and siblings, so items under
	// already collapsed children are covered too, which a walk over shown items would miss.
	while (!pending.empty())
	{
		const TreeItem hidden = pending.back();
		pending.pop_back();
		if (m_tree.IsSelected(hidden))
			SelectItem(hidden, 0, StateSelected);
		caretHidden = caretHidden || hidden == caret;
		for (TreeItem child = m_tree.GetFirstChild(hidden); child != nullptr; child = m_tree.GetNextSibling(child))
			pending.push_back(child);
	}
	// A hidden caret goes to the collapsed item only when that is selected already, so that
	// collapsing never selects anything.
	if (caretHidden)
		m_tree.SetCaret(m_tree.IsSelected(item) ? item : nullptr);
}
