/*
 * Runs the marker and camera point actions on a real document and checks placing, deleting,
 * moving, changing and renaming with undo and redo, then what a save writes. A test places through
 * the fixture or builds an action, runs Do and hands it to the history. It then compares the
 * states the actions share: the marker list, the camera points, the script name registry, the
 * history and the presented messages. Placing needs the model list, so LoadModels comes before it
 * unless a failure is wanted. Deleting or undoing a placement takes the marker out of the list, so
 * tests keep ids and look markers up again.
 */
#include "MarkerFixture.h"

#include "CLake.h"
#include "CScriptNameRegistry.h"
#include "L_Terrain.h"
#include "World.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

// Adds the surroundings an action test needs beyond placed markers: camera points, lakes and a
// file to save to. These helpers change the document directly instead of going through a marker
// action.
class MarkerActionsTest : public MarkerDocumentTest
{
protected:
	L_Vector PositionOf(const CMarkerItem& marker)
	{
		L_Vector position;
		marker.GetPosition(position);
		return position;
	}
	CCameraWaypointItem* AddCameraPoint(const char* name, float x)
	{
		auto point = std::make_unique<CCameraWaypointItem>();
		point->SetId(Document().NewItemId());
		point->SetName(L_String(name));
		// The item's name and the registry are separate, so the name is entered by hand; without
		// it the checks on used and freed names would start from a wrong state.
		Document().GetScriptNames().Add(L_String(name));
		point->SetPosition(L_Vector(x, 1.0f, 20.0f));
		point->SetTarget(L_Vector(x, 9.0f, 0.0f));
		// Taken before the move below, which leaves the unique_ptr empty. The list owns the point
		// from then on, and the returned pointer is good only while the point stays there.
		CCameraWaypointItem* added = point.get();
		Document().GetCameraPoints().AddPoint(std::move(point));
		return added;
	}
	// A lake of the level over the vertices of [c0, c1] x [r0, r1] of the flat ground.
	void Flood(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, float level)
	{
		L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		CLake* lake = Document().GetLakes().NewLake();
		// A failed ASSERT leaves only this function, not the calling test.
		ASSERT_NE(lake, nullptr);
		lake->SetWaterLevel(level);
		// Both ends are included: 38 to 42 both ways covers 5 x 5 = 25 vertices.
		for (uint32_t r = r0; r <= r1; ++r)
			for (uint32_t c = c0; c <= c1; ++c)
			{
				// Vertices are numbered row by row: with a width of 65, row 2 and column 3 give 2
				// * 65 + 3 = 133.
				const uint32_t n = r * terrain.GetWidth() + c;
				// Works on a copy of the whole vertex and replaces its water word alone, so the
				// ground's other values are written back as they were.
				L_TerrainVertex vertex = *terrain.GetVertex(n);
				vertex.water = LakeWord::With(vertex.water, lake->GetId(), LakeWord::Member);
				terrain.SetVertex(n, vertex);
			}
	}
	std::filesystem::path SavedPath(const char* name)
	{
		// The process id keeps test runs going on at the same time from sharing a file: process
		// 123 and "Saved.wor" end in "123Saved.wor". The file is not created here, and the test
		// that saves it also removes it.
		return std::filesystem::temp_directory_path() / (std::string("TovaraMarkers.") + std::to_string(getpid()) + name);
	}
};

TEST_F(MarkerActionsTest, NewMarkersAreNumberedFromZeroSkippingANameAnyKindHolds)
{
	LoadModels();
	Document().GetScriptNames().Add(L_String("Script Waypoint 1")); // a sound, say
	CMarkerItem* first = Place(ScriptWaypoint, 10, 10);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(NameOf(*first), "Script Waypoint 0");
	EXPECT_NE(first->GetModelInstance(), nullptr);
	// Number 0 is held by the first marker and 1 by the name registered above, so the search ends
	// at 2. The number in a name is therefore not the count, which is 2 here with names 0 and 2.
	CMarkerItem* second = Place(ScriptWaypoint, 20, 10);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(NameOf(*second), "Script Waypoint 2");
	EXPECT_EQ(PositionOf(*second).x, 20.0f);
	EXPECT_EQ(Markers().GetPlacedCount(ScriptWaypoint), 2u);
	EXPECT_TRUE(Document().IsModified());
	EXPECT_EQ(static_cast<CHistoryEntry*>(Document().GetHistory().GetCurrentNode()->value)->GetCategory(), 12);
}

