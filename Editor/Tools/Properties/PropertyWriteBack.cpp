/*
 * Turns one edited property row into a change of the selected objects and a history entry. A
 * public apply method finds its target in the document's current selection, then hands each target
 * to a per-kind helper that converts the text, changes the object and builds an undo action.
 * Record runs that action and files it, and only then may the next target merge into the same
 * entry. Name edits pass the shared name check before anything is touched. Afterwards the page
 * text, the 3D view and the other views are brought up to date, so the calls must stay in that
 * order.
 */
#include "PropertyWriteBack.h"

#include "CCameraPointList.h"
#include "CCameraWaypointItem.h"
#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CLightItem.h"
#include "CLightList.h"
#include "CMapObject.h"
#include "CMarkerItem.h"
#include "CMarkerTypeList.h"
#include "CPlaceableCatalog.h"
#include "CSoundItem.h"
#include "CSoundList.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "DocumentStrings.h"
#include "L_Terrain.h"
#include "LightActions.h"
#include "MarkerActions.h"
#include "MessagePresenter.h"
#include "ObjectActions.h"
#include "ObjectTool.h"
#include "SoundActions.h"
#include "UpdateHints.h"
#include "World.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr char16_t NameInUseText[] =
	u"The scriptname you attempted to use is currently in use by another resource.\n\nPlease try again with a different name.";
constexpr char16_t NameInUseCaption[] = u"TovaraEditor - Invalid ScriptName";
constexpr char16_t BuildingsOfPlayerText[] = u"You have reached the maximum number of buildings allowed for that player.";
constexpr char16_t UnitsOfPlayerText[] = u"You have reached the maximum number of units allowed for that player.";
// Both limits are tested with >= before the item changes owner, so a player with 24 buildings can
// take one more and a player with 25 cannot.
constexpr uint32_t BuildingsPerPlayer = 25;
constexpr uint32_t UnitsPerPlayer = 100;

bool IsPositionRow(PropertyRow row)
{
	return row == PropertyRow::PosX || row == PropertyRow::PosY || row == PropertyRow::PosZ;
}

// Relies on the enum keeping the rows from RotX to ScaleZ contiguous, rotation first. A row
// inserted between them would be taken for a transform.
bool IsTransformRow(PropertyRow row)
{
	return IsPositionRow(row) || (row >= PropertyRow::RotX && row <= PropertyRow::ScaleZ);
}

// A range test, so unit, building and object must stay neighbours in the kind enum. Callers cast
// to CMapObject on the strength of this answer, and a foreign kind inside the range would make
// that cast invalid.
bool IsMapObjectKind(int32_t kind)
{
	return kind >= int32_t(PlaceableUnit) && kind <= int32_t(PlaceableObject);
}

// The lookup hands back a const record. Casting the const away is legitimate here because the
// marker itself comes in as non-const. Callers test for null, since a marker need not have the
// record.
MarkerPropertyValue* FindRecord(CMarkerItem& marker, const char* name)
{
	return const_cast<MarkerPropertyValue*>(FindMarkerRecord(marker, name));
}

