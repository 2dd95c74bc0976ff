// Edit, "Program Options...": a sheet with the single page "View", whose trackbars set the 3D
// view's far clip plane and the camera's scroll speed while they move. Its rules are
// ViewOptionsPage's; closing the sheet in any way keeps the values.
#pragma once

#include "ProgramOptions.h"

#include <wx/panel.h>
#include <wx/propdlg.h>

class CEditorSettings;
class UpdateHints;
class wxSlider;

class CViewOptions final : public wxPanel
{
public:
	enum ControlId
	{
		IdFarClipPlane = 1013,
		IdScrollSpeed = 1014
	};

	CViewOptions(wxWindow* parent, CEditorSettings& settings, UpdateHints& hints);

private:
	ViewOptionsPage m_model;
	CEditorSettings& m_settings;
	UpdateHints& m_hints;
	wxSlider* m_farClip;
	wxSlider* m_scrollSpeed;
};

class CProgramOptionSheet final : public wxPropertySheetDialog
{
public:
	CProgramOptionSheet(wxWindow* parent, CEditorSettings& settings, UpdateHints& hints);
};
