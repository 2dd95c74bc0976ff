/*
 * Joins five item lists (units, buildings, objects, effects and decals) into one catalogue: a call
 * that names a kind is routed through ListOfKind to that kind's list, and a call for the whole
 * document walks the lists in turn. The state that spans the lists lives here: the selection in
 * ascending id, the highlighted item, the last created item and the current item that is about to
 * be placed. Those are bare pointers into the lists, or to a preview, so they are cleared before
 * the items they point at go. Rubber band results come back from the lists through ApplyBand and
 * are merged into the selection in one pass. Load has to run before placing, because previews need
 * the document it binds.
 */
#include "CPlaceableCatalog.h"

#include "CDocumentTables.h"
#include "CEditorSettings.h"
#include "CHitRanking.h"
#include "CModelList.h"
#include "DocumentStrings.h"
#include "ItemHost.h"
#include "ItemListById.h"
#include "L_Matrix.h"
#include "L_ModelDefinition.h"
#include "L_ModelInstance.h"
#include "L_PartColours.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "PlatformTime.h"

#include <algorithm>

namespace
{
// Compares ids and nothing else, so two entries of equal id count as equivalent and the stable
// sorts and merges below keep them in the order they arrived.
bool BandById(const CBandItem& a, const CBandItem& b)
{
	return a.id < b.id;
}

// The animation state a preview plays, by the model definition's class.
int32_t PreviewAnimationState(int32_t modelClass)
{
	switch (modelClass)
	{
	case 1:
		return 35;
	case 3:
		return 27;
	default:
		return 0;
	}
}

// The range test relies on the unit, building and object kinds being consecutive. The casts to
// CMapObjectTypeList elsewhere rest on it, so a new kind placed between them would have to be a
// map object kind too. A kind of -1 fails.
bool IsMapObjectKind(int32_t kind)
{
	return kind >= int32_t(PlaceableUnit) && kind <= int32_t(PlaceableObject);
}
} // namespace

// The three map object lists receive the catalogue while members declared after them, the
// selection among them, are not constructed yet, so their constructors must not call back into it.
CPlaceableCatalog::CPlaceableCatalog() : m_units(*this), m_buildings(*this), m_objects(*this)
{
	// The rubber bands of every kind file into one selection.
	m_effects.SetSelection(this);
	m_decals.SetSelection(this);
}

CPlaceableCatalog::~CPlaceableCatalog()
{
	// Unload leaves no current item when it does its work. The release after it matters when
	// Unload returned early because nothing was loaded.
	Unload();
	ReleaseCurrentItem(true);
}

bool CPlaceableCatalog::Load(ItemHost* document)
{
	// Bound before the loaded check, so a second Load changes the document pointer but leaves the
	// lists as they were first read.
	m_document = document;
	if (m_loaded != 0)
		return true;
	m_currentItem = m_highlightedItem = m_lastCreatedItem = nullptr;
	ResetToolSettings();
	m_loaded = 1;
	// A list that read nothing leaves the catalogue loaded: its kind simply offers no types.
	m_units.Load(document);
	m_buildings.Load(document);
	m_objects.Load(document);
	m_effects.Load(document);
	m_decals.Load(document);
	return true;
}

bool CPlaceableCatalog::Unload()
{
	if (m_loaded == 0)
		return false;
	// The items go while the lists are still up, and this call also clears the selection and the
	// item pointers before anything is shut down.
	DeleteAllItems();
	m_units.Shutdown();
	m_buildings.Shutdown();
	m_objects.Shutdown();
	m_effects.Shutdown();
	m_decals.Shutdown();
	m_loaded = 0;
	return true;
}

void CPlaceableCatalog::DeleteAllItems()
{
	m_lastCreatedItem = nullptr;
	// The effect list deletes its preview with its items; the decal list keeps its own.
	ReleaseCurrentItem(false);
	// The items go: nothing may keep pointing at one.
	m_highlightedItem = nullptr;
	// Empties the selection without clearing the items' selected flags, as ClearSelection would,
	// because the items themselves are deleted just below.
	m_selection.ReleaseAll();
	ResetToolSettings();
	m_units.DeleteAllItems();
	m_buildings.DeleteAllItems();
	m_objects.DeleteAllItems();
	m_effects.DeleteAllItems();
	m_decals.DeleteAllItems();
}

CPlaceableList* CPlaceableCatalog::ListOfKind(int32_t kind)
{
	return const_cast<CPlaceableList*>(static_cast<const CPlaceableCatalog*>(this)->ListOfKind(kind));
}