// Whether the item page shows the row for the item: a multiple edit leaves the others alone.
bool ItemShowsRow(const CWedDoc& document, const CWorldItem& item, PropertyRow row, const PropertyPageModel& page)
{
	// The object pointer stays null for effects and decals, so each case that reads it first tests
	// isObject, which implies a valid cast.
	const int32_t kind = item.GetKind();
	const bool isUnitOrBuilding = kind == int32_t(PlaceableUnit) || kind == int32_t(PlaceableBuilding);
	const bool isObject = kind == int32_t(PlaceableObject);
	const auto* object = IsMapObjectKind(kind) ? static_cast<const CMapObject*>(&item) : nullptr;
	const CPlaceableType* type =
		object != nullptr ? const_cast<CWedDoc&>(document).GetCatalog().GetTypeRecord(kind, item.GetTypeIndex()) : nullptr;
	switch (row)
	{
	case PropertyRow::Name:
		return false;
	case PropertyRow::LockPosition:
		return isObject;
	case PropertyRow::IsMaster:
		return isObject && object->HasMembers();
	case PropertyRow::Hitpoints:
		return isUnitOrBuilding || (isObject && object->hasHealth != 0);
	case PropertyRow::Fire:
		return kind == int32_t(PlaceableBuilding) || isObject;
	case PropertyRow::Opacity:
		return kind == int32_t(PlaceableDecal) || kind == int32_t(PlaceableEffect);
	case PropertyRow::Priority:
		return kind == int32_t(PlaceableDecal);
	case PropertyRow::FoodQuantity:
	case PropertyRow::OreQuantity:
	{
		// The resource id is resolved to its table name and compared with the row's own word, so
		// the text in the table decides which of the two rows applies. A type that generates
		// nothing, or an id the table lacks, shows neither.
		if (!isObject || type == nullptr || type->resourceGenerated == CPlaceableType::None)
			return false;
		const DatabaseNameRecord* resource = const_cast<CWedDoc&>(document).GetTables().GetGameResources().Find(type->resourceGenerated);
		return resource != nullptr && resource->text == L_String(row == PropertyRow::FoodQuantity ? "Food" : "Ore");
	}
	case PropertyRow::PlayerId:
		return isUnitOrBuilding;
	default:
		(void)page;
		// The remaining rows apply to an item of any kind if they are position, rotation or scale,
		// and to none otherwise.
		return IsTransformRow(row);
	}
}
} // namespace

// The document and the page are held by reference and must outlive this object. The hints pointer
// may be null, and the redraw callback is empty until SetRedraw is called; Hint and Redraw test
// for that.
PropertyWriteBack::PropertyWriteBack(CWedDoc& document, PropertyPageModel& page, UpdateHints* hints)
	: m_document(document), m_page(page), m_hints(hints)
{
}

// Collects the ids for the current tool mode. The mode is filled in first but is dropped again
// when nothing is selected, so a caller gets a default target rather than a mode with no ids.
PropertyTarget PropertyWriteBack::GetTarget() const
{
	PropertyTarget target;
	target.mode = m_document.GetToolMode();
	switch (target.mode)
	{
	case PropertyPageModel::ItemsMode:
		target.ids = SelectionIds(target.mode, m_document.GetCatalog().GetSelection());
		break;
	case PropertyPageModel::MarkersMode:
		target.ids = SelectionIds(target.mode, m_document.GetMarkers().GetSelection());
		break;
	case PropertyPageModel::SoundsMode:
		target.ids = SelectionIds(target.mode, m_document.GetSounds().GetSelectedItems());
		break;
	case PropertyPageModel::LightsMode:
		target.ids = SelectionIds(target.mode, m_document.GetPointLights().GetSelectedItems());
		// The sun has no id in the list, so this flag is what keeps a target with only the sun
		// from counting as empty below.
		target.sun = m_document.GetPointLights().GetChosenSun() != nullptr;
		break;
	case PropertyPageModel::CameraMode:
		if (const CCameraWaypointItem* point = m_document.GetCameraPoints().GetFirstSelected())
			target.ids.push_back(point->GetId());
		break;
	default:
		break;
	}
	if (target.ids.empty() && !target.sun)
		return PropertyTarget();
	return target;
}

// Has a visible side effect: a taken name brings up the message box. Call it once per edit, and
// before the object is changed, so that a refusal has nothing to take back.
bool PropertyWriteBack::NameIsFree(const L_String& name) const
{
	if (!m_document.GetScriptNames().IsInUse(name))
		return true;
	PresentMessage(NameInUseText, NameInUseCaption, MB_ICONERROR);
	return false;
}

// Runs the action and files it. The action is owned here until it has succeeded and is destroyed
// if it fails; release then passes it to the history. With merge set it joins the entry already
// there, so the first applied change of an edit must pass false or it would join an earlier edit.
bool PropertyWriteBack::Record(std::unique_ptr<CHistoryEntry> action, bool merge)
{
	// A failed action is not filed: the history holds only what happened.
	if (!action->Do())
		return false;
	m_document.GetHistory().AddHistoryEntry(action.release(), merge);
	return true;
}

