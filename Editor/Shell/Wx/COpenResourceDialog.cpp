/*
 * Lets the designer pick a resource through a folder tree and a list of the files in the selected
 * folder. Run fills the tree from the model's folders, and each tree item carries its folder's
 * index, so a selection can be passed back to the model. The model then gives the file list, which
 * ShowFiles copies to the list box. The list box keeps the model's order, so a position in it is
 * also the model's file index. m_building silences the tree's events while Run fills it.
 */
#include "COpenResourceDialog.h"

#include "L_ResourceDatabase.h"
#include "WxText.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

namespace
{
// Folder images: 0 while selected, 1 otherwise.
enum FolderImage
{
	ImageSelected = 0,
	ImageNormal = 1
};

// The tree owns this object once it is attached to an item and deletes it with that item.
class FolderData : public wxTreeItemData
{
public:
	explicit FolderData(int32_t folder) : folder(folder) {}
	int32_t folder;
};
}

COpenResourceDialog::COpenResourceDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Open Resource")
{
	SetName("OpenResourceDialog");
	m_folders = new wxTreeCtrl(this, IdFolders, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE | wxTR_SINGLE);
	m_files = new wxListBox(this, IdFiles, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
	const wxSize imageSize(17, 16);
	wxImageList* images = new wxImageList(imageSize.x, imageSize.y);
	// The order of these two calls must match FolderImage: the open folder gets index 0, the
	// closed one index 1.
	images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, imageSize));
	images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, imageSize));
	// Assigning, unlike setting, hands the image list to the tree, which deletes it.
	m_folders->AssignImageList(images);

	wxBoxSizer* lists = new wxBoxSizer(wxHORIZONTAL);
	lists->Add(m_folders, 1, wxEXPAND | wxRIGHT, 8);
	lists->Add(m_files, 1, wxEXPAND);
	wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
	buttons->Add(new wxButton(this, IdClearResource, "Clear Resource"));
	buttons->AddStretchSpacer();
	buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
	buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(lists, 1, wxEXPAND | wxALL, 10);
	all->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
	SetSizer(all);
	SetSize(ConvertDialogToPixels(wxSize(310, 234)));

	m_folders->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event)
		{
			if (m_building)
				return;
			// An event may come without a valid item; the model then gets -1 for no folder.
			const FolderData* data = event.GetItem().IsOk() ? static_cast<FolderData*>(m_folders->GetItemData(event.GetItem())) : nullptr;
			m_model.SelectFolder(data != nullptr ? data->folder : -1);
			ShowFiles(); });
	m_files->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&)
		{ m_model.SelectFile(m_files->GetSelection()); });
	// Clearing ends the dialog as OK does, so Run returns true and the caller takes over the empty
	// choice.
	Bind(
		wxEVT_BUTTON, [this](wxCommandEvent&)
		{
			m_model.ClearResource();
			EndModal(wxID_OK); },
		IdClearResource);
}

bool COpenResourceDialog::Run()
{
	// Deleting and selecting items below can send selection events, which would change the model's
	// folder halfway through the filling.
	m_building = true;
	m_folders->DeleteAllItems();
	m_items.clear();
	m_files->Clear();
	if (m_model.Open(GetResourceDatabase()))
	{
		SetTitle(ToWx(m_model.GetCaption()));
		const std::vector<OpenResourceDialog::Folder>& folders = m_model.GetFolders();
		for (size_t i = 0; i < folders.size(); ++i)
		{
			const OpenResourceDialog::Folder& folder = folders[i];
			FolderData* data = new FolderData(int32_t(i));
			// A parent must come before its children in the model's list: a folder with parent 1
			// is appended under m_items[1], which has to exist already. Only one folder may have a
			// negative parent, since the tree takes a single root.
			m_items.push_back(folder.parent < 0 ? m_folders->AddRoot(ToWx(folder.name), ImageNormal, ImageSelected, data)
												: m_folders->AppendItem(m_items[folder.parent], ToWx(folder.name), ImageNormal, ImageSelected, data));
		}
		// The model has the root's files listed already; the tree only shows it selected.
		if (!m_items.empty())
		{
			m_folders->SelectItem(m_items[0]);
			m_folders->Expand(m_items[0]);
		}
		ShowFiles();
	}
	// Cleared before the dialog is shown, so that the designer's own selections reach the model.
	m_building = false;
	CentreOnParent();
	return ShowModal() == wxID_OK;
}

void COpenResourceDialog::ShowFiles()
{
	wxArrayString names;
	names.reserve(m_model.GetFiles().size());
	for (const OpenResourceDialog::FileItem& item : m_model.GetFiles())
		names.push_back(ToWx(item.name));
	m_files->Set(names);
	// A negative index means that no file is selected, and the fresh list is left that way.
	if (m_model.GetSelectedFile() >= 0)
		m_files->SetSelection(m_model.GetSelectedFile());
}
