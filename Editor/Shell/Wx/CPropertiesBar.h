// The docking "Properties" bar. The catalogue asks it to end an in-place edit and to show the
// selection when the designer picks; the property grid and its write-back fill it.
#pragma once

#include "CPropertiesBarHook.h"

#include <wx/panel.h>

class CPropertiesBar final : public wxPanel, public CPropertiesBarHook
{
public:
	explicit CPropertiesBar(wxWindow* parent);

	void EndInPlaceEdit() override {}
	void ShowSelection(const L_PointerList&) override {}
};
