// What the terrain panel shows and does, without its window: the eleven sub-tool buttons with
// their texts, images and tips, the flatten tool's "Constrain to height" box, slider (-50 to
// 50) and edit box (five decimals), and the vertex paint colour. The document keeps every
// value; the panel only mirrors it, so switching panels loses nothing.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class CWedDoc;
struct CTileType;
class UpdateHints;

struct TerrainToolButton
{
	int32_t controlId;
	const char* text; // the button's name
	const char* image; // the image drawn for it
	const char* tip;
	int32_t subTool;
};

inline constexpr uint32_t TerrainToolButtonCount = 11;
extern const TerrainToolButton TerrainToolButtons[TerrainToolButtonCount];

class TerrainPanelModel
{
public:
	static constexpr int32_t SliderMinimum = -50;
	static constexpr int32_t SliderMaximum = 50;
	// The update codes the panel answers: a world made or opened, the tilesets switched, a
	// colour picked by the dropper.
	static constexpr int32_t HintWorldBuilt = 48;
	static constexpr int32_t HintTilesetsSwitched = 59;
	static constexpr int32_t HintColourPicked = 62;
	// The panel's own notice after the paint colour changed.
	static constexpr int32_t HintPaintColour = 0;

	// A model over no document answers with the controls' defaults and does nothing.
	TerrainPanelModel(CWedDoc* document, UpdateHints* hints) : m_document(document), m_hints(hints) {}

	// The controls' state.
	bool IsToolChecked(int32_t subTool) const;
	bool IsConstrainEnabled() const; // only the flatten tool has a target
	bool AreHeightControlsEnabled() const; // ... and only with the box checked
	bool IsConstrainChecked() const;
	int32_t GetSliderPosition() const; // the height, truncated toward zero
	L_String GetHeightText() const; // "%.5f"
	uint32_t GetPaintColor() const; // 0xAABBGGRR

	// The controls' events.
	void ChooseTool(int32_t subTool);
	// Checking reads the edit box's text into the height first.
	void SetConstrain(bool checked, const L_String& heightText);
	void MoveSlider(int32_t position);
	// The edit box lost the focus: its number, held within the slider's range.
	void EditHeight(const L_String& text);
	// The colour swatch's colour (red low) becomes the paint colour; the views are told.
	void ChooseColour(uint32_t colorRef);

	// The texture swatches: the primary tile type of each of the tileset's first six textures,
	// with the texture's name for the tooltip. Without a current set the document loads the one
	// the terrain names; when that fails the swatches stay empty and failure holds the message.
	static constexpr uint32_t SwatchCount = 6;
	struct Swatch
	{
		const CTileType* type;
		L_String tip;
	};
	bool RefreshTileset(std::vector<Swatch>& swatches, L_String& failure) const;

	// The number at the start of text, as the edit box reads it; 0 without one.
	static float ReadNumber(const L_String& text);

private:
	CWedDoc* m_document;
	UpdateHints* m_hints;
};
