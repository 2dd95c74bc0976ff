/*
 * Reads the marker types and their property tables, then keeps one list of placed markers per type
 * and turns world records into markers and back. A type index resolves to a table row, and that
 * row's position picks the list, so the table and the lists must stay in step. Loading fills the
 * types first, then the lists, and only then can markers be built, created or filed. Selection,
 * highlight and last added are plain pointers to filed markers and are dropped whenever a marker
 * leaves its list. The placement preview turns a type's flags into one rule and tests spots
 * against it, on a walkable surface or by a widening search.
 */
#include "CMarkerTypeList.h"

#include "CHitRanking.h"
#include "CLakeManager.h"
#include "CModelList.h"
#include "CNameList.h"
#include "CPropertiesBarHook.h"
#include "CTableReader.h"
#include "DocumentStrings.h"
#include "ItemHost.h"
#include "L_Frustum.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_Ray.h"
#include "L_ResourceDatabase.h"
#include "L_Terrain.h"
#include "MessagePresenter.h"
#include "PassabilityGrid.h"
#include "WalkableSurface.h"
#include "World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// Positions in the column list that LoadMarkerTypes passes to the table reader. The two must keep
// the same order: a name inserted in one alone shifts the fields after it, for example reading
// Model where PropertiesTable is meant.
enum TypeColumn : uint32_t
{
	ColumnName,
	ColumnModel,
	ColumnPropertiesTable,
	ColumnHiddenInFinalRelease,
	ColumnTiedToGround,
	ColumnLimitToPassableTerrain,
	ColumnLimitToLand,
	ColumnLimitToWater,
	ColumnMinWaterDepth,
	ColumnMaxWaterDepth,
	ColumnBillboardTexture,
	ColumnMaxMarkers,
	ColumnColorRed,
	ColumnColorGreen,
	ColumnColorBlue
};

// The number in this text is written out by hand, so it has to change together with
// CMarkerList::MaxStoredProperties.
constexpr const char* TrimmedTypesText = "These marker types define more than 5 properties; a marker keeps the first 5: ";
constexpr const char* ModellessText = " placed markers whose model did not load were kept without it.";
constexpr const char* DroppedText = " placed markers without a name were left out.";
constexpr const char* UntypedText = " placed markers of a marker type the database lacks are kept as they are, but cannot be edited.";

// The downcast relies on the lists holding nothing but marker items, which AddMarker ensures by
// taking no other type.
CMarkerItem* MarkerOf(const L_PointerList::Node* node)
{
	return static_cast<CMarkerItem*>(ItemOfNode(node));
}

// The temporary L_String lives until the end of the full statement, so the text pointer stays
// valid while the message is shown.
void Warn(const std::string& text)
{
	PresentMessage(L_String(text.c_str()).GetText(), EditorMessageCaption, MB_OK);
}

// Gives null for no owner, no terrain or a terrain not yet created, so callers need a single null
// test before they use it.
const L_Terrain* TerrainOf(const ItemHost* owner)
{
	if (owner == nullptr)
		return nullptr;
	const L_Terrain* terrain = const_cast<ItemHost*>(owner)->GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}
}

CMarkerTypeList::CMarkerTypeList() = default;

CMarkerTypeList::~CMarkerTypeList()
{
	// Unload also leaves the object ready for another Load, so destruction and an explicit unload
	// share one path.
	Unload();
}

bool CMarkerTypeList::Load(ItemHost* owner, L_ResourceDatabase& database)
{
	// A repeated call returns at once and keeps the markers and the first owner; the tables are
	// read again only after Unload clears the flag.
	if (m_loaded != 0)
		return true;
	m_currentType = -1;
	m_typeToExpand = -1;
	m_loaded = 1;
	// Must be set before CreateTypeLists, which hands the owner to each new list.
	m_owner = owner;
	m_lists.clear();
	m_highlighted = nullptr;
	m_lastAdded = nullptr;
	m_previewValid = 0;
	if (!LoadMarkerTypes(database))
		return false;
	// Needs the type rows in place, since it makes one list for each row that LoadMarkerTypes
	// read.
	CreateTypeLists(database);
	return LoadAmbientLife(database);
}

void CMarkerTypeList::Unload()
{
	// Comes first because it walks both the lists and the type rows, which the next lines throw
	// away.
	RemoveAllMarkers();
	m_lists.clear();
	m_types.Free();
	m_ambientLife.Free();
	m_lastAdded = nullptr;
	m_loaded = 0;
}

