/*
 * Holds the undoable edits of lakes: painting them, changing their properties, level, bottom
 * colour and surface alpha, and refilling them after the ground moved. An action first copies what
 * it needs from the document, then Do changes the terrain and records the old values, and Undo
 * writes these back. Lake membership and alpha live in each vertex's water word, while the lakes'
 * vertex lists are derived from those words, so the words must be restored before the lists are
 * rebuilt. Changed vertices are marked in the document's edit context, which decides what geometry
 * is rebuilt.
 */
#include "LakeActions.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "L_Random.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"

#include <algorithm>
#include <memory>

const char16_t* const SplitNoFreeLakeMessage = u"A lake came apart but all 256 lakes are in use: the part stays with its lake.";

namespace
{
// Gives null when there is no document, no loaded world or no created terrain; the actions then
// return false and leave the terrain alone.
L_Terrain* EditableTerrain(CWedDoc* document)
{
	if (document == nullptr || !document->IsWorldLoaded())
		return nullptr;
	L_Terrain* terrain = document->GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

// The order matters: the buffers are refilled last, once the patches and normals that go into them
// are up to date.
void RebuildEdited(CWedDoc& document)
{
	CTerrainEditContext& context = document.GetEditContext();
	context.RebuildDirtyPatches();
	context.RecomputeNormals();
	context.RefillDirtyPatchBuffers();
}

// Empties the dirty sets left by earlier edits, so that the sets an action saves afterwards hold
// its own changes only.
void BeginEdit(CWedDoc& document)
{
	document.GetEditContext().ClearDirtyPatches();
	document.GetEditContext().ClearDirtyVertices();
}

// Splits a vertex index into column and row: with 129 columns, index 260 is column 2 of row 2.
// Both the patch and the vertex set are marked, as the rebuild works from these sets.
void MarkDirty(CWedDoc& document, const L_Terrain& terrain, uint32_t index)
{
	const uint32_t columns = terrain.GetWidth();
	document.GetEditContext().MarkPatchesDirty(index % columns, index / columns);
	document.GetEditContext().MarkVertexDirty(index % columns, index / columns);
}

// Has to run after the heights have changed, in Do and in Undo alike, or the placed things would
// settle on the old ground.
void DropPlaced(CWedDoc& document, L_Terrain& terrain)
{
	document.GetCatalog().DropItemsToTerrain(terrain);
	document.GetSounds().DropToTerrain(terrain);
	document.GetPointLights().DropToTerrain(terrain);
}

// The split's "no free lake" is told once per fill.
void TellSplitFailure(CLakeManager& lakes)
{
	if (lakes.TakeSplitFailure())
		PresentMessage(SplitNoFreeLakeMessage, u"TovaraEditor", MB_OK | MB_ICONWARNING);
}

// Ids without a lake are passed over, because a lake may have gone since its id was noted.
void RefreshTranslucency(CWedDoc& document, const L_Terrain& terrain, const std::vector<uint32_t>& ids)
{
	for (uint32_t id : ids)
		if (CLake* lake = document.GetLakes().GetLake(id))
			lake->UpdateTranslucency(terrain);
}

// The lake panel lists the lakes in use: it hears whenever they come, go or change names.
void TellLakePanel(CWedDoc& document, DocumentObserver::ViewHint hint, uint32_t family)
{
	// A document without an observer has no panel to tell, and the call does nothing.
	if (DocumentObserver* observer = document.GetObserver())
		observer->UpdateViews(hint, family);
}

// The water fill may merge, split or empty lakes, whichever way it went.
void TellLakesChangedSince(CWedDoc& document, uint32_t inUseChanges)
{
	// The caller reads the counter before the fill; a different value now means that lakes came or
	// went.
	if (document.GetLakes().GetInUseChanges() != inUseChanges)
		TellLakePanel(document, DocumentObserver::HintLakesChanged, DocumentObserver::ActionHintFamily);
}

// The lakes in use as they were saved, their vertex lists from the terrain's water words; the
// document's own hint when lakes came back or went.
void RestoreSavedLakes(CWedDoc& document, L_Terrain& terrain, const std::vector<CLake>& saved)
{
	CLakeManager& lakes = document.GetLakes();
	// The water words must already be written back at this point, since the next call derives the
	// lists of vertices from them.
	const bool changed = lakes.RestoreLakeSet(saved);
	lakes.RebuildLakeVertexLists(terrain);
	if (changed)
		TellLakePanel(document, DocumentObserver::HintLakesChanged, DocumentObserver::DocumentHintFamily);
}

// Bytes held by one lake: four for each shore or member index, 32 for each table entry and a fixed
// 272. With 10 shore vertices, 20 members and 5 entries that is (30 + 40) * 4 + 272 = 552.
uint32_t LakeStateSize(const CLake& lake)
{
	return (uint32_t(lake.Shore().size() + lake.Members().size()) + 8 * lake.GetTableEntryCount()) * 4 + 272;
}

uint32_t SavedSize(const std::vector<CLake>& saved)
{
	uint32_t size = 0;
	for (const CLake& lake : saved)
		size += LakeStateSize(lake);
	return size;
}

// Four bytes for each listed patch, cell and vertex, plus the word arrays, where the vertex words
// count twice. Lists of 3, 2 and 10 with 4 patch words and 8 vertex words give 60 + 80 = 140.
uint32_t DirtySize(const CTerrainDirtySnapshot& dirty)
{
	return 4 * uint32_t(dirty.patches.size() + dirty.cells.size() + dirty.vertices.size()) + 4 * (dirty.patchWords + 2 * dirty.vertexWords);
}
} // namespace

// --- Paint Lakes ---

CPaintLakesAction::CPaintLakesAction()
{
	SetName(L_String("Paint Lakes"));
	SetCategory(LakeActionCategory);
}

// Must run before Do. The copies make a redo independent of where the brush has moved since, and
// the lake list is what Undo goes back to.
void CPaintLakesAction::Capture(CWedDoc& document)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_lakesUnderBrush = document.GetTouchedLakes();
	m_brush = document.GetBrush();
	m_maxDepth = document.GetMaximumDepth();
	document.GetLakes().CopyLakeList(m_saved);
}

