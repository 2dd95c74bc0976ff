/*
 * Builds the options sheet and its single page, whose two sliders start at the model's positions
 * and pass both positions back to it as they scroll. The page holds the settings and hints by
 * reference, so both must outlive it.
 */
#include "CProgramOptionSheet.h"

#include <wx/bookctrl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>

CViewOptions::CViewOptions(wxWindow* parent, CEditorSettings& settings, UpdateHints& hints)
	: wxPanel(parent, wxID_ANY), m_settings(settings), m_hints(hints)
{
	SetName("ViewOptions");
	// Must come before the sliders are made, since they take their starting positions from the
	// model.
	m_model.Open(settings);
	// Each shows its value: the far plane in world units, the speed as a number to compare.
	m_farClip = new wxSlider(this, IdFarClipPlane, m_model.GetFarClipPosition(), ViewOptionsPage::FarClipMinimum,
		ViewOptionsPage::FarClipMaximum, wxDefaultPosition, wxSize(260, -1), wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
	m_scrollSpeed = new wxSlider(this, IdScrollSpeed, m_model.GetScrollSpeedPosition(), ViewOptionsPage::ScrollSpeedMinimum,
		ViewOptionsPage::ScrollSpeedMaximum, wxDefaultPosition, wxSize(260, -1), wxSL_HORIZONTAL | wxSL_VALUE_LABEL);
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	wxStaticBoxSizer* farClip = new wxStaticBoxSizer(wxVERTICAL, this, "Far Clip Plane");
	farClip->Add(m_farClip, 0, wxEXPAND);
	wxStaticBoxSizer* scrollSpeed = new wxStaticBoxSizer(wxVERTICAL, this, "Scroll Speed");
	scrollSpeed->Add(m_scrollSpeed, 0, wxEXPAND);
	all->Add(farClip, 0, wxEXPAND | wxALL, 10);
	// No top border: the first box's 10 pixels already make the gap, which would otherwise be 20.
	all->Add(scrollSpeed, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
	SetSizerAndFit(all);
	// Every trackbar message writes both values, whether or not a position moved.
	for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
			 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
		Bind(type, [this](wxScrollEvent& event)
			{
				// Scroll events are command events, so they climb from either slider to this
				// panel.
				m_model.OnTrackbar(m_farClip->GetValue(), m_scrollSpeed->GetValue(), m_settings, m_hints);
				event.Skip(); });
}

CProgramOptionSheet::CProgramOptionSheet(wxWindow* parent, CEditorSettings& settings, UpdateHints& hints)
{
	SetName("ProgramOptionSheet");
	Create(parent, wxID_ANY, "Program Options");
	CreateButtons(wxOK | wxCANCEL);
	// The book exists only after Create, and its pages must be its children.
	GetBookCtrl()->AddPage(new CViewOptions(GetBookCtrl(), settings, hints), "View", true);
	// Fits the dialog to its pages, so it follows AddPage and precedes centring.
	LayoutDialog();
	CentreOnParent();
}
