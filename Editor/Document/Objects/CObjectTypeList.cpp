/*
 * Answers which placed object's walkable surface lies under a ray, and turns the group members of
 * a loaded world into ids. Surface queries gather the objects that have one and take the first
 * hit, so list order, not height, decides between surfaces that overlap. Resolving writes the id
 * over the string index in the same field, so it must run just once, when the list already holds
 * the objects the names refer to.
 */
#include "CObjectTypeList.h"

#include "L_Ray.h"
#include "L_Terrain.h"
#include "WalkableSurface.h"
#include "World.h"

void CObjectTypeList::GatherWalkableObjects(std::vector<const CMapObject*>& objects) const
{
	objects.clear();
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		if (MapObjectOfNode(node)->GetWalkableSurface() != nullptr)
			objects.push_back(MapObjectOfNode(node));
}

const WalkableTriangle* CObjectTypeList::FirstTriangleUnder(const std::vector<const CMapObject*>& objects, const L_Ray& ray,
	const WalkableSurface*& surface)
{
	for (const CMapObject* object : objects)
	{
		// A surface built again while re-seating is asked as it stands now.
		surface = object->GetWalkableSurface();
		L_Vector point;
		const WalkableTriangle* triangle =
			surface != nullptr ? surface->GetHeightAt(ray, point, WalkableSurface::TopReferenceHeight) : nullptr;
		if (triangle != nullptr)
			return triangle;
	}
	// The loop leaves the last object's surface here even when its triangle was missed, and
	// FindWalkableSurfaceAt returns this value without looking at the triangle.
	surface = nullptr;
	return nullptr;
}

const WalkableSurface* CObjectTypeList::FindWalkableSurfaceAt(const L_Ray& ray) const
{
	std::vector<const CMapObject*> walkable;
	GatherWalkableObjects(walkable);
	const WalkableSurface* surface = nullptr;
	FirstTriangleUnder(walkable, ray, surface);
	return surface;
}

CMapObject* CObjectTypeList::FindWalkableObject(const CWorldItem* except) const
{
	for (const L_PointerList::Node* node = GetVisibleItems().GetHead(); node != nullptr; node = node->next)
	{
		CMapObject* item = MapObjectOfNode(node);
		if (item->IsHighlighted() && item->GetWalkableSurface() != nullptr && (except == nullptr || item->IdDiffers(*except)))
			return item;
	}
	return nullptr;
}

void CObjectTypeList::ResolveGroupMembers(const World& world)
{
	for (const L_PointerList::Node* node = GetAllItems().GetHead(); node != nullptr; node = node->next)
		for (CGroupMember& member : MapObjectOfNode(node)->GetGroupMembers())
		{
			const L_String* name = world.GetString(int32_t(member.memberId));
			// Stays in place when the index has no string, as the search below is then not
			// entered.
			uint32_t id = CWorldItem::NoId;
			for (const L_PointerList::Node* other = GetAllItems().GetHead(); name != nullptr && other != nullptr;
				 other = other->next)
			{
				L_String otherName;
				MapObjectOfNode(other)->GetName(otherName);
				if (otherName == *name)
				{
					id = MapObjectOfNode(other)->GetId();
					break;
				}
			}
			member.memberId = id;
		}
}
