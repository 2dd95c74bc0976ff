// The placed decals of the catalogue (kind 4) with the decal types of the "Decals" table:
// creates and deletes decal items together with their decals from the document's pool of
// placed decals, keeps the decal about to be placed (the preview, from the same pool), checks
// a proposed placement and selects with a rubber band.
#pragma once

#include "CDecalItem.h"
#include "CDecalTypeTable.h"
#include "CPlaceableList.h"
#include "DecalSetup.h"
#include "L_DecalPool.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <unordered_map>

class CItemSelection;
class L_ResourceDatabase;
struct L_ScreenRect;

class CDecalTypeList : public CPlaceableList
{
public:
	CDecalTypeList(); // the type table reads the process-wide database
	explicit CDecalTypeList(L_ResourceDatabase& database);
	~CDecalTypeList() override;

	// Life cycle. Load is true at once when the list is loaded already; Shutdown is false
	// when it was not loaded.
	bool Load(ItemHost* document);
	bool Shutdown();
	// Gives every item's decal back with the items; the preview stays.
	void DeleteAllItems();

	// Items. The item list's plain CreateItem makes nothing: a decal needs its type.
	CWorldItem* CreateItem() override { return nullptr; }
	// A new decal of the type (null past the records) with a decal of the pool set up from
	// the type, named "<type> n" with the lowest free n, filed by id. Unnamed, it is filed
	// without a name, for a world's build to give it the file's.
	CDecalItem* CreateItem(int32_t typeIndex, uint32_t id, bool named = true);
	void DeleteItem(CWorldItem* item) override;

	// The decal about to be placed; -1 or an index without a record leaves none and gives
	// false.
	bool SetPreview(int32_t typeIndex);
	CDecalItem* GetPreview() const { return m_preview; }
	// Gives the preview's decal back and deletes it; nothing without one. The catalogue calls
	// it when it switches to another kind.
	void DeletePreview();
	// The texture that cloud-blending decals show on their second stage (the view's cloud
	// layer; none until it is given).
	void SetCloudTexture(HLTEXTURE texture) { m_cloudTexture = texture; }

	// Placement: false for a decal whose box meets the box of a visible decal of another id;
	// true for items of other kinds.
	bool CheckPlacement(const CWorldItem& item) const;
	// Selects the visible, unlocked decals whose box meets the rectangle's clip volume;
	// without add the others are deselected.
	void SelectInVolume(const L_ScreenRect& rectangle, bool add);
	// Where the rubber band files its selection (the catalogue's); null: this list's own.
	void SetSelection(CItemSelection* selection) { m_selection = selection; }

	// Types.
	uint32_t GetTypeCount() const { return m_types.GetCount(); }
	const CDecalType* GetType(uint32_t typeIndex) const { return m_types.GetRecord(typeIndex); }
	const CDecalTypeTable& GetTypeTable() const { return m_types; }

private:
	// A decal of the document's pool set up from the type for the item; the item keeps none
	// when the pool is used up.
	void TakeDecal(CDecalItem& item, const CDecalType& type, DecalUse use);
	// The item's decal back to the pool with the material made for it.
	void ReleaseDecal(CDecalItem& item);

	CDecalItem* m_preview = nullptr; // owned
	HLTEXTURE m_cloudTexture = nullptr;
	CItemSelection* m_selection = nullptr;
	CDecalTypeTable m_types;
	// The default materials made for decals whose type names none, by decal; released when
	// the decal goes back to the pool.
	std::unordered_map<L_DecalPool::Handle, HLMATERIAL> m_madeMaterials;
};