const CPlaceableList* CPlaceableCatalog::ListOfKind(int32_t kind) const
{
	switch (kind)
	{
	case PlaceableUnit:
		return &m_units;
	case PlaceableBuilding:
		return &m_buildings;
	case PlaceableObject:
		return &m_objects;
	case PlaceableEffect:
		return &m_effects;
	case PlaceableDecal:
		return &m_decals;
	default:
		return nullptr;
	}
}

CMapObjectTypeList* CPlaceableCatalog::GetMapObjectList(int32_t kind)
{
	// The kind is tested first because the downcast is valid for the first three lists and not for
	// those of effects and decals.
	return IsMapObjectKind(kind) ? static_cast<CMapObjectTypeList*>(ListOfKind(kind)) : nullptr;
}

L_PointerList* CPlaceableCatalog::GetItemList(int32_t kind)
{
	CPlaceableList* list = ListOfKind(kind);
	return list != nullptr ? &list->GetAllItems() : nullptr;
}

void CPlaceableCatalog::ReleaseCurrentItem(bool givePreviewsBack)
{
	if (m_currentItem == nullptr)
		return;
	// A map object preview was made with new in SetCurrentMapObject and is in no list, so it is
	// deleted whatever the flag says. An effect or decal preview belongs to its list and goes back
	// through that list's DeletePreview.
	if (IsMapObjectKind(m_currentItem->GetKind()))
		delete m_currentItem;
	else if (givePreviewsBack && m_currentItem == m_effects.GetPreview())
		m_effects.DeletePreview();
	else if (givePreviewsBack && m_currentItem == m_decals.GetPreview())
		m_decals.DeletePreview();
	// Without givePreviewsBack an effect or decal preview stays with its list and is merely no
	// longer pointed at from here.
	m_currentItem = nullptr;
}

void CPlaceableCatalog::ForgetItem(const CWorldItem* item)
{
	// Clears the highlighted and last created pointers, and nothing else: the selection node is a
	// separate matter, which DeleteItem handles itself.
	if (m_highlightedItem == item)
		m_highlightedItem = nullptr;
	if (m_lastCreatedItem == item)
		m_lastCreatedItem = nullptr;
}

void CPlaceableCatalog::UpdateVisibleItems()
{
	for (int32_t kind = 0; kind < KindCount; ++kind)
		if (CPlaceableList* list = ListOfKind(kind))
			list->UpdateVisibleItems();
}

void CPlaceableCatalog::DrawCurrentItem()
{
	if (m_document == nullptr)
		return;
	const CEditorSettings& settings = m_document->GetSettings();
	if (settings.showObjectModels != 0)
	{
		const bool placing = m_document->GetToolMode() == ItemHost::ToolModeObjects && m_document->GetEditSubMode() == ItemHost::SubModePlace;
		if (m_currentItem != nullptr && placing)
		{
			// A decal and a map object each have a branch below; an effect preview matches neither
			// and is not drawn here.
			const int32_t kind = m_currentItem->GetKind();
			if (kind == PlaceableDecal)
			{
				m_currentItem->UpdateVisibility();
				m_currentItem->DrawHandle(m_document, false);
			}
			else if (kind != PlaceableEffect)
			{
				L_ModelInstance* instance = m_currentItem->GetModelInstance();
				// Read before the alpha is changed and written back after the draw, so that
				// PlacingOpacity holds for this one draw and the model keeps the opacity it had.
				const float opacity = instance != nullptr ? GetModelOpacity(*instance) : 1.0f;
				if (instance != nullptr)
					instance->SetAlpha(PlacingOpacity, true);
				m_currentItem->DrawHandle(m_document, false);
				if (instance != nullptr)
					instance->SetAlpha(opacity, true);
			}
		}
		m_units.DrawItemHandles();
		m_buildings.DrawItemHandles();
		m_objects.DrawItemHandles();
	}
	if (settings.showEffects != 0)
		m_effects.DrawItemHandles();
}

CWorldItem* CPlaceableCatalog::UpdateHighlight(const L_Vector& origin, const L_Vector& direction, const L_Vector& cameraPosition)
{
	// Each list's own pick, then the same rule across the lists (CHitRanking).
	CHitRanking ranking;
	for (int32_t kind = 0; kind < KindCount; ++kind)
		if (CWorldItem* hit = ListOfKind(kind)->UpdateHighlight(origin, direction, cameraPosition))
			ranking.Offer(hit, hit->GetHit(origin, direction, cameraPosition));
	// Null when no list had a hit; the loop below then puts out whatever a list still holds as
	// highlighted.
	m_highlightedItem = ranking.GetWinner();
	// Each list has lit its own pick without knowing of the others, so up to five items may be lit
	// at this point. All but the overall winner are put out.
	for (int32_t kind = 0; kind < KindCount; ++kind)
		if (CWorldItem* hit = ListOfKind(kind)->GetHighlightedItem(); hit != nullptr && hit != m_highlightedItem)
			hit->SetHighlighted(0);
	return m_highlightedItem;
}

