/*
 * Keeps the terrain tool's controls in step with the document. User events go to the panel model
 * first, and most handlers then call ShowDocumentState to copy the resulting state back into the
 * controls. Idle events repeat that copy to catch changes made elsewhere, while hints cover new
 * worlds, switched tilesets and picked colours. The texture swatches are filled separately by
 * RefreshTileset, which remembers the document's tileset serial to tell when they are out of date.
 */
#include "CTerrainPanel.h"

#include "CTerrainTool.h"
#include "CSwitchTilesetsDialog.h"
#include "CSwitchTilesetsPropertySheet.h"
#include "CTextureSwatch.h"
#include "CWedDoc.h"
#include "ColourSwatches.h"
#include "DocumentStrings.h"
#include "MessagePresenter.h"
#include "ShellCommandIds.h"
#include "TerrainToolImages.h"
#include "ToolPanels.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace
{
// The buttons of each group, by their place in the button table.
constexpr uint32_t FirstHeightButton = 0, HeightButtons = 7;
// The three ranges must cover the button table without gaps: heights take 0 to 6, texturing 7 and
// colouring 8 to 10, eleven in all. ShowDocumentState goes through m_tools without null checks, so
// a button left out of every group would crash it.
constexpr uint32_t TextureButton = 7;
constexpr uint32_t FirstColourButton = 8, ColourButtons = 3;

CFormView* MakeTerrainPanel(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CTerrainPanel(parent, document, hints);
}
} // namespace

