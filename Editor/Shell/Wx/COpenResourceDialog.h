// "Open Resource": one row of a resource table chosen through a folder tree of its file names.
// The caller sets the type, runs the dialog and reads the chosen row (-1: none, also after
// "Clear Resource"). Its rules are OpenResourceDialog's.
#pragma once

#include "OpenResourceDialog.h"

#include <wx/dialog.h>
#include <wx/treebase.h>

#include <vector>

class wxListBox;
class wxTreeCtrl;

class COpenResourceDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdFolders = 1464,
		IdFiles = 1465,
		IdClearResource = 1012
	};

	explicit COpenResourceDialog(wxWindow* parent);

	void SetType(const L_String& type) { m_model.SetType(type); }
	// Shows the dialog modally over the process's database: true on OK or "Clear Resource".
	bool Run();
	int32_t GetChosenRow() const { return m_model.GetChosenRow(); }
	OpenResourceDialog& GetModel() { return m_model; }

private:
	void ShowFiles();

	OpenResourceDialog m_model;
	wxTreeCtrl* m_folders;
	wxListBox* m_files;
	std::vector<wxTreeItemId> m_items; // the tree item of each folder
	bool m_building = false; // the tree's own selection events while it is filled are not the designer's
};
