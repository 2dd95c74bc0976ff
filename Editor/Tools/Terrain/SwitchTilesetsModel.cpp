/*
 * Keeps the wizard's choices and carries out the switch they describe. SelectTarget only marks the
 * second page as stale; ShowPage2 then reads both sets and empties the rows, so ChooseRow has to
 * come after it. Finish turns complete rows into letter pairs without touching the document, and
 * SwitchTilesets applies such pairs to the terrain.
 */
#include "SwitchTilesetsModel.h"

#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "EditableTerrain.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "ProgressSink.h"
#include "UpdateHints.h"

#include <memory>

namespace
{
constexpr uint32_t TilesetHintFamily = 9;
constexpr int32_t TilesetsSwitchedHint = 59;

L_ArchiveStreamSource* SetArchive(const CWedDoc& document)
{
	return L_ArchiveRegistry::Instance().GetArchive(document.GetArchiveNode(ContentTerrainSets));
}
} // namespace

SwitchTilesetsModel::SwitchTilesetsModel(CWedDoc& document) : m_document(document)
{
	// The names then stay empty, so no target can be selected and CanGoNext stays false.
	if (EditableTerrain(&document) == nullptr || document.GetTileSet() == nullptr)
		return;
	m_sourceName = document.GetTileSet()->GetName();
	document.GetTables().FillTerrainSetList([this](const L_String& name, uint32_t)
		{
			L_String bare;
			name.GetFileName(bare, false);
			m_targetNames.push_back(bare); });
}

// An item outside the list clears the selection: with 3 names, both -1 and 3 give -1 and an empty
// name. Selecting the same item again also makes ShowPage2 drop the rows' choices.
void SwitchTilesetsModel::SelectTarget(int32_t item)
{
	m_targetSelection = item >= 0 && item < int32_t(m_targetNames.size()) ? item : -1;
	m_rebuild = true;
	m_targetName = m_targetSelection >= 0 ? m_targetNames[size_t(m_targetSelection)] : L_String();
}

bool SwitchTilesetsModel::ShowPage2()
{
	if (!m_rebuild)
		return false;
	m_rebuild = false;
	CTerrainTileSet::ReadFromFile(m_sourceName, m_sourceTextures, SetArchive(m_document));
	CTerrainTileSet::ReadFromFile(m_targetName, m_targetTextures, SetArchive(m_document));
	// One row per source texture, each unchosen at -1, which keeps CanFinish false until ChooseRow
	// has filled them all.
	m_rowChoices.assign(m_sourceTextures.size(), -1);
	return true;
}

// An unknown row is ignored, while an unknown target item takes the row's choice back.
void SwitchTilesetsModel::ChooseRow(uint32_t row, int32_t targetItem)
{
	if (row < m_rowChoices.size())
		m_rowChoices[row] = targetItem >= 0 && targetItem < int32_t(m_targetTextures.size()) ? targetItem : -1;
}

bool SwitchTilesetsModel::CanFinish() const
{
	// An empty source set has no rows, and the loop below would accept it.
	if (m_sourceTextures.empty() || m_targetTextures.empty())
		return false;
	for (int32_t choice : m_rowChoices)
		if (choice < 0)
			return false;
	return true;
}

bool SwitchTilesetsModel::Finish(TilesetMapping& mapping) const
{
	mapping.clear();
	if (!CanFinish())
		return false;
	std::vector<std::pair<L_String, L_String>> rows;
	// The rows go by name, so source textures that share a name all get the letter of the first
	// one.
	for (size_t row = 0; row < m_rowChoices.size(); ++row)
		rows.emplace_back(m_sourceTextures[row].name, m_targetTextures[size_t(m_rowChoices[row])].name);
	return MapByNames(m_sourceTextures, m_targetTextures, rows, mapping);
}

// A name missing from its set ends the mapping with false, and the pairs of the rows before it
// remain in mapping, so callers must heed the result.
bool SwitchTilesetsModel::MapByNames(const std::vector<CTileSetTexture>& source, const std::vector<CTileSetTexture>& target,
	const std::vector<std::pair<L_String, L_String>>& rows, TilesetMapping& mapping)
{
	mapping.clear();
	auto find = [](const std::vector<CTileSetTexture>& textures, const L_String& name) -> const CTileSetTexture*
	{
		for (const CTileSetTexture& texture : textures)
			if (texture.name.Compare(name, false) == 0)
				return &texture;
		return nullptr;
	};
	for (const auto& [sourceName, targetName] : rows)
	{
		const CTileSetTexture* from = find(source, sourceName);
		const CTileSetTexture* to = find(target, targetName);
		if (from == nullptr || to == nullptr)
			return false;
		mapping.emplace_back(from->letter, to->letter);
	}
	return true;
}

bool SwitchTilesets(CWedDoc& document, const L_String& targetName, const TilesetMapping& mapping, UpdateHints* hints)
{
	if (EditableTerrain(&document) == nullptr)
		return false;
	ProgressScope progress(u"Switching tilesets", 2);
	progress.Stage(u"Loading the tileset");
	auto target = std::make_unique<CTerrainTileSet>();
	if (!document.ReadTileSet(targetName, *target))
		return false;
	progress.Stage(u"Replacing the tiles");
	// The remapping needs the target before it is moved into the document, since the pointer is
	// empty afterwards.
	document.GetEditContext().RemapTileset(*target, mapping);
	document.SetTileSet(std::move(target));
	document.GetHistory().ResetHistory(false);
	document.SetModifiedFlag(true);
	// Both the observer and the hints are optional; the switch is complete without them.
	if (DocumentObserver* observer = document.GetObserver())
	{
		observer->RefillHistory();
		observer->RefreshMinimap();
		observer->InvalidateView();
	}
	if (hints != nullptr)
		hints->UpdateAllViews(nullptr, TilesetHintFamily, TilesetsSwitchedHint);
	return true;
}
