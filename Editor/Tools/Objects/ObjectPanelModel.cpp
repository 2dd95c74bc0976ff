#include "ObjectPanelModel.h"

#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Random.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"
#include "ObjectTool.h"
#include "UpdateHints.h"

#include <algorithm>

namespace
{
constexpr uint32_t ViewFamily = 1;
constexpr int32_t HintOptionsChanged = 11;

bool IsMapObjectKind(int32_t kind)
{
	return kind >= int32_t(PlaceableUnit) && kind <= int32_t(PlaceableObject);
}

CWorldItem* ItemOf(const L_PointerList::Node* node)
{
	return static_cast<CWorldItem*>(node->value);
}
} // namespace

void ObjectPanelModel::Hint(uint32_t family, int32_t code)
{
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(nullptr, family, code);
}

const CPlaceableType* ObjectPanelModel::ChosenType() const
{
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	return const_cast<CPlaceableCatalog&>(catalog).GetTypeRecord(catalog.placementKind, catalog.placementTypeIndex);
}

bool ObjectPanelModel::ChooseType(int32_t kind, int32_t typeIndex)
{
	if (!m_document.IsWorldLoaded())
	{
		PresentMessage(GetDocumentString(StringCreateMapFirst), EditorMessageCaption, MB_OK);
		if (!m_document.OnNewDocument() || !m_document.IsWorldLoaded())
			return false;
	}
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	// A type without a model keeps the earlier placement item; the catalogue has said why.
	catalog.SetCurrentType(kind, typeIndex, -1);
	catalog.placementKind = kind;
	catalog.placementTypeIndex = typeIndex;
	if (!IsMapObjectKind(kind))
		return true;
	if (const CPlaceableType* type = ChosenType())
	{
		randomRotation = type->randomRotationByDefault != 0;
		randomScale = type->randomScaleByDefault != 0;
	}
	randomVariant = true;
	CWorldItem* current = catalog.GetCurrentItem();
	catalog.modelVariant = current != nullptr && current->GetVariant() > 0 ? current->GetVariant() : 1;
	if (current != nullptr && current->GetVariant() <= 0)
		current->SetVariant(1);
	RollRotation();
	RollScale();
	return true;
}

bool ObjectPanelModel::VariantControlsEnabled() const
{
	const CWorldItem* current = m_document.GetCatalog().GetCurrentItem();
	return current != nullptr && current->GetKind() == int32_t(PlaceableObject);
}

void ObjectPanelModel::RandomAngles(CWedDoc& document, const CPlaceableType& type, float angles[3])
{
	for (int32_t axis = 0; axis < 3; ++axis)
	{
		const float reach = std::min(type.randomRotation[axis], 180.0f);
		angles[axis] = reach > 0.0f ? document.GetRandom().RangeFloat(-reach, reach) : 0.0f;
	}
	if (type.snapToGrid != 0)
		angles[2] = SnapQuarterTurn(angles[2]);
}

void ObjectPanelModel::RandomScale(CWedDoc& document, const CPlaceableType& type, float scale[3])
{
	L_Random& random = document.GetRandom();
	if (type.keepRatio != 0)
	{
		const float low = std::max({type.randomScaleDown[0], type.randomScaleDown[1], type.randomScaleDown[2]});
		const float high = std::min({type.randomScaleUp[0], type.randomScaleUp[1], type.randomScaleUp[2]});
		scale[0] = scale[1] = scale[2] = random.RangeFloat(low, high);
		return;
	}
	for (int32_t axis = 0; axis < 3; ++axis)
		scale[axis] = random.RangeFloat(type.randomScaleDown[axis], type.randomScaleUp[axis]);
}

void ObjectPanelModel::RollRotation()
{
	CWorldItem* current = m_document.GetCatalog().GetCurrentItem();
	const CPlaceableType* type = ChosenType();
	if (!randomRotation || current == nullptr || type == nullptr || !IsMapObjectKind(current->GetKind()))
		return;
	float angles[3];
	RandomAngles(m_document, *type, angles);
	current->SetAngles(angles[0], angles[1], angles[2]);
}

