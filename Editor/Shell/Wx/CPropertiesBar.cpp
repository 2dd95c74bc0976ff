#include "CPropertiesBar.h"

CPropertiesBar::CPropertiesBar(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(220, 200))
{
	SetName("PropertiesBar");
}
