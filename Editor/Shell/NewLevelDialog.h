// The New Level dialog without its window: the size list or a custom size in metres, the
// texture set and its default tile. The document keeps the last accepted answers; the dialog
// itself keeps its "Custom Size" box and size choice between openings (Cancel included),
// while the custom width and height start at 100 and both lists are filled afresh each time.
#pragma once

#include "CNewLevelAnswers.h"
#include "L_String.h"

#include <cstdint>
#include <functional>
#include <vector>

class CDocumentTables;
class L_ArchiveStreamSource;

class NewLevelDialog
{
public:
	// The items of the size list, as the dialog shows them.
	static constexpr uint32_t SizeItemCount = 4;
	static const char* const SizeItems[SizeItemCount];

	struct TextureSetItem
	{
		L_String name; // file name without extension
		uint32_t rowId;
	};
	struct TileItem
	{
		L_String name;
		uint8_t index; // the tile type's index in the texture set
	};
	// Reads the tile types of a texture set; false when the set cannot be read (the list then
	// keeps its items).
	using TileReader = std::function<bool(const L_String& textureSet, std::vector<TileItem>& tiles)>;

	void SetTileReader(TileReader reader) { m_tileReader = std::move(reader); }
	// The reader of the program: the set file's textures in the document's terrain-set
	// archive, each by its name with its letter.
	static bool ReadTiles(L_ArchiveStreamSource* setArchive, const L_String& textureSet, std::vector<TileItem>& tiles);

	// Opening: the size list enabled unless the box is ticked, 100 in both edits, the texture
	// sets from the database with the first selected, and its tiles.
	void Open(CDocumentTables& tables);

	// The controls.
	bool IsCustom() const { return m_custom; }
	void ToggleCustom();
	bool IsSizeListEnabled() const { return !m_custom; }
	bool AreCustomEditsEnabled() const { return m_custom; }
	int32_t GetSizeSelection() const { return m_sizeSelection; }
	void SelectSize(int32_t item);
	const std::vector<TextureSetItem>& GetTextureSets() const { return m_textureSets; }
	int32_t GetTextureSetSelection() const { return m_textureSetSelection; }
	void SelectTextureSet(int32_t item); // the first tile of the new set is selected
	const std::vector<TileItem>& GetTiles() const { return m_tiles; }
	int32_t GetTileSelection() const { return m_tileSelection; }
	void SelectTile(int32_t item);
	int32_t GetCustomWidth() const { return m_customWidth; }
	int32_t GetCustomHeight() const { return m_customHeight; }
	void SetCustomSize(int32_t width, int32_t height);

	// OK: 0 when the dialog closes, the answers written; otherwise the message that refuses
	// the custom size, the dialog staying open.
	uint32_t Accept(CNewLevelAnswers& answers);

private:
	void FillTiles();

	TileReader m_tileReader = nullptr;
	bool m_custom = false;
	int32_t m_sizeChoice = -1; // 0 to 3, 4 custom; -1 before the first choice
	int32_t m_sizeSelection = 0;
	int32_t m_customWidth = CNewLevelAnswers::CustomMinimum;
	int32_t m_customHeight = CNewLevelAnswers::CustomMinimum;
	std::vector<TextureSetItem> m_textureSets;
	int32_t m_textureSetSelection = -1;
	std::vector<TileItem> m_tiles;
	int32_t m_tileSelection = -1;
};
