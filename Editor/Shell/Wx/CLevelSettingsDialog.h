// Map, "Level Settings...": the map's name, description and supported game types, its size
// shown. Its rules are LevelSettingsDialog's; the text-resource controls are built hidden.
#pragma once

#include "LevelSettingsDialog.h"

#include <wx/dialog.h>

class CWedDoc;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;

class CLevelSettingsDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdMapName = 1378,
		IdDescription = 1379,
		IdWidth = 1694,
		IdDepth = 1712,
		IdGameTypes = 1686,
		IdUseTextResources = 1260,
		IdNameLabel = 1382,
		IdNameTextId = 1391,
		IdDescriptionLabel = 1383,
		IdDescriptionTextId = 1392
	};

	explicit CLevelSettingsDialog(wxWindow* parent);

	// Shows the dialog modally over the document: true on OK, with the world written.
	bool Run(CWedDoc& document);
	LevelSettingsDialog& GetModel() { return m_model; }

private:
	void OnOk(wxCommandEvent& event);

	LevelSettingsDialog m_model;
	wxTextCtrl* m_name;
	wxTextCtrl* m_description;
	wxTextCtrl* m_width;
	wxTextCtrl* m_depth;
	wxListBox* m_gameTypes;
	wxCheckBox* m_useTextResources;
	wxTextCtrl* m_nameTextId;
	wxTextCtrl* m_descriptionTextId;
};
