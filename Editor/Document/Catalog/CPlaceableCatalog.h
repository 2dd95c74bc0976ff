// The document's one entry to everything the object tool places: the item lists of the five
// kinds (0 units, 1 buildings, 2 objects, 3 effects, 4 decals) with their type records, the
// item about to be placed (the current item, which follows the cursor), the item under the
// cursor, the selection across every kind, and what the view, the object tool, the Properties
// bar and the document do to all kinds at once. Every operation that takes a kind answers null,
// false or nothing for a kind outside 0 to 4.
#pragma once

#include "CBuildingTypeList.h"
#include "CDecalTypeList.h"
#include "CEffectTypeList.h"
#include "CMapObjectCatalog.h"
#include "CObjectTypeList.h"
#include "CPropertiesBarHook.h"
#include "CReseatIndex.h"
#include "CUnitTypeList.h"
#include "L_PointerList.h"
#include "L_Vector.h"

#include <cstdint>
#include <span>
#include <unordered_map>

class ItemHost;
class L_ModelInstance;
class L_ShadowLight;
class L_Terrain;
struct ModelEventRecord;

class CPlaceableCatalog : public CMapObjectCatalog
{
public:
	static constexpr uint32_t PreviewId = CEffectTypeList::PreviewId; // the current item's id (-2)
	static constexpr int32_t KindCount = 5;

	// Life cycle. Load binds the document and reads the type tables (once; a second Load is
	// true and reads nothing); Unload deletes every item and shuts the lists down.
	CPlaceableCatalog();
	~CPlaceableCatalog() override;
	CPlaceableCatalog(const CPlaceableCatalog&) = delete;
	CPlaceableCatalog& operator=(const CPlaceableCatalog&) = delete;
	bool Load(ItemHost* document);
	bool Unload();
	// Forgets the current, highlighted and last created items (deleting a current map object),
	// empties the selection, resets the placement choice and empties the five lists.
	void DeleteAllItems();
	bool IsLoaded() const { return m_loaded != 0; }

	// The view.
	void UpdateVisibleItems();
	// With Show Object Models on: the item about to be placed, in objects mode while placing
	// (a map object half transparent, a decal preview through its pool), then the handles of
	// units, buildings and objects; with Show Effects on, the effects' handles.
	void DrawCurrentItem();
	static constexpr float PlacingOpacity = 0.6f;
	// The item a click under the cursor takes, of every list, the lists asked in kind order, by
	// the one rule of CHitRanking (a handle standing in a model's box is taken over the model;
	// of equal distances the earlier list's item stays); every other item is un-highlighted.
	CWorldItem* UpdateHighlight(const L_Vector& origin, const L_Vector& direction, const L_Vector& cameraPosition);
	void ResetGroupGuards(); // once per input tick