bool CMarkerTypeList::LoadMarkerTypes(L_ResourceDatabase& database)
{
	// Each row is read through the TypeColumn positions, which index the name list given here, not
	// the order of columns in the database.
	return ReadIdIndexedTable(database, m_types, "WorldEditorMarkerTypes",
		{"Name", "Model", "PropertiesTable", "HiddenInFinalRelease", "TiedToGround", "LimitToPassableTerrain",
			"LimitToLand", "LimitToWater", "MinWaterDepth", "MaxWaterDepth", "BillboardTexture", "MaxMarkers",
			"Color_Red", "Color_Green", "Color_Blue"},
		[](MarkerType& type, const CTableReader& row)
		{
			type.name = row.GetText(ColumnName);
			type.modelId = row.GetUnsigned(ColumnModel);
			type.propertiesTable = row.GetText(ColumnPropertiesTable);
			type.hiddenInFinalRelease = row.GetFlag(ColumnHiddenInFinalRelease);
			type.tiedToGround = row.GetFlag(ColumnTiedToGround);
			type.limitToPassableTerrain = row.GetFlag(ColumnLimitToPassableTerrain);
			type.limitToLand = row.GetFlag(ColumnLimitToLand);
			type.limitToWater = row.GetFlag(ColumnLimitToWater);
			type.minWaterDepth = row.GetFloat(ColumnMinWaterDepth);
			type.maxWaterDepth = row.GetFloat(ColumnMaxWaterDepth);
			type.billboardTexture = row.GetInt(ColumnBillboardTexture);
			type.maxMarkers = row.GetInt(ColumnMaxMarkers);
			// Each channel is cut to its low 8 bits before it is widened to int, so 255 stays 255
			// but 300 becomes 44 rather than being clamped.
			type.color = L_Color(int(uint8_t(row.GetUnsigned(ColumnColorRed))), int(uint8_t(row.GetUnsigned(ColumnColorGreen))),
				int(uint8_t(row.GetUnsigned(ColumnColorBlue))));
		});
}

bool CMarkerTypeList::LoadAmbientLife(L_ResourceDatabase& database)
{
	return ReadIdIndexedTable(database, m_ambientLife, "AmbientLife", {"Name"},
		[](AmbientLifeEntry& entry, const CTableReader& row)
		{ entry.name = row.GetText(0); });
}

// Adds exactly one list per row, in row order, even for a type without properties. GetList depends
// on this, because it uses a row's position as the index into the lists.
void CMarkerTypeList::CreateTypeLists(L_ResourceDatabase& database)
{
	m_lists.clear();
	std::string trimmedTypes;
	for (uint32_t position = 0; position < m_types.GetRowCount(); ++position)
	{
		MarkerType& type = *(m_types.begin() + position);
		// The id is copied into the record so that code holding only a MarkerType still knows its
		// type index.
		type.rowId = int32_t(m_types.GetRowId(position));
		type.placedCounter = 0;
		auto list = std::make_unique<CMarkerList>();
		list->Init(m_owner);
		bool trimmed = false;
		list->LoadProperties(database, type, trimmed);
		// Names are joined as they come, the comma going before every name but the first: two
		// trimmed types give "A, B" and a single warning after the loop.
		if (trimmed)
			trimmedTypes += std::string(trimmedTypes.empty() ? "" : ", ") + type.name.GetNarrow();
		m_lists.push_back(std::move(list));
	}
	if (!trimmedTypes.empty())
		Warn(TrimmedTypesText + trimmedTypes + ".");
}

// Types.

const MarkerType* CMarkerTypeList::GetType(int32_t typeIndex) const
{
	// A negative index, such as the -1 for no current type, would turn into a huge unsigned id, so
	// it is refused before the lookup.
	if (typeIndex < 0)
		return nullptr;
	return m_types.Find(uint32_t(typeIndex));
}

MarkerType* CMarkerTypeList::TypeRecord(int32_t typeIndex)
{
	const MarkerType* type = GetType(typeIndex);
	if (type == nullptr)
		return nullptr;
	// Finds the row's offset from the const pointer and applies it to the mutable table, which
	// gives write access without casting const away. The table has at least one row here, since
	// GetType found one.
	return &*(m_types.begin() + (type - &*m_types.begin()));
}

CMarkerList* CMarkerTypeList::GetList(int32_t typeIndex) const
{
	const MarkerType* type = GetType(typeIndex);
	if (type == nullptr)
		return nullptr;
	// Row ids may have gaps, so the position is used and not the id: with row ids 3, 7 and 12,
	// type 7 sits at position 1 and owns list 1. The bounds test covers rows that have no list
	// yet.
	const size_t position = size_t(type - &*m_types.begin());
	return position < m_lists.size() ? m_lists[position].get() : nullptr;
}

