/*
 * Shows the dialog for a new map and hands the accepted choices to the caller. The controls keep
 * no rules: their events go to m_model, and ShowModel copies the model back to the controls
 * whenever one choice changes what the others may show. Run opens the model over the document's
 * tables, fills the controls and waits in ShowModal. OnOk reads the custom size, lets the model
 * judge it, and closes the dialog only when nothing is refused. m_answers points at the caller's
 * answers only while Run is waiting.
 */
#include "CNewLevelDialog.h"

#include "CWedDoc.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "DocumentStrings.h"
#include "MessagePresenter.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace
{
// The framework's message for an edit that must hold a whole number.
constexpr char16_t EnterInteger[] = u"Please enter an integer.";

// An empty text or one with anything after the number fails in ToLong. The range test matters
// where long has 64 bits: 3000000000 is read there but does not fit int32_t. On failure value is
// left as it was.
bool ReadWholeNumber(const wxTextCtrl& edit, int32_t& value)
{
	long number = 0;
	if (!edit.GetValue().ToLong(&number) || number < INT32_MIN || number > INT32_MAX)
		return false;
	value = int32_t(number);
	return true;
}
}

CNewLevelDialog::CNewLevelDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "New Level")
{
	SetName("NewLevelDialog");
	m_textureSets = new wxChoice(this, IdTextureSet);
	m_tiles = new wxChoice(this, IdDefaultTile);
	m_sizes = new wxChoice(this, IdMapSize);
	for (const char* item : NewLevelDialog::SizeItems)
		m_sizes->Append(wxString::FromUTF8(item));
	m_custom = new wxCheckBox(this, IdCustomSize, "Custom Size");
	// The filter lets only digits be typed, but it accepts an empty edit, so OnOk still has to
	// parse the text.
	const wxTextValidator numbers(wxFILTER_DIGITS);
	m_width = new wxTextCtrl(this, IdCustomWidth, "100", wxDefaultPosition, wxSize(60, -1), 0, numbers);
	m_height = new wxTextCtrl(this, IdCustomHeight, "100", wxDefaultPosition, wxSize(60, -1), 0, numbers);

	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 6, 8);
	grid->Add(new wxStaticText(this, wxID_ANY, "Texture Set"), 0, wxALIGN_CENTER_VERTICAL);
	grid->Add(m_textureSets, 1, wxEXPAND);
	grid->Add(new wxStaticText(this, wxID_ANY, "Default Tile"), 0, wxALIGN_CENTER_VERTICAL);
	grid->Add(m_tiles, 1, wxEXPAND);
	grid->Add(new wxStaticText(this, wxID_ANY, "Map Size:"), 0, wxALIGN_CENTER_VERTICAL);
	grid->Add(m_sizes, 1, wxEXPAND);
	wxBoxSizer* custom = new wxBoxSizer(wxHORIZONTAL);
	custom->Add(m_custom, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
	custom->Add(new wxStaticText(this, wxID_ANY, "( Units are in Meters )"), 0, wxALIGN_CENTER_VERTICAL);
	wxBoxSizer* size = new wxBoxSizer(wxHORIZONTAL);
	size->Add(new wxStaticText(this, wxID_ANY, "W:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	size->Add(m_width, 0, wxRIGHT, 12);
	size->Add(new wxStaticText(this, wxID_ANY, "H:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
	size->Add(m_height);

	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(grid, 0, wxEXPAND | wxALL, 10);
	all->Add(custom, 0, wxLEFT | wxRIGHT, 10);
	all->Add(size, 0, wxALL, 10);
	all->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
	SetSizerAndFit(all);

	m_custom->Bind(wxEVT_CHECKBOX, &CNewLevelDialog::OnCustomSize, this);
	m_textureSets->Bind(wxEVT_CHOICE, &CNewLevelDialog::OnTextureSet, this);
	// No other control depends on the tile, so the model is told and nothing is shown again; the
	// same holds for the size.
	m_tiles->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model.SelectTile(m_tiles->GetSelection()); });
	m_sizes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model.SelectSize(m_sizes->GetSelection()); });
	// This handler does not skip the event, so the toolkit's own OK handling does not run and the
	// dialog closes only where OnOk calls EndModal.
	Bind(wxEVT_BUTTON, &CNewLevelDialog::OnOk, this, wxID_OK);
}

