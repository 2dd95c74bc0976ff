// The placed units (kind 0) with the unit types of "Units".
#pragma once

#include "CMapObjectTypeList.h"

class CUnitTypeList : public CMapObjectTypeList
{
public:
	explicit CUnitTypeList(CMapObjectCatalog& catalog) : CMapObjectTypeList(PlaceableUnit, catalog) {}
};