uint32_t CMarkerTypeList::GetPlacedCount(int32_t typeIndex) const
{
	const CMarkerList* list = GetList(typeIndex);
	return list != nullptr ? list->GetAllItems().GetCount() : 0;
}

bool CMarkerTypeList::HasRoomFor(int32_t typeIndex) const
{
	const MarkerType* type = GetType(typeIndex);
	if (type == nullptr)
		return false;
	// Both sides are widened to 64 bits so that a negative maximum stays negative. Compared as
	// unsigned, -1 would become the largest value and let every marker in.
	if (int64_t(GetPlacedCount(typeIndex)) < int64_t(type->maxMarkers))
		return true;
	const std::string text = "Maximum number of markers (" + std::to_string(type->maxMarkers) + ") for this type reached.";
	PresentMessage(L_String(text.c_str()).GetText(), EditorMessageCaption, MB_OK);
	return false;
}

// The flags are ranked, so a type with several of them gets one rule: water and land together give
// Water. The passable flag is not lost when it is outranked, as SpotPasses tests it separately
// through passableOnly.
CMarkerTypeList::Rule CMarkerTypeList::RuleOf(const MarkerType& type)
{
	if (type.limitToWater != 0)
		return Rule::Water;
	if (type.limitToLand != 0)
		return Rule::Land;
	if (type.limitToPassableTerrain != 0)
		return Rule::Passable;
	return Rule::None;
}

// Markers.

bool CMarkerTypeList::AddMarker(CMarkerItem* marker)
{
	// On success the list takes over the marker; on false the caller still owns it and must delete
	// it.
	CMarkerList* list = marker != nullptr ? GetList(marker->GetMarkerType()) : nullptr;
	if (list == nullptr)
		return false;
	InsertItemById(marker, list->GetAllItems(), true);
	m_lastAdded = marker;
	// The record cannot be null here, because GetList has already found the same type.
	++TypeRecord(marker->GetMarkerType())->placedCounter;
	return true;
}

// Does not check the type's maximum, so a caller that must respect it asks HasRoomFor first. Until
// the marker is filed the unique_ptr owns it, and a failed step deletes it.
CMarkerItem* CMarkerTypeList::CreateMarker(int32_t typeIndex, uint32_t id)
{
	const MarkerType* type = GetType(typeIndex);
	CMarkerList* list = GetList(typeIndex);
	if (type == nullptr || list == nullptr)
		return nullptr;
	auto marker = std::make_unique<CMarkerItem>();
	marker->SetId(id);
	marker->SetMarkerType(typeIndex);
	marker->SetTypeIndex(typeIndex);
	marker->SetModelId(int32_t(type->modelId));
	CModelList* models = m_owner != nullptr ? &m_owner->GetModelList() : nullptr;
	if (!marker->CreateModel(int32_t(type->modelId), models))
	{
		PresentMessage(GetDocumentString(StringModelDidNotLoad), EditorMessageCaption, MB_OK);
		return nullptr;
	}
	// The name is taken only once the model has loaded, so a failed creation uses up no numbered
	// name.
	if (m_owner != nullptr)
		marker->SetName(m_owner->GetScriptNames().AddNumberedName(type->name));
	marker->InitPropertyValues(*list, typeIndex);
	CMarkerItem* filed = marker.release();
	AddMarker(filed);
	return filed;
}

// Searches the typed lists only; markers kept aside in m_untyped are not found by id.
CMarkerItem* CMarkerTypeList::FindMarker(uint32_t id) const
{
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		if (CWorldItem* item = list->FindItem(id))
			return static_cast<CMarkerItem*>(item);
	return nullptr;
}

CMarkerItem* CMarkerTypeList::RemoveMarker(uint32_t id)
{
	CMarkerItem* marker = FindMarker(id);
	if (marker == nullptr)
		return nullptr;
	// The list is looked up through the marker's own type, so that type must not change while the
	// marker is filed.
	GetList(marker->GetMarkerType())->RemoveItem(id);
	m_selection.RemoveValue(marker);
	if (m_highlighted == marker)
		m_highlighted = nullptr;
	if (m_lastAdded == marker)
		m_lastAdded = nullptr;
	return marker;
}