bool CNewLevelDialog::Run(CWedDoc& document, CNewLevelAnswers& answers)
{
	m_answers = &answers;
	L_ArchiveStreamSource* setArchive = L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(ContentTerrainSets));
	// The reader is in place before Open, so it is there for whatever tiles the model asks for
	// from then on. It holds the archive pointer by value, and the next Run replaces it.
	m_model.SetTileReader([setArchive](const L_String& textureSet, std::vector<NewLevelDialog::TileItem>& tiles)
		{ return NewLevelDialog::ReadTiles(setArchive, textureSet, tiles); });
	m_model.Open(document.GetTables());
	// The two edits are filled here and not in ShowModel; otherwise ticking the box or picking
	// another texture set would overwrite numbers already typed. ChangeValue sends no text event.
	m_width->ChangeValue(wxString::Format("%d", m_model.GetCustomWidth()));
	m_height->ChangeValue(wxString::Format("%d", m_model.GetCustomHeight()));
	m_textureSets->Clear();
	for (const NewLevelDialog::TextureSetItem& set : m_model.GetTextureSets())
		m_textureSets->Append(ToWx(set.name));
	// The texture set names must be in the list by now, because ShowModel selects one of them by
	// index.
	ShowModel();
	CentreOnParent();
	const bool accepted = ShowModal() == wxID_OK;
	m_answers = nullptr;
	return accepted;
}

// Setting these controls from code sends no events, so the handlers that call this are not entered
// again. The tile list is rebuilt each time, as its contents follow the texture set, and its
// selection is set last because Clear drops it.
void CNewLevelDialog::ShowModel()
{
	m_sizes->SetSelection(m_model.GetSizeSelection());
	m_sizes->Enable(m_model.IsSizeListEnabled());
	m_custom->SetValue(m_model.IsCustom());
	m_width->Enable(m_model.AreCustomEditsEnabled());
	m_height->Enable(m_model.AreCustomEditsEnabled());
	m_textureSets->SetSelection(m_model.GetTextureSetSelection());
	m_tiles->Clear();
	for (const NewLevelDialog::TileItem& tile : m_model.GetTiles())
		m_tiles->Append(ToWx(tile.name));
	m_tiles->SetSelection(m_model.GetTileSelection());
}

// The model flips its own flag instead of reading the box; ShowModel then sets the box from the
// model, which keeps the two equal.
void CNewLevelDialog::OnCustomSize(wxCommandEvent&)
{
	m_model.ToggleCustom();
	ShowModel();
}

void CNewLevelDialog::OnTextureSet(wxCommandEvent&)
{
	m_model.SelectTextureSet(m_textureSets->GetSelection());
	ShowModel();
}

void CNewLevelDialog::OnOk(wxCommandEvent&)
{
	// There is nowhere to write the answers outside Run.
	if (m_answers == nullptr)
		return;
	int32_t width = 0, height = 0;
	// With the custom size off, the edits are not read, so whatever they hold cannot block OK.
	if (m_model.IsCustom())
	{
		const bool widthRead = ReadWholeNumber(*m_width, width);
		// The height is read only once the width is good, so the focus goes to the first edit that
		// failed: with both empty, to the width.
		if (!widthRead || !ReadWholeNumber(*m_height, height))
		{
			PresentMessage(EnterInteger, EditorMessageCaption, MB_OK);
			(widthRead ? m_height : m_width)->SetFocus();
			return;
		}
		m_model.SetCustomSize(width, height);
	}
	// Accept returns 0 when it takes the choices; any other value is the number of the document
	// string that tells why not, and the dialog stays open for another try.
	if (const uint32_t refusal = m_model.Accept(*m_answers))
	{
		PresentMessage(GetDocumentString(DocumentString(refusal)), EditorMessageCaption, MB_OK);
		return;
	}
	EndModal(wxID_OK);
}