void ObjectPanelModel::RollScale()
{
	CWorldItem* current = m_document.GetCatalog().GetCurrentItem();
	const CPlaceableType* type = ChosenType();
	if (!randomScale || current == nullptr || type == nullptr || !IsMapObjectKind(current->GetKind()))
		return;
	float scale[3];
	RandomScale(m_document, *type, scale);
	current->SetScale(L_Vector(scale[0], scale[1], scale[2], 1.0f));
}

void ObjectPanelModel::AfterPlacement()
{
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	if (!IsMapObjectKind(catalog.placementKind))
		return;
	if (randomVariant)
	{
		catalog.SetCurrentType(catalog.placementKind, catalog.placementTypeIndex, -1);
		if (const CWorldItem* current = catalog.GetCurrentItem())
			catalog.modelVariant = current->GetVariant() > 0 ? current->GetVariant() : 1;
	}
	RollRotation();
	RollScale();
}

bool ObjectPanelModel::StepVariant(int32_t step)
{
	const int32_t before = m_document.GetCatalog().modelVariant;
	if (step == 0)
		return false;
	StepModelVariant(m_document, step);
	if (m_document.GetCatalog().modelVariant == before)
		return false;
	Hint(ViewFamily, HintOptionsChanged);
	return true;
}

void ObjectPanelModel::SetTranslationMode(int32_t mode)
{
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	catalog.translationMode = std::clamp(mode, 0, 2);
	const L_Terrain* terrain = m_document.GetWorld().GetTerrain();
	if (catalog.translationMode == 0 && !catalog.GetSelection().IsEmpty() && terrain != nullptr && terrain->IsCreated())
	{
		CWorldItem* first = ItemOf(catalog.GetSelection().GetHead());
		L_Vector position;
		first->GetPosition(position);
		position.z = terrain->GetHeightAt(position.x, position.y);
		first->SetPosition(position);
	}
	Hint(ViewFamily, HintOptionsChanged);
}

void ObjectPanelModel::SetRotationAxis(int32_t axis)
{
	m_document.GetCatalog().rotationAxis = std::clamp(axis, 0, 2);
}

void ObjectPanelModel::SetScalingAxes(int32_t axes)
{
	m_document.GetCatalog().scalingAxes = std::clamp(axes, 0, int32_t(CPlaceableCatalog::AllScalingAxes));
}

void ObjectPanelModel::SetIgnoreBoundingBoxes(bool ignore)
{
	m_document.SetIgnoringBoundingBoxes(ignore);
}

ObjectPanelModel::LockState ObjectPanelModel::GetLockState() const
{
	const L_PointerList& selection = m_document.GetCatalog().GetSelection();
	const L_PointerList::Node* node = selection.GetHead();
	if (node == nullptr)
		return Unlocked;
	const bool first = ItemOf(node)->IsLocked();
	for (node = node->next; node != nullptr; node = node->next)
		if (ItemOf(node)->IsLocked() != first)
			return Mixed;
	return first ? Locked : Unlocked;
}

void ObjectPanelModel::ClickLock(LockState shown)
{
	// The box cycles to its next state; from the third state it goes to unchecked.
	const bool lock = shown == Unlocked;
	for (const L_PointerList::Node* node = m_document.GetCatalog().GetSelection().GetHead(); node != nullptr; node = node->next)
		if (lock)
			ItemOf(node)->SetLocked(1);
		else
			ItemOf(node)->ClearLocked();
	m_document.SetModifiedFlag(true);
}

bool ObjectPanelModel::ToggleIdentifyLocked()
{
	uint8_t& shown = m_document.GetSettings().showLockedItems;
	shown = shown != 0 ? 0 : 1;
	return shown != 0;
}

bool ObjectPanelModel::IsIdentifyingLocked() const
{
	return m_document.GetSettings().showLockedItems != 0;
}

bool ObjectPanelModel::IsJoinEnabled() const
{
	const L_PointerList& selection = m_document.GetCatalog().GetSelection();
	if (selection.GetCount() != 1)
		return false;
	const CWorldItem* item = ItemOf(selection.GetHead());
	if (item->GetKind() != int32_t(PlaceableObject))
		return false;
	const CPlaceableType* type = static_cast<const CMapObject*>(item)->GetType();
	return type != nullptr && type->joinable != 0;
}
