// The rows the marker list reads from the database: the marker types, the creatures a spawn
// point may spawn and each type's property definitions, plus the state of one search for a
// spot a marker may stand on. Records are found by row id; an id without a row answers with a
// blank record whose present flag is 0, and every loop skips those.
#pragma once

#include "L_Color.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>

// One row of "WorldEditorMarkerTypes".
struct MarkerType
{
	L_String rowName; // the row's label
	L_String name; // shown in the panel; the base of new markers' names
	uint32_t modelId = 0;
	int32_t rowId = -1;
	int32_t billboardTexture = 0;
	L_String propertiesTable;
	int32_t maxMarkers = 0;
	uint8_t hiddenInFinalRelease = 0; // left out of the panel's type list
	uint8_t tiedToGround = 0;
	uint8_t limitToPassableTerrain = 0;
	uint8_t limitToLand = 0;
	uint8_t limitToWater = 0;
	float minWaterDepth = 0.0f;
	float maxWaterDepth = 0.0f;
	L_Color color;
	int32_t placedCounter = 0; // up for every marker filed, down for every marker deleted
	uint8_t present = 0;
};

// One row of "AmbientLife": a creature a "Creature Spawn Point" may spawn.
struct AmbientLifeEntry
{
	L_String rowName;
	L_String name;
	uint8_t present = 0;
};

// One row of a type's property table.
struct MarkerPropertyDef
{
	L_String rowName; // the property's key, such as "SCRIPTWAYPOINTPROPERTY_RADIUS"
	L_String name; // shown in the Properties bar
	int32_t rowId = -1;
	L_String dataType; // "float", "long", "radius" (read as a float) or another word
	float minimum = 0.0f;
	float maximum = 0.0f;
	float defaultValue = 0.0f;
	uint8_t present = 0;
};

// The state of one search for a spot under a type's rule.
struct MarkerPlacementSearch
{
	static constexpr float NoneFound = 3.4028235e38f;

	L_Vector cursor{0.0f, 0.0f, 0.0f, 1.0f};
	float minWaterDepth = 0.0f;
	float maxWaterDepth = 0.0f;
	uint8_t passableOnly = 0;
	uint8_t ignoreOccupied = 0;
	float bestDistance = NoneFound; // squared, in x and y
	L_Vector best{0.0f, 0.0f, 0.0f, 1.0f};

	bool Found() const { return bestDistance < NoneFound; }
};
