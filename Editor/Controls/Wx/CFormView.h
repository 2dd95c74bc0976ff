// A tool panel of the frame's left column: a form of controls standing in a column of its own,
// which scrolls it, with bars in sight, when the column is shorter or narrower than the form. So
// every control stays in reach, by the bars or the wheel, and keeps the size it needs: laid out
// in less room than they need, the toolkit's sizers squeeze controls down to nothing and below,
// and the toolkit complains of every one. The column scrolls the form as one window, because
// scrolling a window moves each of its children by hand and the toolkit complains of every
// hidden one, and forms keep controls hidden (never shown, or shown only for some tools).
//
// Every tool panel derives from it and makes its controls in itself, as in any panel. The frame
// puts the column in its splitter, whose column is as wide as the widest of the tools' forms was
// at start; the column owns the form, so destroying it destroys the panel. A panel that shows or
// hides controls afterwards calls Refit.
#pragma once

#include <wx/panel.h>

class CFormView : public wxPanel
{
public:
	// The smallest width of a form's lists, trees and choices filled from data. Each would
	// otherwise ask for the width of its longest row, and one long name would widen the whole
	// form and its column; stretched across the form, it shows a long row in part (a choice
	// shows it whole when it drops down).
	static constexpr int ListWidth = 120;

	// The form made in a new column, a child of parent.
	explicit CFormView(wxWindow* parent);

	// The scrolling window the form stands in.
	wxWindow* GetColumn() const { return GetParent(); }
	// The form laid out for the controls it shows now and the column's scrolled area fitted to
	// it; a form grown wider than the column scrolls sideways (the column keeps its width, so
	// the view beside it never moves).
	void Refit();
	// The width of a column that shows the form whole: the form's smallest layout and the
	// column's vertical bar, whose room is kept whether the bar shows or not (so the width does
	// not hang on the frame's height).
	int GetWholeWidth() const;
};
