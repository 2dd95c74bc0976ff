// What the undo history asks of the document and the shell around it: the work after undoing
// or redoing, and the History window's upkeep. The document implements it; each call does
// nothing for the view's part while no view exists.
#pragma once

class HistoryHost
{
public:
	virtual ~HistoryHost() = default;

	// After a walk through the history: rebuild the lakes' water surfaces and redraw the view.
	virtual void AfterHistoryWalk() = 0;
	// Refill the History window's lines from the history (its lines hold history nodes).
	virtual void RefillHistoryWindow() = 0;
	// Repaint the History window (with erasing).
	virtual void RepaintHistoryWindow() = 0;
};
