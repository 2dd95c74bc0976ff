#include "CFixedSplitterWnd.h"

#include "CFormView.h"
#include "SplitterFit.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <climits>

void CFixedSplitterWnd::OnDoubleClickSash(int, int)
{
	FitFirstColumn();
	m_sizedByDesigner = true;
}

void CFixedSplitterWnd::SetColumnWidth(int width)
{
	m_column = width;
	SetSashPosition(width);
}

bool CFixedSplitterWnd::OnSashPositionChange(int position)
{
	// A drag: the designer's width from now on.
	m_column = position;
	m_sizedByDesigner = true;
	return true;
}

void CFixedSplitterWnd::WidenColumnTo(int width)
{
	if (!m_sizedByDesigner && width > m_column)
		SetColumnWidth(width);
}

void CFixedSplitterWnd::SizeWindows()
{
	// Every layout of the panes (a size event, a new panel, the toolkit's own pass) puts the bar
	// at the column's width, or as near as the splitter's size and the panes' smallest sizes let
	// it. The toolkit's splitter instead keeps a bar it once had to squeeze where it was, and
	// only moves a bar it was asked to move at the next idle time. A bar being dragged goes
	// where the pointer takes it.
	if (m_column > 0 && IsSplit() && m_dragMode != wxSPLIT_DRAG_DRAGGING)
	{
		m_requestedSashPosition = INT_MAX;
		DoSetSashPosition(m_column);
	}
	wxSplitterWindow::SizeWindows();
}

void CFixedSplitterWnd::FitFirstColumn()
{
	wxWindow* pane = GetWindow1();
	if (pane == nullptr)
		return;
	// A tool panel stands in a scrolling column of its own: the form in it is what is measured.
	wxWindow* form = pane;
	for (wxWindow* child : pane->GetChildren())
		if (dynamic_cast<CFormView*>(child) != nullptr)
			form = child;
	// Narrowed first, so that what stretches with the column shows its own width.
	SetColumnWidth(SplitterFitProbeWidth);
	UpdateSize();
	pane->Layout();

	SplitterPaneMeasure measure;
	const wxSize content = form->GetSizer() != nullptr ? form->GetSizer()->GetMinSize() : wxSize();
	measure.contentWidth = content.x;
	for (wxWindow* control : form->GetChildren())
	{
		if (!control->IsShown() || control->IsTopLevel())
			continue;
		measure.controlRights.push_back(control->GetPosition().x + control->GetClientAreaOrigin().x + control->GetClientSize().x);
	}
	// The column shows a vertical bar where the form is taller than the column. (Read from the
	// sizes, not from the bar at the probe width, where the horizontal bar takes height too.)
	measure.verticalBarShown = content.y > pane->GetSize().y;
	measure.verticalBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pane);
	SetColumnWidth(FitFirstColumnWidth(measure));
	UpdateSize();
}