void CMarkerTypeList::DeleteMarker(CMarkerItem* marker)
{
	// Compares the pointer as well as the id, so a marker that is kept aside, already removed or
	// merely shares an id with a filed one is left alone.
	if (marker == nullptr || FindMarker(marker->GetId()) != marker)
		return;
	if (m_owner != nullptr)
	{
		L_String name;
		marker->GetName(name);
		m_owner->GetScriptNames().Remove(name);
	}
	// The counter is lowered while the marker still exists, since its type selects the record.
	// RemoveMarker leaves the counter to its caller.
	--TypeRecord(marker->GetMarkerType())->placedCounter;
	delete RemoveMarker(marker->GetId());
}

void CMarkerTypeList::RemoveAllMarkers()
{
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		list->DeleteAllItems();
	for (MarkerType& type : m_types)
		type.placedCounter = 0;
	m_untyped.clear();
	// The selection, the highlight and the last added point at markers the lists have just let go,
	// so they are emptied without touching the items.
	m_selection.Clear();
	m_typeToExpand = -1;
	m_highlighted = nullptr;
	m_lastAdded = nullptr;
	m_previewValid = 0;
}

std::vector<CMarkerItem*> CMarkerTypeList::CollectMarkers(int32_t typeIndex) const
{
	std::vector<CMarkerItem*> markers;
	if (const CMarkerList* list = GetList(typeIndex))
		for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
			markers.push_back(MarkerOf(node));
	return markers;
}

std::vector<CMarkerItem*> CMarkerTypeList::CollectAllMarkers() const
{
	std::vector<CMarkerItem*> markers;
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
			markers.push_back(MarkerOf(node));
	return markers;
}

// Selection.

void CMarkerTypeList::SelectMarker(CMarkerItem* marker)
{
	// The test for an earlier entry keeps each marker in the selection once, so a single
	// RemoveValue is enough to take it out.
	if (marker == nullptr || m_selection.Find(marker) != nullptr)
		return;
	marker->SetSelected(1);
	m_selection.PushBack(marker);
	ShowSelection();
}

// Does not refresh the properties bar; callers such as PickHighlighted and SelectInRect do that
// once when they have finished.
void CMarkerTypeList::DeselectMarker(CMarkerItem* marker)
{
	if (marker == nullptr || m_selection.Find(marker) == nullptr)
		return;
	marker->SetSelected(0);
	m_selection.RemoveValue(marker);
}

void CMarkerTypeList::ClearSelection()
{
	for (const L_PointerList::Node* node = m_selection.GetHead(); node != nullptr; node = node->next)
		static_cast<CMarkerItem*>(node->value)->SetSelected(0);
	m_selection.Clear();
}

CMarkerItem* CMarkerTypeList::GetFirstSelected() const
{
	return m_selection.GetHead() != nullptr ? static_cast<CMarkerItem*>(m_selection.GetHead()->value) : nullptr;
}

void CMarkerTypeList::ShowSelection()
{
	if (m_propertiesBar != nullptr)
		m_propertiesBar->ShowSelection(m_selection, SelectionOwner::Markers);
}

bool CMarkerTypeList::PickHighlighted(bool add, bool toggle)
{
	// Closes an open edit before anything changes, even if the click then selects nothing, so the
	// edit ends while its markers are still selected.
	if (m_propertiesBar != nullptr)
		m_propertiesBar->EndInPlaceEdit();
	if (add && toggle)
		return false;
	// A plain click replaces the selection. Clicking a marker that is already selected clears it
	// with the rest, then selects it again alone.
	if (!add && !toggle)
		ClearSelection();
	if (m_highlighted == nullptr)
		return false;
	if (toggle && m_highlighted->IsSelected())
		DeselectMarker(m_highlighted);
	else
		SelectMarker(m_highlighted);
	ShowSelection();
	return true;
}

void CMarkerTypeList::SelectInRect(const L_ScreenRect& rectangle, bool add)
{
	L_Frustum volume;
	L_Rasterizer::GetSelectionVolume(volume, rectangle);
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
		{
			CMarkerItem* marker = MarkerOf(node);
			L_Vector position;
			marker->GetPosition(position);
			// Tests a sphere of the hit radius round the marker's position, so a marker whose
			// centre lies just outside the rectangle can still be caught.
			if (L_Frustum::IsSphereVisible(position, volume.planes, CWorldItem::HitRadius))
				SelectMarker(marker);
			else if (!add && marker->IsSelected())
				DeselectMarker(marker);
		}
	// Needed even though SelectMarker refreshes the bar, because deselecting does not.
	ShowSelection();
}