TEST_F(MarkerActionsTest, ARedonePlaceKeepsItsIdAndItsUndoFreesTheName)
{
	LoadModels();
	CMarkerItem* marker = Place(ScriptWaypoint, 10, 12);
	ASSERT_NE(marker, nullptr);
	const uint32_t id = marker->GetId();
	Document().GetHistory().OnEditUndo();
	// From here the old pointer must not be used; the id is what finds the marker again after the
	// redo.
	EXPECT_EQ(Markers().FindMarker(id), nullptr);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Script Waypoint 0")));
	// The type's counter goes back as well, not just the marker and its name.
	EXPECT_EQ(Markers().GetType(ScriptWaypoint)->placedCounter, 0);
	Document().GetHistory().OnEditRedo();
	marker = Markers().FindMarker(id);
	ASSERT_NE(marker, nullptr);
	EXPECT_EQ(NameOf(*marker), "Script Waypoint 0");
	EXPECT_EQ(PositionOf(*marker).y, 12.0f);
}

TEST_F(MarkerActionsTest, PlacingIsRefusedAtTheTypesMaximumAndWhenTheModelFails)
{
	// No model list: the model does not load, and nothing changes.
	const uint32_t entries = HistoryEntries();
	// Read before the refused placement, to show below that the counter moves by one even though
	// no marker, name or history entry results.
	const uint32_t counter = Document().GetItemCounter();
	PresentedMessages().clear();
	EXPECT_EQ(Place(ScriptWaypoint, 5, 5), nullptr);
	EXPECT_EQ(HistoryEntries(), entries);
	EXPECT_EQ(Markers().GetPlacedCount(ScriptWaypoint), 0u);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Script Waypoint 0")));
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Sorry, the model did not load.");
	EXPECT_EQ(Document().GetItemCounter(), counter + 1) << "the id is spent, as any refused action's";

	LoadModels();
	// Fills the type to its limit with markers at x = 4, 6, up to 18 on the row y = 4. The ninth
	// is tried at (40, 40), dry ground far from the others, so the maximum is what refuses it.
	for (int i = 0; i < 8; ++i)
		ASSERT_NE(Place(StartPoint, float(4 + 2 * i), 4), nullptr) << i;
	PresentedMessages().clear();
	EXPECT_EQ(Place(StartPoint, 40, 40), nullptr);
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Maximum number of markers (8) for this type reached.");
	EXPECT_EQ(Markers().GetPlacedCount(StartPoint), 8u);

	// Without a valid preview a click places nothing and says nothing.
	Markers().InvalidatePreview();
	PresentedMessages().clear();
	Markers().SetCurrentType(ScriptWaypoint);
	// Called directly, since the fixture's Place would first build a new preview and make the
	// click valid again.
	EXPECT_EQ(PlaceMarker(Document(), nullptr), nullptr);
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(MarkerActionsTest, ThreeDeletionsAreOneEntryWhoseUndoRestoresEachUnselected)
{
	LoadModels();
	std::vector<uint32_t> ids;
	for (int i = 0; i < 3; ++i)
	{
		// Gives a waypoint at x = 10, a start point at x = 15 and a waypoint at x = 20, so the one
		// deletion spans two types and the undo has to restore each marker's own type and place.
		CMarkerItem* marker = Place(i == 1 ? StartPoint : ScriptWaypoint, float(10 + 5 * i), 20);
		ASSERT_NE(marker, nullptr);
		ids.push_back(marker->GetId());
	}
	CMarkerItem* valued = Markers().FindMarker(ids[2]);
	ASSERT_FALSE(valued->GetValues().empty());
	// Written straight into the marker, without an action, so the deletion itself has to keep the
	// value for its undo to bring back.
	valued->GetValues()[0].floatValue = 33.0f;
	for (uint32_t id : ids)
		Markers().SelectMarker(Markers().FindMarker(id));
	const uint32_t entries = HistoryEntries();
	DeleteSelectedMarkers(Document(), nullptr);
	EXPECT_EQ(HistoryEntries(), entries + 1);
	for (uint32_t id : ids)
		EXPECT_EQ(Markers().FindMarker(id), nullptr);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Start Point 0")));

	Document().GetHistory().OnEditUndo();
	// The same ids find the markers again, but the pointers from before the deletion are not
	// reused.
	for (uint32_t id : ids)
	{
		const CMarkerItem* marker = Markers().FindMarker(id);
		ASSERT_NE(marker, nullptr) << id;
		// They were selected when deleted, yet come back unselected; the empty selection is
		// checked further down as well.
		EXPECT_FALSE(marker->IsSelected());
		EXPECT_NE(marker->GetModelInstance(), nullptr);
	}
	const CMarkerItem& start = *Markers().FindMarker(ids[1]);
	EXPECT_EQ(NameOf(start), "Start Point 0");
	EXPECT_EQ(start.GetMarkerType(), StartPoint);
	EXPECT_EQ(PositionOf(start).x, 15.0f);
	EXPECT_EQ(Markers().FindMarker(ids[2])->GetValues()[0].floatValue, 33.0f);
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Start Point 0")));
	EXPECT_TRUE(Markers().GetSelection().IsEmpty());

	Document().GetHistory().OnEditRedo();
	EXPECT_EQ(Markers().CollectAllMarkers().size(), 0u);
}

TEST_F(MarkerActionsTest, UndoingARenameGivesTheOldNameBackAndFreesTheNewOne)
{
	LoadModels();
	CMarkerItem* marker = Place(ScriptWaypoint, 10, 10);
	ASSERT_NE(marker, nullptr);
	// Two detached copies describe the marker before and after the change. Neither is in the
	// document's list; the action applies them to the placed marker.
	CMarkerItem before;
	before.CopyFrom(*marker, nullptr);
	CMarkerItem after;
	after.CopyFrom(*marker, nullptr);
	after.SetName(L_String("Gate"));
	after.GetValues()[0].floatValue = 2.0f;
	auto action = std::make_unique<CChangeMarkerAction>(&Document(), nullptr, before, after);
	ASSERT_TRUE(action->Do());
	// Do has already made the change, so the history gets an action that is done. The release
	// hands it over; keeping it in the unique_ptr too would delete it twice.
	Document().GetHistory().AddHistoryEntry(action.release(), false);
	EXPECT_EQ(NameOf(*marker), "Gate");
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Gate")));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Script Waypoint 0")));
	EXPECT_NE(marker->GetModelInstance(), nullptr) << "the marker keeps its model";

	Document().GetHistory().OnEditUndo();
	// The change works on the marker in place, so unlike after a deletion the same pointer still
	// serves after the undo.
	EXPECT_EQ(NameOf(*marker), "Script Waypoint 0");
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gate")));
	EXPECT_EQ(marker->GetValues()[0].floatValue, before.GetValues()[0].floatValue);
}

