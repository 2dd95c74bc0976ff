/*
 * Keeps the state behind a lake panel: a list of name and id pairs copied from the document, and a
 * position in it. Commands turn that position into an id and look the lake up afresh on each call,
 * so a refill of the list invalidates no pointer. Tool settings live in the document and are only
 * converted to and from whole slider positions here. Undoable commands build an action, initialise
 * it, run it and then give it to the history. Edits made by a properties sheet run between a begin
 * call that saves the lake and an end call that restores it and may replay the change as an entry.
 */
#include "LakePanelModel.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "LakeActions.h"
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Gives null for no document, no loaded world or a terrain not yet created. A non-null result
// therefore also proves the document pointer, which callers go on to use without a test.
L_Terrain* TerrainOf(CWedDoc* document)
{
	L_Terrain* terrain = document != nullptr && document->IsWorldLoaded() ? document->GetWorld().GetTerrain() : nullptr;
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

// Exact float comparison is enough here: the two lakes compared are copies of one another apart
// from deliberate edits, so untouched depths are identical.
bool BottomDiffers(const CLake& a, const CLake& b)
{
	return a.GetBottomStartColor().value != b.GetBottomStartColor().value || a.GetBottomEndColor().value != b.GetBottomEndColor().value ||
		a.GetBottomStartDepth() != b.GetBottomStartDepth() || a.GetBottomEndDepth() != b.GetBottomEndDepth();
}
} // namespace

void LakePanelModel::InitialUpdate()
{
	FillLakeList();
}

L_String LakePanelModel::GetSkyTextureName() const
{
	if (m_document == nullptr)
		return L_String();
	// A negative index means no texture; an index without a row in the table also ends as an empty
	// string.
	const int32_t index = m_document->GetLakes().GetWaterSurfaceTexture();
	const DatabaseNameRecord* row = index >= 0 ? m_document->GetTables().GetTextures().Find(uint32_t(index)) : nullptr;
	return row != nullptr ? row->rowName : L_String();
}

void LakePanelModel::ChooseSkyTexture(int32_t index)
{
	if (m_document != nullptr)
		m_document->GetLakes().SetWaterSurfaceTexture(index);
}

bool LakePanelModel::OnUpdate(int32_t code)
{
	if (code != HintLakesChanged && code != HintLakeRenamed && code != HintWorldBuilt)
		return false;
	FillLakeList();
	return true;
}

void LakePanelModel::FillLakeList()
{
	m_lakes.clear();
	if (m_document != nullptr)
		for (const CLake* lake : m_document->GetLakes().GetLakesInUse())
			m_lakes.push_back({lake->GetName(), lake->GetId()});
	// Old positions mean nothing in the new list, so the choice is dropped here and in the
	// document alike, even if the same lake is still listed.
	m_selection = -1;
	if (m_document != nullptr)
		m_document->SetSelectedLake(-1);
}

void LakePanelModel::Select(int32_t position)
{
	// The document is told the lake's id, not its position. With ids 4 and 9 listed, position 1
	// passes 9, while position 2 is outside the list and clears both selections.
	m_selection = position >= 0 && position < int32_t(m_lakes.size()) ? position : -1;
	if (m_document != nullptr)
		m_document->SetSelectedLake(m_selection >= 0 ? int32_t(m_lakes[size_t(m_selection)].id) : -1);
}

bool LakePanelModel::ContextMenuAt(int32_t position)
{
	if (position < 0 || position >= int32_t(m_lakes.size()))
		return false;
	Select(position);
	return true;
}

// The index needs no upper bound check because Select and FillLakeList leave m_selection at -1 or
// inside the list. Callers still test the result for null.
CLake* LakePanelModel::Chosen() const
{
	if (m_document == nullptr || m_selection < 0)
		return nullptr;
	return m_document->GetLakes().GetLake(m_lakes[size_t(m_selection)].id);
}

bool LakePanelModel::MoveCameraToLake(ViewCamera& camera) const
{
	const CLake* lake = Chosen();
	const L_Terrain* terrain = TerrainOf(m_document);
	if (lake == nullptr || terrain == nullptr)
		return false;
	camera.MoveTargetTo(lake->GetCentre(*terrain));
	return true;
}

int32_t LakePanelModel::GetTool() const
{
	return m_document != nullptr ? m_document->GetLakeTool() : 0;
}

void LakePanelModel::ChooseTool(int32_t tool)
{
	if (m_document != nullptr && tool >= 0 && tool < 4)
		m_document->SetLakeTool(tool);
}

// Without a document GetTool answers 0, so the maximum depth control is the one shown.
LakePanelModel::ToolControls LakePanelModel::GetToolControls() const
{
	ToolControls shown;
	switch (GetTool())
	{
	case 0:
		shown.maximumDepth = true;
		break;
	case 1:
		shown.useFixedValue = shown.fixedValue = shown.resetTranslucency = true;
		shown.fixedValueEnabled = IsUsingFixedValue();
		break;
	case 2:
		shown.resetTranslucency = true;
		break;
	case 3:
		shown.roughenRange = shown.resetTranslucency = true;
		break;
	default:
		break;
	}
	return shown;
}