void CPlaceableCatalog::ResetGroupGuards()
{
	m_units.ResetGroupGuards();
	m_buildings.ResetGroupGuards();
	m_objects.ResetGroupGuards();
}

bool CPlaceableCatalog::PickItem(bool toggle, bool add)
{
	// A pending row edit ends before the selection changes, while the items it was opened for are
	// still the selected ones. This happens even when both flags are set and nothing is picked.
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
	if (toggle && add)
		return false;
	// A plain click on a selected item keeps a multiple selection, so that it can be dragged.
	if (!toggle && !add && (m_highlightedItem == nullptr || !m_highlightedItem->IsSelected()))
		ClearSelection();
	// A plain click that hits nothing has just emptied the selection, and the bar has to show
	// that. With toggle or add the selection is unchanged and is shown again.
	if (m_highlightedItem == nullptr)
	{
		ShowSelectionInPropertiesBar();
		return false;
	}
	// Toggle on an item that is not selected falls to the other branch and adds it, keeping the
	// rest.
	if (toggle && m_highlightedItem->IsSelected())
		DeselectItem(m_highlightedItem);
	else
		SelectItem(m_highlightedItem);
	return true;
}

void CPlaceableCatalog::SelectInVolume(const L_ScreenRect& rectangle, bool add, bool toggle)
{
	if (add && toggle)
		return;
	// While this is set, the ApplyBand calls the lists make land in the two band vectors. It has
	// to be reset after the last list, or later bands would be gathered and never reach the
	// selection.
	m_gatheringBand = true;
	m_bandSelected.clear();
	m_bandDeselected.clear();
	m_units.SelectInVolume(rectangle, add);
	m_buildings.SelectInVolume(rectangle, add);
	m_objects.SelectInVolume(rectangle, add);
	m_effects.SelectInVolume(rectangle, add);
	m_decals.SelectInVolume(rectangle, add);
	m_gatheringBand = false;
	MergeBand(m_bandSelected, m_bandDeselected);
}

void CPlaceableCatalog::ClearSelection()
{
	// The flags are cleared first because the walk needs the nodes that ReleaseAll takes away.
	for (const L_PointerList::Node* node = m_selection.GetHead(); node != nullptr; node = node->next)
		ItemOfNode(node)->SetSelected(0);
	m_selection.ReleaseAll();
}

void CPlaceableCatalog::SelectItem(CWorldItem* item)
{
	L_PointerList::Node* node = nullptr;
	// An item found in the selection already is left alone, so selecting it twice does not file a
	// second node.
	if (item == nullptr || FindItemNodeById(m_selection, *item, node, true))
		return;
	item->SetSelected(1);
	InsertItemById(item, m_selection, true);
}

void CPlaceableCatalog::DeselectItem(CWorldItem* item)
{
	L_PointerList::Node* node = nullptr;
	// The search also fills in node, which is what RemoveNode needs below; an item that is not
	// selected is left untouched.
	if (item == nullptr || !FindItemNodeById(m_selection, *item, node, true))
		return;
	item->SetSelected(0);
	m_selection.RemoveNode(node);
}

void CPlaceableCatalog::ApplyBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected)
{
	// Outside SelectInVolume there is no later merge to wait for, so the band goes straight into
	// the selection.
	if (!m_gatheringBand)
	{
		MergeBand(selected, deselected);
		return;
	}
	// Ids are unique, so the lists' order between one another does not matter; each list's
	// run is merged in behind the others' (equal ids keep the lists' order).
	const auto gather = [](std::vector<CBandItem>& from, std::vector<CBandItem>& into)
	{
		if (from.empty())
			return;
		// The start of the new run is kept as a count, not an iterator, because the insert may
		// reallocate the vector and invalidate iterators into it.
		const size_t before = into.size();
		into.insert(into.end(), from.begin(), from.end());
		const auto run = into.begin() + std::ptrdiff_t(before);
		if (!std::is_sorted(run, into.end(), BandById))
			std::stable_sort(run, into.end(), BandById);
		// Merges only when the run starts below the last id gathered before it. With 2, 5, 9
		// gathered, a run of 4, 7 starts below 9 and is merged to 2, 4, 5, 7, 9; a run of 10, 12
		// is in place already. The run is not empty here, so reading its first entry is valid.
		if (before != 0 && BandById(*run, *(run - 1)))
			std::inplace_merge(into.begin(), run, into.end(), BandById);
	};
	gather(selected, m_bandSelected);
	gather(deselected, m_bandDeselected);
}