TEST_F(MarkerActionsTest, ADragTheRuleRefusesSnapsBackWithoutAnEntry)
{
	LoadModels();
	// The lake has to be there before the ripple is placed, because a water type finds no valid
	// spot on dry ground. It spans 20 to 30 both ways, around the ripple's (25, 25).
	Flood(20, 30, 20, 30, 4.0f);
	CMarkerItem* ripple = Place(WaterRipple, 25, 25);
	ASSERT_NE(ripple, nullptr) << "the water type finds the lake";
	CMarkerItem* waypoint = Place(ScriptWaypoint, 5, 5);
	ASSERT_NE(waypoint, nullptr);
	// Saved before the drag, since the marker holds just its current position and RecordMoveMarker
	// needs the start to put it back.
	const L_Vector rippleStart = PositionOf(*ripple);
	const uint32_t entries = HistoryEntries();

	ripple->SetPosition(L_Vector(5.0f, 40.0f, 0.0f)); // dragged onto dry ground
	EXPECT_FALSE(RecordMoveMarker(Document(), nullptr, *ripple, rippleStart));
	EXPECT_EQ(PositionOf(*ripple).x, rippleStart.x);
	EXPECT_EQ(PositionOf(*ripple).y, rippleStart.y);
	EXPECT_EQ(HistoryEntries(), entries);

	// A type without a rule stays anywhere: one entry, and its Undo takes it back.
	const L_Vector start = PositionOf(*waypoint);
	// From (5, 5) into the lake, where the ripple's rule would agree but this type has none to
	// ask. The undo is checked by x = 5 and the redo by y = 26.
	waypoint->SetPosition(L_Vector(25.0f, 26.0f, 0.0f));
	EXPECT_TRUE(RecordMoveMarker(Document(), nullptr, *waypoint, start));
	EXPECT_EQ(HistoryEntries(), entries + 1);
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(PositionOf(*waypoint).x, 5.0f);
	Document().GetHistory().OnEditRedo();
	EXPECT_EQ(PositionOf(*waypoint).y, 26.0f);
}