// Falls back to 0 when the world has no terrain, so height edits are then measured from 0.
float PropertyWriteBack::GroundHeight(float x, float y) const
{
	const L_Terrain* terrain = m_document.GetWorld().GetTerrain();
	return terrain != nullptr ? terrain->GetNearestVertexHeight(x, y) : 0.0f;
}

void PropertyWriteBack::Hint(int32_t code)
{
	if (m_hints != nullptr)
		m_hints->UpdateAllViews(m_hints->GetView(), HintFamily, code);
}

void PropertyWriteBack::Redraw()
{
	if (m_redraw)
		m_redraw();
}

// Changes one item and records it. Transform rows use the start transform stored in the item as
// their undo state and return early. The other rows take a full copy first, change the live item,
// and give both to a change action. Skipped lets a multiple edit go on to the next item, while
// Refused ends it.
PropertyWriteBack::Outcome PropertyWriteBack::ApplyToItem(CWorldItem& item, PropertyRow row, const L_String& text, bool multiple, bool merge)
{
	// Only a multiple edit needs this test, because its selection can mix kinds. A single item's
	// edit goes straight on, and rows its kind does not handle end in the Skipped returns below.
	if (multiple && !ItemShowsRow(m_document, item, row, m_page))
		return Outcome::Skipped;
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	const int32_t kind = item.GetKind();
	if (IsTransformRow(row))
	{
		// An effect has one scale for time and size; its vector follows it, so that the start
		// transform the undo goes back to holds that scale.
		auto* effect = kind == int32_t(PlaceableEffect) ? static_cast<CEffectItem*>(&item) : nullptr;
		if (effect != nullptr)
		{
			const float own = effect->GetEffectScale();
			effect->SetScale(L_Vector(own, own, own, 1.0f));
		}
		// The start position, angles and scale are stored before any of them changes. Stored
		// later, they would already hold the new value and undo would have nothing to go back to.
		L_Vector position;
		item.GetPosition(position);
		item.SetStartPosition(position);
		catalog.SetStartAnglesAndScale(item);
		const float value = text.ToFloat();
		if (row == PropertyRow::PosX || row == PropertyRow::PosY)
		{
			(row == PropertyRow::PosX ? position.x : position.y) = value;
			// Moving sideways looks up the ground at the new spot, so the item follows the
			// terrain. The height offset is not set here.
			position.z = GroundHeight(position.x, position.y);
			item.SetPosition(position);
		}
		else if (row == PropertyRow::PosZ)
		{
			// Never below the ground: the offset above it is what is kept.
			const float ground = GroundHeight(position.x, position.y);
			// The typed height is split into ground and offset. With ground at 2, a value of 5
			// gives offset 3 and position.z 2; a value of 1 is raised to the ground and gives
			// offset 0.
			item.SetHeightOffset(std::max(value, ground) - ground);
			position.z = ground;
			item.SetPosition(position);
		}
		else if (row >= PropertyRow::RotX && row <= PropertyRow::RotZ)
		{
			float angles[3];
			item.GetAngles(angles[0], angles[1], angles[2]);
			// The row's distance from RotX is the array index, 0 to 2, so the three rotation rows
			// must stay consecutive and in the order GetAngles fills.
			angles[int32_t(row) - int32_t(PropertyRow::RotX)] = value;
			item.SetAngles(angles[0], angles[1], angles[2]);
		}
		else
		{
			// The current scale is read first so that only the edited axis changes: (1, 1, 1) with
			// 2 typed for ScaleY becomes (1, 2, 1).
			L_Vector scale;
			item.GetScale(scale);
			(row == PropertyRow::ScaleX ? scale.x : row == PropertyRow::ScaleY ? scale.y
																			   : scale.z) = value;
			if (effect != nullptr)
			{
				// An effect takes the value on all axes whichever scale row was edited, and its
				// single scale is set to match. Setting just one of the two would let them drift
				// apart.
				effect->SetScale(L_Vector(value, value, value, 1.0f));
				effect->SetScale(value);
			}
			else
				item.SetScale(scale);
		}
		return RecordTransform(m_document, item, merge) ? Outcome::Applied : Outcome::Skipped;
	}

	// The copy must be taken before the switch below writes to the item, since it is the old state
	// the undo action captures.
	std::unique_ptr<CWorldItem> before = CopyWorldItem(m_document, item);
	if (IsMapObjectKind(kind))
	{
		auto& object = static_cast<CMapObject&>(item);
		switch (row)
		{
		case PropertyRow::Name:
			object.SetName(text);
			break;
		case PropertyRow::LockPosition:
		{
			// Exactly "True": the choice list's own spelling.
			const uint8_t locked = text == L_String("True") ? 1 : 0;
			object.SetLocked(locked);
			// Group members are stored as ids, so each is looked up in the catalogue, and an id
			// that finds no object is passed over.
			for (const CGroupMember& member : object.GetGroupMembers())
				if (CMapObject* joined = catalog.FindObjectById(member.memberId))
					joined->SetLocked(locked);
			break;
		}
		case PropertyRow::IsMaster:
		{
			const bool master = text == L_String("True");
			// A master's group carries the master's own id, and -1 stands for no group: object 42
			// becomes master of group 42, and clearing the flag puts it back to -1.
			const int32_t group = master ? int32_t(object.GetId()) : -1;
			// Each propagating call leaves the group's guards set until the next input tick,
			// which would swallow the second call and the next edit of this tick; the copy the
			// change captures must not carry a set guard either.
			catalog.ResetGroupGuards();
			object.SetMasterFlag(master);
			catalog.ResetGroupGuards();
			object.SetGroupId(group);
			catalog.ResetGroupGuards();
			break;
		}
		case PropertyRow::Hitpoints:
			object.hitPoints = text.ToUnsigned();
			break;
		case PropertyRow::Fire:
			object.fireDamage = text.ToFloat();
			break;
		case PropertyRow::FoodQuantity:
		case PropertyRow::OreQuantity:
			object.resourceQuantity = text.ToUnsigned();
			break;
		case PropertyRow::PlayerId:
		{
			const int32_t player = int32_t(text.ToUnsigned());
			// Choosing the player the item already has skips the limit, so an item of a player who
			// is at the limit can be given the same number again. Objects other than units and
			// buildings are not counted.
			if (player != object.player && (kind == int32_t(PlaceableBuilding) || kind == int32_t(PlaceableUnit)))
			{
				const bool building = kind == int32_t(PlaceableBuilding);
				if (catalog.CountPlayerItems(kind, player) >= (building ? BuildingsPerPlayer : UnitsPerPlayer))
				{
					// Returns before the player is written, so the item keeps its owner and no
					// action is filed.
					PresentMessage(building ? BuildingsOfPlayerText : UnitsOfPlayerText, EditorMessageCaption, MB_OK);
					return Outcome::Refused;
				}
			}
			// The team colour follows in the change's Do.
			object.player = player;
			break;
		}
		default:
			// Nothing has been changed at this point, so leaving without an action loses no undo
			// state.
			return Outcome::Skipped;
		}
		auto action = std::make_unique<CChangeObjectsAction>();
		// The same colour is passed for both states because this method sets none itself.
		action->Capture(&m_document, static_cast<const CMapObject&>(*before), object, object.GetColor(), object.GetColor());
		return Record(std::move(action), merge) ? Outcome::Applied : Outcome::Skipped;
	}
	if (kind == int32_t(PlaceableEffect))
	{
		// Apart from the transform rows handled above, an effect takes just a name and an opacity;
		// another row leaves it untouched and unrecorded.
		auto& effect = static_cast<CEffectItem&>(item);
		if (row == PropertyRow::Name)
			effect.SetName(text);
		else if (row == PropertyRow::Opacity)
			effect.SetOpacity(text.ToFloat());
		else
			return Outcome::Skipped;
		auto action = std::make_unique<CChangeEffectsAction>();
		action->Capture(&m_document, static_cast<const CEffectItem&>(*before), effect);
		return Record(std::move(action), merge) ? Outcome::Applied : Outcome::Skipped;
	}
	if (kind == int32_t(PlaceableDecal))
	{
		// The priority is narrowed to eight bits, so the row's text is expected to lie between 0
		// and 255.
		auto& decal = static_cast<CDecalItem&>(item);
		if (row == PropertyRow::Name)
			decal.SetName(text);
		else if (row == PropertyRow::Opacity)
			decal.SetOpacity(text.ToFloat());
		else if (row == PropertyRow::Priority)
			decal.SetPriority(uint8_t(text.ToUnsigned()));
		else
			return Outcome::Skipped;
		auto action = std::make_unique<CChangeDecalAction>();
		action->Capture(&m_document, static_cast<const CDecalItem&>(*before), decal);
		return Record(std::move(action), merge) ? Outcome::Applied : Outcome::Skipped;
	}
	return Outcome::Skipped;
}

