// The terrain tool's panel in the frame's left column (F1): the eleven sub-tool buttons, the
// flatten tool's "Constrain to height" box with its slider and edit box, and the vertex paint
// colour. It mirrors the document through TerrainPanelModel: the buttons follow the document's
// sub-tool whoever chose it (a button, a key in the 3D view), so nothing is lost when the
// panel is switched away. Six texture swatches show the tileset's textures for painting.
#pragma once

#include "CFormView.h"
#include "TerrainPanelModel.h"
#include "UpdateHints.h"

#include <cstdint>

class CColorSwatch;
class CTextureSwatch;
class CWedDoc;
class wxCheckBox;
class wxSlider;
class wxTextCtrl;
class wxToggleButton;

class CTerrainPanel final : public CFormView, public HintReceiver
{
public:
	static constexpr int ConstrainBoxId = 1260;
	static constexpr int HeightSliderId = 1013;
	static constexpr int HeightEditId = 1694;
	static constexpr int ColourSwatchId = 1056;
	static constexpr int FirstTextureSwatchId = 1078; // to 1083

	CTerrainPanel(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
	~CTerrainPanel() override;

	// The swatches show the tileset's first six textures; a set that cannot be loaded is
	// reported and leaves them empty.
	void RefreshTileset();
	CTextureSwatch* GetTextureSwatch(uint32_t n) const { return n < TerrainPanelModel::SwatchCount ? m_swatches[n] : nullptr; }

	// Unchecks the eleven buttons; the next look at the document checks its sub-tool's.
	void UncheckAllTools();
	// The controls brought to the document's state; the edit box's text only with the height.
	void ShowDocumentState(bool withHeight);

	// HintReceiver: a new world, switched tilesets or a colour the dropper picked.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	const TerrainPanelModel& GetModel() const { return m_model; }

private:
	void OnToolButton(wxCommandEvent& event);
	void OnConstrainBox(wxCommandEvent& event);
	void OnSlider(wxCommandEvent& event);
	void OnHeightEdited(wxFocusEvent& event);
	void OnColourSwatch(wxCommandEvent& event);
	void OnIdle(wxIdleEvent& event);

	CWedDoc& m_document;
	TerrainPanelModel m_model;
	uint32_t m_shownTileSet = 0; // the document's set serial the swatches show
	wxToggleButton* m_tools[TerrainToolButtonCount] = {};
	wxCheckBox* m_constrain = nullptr;
	wxSlider* m_slider = nullptr;
	wxTextCtrl* m_height = nullptr;
	CColorSwatch* m_colour = nullptr;
	CTextureSwatch* m_swatches[TerrainPanelModel::SwatchCount] = {};
};

// Registers the terrain tool with the view and its panel with the frame.
void RegisterTerrainTools();
