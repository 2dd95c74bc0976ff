/*
 * Holds the choices for a new level until they are accepted. Open lists the texture sets and,
 * through FillTiles and the installed reader, the tiles of the first one; the select methods
 * ignore items out of range. Accept checks a custom size and copies the choices into the answers.
 * The reader has to be set before Open, or the tile list stays empty.
 */
#include "NewLevelDialog.h"

#include "CDocumentTables.h"
#include "CTerrainTileSet.h"

// The texts as the dialog has always shown them, blanks included.
const char* const NewLevelDialog::SizeItems[SizeItemCount] = {
	"Small          ( 128m x 128m )",
	"Medium      ( 256m x 256m )",
	"Large         ( 392m x 392m )",
	"Very Large ( 512m x 512m )",
};

void NewLevelDialog::Open(CDocumentTables& tables)
{
	m_sizeSelection = 0;
	m_customWidth = CNewLevelAnswers::CustomMinimum;
	m_customHeight = CNewLevelAnswers::CustomMinimum;
	m_textureSets.clear();
	m_tiles.clear();
	m_tileSelection = -1;
	tables.FillTerrainSetList([this](const L_String& name, uint32_t rowId)
		{ m_textureSets.push_back({name, rowId}); });
	m_textureSetSelection = m_textureSets.empty() ? -1 : 0;
	FillTiles();
}

void NewLevelDialog::ToggleCustom()
{
	// The list selection is left alone, so unticking the box goes back to it: with item 2
	// selected, the choice goes from 2 to custom and back to 2.
	m_custom = !m_custom;
	m_sizeChoice = m_custom ? CNewLevelAnswers::SizeCustom : m_sizeSelection;
}

void NewLevelDialog::SelectSize(int32_t item)
{
	if (item < 0 || item >= int32_t(SizeItemCount))
		return;
	m_sizeSelection = item;
	m_sizeChoice = item;
}

void NewLevelDialog::SelectTextureSet(int32_t item)
{
	if (item < 0 || item >= int32_t(m_textureSets.size()))
		return;
	m_textureSetSelection = item;
	FillTiles();
}

void NewLevelDialog::SelectTile(int32_t item)
{
	if (item >= 0 && item < int32_t(m_tiles.size()))
		m_tileSelection = item;
}

// Any values are stored here; they are checked only in Accept.
void NewLevelDialog::SetCustomSize(int32_t width, int32_t height)
{
	m_customWidth = width;
	m_customHeight = height;
}

bool NewLevelDialog::ReadTiles(L_ArchiveStreamSource* setArchive, const L_String& textureSet, std::vector<TileItem>& tiles)
{
	std::vector<CTileSetTexture> textures;
	if (!CTerrainTileSet::ReadFromFile(textureSet, textures, setArchive))
		return false;
	// Cleared only after a successful read, so a failure leaves the caller's list untouched.
	tiles.clear();
	for (const CTileSetTexture& texture : textures)
		tiles.push_back({texture.name, texture.letter});
	return true;
}

void NewLevelDialog::FillTiles()
{
	// A set that cannot be read keeps the list as it was.
	std::vector<TileItem> tiles;
	// The selection is tested before it is used as an index, and the reader fills a local list, so
	// a failed read cannot leave m_tiles half filled.
	if (m_tileReader == nullptr || m_textureSetSelection < 0 || !m_tileReader(m_textureSets[m_textureSetSelection].name, tiles))
		return;
	m_tiles = tiles;
	m_tileSelection = m_tiles.empty() ? -1 : 0;
}

uint32_t NewLevelDialog::Accept(CNewLevelAnswers& answers)
{
	if (m_custom)
	{
		m_sizeChoice = CNewLevelAnswers::SizeCustom;
		// A refusal returns before anything is written to the answers.
		if (const uint32_t refusal = CheckCustomLevelSize(m_customWidth, m_customHeight))
			return refusal;
	}
	else
		m_sizeChoice = m_sizeSelection;
	answers.sizeChoice = m_sizeChoice;
	answers.customWidth = m_customWidth;
	answers.customHeight = m_customHeight;
	// Without a texture set the answers keep the name and row they held, while the default tile
	// becomes 0.
	if (m_textureSetSelection >= 0)
	{
		answers.textureSetName = m_textureSets[m_textureSetSelection].name;
		answers.textureSetRow = int32_t(m_textureSets[m_textureSetSelection].rowId);
	}
	answers.defaultTile = m_tileSelection >= 0 ? m_tiles[m_tileSelection].index : 0;
	return 0;
}
