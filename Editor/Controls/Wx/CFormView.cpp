#include "CFormView.h"

#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <dlfcn.h>

namespace
{
// Pixels scrolled by one step of a bar's arrow or by one line of a wheel's notch.
constexpr int ScrollStep = 8;

// The column's bars take their room while they are shown, and stay in sight. GTK's default
// bars float over the content and show only while the pointer moves there, so the designer
// sees no bar on a column that scrolls; and the toolkit counts a floating bar's width out of the
// column's client area only while it shows, so the area would change size with no layout after
// it. (Through the toolkit the process has loaded: no GTK headers here.)
void KeepBarsInSight(wxWindow& column)
{
	using GetType = unsigned long (*)();
	using IsA = int (*)(void* instance, unsigned long type);
	using SetOverlay = void (*)(void* window, int overlay);
	const auto type = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
	const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
	const auto set = reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
	void* widget = column.GetHandle();
	if (type != nullptr && isA != nullptr && set != nullptr && widget != nullptr && isA(widget, type()) != 0)
		set(widget, 0);
}

wxWindow* MakeColumn(wxWindow* parent)
{
	wxScrolledWindow* column = new wxScrolledWindow(parent, wxID_ANY);
	column->SetName("FormColumn");
	KeepBarsInSight(*column);
	column->SetScrollRate(ScrollStep, ScrollStep);
	column->SetSizer(new wxBoxSizer(wxVERTICAL));
	return column;
}
} // namespace

CFormView::CFormView(wxWindow* parent) : wxPanel(MakeColumn(parent), wxID_ANY)
{
	// The form fills a column taller or wider than itself, so the wheel finds it anywhere there.
	GetColumn()->GetSizer()->Add(this, 1, wxEXPAND);
}

void CFormView::Refit()
{
	InvalidateBestSize();
	GetColumn()->FitInside();
	Layout();
}

int CFormView::GetWholeWidth() const
{
	const wxWindow* column = GetColumn();
	return GetBestSize().x + column->GetWindowBorderSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, column);
}
