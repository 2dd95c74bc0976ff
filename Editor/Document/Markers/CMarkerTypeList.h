// The document's markers: the marker types read from the database once, one list of placed
// markers per type, the selection and highlight across all types, the creation of a new marker
// with its unique script name, and the search for a spot under the cursor that each type's
// placement rule allows. It carries the markers to and from the world's marker records.
#pragma once

#include "CCarriedKind.h"
#include "CIdIndexedTable.h"
#include "CMarkerItem.h"
#include "CMarkerList.h"
#include "L_PointerList.h"
#include "MarkerTypeRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPropertiesBarHook;
class ItemHost;
class L_ResourceDatabase;
struct L_ScreenRect;

// The extent the spot search walks: the terrain's cell size and its size in world units.
struct MarkerSearchGrid
{
	float cellSize = 1.0f;
	float width = 0.0f;
	float height = 0.0f;
};

class CMarkerTypeList final : public CCarriedKind
{
public:
	static constexpr uint32_t MaxSearchPasses = 20;
	static constexpr float OccupiedReach = 0.5f; // in x and in y: a square, not a circle
	static constexpr float WalkableReach = 10000.0f;

	// Which test a type's spots pass.
	enum class Rule
	{
		None,
		Water,
		Land,
		Passable,
	};

	CMarkerTypeList();
	~CMarkerTypeList() override;
	CMarkerTypeList(const CMarkerTypeList&) = delete;
	CMarkerTypeList& operator=(const CMarkerTypeList&) = delete;

	// Reads "WorldEditorMarkerTypes", each type's property table and "AmbientLife" once; false
	// when the database is not loaded. A type with more property rows than a marker record holds
	// keeps the first ones, and one warning names the types.
	bool Load(ItemHost* owner, L_ResourceDatabase& database);
	void Unload(); // deletes every marker and forgets the tables

	// Types. A type index is the type's row id; an id without a row has no type.
	const MarkerType* GetType(int32_t typeIndex) const;
	uint32_t GetTypeLimit() const { return m_types.GetIdLimit(); } // the largest type row id + 1
	CMarkerList* GetList(int32_t typeIndex) const; // null for an index without a type
	uint32_t GetPlacedCount(int32_t typeIndex) const; // the markers in the type's list
	// True while the type has fewer markers than its maximum; else false after "Maximum number
	// of markers (N) for this type reached.". A maximum of 0 or less never has room.
	bool HasRoomFor(int32_t typeIndex) const;
	const CIdIndexedTable<AmbientLifeEntry>& GetAmbientLife() const { return m_ambientLife; }
	static Rule RuleOf(const MarkerType& type);

	// Markers.
	// Files the marker under its type by id; it becomes the last added. False (nothing filed)
	// when its type does not exist.
	bool AddMarker(CMarkerItem* marker);
	// A new marker of the type with the id: its model, a name "<type name> n" and its values,
	// filed. Null, after "Sorry, the model did not load.", when the model does not load.
	CMarkerItem* CreateMarker(int32_t typeIndex, uint32_t id);
	CMarkerItem* FindMarker(uint32_t id) const;
	// Unlinks the marker from its list, the selection, the highlight and the last added; the
	// caller deletes it and counts it out.
	CMarkerItem* RemoveMarker(uint32_t id);
	// Gives the name back, counts it out, unlinks and deletes it.
	void DeleteMarker(CMarkerItem* marker);
	void RemoveAllMarkers();
	std::vector<CMarkerItem*> CollectMarkers(int32_t typeIndex) const; // by id
	std::vector<CMarkerItem*> CollectAllMarkers() const; // type by type, each by id
	const std::vector<std::unique_ptr<CMarkerItem>>& GetUntyped() const { return m_untyped; } // kept aside
	CMarkerItem* GetLastAdded() const { return m_lastAdded; }

	// Selection and highlight.
	void SelectMarker(CMarkerItem* marker);
	void DeselectMarker(CMarkerItem* marker);
	void ClearSelection();
	const L_PointerList& GetSelection() const { return m_selection; }
	CMarkerItem* GetFirstSelected() const;
	// The select tool's click: add is Shift, toggle is Control. Both held change nothing.
	bool PickHighlighted(bool add, bool toggle);
	void SelectInRect(const L_ScreenRect& rectangle, bool add);
	void UpdateHighlight(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye);
	CMarkerItem* GetHighlighted() const { return m_highlighted; }
	void SetHighlighted(CMarkerItem* marker); // a hit test's result (tests and the panel)
	void SetPropertiesBarHook(CPropertiesBarHook* hook) { m_propertiesBar = hook; }
	void ShowSelection();