void CPlaceableCatalog::MergeBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected)
{
	// The selection is in ascending id, and so are both lists once sorted (the visible lists
	// they come from mostly are already): each is merged in with one walk, where filing the
	// items one by one would search the selection for each. A node holding the very item
	// needs no look at the item's id, which is mostly the case tick after tick.
	if (!std::is_sorted(deselected.begin(), deselected.end(), BandById))
		std::sort(deselected.begin(), deselected.end(), BandById);
	// True while the walk has to go on: the node's id is still below the band's. It stops at the
	// first node of an equal or higher id, or at the end of the selection.
	const auto before = [](const L_PointerList::Node* node, const CBandItem& band)
	{ return node != nullptr && ItemOfNode(node) != band.item && ItemOfNode(node)->GetId() < band.id; };
	const auto holds = [](const L_PointerList::Node* node, const CBandItem& band)
	{ return node != nullptr && (ItemOfNode(node) == band.item || ItemOfNode(node)->GetId() == band.id); };
	// Both sequences ascend, so node never has to go back. With 3, 5, 8 selected and 5, 8 to
	// deselect, the walk passes 3, removes 5, stands on 8 and removes that too.
	L_PointerList::Node* node = m_selection.GetHead();
	for (const CBandItem& band : deselected)
	{
		while (before(node, band))
			node = node->next;
		if (holds(node, band))
		{
			// The next node is read before RemoveNode, since the removed node cannot be used to go
			// on. Just the node goes; the item's selected flag is not changed here, unlike in
			// DeselectItem.
			L_PointerList::Node* next = node->next;
			m_selection.RemoveNode(node);
			node = next;
		}
	}
	if (!std::is_sorted(selected.begin(), selected.end(), BandById))
		std::stable_sort(selected.begin(), selected.end(), BandById);
	// The second walk starts again from the head, over the selection as the removals left it.
	// Because removals come first, an id that is in both lists ends up selected.
	node = m_selection.GetHead();
	// Tells whether there holds a real id yet. Without it an item of id 0 would match the starting
	// value and be skipped.
	bool any = false;
	uint32_t there = 0; // the id last met or filed: an item of it is in the selection now
	for (const CBandItem& band : selected)
	{
		// Repeated ids are caught here because the walk may have stepped past the node of this id
		// already; holds would then fail and the item would be filed twice.
		if (any && there == band.id)
			continue;
		while (before(node, band))
			node = node->next;
		any = true;
		there = band.id;
		if (holds(node, band))
		{
			node = node->next;
			continue;
		}
		band.item->SetSelected(1);
		// The node stays where it is after the insert. With 3, 8 selected and 5, 6 to add, the
		// walk stops at 8, 5 goes in before it, and 6 then goes between 5 and 8.
		m_selection.InsertBefore(band.item, node);
	}
}

CWorldItem* CPlaceableCatalog::FindItem(uint32_t id) const
{
	// The first list to find the id answers, so this order would matter only if two lists held the
	// same id.
	constexpr int32_t Order[] = {PlaceableObject, PlaceableUnit, PlaceableBuilding, PlaceableEffect, PlaceableDecal};
	for (int32_t kind : Order)
		if (CWorldItem* item = FindItemOfKind(id, kind))
			return item;
	return nullptr;
}

CWorldItem* CPlaceableCatalog::FindItemOfKind(uint32_t id, int32_t kind) const
{
	const CPlaceableList* list = ListOfKind(kind);
	return id != CWorldItem::NoId && list != nullptr ? list->FindItem(id) : nullptr;
}

CMapObject* CPlaceableCatalog::FindObjectById(uint32_t id) const
{
	return static_cast<CMapObject*>(FindItemOfKind(id, PlaceableObject));
}

CWorldItem* CPlaceableCatalog::RemoveItem(uint32_t id)
{
	for (int32_t kind = 0; kind < KindCount; ++kind)
		if (CPlaceableList* list = ListOfKind(kind))
			if (CWorldItem* item = list->RemoveItem(id))
			{
				// The caller may delete the item once it has it, so the catalogue must not keep
				// pointing at it.
				ForgetItem(item);
				return item;
			}
	return nullptr;
}

CWorldItem* CPlaceableCatalog::CreateItem(int32_t kind, int32_t typeIndex, uint32_t id, int32_t variant, int32_t modelId)
{
	if (typeIndex == -1)
		return nullptr;
	// A map object is returned straight from its list, so the recording of the last created item
	// below is reached for effects and decals only.
	if (CMapObjectTypeList* list = GetMapObjectList(kind))
		return list->CreateMapObject(typeIndex, id, variant, modelId);
	CWorldItem* item = nullptr;
	if (kind == PlaceableEffect)
		item = m_effects.CreateItem(typeIndex, id);
	else if (kind == PlaceableDecal)
		item = m_decals.CreateItem(typeIndex, id);
	if (item != nullptr)
		m_lastCreatedItem = item;
	return item;
}

