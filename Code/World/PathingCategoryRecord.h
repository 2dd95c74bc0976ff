// One row of the database table "PathingCategories": a movement category, from which the world
// builds one passability layer.
#pragma once

#include "L_String.h"

#include <cstdint>

struct PathingCategoryRecord
{
	L_String Name; // the "Name" column
	L_String RowName; // the row's own name: what a layer is known by
	int32_t RowId = -1;
	float MaxWaterDepth = 0.0f; // world units
	float MaxSlope = 0.0f; // degrees
	bool HasRegions = false;
	int32_t MaxRegionSize = -1; // -1 no limit
	bool Present = false; // the table holds a row of this id
};