void PropertyWriteBack::ApplyItemProperty(PropertyRow row, const L_String& text)
{
	// A single edit goes to the head of the selection list, even if more items follow it.
	const L_PointerList::Node* first = m_document.GetCatalog().GetSelection().GetHead();
	if (first == nullptr)
		return;
	if (row == PropertyRow::Name && !NameIsFree(text))
		return;
	auto& item = *static_cast<CWorldItem*>(first->value);
	// The page's text is set after the item has accepted the value, so a refused or skipped edit
	// leaves the row showing the old text.
	if (ApplyToItem(item, row, text, false, false) != Outcome::Applied)
		return;
	m_page.SetRowText(row, text);
	Redraw();
}

void PropertyWriteBack::ApplyMultipleItemsProperty(PropertyRow row, const L_String& text)
{
	// Names are unique: several items never take one.
	if (row == PropertyRow::Name)
		return;
	m_page.SetRowText(row, text);
	bool merge = false;
	for (const L_PointerList::Node* node = m_document.GetCatalog().GetSelection().GetHead(); node != nullptr; node = node->next)
	{
		const Outcome outcome = ApplyToItem(*static_cast<CWorldItem*>(node->value), row, text, true, merge);
		// Stops at the first refusal, so the limit's message appears once instead of once per
		// remaining item. Items changed before it keep their change, and their history entry
		// stays.
		if (outcome == Outcome::Refused)
			break;
		// Stays true after the first applied item. Skipped items at the head of the list therefore
		// do not cause a merge into whatever entry was in the history before this edit.
		merge = merge || outcome == Outcome::Applied;
	}
	Redraw();
}

