#include "CPropertiesBar.h"

#include "CPropertyGridFrame.h"
#include "WxText.h"

#include <wx/aui/framemanager.h>

#include <algorithm>

CPropertiesBar::CPropertiesBar(wxWindow* parent, CWedDoc& document, UpdateHints* hints)
	: wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(220, 200)), m_model(document)
{
	SetName("PropertiesBar");
	if (PropertyWriteBackMaker maker = GetPropertyWriteBackMaker())
		m_writeBack = maker(document, m_model, hints);
	m_model.SetWriteBack(m_writeBack.get());
	m_grid = new CPropertyGridFrame(*this, this);
	// The grid fills the bar, but never below its smallest size: a bar made smaller (a frame
	// shrunk to almost nothing) clips it instead of squeezing it.
	Bind(wxEVT_SIZE, [this](wxSizeEvent&)
		{
			const wxSize client = GetClientSize();
			const wxSize smallest = m_grid->GetMinSize();
			m_grid->SetSize(0, 0, std::max(client.x, smallest.x), std::max(client.y, smallest.y)); });
}

CPropertiesBar::~CPropertiesBar()
{
	m_model.SetWriteBack(nullptr);
}

void CPropertiesBar::EndInPlaceEdit()
{
	// A write-back that selects, or shows a message whose box takes the focus, runs inside the
	// grid's commit of that very edit.
	if (!m_writingBack)
		m_grid->EndEdit();
}

void CPropertiesBar::OnInputElsewhere(const wxWindow* window)
{
	for (const wxWindow* inside = window; inside != nullptr; inside = inside->GetParent())
		if (inside == this)
			return;
	EndInPlaceEdit();
}

void CPropertiesBar::ShowSelection(const L_PointerList& selection, SelectionOwner owner)
{
	if (m_model.ShowSelectionOf(owner, selection))
		ShowPage();
}

void CPropertiesBar::ClearPage()
{
	m_model.ClearPage();
	ShowPage();
}

void CPropertiesBar::ShowPage()
{
	// A write-back runs inside the grid's change event, where the grid must not change its
	// rows: it shows the page once the event is over.
	if (m_writingBack)
	{
		m_pageChanged = true;
		return;
	}
	m_grid->SyncFrom(m_model);
	ShowTitle();
}

void CPropertiesBar::ShowTitle()
{
	// The page's name is the pane's caption: an empty grid names no kind of item. Laying the
	// dock out again is not cheap, so it happens only when the name changes.
	const wxString title = ToWx(m_model.GetTitle());
	if (title == m_title)
		return;
	wxAuiManager* dock = wxAuiManager::GetManager(this);
	if (dock == nullptr)
		return;
	wxAuiPaneInfo& pane = dock->GetPane(this);
	if (!pane.IsOk())
		return;
	m_title = title;
	pane.Caption(title);
	dock->Update();
}

void CPropertiesBar::OnRowEdited(PropertyRow row, const L_String& newText)
{
	// The model keeps the text the grid showed before the edit.
	const L_String oldText = m_model.GetRow(row).text;
	m_writingBack = true;
	m_model.OnPropertyChanged(row, oldText, newText);
	m_writingBack = false;
	if (m_pageChanged)
	{
		m_pageChanged = false;
		CallAfter([this]
			{ ShowPage(); });
	}
	if (m_viewRefresh)
		m_viewRefresh();
}