void CPlaceableCatalog::DeleteItem(CWorldItem* item)
{
	if (item == nullptr)
		return;
	CPlaceableList* list = ListOfKind(item->GetKind());
	if (list == nullptr)
		return;
	// The selection node and the item pointers go before the list deletes the item, because the
	// search below still reads the item and no pointer may outlive it.
	L_PointerList::Node* node = nullptr;
	if (FindItemNodeById(m_selection, *item, node, true))
		m_selection.RemoveNode(node);
	ForgetItem(item);
	list->DeleteItem(item);
}

void CPlaceableCatalog::AddItem(CWorldItem* item)
{
	if (item == nullptr)
		return;
	if (CMapObjectTypeList* objects = GetMapObjectList(item->GetKind()))
		objects->AddMapObject(static_cast<CMapObject*>(item));
	else if (CPlaceableList* list = ListOfKind(item->GetKind()))
		InsertItemById(item, list->GetAllItems(), true);
}

bool CPlaceableCatalog::SetCurrentType(int32_t kind, int32_t typeIndex, int32_t variant)
{
	if (kind == PlaceableEffect || kind == PlaceableDecal)
	{
		// The other list's preview goes back; the list's own SetPreview replaces its previous
		// one, and -1 leaves none.
		if (m_currentItem != nullptr && m_currentItem->GetKind() != kind)
			ReleaseCurrentItem(true);
		m_currentItem = nullptr;
		if (kind == PlaceableEffect)
		{
			m_effects.SetPreview(typeIndex);
			m_currentItem = m_effects.GetPreview();
		}
		else
		{
			m_decals.SetPreview(typeIndex);
			m_currentItem = m_decals.GetPreview();
		}
		return m_currentItem != nullptr;
	}
	// Refused before anything is released, so the current item stays. A failure inside
	// SetCurrentMapObject comes after the release and leaves no current item.
	if (!IsMapObjectKind(kind) || typeIndex == -1)
		return false;
	return SetCurrentMapObject(kind, typeIndex, variant);
}

void CPlaceableCatalog::SetPreviewEffectSystem(L_EffectSystem* system)
{
	const bool chosen = m_currentItem != nullptr && m_currentItem == m_effects.GetPreview();
	// The type index is read before the release, which deletes the preview. The preview is given
	// back before the effect system changes and then made again from this index.
	const int32_t typeIndex = chosen ? m_currentItem->GetTypeIndex() : -1;
	if (chosen)
		ReleaseCurrentItem(true);
	m_effects.SetPreviewEffectSystem(system);
	if (chosen)
		SetCurrentType(PlaceableEffect, typeIndex, 0);
}

bool CPlaceableCatalog::SetCurrentMapObject(int32_t kind, int32_t typeIndex, int32_t variant)
{
	ReleaseCurrentItem(true);
	const CPlaceableType* type = GetTypeRecord(kind, typeIndex);
	if (type == nullptr || m_document == nullptr)
		return false;
	const CIdIndexedTable<ModelEventRecord>& events = m_document->GetTables().GetModelEvents();
	// A modelEvent at or past the table's limit means the type has no event, and its own model is
	// used instead. The error message is for a type that has neither.
	const ModelEventRecord* event = type->modelEvent < events.GetIdLimit() ? &events[type->modelEvent] : nullptr;
	if (event == nullptr && type->model == -1)
	{
		PresentMessage(u"A valid model could not be found for the object you selected.", u"TovaraEditor - Invalid Model",
			MB_ICONERROR);
		return false;
	}

	auto* object = new CMapObject();
	object->SetId(PreviewId);
	object->SetLookup(this);
	object->SetVariant(-1);
	int32_t model = type->model;
	if (event != nullptr)
	{
		// A draw that finds no weights answers model -1 and leaves this at -1; the object is then
		// thrown away by the check on model below.
		int32_t chosen = -1;
		if (variant == -1)
			model = PickModelVariant(*event, chosen);
		else
		{
			chosen = variant;
			model = GetVariantModelId(*event, variant);
		}
		object->SetVariant(chosen);
		object->SetVariantCount(uint32_t(event->resourceCount));
	}
	else
		object->SetVariantCount(1);

	auto* instance = new L_ModelInstance();
	object->SetModelInstance(instance);
	// The sign is tested before the cast, since -1 would turn into a huge unsigned model id.
	if (model < 0 || !instance->Setup(uint32_t(model), &m_document->GetModelList(), 0, nullptr, nullptr))
	{
		delete object;
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return false;
	}
	// The preview shows its class's idle pose, not the default state placed items start with.
	const L_ModelDefinition* definition = instance->GetDefinition();
	// A model without a definition counts as class 0 and plays state 0.
	instance->SetAnimation(PreviewAnimationState(definition != nullptr ? definition->animationSetIdentifier : 0), 0,
		GetTickCount(), false, 0, false, false);
	// An object preview rests at alpha 0 and shows when DrawCurrentItem raises it to
	// PlacingOpacity for its own draw.
	if (kind == PlaceableObject)
	{
		instance->SetAlpha(0.0f, true);
		if (m_document->GetSettings().animateWorld == 0)
			instance->ApplyAnimationState(false);
	}
	object->SetModelId(model);
	object->SetType(type);
	object->UpdateBounds();
	object->SetVisible(1);
	object->SetHighlighted(1);
	object->SetKind(kind);
	object->SetTypeIndex(typeIndex);
	// Set last, so a preview that failed on the way is never the current item.
	m_currentItem = object;
	return true;
}