TEST_F(MarkerActionsTest, CameraPointsAreDeletedAfterTheMarkersAndRenamedWithUndo)
{
	LoadModels();
	CMarkerItem* marker = Place(ScriptWaypoint, 10, 10);
	ASSERT_NE(marker, nullptr);
	CCameraWaypointItem* a = AddCameraPoint("Eye A", 1.0f);
	CCameraWaypointItem* b = AddCameraPoint("Eye B", 2.0f);
	AddCameraPoint("Eye C", 3.0f);
	// Ids are read now because the deletion below ends the life of the points and the marker.
	const uint32_t idA = a->GetId(), idB = b->GetId(), markerId = marker->GetId();
	Markers().SelectMarker(marker);
	a->SetSelected(1);
	b->SetSelected(1);
	const uint32_t entries = HistoryEntries();
	DeleteSelectedMarkers(Document(), nullptr);
	// The order of the two entries matters: a single undo takes back the camera points and leaves
	// the markers deleted, as the checks below show.
	EXPECT_EQ(HistoryEntries(), entries + 2) << "the markers' entry, then the camera points'";
	EXPECT_EQ(Document().GetCameraPoints().GetCount(), 1u);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Eye A")));

	Document().GetHistory().OnEditUndo();
	ASSERT_EQ(Document().GetCameraPoints().GetCount(), 3u);
	// The point returns to index 0, in front of "Eye C", which was never deleted; adding it at the
	// end would change the order of the list.
	EXPECT_EQ(Document().GetCameraPoints().GetPoints()[0]->GetId(), idA) << "back at its place";
	EXPECT_EQ(Document().GetCameraPoints().FindPoint(idB)->GetTarget().y, 9.0f);
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Eye B")));
	EXPECT_EQ(Markers().FindMarker(markerId), nullptr) << "the markers' entry is still done";

	// Looked up again by id, since the undo put the point back after its deletion.
	CCameraWaypointItem& point = *Document().GetCameraPoints().FindPoint(idA);
	auto rename = std::make_unique<CChangeCameraPointScriptNameAction>(&Document(), nullptr, point, L_String("Eye A"),
		L_String("Gate"));
	ASSERT_TRUE(rename->Do());
	EXPECT_EQ(rename->GetCategory(), 12);
	Document().GetHistory().AddHistoryEntry(rename.release(), false);
	EXPECT_EQ(NameOf(point), "Gate");
	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(NameOf(point), "Eye A");
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gate")));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Eye A")));
}

