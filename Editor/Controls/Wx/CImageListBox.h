// The History window's list: one line per entry of the document's history, drawn from the
// History model with the entry's image. Entries up to the current one read normally (the
// current one highlighted); those that could be redone read grey with half-blended images.
#pragma once

#include <wx/vlbox.h>

class CHistoryListModel;
class wxImageList;

class CImageListBox : public wxVListBox
{
public:
	CImageListBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);

	// Neither is owned; the History window sets both, then refills after each change.
	void SetImageList(wxImageList* images) { m_images = images; }
	void SetLines(const CHistoryListModel* lines) { m_lines = lines; }
	void Refill(); // the model's lines, its selected line selected

protected:
	void OnDrawItem(wxDC& dc, const wxRect& rect, size_t line) const override;
	void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {} // each line fills itself
	wxCoord OnMeasureItem(size_t line) const override;

private:
	wxImageList* m_images = nullptr;
	const CHistoryListModel* m_lines = nullptr;
};