// Floods the footprint: lakes already under the brush are joined into the first of them and
// extended, otherwise a new lake is made, and then the bed is carved. All these steps write to the
// same undo record, so one WriteBack reverses them together.
bool CPaintLakesAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	BeginEdit(*document);
	// The document's list is edited below while the captured copy stays as it was, so a redo
	// starts from the same lakes.
	document->GetTouchedLakes() = m_lakesUnderBrush;
	m_undo.Clear();
	CLakeManager& lakes = document->GetLakes();
	const LakeGrid grid(*terrain);
	CLake* lake = nullptr;
	bool merged = false, made = false;
	std::vector<uint32_t>& under = document->GetTouchedLakes();
	// Ids whose lake is no longer in use are dropped first, which makes the front of the list a
	// valid lake to join into.
	under.erase(std::remove_if(under.begin(), under.end(), [&](uint32_t id)
					{ return lakes.GetLake(id) == nullptr; }),
		under.end());
	if (!under.empty())
	{
		lake = lakes.GetLake(under.front());
		// With the list 3, 5, 3 lake 3 absorbs lake 5, the second 3 is skipped because it is the
		// surviving lake itself, and the list shrinks to the single id 3.
		for (size_t n = 1; n < under.size(); ++n)
			if (CLake* other = lakes.GetLake(under[n]); other != nullptr && other != lake)
			{
				// The other lake is absorbed before it is released, as its contents are still
				// needed here.
				lake->Absorb(grid, *other, m_undo);
				lakes.ReleaseLake(other);
				merged = true;
			}
		under.resize(1);
		lake->ExtendByFootprint(grid, m_footprint.GetRecords(), m_footprint.GetCount(), m_undo);
	}
	else
	{
		lake = lakes.NewLake();
		// Without a lake to be had the action stops before any height or water word has changed.
		if (lake == nullptr)
			return false;
		lake->CreateFromFootprint(grid, m_footprint.GetRecords(), m_footprint.GetCount(), m_undo);
		under.push_back(lake->GetId());
		made = true;
	}
	lake->CarveBed(grid, m_footprint.GetRecords(), m_footprint.GetCount(), m_brush.rate, m_maxDepth, m_undo);
	// The undo record doubles as the list of changed vertices, so whatever Undo would write back
	// is also rebuilt now.
	for (uint32_t index : m_undo.indices)
		MarkDirty(*document, *terrain, index);
	// Saved after the last mark, so that Undo can rebuild the very same patches without working
	// them out again.
	document->GetEditContext().SaveDirtySets(m_dirty);
	RebuildEdited(*document);
	DropPlaced(*document, *terrain);
	document->SetModifiedFlag(true);
	// A new lake joins the list; merged lakes leave it under the name of the one they joined.
	if (made)
		TellLakePanel(*document, DocumentObserver::HintLakesChanged, DocumentObserver::ActionHintFamily);
	else if (merged)
		TellLakePanel(*document, DocumentObserver::HintLakeNamesChanged, DocumentObserver::ActionHintFamily);
	DoChildren();
	return true;
}