// Position rows are recorded as a move from the old position; the others compare a copy with the
// changed marker. False means that nothing was filed, and the caller must not merge on the
// strength of it.
bool PropertyWriteBack::ApplyToMarker(CMarkerItem& marker, PropertyRow row, const L_String& text, bool merge)
{
	const float value = text.ToFloat();
	if (IsPositionRow(row))
	{
		L_Vector position;
		marker.GetPosition(position);
		const L_Vector start = position;
		if (row == PropertyRow::PosZ)
		{
			// A marker may stand below the ground's surface but never below 0.
			const float height = std::max(value, 0.0f);
			const float offset = std::max(height - GroundHeight(position.x, position.y), 0.0f);
			// Height is split so that position.z plus the offset equals the clamped value. With
			// ground at 2, a value of 5 gives offset 3 and z 2, a value of 1 gives offset 0 and z
			// 1, and a value of -4 gives 0 for both.
			marker.SetHeightOffset(offset);
			position.z = height - offset;
		}
		else
		{
			(row == PropertyRow::PosX ? position.x : position.y) = value;
			position.z = GroundHeight(position.x, position.y);
		}
		marker.SetPosition(position);
		return Record(std::make_unique<CMoveMarkerAction>(&m_document, m_hints, marker, start), merge);
	}
	CMarkerItem before;
	before.CopyFrom(marker, &m_document.GetModelList());
	MarkerPropertyValue* record = nullptr;
	switch (row)
	{
	case PropertyRow::Name:
		marker.SetName(text);
		break;
	case PropertyRow::Radius:
		if ((record = const_cast<MarkerPropertyValue*>(FindMarkerRadiusRecord(marker))) != nullptr)
			record->floatValue = value;
		break;
	case PropertyRow::Priority:
		if ((record = FindRecord(marker, MarkerPriorityRecord)) != nullptr)
			record->longValue = int32_t(text.ToUnsigned());
		break;
	case PropertyRow::MaxCreatures:
		if ((record = FindRecord(marker, MarkerMaxCreaturesRecord)) != nullptr)
			record->longValue = int32_t(text.ToUnsigned());
		break;
	case PropertyRow::Amplitude:
		if ((record = FindRecord(marker, MarkerAmplitudeRecord)) != nullptr)
			record->floatValue = value;
		break;
	case PropertyRow::CreatureType:
	{
		// The row holds a creature's name while the marker stores its id, so the table is searched
		// by name. Ids without an entry are passed over, and if two entries share a name the
		// higher id wins, as the loop runs to the end.
		const CIdIndexedTable<AmbientLifeEntry>& creatures = m_document.GetMarkers().GetAmbientLife();
		int32_t index = -1;
		for (uint32_t id = 0; id < creatures.GetIdLimit(); ++id)
			if (const AmbientLifeEntry* entry = creatures.Find(id); entry != nullptr && entry->name == text)
				index = int32_t(id);
		// An unknown name leaves before any record is written.
		if (index < 0)
			return false;
		// Every record with the creature type label gets the id, not just the first one found.
		for (MarkerPropertyValue& each : marker.GetValues())
			if (each.label == L_String(MarkerCreatureTypeRecord))
				each.longValue = index;
		break;
	}
	default:
		return false;
	}
	return Record(std::make_unique<CChangeMarkerAction>(&m_document, m_hints, before, marker), merge);
}

