// What the marker tool's tests share: a new flat world in the program's document over the
// sample content ("Start Point" is type 1, land only, at most 8; "Script Waypoint" type 3, no
// rule; "Water Ripple" type 5, water only), with the markers' model list loaded unless a test
// wants it to fail.
#pragma once

#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "MarkerActions.h"
#include "TerrainDocument.h"

#include <string>

class MarkerDocumentTest : public TerrainDocumentTest
{
protected:
	static constexpr int32_t StartPoint = 1;
	static constexpr int32_t ScriptWaypoint = 3;
	static constexpr int32_t WaterRipple = 5;

	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(64);
	}

	void LoadModels() { ASSERT_TRUE(Document().LoadModelList()); }
	CMarkerTypeList& Markers() { return Document().GetMarkers(); }
	uint32_t HistoryEntries() { return Document().GetHistory().GetEntries().GetCount(); }

	static std::string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return std::string(name.GetNarrow());
	}

	// The preview of the type at the ground point under a cursor straight above it, then the
	// click that places there.
	CMarkerItem* Place(int32_t type, float x, float y)
	{
		Markers().SetCurrentType(type);
		Markers().UpdatePlacementPreview(L_Vector(x, y, 0.0f), L_Vector(x, y, 100.0f), L_Vector(0.0f, 0.0f, -1.0f));
		return PlaceMarker(Document(), nullptr);
	}
};
