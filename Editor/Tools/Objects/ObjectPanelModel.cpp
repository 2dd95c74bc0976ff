/*
 * Holds the logic behind the object panel: choosing a type to place, rolling its random variant,
 * angles and scale, editing the selection's modes and locks, and building the trees of available
 * and placed items. Most state lives in the document's catalogue (current kind, type index,
 * current item, selection), so the methods read it afresh instead of caching it. ChooseType sets
 * up the current item; after each placement OnItemPlaced selects what was placed and then calls
 * AfterPlacement to roll values for the next one. The tree methods return plain copied rows that
 * refer to items by id and to types by number, never by pointer.
 */
#include "ObjectPanelModel.h"

#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_ModelDefinition.h"
#include "L_ModelDefinitionRecords.h"
#include "L_ModelInstance.h"
#include "L_Random.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"
#include "ObjectTool.h"
#include "UpdateHints.h"
#include "ViewCamera.h"

#include <algorithm>
#include <strings.h>
#include <unordered_map>

namespace
{
constexpr uint32_t ViewFamily = 1;
constexpr int32_t HintOptionsChanged = 11;

// A range test, so it relies on the unit, building and object kinds being consecutive, with units
// first and objects last.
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

// GetTypeRecord is not callable on a const catalogue, hence the cast. The result follows the
// catalogue's current kind and index, and callers test it for null.
const CPlaceableType* ObjectPanelModel::ChosenType() const
{
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	return const_cast<CPlaceableCatalog&>(catalog).GetTypeRecord(catalog.currentKind, catalog.currentTypeIndex);
}

// Returns false only when there is still no world after offering to create one; the catalogue is
// then untouched. Otherwise the choice is recorded, and for units, buildings and objects the
// random options restart from the type's defaults before the first roll.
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
	catalog.currentKind = kind;
	catalog.currentTypeIndex = typeIndex;
	if (!IsMapObjectKind(kind))
		return true;
	if (const CPlaceableType* type = ChosenType())
	{
		randomRotation = type->randomRotationByDefault != 0;
		randomScale = type->randomScaleByDefault != 0;
	}
	randomVariant = true;
	CWorldItem* current = catalog.GetCurrentItem();
	// Variants shown by the panel start at 1. An item reporting 0 or less is shown as 1 and is
	// then set to 1 as well, so the panel and the item agree.
	catalog.modelVariant = current != nullptr && current->GetVariant() > 0 ? current->GetVariant() : 1;
	if (current != nullptr && current->GetVariant() <= 0)
		current->SetVariant(1);
	// Rolled last, because both rolls test the random flags set above and write to the item
	// SetCurrentType left current.
	RollRotation();
	RollScale();
	return true;
}

bool ObjectPanelModel::VariantControlsEnabled() const
{
	const CWorldItem* current = m_document.GetCatalog().GetCurrentItem();
	return current != nullptr && current->GetKind() == int32_t(PlaceableObject);
}

// Effects and decals use one fixed zoom. For map objects the zoom grows with the length of the box
// extent at the model's preview point; 0 means there is no current item, model or preview point to
// measure.
float ObjectPanelModel::PreviewZoom() const
{
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	if (!IsMapObjectKind(catalog.currentKind))
		return PreviewEffectZoom;
	const CWorldItem* current = catalog.GetCurrentItem();
	const L_ModelInstance* model = current != nullptr ? current->GetModelInstance() : nullptr;
	L_AttachmentPoint point;
	if (model == nullptr || !model->UpdateAttachmentPoint(L_ModelDefinition::PreviewPoint, 0, point, false, false))
		return 0.0f;
	return PreviewModelZoomFactor * point.box.extent.Length();
}

void ObjectPanelModel::RandomAngles(CWedDoc& document, const CPlaceableType& type, float angles[3])
{
	for (int32_t axis = 0; axis < 3; ++axis)
	{
		// The type's value is a reach to either side: 30 gives an angle from -30 to 30, and 0 or
		// less gives exactly 0. The cap at 180 also keeps the angle inside the range
		// SnapQuarterTurn handles.
		const float reach = std::min(type.randomRotation[axis], 180.0f);
		angles[axis] = reach > 0.0f ? document.GetRandom().RangeFloat(-reach, reach) : 0.0f;
	}
	// Only the third angle is snapped, so a rolled 100 becomes 90; the other two keep their random
	// values.
	if (type.snapToGrid != 0)
		angles[2] = SnapQuarterTurn(angles[2]);
}

