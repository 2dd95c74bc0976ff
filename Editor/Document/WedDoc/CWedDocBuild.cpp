// The editor's objects built from a loaded world's records, in the order Open runs them. Each
// kind's records are freed once built.
#include "CWedDoc.h"

#include "CDecalItem.h"
#include "CEffectItem.h"
#include "CEffectTypeList.h"
#include "CMapObject.h"
#include "CModelList.h"
#include "DocumentStrings.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_EffectInstance.h"
#include "L_ModelInstance.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "PlatformTime.h"

#include <memory>
#include <string>
#include <utility>

namespace
{
// The build's own warnings, one of each at most per open, with the number of objects.
constexpr const char* ObjectsWithoutModel = " placed objects whose model did not load were kept without a model.";
constexpr const char* ObjectsOfUnknownType = " placed objects of an unknown kind or type were left out.";
constexpr const char* ObjectsWithoutName = " placed objects without a name were left out.";
constexpr const char* DecalsOfUnknownType = " placed decals of an unknown type were left out.";

// Joins the number straight to the text, which is why each text starts with a space: 3 gives "3
// placed objects ...". A count of zero shows nothing, so callers pass their counters without
// testing them.
void WarnCount(uint32_t count, const char* text)
{
	if (count == 0)
		return;
	const std::string message = std::to_string(count) + text;
	PresentMessage(L_String(message.c_str()).GetText(), EditorMessageCaption, MB_OK);
}
}

// Copies each record into the player slot its PlayerIndex names, not the slot of its place in the
// list. Two records with the same index leave the later one's values, and a slot without a record
// keeps what it held before.
void CWedDoc::BuildPlayerSettings()
{
	for (const PlayerRecord& record : m_world.PlayerRecords)
	{
		// The index comes from the loaded data and is used to index m_players, so a record beyond
		// the last slot is skipped.
		if (record.PlayerIndex >= CPlayerSettings::PlayerSlotCount)
			continue;
		CPlayerSettings& player = m_players[record.PlayerIndex];
		player.startPosition = record.StartPosition;
		player.inUse = record.InUse;
		player.clan = record.Clan;
		player.control = int32_t(record.Control);
		player.playerIndex = int32_t(record.PlayerIndex);
		player.teamColor = int32_t(record.TeamColor);
		for (uint32_t i = 0; i < CPlayerSettings::PlayerSlotCount; ++i)
			player.stances[i] = int32_t(record.Stance[i]);
	}
	m_world.FreePlayerRecords();
}

// Empties the lists, links the light, then builds placed objects, effects and decals before the
// carried kinds. Lakes and camera planes have their own build steps. The context hands every
// carried kind the same name register and item counter.
void CWedDoc::BuildEditorObjects()
{
	m_cameraPaths.DeleteAll();
	m_catalog.DeleteAllItems();
	m_markers.RemoveAllMarkers();
	m_sounds.DeleteAllSounds();
	m_pointLights.DeleteAll();
	// The sun casts the placed objects' stencil shadows: it is there before they are built.
	LinkGlobalLight();

	BuildPlacedObjects();
	BuildPlacedEffects();
	BuildPlacedDecals();
	CItemBuildContext context(m_scriptNames, m_itemCounter);
	CCarriedKind* kinds[] = {&m_markers, &m_cameraPaths, &m_cameraPoints, &m_boundarySets, &m_sounds};
	for (CCarriedKind* kind : kinds)
		kind->BuildFromWorld(m_world, context);
	m_pointLights.BuildFromWorld(m_world, context);
}

// The lights get the terrain first, then the catalogue gets the global light's shadow caster.
// BuildPlacedObjects reads that caster back through GetShadowLight, and without one it gives its
// objects no stencil shadow.
void CWedDoc::LinkGlobalLight()
{
	m_pointLights.LinkTerrain(m_world.GetTerrain());
	m_catalog.SetShadowLight(m_pointLights.GetGlobalIllumination().GetShadowCaster());
}

// Stores a copy, so later changes to the light passed in do not reach the preset. Nothing here
// looks for a preset of the same name; finding and removing by name both act on the first match.
void CWedDoc::AddLightPreset(const CGlobalIllumination& light)
{
	auto preset = std::make_unique<CGlobalIllumination>();
	preset->Setup(this, false);
	light.CopyTo(*preset);
	m_lightPresets.push_back(std::move(preset));
}