void CMarkerTypeList::SetHighlighted(CMarkerItem* marker)
{
	// The old marker's flag is cleared only if it is a different one, so highlighting the same
	// marker twice leaves it lit.
	if (m_highlighted != nullptr && m_highlighted != marker)
		m_highlighted->SetHighlighted(0);
	m_highlighted = marker;
	if (marker != nullptr)
		marker->SetHighlighted(1);
}

void CMarkerTypeList::UpdateHighlight(const L_Vector& origin, const L_Vector& direction, const L_Vector& eye)
{
	// Each type's own pick, then the same rule across the types (CHitRanking).
	CHitRanking ranking;
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		if (CWorldItem* hit = list->UpdateHighlight(origin, direction, eye))
			ranking.Offer(hit, hit->GetHit(origin, direction, eye));
	m_highlighted = static_cast<CMarkerItem*>(ranking.GetWinner());
	// Each list marks its own hit without knowing of the others, so the losing hits are unmarked
	// here and one marker at most stays lit.
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		if (CWorldItem* hit = list->GetHighlightedItem(); hit != nullptr && hit != m_highlighted)
			hit->SetHighlighted(0);
}

// Placement.

bool CMarkerTypeList::FindPlacementSpot(const MarkerSearchGrid& grid, MarkerPlacementSearch& search,
	const std::function<bool(float x, float y)>& test, uint32_t* passes)
{
	search.bestDistance = MarkerPlacementSearch::NoneFound;
	search.best = L_Vector(0.0f, 0.0f, 0.0f, 1.0f);
	if (passes != nullptr)
		*passes = 0;
	const float s = grid.cellSize;
	// Written as negated comparisons so that NaN is refused along with zero and negative sizes.
	// This also stops the search when GetSearchGrid had no terrain and returned zero extents.
	if (!(s > 0.0f) || !(grid.width > 0.0f) || !(grid.height > 0.0f))
		return false;
	// The cursor's cell, clamped into the grid (a cursor off the map searches from the edge).
	const float lastColumn = std::max(std::ceil(grid.width / s) - 1.0f, 0.0f);
	const float lastRow = std::max(std::ceil(grid.height / s) - 1.0f, 0.0f);
	// With cell size 2, width 10 and a cursor at x 5.3, the last column is 4 and the cursor's is
	// floor(2.65) = 2, so the first square runs from x 4 to 6.
	const float column = std::clamp(std::floor(search.cursor.x / s), 0.0f, lastColumn);
	const float row = std::clamp(std::floor(search.cursor.y / s), 0.0f, lastRow);
	float x0 = column * s, x1 = (column + 1.0f) * s;
	float y0 = row * s, y1 = (row + 1.0f) * s;
	auto tryAt = [&](float x, float y)
	{
		if (!test(x, y))
			return;
		const float dx = x - search.cursor.x, dy = y - search.cursor.y;
		const float distance = dx * dx + dy * dy;
		// Squared distances are enough for comparing. The strict test keeps the first of equal
		// spots, so the corners, which both edge loops sample, do no harm.
		if (distance < search.bestDistance)
		{
			search.bestDistance = distance;
			search.best = L_Vector(x, y, 0.0f, 1.0f);
		}
	};
	// Only the edges are sampled, as the inside was covered by smaller squares. The pass limit
	// bounds the work on large maps.
	for (uint32_t pass = 0; pass < MaxSearchPasses; ++pass)
	{
		if (passes != nullptr)
			++*passes;
		// Samples a cell apart from one corner to the other, whatever the cell size.
		const int32_t across = int32_t(std::lround((x1 - x0) / s));
		const int32_t down = int32_t(std::lround((y1 - y0) / s));
		for (int32_t j = 0; j <= across; ++j)
		{
			tryAt(x0 + float(j) * s, y0);
			tryAt(x0 + float(j) * s, y1);
		}
		for (int32_t i = 0; i <= down; ++i)
		{
			tryAt(x0, y0 + float(i) * s);
			tryAt(x1, y0 + float(i) * s);
		}
		// Stops at the first square with a passing sample, so the distance comparison is among the
		// samples of that square.
		if (search.Found())
			return true;
		// Each side moves out alone and stays put at the map's edge. In the example above x goes
		// from 4..6 to 2..8 and then 0..10, where neither side can move further.
		if (x0 >= s)
			x0 -= s;
		if (y0 >= s)
			y0 -= s;
		if (grid.width - s >= x1)
			x1 += s;
		if (grid.height - s >= y1)
			y1 += s;
		if (x0 <= 0.0f && y0 <= 0.0f && x1 >= grid.width && y1 >= grid.height)
			return false;
	}
	return false;
}

