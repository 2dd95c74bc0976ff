// The document's update of all views: a sender (skipped), a hint family and a code reach the 3D
// view and the tool panel now shown, in that order, before the sender goes on. A panel that is
// not shown is not a view of the document and misses the hints of its mode.
#pragma once

#include <cstdint>

// A window that reacts to update hints: the 3D view or a tool panel.
class HintReceiver
{
public:
	virtual ~HintReceiver() = default;
	virtual void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) = 0;
};

class UpdateHints
{
public:
	// The document's two views; null for none.
	void SetView(HintReceiver* view) { m_view = view; }
	void SetPanel(HintReceiver* panel) { m_panel = panel; }
	HintReceiver* GetView() const { return m_view; }
	HintReceiver* GetPanel() const { return m_panel; }

	// Every view but the sender (null: none skipped).
	void UpdateAllViews(HintReceiver* sender, uint32_t family, int32_t code);

private:
	HintReceiver* m_view = nullptr;
	HintReceiver* m_panel = nullptr;
};