void CWedDoc::RemoveLightPreset(const L_String& name)
{
	for (auto preset = m_lightPresets.begin(); preset != m_lightPresets.end(); ++preset)
		if ((*preset)->GetName() == name)
		{
			// Erasing invalidates the iterator, so the loop must end here. The erase also destroys
			// the preset, and a pointer got earlier from FindLightPreset is then dangling.
			m_lightPresets.erase(preset);
			return;
		}
}

std::vector<L_String> CWedDoc::GetLightPresetNames() const
{
	std::vector<L_String> names;
	for (const auto& preset : m_lightPresets)
		names.push_back(preset->GetName());
	return names;
}

// The document keeps ownership of the result, which is null when no name matches. Adding presets
// does not move the ones already held, so the pointer lasts until its preset is removed.
CGlobalIllumination* CWedDoc::FindLightPreset(const L_String& name) const
{
	for (const auto& preset : m_lightPresets)
		if (preset->GetName() == name)
			return preset.get();
	return nullptr;
}

void CWedDoc::BuildLakes()
{
	CItemBuildContext context(m_scriptNames, m_itemCounter);
	m_lakes.BuildFromWorld(m_world, context);
}

// Appends one plane per record to m_cameraPlanes without emptying the list first. The terrain must
// already be there for the planes to follow the ground; without it they all lie at Lift.
void CWedDoc::BuildCameraPlanes()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	const bool hasGround = terrain != nullptr && terrain->IsCreated();
	for (const CameraPlaneRecord& record : m_world.CameraPlanes)
	{
		CCameraPlane plane;
		plane.name.Format("%s %d", CCameraPlane::NamePrefix, int32_t(record.PlaneNumber));
		// Only two opposite corners are sampled, and each height serves a whole column edge, so a
		// plane slopes along the columns but never along the rows. With ground 2 at the first
		// corner and 5 at the other, corners 0 and 3 get 2 + Lift, corners 1 and 2 get 5 + Lift.
		const float near = hasGround ? terrain->GetNearestVertexHeight(record.ColumnStart, record.RowEnd) + CCameraPlane::Lift : CCameraPlane::Lift;
		const float far = hasGround ? terrain->GetNearestVertexHeight(record.ColumnEnd, record.RowStart) + CCameraPlane::Lift : CCameraPlane::Lift;
		plane.corners[0] = L_Vector(record.ColumnStart, record.RowEnd, near, 1.0f);
		plane.corners[1] = L_Vector(record.ColumnEnd, record.RowEnd, far, 1.0f);
		plane.corners[2] = L_Vector(record.ColumnEnd, record.RowStart, far, 1.0f);
		plane.corners[3] = L_Vector(record.ColumnStart, record.RowStart, near, 1.0f);
		m_cameraPlanes.PushBack(plane);
	}
	m_world.FreeCameraPlanes();
}