	// Selection. PickItem selects the highlighted item: toggle deselects a selected one, add
	// keeps the rest, neither replaces the selection unless the item was selected already;
	// both flags pick nothing.
	bool PickItem(bool toggle, bool add);
	void SelectInVolume(const L_ScreenRect& rectangle, bool add, bool toggle); // nothing with both
	void ClearSelection();
	void SelectItem(CWorldItem* item) override;
	// While SelectInVolume runs, the lists' bands are gathered and merged into the selection
	// once, after the last list: the selection holds every kind, and a merge per list would
	// walk past the other kinds' items each time.
	void ApplyBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected) override;
	void DeselectItem(CWorldItem* item) override;
	const L_PointerList& GetSelection() const { return m_selection; }
	void SetPropertiesBarHook(CPropertiesBarHook* hook) { m_propertiesBar = hook; }
	// Ends a pending row edit and shows the selection again; nothing without a bar.
	void RefreshPropertiesBar();
	// Shows the selection as it now stands, leaving a pending row edit alone.
	void ShowSelectionInPropertiesBar();

	// Items by id and kind.
	CWorldItem* FindItem(uint32_t id) const; // objects, units, buildings, effects, decals
	CWorldItem* FindItemOfKind(uint32_t id, int32_t kind) const; // null for NoId
	CMapObject* FindObjectById(uint32_t id) const override; // the objects' join groups
	CWorldItem* RemoveItem(uint32_t id); // the caller owns the item
	// Kinds 0 to 2: the list's CreateMapObject; 3 and 4: the list's CreateItem.
	CWorldItem* CreateItem(int32_t kind, int32_t typeIndex, uint32_t id, int32_t variant, int32_t modelId);
	void DeleteItem(CWorldItem* item);
	// The build after loading: the item into its kind's list by id.
	void AddItem(CWorldItem* item);
	L_PointerList* GetItemList(int32_t kind);
	CMapObjectTypeList* GetMapObjectList(int32_t kind) override; // kinds 0 to 2
	CUnitTypeList& GetUnits() { return m_units; }
	CBuildingTypeList& GetBuildings() { return m_buildings; }
	CObjectTypeList& GetObjects() override { return m_objects; }
	const CObjectTypeList& GetObjects() const { return m_objects; }
	CEffectTypeList& GetEffects() { return m_effects; }
	CDecalTypeList& GetDecals() { return m_decals; }

	// Placing. SetCurrentType makes the item that follows the cursor: for kinds 0 to 2 a map
	// object of the type (id PreviewId) with the variant's model, or a weighted choice for
	// variant -1, false, keeping the current item, for kind or type -1; for kinds 3 and 4 the
	// list's preview, false when it has none.
	bool SetCurrentType(int32_t kind, int32_t typeIndex, int32_t variant);
	// Where the effect about to be placed runs: the preview window's effect system (null: the
	// document's). An effect chosen already is made again there.
	void SetPreviewEffectSystem(L_EffectSystem* system);
	CWorldItem* GetCurrentItem() const { return m_currentItem; }
	CWorldItem* GetHighlightedItem() const { return m_highlightedItem; }
	CWorldItem* GetLastCreatedItem() const { return m_lastCreatedItem; }
	void SetLastCreatedItem(CWorldItem* item) override { m_lastCreatedItem = item; }
	// Draws r from 1 to the total weight with the document's generator: the first model whose
	// running weight reaches r, and its variant (1 to 10); -1, variant unchanged, when none.
	int32_t PickModelVariant(const ModelEventRecord& event, int32_t& variant);
	// The same choice for a given draw r.
	static int32_t ModelVariantForDraw(const ModelEventRecord& event, int32_t draw, int32_t& variant);
	bool CheckPlacement(CWorldItem* item); // every list in turn, to the first false
	CMapObject* FindObjectAt(const CWorldItem* except) const;
	int32_t currentKind = -1; // the object panel's choice, -1 for none
	int32_t currentTypeIndex = -1;
	// The object tool's settings: the translation mode (0 follow terrain, 1 x and y, 2 z), the
	// rotation axis (0 x, 1 y, 2 z), the model variant the panel chose (1 to 10), the kind of the
	// last deleted item (-1 none), whether a drag is going on and what it does (0 move, 1 rotate).
	int32_t translationMode = 0;
	int32_t rotationAxis = 2;
	int32_t modelVariant = 1;
	int32_t lastDeletedKind = -1;
	bool dragInProgress = false;
	int32_t dragTransform = 0;
	// The angles (degrees) and scale an item had when a drag or a property edit began; its start
	// position is kept in the item. An item without a record answers its current values.
	void SetStartAnglesAndScale(const CWorldItem& item);
	void GetStartAnglesAndScale(const CWorldItem& item, float angles[3], L_Vector& scale) const;
	void ResetToolSettings();
	// The object panel's scaling choice: 0 x, 1 y, 2 z, 3 x and y, 4 x and z, 5 y and z, 6 all.
	int32_t scalingAxes = AllScalingAxes;
	static constexpr int32_t AllScalingAxes = 6;
	// Grows (or, for a negative step, shrinks) every selected item but the effects: decals and
	// types that keep their ratio on all three axes, the others on the scaling choice's, each
	// axis held within its type's scale limits (a decal only kept above nothing). The
	// Properties bar shows the selection again.
	void ScaleSelection(float step);

	// The world. DropItemsToTerrain seats every item again; after an edit of the terrain's
	// heights (the vertices in the rectangles, with the planes built again) the second form
	// re-seats only the items that edit can move, with the same result, given that the items
	// were seated when the edit began (a whole pass would leave them where they are).
	void DropItemsToTerrain(const L_Terrain& terrain);
	void DropItemsToTerrain(const L_Terrain& terrain, std::span<const TerrainVertexRect> edited);
	void ResolveGroupMembers(const World& world);
	void StartAnimations();
	void StopAnimations();
	void ShowModels(bool show); // buildings and objects
	// The current item's model shown or hidden when it is a map object (the sub-mode flip).
	void ShowCurrentItemModel(bool show);
	void ApplyTeamColors();
	uint32_t CountPlayerItems(int32_t kind, int32_t player) const; // units and buildings
	// The light whose stencil shadows new objects of shadow-casting types cast; null: none.
	void SetShadowLight(L_ShadowLight* light) { m_shadowLight = light; }
	L_ShadowLight* GetShadowLight() const override { return m_shadowLight; }

	// Types. Kinds 0 to 2; null for another kind or an index without a record. The effect and
	// decal types have records of their own.
	const CPlaceableType* GetTypeRecord(int32_t kind, int32_t typeIndex) const;
	const CEffectType* GetEffectType(int32_t typeIndex) const;
	const CDecalType* GetDecalType(int32_t typeIndex) const override;
	static float GetModelOpacity(const L_ModelInstance& instance); // 1 without parts

private:
	// ApplyBand's merge of both lists into the selection.
	void MergeBand(std::vector<CBandItem>& selected, std::vector<CBandItem>& deselected);
	CPlaceableList* ListOfKind(int32_t kind);
	const CPlaceableList* ListOfKind(int32_t kind) const;
	// Forgets the current item: a map object of the catalogue's is deleted, and with
	// givePreviewsBack an effect or decal preview goes back to its list too.
	void ReleaseCurrentItem(bool givePreviewsBack);
	// Forgets an item that is about to leave the lists.
	void ForgetItem(const CWorldItem* item);
	bool SetCurrentMapObject(int32_t kind, int32_t typeIndex, int32_t variant);

	uint8_t m_loaded = 0;
	CUnitTypeList m_units;
	CBuildingTypeList m_buildings;
	CObjectTypeList m_objects;
	CEffectTypeList m_effects;
	CDecalTypeList m_decals;
	CWorldItem* m_currentItem = nullptr; // a map object of the catalogue's own, or a list's preview
	CWorldItem* m_highlightedItem = nullptr;
	CWorldItem* m_lastCreatedItem = nullptr;
	L_PointerList m_selection; // ascending id; does not own
	// A rubber band's tick: the lists' items gathered, each list in ascending id.
	bool m_gatheringBand = false;
	std::vector<CBandItem> m_bandSelected, m_bandDeselected;
	ItemHost* m_document = nullptr;
	CPropertiesBarHook* m_propertiesBar = nullptr; // the shell's
	L_ShadowLight* m_shadowLight = nullptr; // the light list's
	CReseatIndex m_reseatIndex;
	ReseatChanges m_reseatChanges; // kept for its storage
	struct StartAnglesAndScale
	{
		float angles[3];
		L_Vector scale;
	};
	std::unordered_map<uint32_t, StartAnglesAndScale> m_startTransforms; // by item id
};
