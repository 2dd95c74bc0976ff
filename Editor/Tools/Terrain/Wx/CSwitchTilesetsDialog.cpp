/*
 * Shows a list of tilesets and, below it, the textures of the selected one. Picking a tileset
 * rereads its textures from the terrain set archive, and picking a texture records its letter. The
 * list rows and m_shown run in the same order, so a list position serves directly as an index.
 */
#include "CSwitchTilesetsDialog.h"

#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CSwitchTilesetsDialog::CSwitchTilesetsDialog(wxWindow* parent, CWedDoc& document)
	: wxDialog(parent, wxID_ANY, "Switch Tilesets..."), m_document(document)
{
	SetName("SwitchTilesetsDialog");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Tileset Type"), 0, wxLEFT | wxTOP, 8);
	m_tilesets = new wxChoice(this, TilesetListId);
	column->Add(m_tilesets, 0, wxEXPAND | wxALL, 8);
	column->Add(new wxStaticText(this, wxID_ANY, "Default Tile Type"), 0, wxLEFT, 8);
	m_textures = new wxListBox(this, TextureListId, wxDefaultPosition, wxSize(200, 120));
	column->Add(m_textures, 1, wxEXPAND | wxALL, 8);
	column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
	SetSizerAndFit(column);

	// The names are reduced to bare file names before they are listed, and that bare form is what
	// FillTextures later passes to the reader.
	document.GetTables().FillTerrainSetList([this](const L_String& name, uint32_t)
		{
			L_String bare;
			name.GetFileName(bare, false);
			m_tilesets->Append(wxString::FromUTF8(bare.GetNarrow())); });
	if (m_tilesets->GetCount() > 0)
	{
		// Selecting from code raises no choice event in wxWidgets, so the name is stored by hand
		// and FillTextures is called below instead of relying on OnTileset.
		m_tilesets->SetSelection(0);
		m_tileset = L_String(m_tilesets->GetString(0).utf8_str().data());
	}
	FillTextures();
	m_tilesets->Bind(wxEVT_CHOICE, &CSwitchTilesetsDialog::OnTileset, this);
	m_textures->Bind(wxEVT_LISTBOX, &CSwitchTilesetsDialog::OnTexture, this);
	CentreOnParent();
}

void CSwitchTilesetsDialog::FillTextures()
{
	// Cleared before the read, so a set that cannot be read shows an empty list and not the
	// textures of the previous one.
	m_textures->Clear();
	L_ArchiveStreamSource* sets = L_ArchiveRegistry::Instance().GetArchive(m_document.GetArchiveNode(ContentTerrainSets));
	if (!CTerrainTileSet::ReadFromFile(m_tileset, m_shown, sets))
		return;
	for (const CTileSetTexture& texture : m_shown)
		m_textures->Append(wxString::FromUTF8(texture.name.GetNarrow()));
	if (!m_shown.empty())
	{
		// As with the tileset list, this sends no event, so the first texture's letter is recorded
		// here.
		m_textures->SetSelection(0);
		m_letter = m_shown[0].letter;
	}
}

void CSwitchTilesetsDialog::OnTileset(wxCommandEvent&)
{
	m_tileset = L_String(m_tilesets->GetStringSelection().utf8_str().data());
	FillTextures();
}

void CSwitchTilesetsDialog::OnTexture(wxCommandEvent&)
{
	// The selection is -1 when nothing is selected; the sign is tested before the cast, which
	// would turn it into a huge index.
	const int item = m_textures->GetSelection();
	if (item >= 0 && size_t(item) < m_shown.size())
		m_letter = m_shown[size_t(item)].letter;
}

void RunSwitchTilesetsDialog(wxWindow* parent, CWedDoc& document, UpdateHints&)
{
	// The modal result is not looked at and the hints go unused, because closing the dialog
	// changes nothing in the document.
	CSwitchTilesetsDialog dialog(parent, document);
	dialog.ShowModal();
}
