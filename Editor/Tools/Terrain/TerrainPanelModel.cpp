/*
 * Translates between the terrain panel's controls and the document. Queries read the document
 * afresh each time and events write straight back to it, so the model has no copy that could go
 * stale. Numbers typed as text pass through ReadNumber, which turns unreadable input into 0.
 * RefreshTileset is the exception among the const queries: it can make the document load a
 * tileset.
 */
#include "TerrainPanelModel.h"

#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Terrain.h"
#include "TerrainSubTools.h"
#include "UpdateHints.h"

#include <algorithm>
#include <charconv>
#include <cstring>

// The array's size is fixed by the constant, so a row left out would still compile and leave an
// entry with null texts at the end.
const TerrainToolButton TerrainToolButtons[TerrainToolButtonCount] = {
	{1763, "SelectVertices", "VERTEXSELECTIONU", "Vertex Selection", SubToolSelectVertices},
	{1012, "RAISEHEIGHT", "RAISEHEIGHTU", "Raise Height (.)", SubToolRaiseHeight},
	{1766, "LOWERHEIGHT", "LOWERHEIGHTU", "Lower Height (,)", SubToolLowerHeight},
	{1757, "SMOOTHHEIGHT", "SMOOTHHEIGHTU", "Smooth Height (/)", SubToolSmoothHeight},
	{1767, "ROUGHENHEIGHT", "ROUGHENHEIGHTU", "Roughen Height", SubToolRoughenHeight},
	{1776, "PUSHPULLHEIGHT", "PUSHPULLHEIGHTU", "Push-pull Height", SubToolPushPullHeight},
	{1758, "FLATTENHEIGHT", "FLATTENHEIGHTU", "Flatten Height", SubToolFlattenHeight},
	{1759, "PAINTTEXTURES", "PAINTTEXTURESU", "Paint Textures", SubToolPaintTextures},
	{1760, "PAINTCOLOR", "PAINTCOLORU", "Paint Vertex Color (V)", SubToolPaintColor},
	{1761, "SMOOTHCOLOR", "SMOOTHCOLORU", "Smooth Vertex Color", SubToolSmoothColor},
	{1762, "DROPPERTOOL", "DROPPERTOOLU", "Vertex Color Dropper Tool", SubToolDropper},
};

bool TerrainPanelModel::IsToolChecked(int32_t subTool) const
{
	return m_document != nullptr && m_document->GetTerrainSubTool() == subTool;
}

bool TerrainPanelModel::IsConstrainEnabled() const
{
	return IsToolChecked(SubToolFlattenHeight);
}

bool TerrainPanelModel::AreHeightControlsEnabled() const
{
	return IsConstrainEnabled() && IsConstrainChecked();
}

bool TerrainPanelModel::IsConstrainChecked() const
{
	return m_document != nullptr && m_document->IsConstrainedToHeight();
}

int32_t TerrainPanelModel::GetSliderPosition() const
{
	// The cast drops the fraction: 49.9 shows as 49 and -0.7 as 0, while the document keeps the
	// exact height.
	return m_document != nullptr ? int32_t(m_document->GetConstrainHeight()) : 0;
}

L_String TerrainPanelModel::GetHeightText() const
{
	L_String text;
	text.Format("%.5f", double(m_document != nullptr ? m_document->GetConstrainHeight() : 0.0f));
	return text;
}

uint32_t TerrainPanelModel::GetPaintColor() const
{
	return m_document != nullptr ? m_document->GetPaintColor() : 0xFFFFFFFFu;
}

void TerrainPanelModel::ChooseTool(int32_t subTool)
{
	if (m_document != nullptr)
		m_document->SetTerrainSubTool(subTool);
}

void TerrainPanelModel::SetConstrain(bool checked, const L_String& heightText)
{
	if (m_document == nullptr)
		return;
	// The height goes in before the constraint is switched on, so the constraint never starts with
	// the previous height. Unchecking leaves the stored height alone.
	if (checked)
		m_document->SetConstrainHeight(ReadNumber(heightText));
	m_document->SetConstrainedToHeight(checked);
}

void TerrainPanelModel::MoveSlider(int32_t position)
{
	if (m_document != nullptr)
		m_document->SetConstrainHeight(float(std::clamp(position, SliderMinimum, SliderMaximum)));
}

void TerrainPanelModel::EditHeight(const L_String& text)
{
	// Typing 70 stores 50, and text without a number stores 0.
	if (m_document != nullptr)
		m_document->SetConstrainHeight(std::clamp(ReadNumber(text), float(SliderMinimum), float(SliderMaximum)));
}

// With a paint colour of 0x80112233, picking 0x00FF0000 gives 0x80FF0000.
void TerrainPanelModel::ChooseColour(uint32_t colorRef)
{
	if (m_document == nullptr)
		return;
	// The swatch has no alpha: the paint colour keeps its own.
	m_document->SetPaintColor((m_document->GetPaintColor() & 0xFF000000u) | (colorRef & 0x00FFFFFFu));
	// Sent after the document has the new colour, so a view that answers by reading it gets the
	// new value.
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, 0, HintPaintColour);
}

float TerrainPanelModel::ReadNumber(const L_String& text)
{
	// Read the same whatever the process's locale.
	const char* first = text.GetNarrow();
	const char* last = first + std::strlen(first);
	// from_chars skips no white space and accepts no leading plus, so both are removed by hand. It
	// stops at the first character that doesn't fit: " +12.5 m" reads as 12.5.
	while (first < last && (*first == ' ' || *first == '\t'))
		++first;
	if (first < last && *first == '+')
		++first;
	float value = 0.0f;
	const std::from_chars_result read = std::from_chars(first, last, value);
	// A number too large for a float sets an error and gives 0. The text "nan" parses without one,
	// so the comparison of value with itself, false only for NaN, filters it out.
	return read.ec == std::errc() && value == value ? value : 0.0f;
}

bool TerrainPanelModel::RefreshTileset(std::vector<Swatch>& swatches, L_String& failure) const
{
	// Both outputs are emptied first, so an early return leaves nothing from the previous refresh.
	swatches.clear();
	failure.Clear();
	// Having no terrain is not a failure: the panel gets no swatches and no message.
	if (m_document == nullptr || !m_document->IsWorldLoaded() || m_document->GetWorld().GetTerrain() == nullptr)
		return true;
	if (m_document->GetTileSet() == nullptr)
	{
		const L_String name(m_document->GetWorld().GetTerrain()->GetTextureSetName());
		if (!m_document->LoadTileSet(name))
		{
			failure.Copy(L_String(GetDocumentString(StringFailedToLoadTileSet)));
			failure.Append(name);
			return false;
		}
	}
	// Relies on a successful LoadTileSet having made its set the current one, as the pointer is
	// not tested again.
	const CTerrainTileSet& set = *m_document->GetTileSet();
	for (const CTileSetTexture& texture : set.GetTextures())
	{
		if (swatches.size() == SwatchCount)
			break;
		// The swatch holds a bare pointer to the tile type and doesn't own it, but has its own
		// name text.
		swatches.push_back({set.FindTileType(CTileType::PrimaryKey(texture.letter)), texture.name});
	}
	return true;
}