bool LakePanelModel::IsUsingFixedValue() const
{
	return m_document != nullptr && m_document->IsLakeFixedValueUsed();
}

void LakePanelModel::SetUsingFixedValue(bool used)
{
	if (m_document != nullptr)
		m_document->SetLakeFixedValueUsed(used);
}

int32_t LakePanelModel::GetMaximumDepthSlider() const
{
	return m_document != nullptr ? int32_t(m_document->GetMaximumDepth()) : 0;
}

// The stored fraction is shown as a percentage, 0.25 as 25; the cast drops what is left after the
// whole number.
int32_t LakePanelModel::GetFixedValueSlider() const
{
	return m_document != nullptr ? int32_t(m_document->GetFixedTranslucency() * 100.0f) : 0;
}

int32_t LakePanelModel::GetRoughenRangeSlider() const
{
	return m_document != nullptr ? int32_t(m_document->GetLakeRoughenRange() * 100.0f) : 0;
}

void LakePanelModel::MoveMaximumDepthSlider(int32_t position)
{
	if (m_document != nullptr)
		m_document->SetMaximumDepth(float(std::clamp(position, 0, 100)));
}

void LakePanelModel::MoveFixedValueSlider(int32_t position)
{
	if (m_document != nullptr)
		m_document->SetFixedTranslucency(float(std::clamp(position, 0, 100)) * 0.01f);
}

void LakePanelModel::MoveRoughenRangeSlider(int32_t position)
{
	if (m_document != nullptr)
		m_document->SetLakeRoughenRange(float(std::clamp(position, 0, 100)) * 0.01f);
}

void LakePanelModel::ResetWaterTranslucency()
{
	L_Terrain* terrain = TerrainOf(m_document);
	if (terrain == nullptr)
		return;
	for (uint32_t n = 0; n < terrain->GetVertexCount(); ++n)
	{
		uint32_t& word = terrain->GetVertex(n)->water;
		// Only the translucency bits are cleared and refilled, with the default shifted up to bit
		// 8; the rest of the water word must survive.
		word = (word & ~LakeWord::TranslucencyMask) | (LakeWord::DefaultTranslucency << 8);
	}
	// Runs after the loop so that each lake is updated from a terrain whose words are all reset.
	for (CLake* lake : m_document->GetLakes().GetLakesInUse())
		lake->UpdateTranslucency(*terrain);
	// No history entry is added for the reset, so the document has to be marked as modified
	// directly.
	m_document->SetModifiedFlag(true);
}

bool LakePanelModel::BeginProperties()
{
	CLake* lake = Chosen();
	L_Terrain* terrain = TerrainOf(m_document);
	if (lake == nullptr || terrain == nullptr)
		return false;
	m_before.emplace(*lake);
	m_keptColours.clear();
	// Bottom edits recolour terrain vertices, which the lake copy does not hold, so the colours
	// are saved beside it, each with its vertex index.
	for (uint32_t member : lake->Members())
		m_keptColours.emplace_back(member, terrain->GetVertex(member)->diffuse);
	return true;
}

void LakePanelModel::EndProperties(bool ok)
{
	if (!m_before.has_value())
		return;
	// The saved copy is taken out and cleared first, so a second call does nothing. Its id finds
	// the lake, because the panel's selection may have changed while the sheet was open.
	CLake before(*m_before);
	m_before.reset();
	CLake* lake = m_document->GetLakes().GetLake(before.GetId());
	L_Terrain* terrain = TerrainOf(m_document);
	if (lake == nullptr || terrain == nullptr)
		return;
	// The sheet's live edits are taken back; OK records them as an entry that does them again.
	const CLake after(*lake);
	lake->CopyProperties(before);
	if (!(after.GetName() == before.GetName()))
		RenameEntry(before.GetId(), before.GetName());
	// Must come before RecordChange, so that the colouring action starts from the colours the
	// terrain had when the sheet opened.
	for (const auto& [index, colour] : m_keptColours)
		terrain->GetVertex(index)->diffuse = colour;
	m_keptColours.clear();
	if (ok)
		RecordChange(*lake, after, false);
	// Needed after cancel as well as OK, since the lake's properties were written back in both
	// cases.
	Refresh();
}

void LakePanelModel::RenameEntry(uint32_t id, const L_String& name)
{
	for (Entry& entry : m_lakes)
		if (entry.id == id)
			entry.name = name;
}

