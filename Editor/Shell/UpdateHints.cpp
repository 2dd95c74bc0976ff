#include "UpdateHints.h"

void UpdateHints::UpdateAllViews(HintReceiver* sender, uint32_t family, int32_t code)
{
	// A receiver may replace the panel (a hint that switches modes): the second one is read
	// after the first has run.
	if (m_view != nullptr && m_view != sender)
		m_view->OnUpdate(sender, family, code);
	if (m_panel != nullptr && m_panel != sender)
		m_panel->OnUpdate(sender, family, code);
}