int32_t CPlaceableCatalog::ModelVariantForDraw(const ModelEventRecord& event, int32_t draw, int32_t& variant)
{
	// Capped at the number of entries a record has room for, so a larger resourceCount cannot run
	// past the weights.
	const int32_t count = std::min<int32_t>(event.resourceCount, int32_t(ModelEventRecord::ResourceCount));
	int32_t sum = 0;
	for (int32_t i = 0; i < count; ++i)
	{
		// With weights 20, 30, 50 and a draw of 45 the sum goes 20, 50 and stops at the second
		// entry, variant 2; a draw of 20 still takes variant 1. An entry of weight 0 adds nothing,
		// so a draw of 1 or more passes it over.
		sum += event.weights[i];
		if (sum >= draw)
		{
			variant = i + 1;
			return GetVariantModelId(event, variant);
		}
	}
	// Reached when the draw is above the sum of the weights; variant keeps the value the caller
	// gave it.
	return -1;
}

int32_t CPlaceableCatalog::PickModelVariant(const ModelEventRecord& event, int32_t& variant)
{
	// The cap must match the one in ModelVariantForDraw: the total is then the sum that method
	// arrives at, and a draw within it finds an entry.
	const int32_t count = std::min<int32_t>(event.resourceCount, int32_t(ModelEventRecord::ResourceCount));
	int32_t total = 0;
	for (int32_t i = 0; i < count; ++i)
		total += event.weights[i];
	// Weights that add up to nothing leave nothing to draw.
	if (total < 1 || m_document == nullptr)
		return -1;
	// The draw starts at 1 because a draw of 0 would be met by the first entry even if its weight
	// were 0.
	return ModelVariantForDraw(event, m_document->GetRandom().RangeInt(1, total), variant);
}

bool CPlaceableCatalog::CheckPlacement(CWorldItem* item)
{
	// With no item there is nothing to overlap, so the check passes.
	if (item == nullptr)
		return true;
	// A list that finds an overlap stops the check: later lists keep their overlap flags.
	return m_units.CheckPlacement(item) && m_buildings.CheckPlacement(item) && m_objects.CheckPlacement(item) &&
		m_decals.CheckPlacement(*item) && m_effects.CheckPlacement(*item);
}

CMapObject* CPlaceableCatalog::FindObjectAt(const CWorldItem* except) const
{
	return m_objects.FindWalkableObject(except);
}

void CPlaceableCatalog::DropItemsToTerrain(const L_Terrain& terrain)
{
	// The form for edited terrain below seats the lists in this same order, objects first, and a
	// change to one has to be made in the other to keep their results equal.
	m_objects.DropItemsToTerrain(terrain);
	m_buildings.DropItemsToTerrain(terrain);
	m_units.DropItemsToTerrain(terrain);
	// The qualified names call the CPlaceableList version directly, whatever the derived lists
	// declare under that name.
	m_effects.CPlaceableList::DropItemsToTerrain(terrain);
	m_decals.CPlaceableList::DropItemsToTerrain(terrain);
}

