// The item list of one map-object kind (units, buildings or objects) with the type records of
// that kind: it makes new map objects of a type with their model, name and hit points, deletes
// them with what they hold in the document, checks a proposed placement against its visible
// items, seats its items on the terrain or on walkable objects after the terrain changed, and
// pauses, resumes, shows and selects their models. The catalogue owns one list per kind.
#pragma once

#include "CMapObject.h"
#include "CPlaceableList.h"
#include "CPlaceableTypeTable.h"
#include "CReseatIndex.h"
#include "CWalkableDecks.h"
#include "L_DecalPool.h"
#include "L_ResourcePool.h"
#include "PlaceableTypes.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CPlaceableCatalog;
class CReseatIndex;
class L_Terrain;

// What a re-seating pass after an edit has changed so far: the terrain vertices whose planes
// changed (each item's ground is read from one vertex's planes) and the boxes of the walkable
// surfaces it built again, before and after.
struct ReseatChanges
{
	struct Box
	{
		float minX, minY, maxX, maxY;
	};
	std::vector<TerrainVertexRect> planes;
	std::vector<Box> surfaces;
	// The decks the items are seated on, gathered when the first list has items to seat (kept
	// from the last pass while they are current).
	CWalkableDecks decks;
	bool decksGathered = false;
	// Scratch a pass reuses: the items of a list to seat, and the terrain's height under each.
	std::vector<uint32_t> ranks;
	std::vector<float> grounds;
};

class CMapObjectTypeList : public CPlaceableList
{
public:
	// Life cycle. The list reports what it creates to the catalogue and selects into the
	// catalogue's selection.
	CMapObjectTypeList(PlaceableKind kind, CPlaceableCatalog& catalog);
	~CMapObjectTypeList() override;

	// Map objects are made by CreateMapObject, which needs the type, the variant and the model:
	// CreateItem makes nothing. DeleteItem is DeleteMapObject.
	CWorldItem* CreateItem() override { return nullptr; }
	void DeleteItem(CWorldItem* item) override;

	// Binds the document and reads the kind's type table and hierarchy.
	bool Load(CWedDoc* document);

	// A new map object of the type, at the origin, named "<type name> n" with the lowest free
	// n, inserted by id and reported as the catalogue's last created item. Null for type index
	// -1 or past the records; null after the message "Sorry, the model did not load." when the
	// model cannot be set up.
	CMapObject* CreateMapObject(int32_t typeIndex, uint32_t id, int32_t variant, int32_t modelId);
	// A map object made elsewhere (a loaded world's, a deletion's undone) filed by id.
	void AddMapObject(CMapObject* item);
	// Gives back what the object holds in the document (its script name, the cells its
	// footprint blocks, its shadow decal), unlinks it and deletes it. Cells that another
	// impassable object still covers stay blocked.
	void DeleteMapObject(CMapObject* item);
	// Gives every item's shadow decal back with the items.
	void DeleteAllItems();
	// The spot shadow or bib of the item's type from the document's shadow-decal pool, set up
	// under the item; none when the type names no decal type the table has, or when the pool
	// is used up.
	void AttachShadowDecal(CMapObject& item);

	// Placement: false when a visible item of this list with another id overlaps the item's
	// box; every visible item's overlap flag tells whether it overlaps the item. Effects and
	// decals pass.
	bool CheckPlacement(CWorldItem* item);
	// Seats every item on the terrain, or on the top of a walkable object under it, at its
	// height offset, and builds its walkable surface again where it has one. The object list
	// moves only joinable objects that are not masters, and takes their groups along.
	void DropItemsToTerrain(const L_Terrain& terrain);
	// The same after an edit, for the items whose ground changed or that stand under a walkable
	// surface this pass built again, found through the index (this list is its list number
	// list). The surfaces it builds again go into changes for the items still to come.
	void DropItemsToTerrain(const L_Terrain& terrain, CReseatIndex& index, uint32_t list, ReseatChanges& changes);

	// Models and groups.
	void ResetGroupGuards();
	void PauseAnimations();
	void ResumeAnimations(uint32_t tick);
	// Every part flag of every model to show, and the world matrix back to the identity until
	// the next draw sets it.
	void ShowModels(bool show);
	void ApplyTeamColors();
	uint32_t CountPlayerItems(int32_t player) const;

	// Rubber band: visible, unlocked items whose box meets the rectangle's clip volume join the
	// catalogue's selection; the others leave it unless add is set.
	void SelectInVolume(const L_ScreenRect& rectangle, bool add);

	// Types. GetType is null for -1 and for an index past the records.
	PlaceableKind GetKind() const { return m_types.GetKind(); }
	const CPlaceableTypeTable& GetTypes() const { return m_types; }
	const CPlaceableType* GetType(int32_t typeIndex) const;
	// How many placed items of the type the list holds: each one made or added counts, each one
	// deleted no longer does. The type records stay as the table gave them; the counts live here.
	uint32_t GetUseCount(int32_t typeIndex) const;

protected:
	// Whether re-seating moves the item: every unit and building; of the objects only the
	// joinable ones that are not masters, as members ride with their master and masters are
	// placed by the designer.
	bool Reseats(const CMapObject& item) const
	{
		return GetKind() != PlaceableObject || (item.IsJoinable() && !item.IsMaster());
	}
	// One item of DropItemsToTerrain that Reseats, standing at position over terrain of height
	// ground: onto the top triangle of the first deck under a ray from ground + RayStart down
	// (an object never onto its own), else onto the ground, at its height offset. An object is
	// translated, its group with it; other items are placed. A surface it has is built again
	// and the decks are told.
	void ReseatItem(CMapObject& item, L_Vector position, float ground, CWalkableDecks& decks) const;
	static constexpr float RayStart = 200.0f; // above the terrain, so decks under it are found

	// The item's shadow decal back to the pool with the material made for it.
	void ReleaseShadowDecal(CMapObject& item);
	void CountUse(int32_t typeIndex, bool added);

	CPlaceableCatalog& m_catalog;
	CPlaceableTypeTable m_types;
	// The default materials made for shadow decals whose decal type names none, by decal.
	std::unordered_map<L_DecalPool::Handle, HLMATERIAL> m_shadowMaterials;
	std::vector<uint32_t> m_useCounts; // by type index
};

// The lists of kinds 0 to 2 hold map objects only.
inline CMapObject* MapObjectOfNode(const L_PointerList::Node* node)
{
	return static_cast<CMapObject*>(ItemOfNode(node));
}
