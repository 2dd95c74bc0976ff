/*
 * Shows one progress dialog for the outermost of nested operations: a depth counter lets only the
 * first Begin create it and only the matching last End delete it.
 */
#include "WxProgressSink.h"

#include "FocusReturn.h"
#include "WxText.h"

#include <wx/progdlg.h>

WxProgressSink::~WxProgressSink()
{
	delete m_dialog;
}

void WxProgressSink::Begin(const char16_t* caption, uint32_t stageCount)
{
	if (m_depth++ > 0)
		return;
	m_stageCount = stageCount > 0 ? stageCount : 1;
	m_dialog = new wxProgressDialog(WideToWx(caption), " ", int(m_stageCount), m_parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
}

void WxProgressSink::Stage(uint32_t stage, const char16_t* text)
{
	// Stages of a nested operation are ignored, as they count on another scale. The value stays
	// below the maximum, at which wxPD_AUTO_HIDE would hide the dialog: of 3 stages, stage 3 is
	// shown as 2.
	if (m_dialog != nullptr && m_depth == 1)
		m_dialog->Update(int(stage < m_stageCount ? stage : m_stageCount - 1), WideToWx(text));
}

void WxProgressSink::End()
{
	// An End without a Begin stops here, before the unsigned depth could wrap round.
	if (m_depth == 0 || --m_depth > 0)
		return;
	delete m_dialog;
	m_dialog = nullptr;
	// After the deletion, since the app-modal dialog keeps the other windows disabled while it
	// exists.
	m_focus.GiveBack();
}