void CPlaceableCatalog::DropItemsToTerrain(const L_Terrain& terrain, std::span<const TerrainVertexRect> edited)
{
	// A vertex's planes read its own height and those of the next column and row, so a changed
	// height moves the ground of the vertices one before it as well.
	ReseatChanges& changes = m_reseatChanges;
	// The record is kept between calls for its storage, so what the last edit left in it has to be
	// cleared before new rectangles go in.
	changes.planes.clear();
	changes.surfaces.clear();
	changes.decksGathered = false;
	// An empty rectangle, its last column or row below the first, is skipped. Only the first
	// column and row are widened: columns 4 to 6 and rows 0 to 2 become columns 3 to 6 and rows 0
	// to 2, as there is no row before 0.
	for (const TerrainVertexRect& rect : edited)
		if (rect.firstColumn <= rect.lastColumn && rect.firstRow <= rect.lastRow)
			changes.planes.push_back(TerrainVertexRect{rect.firstColumn - (rect.firstColumn > 0 ? 1 : 0),
				rect.firstRow - (rect.firstRow > 0 ? 1 : 0), rect.lastColumn, rect.lastRow});
	// In the whole pass's order, which decides which surfaces the later items find.
	CPlaceableList* lists[] = {&m_objects, &m_buildings, &m_units, &m_effects, &m_decals};
	// A list's position in the array is the number it is asked by below: 0 objects, 1 buildings, 2
	// units, 3 effects, 4 decals. The index is refreshed before vertices are selected, so the
	// ranks found refer to the items as they are now.
	m_reseatIndex.Refresh(lists, terrain);
	m_reseatIndex.SelectVertices(changes.planes);
	m_objects.DropItemsToTerrain(terrain, m_reseatIndex, 0, changes);
	m_buildings.DropItemsToTerrain(terrain, m_reseatIndex, 1, changes);
	m_units.DropItemsToTerrain(terrain, m_reseatIndex, 2, changes);
	for (uint32_t list = 3; list < 5; ++list)
	{
		// Fills ranks with positions in this list's entries, valid for this list alone. Effects
		// and decals are seated on the ground itself, so the edited vertices are all that counts
		// for them.
		m_reseatIndex.FindOnSelectedVertices(list, changes.ranks);
		for (uint32_t rank : changes.ranks)
			CPlaceableList::SeatOnGround(*m_reseatIndex.GetEntries(list)[rank].item, terrain);
	}
}

void CPlaceableCatalog::ResolveGroupMembers(const World& world)
{
	m_objects.ResolveGroupMembers(world);
}

void CPlaceableCatalog::StartAnimations()
{
	// One tick is read for the preview and the three lists, so that they all go on from the same
	// moment.
	const uint32_t tick = GetTickCount();
	if (m_currentItem != nullptr && m_currentItem->GetKind() != PlaceableEffect)
		if (L_ModelInstance* instance = m_currentItem->GetModelInstance())
			instance->RestartAnimation(tick, false);
	m_units.ResumeAnimations(tick);
	m_buildings.ResumeAnimations(tick);
	m_objects.ResumeAnimations(tick);
}

void CPlaceableCatalog::StopAnimations()
{
	if (m_currentItem != nullptr && m_currentItem->GetKind() != PlaceableEffect)
		if (L_ModelInstance* instance = m_currentItem->GetModelInstance())
			instance->PauseAnimation(false);
	m_units.PauseAnimations();
	m_buildings.PauseAnimations();
	m_objects.PauseAnimations();
}

void CPlaceableCatalog::ShowModels(bool show)
{
	// Units stay as they are.
	m_objects.ShowModels(show);
	m_buildings.ShowModels(show);
	ShowCurrentItemModel(show);
}

void CPlaceableCatalog::ShowCurrentItemModel(bool show)
{
	if (m_currentItem != nullptr && IsMapObjectKind(m_currentItem->GetKind()))
		if (L_ModelInstance* instance = m_currentItem->GetModelInstance())
		{
			instance->SetAllPartFlags(true, show);
			instance->SetWorldMatrix(GetTickCount(), L_Matrix(), false);
		}
}

void CPlaceableCatalog::ScaleSelection(float step)
{
	// A decal's type sets no limits; a scale of nothing or less would turn it inside out.
	constexpr float SmallestDecalScale = 0.01f;
	// The axes of each scaling choice, x, y, z.
	constexpr bool ChoiceAxes[AllScalingAxes + 1][3] = {
		{true, false, false},
		{false, true, false},
		{false, false, true},
		{true, true, false},
		{true, false, true},
		{false, true, true},
		{true, true, true},
	};
	// The field is public and indexes the table below, so it is held to 0 to 6; a value of 9
	// scales all axes.
	const int32_t choice = std::clamp(scalingAxes, 0, AllScalingAxes);
	for (L_PointerList::Node* node = m_selection.GetHead(); node != nullptr; node = node->next)
	{
		CWorldItem* item = ItemOfNode(node);
		const int32_t kind = item->GetKind();
		if (kind == PlaceableEffect)
			continue;
		L_Vector scale;
		item->GetScale(scale);
		float* axes[3] = {&scale.x, &scale.y, &scale.z};
		const CPlaceableType* type = kind == PlaceableDecal ? nullptr : GetTypeRecord(kind, item->GetTypeIndex());
		// A decal has no record here, so type is null for it and it takes all three axes whatever
		// the choice.
		const bool all = kind == PlaceableDecal || (type != nullptr && type->keepRatio != 0);
		for (uint32_t axis = 0; axis < 3; ++axis)
		{
			if (!all && !ChoiceAxes[choice][axis])
				continue;
			// The step is added, not multiplied. An axis at 1.0 with a step of -0.25 and a minimum
			// of 0.8 ends at 0.8; a decal's axis at 0.1 with the same step ends at 0.01.
			float value = *axes[axis] + step;
			if (type != nullptr)
				value = std::clamp(value, type->scaleMinimum[axis], type->scaleMaximum[axis]);
			else if (kind == PlaceableDecal)
				value = std::max(value, SmallestDecalScale);
			*axes[axis] = value;
		}
		item->SetScale(scale);
	}
	ShowSelectionInPropertiesBar();
}