bool CPaintLakesAction::Undo()
{
	// Children were done last and are therefore undone first.
	UndoChildren();
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	document->GetFootprint() = m_footprint;
	document->GetTouchedLakes() = m_lakesUnderBrush;
	// Heights and water words go back before the lakes do, because the lakes' vertex lists are
	// read from the restored words.
	if (!m_undo.WriteBack(*terrain))
		return false;
	RestoreSavedLakes(*document, *terrain, m_saved);
	document->GetEditContext().RestoreDirtySets(m_dirty);
	RebuildEdited(*document);
	document->GetBrush() = m_brush;
	document->SetModifiedFlag(true);
	DropPlaced(*document, *terrain);
	return true;
}

// Approximate bytes held by the action: fixed parts, the saved lakes, 128 for each vertex copy,
// four for each index and four for each cell of the brush.
uint32_t CPaintLakesAction::GetSize() const
{
	return 18012 + SavedSize(m_saved) + 128 * uint32_t(m_undo.copies.size()) + 4 * uint32_t(m_undo.indices.size() + m_lakesUnderBrush.size()) +
		DirtySize(m_dirty) + 4 * m_brush.width * m_brush.height + 60 + 4 * GetSubActionCount();
}

// --- Change Lake Properties ---

CChangeLakePropertiesAction::CChangeLakePropertiesAction()
{
	SetName(L_String("Change Lake Properties"));
	SetCategory(LakeActionCategory);
}

// Takes both states up front, so Do and Undo are the same operation with a different source. If
// the lake does not exist, the earlier state keeps its defaults and SetLake later refuses.
void CChangeLakePropertiesAction::Init(CWedDoc& document, uint32_t lakeId, const CLake& state)
{
	SetDocument(&document);
	m_lakeId = lakeId;
	if (const CLake* lake = document.GetLakes().GetLake(lakeId))
		m_before.CopyProperties(*lake);
	m_after.CopyProperties(state);
	// The edited state may carry another id, so the target's own id is set over it.
	m_after.SetId(lakeId);
}

// Do and Undo both come through here. It returns false when the terrain is unavailable or the lake
// is no longer in use.
bool CChangeLakePropertiesAction::SetLake(const CLake& state)
{
	CWedDoc* document = GetDocument();
	CLake* lake = EditableTerrain(document) != nullptr ? document->GetLakes().GetLake(m_lakeId) : nullptr;
	if (lake == nullptr)
		return false;
	// Compared before the copy below overwrites the old name; the panel shows names, so it is told
	// only when the name differs.
	const bool renamed = !(lake->GetName() == state.GetName());
	lake->CopyProperties(state);
	document->SetModifiedFlag(true);
	if (renamed)
		TellLakePanel(*document, DocumentObserver::HintLakeNamesChanged, DocumentObserver::ActionHintFamily);
	return true;
}

