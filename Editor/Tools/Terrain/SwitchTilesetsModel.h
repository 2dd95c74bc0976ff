// The Switch Tileset wizard without its windows: page 1 chooses the target tileset among the
// database's sets, page 2 maps every texture of the current (source) set to one of the
// target's, and Finish turns the rows into letter pairs. SwitchTilesets then replaces the
// document's set and rewrites the terrain's tiles through the mapping.
#pragma once

#include "CTileSetTexture.h"
#include "L_String.h"

#include <cstdint>
#include <utility>
#include <vector>

class CWedDoc;
class UpdateHints;

using TilesetMapping = std::vector<std::pair<uint8_t, uint8_t>>;

class SwitchTilesetsModel
{
public:
	// Page 1 opens: the source is the document's set, the targets the "TerrainSets" names.
	// Nothing to show without a world or a current set.
	explicit SwitchTilesetsModel(CWedDoc& document);

	// Page 1.
	bool HasSource() const { return !m_sourceName.IsEmpty(); }
	const L_String& GetSourceName() const { return m_sourceName; }
	const std::vector<L_String>& GetTargetNames() const { return m_targetNames; }
	int32_t GetTargetSelection() const { return m_targetSelection; }
	void SelectTarget(int32_t item); // page 2 is rebuilt when it is shown next
	bool CanGoNext() const { return m_targetSelection >= 0; }

	// Page 2. Shown reads both sets' textures afresh when the target changed since; going
	// back and forth without a change keeps the rows' choices. True when the rows were made
	// afresh.
	bool ShowPage2();
	const L_String& GetTargetName() const { return m_targetName; }
	const std::vector<CTileSetTexture>& GetSourceTextures() const { return m_sourceTextures; }
	const std::vector<CTileSetTexture>& GetTargetTextures() const { return m_targetTextures; }
	uint32_t GetRowCount() const { return uint32_t(m_rowChoices.size()); }
	int32_t GetRowChoice(uint32_t row) const { return row < m_rowChoices.size() ? m_rowChoices[row] : -1; }
	void ChooseRow(uint32_t row, int32_t targetItem);
	// Every row chosen; never while either set has no textures (a set that could not be read
	// has none, and finishing would then map every corner to letter 0).
	bool CanFinish() const;
	// The pairs of letters, one per row: the first source texture of the row's name and the
	// first target texture of the chosen name, names compared without regard to case.
	bool Finish(TilesetMapping& mapping) const;

	// Rows as their windows show them, for Finish: the source name and the chosen target name.
	static bool MapByNames(const std::vector<CTileSetTexture>& source, const std::vector<CTileSetTexture>& target,
		const std::vector<std::pair<L_String, L_String>>& rows, TilesetMapping& mapping);

private:
	CWedDoc& m_document;
	L_String m_sourceName;
	std::vector<L_String> m_targetNames;
	int32_t m_targetSelection = -1;
	L_String m_targetName;
	bool m_rebuild = true;
	std::vector<CTileSetTexture> m_sourceTextures;
	std::vector<CTileSetTexture> m_targetTextures;
	std::vector<int32_t> m_rowChoices;
};

// The switch itself: the target loads first, so that a target that cannot be read changes
// nothing (false). Then the terrain's letters go through the mapping, its tiles take the
// target's textures, the target becomes the document's set, the history starts again (the
// undo records of earlier strokes name the old set's letters and textures), the document is
// modified, and the views hear update 59.
bool SwitchTilesets(CWedDoc& document, const L_String& targetName, const TilesetMapping& mapping, UpdateHints* hints);
