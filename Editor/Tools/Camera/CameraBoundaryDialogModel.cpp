/*
 * Edits the camera boundary sets and the world's passability margins straight in the document.
 * Open must succeed first: until then the getters give blank text, 0 or the default id, and the
 * edits do nothing. The boundary manager holds the current and the active set, so the model itself
 * keeps little more than a copy of the list and the typed name. An edit that goes through ends in
 * Changed, after RefillSets where the list of sets has altered.
 */
#include "CameraBoundaryDialogModel.h"

#include "CCameraBoundaryManager.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "UpdateHints.h"

namespace
{
// The set's side of a camera margin of the dialog.
CCameraBoundarySet::Side SideOf(CameraBoundaryDialogModel::Margin margin)
{
	// Camera and passability margins run in the same order, four apart, so the remainder serves
	// both: PassabilityTop is 6, 6 % 4 is 2, which is Top.
	switch (margin % 4)
	{
	case 0:
		return CCameraBoundarySet::Left;
	case 1:
		return CCameraBoundarySet::Right;
	case 2:
		return CCameraBoundarySet::Top;
	default:
		return CCameraBoundarySet::Bottom;
	}
}
}

bool CameraBoundaryDialogModel::Open()
{
	// Closed and emptied before the checks, so a failed reopening leaves nothing of the last
	// showing.
	m_open = false;
	m_sets.clear();
	m_nameText = L_String();
	if (m_document == nullptr || !m_document->IsWorldLoaded() || m_document->GetWorld().GetTerrain() == nullptr)
		return false;
	CCameraBoundaryManager& manager = m_document->GetBoundarySets();
	manager.SetCurrentSet(manager.GetActiveSet());
	RefillSets();
	m_open = true;
	return true;
}

void CameraBoundaryDialogModel::RefillSets()
{
	m_sets.clear();
	const CCameraBoundaryManager& manager = m_document->GetBoundarySets();
	// Entries are copies of name and id, which go stale when a set is added, renamed or deleted;
	// those three edits refill them.
	for (uint32_t i = 0; i < manager.GetSetCount(); ++i)
		m_sets.push_back({manager.GetSet(i)->GetName(), manager.GetSet(i)->GetId()});
}

CCameraBoundarySet* CameraBoundaryDialogModel::Current() const
{
	// m_open becomes true only after Open has found a document, so testing it also covers a null
	// m_document.
	return m_open ? m_document->GetBoundarySets().GetCurrentSet() : nullptr;
}

uint32_t CameraBoundaryDialogModel::GetCurrentId() const
{
	const CCameraBoundarySet* set = Current();
	return set != nullptr ? set->GetId() : CCameraBoundarySet::DefaultId;
}

uint32_t CameraBoundaryDialogModel::GetActiveId() const
{
	const CCameraBoundarySet* set = m_open ? m_document->GetBoundarySets().GetActiveSet() : nullptr;
	return set != nullptr ? set->GetId() : CCameraBoundarySet::DefaultId;
}

bool CameraBoundaryDialogModel::IsRenameEnabled() const
{
	const CCameraBoundarySet* set = Current();
	return set != nullptr && !set->IsDefault() && !m_nameText.IsEmpty();
}

bool CameraBoundaryDialogModel::IsDeleteEnabled() const
{
	const CCameraBoundarySet* set = Current();
	return set != nullptr && !set->IsDefault();
}

L_String CameraBoundaryDialogModel::GetMarginText(Margin margin) const
{
	L_String text;
	if (!m_open)
		return text;
	float value = 0.0f;
	// The camera margins are those before PassabilityLeft. They are read from the current set, so
	// one must exist while the dialog is open: Open chooses the active set, Delete the default
	// one.
	if (margin < PassabilityLeft)
		value = Current()->GetMargin(SideOf(margin));
	else
		value = m_document->GetWorld().PassabilityBoundary[SideOf(margin)];
	text.Format("%.5f", double(value));
	return text;
}

int32_t CameraBoundaryDialogModel::GetPosition(Margin margin) const
{
	if (!m_open)
		return 0;
	const float value =
		margin < PassabilityLeft ? Current()->GetMargin(SideOf(margin)) : m_document->GetWorld().PassabilityBoundary[SideOf(margin)];
	// The fraction is cut off: a margin of 12.75 stands at position 12 while its text reads
	// 12.75000.
	return int32_t(value);
}