bool CChangeLakePropertiesAction::Do()
{
	if (!SetLake(m_after))
		return false;
	DoChildren();
	return true;
}

bool CChangeLakePropertiesAction::Undo()
{
	UndoChildren();
	return SetLake(m_before);
}

uint32_t CChangeLakePropertiesAction::GetSize() const
{
	return LakeStateSize(m_before) + LakeStateSize(m_after) + 12 + 4 * GetSubActionCount();
}

// --- Set Water Level ---

CSetWaterLevelAction::CSetWaterLevelAction()
{
	SetName(L_String("Set Water Level"));
	SetCategory(LakeActionCategory);
}

void CSetWaterLevelAction::Init(CWedDoc& document, uint32_t lakeId, float level)
{
	SetDocument(&document);
	m_lakeId = lakeId;
	m_level = level;
}

// Sets the level and lifts shore vertices that are too low to hold it. Higher shore stays as it
// is, and lowering the level never lowers the ground.
bool CSetWaterLevelAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	BeginEdit(*document);
	m_heights.clear();
	m_indices.clear();
	CLake* lake = document->GetLakes().GetLake(m_lakeId);
	if (lake == nullptr)
		return false;
	m_oldLevel = lake->GetWaterLevel();
	const LakeGrid grid(*terrain);
	// The shore must stand DrainDepth above the water. If that were 1, level 20 would need a rim
	// of 21: a shore vertex at 20.5 is raised to 21 and one at 22 is left alone.
	const float rim = m_level + CLake::DrainDepth;
	for (uint32_t index : lake->Shore())
		if (grid.Height(index) < rim)
		{
			// Index and old height are stored as a pair at the same position, before the height is
			// overwritten; Undo relies on that pairing.
			m_indices.push_back(index);
			m_heights.push_back(terrain->GetVertexHeight(index));
			grid.SetHeight(index, rim);
			MarkDirty(*document, *terrain, index);
		}
	document->GetEditContext().SaveDirtySets(m_dirty);
	RebuildEdited(*document);
	DropPlaced(*document, *terrain);
	// The level is set first, so that the refreshed surface is built for the new level over the
	// rebuilt ground.
	lake->SetWaterLevel(m_level);
	lake->RefreshSurface(*terrain);
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CSetWaterLevelAction::Undo()
{
	UndoChildren();
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	CLake* lake = document->GetLakes().GetLake(m_lakeId);
	if (lake == nullptr)
		return false;
	// The heights are written straight to the vertices without marking them; the dirty sets saved
	// by Do, restored next, tell the rebuild where to work.
	for (size_t n = m_indices.size(); n-- > 0;)
		terrain->GetVertex(m_indices[n])->height = m_heights[n];
	document->GetEditContext().RestoreDirtySets(m_dirty);
	RebuildEdited(*document);
	lake->SetWaterLevel(m_oldLevel);
	lake->RefreshSurface(*terrain);
	document->SetModifiedFlag(true);
	DropPlaced(*document, *terrain);
	return true;
}

uint32_t CSetWaterLevelAction::GetSize() const
{
	return 4 * uint32_t(m_heights.size() + m_indices.size()) + DirtySize(m_dirty) + 20 + 4 * GetSubActionCount();
}

// --- Color Lake Bottom ---

CColorLakeBottomAction::CColorLakeBottomAction()
{
	SetName(L_String("Color Lake Bottom"));
	SetCategory(LakeActionCategory);
}

void CColorLakeBottomAction::Init(CWedDoc& document, uint32_t lakeId)
{
	SetDocument(&document);
	m_lakeId = lakeId;
}