// Both distances must be under the reach, and the test is strict: a marker at x 10 blocks 10.4 on
// the same y, but not 10.5.
bool CMarkerTypeList::IsOccupied(float x, float y) const
{
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
		{
			L_Vector position;
			MarkerOf(node)->GetPosition(position);
			if (std::fabs(position.x - x) < OccupiedReach && std::fabs(position.y - y) < OccupiedReach)
				return true;
		}
	return false;
}

bool CMarkerTypeList::IsPassableSpot(float x, float y) const
{
	const L_Terrain* terrain = TerrainOf(m_owner);
	const PassabilityGrid* grid = m_owner != nullptr ? m_owner->GetWorld().GetPassabilityGrid(0) : nullptr;
	// Without a terrain or a passability grid there is nothing to forbid the spot, so it counts as
	// passable.
	if (terrain == nullptr || grid == nullptr)
		return true;
	uint32_t column = 0, row = 0;
	terrain->WorldToCell(x, y, column, row);
	return grid->IsPassable(column, row);
}

bool CMarkerTypeList::SpotPasses(Rule rule, const MarkerPlacementSearch& search, float x, float y) const
{
	switch (rule)
	{
	case Rule::Water:
	{
		const float depth = CLakeManager::GetWaterDepthAt(x, y);
		// The lower limit is excluded and the upper included: with limits 1 and 3, a depth of 1
		// fails and 3 passes. A minimum of 0 therefore still demands some water.
		if (!(depth > search.minWaterDepth && depth <= search.maxWaterDepth))
			return false;
		break;
	}
	case Rule::Land:
		if (CLakeManager::GetWaterDepthAt(x, y) > 0.0f)
			return false;
		break;
	case Rule::Passable:
		break;
	case Rule::None:
		// A type without a rule skips the occupied and passable tests too, so its markers may
		// share a spot.
		return true;
	}
	if (search.ignoreOccupied == 0 && IsOccupied(x, y))
		return false;
	// Applies to water and land rules as well, so a land type that also has the passable flag must
	// meet both.
	return search.passableOnly == 0 || IsPassableSpot(x, y);
}

MarkerSearchGrid CMarkerTypeList::GetSearchGrid() const
{
	MarkerSearchGrid grid;
	if (const L_Terrain* terrain = TerrainOf(m_owner))
	{
		grid.cellSize = terrain->GetSpacing();
		grid.width = terrain->GetWorldWidth();
		grid.height = terrain->GetWorldHeight();
	}
	return grid;
}

bool CMarkerTypeList::FindWalkablePoint(const L_Vector& origin, const L_Vector& direction, L_Vector& point) const
{
	if (m_owner == nullptr)
		return false;
	const L_Ray ray(origin, direction);
	const WalkableSurface* surface = m_owner->FindWalkableSurfaceAt(ray);
	if (surface == nullptr)
		return false;
	const WalkableTriangle* triangle = surface->GetHeightAt(ray, point, origin.z);
	if (triangle == nullptr)
		return false;
	const L_Vector offset = point - origin;
	// The reach is measured to the point where the ray meets the surface, before its height is
	// replaced by the triangle's. The output point is meant for use only when the method returns
	// true.
	if (std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) > WalkableReach)
		return false;
	point.z = triangle->GetHeight(point.x, point.y);
	point.w = 1.0f;
	return true;
}

void CMarkerTypeList::UpdatePlacementPreview(const L_Vector& ground, const L_Vector& origin, const L_Vector& direction)
{
	const MarkerType* type = GetType(m_currentType);
	if (m_currentType == -1 || type == nullptr)
		return;
	L_Vector surface;
	const bool onSurface = FindWalkablePoint(origin, direction, surface);
	// Cleared before the search and set again only at the end, so a search without a result leaves
	// no stale preview to draw or place at.
	m_previewValid = 0;
	MarkerPlacementSearch search;
	search.cursor = ground;
	search.passableOnly = type->limitToPassableTerrain;
	search.minWaterDepth = type->minWaterDepth;
	search.maxWaterDepth = type->maxWaterDepth;
	const Rule rule = RuleOf(*type);
	// Holds the search by reference and reads its limits on each call, while FindPlacementSpot
	// writes only the best spot and distance to the same object.
	auto test = [this, rule, &search](float x, float y)
	{ return SpotPasses(rule, search, x, y); };
	L_Vector cursor = ground;
	switch (rule)
	{
	case Rule::Water:
		if (!FindPlacementSpot(GetSearchGrid(), search, test))
			return;
		m_previewPosition = search.best;
		break;
	case Rule::Land:
	case Rule::Passable:
		// A walkable surface under the cursor is the spot; else the search's, which a land
		// type puts on the ground of the nearest vertex.
		if (onSurface)
			m_previewPosition = surface;
		else
		{
			if (!FindPlacementSpot(GetSearchGrid(), search, test))
				return;
			m_previewPosition = search.best;
			const L_Terrain* terrain = TerrainOf(m_owner);
			if (rule == Rule::Land && terrain != nullptr)
				m_previewPosition.z = terrain->GetNearestVertexHeight(search.best.x, search.best.y);
		}
		break;
	case Rule::None:
		// Takes the surface or ground point directly, with no search. The preview cursor moves to
		// the same point, so the guide line has no length.
		m_previewPosition = onSurface ? surface : ground;
		if (onSurface)
			cursor = surface;
		break;
	}
	m_previewValid = 1;
	m_previewCursor = cursor;
}

