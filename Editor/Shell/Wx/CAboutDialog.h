// Help, About: the editor's name and build.
#pragma once

#include <wx/dialog.h>

class CAboutDialog final : public wxDialog
{
public:
	static constexpr int BuildTextId = 1224;
	explicit CAboutDialog(wxWindow* parent);
};