// Colours the ground under the lake's members. The member list is copied with the colours, so Undo
// does not depend on the lake still having the same members.
bool CColorLakeBottomAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	CLake* lake = document->GetLakes().GetLake(m_lakeId);
	if (lake == nullptr)
		return false;
	// Emptied first, so that a redo records the same colours once and not twice.
	m_colours.clear();
	m_indices.clear();
	for (uint32_t member : lake->Members())
	{
		// Read before ColorBottom replaces it.
		m_colours.push_back(terrain->GetVertex(member)->diffuse);
		m_indices.push_back(member);
	}
	lake->ColorBottom(LakeGrid(*terrain));
	for (uint32_t index : m_indices)
		MarkDirty(*document, *terrain, index);
	// Only the buffers are refilled: colours changed but heights did not, so patches and normals
	// still hold.
	document->GetEditContext().RefillDirtyPatchBuffers();
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CColorLakeBottomAction::Undo()
{
	UndoChildren();
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	// Indices beyond the present vertex count are skipped instead of being written outside the
	// terrain.
	for (size_t n = 0; n < m_indices.size(); ++n)
		if (m_indices[n] < terrain->GetVertexCount())
		{
			terrain->GetVertex(m_indices[n])->diffuse = m_colours[n];
			MarkDirty(*document, *terrain, m_indices[n]);
		}
	document->GetEditContext().RefillDirtyPatchBuffers();
	document->SetModifiedFlag(true);
	return true;
}

uint32_t CColorLakeBottomAction::GetSize() const
{
	return uint32_t(m_colours.size() + m_indices.size()) * 4 + 12 + 4 * GetSubActionCount();
}

// --- Surface alpha ---

CWaterTranslucencyAction::CWaterTranslucencyAction(Kind kind) : m_kind(kind)
{
	// Indexed by the kind, so the order of the names must follow the enumerators of Kind.
	static const char* const names[] = {"Paint Water Translucency", "Rougen Water Translucency", "Smooth Water Translucency"};
	SetName(L_String(names[kind]));
	SetCategory(LakeActionCategory);
}

// Copies the state shared by the three alpha actions; each Capture calls it before storing its own
// parameters.
void CWaterTranslucencyAction::CaptureCommon(CWedDoc& document)
{
	SetDocument(&document);
	m_footprint = document.GetFootprint();
	m_brush = document.GetBrush();
}

CPaintWaterTranslucencyAction::CPaintWaterTranslucencyAction() : CWaterTranslucencyAction(Paint) {}

void CPaintWaterTranslucencyAction::Capture(CWedDoc& document, bool ctrl, bool useFixed, float fixed)
{
	CaptureCommon(document);
	m_ctrl = ctrl;
	m_useFixed = useFixed;
	m_fixed = fixed;
}

CRoughenWaterTranslucencyAction::CRoughenWaterTranslucencyAction() : CWaterTranslucencyAction(Roughen) {}

void CRoughenWaterTranslucencyAction::Capture(CWedDoc& document, float range, uint32_t seed)
{
	CaptureCommon(document);
	// The panel's value is scaled to a fifth: 0.5 becomes 0.1, so an alpha of 0.5 is redrawn
	// between 0.4 and 0.6.
	m_range = range * 0.2f;
	m_seed = seed;
}

CSmoothWaterTranslucencyAction::CSmoothWaterTranslucencyAction() : CWaterTranslucencyAction(Smooth) {}

void CSmoothWaterTranslucencyAction::Capture(CWedDoc& document, int32_t centreWeight)
{
	CaptureCommon(document);
	m_centreWeight = centreWeight;
}

