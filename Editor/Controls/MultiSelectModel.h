// The selection rules of the multi-selection tree (L_MFC_MultiTreeCtrl): click, Ctrl+click,
// Shift+click, Shift and Ctrl with the arrow keys, and the rubber band over empty space, with
// the owner told of every change and able to veto it. The widget forwards its mouse, keys and
// collapses here and only draws; tests drive it over an in-memory tree.
#pragma once

#include "TreeAccess.h"

#include <functional>
#include <unordered_set>

class MultiSelectModel
{
public:
	// The state bits of SelectItem and GetItemState.
	static constexpr uint32_t StateFocused = 1; // the caret
	static constexpr uint32_t StateSelected = 2;
	static constexpr uint32_t BandTimerMs = 75; // the band scrolls while the cursor is outside

	enum Button
	{
		ButtonLeft,
		ButtonRight,
	};
	// Where a press landed: an item's icon, label or state icon; its expand button or check
	// box; or anywhere else (indent, right of the label, no item), which starts a band.
	enum Hit
	{
		HitElsewhere,
		HitItem,
		HitButton,
		HitCheckBox,
	};
	enum Key
	{
		ArrowUp,
		ArrowDown,
	};
	struct Modifiers
	{
		bool ctrl = false;
		bool shift = false;
	};
	enum PressResult
	{
		PressDefault, // the tree's own handling
		PressTracking, // capture the mouse and forward moves and the release
	};

	// What the owner hears, in place of the tree's own notifications.
	struct Callbacks
	{
		std::function<bool(TreeItem item, bool selecting)> selectionChanging; // true vetoes
		std::function<void(TreeItem item, bool selected)> selectionChanged;
		std::function<void(Button button)> clicked; // after a click or a band
		std::function<void(TreeItem item, Button button, TreePoint press)> dragBegun;
	};

	explicit MultiSelectModel(TreeAccess& tree);

	// Settings.
	void SetCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
	void SetMultiSelect(bool on) { m_multiSelect = on; } // off: a plain tree
	bool IsMultiSelect() const { return m_multiSelect; }
	void SetTextOnlyBand(bool on) { m_textOnly = on; } // the band tests labels, not rows
	void SetDragEnabled(bool on) { m_dragEnabled = on; }
	void SetDragDistance(int32_t x, int32_t y);
	TreeItem GetAnchor() const { return m_anchor; }
	bool IsNotifying() const { return m_notifying; }

	// Selection. SelectItem returns false when the tree refused the caret or the owner vetoed.
	bool SelectItem(TreeItem item, uint32_t state, uint32_t mask);
	uint32_t GetItemState(TreeItem item, uint32_t mask) const;
	TreeItem GetFirstSelectedItem() const; // in the order the tree shows its items
	TreeItem GetNextSelectedItem(TreeItem item) const;
	void SelectAll(bool select);
	void SelectAllExcept(bool select, TreeItem except);
	void SelectRange(TreeItem first, TreeItem last, bool clearOthers);
	// The caret moved as the tree itself moves it (a navigation key): the old caret loses its
	// selection and the new one gets it.
	void MoveCaret(TreeItem item);

	// Mouse. After a press that tracks, moves and the release (of either button) come here
	// until IsTracking turns false; a lost capture cancels.
	PressResult Press(Button button, TreePoint point, Hit hit, TreeItem item, Modifiers modifiers);
	void Move(TreePoint point);
	bool Release(TreePoint point); // true for a click on an item: the control takes the focus
	void Cancel();
	bool Escape(); // true when it ended a band
	void TimerTick(TreePoint cursor); // the band's timer, with the cursor where it is now
	bool IsTracking() const { return m_track != TrackNone; }
	bool IsBandTracking() const { return m_track == TrackBandPending || m_track == TrackBand; }
	bool IsBandShown() const { return m_track == TrackBand; }
	TreeRect GetBand() const { return m_band; } // client pixels, while shown

	// Keys: true when the model handled the key.
	bool KeyDown(Key key, Modifiers modifiers);
	// A branch about to collapse: its hidden items lose their selection and the caret.
	void Collapsing(TreeItem item);

private:
	enum Track
	{
		TrackNone,
		TrackItem, // pressed on an item: a click or a drag
		TrackBandPending, // pressed elsewhere: a band once the mouse moves far enough
		TrackBand,
	};

	bool ChangeSelected(TreeItem item, bool select);
	bool BeyondDragDistance(TreePoint point) const;
	void UpdateBand(TreePoint cursor);
	void EndBand();

	TreeAccess& m_tree;
	Callbacks m_callbacks;
	bool m_multiSelect = true;
	bool m_textOnly = false;
	bool m_dragEnabled = true;
	bool m_notifying = false;
	TreeItem m_anchor = nullptr;
	int32_t m_dragX = 4;
	int32_t m_dragY = 4;

	// The press being tracked.
	Track m_track = TrackNone;
	Button m_button = ButtonLeft;
	TreeItem m_pressedItem = nullptr;
	TreePoint m_press;
	Modifiers m_modifiers;
	TreePoint m_fixedCorner; // the band's corner at the press, in content pixels
	TreeRect m_band;
	std::unordered_set<TreeItem> m_kept; // the selection a band with Shift or Ctrl keeps
};
