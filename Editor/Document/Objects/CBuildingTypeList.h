// The placed buildings (kind 1) with the building types of "Buildings".
#pragma once

#include "CMapObjectTypeList.h"

class CBuildingTypeList : public CMapObjectTypeList
{
public:
	explicit CBuildingTypeList(CMapObjectCatalog& catalog) : CMapObjectTypeList(PlaceableBuilding, catalog) {}
};
