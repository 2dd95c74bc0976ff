#include "CFormView.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>

namespace
{
// Pixels scrolled by one step of a bar's arrow or by one line of a wheel's notch.
constexpr int ScrollStep = 8;

wxWindow* MakeColumn(wxWindow* parent)
{
	wxScrolledWindow* column = new wxScrolledWindow(parent, wxID_ANY);
	column->SetName("FormColumn");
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