bool CMarkerTypeList::CanPlaceAt(const CMarkerItem& marker, const L_Vector& position) const
{
	const MarkerType* type = GetType(marker.GetMarkerType());
	if (type == nullptr)
		return false;
	MarkerPlacementSearch search;
	search.cursor = position;
	// The marker being tested is normally in a list itself and would otherwise block its own
	// position.
	search.ignoreOccupied = 1;
	search.passableOnly = type->limitToPassableTerrain;
	search.minWaterDepth = type->minWaterDepth;
	search.maxWaterDepth = type->maxWaterDepth;
	return SpotPasses(RuleOf(*type), search, position.x, position.y);
}

// Each frame.

void CMarkerTypeList::UpdateVisibleItems(bool animated)
{
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
	{
		// Runs before the animation test, so visibility keeps following the view while the world
		// stands still.
		list->UpdateVisibleItems();
		// With Animate World off the world stands still, the markers' models with it.
		if (!animated)
			continue;
		for (const L_PointerList::Node* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
			if (CMarkerItem* marker = static_cast<CMarkerItem*>(ItemOfNode(node)); marker->IsVisible())
				marker->AdvanceSpin();
	}
}

void CMarkerTypeList::DrawPlacementPreview()
{
	if (m_owner == nullptr)
		return;
	if (m_previewValid != 0 && m_owner->GetToolMode() == ItemHost::ToolModeMarkers &&
		m_owner->GetEditSubMode() == ItemHost::SubModePlace)
	{
		// Keeps the returned lighting state so that the end of the block can put it back for
		// whatever is drawn next.
		const bool lit = L_Rasterizer::EnableLighting(false);
		L_Rasterizer::SetDefaultMaterial();
		// The line's ends are already world positions, so it needs the identity matrix; the sphere
		// is drawn round the origin and is moved by the translation set after it.
		L_Rasterizer::SetWorldMatrix(L_Matrix());
		L_Rasterizer::DrawLine3D(m_previewPosition, m_previewCursor, L_Color::Green);
		L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(m_previewPosition));
		L_Rasterizer::DrawWireSphere(8, CWorldItem::HitRadius, L_Color::Green, 6, 12);
		L_Rasterizer::EnableLighting(lit);
	}
	for (const std::unique_ptr<CMarkerList>& list : m_lists)
		for (const L_PointerList::Node* node = list->GetVisibleItems().GetHead(); node != nullptr; node = node->next)
			MarkerOf(node)->DrawHandle(m_owner, false);
}

// The world's records.