CTerrainPanel::CTerrainPanel(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_document(document), m_model(&document, &hints)
{
	SetName("TerrainPanel");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	// Makes one titled box of toggle buttons, four to a row, and returns its sizer so the caller
	// can add further controls beneath them. The index n is at once the table row, the image
	// number and the slot in m_tools.
	const auto group = [&](const char* title, uint32_t first, uint32_t count)
	{
		wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
		wxGridSizer* buttons = new wxGridSizer(4, 2, 2);
		for (uint32_t n = first; n < first + count; ++n)
		{
			const TerrainToolButton& row = TerrainToolButtons[n];
			wxToggleButton* button = new wxToggleButton(box->GetStaticBox(), row.controlId, wxString(), wxDefaultPosition,
				wxSize(40, 40), wxBU_EXACTFIT | wxBU_NOTEXT);
			button->SetBitmap(MakeTerrainToolImage(n));
			button->SetName(row.text);
			button->SetToolTip(row.tip);
			button->Bind(wxEVT_TOGGLEBUTTON, &CTerrainPanel::OnToolButton, this);
			buttons->Add(button);
			m_tools[n] = button;
		}
		box->Add(buttons, 0, wxALL, 4);
		column->Add(box, 0, wxEXPAND | wxALL, 4);
		return box;
	};

	wxStaticBoxSizer* heights = group("Terrain Heights", FirstHeightButton, HeightButtons);
	m_constrain = new wxCheckBox(heights->GetStaticBox(), ConstrainBoxId, "Constrain to height:");
	m_slider = new wxSlider(heights->GetStaticBox(), HeightSliderId, 0, TerrainPanelModel::SliderMinimum,
		TerrainPanelModel::SliderMaximum);
	m_height = new wxTextCtrl(heights->GetStaticBox(), HeightEditId, wxString());
	m_height->SetName("ConstrainHeight");
	heights->Add(m_constrain, 0, wxALL, 4);
	heights->Add(m_slider, 0, wxEXPAND | wxALL, 4);
	heights->Add(m_height, 0, wxEXPAND | wxALL, 4);
	wxStaticBoxSizer* texturing = group("Terrain Texturing", TextureButton, 1);
	// Two rows of three, each 46 pixels square; hidden until a tileset texture fills one.
	wxGridSizer* swatches = new wxGridSizer(3, 8, 8);
	for (uint32_t n = 0; n < TerrainPanelModel::SwatchCount; ++n)
	{
		m_swatches[n] = new CTextureSwatch(texturing->GetStaticBox(), FirstTextureSwatchId + int(n));
		m_swatches[n]->SetName(wxString::Format("TextureSwatch%u", n + 1));
		m_swatches[n]->SetDocument(&document);
		// A click on a swatch may change the document's state, so the controls are brought up to
		// date; the height text is left as it is.
		m_swatches[n]->SetClickCallback([this]
			{ ShowDocumentState(false); });
		m_swatches[n]->Hide();
		swatches->Add(m_swatches[n]);
	}
	texturing->Add(swatches, 0, wxALL, 4);
	wxStaticBoxSizer* colours = group("Vertex Coloring", FirstColourButton, ColourButtons);
	m_colour = new CColorSwatch(colours->GetStaticBox(), ColourSwatchId);
	colours->Add(m_colour, 0, wxALL, 4);
	SetSizer(column);

	m_constrain->Bind(wxEVT_CHECKBOX, &CTerrainPanel::OnConstrainBox, this);
	m_slider->Bind(wxEVT_SLIDER, &CTerrainPanel::OnSlider, this);
	m_height->Bind(wxEVT_KILL_FOCUS, &CTerrainPanel::OnHeightEdited, this);
	m_colour->Bind(wxEVT_BUTTON, &CTerrainPanel::OnColourSwatch, this);
	Bind(wxEVT_IDLE, &CTerrainPanel::OnIdle, this);
	// Runs after all the controls exist, since it touches each group; the swatches are filled
	// last.
	ShowDocumentState(true);
	RefreshTileset();
}

CTerrainPanel::~CTerrainPanel()
{
	// The swatches hold textures of the set; they give them back before the set can go.
	for (CTextureSwatch* swatch : m_swatches)
		swatch->SetTexture(nullptr);
}

void CTerrainPanel::RefreshTileset()
{
	std::vector<TerrainPanelModel::Swatch> shown;
	L_String failure;
	// The list may come back shorter than the number of swatches. With four textures, swatches 0
	// to 3 are filled and 4 and 5 are emptied and hidden.
	const bool loaded = m_model.RefreshTileset(shown, failure);
	for (uint32_t n = 0; n < TerrainPanelModel::SwatchCount; ++n)
	{
		CTextureSwatch* swatch = m_swatches[n];
		if (n < shown.size())
		{
			swatch->SetTexture(shown[n].type);
			swatch->SetToolTip(wxString::FromUTF8(shown[n].tip.GetNarrow()));
			swatch->Show();
		}
		else
		{
			// The texture is given back as well as hidden, so an unused swatch does not hold on to
			// a type from an earlier set.
			swatch->SetTexture(nullptr);
			swatch->UnsetToolTip();
			swatch->Hide();
		}
	}
	// Showing and hiding swatches changes the space the panel needs.
	Refit();
	// Read after the load, which changes it: a set that failed is reported once.
	m_shownTileSet = m_document.GetTileSetSerial();
	// Comes last, when the swatches and the serial are already settled, so anything that runs
	// while the message is up finds the panel consistent.
	if (!loaded)
		PresentMessage(failure.GetText(), EditorMessageCaption, MB_OK);
}

void CTerrainPanel::UncheckAllTools()
{
	for (wxToggleButton* button : m_tools)
		button->SetValue(false);
}

void CTerrainPanel::ShowDocumentState(bool withHeight)
{
	for (uint32_t n = 0; n < TerrainToolButtonCount; ++n)
	{
		const bool checked = m_model.IsToolChecked(TerrainToolButtons[n].subTool);
		// Written only on a difference, because this runs on every idle event and needless sets
		// could cause repainting.
		if (m_tools[n]->GetValue() != checked)
			m_tools[n]->SetValue(checked);
	}
	if (m_constrain->GetValue() != m_model.IsConstrainChecked())
		m_constrain->SetValue(m_model.IsConstrainChecked());
	m_constrain->Enable(m_model.IsConstrainEnabled());
	m_slider->Enable(m_model.AreHeightControlsEnabled());
	m_height->Enable(m_model.AreHeightControlsEnabled());
	// Idle updates pass false here: rewriting the edit box at that moment would wipe out a number
	// the user is still typing.
	if (withHeight)
	{
		m_slider->SetValue(m_model.GetSliderPosition());
		// ChangeValue, unlike SetValue, sends no text event.
		m_height->ChangeValue(wxString::FromUTF8(m_model.GetHeightText().GetNarrow()));
		// The top byte is masked off, so 0xFF102030 reaches the swatch as 0x00102030.
		m_colour->SetColor(m_model.GetPaintColor() & 0x00FFFFFFu);
	}
}

void CTerrainPanel::OnToolButton(wxCommandEvent& event)
{
	// The clicked button is matched to its table row by control id, and the row's sub-tool goes to
	// the model.
	for (const TerrainToolButton& row : TerrainToolButtons)
		if (row.controlId == event.GetId())
			m_model.ChooseTool(row.subTool);
	// A toggle button flips itself when clicked, and the others do not pop up on their own.
	// Copying the model's state back leaves checked just what the model reports.
	ShowDocumentState(false);
}

void CTerrainPanel::OnConstrainBox(wxCommandEvent& event)
{
	// The edit box's text goes along with the tick, so a height typed there is available to the
	// model at the same moment.
	m_model.SetConstrain(event.IsChecked(), L_String(m_height->GetValue().utf8_str().data()));
	ShowDocumentState(true);
}

void CTerrainPanel::OnSlider(wxCommandEvent& event)
{
	m_model.MoveSlider(event.GetInt());
	// Passing true brings the edit box to the height the slider has just set.
	ShowDocumentState(true);
}

void CTerrainPanel::OnHeightEdited(wxFocusEvent& event)
{
	// The typed height is taken when the box loses focus, not at each keystroke, and the slider
	// and text are then rewritten from what the model made of it.
	m_model.EditHeight(L_String(m_height->GetValue().utf8_str().data()));
	ShowDocumentState(true);
	// wxWidgets needs focus events skipped so that the native control can do its own handling.
	event.Skip();
}

void CTerrainPanel::OnColourSwatch(wxCommandEvent&)
{
	m_model.ChooseColour(m_colour->GetColor());
}

void CTerrainPanel::OnIdle(wxIdleEvent& event)
{
	ShowDocumentState(false);
	// A set replaced or let go (Close, a failed Open) takes the swatches' types with it.
	if (m_document.GetTileSetSerial() != m_shownTileSet && m_document.GetTileSet() == nullptr)
		RefreshTileset();
	event.Skip();
}

void CTerrainPanel::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	switch (code)
	{
	case TerrainPanelModel::HintWorldBuilt:
	case TerrainPanelModel::HintTilesetsSwitched:
		RefreshTileset();
		// Repaints without erasing the background first, which avoids flicker.
		Refresh(false);
		break;
	case TerrainPanelModel::HintColourPicked:
		// Only the swatch changes here; the colour already sits in the model, so it is not sent
		// back through ChooseColour.
		m_colour->SetColor(m_model.GetPaintColor() & 0x00FFFFFFu);
		break;
	default:
		break;
	}
}

void RegisterTerrainTools()
{
	// Ties the tool itself, its panel and the two tileset dialogs to their command ids. The panel
	// is registered as a factory function, so none is built until one is asked for.
	RegisterTerrainTool();
	RegisterToolPanel(CommandModeTerrain, &MakeTerrainPanel);
	RegisterToolDialog(CommandSwitchTilesetsWizard, &RunSwitchTilesetsWizard);
	RegisterToolDialog(CommandSwitchTilesets, &RunSwitchTilesetsDialog);
}
