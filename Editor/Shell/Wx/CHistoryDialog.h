// The "History" window: the document's undo history, one line per entry with its image, the
// memory it holds in the caption, a click on a line going to that entry, and "Clear History".
// Modeless and created hidden; the frame's Ctrl+H hides it, or refills and shows it. The lines
// and the caption are the History model's; this window only forwards and paints.
#pragma once

#include "CHistoryListModel.h"

#include "CToolWindow.h"

#include <functional>

class CImageListBox;
class CWedDoc;
class wxImageList;

class CHistoryDialog final : public CToolWindow
{
public:
	static constexpr int ListId = 1368;
	static constexpr int ClearId = 1012;

	// The images are the owner's. activeDocument answers the document a click or "Clear
	// History" acts on (null: none); afterWalk runs after a click went to an entry.
	CHistoryDialog(wxWindow* owner, wxImageList* images, std::function<CWedDoc*()> activeDocument, std::function<void()> afterWalk);

	// The lines refilled from the document's history (null: emptied), then the caption.
	void RefillLines(CWedDoc* document);
	void RepaintLines();

	CImageListBox* GetList() const { return m_list; }
	const CHistoryListModel& GetModel() const { return m_model; }

private:
	void ShowLines(); // the model's lines and caption
	void OnLineClicked(wxCommandEvent& event);
	void OnClear(wxCommandEvent& event);

	CHistoryListModel m_model;
	CImageListBox* m_list = nullptr;
	std::function<CWedDoc*()> m_activeDocument;
	std::function<void()> m_afterWalk;
};