// One loop serves the three kinds: it saves each water word, works out a new alpha from 0 to 1 and
// stores it as a byte in the same word. The lakes met on the way are refreshed once at the end.
bool CWaterTranslucencyAction::Do()
{
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	m_words.clear();
	m_indices.clear();
	m_lakes.clear();
	// With no vertices nothing changes; Roughen still reports success, while Paint and Smooth
	// report failure.
	if (m_footprint.IsEmpty())
		return m_kind == Roughen;
	document->GetFootprint() = m_footprint;
	const LakeGrid grid(*terrain);
	L_Random random;
	// Seeded anew on every Do with the captured seed, so a redo draws the same random values.
	random.Seed(m_seed);
	for (uint32_t n = 0; n < m_footprint.GetCount(); ++n)
	{
		const FootprintVertex& record = m_footprint[n];
		const uint32_t index = uint32_t(record.vertex);
		// A reference into the terrain, so the assignment at the end of the loop changes the
		// vertex itself.
		uint32_t& word = grid.Word(index);
		m_words.push_back(word);
		m_indices.push_back(index);
		// Id 0 means that the vertex has no lake. Each lake is noted once, however many of its
		// vertices are under the brush.
		if (const uint32_t id = LakeWord::Id(word); id != 0 && std::find(m_lakes.begin(), m_lakes.end(), id) == m_lakes.end())
			m_lakes.push_back(id);
		// The alpha is the byte in bits 8 to 15: 0x80 there is 128, or about 0.5.
		const float a = float((word >> 8) & 0xFF) / 255.0f;
		float v = a;
		if (m_kind == Paint)
		{
			const float target = m_ctrl ? 0.0f : 1.0f;
			// A fixed value replaces the alpha outright; otherwise it moves part of the way to the
			// target. From 0.5 towards 1 with weight 0.5 and rate 0.4 it gains 0.5 * 0.2 and
			// becomes 0.6.
			v = m_useFixed ? m_fixed : a + (target - a) * record.weight * m_brush.rate;
			// The lower bound of 0.01 keeps a painted alpha off zero: 2.55 is cut to a stored byte
			// of 2.
			v = std::clamp(v, 0.01f, 1.0f);
		}
		else if (m_kind == Roughen)
			v = std::clamp(random.RangeFloat(a - m_range, a + m_range), 0.01f, 1.0f);
		else
		{
			float sum = 0.0f;
			for (int32_t dr = -2; dr <= 2; ++dr)
				for (int32_t dc = -2; dc <= 2; ++dc)
				{
					// The distance in rings from the centre: the 16 outer cells weigh 1 each, the
					// 8 inner ones 2 each, and the centre its own weight.
					const int32_t ring = std::max(std::abs(dr), std::abs(dc));
					const float weight = ring == 2 ? 1.0f : ring == 1 ? 2.0f
																	  : float(m_centreWeight);
					const int32_t c = record.column + dc, r = record.row + dr;
					const bool inside = c >= 0 && r >= 0 && c < int32_t(grid.columns) && r < int32_t(grid.rows);
					// A neighbour beyond the terrain's edge is replaced by the vertex itself, so
					// the weights add up to the same total everywhere.
					const uint32_t other = inside ? uint32_t(r) * grid.columns + uint32_t(c) : index;
					sum += weight * float((grid.Word(other) >> 8) & 0xFF) / 255.0f;
				}
			// The divisor is the sum of the weights, 16 + 8 * 2 + centre. A centre weight of 4
			// gives 36, and a uniform alpha therefore stays uniform.
			v = std::clamp(sum / float(m_centreWeight + 32), 0.0f, 1.0f);
		}
		// Only the alpha byte is replaced; lake id and membership stay. The product is cut, not
		// rounded, so 0.5 is stored as 127.
		word = (word & ~LakeWord::TranslucencyMask) | (uint32_t(v * 255.0f) << 8);
	}
	RefreshTranslucency(*document, *terrain, m_lakes);
	document->SetModifiedFlag(true);
	DoChildren();
	return true;
}