	// The panel's choices.
	int32_t GetCurrentType() const { return m_currentType; }
	void SetCurrentType(int32_t typeIndex) { m_currentType = typeIndex; }
	int32_t GetTypeToExpand() const { return m_typeToExpand; }
	void SetTypeToExpand(int32_t typeIndex) { m_typeToExpand = typeIndex; }

	// Placement.
	// The square search round the cursor's cell, widened a cell at a time: the spot nearest to
	// the cursor that passes the test. Samples lie at cell steps along the square's edges; at
	// most MaxSearchPasses squares. passes, when given, counts the squares tested.
	static bool FindPlacementSpot(const MarkerSearchGrid& grid, MarkerPlacementSearch& search,
		const std::function<bool(float x, float y)>& test, uint32_t* passes = nullptr);
	// Whether a spot passes the rule, the free-spot test and the passable-only test.
	bool SpotPasses(Rule rule, const MarkerPlacementSearch& search, float x, float y) const;
	// The preview for the current type at the cursor's ground point; the ray finds walkable
	// surfaces of placed objects.
	void UpdatePlacementPreview(const L_Vector& ground, const L_Vector& origin, const L_Vector& direction);
	bool IsPreviewValid() const { return m_previewValid != 0; }
	const L_Vector& GetPreviewPosition() const { return m_previewPosition; }
	const L_Vector& GetPreviewCursor() const { return m_previewCursor; }
	void InvalidatePreview() { m_previewValid = 0; }
	// Whether the marker may stay at the position under its type's rule; spots taken by other
	// markers do not count.
	bool CanPlaceAt(const CMarkerItem& marker, const L_Vector& position) const;
	MarkerSearchGrid GetSearchGrid() const;
	// The point of a placed object's walkable surface the ray meets within WalkableReach.
	bool FindWalkablePoint(const L_Vector& origin, const L_Vector& direction, L_Vector& point) const;

	// Each frame: which markers the view shows, and, while the world is animated, their spin.
	void UpdateVisibleItems(bool animated);
	void DrawPlacementPreview();

	// CCarriedKind. A marker without a name is left out. One of a type the table lacks is kept
	// aside, out of the tools' reach, and saved as it came; one whose model does not load is
	// kept without it. One warning each says how many.
	void BuildFromWorld(World& world, CItemBuildContext& context) override;
	void AddNames(CNameList& names) const override;
	// Type by type, each type's markers by id.
	void Gather(World& world, const L_SortedStringTable& table) const override;
	void DeleteAll() override { RemoveAllMarkers(); }
	void DropToTerrain(const L_Terrain&) override {}

private:
	bool LoadMarkerTypes(L_ResourceDatabase& database);
	bool LoadAmbientLife(L_ResourceDatabase& database);
	void CreateTypeLists(L_ResourceDatabase& database);
	MarkerType* TypeRecord(int32_t typeIndex);
	bool IsOccupied(float x, float y) const;
	std::vector<const CMarkerItem*> InSavedOrder() const; // kept-aside markers too
	bool IsPassableSpot(float x, float y) const;

	ItemHost* m_owner = nullptr;
	CIdIndexedTable<MarkerType> m_types;
	// One list per present type, in the table's row order.
	std::vector<std::unique_ptr<CMarkerList>> m_lists;
	CIdIndexedTable<AmbientLifeEntry> m_ambientLife;
	std::vector<std::unique_ptr<CMarkerItem>> m_untyped; // loaded markers of types the table lacks
	CMarkerItem* m_lastAdded = nullptr;
	CMarkerItem* m_highlighted = nullptr;
	L_PointerList m_selection; // in the order selected; the lists own the markers
	CPropertiesBarHook* m_propertiesBar = nullptr;
	int32_t m_currentType = -1;
	int32_t m_typeToExpand = -1;
	uint8_t m_previewValid = 0;
	L_Vector m_previewPosition{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector m_previewCursor{0.0f, 0.0f, 0.0f, 1.0f};
	uint8_t m_loaded = 0;
};