void PropertyWriteBack::ApplyMarkerProperty(PropertyRow row, const L_String& text)
{
	CMarkerItem* marker = m_document.GetMarkers().GetFirstSelected();
	if (marker == nullptr)
		return;
	if (row == PropertyRow::Name && !NameIsFree(text))
		return;
	if (!ApplyToMarker(*marker, row, text, false))
		return;
	m_page.SetRowText(row, text);
	Redraw();
	Hint(HintMarkers);
}

void PropertyWriteBack::ApplyMultipleMarkersProperty(PropertyRow row, const L_String& text)
{
	if (row == PropertyRow::Name)
		return;
	m_page.SetRowText(row, text);
	// The actions may refresh the selection list; walk a copy.
	std::vector<CMarkerItem*> markers;
	for (const L_PointerList::Node* node = m_document.GetMarkers().GetSelection().GetHead(); node != nullptr; node = node->next)
		markers.push_back(static_cast<CMarkerItem*>(node->value));
	bool merge = false;
	// The call stands to the left of || on purpose. Written the other way round, the first success
	// would short-circuit the rest and the remaining markers would never be edited.
	for (CMarkerItem* marker : markers)
		merge = ApplyToMarker(*marker, row, text, merge) || merge;
	Redraw();
	Hint(HintMarkers);
}

// Serves point lights and the sun. The record flag is false for the sun, whose edits are made
// directly and get no history entry; merge then has no effect.
bool PropertyWriteBack::ApplyToLight(CLightItem& light, PropertyRow row, const L_String& text, bool record, bool merge)
{
	const float value = text.ToFloat();
	if (IsPositionRow(row))
	{
		L_Vector position;
		light.GetPosition(position);
		// The old position is kept in the light itself, because the move action below is given
		// nothing but the light. It has to be stored before SetPosition.
		light.SetStartPosition(position);
		if (row == PropertyRow::PosZ)
		{
			const float height = std::max(value, 0.0f);
			const float offset = std::max(height - GroundHeight(position.x, position.y), 0.0f);
			light.SetHeightOffset(offset);
			position.z = height - offset;
		}
		else
		{
			(row == PropertyRow::PosX ? position.x : position.y) = value;
			position.z = GroundHeight(position.x, position.y);
		}
		light.SetPosition(position);
		if (!record)
			return true;
		return Record(std::make_unique<CMoveLightAction>(&m_document, m_hints, light), merge);
	}
	CLightItem before;
	before.CopyFrom(light);
	// Edits go to the key in force at time 0, whatever time of day is being shown. The copy above
	// is taken first, so it still holds the key's old values.
	CLightKeyframe* key = light.GetKeyframeAt(0.0f);
	switch (row)
	{
	case PropertyRow::Name:
		light.SetName(text);
		break;
	case PropertyRow::Priority:
		// Priority is kept both in the key and in the light, and both are written so that they
		// agree. Without a key the light's own value is still set.
		if (key != nullptr)
			key->priority = uint8_t(text.ToUnsigned());
		light.SetPriority(uint8_t(text.ToUnsigned()));
		break;
	case PropertyRow::Radius:
	case PropertyRow::ConstantAttenuation:
	case PropertyRow::LinearAttenuation:
	case PropertyRow::QuadraticAttenuation:
	case PropertyRow::Intensity:
		// These values live in the key alone, so a light without one cannot take them. The chained
		// conditional below selects the field itself, which is then assigned.
		if (key == nullptr)
			return false;
		(row == PropertyRow::Radius                        ? key->range
				: row == PropertyRow::ConstantAttenuation  ? key->constantAttenuation
				: row == PropertyRow::LinearAttenuation    ? key->linearAttenuation
				: row == PropertyRow::QuadraticAttenuation ? key->quadraticAttenuation
														   : key->intensity) = value;
		break;
	default:
		return false;
	}
	if (!record)
	{
		// The sun's key has no undo of its own, but a save writes it.
		m_document.SetModifiedFlag(true);
		return true;
	}
	return Record(std::make_unique<CChangeLightAction>(&m_document, m_hints, before, light), merge);
}