TEST_F(MarkerActionsTest, EditingACameraPointsScriptNameRenamesOnlyWhenOkGivesAnotherName)
{
	// One row for each way the name prompt can end: what is typed, whether OK is pressed, and
	// whether a rename should follow.
	struct Case
	{
		const char* what;
		bool ok;
		const char* typed;
		bool renamed;
	};
	const Case cases[] = {
		{"OK with a new name", true, "Gate", true},
		{"OK with the name unchanged", true, "Eye A", false},
		{"cancelled", false, "Gate", false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		CCameraWaypointItem* point = AddCameraPoint("Eye A", 1.0f);
		const uint32_t entries = HistoryEntries();
		std::string asked;
		bool ownNameFree = false;
		// The callback takes the place of the name dialog. It gets the prompt and the current
		// name, puts the typed text in its place and returns true for OK. The name's registration
		// is looked at inside it, because the name is free just while the prompt is open.
		const bool renamed = EditScriptName(Document(), nullptr, *point, [&](const L_String& prompt, L_String& text)
			{
				asked = prompt.GetNarrow();
				EXPECT_EQ(std::string(text.GetNarrow()), "Eye A");
				ownNameFree = !Document().GetScriptNames().IsInUse(L_String("Eye A"));
				text = L_String(c.typed);
				return c.ok; });
		EXPECT_EQ(asked, "Enter Camerawaypoint scriptname");
		EXPECT_TRUE(ownNameFree) << "the point's own name is free while it is edited";
		EXPECT_EQ(renamed, c.renamed);
		EXPECT_EQ(HistoryEntries(), entries + (c.renamed ? 1u : 0u));
		EXPECT_EQ(NameOf(*point), c.renamed ? "Gate" : "Eye A");
		// The two names swap roles: after a rename "Eye A" is free and "Gate" in use, otherwise
		// the reverse. The cancelled case shows that the name freed for editing is registered
		// again.
		EXPECT_EQ(Document().GetScriptNames().IsInUse(L_String("Eye A")), !c.renamed);
		EXPECT_EQ(Document().GetScriptNames().IsInUse(L_String("Gate")), c.renamed);
		if (c.renamed)
		{
			const CHistoryEntry* last = static_cast<const CHistoryEntry*>(Document().GetHistory().GetEntries().GetTail()->value);
			EXPECT_STREQ(last->GetName().GetNarrow(), "Change CameraPoint ScriptName");
			// Besides checking the undo, this returns the point to "Eye A", so the clean-up below
			// fits all three cases.
			Document().GetHistory().OnEditUndo();
			EXPECT_EQ(NameOf(*point), "Eye A");
			EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Eye A")));
			EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gate")));
		}
		// The next case adds a point named "Eye A" again, so both the registry entry and the point
		// have to go.
		Document().GetScriptNames().Remove(L_String("Eye A"));
		Document().GetCameraPoints().DeleteCameraPoints();
	}

	// Only a camera point is renamed so.
	CCameraWaypointItem* other = AddCameraPoint("Eye B", 2.0f);
	other->SetKind(-1);
	bool asked = false;
	// The callback would answer OK if it were called, so the false result can't come from a
	// cancelled prompt; the item is refused before anything is asked.
	EXPECT_FALSE(EditScriptName(Document(), nullptr, *other, [&](const L_String&, L_String&)
		{ return asked = true; }));
	EXPECT_FALSE(asked);
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Eye B")));
}

TEST_F(MarkerActionsTest, OpenThenSaveGivesBackEveryMarkerAndCameraPointRecord)
{
	// Without the model list every marker's model fails: each is kept all the same. The engine
	// has one terrain, so the files are read one after the other.
	struct Records
	{
		std::vector<MarkerRecord> markers;
		std::vector<CameraWaypointRecord> points;
		std::vector<std::u16string> names;
	};
	// Copies the records and names out, since the world and its strings end with the call. Marker
	// names come first, then the points', and the list built from the document below has to follow
	// the same order.
	auto read = [](const L_String& path, Records& records)
	{
		World world;
		ASSERT_TRUE(world.Load(path)) << world.GetFileError();
		for (const MarkerRecord& record : world.Markers)
		{
			records.markers.push_back(record);
			records.names.push_back(world.GetString(record.NameIndex)->GetText());
		}
		for (const CameraWaypointRecord& record : world.CameraWaypoints)
		{
			records.points.push_back(record);
			records.names.push_back(world.GetString(record.NameIndex) != nullptr ? world.GetString(record.NameIndex)->GetText() : u"");
		}
	};
	const L_String sample(TOVARA_SAMPLE_CONTENT "/Levels/Sample.wor");
	// The fixture's document holds a world with the one terrain, so it is closed before the sample
	// is read.
	Document().OnCloseDocument();
	Records before, after;
	read(sample, before);
	// Without markers in the sample the comparisons below would pass with nothing compared.
	ASSERT_GT(before.markers.size(), 0u);
	ASSERT_TRUE(Document().OnOpenDocument(sample));
	EXPECT_EQ(Markers().CollectAllMarkers().size(), before.markers.size());
	const std::filesystem::path saved = SavedPath("Saved.wor");
	ASSERT_TRUE(Document().OnSaveDocument(L_String(saved.string().c_str())));
	// The names as the load made them unique.
	std::vector<std::u16string> names;
	// Collected while the document is open, as closing it ends the markers.
	for (const CMarkerItem* marker : Markers().CollectAllMarkers())
		names.push_back(std::u16string(u"") + L_String(NameOf(*marker).c_str()).GetText());
	for (const auto& point : Document().GetCameraPoints().GetPoints())
		names.push_back(L_String(NameOf(*point).c_str()).GetText());
	Document().OnCloseDocument();
	read(L_String(saved.string().c_str()), after);
	std::filesystem::remove(saved);
	EXPECT_EQ(after.names, names);
	// The save writes the markers type by type, each type's in the order they came.
	std::stable_sort(before.markers.begin(), before.markers.end(), [](const MarkerRecord& a, const MarkerRecord& b)
		{ return a.MarkerType < b.MarkerType; });
	ASSERT_EQ(after.markers.size(), before.markers.size());
	for (size_t i = 0; i < after.markers.size(); ++i)
	{
		const MarkerRecord& a = before.markers[i];
		const MarkerRecord& b = after.markers[i];
		EXPECT_EQ(a.MarkerType, b.MarkerType) << i;
		// Compares bytes, not values, so even a rounding in the last bit on the way through load
		// and save would show.
		EXPECT_EQ(std::memcmp(&a.Position, &b.Position, sizeof(L_Vector)), 0) << i;
		EXPECT_EQ(a.ParameterCount, b.ParameterCount) << i;
		// Covers the whole array, whatever ParameterCount says.
		EXPECT_EQ(std::memcmp(a.Parameters, b.Parameters, sizeof(a.Parameters)), 0) << i;
	}
	ASSERT_EQ(after.points.size(), before.points.size());
	for (size_t i = 0; i < after.points.size(); ++i)
	{
		EXPECT_EQ(std::memcmp(&before.points[i].Eye, &after.points[i].Eye, sizeof(L_Vector)), 0) << i;
		EXPECT_EQ(std::memcmp(&before.points[i].Target, &after.points[i].Target, sizeof(L_Vector)), 0) << i;
	}
}

TEST_F(MarkerActionsTest, StartPointsAreCountedAndOneUnderWaterTakesTheGameTypes)
{
	LoadModels();
	Document().GetWorld().MapName.SetNarrow("Isle");
	const std::filesystem::path saved = SavedPath("Start.wor");
	const L_String path(saved.string().c_str());
	// A single start point on dry ground is too few, yet the save goes through with a warning and
	// the game types stay at 0x3.
	ASSERT_NE(Place(StartPoint, 5, 5), nullptr);
	Document().GetWorld().GameTypes = 0x3;
	PresentedMessages().clear();
	ASSERT_TRUE(Document().OnSaveDocument(path));
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Warning! There are not enough start points on the map.");
	EXPECT_EQ(Document().GetWorld().GameTypes, 0x3);

	// A second start point under a lake: enough of them, but one cannot be played.
	CMarkerItem* wet = Place(StartPoint, 40, 40);
	ASSERT_NE(wet, nullptr);
	// Flooded after placing, because a start point is refused on water. The lake covers 38 to 42
	// around (40, 40) and leaves the first point at (5, 5) dry.
	Flood(38, 42, 38, 42, 4.0f);
	PresentedMessages().clear();
	ASSERT_TRUE(Document().OnSaveDocument(path));
	ASSERT_EQ(PresentedMessages().size(), 1u);
	EXPECT_EQ(PresentedMessages()[0].text, u"Warning! There are one or more start points underwater!");
	EXPECT_EQ(Document().GetWorld().GameTypes, 0);
	// Closed before the file is loaded into another world, as there is one terrain. The file must
	// hold the cleared game types, and its count of 2 includes the point under water.
	Document().OnCloseDocument();
	World back;
	ASSERT_TRUE(back.Load(path)) << back.GetFileError();
	EXPECT_EQ(back.GameTypes, 0);
	EXPECT_EQ(back.StartPointCount, 2u);
	std::filesystem::remove(saved);
}
