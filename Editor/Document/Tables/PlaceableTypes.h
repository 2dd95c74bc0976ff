// The type records of the five placeable kinds, one per row id of their database tables, the
// nodes of the object panel's type tree and the references that its tree items carry. Plain
// data, read once when the document opens the database and never changed after.
#pragma once

#include "DocumentTableRecords.h"
#include "L_String.h"

#include <cstdint>

enum PlaceableKind : uint32_t
{
	PlaceableUnit = 0,
	PlaceableBuilding = 1,
	PlaceableObject = 2,
	PlaceableEffect = 3,
	PlaceableDecal = 4
};

// What a tree item of the object panel shows: a kind and the type index (row id) in it.
struct CTypeRef
{
	uint32_t kind = 0;
	uint32_t typeIndex = 0;
};

// Units, buildings and objects. The defaults are those of a type whose row is absent, or of a
// field whose column the table lacks.
struct CPlaceableType
{
	static constexpr uint32_t None = 0xFFFFFFFFu;
	static constexpr float NoRotationLimit = 180.0f;

	L_String name;
	uint8_t present = 0;
	L_String rowName;
	int32_t hierarchyPosition = -1; // row id of the hierarchy node
	uint32_t modelEvent = None; // index into the document's model events
	int32_t model = -1; // model id in the model list
	uint8_t editorPlaceable = 1; // 0 for objects
	uint8_t editorPlaceableFinal = 0;
	uint8_t altersCameraPath = 0;
	uint8_t walkable = 0;
	uint8_t animating = 0;
	uint8_t disableZWrites = 0;
	uint8_t showsClouds = 0;
	uint8_t stencilShadows = 0;
	uint8_t terrainLinked = 0;
	uint8_t snapToGrid = 0;
	uint8_t joinable = 0;
	uint8_t createsRoadblock = 0;
	uint8_t createsImpassable = 0;
	uint8_t allowObjectColor = 0;
	uint8_t randomRotationByDefault = 0;
	float randomRotation[3] = {0.0f, 0.0f, 0.0f};
	float rotationMinimum[3] = {0.0f, 0.0f, -NoRotationLimit};
	float rotationMaximum[3] = {0.0f, 0.0f, NoRotationLimit};
	uint8_t randomScaleByDefault = 0;
	float randomScaleUp[3] = {0.0f, 0.0f, 0.0f};
	float randomScaleDown[3] = {0.0f, 0.0f, 0.0f};
	float scaleMaximum[3] = {1.5f, 1.5f, 1.5f};
	float scaleMinimum[3] = {0.5f, 0.5f, 0.5f};
	uint8_t keepRatio = 1;
	uint8_t hasHealth = 0;
	uint32_t maxHealth = 0;
	uint8_t playerSignificant = 0;
	uint32_t resourceGenerated = None;
	uint32_t initialResources = 0;
	uint32_t shadowDecal = None; // row id in "Decals" of the spot shadow or bib
	float spotShadowHeight = 0.0f; // 0: the decal type's own end height
	float spotShadowWidth = 0.0f; // 0: the decal type's own end width
	uint8_t shownInMinimap = 0;
	uint32_t defaultPlacesOfPower[3] = {None, None, None}; // any not None: a place of power

	bool IsPlaceOfPower() const
	{
		return defaultPlacesOfPower[0] != None || defaultPlacesOfPower[1] != None || defaultPlacesOfPower[2] != None;
	}
};

struct CEffectType
{
	L_String name;
	uint8_t present = 0;
	L_String rowName;
	L_String fileName;
	uint8_t editorPlaceable = 0;
	uint8_t mature = 0;
	uint8_t fadedByFogOfWar = 0;
	float scaleMinimum = 0.0f;
	float scaleMaximum = 0.0f;
};

// Decal types have the columns of the document's decal table, read by the same routine.
using CDecalType = DecalTypeRecord;

// A node of the object panel's tree: parent -1 sits directly under its kind's top entry.
struct CTypeHierarchyNode
{
	L_String rowName;
	L_String name;
	int32_t parent = -1;
	uint8_t present = 0;
};