// Turns each record into a CMapObject in one pass, then resolves the groups in a second step once
// all objects exist. Player settings, the model list and the global light have to be ready before,
// as the loop reads all three.
void CWedDoc::BuildPlacedObjects()
{
	if (m_world.PlacedObjects.GetCount() == 0)
		return;
	const L_Terrain* terrain = m_world.GetTerrain();
	const CIdIndexedTable<ModelEventRecord>& events = m_tables.GetModelEvents();
	uint32_t unknownTypes = 0, withoutModel = 0, withoutName = 0;
	for (PlacedObjectRecord& record : m_world.PlacedObjects)
	{
		// This test comes before NewItemId, so a record of unknown type uses no id, unlike a
		// nameless object or a decal that is left out.
		const CPlaceableType* type = m_catalog.GetTypeRecord(int32_t(record.Kind), int32_t(record.TypeIndex));
		if (type == nullptr)
		{
			++unknownTypes;
			continue;
		}
		// A nameless object is left out: its id is used all the same, but nothing is built for
		// it (its model, surface and joints would only be thrown away).
		const uint32_t id = NewItemId();
		L_String name;
		if (!CItemBuildContext::ResolveName(m_world, record.NameIndex, name))
		{
			++withoutName;
			continue;
		}
		// The object is held by a bare pointer until AddItem at the end of the loop body. No path
		// in between leaves the body; an early exit added there would have to delete it.
		auto* object = new CMapObject();
		object->SetId(id);
		object->SetKind(int32_t(record.Kind));
		object->SetTypeIndex(int32_t(record.TypeIndex));
		object->SetLookup(&m_catalog);
		object->SetModelClasses(&m_tables.GetModelClasses());
		object->SetHeightOffset(record.HeightOffset);
		// The record's height includes the offset, which the object holds separately. A record at
		// z 12 with offset 3 is placed at ground height 9.
		L_Vector ground = record.Position;
		ground.z -= record.HeightOffset;
		const bool isObject = record.Kind == PlaceableObject;
		// The group id decides whether the object may join: only the object leading it may.
		object->SetGroupId(isObject && record.MemberCount != 0 ? record.GroupId : int32_t(object->GetId()));
		object->SetVariant(int32_t(record.Variant));

		// A fixed model on the type wins; otherwise the variant picks one from the type's model
		// event, if that id is within the table. If neither applies, the id stays -1 and is still
		// passed to CreateModel.
		int32_t modelId = -1;
		if (type->model != -1)
		{
			modelId = type->model;
			object->SetVariantCount(1);
		}
		else if (type->modelEvent < events.GetIdLimit())
		{
			modelId = GetVariantModelId(events[type->modelEvent], int32_t(record.Variant));
			object->SetVariantCount(uint32_t(events[type->modelEvent].resourceCount));
		}
		// A model that does not load leaves the object without one, its values kept, so that
		// the save writes it back as it came; the designer is told how many once.
		const bool modelLoaded = object->CreateModel(modelId, &m_modelList);
		L_ModelInstance* instance = modelLoaded ? object->GetModelInstance() : nullptr;
		if (instance != nullptr && isObject)
			instance->SetAlpha(0.0f, true);

		object->SetPosition(ground);
		object->SetScale(record.Scale);
		object->SetAngles(record.AngleX, record.AngleY, record.AngleZ);
		object->player = record.PlayerId;
		object->fireDamage = record.FireCover;
		object->hitPoints = uint32_t(record.Hitpoints);
		object->resourceQuantity = uint32_t(record.ResourceQuantity);
		object->SetMasterFlag(record.IsMaster != 0);
		object->SetLocked(record.Locked != 0);
		if (type->walkable != 0 && instance != nullptr)
		{
			// Position and angles are applied again, with the same values, now that the object has
			// its surface.
			object->SetWalkableSurface(object->BuildWalkableSurface());
			object->SetPosition(ground);
			object->SetAngles(record.AngleX, record.AngleY, record.AngleZ);
		}
		if (type->terrainLinked != 0 && instance != nullptr)
			object->InstallTerrainJointCallback(terrain);
		if (instance != nullptr && m_settings.animateWorld == 0)
			instance->ApplyAnimationState(false);
		// The chosen id is stored even when the model failed to load.
		object->SetModelId(modelId);
		object->SetColor(record.Color);
		object->UpdateBounds();
		// Members are noted by name index only, since a member may come later in the records than
		// its leader. Both arrays must be present, or the object gets no members.
		for (uint32_t i = 0; i < record.MemberCount && record.MemberNameIndices != nullptr && record.MemberValues != nullptr; ++i)
			CMapObject::AddGroupMemberByNameIndex(uint32_t(record.MemberNameIndices[i]), *object, int32_t(record.MemberValues[i]));

		withoutModel += modelLoaded ? 0 : 1;
		m_scriptNames.AddLoadedName(name);
		object->SetName(name);
		object->SetType(type);
		if (const L_Terrain* terrain = m_world.GetTerrain(); terrain != nullptr && terrain->IsCreated())
			object->ApplyCloudMapping(*terrain, m_editContext.GetCloudTexture());
		m_catalog.GetMapObjectList(int32_t(record.Kind))->AttachShadowDecal(*object);
		if (instance != nullptr && type->stencilShadows != 0 && m_catalog.GetShadowLight() != nullptr)
			instance->SetShadowSet(0, m_catalog.GetShadowLight(), true);
		// Team colours are looked up through m_players, so BuildPlayerSettings must have filled it
		// from the same world.
		if (!isObject)
			object->ApplyTeamColor(m_players, CPlayerSettings::PlayerSlotCount, m_tables.GetTeamColors());
		m_catalog.AddItem(object);
	}
	// Needs every object in the catalogue and is given the world, so it runs before the records
	// are freed.
	m_catalog.ResolveGroupMembers(m_world);
	m_world.FreePlacedObjects();
	WarnCount(unknownTypes, ObjectsOfUnknownType);
	WarnCount(withoutModel, ObjectsWithoutModel);
	WarnCount(withoutName, ObjectsWithoutName);
}