void CPlaceableCatalog::ApplyTeamColors()
{
	m_units.ApplyTeamColors();
	m_buildings.ApplyTeamColors();
}

uint32_t CPlaceableCatalog::CountPlayerItems(int32_t kind, int32_t player) const
{
	if (kind == PlaceableUnit)
		return m_units.CountPlayerItems(player);
	if (kind == PlaceableBuilding)
		return m_buildings.CountPlayerItems(player);
	return 0;
}

const CPlaceableType* CPlaceableCatalog::GetTypeRecord(int32_t kind, int32_t typeIndex) const
{
	const CPlaceableList* list = IsMapObjectKind(kind) ? ListOfKind(kind) : nullptr;
	return list != nullptr ? static_cast<const CMapObjectTypeList*>(list)->GetType(typeIndex) : nullptr;
}

const CEffectType* CPlaceableCatalog::GetEffectType(int32_t typeIndex) const
{
	// A negative index, such as the -1 that stands for no choice, is refused before the cast would
	// make it a huge unsigned one.
	return typeIndex < 0 ? nullptr : m_effects.GetType(uint32_t(typeIndex));
}

const CDecalType* CPlaceableCatalog::GetDecalType(int32_t typeIndex) const
{
	return typeIndex < 0 ? nullptr : m_decals.GetType(uint32_t(typeIndex));
}

float CPlaceableCatalog::GetModelOpacity(const L_ModelInstance& instance)
{
	// The cast is there because GetPartColours cannot be called on a const instance; the colours
	// are only read. The first part's alpha stands for the whole model.
	L_PartColours* colours = const_cast<L_ModelInstance&>(instance).GetPartColours(0);
	return instance.GetPartCount() > 0 && colours != nullptr ? colours->diffuse.a : 1.0f;
}

void CPlaceableCatalog::ResetToolSettings()
{
	// The scaling choice is not among the values reset here, so it survives DeleteAllItems and a
	// new Load.
	currentKind = currentTypeIndex = -1;
	translationMode = 0;
	rotationAxis = 2;
	modelVariant = 1;
	lastDeletedKind = -1;
	dragInProgress = false;
	dragTransform = 0;
	m_startTransforms.clear();
}

void CPlaceableCatalog::SetStartAnglesAndScale(const CWorldItem& item)
{
	// Filed by id, not by pointer; a record left from an earlier drag of the same id is
	// overwritten.
	StartAnglesAndScale& start = m_startTransforms[item.GetId()];
	item.GetAngles(start.angles[0], start.angles[1], start.angles[2]);
	item.GetScale(start.scale);
}

void CPlaceableCatalog::GetStartAnglesAndScale(const CWorldItem& item, float angles[3], L_Vector& scale) const
{
	// Looked up with find, since indexing the map would add an empty record for an item that has
	// none.
	const auto found = m_startTransforms.find(item.GetId());
	if (found == m_startTransforms.end())
	{
		item.GetAngles(angles[0], angles[1], angles[2]);
		item.GetScale(scale);
		return;
	}
	for (int32_t axis = 0; axis < 3; ++axis)
		angles[axis] = found->second.angles[axis];
	scale = found->second.scale;
}

void CPlaceableCatalog::RefreshPropertiesBar()
{
	if (m_propertiesBar == nullptr)
		return;
	m_propertiesBar->EndInPlaceEdit();
	ShowSelectionInPropertiesBar();
}

void CPlaceableCatalog::ShowSelectionInPropertiesBar()
{
	// The bar is optional: without a hook the selection methods still do their work and nothing is
	// shown.
	if (m_propertiesBar != nullptr)
		m_propertiesBar->ShowSelection(m_selection, SelectionOwner::Objects);
}
