// The placed markers of one marker type, sorted by id, with the type's property definitions.
// Markers are made and deleted by the marker type list alone, so the list's own create and
// delete do nothing.
#pragma once

#include "CIdIndexedTable.h"
#include "CPlaceableList.h"
#include "MarkerTypeRecords.h"

#include <vector>

class L_ResourceDatabase;

class CMarkerList final : public CPlaceableList
{
public:
	// The world file's marker record holds this many values.
	static constexpr uint32_t MaxStoredProperties = 5;

	CWorldItem* CreateItem() override { return nullptr; }
	void DeleteItem(CWorldItem* item) override;

	// Reads the type's property table; a table that does not exist gives no definitions. More
	// rows than a marker record holds keep the first MaxStoredProperties; true then in trimmed.
	void LoadProperties(L_ResourceDatabase& database, const MarkerType& type, bool& trimmed);
	// The present definitions in row order.
	const std::vector<MarkerPropertyDef>& GetPropertyDefs() const { return m_definitions; }

private:
	std::vector<MarkerPropertyDef> m_definitions;
};
