// File New's "New Level" dialog: the map size from the list or a custom size in metres, the
// texture set and its default tile. Its rules are NewLevelDialog's; the frame keeps one dialog
// for the document's life, so that its "Custom Size" box and size choice carry over.
#pragma once

#include "NewLevelDialog.h"

#include <wx/dialog.h>

class CWedDoc;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CNewLevelDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdMapSize = 1015,
		IdCustomSize = 1016,
		IdCustomWidth = 1017,
		IdCustomHeight = 1018,
		IdTextureSet = 1274,
		IdDefaultTile = 1275
	};

	explicit CNewLevelDialog(wxWindow* parent);

	// Shows the dialog modally over the document's tables: true on OK, with the answers
	// written.
	bool Run(CWedDoc& document, CNewLevelAnswers& answers);
	NewLevelDialog& GetModel() { return m_model; }

private:
	void ShowModel();
	void OnCustomSize(wxCommandEvent& event);
	void OnTextureSet(wxCommandEvent& event);
	void OnOk(wxCommandEvent& event);

	NewLevelDialog m_model;
	CNewLevelAnswers* m_answers = nullptr;
	wxChoice* m_textureSets;
	wxChoice* m_tiles;
	wxChoice* m_sizes;
	wxCheckBox* m_custom;
	wxTextCtrl* m_width;
	wxTextCtrl* m_height;
};