void CMarkerTypeList::BuildFromWorld(World& world, CItemBuildContext& context)
{
	uint32_t modelless = 0, dropped = 0, untyped = 0;
	CModelList* models = m_owner != nullptr ? &m_owner->GetModelList() : nullptr;
	for (const MarkerRecord& record : world.Markers)
	{
		// Taken before the name is checked, so a record that is then left out still uses up an id.
		const uint32_t id = context.NewItemId();
		// A type number above the signed range becomes -1, which has no type, so the marker is
		// kept aside instead of matching a row by accident.
		const int32_t typeIndex = record.MarkerType <= uint32_t(INT32_MAX) ? int32_t(record.MarkerType) : -1;
		const MarkerType* type = GetType(typeIndex);
		const CMarkerList* list = GetList(typeIndex);
		L_String name;
		if (!CItemBuildContext::ResolveName(world, record.NameIndex, name))
		{
			++dropped;
			continue;
		}
		auto marker = std::make_unique<CMarkerItem>();
		// Stores the record's own number, not the checked index, so an unknown type survives:
		// 4294967295 is held as -1 and Gather casts it back to the same value.
		marker->SetMarkerType(int32_t(record.MarkerType));
		marker->SetTypeIndex(int32_t(record.MarkerType));
		marker->SetPosition(record.Position);
		marker->SetId(id);
		// The stored count is not relied on beyond the size of the record's parameter array.
		const uint32_t count = std::min(record.ParameterCount, MarkerRecord::MaxParameters);
		for (uint32_t j = 0; j < count; ++j)
		{
			MarkerPropertyValue value;
			value.longValue = int32_t(record.Parameters[j].Value0);
			// Copies the four bytes as they are, since a conversion would change the value. Gather
			// does the same in reverse.
			std::memcpy(&value.floatValue, &record.Parameters[j].Value1, sizeof(float));
			value.definitionIndex = int32_t(record.Parameters[j].ParameterIndex);
			// Labels go by position in the record, and values beyond the type's definitions, or of
			// an unknown type, are kept without one.
			if (list != nullptr && j < list->GetPropertyDefs().size())
				value.label = list->GetPropertyDefs()[j].rowName;
			marker->GetValues().push_back(value);
		}
		context.RegisterLoadedName(name);
		marker->SetName(name);
		// Comes after the values and the name are set, so a marker kept aside is complete for
		// saving; it just gets no model and no list.
		if (type == nullptr || list == nullptr)
		{
			++untyped;
			m_untyped.push_back(std::move(marker));
			continue;
		}
		// A marker whose model does not load is still a marker of the level: the save keeps it.
		marker->SetModelId(int32_t(type->modelId));
		if (!marker->CreateModel(int32_t(type->modelId), models))
			++modelless;
		AddMarker(marker.release());
	}
	// The records are released only after the loop, which reads names, positions and values from
	// them.
	world.FreeMarkers();
	if (modelless > 0)
		Warn(std::to_string(modelless) + ModellessText);
	if (untyped > 0)
		Warn(std::to_string(untyped) + UntypedText);
	if (dropped > 0)
		Warn(std::to_string(dropped) + DroppedText);
}

void CMarkerTypeList::AddNames(CNameList& names) const
{
	// Walks the same markers as Gather, kept-aside ones included, so no marker gets a record
	// without its name being added here.
	for (const CMarkerItem* marker : InSavedOrder())
	{
		L_String name;
		marker->GetName(name);
		names.Add(name);
	}
}

// For example, filed markers of types 2, 2 and 5 with a kept-aside one of type 3 come out as 2, 2,
// 3, 5. The stable sort keeps the id order within a type, and the unsigned comparison puts numbers
// held as negative last.
std::vector<const CMarkerItem*> CMarkerTypeList::InSavedOrder() const
{
	const std::vector<CMarkerItem*> typed = CollectAllMarkers();
	std::vector<const CMarkerItem*> markers(typed.begin(), typed.end());
	for (const std::unique_ptr<CMarkerItem>& marker : m_untyped)
		markers.push_back(marker.get());
	// Type by type; the kept-aside markers join their type's place, in the order they came.
	std::stable_sort(markers.begin(), markers.end(), [](const CMarkerItem* a, const CMarkerItem* b)
		{ return uint32_t(a->GetMarkerType()) < uint32_t(b->GetMarkerType()); });
	return markers;
}

void CMarkerTypeList::Gather(World& world, const L_SortedStringTable& table) const
{
	const std::vector<const CMarkerItem*> markers = InSavedOrder();
	world.Markers.Allocate(uint32_t(markers.size()));
	uint32_t next = 0;
	for (const CMarkerItem* marker : markers)
	{
		MarkerRecord& record = world.Markers[next++];
		// Resets the whole record first, so parameter slots beyond the marker's values hold
		// defaults and not leftovers.
		record = MarkerRecord();
		record.MarkerType = uint32_t(marker->GetMarkerType());
		L_String name;
		marker->GetName(name);
		record.NameIndex = NameIndexIn(table, name);
		marker->GetPosition(record.Position);
		const std::vector<MarkerPropertyValue>& values = marker->GetValues();
		// Values past the record's capacity are not written, which keeps the loop below inside the
		// parameter array.
		record.ParameterCount = std::min(uint32_t(values.size()), MarkerRecord::MaxParameters);
		for (uint32_t j = 0; j < record.ParameterCount; ++j)
		{
			record.Parameters[j].ParameterIndex = j;
			record.Parameters[j].Value0 = uint32_t(values[j].longValue);
			std::memcpy(&record.Parameters[j].Value1, &values[j].floatValue, sizeof(float));
		}
	}
}