bool CWaterTranslucencyAction::Undo()
{
	UndoChildren();
	CWedDoc* document = GetDocument();
	L_Terrain* terrain = EditableTerrain(document);
	if (terrain == nullptr)
		return false;
	document->GetFootprint() = m_footprint;
	if (m_kind != Roughen)
		document->GetBrush() = m_brush;
	// Runs backwards so that, if a vertex was recorded twice, its first and therefore original
	// word is written last.
	for (size_t n = m_indices.size(); n-- > 0;)
		if (m_indices[n] < terrain->GetVertexCount())
			terrain->GetVertex(m_indices[n])->water = m_words[n];
	RefreshTranslucency(*document, *terrain, m_lakes);
	document->SetModifiedFlag(true);
	return true;
}

uint32_t CWaterTranslucencyAction::GetSize() const
{
	const uint32_t lists = uint32_t(m_words.size() + m_indices.size() + m_lakes.size());
	// Roughen counts five words for each footprint record and no brush cells. With 10 records, 10
	// words, 10 indices and one lake that is (50 + 21 + 5) * 4 = 304 bytes before any children.
	if (m_kind == Roughen)
		return (5 * m_footprint.GetCount() + lists + 5) * 4 + 4 * GetSubActionCount();
	return (m_brush.width * m_brush.height + lists) * 4 + (m_kind == Paint ? 18074 : 18072) + 4 * GetSubActionCount();
}

// --- SmoothLake ---

void CSmoothLakeAction::Capture(CWedDoc& document, bool useSelection, bool selectionInFootprint)
{
	// Must be called before the refill, as the lake list copied here is what Undo restores.
	m_document = &document;
	m_useSelection = useSelection;
	m_selectionInFootprint = selectionInFootprint;
	m_footprint = document.GetFootprint();
	m_lakesUnderBrush = document.GetTouchedLakes();
	document.GetLakes().CopyLakeList(m_saved);
	// The selection as it stands when the height action changed heights: only the records the
	// fill examines are kept.
	m_selection.clear();
	if (useSelection || selectionInFootprint)
		m_selection = document.GetVertexSelection().GetList();
	m_undo.Clear();
}

// Chooses the vertices the refill looks at: the whole selection, the selected vertices that also
// lie in the footprint, or the plain footprint. The whole selection wins when both flags are set.
void CSmoothLakeAction::Examined(std::vector<FootprintVertex>& out) const
{
	out.clear();
	if (m_useSelection)
		out = m_selection;
	else if (m_selectionInFootprint)
	{
		for (const FootprintVertex& entry : m_selection)
			if (CountVertexRecord(m_footprint.GetCount(), m_footprint.GetRecords(), entry))
				out.push_back(entry);
	}
	else
		out.assign(m_footprint.GetRecords(), m_footprint.GetRecords() + m_footprint.GetCount());
}

// Works out again which vertices belong to lakes after the heights changed. It only adds marks to
// the dirty sets, neither clearing them first nor rebuilding the geometry itself.
bool CSmoothLakeAction::Do()
{
	L_Terrain* terrain = EditableTerrain(m_document);
	if (terrain == nullptr)
		return false;
	m_document->GetFootprint() = m_footprint;
	m_document->GetTouchedLakes() = m_lakesUnderBrush;
	m_undo.Clear();
	std::vector<FootprintVertex> examined;
	Examined(examined);
	CLakeManager& lakes = m_document->GetLakes();
	// Read before the refill, so that the comparison afterwards shows whether it created or
	// emptied lakes.
	const uint32_t inUseChanges = lakes.GetInUseChanges();
	const bool fromExamined = m_useSelection || m_selectionInFootprint;
	lakes.ReevaluateMembership(terrain, m_document->GetTouchedLakes(), fromExamined, examined.data(), uint32_t(examined.size()),
		m_footprint.GetCount(), m_undo);
	for (uint32_t index : m_undo.indices)
		MarkDirty(*m_document, *terrain, index);
	TellSplitFailure(lakes);
	TellLakesChangedSince(*m_document, inUseChanges);
	return true;
}