// Expects the lake to be still in its old state, with state holding the new one. The bottom is
// compared first because Do changes the lake, after which no difference would be found.
void LakePanelModel::RecordChange(CLake& lake, const CLake& state, bool merge)
{
	const bool bottomChanged = BottomDiffers(lake, state);
	auto change = std::make_unique<CChangeLakePropertiesAction>();
	change->Init(*m_document, lake.GetId(), state);
	change->Do();
	m_document->GetHistory().AddHistoryEntry(change.release(), merge);
	if (!bottomChanged)
		return;
	// The colouring joins the entry the change made or joined.
	auto bottom = std::make_unique<CColorLakeBottomAction>();
	// The colouring reads the lake's bottom settings, so it has to follow the change's Do.
	bottom->Init(*m_document, lake.GetId());
	bottom->Do();
	m_document->GetHistory().AddHistoryEntry(bottom.release(), true);
}

void LakePanelModel::ColorLakeBottom()
{
	CLake* lake = Chosen();
	if (lake == nullptr || TerrainOf(m_document) == nullptr)
		return;
	auto bottom = std::make_unique<CColorLakeBottomAction>();
	bottom->Init(*m_document, lake->GetId());
	bottom->Do();
	m_document->GetHistory().AddHistoryEntry(bottom.release(), false);
}

float LakePanelModel::GetChosenLevel() const
{
	const CLake* lake = Chosen();
	return lake != nullptr ? lake->GetWaterLevel() : 0.0f;
}

void LakePanelModel::SetWaterLevel(float level)
{
	CLake* lake = Chosen();
	if (lake == nullptr || TerrainOf(m_document) == nullptr)
		return;
	auto action = std::make_unique<CSetWaterLevelAction>();
	action->Init(*m_document, lake->GetId(), level);
	action->Do();
	m_document->GetHistory().AddHistoryEntry(action.release(), false);
}

void LakePanelModel::CopyData()
{
	const CLake* lake = Chosen();
	if (lake == nullptr)
		return;
	const LakeRippleSettings& ripples = lake->GetRipples();
	// The values follow the declaration order of CopiedSettings. Several neighbours share a type,
	// so a swapped pair would still compile.
	m_copied = CopiedSettings{lake->Look().SurfaceColor, lake->GetTextureGridFactorU(), lake->GetSurfaceTextureAnimation(),
		lake->Look().Reflectivity, ripples.viscosity, lake->GetBottomStartDepth(), lake->GetBottomEndDepth(), lake->GetBottomStartColor(),
		lake->GetBottomEndColor(), lake->Look().RipplesEnabled, ripples.randomRipples, ripples.dampening, ripples.updateInterval};
}

void LakePanelModel::Paste(CLake& lake, bool merge)
{
	const CopiedSettings& copied = *m_copied;
	// Working on a copy leaves the lake in its old state for RecordChange and keeps the target's
	// own name, level, fog and ripple amplitudes, which are not among the copied settings. Callers
	// must have checked that m_copied holds a value.
	CLake work(lake);
	work.SetSurfaceColor(copied.surfaceColour);
	// Only the U factor was copied and it goes into both values; zero leaves the target's own
	// factors alone.
	if (copied.gridFactor != 0)
		work.Look().LakeValue116 = work.Look().LakeValue120 = copied.gridFactor;
	work.SetSurfaceTextureAnimation(copied.textureAnimation);
	work.SetReflectivity(copied.reflectivity);
	work.SetViscosity(copied.viscosity);
	work.SetBottomColors(copied.bottomStart, copied.bottomEnd, copied.bottomStartDepth, copied.bottomEndDepth);
	work.SetRipplesEnabled(copied.ripples);
	work.SetRandomRipples(copied.randomRipples);
	work.SetDampening(copied.dampening);
	work.SetUpdateInterval(copied.updateInterval);
	RecordChange(lake, work, merge);
}

void LakePanelModel::PasteData()
{
	CLake* lake = Chosen();
	if (!m_copied.has_value() || lake == nullptr || TerrainOf(m_document) == nullptr)
		return;
	Paste(*lake, false);
	Refresh();
}

void LakePanelModel::PasteDataToAll()
{
	if (!m_copied.has_value() || TerrainOf(m_document) == nullptr)
		return;
	// One entry for the whole paste: the first lake starts it, the others join it. The list
	// may be filled again on the way (a hint), so its ids are taken first.
	std::vector<uint32_t> ids;
	for (const Entry& entry : m_lakes)
		ids.push_back(entry.id);
	// Turns true only after a lake was really pasted to. With ids 3, 5 and 8 where 3 is not found,
	// 5 starts the entry and 8 joins it, so the paste cannot merge into an earlier, unrelated
	// entry.
	bool merge = false;
	for (uint32_t id : ids)
		if (CLake* lake = m_document->GetLakes().GetLake(id))
		{
			Paste(*lake, merge);
			merge = true;
		}
	Refresh();
}

void LakePanelModel::Refresh()
{
	if (L_Terrain* terrain = TerrainOf(m_document))
		m_document->GetLakes().RefreshAllLakes(*terrain);
}