void PropertyWriteBack::ApplyLightProperty(PropertyRow row, const L_String& text)
{
	CLightList& lights = m_document.GetPointLights();
	const L_PointerList::Node* first = lights.GetSelectedItems().GetHead();
	// A selected light takes precedence; the chosen sun is edited only when the selection is
	// empty.
	CLightItem* light = first != nullptr ? static_cast<CLightItem*>(first->value) : lights.GetChosenSun();
	if (light == nullptr)
		return;
	if (row == PropertyRow::Name && !NameIsFree(text))
		return;
	if (!ApplyToLight(*light, row, text, first != nullptr, false))
		return;
	m_page.SetRowText(row, text);
	// The edit wrote keyframe values, so the lights are given the current time of day again before
	// the view is redrawn.
	lights.ApplyTimeOfDay(lights.GetGlobalIllumination().GetTimeOfDay());
	Redraw();
	Hint(HintLights);
}

void PropertyWriteBack::ApplyMultipleLightsProperty(PropertyRow row, const L_String& text)
{
	if (row == PropertyRow::Name)
		return;
	m_page.SetRowText(row, text);
	CLightList& lights = m_document.GetPointLights();
	// The selection is copied before any action runs, as for markers, so a change to the list
	// cannot upset the walk.
	std::vector<CLightItem*> selected;
	for (const L_PointerList::Node* node = lights.GetSelectedItems().GetHead(); node != nullptr; node = node->next)
		selected.push_back(static_cast<CLightItem*>(node->value));
	bool merge = false;
	for (CLightItem* light : selected)
		merge = ApplyToLight(*light, row, text, true, merge) || merge;
	lights.ApplyTimeOfDay(lights.GetGlobalIllumination().GetTimeOfDay());
	Redraw();
	Hint(HintLights);
}

// X and Y move a node, Z changes a node's height, and the remaining rows belong to the whole sound
// and ignore the node, which may then be null.
bool PropertyWriteBack::ApplyToSoundNode(CSoundItem& sound, SoundNode* node, PropertyRow row, const L_String& text, bool merge)
{
	const float value = text.ToFloat();
	if (row == PropertyRow::PosX || row == PropertyRow::PosY)
	{
		// A sideways position is accepted only for a sound with exactly one node; with several,
		// one typed coordinate could not describe the sound.
		if (node == nullptr || sound.GetNodeCount() != 1)
			return false;
		const L_Vector start = node->position;
		L_Vector position = start;
		(row == PropertyRow::PosX ? position.x : position.y) = value;
		position.z = GroundHeight(position.x, position.y);
		sound.SetNodePosition(node->id, position);
		return Record(std::make_unique<CMoveSoundNodeAction>(&m_document, m_hints, sound, *node, start), merge);
	}
	if (row == PropertyRow::PosZ)
	{
		if (node == nullptr)
			return false;
		// Nothing is changed beforehand here: the new height, held at 0 or above, travels in the
		// action, and running it in Record makes the change.
		return Record(std::make_unique<CChangeSoundNodeHeightAction>(&m_document, m_hints, sound, *node, std::max(value, 0.0f)), merge);
	}
	CSoundItem before;
	before.CopyFrom(sound);
	switch (row)
	{
	case PropertyRow::Name:
		sound.SetName(text);
		break;
	case PropertyRow::Volume:
		sound.SetVolume(value);
		break;
	case PropertyRow::MinimumRange:
		sound.SetMinimumRange(value);
		break;
	case PropertyRow::MaximumRange:
		sound.SetMaximumRange(value);
		break;
	default:
		return false;
	}
	return Record(std::make_unique<CChangeSoundAction>(&m_document, m_hints, before, sound), merge);
}

