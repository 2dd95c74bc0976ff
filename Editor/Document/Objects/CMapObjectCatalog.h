// What a map-object list asks of the catalogue that owns it beside the other kinds' lists: the
// lists of the three map-object kinds, the decal types its shadow decals are set up from, the
// light new objects cast stencil shadows from, and where its new items go. The catalogue
// implements it; it is also the objects' join-group look-up and the lists' rubber-band
// selection.
#pragma once

#include "CItemSelection.h"
#include "CMapObjectLookup.h"
#include "PlaceableTypes.h"

#include <cstdint>

class CMapObjectTypeList;
class CObjectTypeList;
class CWorldItem;
class L_ShadowLight;

class CMapObjectCatalog : public CMapObjectLookup, public CItemSelection
{
public:
	// The list of a map-object kind (0 units, 1 buildings, 2 objects); null for another kind.
	virtual CMapObjectTypeList* GetMapObjectList(int32_t kind) = 0;
	// The objects' list, whose walkable objects the units and buildings are seated on.
	virtual CObjectTypeList& GetObjects() = 0;
	// The record of a decal type of the decal list's table; null for -1 or an index without a
	// record.
	virtual const CDecalType* GetDecalType(int32_t typeIndex) const = 0;
	// The light whose stencil shadows new objects of shadow-casting types cast; null: none.
	virtual L_ShadowLight* GetShadowLight() const = 0;
	// Each map object a list creates is reported here, so that the tool can select the last one.
	virtual void SetLastCreatedItem(CWorldItem* item) = 0;

protected:
	~CMapObjectCatalog() = default;
};