int32_t CameraBoundaryDialogModel::GetLimit(Margin margin) const
{
	const L_Terrain* terrain = m_open ? m_document->GetWorld().GetTerrain() : nullptr;
	if (terrain == nullptr)
		return 0;
	// Per axis: a margin across may take half the cells across, one down half the cells down,
	// so that no set is turned inside out on a map that is not square.
	const CCameraBoundarySet::Side side = SideOf(margin);
	const bool across = side == CCameraBoundarySet::Left || side == CCameraBoundarySet::Right;
	// An odd count rounds down: 65 columns give a limit of 32.
	return int32_t((across ? terrain->GetCellColumns() : terrain->GetCellRows()) / 2);
}

// Null means the name may be used. Add and Rename ask before they touch anything, so a refusal
// leaves the sets and the typed text as they were.
const char* CameraBoundaryDialogModel::RefuseName(const L_String& name) const
{
	if (m_document->GetScriptNames().IsInUse(name))
		return NameInUseMessage;
	if (name.Compare(L_String(CCameraBoundaryManager::DefaultSetName), true) == 0)
		return ReservedNameMessage;
	return nullptr;
}

void CameraBoundaryDialogModel::Changed()
{
	m_document->SetModifiedFlag(true);
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, HintFamilyView, HintBoundariesChanged);
}

const char* CameraBoundaryDialogModel::Add()
{
	if (!IsAddEnabled())
		return nullptr;
	// Copied because the edit's text is emptied before the name is handed on.
	const L_String name = m_nameText;
	if (const char* refusal = RefuseName(name))
		return refusal;
	m_nameText = L_String();
	m_document->GetBoundarySets().AddSet(name);
	RefillSets();
	Changed();
	return nullptr;
}

const char* CameraBoundaryDialogModel::Rename()
{
	CCameraBoundarySet* set = Current();
	// IsRenameEnabled is false for a null set, so it must be tested before set is used. The set's
	// own name counts as nothing to do: no refusal, and the text stays.
	if (!IsRenameEnabled() || set->GetName().Compare(m_nameText, true) == 0)
		return nullptr;
	const L_String name = m_nameText;
	if (const char* refusal = RefuseName(name))
		return refusal;
	m_nameText = L_String();
	m_document->GetBoundarySets().RenameSet(*set, name);
	RefillSets();
	Changed();
	return nullptr;
}

void CameraBoundaryDialogModel::Delete()
{
	// Delete with no user set chosen does nothing.
	if (!IsDeleteEnabled())
		return;
	CCameraBoundaryManager& manager = m_document->GetBoundarySets();
	// The id is read while the set still exists; the default set then becomes current, so that the
	// margins have a set to be read from.
	manager.DeleteSet(Current()->GetId());
	manager.SetCurrentSet(manager.GetDefaultSet());
	RefillSets();
	Changed();
}

void CameraBoundaryDialogModel::SelectSet(uint32_t id)
{
	if (!m_open)
		return;
	CCameraBoundaryManager& manager = m_document->GetBoundarySets();
	// An unknown id keeps the current set. Selecting changes just what is shown, so the document
	// is not marked modified.
	if (CCameraBoundarySet* set = manager.FindSet(id))
		manager.SetCurrentSet(set);
}

void CameraBoundaryDialogModel::ChooseActive(uint32_t id)
{
	if (!m_open)
		return;
	CCameraBoundaryManager& manager = m_document->GetBoundarySets();
	CCameraBoundarySet* set = manager.FindSet(id);
	// Choosing the set that is already active must not mark the document modified.
	if (set == nullptr || set == manager.GetActiveSet())
		return;
	manager.SetActiveSet(set);
	Changed();
}

bool CameraBoundaryDialogModel::MoveUpDown(Margin margin, int32_t value)
{
	// The limit itself is allowed: with 64 columns, CameraLeft takes 0 to 32 and refuses 33.
	// Without a terrain the limit is 0.
	if (!m_open || margin >= MarginCount || value < 0 || value > GetLimit(margin))
		return false;
	const CCameraBoundarySet::Side side = SideOf(margin);
	// The current set is changed, which need not be the active one.
	if (margin < PassabilityLeft)
		Current()->SetMargin(side, float(value));
	else
	{
		World& world = m_document->GetWorld();
		switch (side)
		{
		case CCameraBoundarySet::Left:
			world.SetPassabilityBoundaryLeft(float(value));
			break;
		case CCameraBoundarySet::Right:
			world.SetPassabilityBoundaryRight(float(value));
			break;
		case CCameraBoundarySet::Top:
			world.SetPassabilityBoundaryTop(float(value));
			break;
		default:
			world.SetPassabilityBoundaryBottom(float(value));
			break;
		}
		// Done before Changed sends its hint, so that a redraw finds layers refreshed for the new
		// margin. Camera margins skip this step.
		m_document->RefreshPassabilityLayers();
	}
	Changed();
	return true;
}