// No record is left out here: each one becomes an effect with an id, whether or not it has a name
// or a running instance.
void CWedDoc::BuildPlacedEffects()
{
	for (const PlacedEffectRecord& record : m_world.PlacedEffects)
	{
		auto* effect = new CEffectItem;
		// An effect may be nameless; its empty name is not registered.
		L_String name;
		if (CItemBuildContext::ResolveName(m_world, record.NameIndex, name))
			m_scriptNames.AddLoadedName(name);
		effect->SetName(name);
		// A definition that does not load leaves the effect without an instance, its values
		// kept for the save.
		if (record.EffectId0 != -1)
			if (L_PointerListNode* handle = CEffectTypeList::CreateInstance(m_effectSystem, record.EffectId0))
			{
				effect->SetInstance(handle);
				// The instance takes the full recorded position, while the item below gets the
				// ground position with the height offset taken off. The position is set before
				// Start.
				effect->GetInstance()->position = record.Position;
				effect->GetInstance()->Start(GetTickCount());
			}
		// Only the x of the recorded scale is used.
		effect->SetScale(record.Scale.x);
		effect->SetEffectTypeIndex(record.EffectId0);
		effect->SetSecondTypeIndex(record.EffectId1);
		effect->SetColor(record.Color);
		effect->SetOpacity(record.Opacity);
		effect->SetHeightOffset(record.HeightOffset);
		L_Vector ground = record.Position;
		ground.z -= record.HeightOffset;
		effect->SetPosition(ground);
		effect->SetId(NewItemId());
		effect->SetKind(PlaceableEffect);
		effect->SetTypeIndex(record.EffectId0);
		effect->SetLocked(record.Locked != 0);
		m_catalog.AddItem(effect);
	}
	m_world.FreePlacedEffects();
}

void CWedDoc::BuildPlacedDecals()
{
	uint32_t unknownTypes = 0;
	for (const PlacedDecalRecord& record : m_world.PlacedDecals)
	{
		// The id is taken first: a decal left out has used it. The decal takes the file's name
		// (or none), so it is made without a new one.
		const uint32_t id = NewItemId();
		// The catalogue's decal list makes the item itself, so no AddItem follows as it does for
		// objects and effects. Null means the type index is unknown.
		CDecalItem* decal = m_catalog.GetDecals().CreateItem(int32_t(record.TypeIndex), id, false);
		if (decal == nullptr)
		{
			++unknownTypes;
			continue;
		}
		m_catalog.SetLastCreatedItem(decal);
		decal->SetPosition(record.Position);
		decal->SetAngles(record.AngleX, record.AngleY, record.AngleZ);
		decal->SetScale(record.Scale);
		decal->SetColor(record.Color);
		decal->SetOpacity(record.Opacity);
		decal->SetPriority(record.Priority);
		decal->SetDecalFlag(record.DecalFlag);
		decal->SetLocked(record.Locked != 0);
		L_String name;
		// A nameless decal is kept with an empty name that is not registered, where a nameless
		// object would be dropped.
		if (CItemBuildContext::ResolveName(m_world, record.NameIndex, name))
			m_scriptNames.AddLoadedName(name);
		decal->SetName(name);
	}
	m_world.FreePlacedDecals();
	WarnCount(unknownTypes, DecalsOfUnknownType);
}

// Must run before BuildPlacedObjects, whose objects create their models from m_modelList. The
// result is that of the list's own Load.
bool CWedDoc::LoadModelList()
{
	const std::pair<L_ModelSystem::ArchiveSlot, ContentArchiveSlot> slots[] = {{L_ModelSystem::ArchiveModels, ContentModels},
		{L_ModelSystem::ArchiveSkeletons, ContentSkeletons}, {L_ModelSystem::ArchiveMeshes, ContentMeshes},
		{L_ModelSystem::ArchiveWeights, ContentWeights}, {L_ModelSystem::ArchiveTextures, ContentTextures},
		{L_ModelSystem::ArchiveEffects, ContentEffects}, {L_ModelSystem::ArchiveMaterials, ContentMaterials}};
	// Filled by slot number, so the order of the pairs above does not matter, and a slot without a
	// pair stays null.
	L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};
	for (const auto& [slot, content] : slots)
		archives[slot] = L_ArchiveRegistry::Instance().GetArchive(m_archives[content]);
	return m_modelList.Load(archives);
}