void ObjectPanelModel::RandomScale(CWedDoc& document, const CPlaceableType& type, float scale[3])
{
	L_Random& random = document.GetRandom();
	if (type.keepRatio != 0)
	{
		// One factor serves all three axes, so it is drawn from the range they share: the largest
		// lower bound to the smallest upper bound. Lower bounds 0.8, 0.9, 0.7 and upper bounds
		// 1.2, 1.1, 1.3 give a factor from 0.9 to 1.1.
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
	// The item's own kind is tested as well as the chosen type, because ChooseType can leave an
	// earlier item current when the new type has no model.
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
	if (!IsMapObjectKind(catalog.currentKind))
		return;
	if (randomVariant)
	{
		// Choosing the same type again may change the variant, so it is read back into the
		// catalogue for the panel. The rolls follow, so that they apply to whichever item is
		// current afterwards.
		catalog.SetCurrentType(catalog.currentKind, catalog.currentTypeIndex, -1);
		if (const CWorldItem* current = catalog.GetCurrentItem())
			catalog.modelVariant = current->GetVariant() > 0 ? current->GetVariant() : 1;
	}
	RollRotation();
	RollScale();
}

// Returns whether the variant really changed, found by comparing the catalogue's number before and
// after. The views get a hint only in that case.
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
	// Entering mode 0 moves the head of the selection to the terrain height under it at once;
	// items further down the selection keep their heights. With nothing selected or no created
	// terrain, only the mode changes.
	if (catalog.translationMode == 0 && !catalog.GetSelection().IsEmpty() && terrain != nullptr && terrain->IsCreated())
	{
		CWorldItem* first = ItemOf(catalog.GetSelection().GetHead());
		L_Vector position;
		first->GetPosition(position);
		position.z = terrain->GetHeightAt(position.x, position.y);
		first->SetPosition(position);
		catalog.RefreshPropertiesBar();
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

// Compares every item with the first and stops at the first difference. An empty selection counts
// as Unlocked.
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
	// The whole selection ends in one state: with one of three items locked the box shows Mixed,
	// and a click unlocks that one.
	const L_PointerList& selection = m_document.GetCatalog().GetSelection();
	for (const L_PointerList::Node* node = selection.GetHead(); node != nullptr; node = node->next)
		if (lock)
			ItemOf(node)->SetLocked(1);
		else
			ItemOf(node)->ClearLocked();
	// Alt+X with nothing selected changes nothing a save writes.
	if (selection.IsEmpty())
		return;
	m_document.SetModifiedFlag(true);
	m_document.GetCatalog().RefreshPropertiesBar(); // its "Lock Position"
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
	// This test must stay ahead of the cast below, which is valid only for map objects.
	if (item->GetKind() != int32_t(PlaceableObject))
		return false;
	const CPlaceableType* type = static_cast<const CMapObject*>(item)->GetType();
	return type != nullptr && type->joinable != 0;
}

namespace
{
// Indexed by kind number, so the order must match the kind values; the display order is set
// separately by PanelKindOrder.
const char* const KindNames[CPlaceableCatalog::KindCount] = {"Units", "Buildings", "Objects", "Effects", "Decals"};
// The order of the roots and kind nodes in both trees.
constexpr int32_t PanelKindOrder[CPlaceableCatalog::KindCount] = {PlaceableBuilding, PlaceableObject, PlaceableUnit, PlaceableEffect, PlaceableDecal};

// A kind node's text: "Units (3)".
L_String KindText(int32_t kind, uint32_t count)
{
	return L_String("%s (%u)", KindNames[kind], count);
}

bool IsHiddenHierarchy(const L_String& name)
{
	return strcasecmp(name.GetNarrow(), "Unique Objects") == 0 || strcasecmp(name.GetNarrow(), "Unique Static Structures") == 0;
}

// The hierarchy records of a unit or building kind under root: top records first, then the
// children of each listed record in list order. Answers the node index of each record by row id.
std::unordered_map<int32_t, int32_t> AddHierarchy(std::vector<ObjectPanelModel::AvailableNode>& nodes, const CPlaceableTypeTable& types,
	int32_t root, int32_t kind)
{
	const CIdIndexedTable<CTypeHierarchyNode>& hierarchy = types.GetHierarchy();
	std::unordered_map<int32_t, int32_t> placed;
	std::vector<int32_t> listed;
	for (uint32_t row = 0; row < hierarchy.GetRowCount(); ++row)
	{
		const CTypeHierarchyNode& record = hierarchy.GetRow(row);
		// A negative parent marks a top record. Hidden records are left out of the map too, which
		// lets GetAvailableTree detect types beneath them.
		if (record.parent >= 0 || (kind == int32_t(PlaceableObject) && IsHiddenHierarchy(record.name)))
			continue;
		placed[int32_t(hierarchy.GetRowId(row))] = int32_t(nodes.size());
		listed.push_back(int32_t(hierarchy.GetRowId(row)));
		nodes.push_back({record.name, root, kind, -1});
	}
	// Objects list their top records only.
	for (size_t next = 0; kind != PlaceableObject && next < listed.size(); ++next)
		for (uint32_t row = 0; row < hierarchy.GetRowCount(); ++row)
		{
			const int32_t id = int32_t(hierarchy.GetRowId(row));
			// The list grows while it is being walked, which is why it is indexed rather than
			// iterated. With record 2 under 1 and 3 under 2, it goes from 1 to 1, 2 and then 1, 2,
			// 3. The count test stops an id being listed twice.
			if (hierarchy.GetRow(row).parent != listed[next] || placed.count(id) != 0)
				continue;
			placed[id] = int32_t(nodes.size());
			listed.push_back(id);
			nodes.push_back({hierarchy.GetRow(row).name, placed[listed[next]], kind, -1});
		}
	return placed;
}
} // namespace

// Builds one flat list in which a node's parent is an index into the same list, -1 for the roots.
// Parents are added before their children, so the tree can be filled in a single pass. The last
// value is the type's number, -1 for roots and hierarchy records.
std::vector<ObjectPanelModel::AvailableNode> ObjectPanelModel::GetAvailableTree() const
{
	std::vector<AvailableNode> nodes;
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	for (const int32_t kind : PanelKindOrder)
	{
		const int32_t root = int32_t(nodes.size());
		nodes.push_back({L_String(KindNames[kind]), -1, kind, -1});
		if (IsMapObjectKind(kind))
		{
			const CPlaceableTypeTable& types = catalog.GetMapObjectList(kind)->GetTypes();
			const std::unordered_map<int32_t, int32_t> placed = AddHierarchy(nodes, types, root, kind);
			const CIdIndexedTable<CTypeHierarchyNode>& hierarchy = types.GetHierarchy();
			const CIdIndexedTable<CPlaceableType>& records = types.GetRecords();
			for (uint32_t row = 0; row < records.GetRowCount(); ++row)
			{
				const CPlaceableType& type = records.GetRow(row);
				if (kind == int32_t(PlaceableObject) && type.editorPlaceableFinal == 0)
					continue;
				// The nearest listed record up the type's chain; none under a hidden one.
				int32_t parent = root;
				bool hidden = false;
				int32_t position = type.hierarchyPosition;
				// The depth limit ends the walk even if the parent links form a loop; the type
				// then stays under the kind's root. For objects only top records are listed, so a
				// type two levels down climbs to its top record.
				for (uint32_t depth = 0; position >= 0 && depth <= hierarchy.GetRowCount(); ++depth)
				{
					if (const auto found = placed.find(position); found != placed.end())
					{
						parent = found->second;
						break;
					}
					const CTypeHierarchyNode* record = hierarchy.Find(uint32_t(position));
					if (record == nullptr)
						break;
					if (kind == int32_t(PlaceableObject) && IsHiddenHierarchy(record->name))
					{
						hidden = true;
						break;
					}
					position = record->parent;
				}
				if (hidden)
					continue;
				// The row id is stored, not the row position, since the two can differ.
				nodes.push_back({type.name, parent, kind, int32_t(records.GetRowId(row))});
			}
		}
		else if (kind == int32_t(PlaceableEffect))
		{
			const CEffectTypeList& effects = catalog.GetEffects();
			for (uint32_t index = 0; index < effects.GetTypeCount(); ++index)
				if (const CEffectType* type = effects.GetType(index); type != nullptr && type->present != 0 && type->editorPlaceable != 0)
					nodes.push_back({type->name, root, kind, int32_t(index)});
		}
		else
		{
			const CDecalTypeList& decals = catalog.GetDecals();
			for (uint32_t index = 0; index < decals.GetTypeCount(); ++index)
				if (const CDecalType* type = decals.GetType(index); type != nullptr && type->present != 0 && type->editorPlaceable)
					nodes.push_back({type->name, root, kind, int32_t(index)});
		}
	}
	return nodes;
}

std::vector<ObjectPanelModel::UsedKind> ObjectPanelModel::GetUsedTree() const
{
	std::vector<UsedKind> kinds;
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	for (const int32_t kind : PanelKindOrder)
	{
		// This reference is good only until the next emplace_back, so it must not be kept beyond
		// one pass. A kind without items still gets its entry, with a count of 0.
		UsedKind& used = kinds.emplace_back();
		used.kind = kind;
		if (const L_PointerList* list = catalog.GetItemList(kind))
			for (const L_PointerList::Node* node = list->GetHead(); node != nullptr; node = node->next)
			{
				const CWorldItem* item = ItemOf(node);
				L_String name;
				item->GetName(name);
				used.items.push_back({name, item->GetId(), item->IsSelected()});
			}
		// Sorted by name without regard to case. Items with equal names come in no fixed order, so
		// rows have to be told apart by id.
		std::sort(used.items.begin(), used.items.end(),
			[](const UsedItem& a, const UsedItem& b)
			{ return strcasecmp(a.name.GetNarrow(), b.name.GetNarrow()) < 0; });
		used.text = KindText(kind, uint32_t(used.items.size()));
	}
	return kinds;
}

// The row is filled in before AfterPlacement, which may change the catalogue's current item. If
// nothing was created the selection is still cleared and the row keeps its default values.
ObjectPanelModel::PlacedRow ObjectPanelModel::OnItemPlaced()
{
	PlacedRow row;
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	CWorldItem* placed = catalog.GetLastCreatedItem();
	// The tree selects the new row alone, and the world follows the tree.
	catalog.ClearSelection();
	if (placed != nullptr)
	{
		catalog.SelectItem(placed);
		row.kind = placed->GetKind();
		const L_PointerList* list = catalog.GetItemList(row.kind);
		row.kindText = KindText(row.kind, list != nullptr ? list->GetCount() : 0);
		placed->GetName(row.item.name);
		row.item.id = placed->GetId();
		row.item.selected = true;
	}
	AfterPlacement();
	return row;
}

void ObjectPanelModel::SelectPlacedItem(uint32_t id, bool selected)
{
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	CWorldItem* item = catalog.FindItem(id);
	// An unknown id or an item already in the wanted state is ignored, so repeated calls do not
	// refresh the properties bar.
	if (item == nullptr || item->IsSelected() == selected)
		return;
	if (selected)
		catalog.SelectItem(item);
	else
		catalog.DeselectItem(item);
	catalog.RefreshPropertiesBar();
}

// Moves the camera and its target by the same amount, keeping the viewing direction and distance.
// The target is the ground under the item, not the item's own height. Returns false without moving
// when the item or a created terrain is lacking.
bool ObjectPanelModel::LookAtItem(uint32_t id, ViewCamera& camera) const
{
	const CWorldItem* item = m_document.GetCatalog().FindItem(id);
	const L_Terrain* terrain = m_document.GetWorld().GetTerrain();
	if (item == nullptr || terrain == nullptr || !terrain->IsCreated())
		return false;
	L_Vector at;
	item->GetPosition(at);
	L_Camera& record = camera.Get();
	const L_Vector target(at.x, at.y, terrain->GetHeightAt(at.x, at.y));
	// Taken before the record is overwritten. A camera at (10, 10, 50) looking at (10, 30, 0) has
	// offset (0, -20, 50); for an item at (100, 200) on ground of height 5 it moves to (100, 180,
	// 55).
	const L_Vector offset(record.position.x - record.target.x, record.position.y - record.target.y, record.position.z - record.target.z);
	record.position = L_Vector(target.x + offset.x, target.y + offset.y, target.z + offset.z);
	record.target = target;
	camera.Apply(false);
	camera.NotifyCameraMoved();
	return true;
}
