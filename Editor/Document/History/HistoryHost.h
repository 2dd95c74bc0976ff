// What the undo history asks of the document and the shell around it: the work after undoing
// or redoing, and the History window's upkeep. The document implements it; each call does
// nothing for the view's part while no view exists.
#pragma once

class HistoryHost
{
public:
	virtual ~HistoryHost() = default;

	// Around every walk through the history, however it ends: what the walk's actions would
	// each make again for nothing drawn between them is made once at the end.
	virtual void BeginHistoryWalk() {}
	virtual void EndHistoryWalk() {}
	// After a walk through the history: redraw the view, rebuild the lakes' water surfaces,
	// recompute the passability layers and the display of the shown layer.
	virtual void AfterHistoryWalk() = 0;
	// Refill the History window's lines from the history (its lines hold history nodes).
	virtual void RefillHistoryWindow() = 0;
	// Repaint the History window (with erasing).
	virtual void RepaintHistoryWindow() = 0;
};