bool CSmoothLakeAction::Undo()
{
	L_Terrain* terrain = EditableTerrain(m_document);
	if (terrain == nullptr)
		return false;
	m_document->GetFootprint() = m_footprint;
	m_document->GetTouchedLakes() = m_lakesUnderBrush;
	// The words go back first, because the lakes' vertex lists are rebuilt from them; if that
	// fails the lakes are left as they are.
	if (!m_undo.WriteBack(*terrain))
		return false;
	RestoreSavedLakes(*m_document, *terrain, m_saved);
	return true;
}

uint32_t CSmoothLakeAction::GetSize() const
{
	return 18014 + 20 * uint32_t(m_selection.size()) + 4 * uint32_t(m_lakesUnderBrush.size() + m_undo.indices.size()) +
		128 * uint32_t(m_undo.copies.size()) + SavedSize(m_saved);
}

void InstallLakeRepair()
{
	// The maker returns a fresh object on each call, so every height action owns a repair with its
	// own record.
	SetTerrainLakeRepairMaker([]() -> std::unique_ptr<CTerrainLakeRepair>
		{ return std::make_unique<CSmoothLakeAction>(); });
}

namespace
{
// A terrain-linked placement's lake repair: the water fill over the vertices the placement
// moved, recorded so that its Undo puts every water word back, not only the placement's own.
class CPlacementLakeFill final : public CPlacementLakeRepair
{
public:
	// The lakes are copied on construction, so the object must be made before the placement
	// changes them.
	explicit CPlacementLakeFill(CWedDoc& document) { document.GetLakes().CopyLakeList(m_saved); }

	// Turns bare vertex indices into full footprint records, all with weight 1, because the refill
	// takes its vertices in that form.
	void Apply(CWedDoc& document, const std::vector<uint32_t>& indices) override
	{
		L_Terrain* terrain = EditableTerrain(&document);
		m_undo.Clear();
		if (terrain == nullptr)
			return;
		const uint32_t columns = terrain->GetWidth();
		std::vector<FootprintVertex> examined(indices.size());
		for (size_t n = 0; n < indices.size(); ++n)
		{
			examined[n].weight = 1.0f;
			examined[n].vertex = int32_t(indices[n]);
			examined[n].column = int32_t(indices[n] % columns);
			examined[n].row = int32_t(indices[n] / columns);
		}
		// The refill gets an empty list of its own, so the document's lakes under the brush stay
		// untouched.
		std::vector<uint32_t> touched;
		CLakeManager& lakes = document.GetLakes();
		const uint32_t inUseChanges = lakes.GetInUseChanges();
		lakes.ReevaluateMembership(terrain, touched, true, examined.data(), uint32_t(examined.size()),
			std::max<uint32_t>(uint32_t(examined.size()), CBrushFootprint::MaxRecords), m_undo);
		for (uint32_t index : m_undo.indices)
			MarkDirty(document, *terrain, index);
		TellSplitFailure(lakes);
		TellLakesChangedSince(document, inUseChanges);
	}

	// Puts back the recorded vertices only. The lakes follow in RestoreLakes, which must come
	// later because it reads the restored water words.
	void Revert(CWedDoc& document) override
	{
		if (L_Terrain* terrain = EditableTerrain(&document))
			m_undo.WriteBack(*terrain);
		// The record is dropped even without a terrain, so a second Revert has nothing left to
		// write.
		m_undo.Clear();
	}

	void RestoreLakes(CWedDoc& document) override
	{
		if (L_Terrain* terrain = EditableTerrain(&document))
			RestoreSavedLakes(document, *terrain, m_saved);
	}

	uint32_t GetSize() const override
	{
		return SavedSize(m_saved) + 128 * uint32_t(m_undo.copies.size()) + 4 * uint32_t(m_undo.indices.size());
	}

private:
	std::vector<CLake> m_saved;
	LakeVertexRecord m_undo;
};
}

void InstallPlacementLakeRepair()
{
	SetPlacementLakeRepairMaker([](CWedDoc& document) -> std::unique_ptr<CPlacementLakeRepair>
		{ return std::make_unique<CPlacementLakeFill>(document); });
}
