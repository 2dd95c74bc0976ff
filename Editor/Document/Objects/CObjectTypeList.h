// The placed objects (kind 2) with the object types: besides what every map-object list does,
// it finds the walkable surfaces under a point, which units, buildings and objects are seated
// on, and turns the group members of a loaded world from names into ids.
#pragma once

#include "CMapObjectTypeList.h"

#include <vector>

class L_Ray;
class WalkableSurface;
class WalkableTriangle;
class World;

class CObjectTypeList : public CMapObjectTypeList
{
public:
	explicit CObjectTypeList(CMapObjectCatalog& catalog) : CMapObjectTypeList(PlaceableObject, catalog) {}

	// The surface of the first object in id order whose walkable surface has a triangle under
	// the ray; null when none has.
	const WalkableSurface* FindWalkableSurfaceAt(const L_Ray& ray) const;
	// The objects that have a walkable surface, in id order. Re-seating gathers them once: a
	// map holds a handful of them among thousands of objects.
	void GatherWalkableObjects(std::vector<const CMapObject*>& objects) const;
	// The top triangle under the ray of the first of the objects whose surface has one, with
	// that surface; null when none has.
	static const WalkableTriangle* FirstTriangleUnder(const std::vector<const CMapObject*>& objects, const L_Ray& ray,
		const WalkableSurface*& surface);
	// The first visible, highlighted object with a walkable surface that is not except (by
	// id); null when there is none.
	CMapObject* FindWalkableObject(const CWorldItem* except) const;
	// After loading, each member entry holds an index into the world's string table: it becomes
	// the id of the first object, in id order, of that exact name. An entry whose name is no
	// object's gets CWorldItem::NoId, so that it can never name an unrelated item whose id
	// happens to equal the index.
	void ResolveGroupMembers(const World& world);
};
