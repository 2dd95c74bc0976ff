#include "CFixedSplitterWnd.h"

#include "SplitterFit.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

void CFixedSplitterWnd::OnDoubleClickSash(int, int)
{
	FitFirstColumn();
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
	return true;
}

bool CFixedSplitterWnd::HasRoomForColumn() const
{
	return m_column > 0 && GetSize().x > m_column + GetSashSize() + GetMinimumPaneSize();
}

void CFixedSplitterWnd::OnSize(wxSizeEvent& event)
{
	event.Skip();
	// The toolkit lays the panes out after this handler, squeezing the column when the splitter
	// is narrower than it; once there is room again, the column gets its width back.
	if (HasRoomForColumn() && GetSashPosition() != m_column)
		CallAfter([this]
			{
				if (HasRoomForColumn() && GetSashPosition() != m_column)
					SetSashPosition(m_column); });
}

void CFixedSplitterWnd::FitFirstColumn()
{
	wxWindow* pane = GetWindow1();
	if (pane == nullptr)
		return;
	// Narrowed first, so that what stretches with the column shows its own width.
	SetSashPosition(SplitterFitProbeWidth);
	UpdateSize();
	pane->Layout();

	SplitterPaneMeasure measure;
	if (wxSizer* sizer = pane->GetSizer())
		measure.contentWidth = sizer->GetMinSize().x;
	if (pane->HasScrollbar(wxHORIZONTAL))
		measure.contentWidth = std::max(measure.contentWidth, pane->GetVirtualSize().x);
	for (wxWindow* control : pane->GetChildren())
	{
		if (!control->IsShown() || control->IsTopLevel())
			continue;
		measure.controlRights.push_back(control->GetPosition().x + control->GetClientAreaOrigin().x + control->GetClientSize().x);
	}
	if (pane->HasScrollbar(wxVERTICAL))
	{
		// A bar that scrolls anything: its page is shorter than the span from top to bottom.
		const int span = pane->GetScrollRange(wxVERTICAL) - 1;
		const int page = pane->GetScrollThumb(wxVERTICAL);
		measure.verticalBarShown = span > 0 && page > 0 && page < span;
		measure.verticalBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pane);
	}
	SetColumnWidth(FitFirstColumnWidth(measure));
	UpdateSize();
}