namespace
{
// The first selected node, else the first node of all, so a sound whose nodes are all unselected
// still has one to edit. Null when it has no nodes.
SoundNode* FirstSelectedNode(CSoundItem& sound)
{
	for (SoundNode& node : sound.GetNodes())
		if (node.selected != 0)
			return &node;
	return sound.GetNodes().empty() ? nullptr : &sound.GetNodes().front();
}
} // namespace

void PropertyWriteBack::ApplySoundProperty(PropertyRow row, const L_String& text)
{
	const L_PointerList::Node* first = m_document.GetSounds().GetSelectedItems().GetHead();
	if (first == nullptr)
		return;
	if (row == PropertyRow::Name && !NameIsFree(text))
		return;
	auto& sound = *static_cast<CSoundItem*>(first->value);
	if (!ApplyToSoundNode(sound, FirstSelectedNode(sound), row, text, false))
		return;
	m_page.SetRowText(row, text);
	Redraw();
	Hint(HintSounds);
}

void PropertyWriteBack::ApplyMultipleSoundsProperty(PropertyRow row, const L_String& text)
{
	if (row == PropertyRow::Name)
		return;
	std::vector<CSoundItem*> sounds;
	for (const L_PointerList::Node* node = m_document.GetSounds().GetSelectedItems().GetHead(); node != nullptr; node = node->next)
		sounds.push_back(static_cast<CSoundItem*>(node->value));
	bool merge = false;
	for (CSoundItem* sound : sounds)
	{
		// Ids are gathered first and each node is looked up again just before its edit, so no
		// pointer or iterator into the node container is held while actions run.
		std::vector<uint32_t> nodeIds;
		for (const SoundNode& node : sound->GetNodes())
			if (node.selected != 0)
				nodeIds.push_back(node.id);
		for (uint32_t id : nodeIds)
			merge = ApplyToSoundNode(*sound, sound->FindNodeById(id), row, text, merge) || merge;
	}
	m_page.SetRowText(row, text);
	Redraw();
	Hint(HintSounds);
}

void PropertyWriteBack::ApplyCameraProperty(PropertyRow row, const L_String& text)
{
	// Name is the one row that changes a camera point. The point is not renamed here: the action
	// receives the old and new names and does it when Record runs it.
	if (row == PropertyRow::Name)
	{
		CCameraWaypointItem* point = m_document.GetCameraPoints().GetFirstSelected();
		if (point == nullptr)
			return;
		if (!NameIsFree(text))
			return;
		// Through the marker tool's rename, so that Undo takes it back and a save writes it.
		L_String oldName;
		point->GetName(oldName);
		if (!Record(std::make_unique<CChangeCameraPointScriptNameAction>(&m_document, m_hints, *point, oldName, text), false))
			return;
	}
	m_page.SetRowText(row, text);
	Hint(HintCameraPoints);
}

namespace
{
std::unique_ptr<PropertyWriteBackHandler> MakePropertyWriteBack(CWedDoc& document, PropertyPageModel& page, UpdateHints* hints)
{
	return std::make_unique<PropertyWriteBack>(document, page, hints);
}
} // namespace

// Installs the maker function, so it has to run before a write-back is asked for. The maker
// returns a new object each time, which the caller owns.
void RegisterPropertyWriteBack()
{
	SetPropertyWriteBackMaker(&MakePropertyWriteBack);
}
