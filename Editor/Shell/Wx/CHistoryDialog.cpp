#include "CHistoryDialog.h"

#include "CImageListBox.h"
#include "CWedDoc.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/utils.h>

CHistoryDialog::CHistoryDialog(wxWindow* owner, wxImageList* images, std::function<CWedDoc*()> activeDocument, std::function<void()> afterWalk)
	: CToolWindow(owner, "History", wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
	  m_activeDocument(std::move(activeDocument)),
	  m_afterWalk(std::move(afterWalk))
{
	SetName("History");
	SetClientSize(ConvertDialogToPixels(wxSize(128, 295)));
	m_list = new CImageListBox(this, ListId, ConvertDialogToPixels(wxPoint(7, 7)), ConvertDialogToPixels(wxSize(114, 248)));
	m_list->SetImageList(images);
	m_list->SetLines(&m_model);
	new wxButton(this, ClearId, "Clear History", ConvertDialogToPixels(wxPoint(28, 262)), ConvertDialogToPixels(wxSize(72, 19)));
	Bind(wxEVT_LISTBOX, &CHistoryDialog::OnLineClicked, this, ListId);
	Bind(wxEVT_BUTTON, &CHistoryDialog::OnClear, this, ClearId);
}

void CHistoryDialog::RefillLines(CWedDoc* document)
{
	m_model.Refresh(document != nullptr ? &document->GetHistory() : nullptr);
	ShowLines();
}

void CHistoryDialog::ShowLines()
{
	m_list->Refill();
	SetTitle(ToWx(m_model.GetCaption()));
}

void CHistoryDialog::RepaintLines()
{
	m_list->RefreshAll();
}

void CHistoryDialog::OnLineClicked(wxCommandEvent& event)
{
	CWedDoc* document = m_activeDocument();
	const int line = event.GetInt();
	if (document == nullptr || line < 0)
		return;
	// A click far back walks over every stroke between: the cursor says it is busy.
	wxBusyCursor busy;
	if (!m_model.ClickLine(&document->GetHistory(), uint32_t(line)))
		return;
	RepaintLines();
	if (m_afterWalk)
		m_afterWalk();
}

void CHistoryDialog::OnClear(wxCommandEvent&)
{
	CWedDoc* document = m_activeDocument();
	if (document == nullptr)
		return;
	// The reset refills the lines through the document's observer as well; the model's own
	// refill keeps the window right without one.
	m_model.ClearHistory(&document->GetHistory());
	ShowLines();
}
