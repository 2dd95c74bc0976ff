/*
 * Types text into rows of the property page and checks what becomes of it in the document. A test
 * first puts items on the page, by selecting them in their own list and showing that selection; an
 * edit then passes from the page to the write-back, which changes the items or refuses. The
 * outcome is read back from four sides: the item's own values, the text the row shows afterwards,
 * the history with its Undo and Redo, and the hints sent. Page, document and history are shared
 * through the fixture, so a test that repeats edits compares history lengths before and after each
 * one instead of relying on absolute counts.
 */
#include "CCameraPointList.h"
#include "CCameraWaypointItem.h"
#include "CHistoryEntry.h"
#include "CLightList.h"
#include "CLightTool.h"
#include "CMarkerItem.h"
#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "CSoundList.h"
#include "CSoundTool.h"
#include "CUndoHistory.h"
#include "PropertyDocument.h"
#include "PropertyWriteBack.h"

#include <functional>
#include <string>

// Puts a write-back between the base fixture's page and document and a recorder in the panel's
// place. The helpers that show items leave them both selected in the document and shown on the
// page, because an edit is refused when the two differ.
class PropertyWriteBackTest : public PropertyDocumentTest
{
protected:
	// The marker type placed by the tests here. Its markers carry a radius value, which the radius
	// test needs.
	static constexpr int32_t ScriptWaypoint = 3;

	void SetUp() override
	{
		// The base comes first: the document, page and hints used below are the base fixture's.
		PropertyDocumentTest::SetUp();
		m_hints.SetPanel(&m_panel);
		m_writeBack = std::make_unique<PropertyWriteBack>(Document(), *m_page, &m_hints);
		m_writeBack->SetRedraw([this]
			{ ++m_redraws; });
		// From here on a change typed into the page reaches the write-back. Without this link an
		// edit would have no route to the document's items.
		m_page->SetWriteBack(m_writeBack.get());
	}

	void TearDown() override
	{
		m_writeBack.reset();
		// The hints belong to the base fixture and outlive m_panel, a member of this class, so the
		// pointer to it is taken back before the members go.
		m_hints.SetPanel(nullptr);
		PropertyDocumentTest::TearDown();
	}

	// The designer types the text into the row and leaves it.
	void Edit(PropertyRow row, const char* text)
	{
		// The old text is held in an object of its own, since the edit may rewrite the row while
		// it runs. Old and new are compared as text: typing exactly what the row shows does
		// nothing, while "5" over "5.00000" counts as a change.
		const L_String old = m_page->GetRow(row).text;
		m_page->OnPropertyChanged(row, old, L_String(text));
	}

	// Reads the tail of the history's list without a check, so at least one entry must have been
	// recorded before the call.
	const CHistoryEntry& LastEntry() { return *static_cast<const CHistoryEntry*>(Document().GetHistory().GetEntries().GetTail()->value); }
	void Undo() { Document().GetHistory().OnEditUndo(); }

	// Places a marker as the view would: the type is chosen, the preview is moved under a ray that
	// starts at height 100 and points straight down at x, y, and the marker is then made from that
	// preview. The result can be null, so callers assert on it.
	CMarkerItem* PlaceMarker(int32_t type, float x, float y)
	{
		CMarkerTypeList& markers = Document().GetMarkers();
		markers.SetCurrentType(type);
		markers.UpdatePlacementPreview(L_Vector(x, y, 0.0f), L_Vector(x, y, 100.0f), L_Vector(0.0f, 0.0f, -1.0f));
		// The leading colons are needed: this method has the same name as the tool's free function
		// and would otherwise hide it.
		return ::PlaceMarker(Document(), nullptr);
	}

	void ShowMarker(CMarkerItem& marker)
	{
		// The mode goes first because a target is a mode together with ids, and the mode tells
		// which list those ids belong to.
		Document().SetToolMode(PropertyPageModel::MarkersMode);
		Document().GetMarkers().SelectMarker(&marker);
		m_page->ShowSelection(Document().GetMarkers().GetSelection());
	}

	// The write-back's own hints come from the 3D view, so only the panel hears them.
	bool PanelHinted(int32_t code) const
	{
		// Family and code must both match. The recorder keeps whatever it has heard, so a test
		// that wants the hints of one edit alone clears it just before that edit.
		const std::pair<uint32_t, int32_t> hint{PropertyWriteBack::HintFamily, code};
		return std::find(m_panel.hints.begin(), m_panel.hints.end(), hint) != m_panel.hints.end();
	}

	// Sounds of one node each, every node selected, on the sound page.
	std::vector<CSoundItem*> ShowNewSounds(std::initializer_list<float> xs)
	{
		// The returned vector keeps the order of the positions given and also any null from a
		// failed placement, so an index always matches its position; callers check for null before
		// use.
		CSoundList& sounds = Document().GetSounds();
		sounds.SetCurrentEvent(0);
		std::vector<CSoundItem*> placed;
		for (float x : xs)
			placed.push_back(PlaceSound(Document(), nullptr, L_Vector(x, 20.0f, 0.0f)));
		Document().SetToolMode(PropertyPageModel::SoundsMode);
		// Clearing first makes the selection exactly the new sounds, whatever the placements left
		// selected.
		sounds.DeselectAll();
		for (CSoundItem* sound : placed)
			if (sound != nullptr)
				sounds.SelectSoundById(sound->GetId());
		m_page->ShowSelection(sounds.GetSelectedItems());
		return placed;
	}

	// Lights are handled as the sounds are: placed one by one, the selection rebuilt from those
	// that were made, then shown together. Nulls stay in the result for the caller to check.
	std::vector<CLightItem*> ShowNewLights(std::initializer_list<float> xs)
	{
		CLightList& lights = Document().GetPointLights();
		std::vector<CLightItem*> placed;
		for (float x : xs)
			placed.push_back(PlaceLight(Document(), nullptr, L_Vector(x, 20.0f, 0.0f)));
		Document().SetToolMode(PropertyPageModel::LightsMode);
		lights.ClearSelection();
		for (CLightItem* light : placed)
			if (light != nullptr)
				lights.SelectItem(light);
		m_page->ShowSelection(lights.GetSelectedItems());
		return placed;
	}

	// Builds a camera point directly, without the panel or a tool. The returned pointer does not
	// own the point; the document's list does.
	CCameraWaypointItem* AddCameraPoint(const char* name)
	{
		auto point = std::make_unique<CCameraWaypointItem>();
		point->SetId(Document().NewItemId());
		point->SetName(L_String(name));
		// The name is registered by hand because the point is built by hand. The rename test
		// depends on it: "Eye B" is refused only while it is registered, and "Eye A" can be seen
		// to become free.
		Document().GetScriptNames().Add(L_String(name));
		point->SetPosition(L_Vector(10.0f, 10.0f, 20.0f));
		// Taken before the move, after which the unique pointer is empty.
		CCameraWaypointItem* added = point.get();
		Document().GetCameraPoints().AddPoint(std::move(point));
		return added;
	}

	void Redo() { Document().GetHistory().OnEditRedo(); }

	HintRecorder m_panel;
	std::unique_ptr<PropertyWriteBack> m_writeBack;
	int m_redraws = 0;
};

// Runs the page's check alone, with no item shown and no write-back involved. ClampValue answers
// whether the text is accepted and rewrites it in place to the form the row would show.
TEST_F(PropertyWriteBackTest, ClampValueNormalisesOrRefuses)
{
	struct Case
	{
		PropertyRow row;
		const char* text;
		const char* normalised; // null: refused
	};
	// A number over its upper bound is brought down to it (scale 500 becomes 180, player 12
	// becomes 9). Below the lower bound the rows differ: position, fire, range and intensity are
	// raised to the bound, while player, hit points and scale refuse. Whole number rows drop the
	// fraction, 7.9 giving 7, and others show five decimals, so " -.5E1 " gives -5.00000. Hit
	// points of 4000000000 pass unchanged, which a signed 32-bit number could not hold.
	const Case cases[] = {
		{PropertyRow::Opacity, "1.7", "1.00000"},
		{PropertyRow::Priority, "250", "100"},
		{PropertyRow::PlayerId, "12", "9"},
		{PropertyRow::PlayerId, "-1", nullptr},
		{PropertyRow::Hitpoints, "-5", nullptr},
		{PropertyRow::Hitpoints, "4000000000", "4000000000"},
		{PropertyRow::MaxCreatures, "-0", "0"},
		{PropertyRow::ScaleX, "0", nullptr},
		{PropertyRow::ScaleY, "-2", nullptr},
		{PropertyRow::ScaleZ, "500", "180.00000"},
		{PropertyRow::Fire, "-1", "0.00000"},
		{PropertyRow::PosZ, "-5000", "-1000.00000"},
		{PropertyRow::MinimumRange, "3", "10.00000"},
		{PropertyRow::Intensity, "-20", "-10.00000"},
		// Only a number goes into a number row: no word, nothing empty, nothing half typed.
		{PropertyRow::Radius, "abc", nullptr},
		{PropertyRow::PosZ, "", nullptr},
		{PropertyRow::Hitpoints, "12abc", nullptr},
		{PropertyRow::Volume, "inf", nullptr},
		{PropertyRow::Volume, "nan", nullptr},
		{PropertyRow::Priority, "0x10", nullptr},
		{PropertyRow::Intensity, "-", nullptr},
		{PropertyRow::Intensity, "1e", nullptr},
		{PropertyRow::Intensity, ".", nullptr},
		{PropertyRow::Intensity, " -.5E1 ", "-5.00000"},
		{PropertyRow::Priority, "7.9", "7"},
		{PropertyRow::Name, " Gate ", " Gate "},
		{PropertyRow::LockPosition, "true", "true"},
	};
	for (const Case& c : cases)
	{
		L_String text(c.text);
		const bool accepted = m_page->ClampValue(text, c.row);
		EXPECT_EQ(accepted, c.normalised != nullptr) << c.text;
		// The expectation above does not end the test when it fails, so null is ruled out again
		// before it is compared as a string.
		if (accepted && c.normalised != nullptr)
		{
			EXPECT_EQ(std::string(text.GetNarrow()), c.normalised) << c.text;
		}
	}
}

// Follows one row through its outcomes: the same text, a new value, the same value in another
// spelling, and text that is no number.
TEST_F(PropertyWriteBackTest, PositionEditIsOneEntryThatUndoes)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 20.0f, 20.0f);
	ASSERT_NE(wall, nullptr);
	Select({wall});
	const size_t entries = HistoryLength();

	Edit(PropertyRow::PosX, "20.00000"); // the same text: nothing
	EXPECT_EQ(HistoryLength(), entries);
	Edit(PropertyRow::PosX, "5");
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(PositionOf(*wall).x, 5.0f);
	EXPECT_EQ(Text(PropertyRow::PosX), "5.00000");
	EXPECT_EQ(LastEntry().GetName(), L_String("Transform Object"));
	EXPECT_TRUE(Document().IsModified());
	// "5" over "5.00000" differs as text, so it runs again and shows the normalised text.
	Edit(PropertyRow::PosX, "5");
	EXPECT_EQ(Text(PropertyRow::PosX), "5.00000");

	// One Undo for each edit that ran: the first goes back to the 5 set before it, the second to
	// the 20 the wall was placed at.
	Undo();
	Undo();
	EXPECT_EQ(PositionOf(*wall).x, 20.0f);

	// "abc" is no position: the wall, its row and the history stay as they were.
	const std::string shown(Text(PropertyRow::PosX));
	// Read afresh, since edits have been recorded after the first count was taken.
	const size_t before = HistoryLength();
	Edit(PropertyRow::PosX, "abc");
	EXPECT_EQ(PositionOf(*wall).x, 20.0f);
	EXPECT_EQ(Text(PropertyRow::PosX), shown);
	EXPECT_EQ(HistoryLength(), before);
}

// Objects and markers treat a low height differently. An object is lifted to the ground's nearest
// vertex, while a marker is only kept from going below zero.
TEST_F(PropertyWriteBackTest, HeightsFollowTheGroundRules)
{
	L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 20.0f, 20.0f);
	ASSERT_NE(wall, nullptr);
	Select({wall});
	Edit(PropertyRow::PosZ, "-3");
	EXPECT_FLOAT_EQ(PositionOf(*wall).z, terrain.GetNearestVertexHeight(20.0f, 20.0f)) << "never below the ground";
	Edit(PropertyRow::PosZ, "2");
	EXPECT_FLOAT_EQ(PositionOf(*wall).z, 2.0f);

	CMarkerItem* marker = PlaceMarker(ScriptWaypoint, 30.0f, 30.0f);
	ASSERT_NE(marker, nullptr);
	ShowMarker(*marker);
	Edit(PropertyRow::PosZ, "-3");
	EXPECT_FLOAT_EQ(PositionOf(*marker).z, 0.0f);
	EXPECT_EQ(LastEntry().GetName(), L_String("Move Marker"));
	// Over raised ground a marker may stand below the surface, at the height typed.
	for (uint32_t c = 0; c <= terrain.GetCellColumns(); ++c)
		for (uint32_t r = 0; r <= terrain.GetCellRows(); ++r)
			terrain.SetHeight(c, r, 5.0f);
	// With the whole ground raised to 5, a typed 2 stays 2. An object's rule would have lifted it
	// to the surface.
	Edit(PropertyRow::PosZ, "2");
	EXPECT_FLOAT_EQ(PositionOf(*marker).z, 2.0f);
}

// An object, a decal and an effect are scaled by one edit, and one Undo must take back all three.
TEST_F(PropertyWriteBackTest, ScaleOverThreeKindsIsOneEntry)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	CWorldItem* decal = PlaceEffectOrDecal(PlaceableDecal, 20.0f, 20.0f);
	CWorldItem* smoke = PlaceEffectOrDecal(PlaceableEffect, 30.0f, 30.0f);
	ASSERT_TRUE(wall != nullptr && decal != nullptr && smoke != nullptr);
	Select({wall, decal, smoke});
	const size_t entries = HistoryLength();
	Edit(PropertyRow::ScaleX, "2");
	ASSERT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(LastEntry().GetName(), L_String("Transform Object"));
	// The entry itself stands for the first item and holds a sub-action for each further one, so
	// three items give two.
	EXPECT_EQ(LastEntry().GetSubActionCount(), 2u);
	for (CWorldItem* item : {wall, decal, smoke})
	{
		L_Vector scale;
		item->GetScale(scale);
		EXPECT_EQ(scale.x, 2.0f) << item->GetKind();
	}
	// An effect has a single scale of its own besides the vector, and the X row must reach it as
	// well.
	EXPECT_EQ(static_cast<CEffectItem*>(smoke)->GetEffectScale(), 2.0f);
	Undo();
	for (CWorldItem* item : {wall, decal})
	{
		L_Vector scale;
		item->GetScale(scale);
		EXPECT_EQ(scale.x, 1.0f) << item->GetKind();
	}
	// An effect's undo gives back its one effect scale.
	EXPECT_EQ(static_cast<CEffectItem*>(smoke)->GetEffectScale(), 1.0f);
}

// With a mixed selection an edit reaches only the items that have the row, and the others are
// passed over without a refusal.
TEST_F(PropertyWriteBackTest, SeveralItemsChangeOnlyThoseThatShowTheRow)
{
	auto* wall = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	CWorldItem* decal = PlaceEffectOrDecal(PlaceableDecal, 20.0f, 20.0f);
	ASSERT_TRUE(wall != nullptr && decal != nullptr);
	// Gives the wall the hit points row, which the decal lacks.
	wall->hasHealth = 1;
	Select({wall, decal});
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Hitpoints, "70");
	EXPECT_EQ(wall->hitPoints, 70u);
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
	// Two items are selected but only the wall changed, so nothing hangs below the entry.
	EXPECT_EQ(LastEntry().GetSubActionCount(), 0u);

	// A name is never given to several items; the row shows the old text again.
	const std::string before = Text(PropertyRow::Name);
	Edit(PropertyRow::Name, "Twins");
	EXPECT_EQ(Text(PropertyRow::Name), before);
	EXPECT_EQ(NameOf(*wall).Compare(L_String("Twins")) == 0, false);
	EXPECT_EQ(HistoryLength(), entries + 1);
}

// The compare is by exact case. "True" locks; any other spelling, such as "true", is accepted as
// text but counts as not true, so it unlocks the wall.
TEST_F(PropertyWriteBackTest, LockPositionNeedsExactlyTrue)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	ASSERT_NE(wall, nullptr);
	Select({wall});
	Edit(PropertyRow::LockPosition, "True");
	EXPECT_TRUE(wall->IsLocked());
	Edit(PropertyRow::LockPosition, "true");
	EXPECT_FALSE(wall->IsLocked());
	// Takes back the unlocking alone, so the lock set by the first edit returns.
	Undo();
	EXPECT_TRUE(wall->IsLocked());
}

// A refused name must leave the item, the row and the history alone and show one message. An
// accepted one must swap the registered names as well as the item's own, and Undo must swap them
// back.
TEST_F(PropertyWriteBackTest, NamesInUseAreRefused)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	CWorldItem* other = PlaceObject(PlaceableObject, Wall, 20.0f, 10.0f);
	ASSERT_TRUE(wall != nullptr && other != nullptr);
	Select({wall});
	const std::string oldText = Text(PropertyRow::Name);
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Name, NameOf(*other).GetNarrow());
	ASSERT_EQ(ShownMessages().size(), 1u);
	EXPECT_EQ(ShownMessages()[0],
		u"The scriptname you attempted to use is currently in use by another resource.\n\nPlease try again with a different name.");
	EXPECT_EQ(Text(PropertyRow::Name), oldText);
	EXPECT_EQ(HistoryLength(), entries);

	// Cleared so that the hint looked for below can only come from the rename. This is the base
	// fixture's recorder, not the panel's.
	m_recorder.hints.clear();
	Edit(PropertyRow::Name, "Gatehouse");
	EXPECT_EQ(NameOf(*wall), L_String("Gatehouse"));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Gatehouse")));
	// The old name has to be released, or no other item could take it after the rename.
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String(oldText.c_str())));
	EXPECT_EQ(Text(PropertyRow::Name), "Gatehouse");
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
	EXPECT_NE(std::find(m_recorder.hints.begin(), m_recorder.hints.end(), std::pair<uint32_t, int32_t>{5u, 14}), m_recorder.hints.end());
	Undo();
	EXPECT_EQ(NameOf(*wall), L_String(oldText.c_str()));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gatehouse")));
}

// Fills player 2 up to the limit for a kind, then tries to hand over one more item. The refusal
// must keep both the item's player and the row's text at 1, and the item must still be free to go
// to another player.
TEST_F(PropertyWriteBackTest, PlayerLimitKeepsTheItemsPlayer)
{
	struct Case
	{
		int32_t kind;
		int32_t type;
		uint32_t limit;
		const char16_t* message;
	};
	const Case cases[] = {
		{PlaceableBuilding, Barracks, 25, u"You have reached the maximum number of buildings allowed for that player."},
		{PlaceableUnit, Soldier, 100, u"You have reached the maximum number of units allowed for that player."},
	};
	for (const Case& c : cases)
	{
		const int32_t model = Catalog().GetTypeRecord(c.kind, c.type)->model;
		// Makes the item straight in the catalog and writes its player directly, so filling up
		// does not pass through the row whose limit is under test.
		const auto create = [&](int32_t player)
		{
			auto* item = static_cast<CMapObject*>(Catalog().CreateItem(c.kind, c.type, Document().NewItemId(), 1, model));
			if (item != nullptr)
				item->player = player;
			return item;
		};
		for (uint32_t i = 0; i < c.limit; ++i)
			ASSERT_NE(create(2), nullptr);
		ASSERT_EQ(Catalog().CountPlayerItems(c.kind, 2), c.limit);
		CMapObject* moved = create(1);
		ASSERT_NE(moved, nullptr);
		Select({moved});
		// The messages of the earlier round would otherwise be counted in this one.
		ShownMessages().clear();
		const size_t entries = HistoryLength();
		Edit(PropertyRow::PlayerId, "2");
		ASSERT_EQ(ShownMessages().size(), 1u) << c.kind;
		EXPECT_EQ(ShownMessages()[0], c.message);
		EXPECT_EQ(moved->player, 1);
		EXPECT_EQ(Text(PropertyRow::PlayerId), "1");
		EXPECT_EQ(HistoryLength(), entries);

		Edit(PropertyRow::PlayerId, "-1"); // refused, not wrapped to 9
		EXPECT_EQ(moved->player, 1);
		Edit(PropertyRow::PlayerId, "3");
		EXPECT_EQ(moved->player, 3);
		EXPECT_EQ(Text(PropertyRow::PlayerId), "3");
	}
}

// A limit reached halfway through a selection stops the edit there but does not take back what was
// already done.
TEST_F(PropertyWriteBackTest, SeveralBuildingsStopAtTheLimitKeepingThoseMoved)
{
	const int32_t model = Catalog().GetTypeRecord(PlaceableBuilding, Barracks)->model;
	std::vector<CMapObject*> buildings;
	// The first 24 belong to player 2 and the last two, at indexes 24 and 25, to player 1. With a
	// limit of 25 there is room for exactly one of them.
	for (int i = 0; i < 24 + 2; ++i)
	{
		auto* building = static_cast<CMapObject*>(Catalog().CreateItem(PlaceableBuilding, Barracks, Document().NewItemId(), 1, model));
		ASSERT_NE(building, nullptr);
		building->player = i < 24 ? 2 : 1;
		buildings.push_back(building);
	}
	CMapObject* first = buildings[24];
	CMapObject* second = buildings[25];
	Select({first, second});
	const size_t entries = HistoryLength();
	Edit(PropertyRow::PlayerId, "2");
	EXPECT_EQ(first->player, 2) << "the 25th building fits";
	EXPECT_EQ(second->player, 1);
	EXPECT_EQ(ShownMessages().size(), 1u);
	// The half that succeeded is recorded as one entry, so a single Undo returns the moved
	// building to player 1.
	ASSERT_EQ(HistoryLength(), entries + 1);
	Undo();
	EXPECT_EQ(static_cast<CMapObject*>(Catalog().FindItem(first->GetId()))->player, 1);
}

// The typed 80 is over the row's bound and becomes 64 before it is written, so the row, the
// marker's value and the entry all have to show the clamped number.
TEST_F(PropertyWriteBackTest, MarkerRadiusGoesThroughChangeMarker)
{
	CMarkerItem* marker = PlaceMarker(ScriptWaypoint, 30.0f, 30.0f);
	ASSERT_NE(marker, nullptr);
	ShowMarker(*marker);
	ASSERT_TRUE(Has(PropertyRow::Radius));
	m_recorder.hints.clear();
	Edit(PropertyRow::Radius, "80");
	EXPECT_EQ(Text(PropertyRow::Radius), "64.00000");
	ASSERT_NE(marker->FindRadiusValue(), nullptr);
	EXPECT_EQ(marker->FindRadiusValue()->floatValue, 64.0f);
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Marker"));
	EXPECT_NE(std::find(m_recorder.hints.begin(), m_recorder.hints.end(), std::pair<uint32_t, int32_t>{5u, 20}), m_recorder.hints.end());
	Undo();
	// Only checked to differ from 64, as the test never fixes the radius a new marker starts with.
	EXPECT_NE(Document().GetMarkers().FindMarker(marker->GetId())->FindRadiusValue()->floatValue, 64.0f);
}

// Each row is edited, undone and redone in turn on the same sound. The cases build on one another,
// because the Redo leaves the new value in place for the next.
TEST_F(PropertyWriteBackTest, SoundRowsGoThroughTheSoundActions)
{
	struct Case
	{
		PropertyRow row;
		const char* text;
		const char* shown;
		const char* entry;
		std::function<float(CSoundItem&)> read;
		float value;
	};
	// Needs a sound with at least one node; those made by the helper have one each.
	const auto firstNode = [](CSoundItem& sound) -> SoundNode&
	{ return sound.GetNodes().front(); };
	// The height row can show a number the node does not take: -4 stays in the row while the
	// node's height above ground is held at 0. The case after it therefore starts from 0 and goes
	// to 3. Moving a node, changing its height and changing the sound are separate kinds of entry,
	// told apart by name.
	const Case cases[] = {
		{PropertyRow::Volume, "0.5", "0.50000", "Change Sound", [](CSoundItem& s)
			{ return s.GetVolume(); },
			0.5f},
		{PropertyRow::MinimumRange, "30", "30.00000", "Change Sound", [](CSoundItem& s)
			{ return s.GetMinimumRange(); },
			30.0f},
		{PropertyRow::PosX, "12", "12.00000", "Move Sound node", [&](CSoundItem& s)
			{ return firstNode(s).position.x; },
			12.0f},
		{PropertyRow::PosZ, "-4", "-4.00000", "Change Sound Node Height", [&](CSoundItem& s)
			{ return firstNode(s).heightAboveGround; },
			0.0f},
		{PropertyRow::PosZ, "3", "3.00000", "Change Sound Node Height", [&](CSoundItem& s)
			{ return firstNode(s).heightAboveGround; },
			3.0f},
	};
	const std::vector<CSoundItem*> placed = ShowNewSounds({20.0f});
	ASSERT_NE(placed[0], nullptr);
	// The id is kept instead of the pointer, so each read below goes to the sound the list holds
	// at that moment.
	const uint32_t id = placed[0]->GetId();
	CSoundList& sounds = Document().GetSounds();
	for (const Case& c : cases)
	{
		ASSERT_TRUE(Has(c.row)) << c.text;
		const float before = c.read(*sounds.FindSound(id));
		const size_t entries = HistoryLength();
		m_panel.hints.clear();
		Edit(c.row, c.text);
		ASSERT_EQ(HistoryLength(), entries + 1) << c.text;
		EXPECT_EQ(LastEntry().GetName(), L_String(c.entry)) << c.text;
		EXPECT_FLOAT_EQ(c.read(*sounds.FindSound(id)), c.value) << c.text;
		EXPECT_EQ(Text(c.row), c.shown) << c.text;
		EXPECT_TRUE(PanelHinted(PropertyWriteBack::HintSounds)) << c.text;
		Undo();
		EXPECT_FLOAT_EQ(c.read(*sounds.FindSound(id)), before) << c.text;
		Redo();
		EXPECT_FLOAT_EQ(c.read(*sounds.FindSound(id)), c.value) << c.text;
		// Undo and Redo changed the sound outside the page, so it is shown again before the next
		// case types into it.
		m_page->ShowSelection(sounds.GetSelectedItems());
	}

	Edit(PropertyRow::Name, "Gale");
	EXPECT_EQ(NameOf(*sounds.FindSound(id)), L_String("Gale"));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Gale")));
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Sound"));
}

// A value can be shared by several sounds but a script name must be unique, so the volume goes to
// both in one entry and the name to neither.
TEST_F(PropertyWriteBackTest, SeveralSoundsTakeOneEntryButNoName)
{
	const std::vector<CSoundItem*> placed = ShowNewSounds({10.0f, 30.0f});
	ASSERT_TRUE(placed[0] != nullptr && placed[1] != nullptr);
	const L_String firstName = NameOf(*placed[0]);
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Volume, "0.25");
	ASSERT_EQ(HistoryLength(), entries + 1);
	// Two sounds: the entry covers one and its single sub-action the other.
	EXPECT_EQ(LastEntry().GetSubActionCount(), 1u);
	for (CSoundItem* sound : placed)
		EXPECT_FLOAT_EQ(sound->GetVolume(), 0.25f);
	EXPECT_EQ(Text(PropertyRow::Volume), "0.25000");

	Edit(PropertyRow::Name, "Gale");
	EXPECT_EQ(NameOf(*placed[0]), firstName);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gale")));
	EXPECT_EQ(HistoryLength(), entries + 1);
}

// Light values are kept in keyframes by time, and the page writes the one at time 0. Position
// belongs to the light itself, which is why it is recorded as a move and not as a change.
TEST_F(PropertyWriteBackTest, LightRowsWriteTheMidnightKey)
{
	struct Case
	{
		PropertyRow row;
		const char* text;
		const char* shown;
		const char* entry;
		std::function<float(CLightItem&)> read;
		float value;
	};
	// Dereferenced unchecked, so the light must have a keyframe at time 0.
	const auto key = [](CLightItem& light) -> CLightKeyframe&
	{ return *light.GetKeyframeAt(0.0f); };
	// An attenuation of 12 is over its bound and arrives as 10, in the row as in the key. Priority
	// is a whole number, converted here only so that one reader type serves all cases.
	const Case cases[] = {
		{PropertyRow::Radius, "20", "20.00000", "Change Light", [&](CLightItem& l)
			{ return key(l).range; },
			20.0f},
		{PropertyRow::Intensity, "2", "2.00000", "Change Light", [&](CLightItem& l)
			{ return key(l).intensity; },
			2.0f},
		{PropertyRow::ConstantAttenuation, "12", "10.00000", "Change Light", [&](CLightItem& l)
			{ return key(l).constantAttenuation; },
			10.0f},
		{PropertyRow::Priority, "7", "7", "Change Light", [&](CLightItem& l)
			{ return float(key(l).priority); },
			7.0f},
		{PropertyRow::PosY, "30", "30.00000", "Move Light", [](CLightItem& l)
			{ return PositionOf(l).y; },
			30.0f},
	};
	const std::vector<CLightItem*> placed = ShowNewLights({20.0f});
	ASSERT_NE(placed[0], nullptr);
	const uint32_t id = placed[0]->GetId();
	CLightList& lights = Document().GetPointLights();
	for (const Case& c : cases)
	{
		ASSERT_TRUE(Has(c.row)) << c.text;
		const float before = c.read(*lights.FindLight(id));
		const size_t entries = HistoryLength();
		m_panel.hints.clear();
		Edit(c.row, c.text);
		ASSERT_EQ(HistoryLength(), entries + 1) << c.text;
		EXPECT_EQ(LastEntry().GetName(), L_String(c.entry)) << c.text;
		EXPECT_FLOAT_EQ(c.read(*lights.FindLight(id)), c.value) << c.text;
		EXPECT_EQ(Text(c.row), c.shown) << c.text;
		EXPECT_TRUE(PanelHinted(PropertyWriteBack::HintLights)) << c.text;
		Undo();
		EXPECT_FLOAT_EQ(c.read(*lights.FindLight(id)), before) << c.text;
		Redo();
		EXPECT_FLOAT_EQ(c.read(*lights.FindLight(id)), c.value) << c.text;
		m_page->ShowSelection(lights.GetSelectedItems());
	}
}

// Both keys must take the new radius under one entry, and one Undo must take it from both.
TEST_F(PropertyWriteBackTest, SeveralLightsTakeOneEntry)
{
	const std::vector<CLightItem*> placed = ShowNewLights({10.0f, 30.0f});
	ASSERT_TRUE(placed[0] != nullptr && placed[1] != nullptr);
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Radius, "9");
	ASSERT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Light"));
	EXPECT_EQ(LastEntry().GetSubActionCount(), 1u);
	for (CLightItem* light : placed)
		EXPECT_FLOAT_EQ(light->GetKeyframeAt(0.0f)->range, 9.0f);
	Undo();
	for (CLightItem* light : placed)
		EXPECT_NE(Document().GetPointLights().FindLight(light->GetId())->GetKeyframeAt(0.0f)->range, 9.0f);
}

// The sun is edited outside the history: its key changes at once and no entry is made, so the
// modified flag is the document's only sign of the edit.
TEST_F(PropertyWriteBackTest, TheSunsKeyMarksTheDocumentModifiedWithoutAnEntry)
{
	Document().SetToolMode(PropertyPageModel::LightsMode);
	CLightItem* sun = Document().GetPointLights().GetGlobalIllumination().GetKeyHolder();
	ASSERT_NE(sun, nullptr);
	// Choosing the sun makes it the target. Showing it on the page alone would leave page and
	// target different, and the edit would be refused.
	Document().GetPointLights().ChooseSun(true);
	L_PointerList list;
	Fill(list, {sun});
	m_page->ShowSelection(list);
	ASSERT_TRUE(Has(PropertyRow::Intensity));
	// Reset after the setup, so that a set flag below can only come from the edit.
	Document().SetModifiedFlag(false);
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Intensity, "3");
	EXPECT_FLOAT_EQ(sun->GetKeyframeAt(0.0f)->intensity, 3.0f);
	EXPECT_EQ(Text(PropertyRow::Intensity), "3.00000");
	EXPECT_EQ(HistoryLength(), entries);
	EXPECT_TRUE(Document().IsModified());
}

// A path that changes the selection without telling the bar leaves a page of other items: an
// edit typed there changes nothing, and the bar then shows what the next edit changes.
TEST_F(PropertyWriteBackTest, AnEditTypedIntoThePageOfOtherItemsIsRefusedAndTheirsShown)
{
	// The lights' refresh reaches the page through this hook, and so does the correction after a
	// refused edit.
	PageBar bar(*m_page);
	Document().SetPropertiesBarHook(&bar);
	const std::vector<CLightItem*> placed = ShowNewLights({10.0f, 30.0f});
	ASSERT_TRUE(placed[0] != nullptr && placed[1] != nullptr);
	CLightList& lights = Document().GetPointLights();
	CLightItem& shownLight = *placed[0];
	CLightItem& otherLight = *placed[1];
	const CLightItem& sun = *lights.GetGlobalIllumination().GetKeyHolder();
	// The target is held by reference, so its intensity is read as it stands after the edits. The
	// two typed values must differ: the first case leaves 7 on the other light, and the second
	// case expects no light to have its value yet.
	const struct
	{
		const char* name;
		std::function<void()> behindTheBar;
		const CLightItem& target;
		const char* typed;
		float value;
	} cases[] = {
		{"another light", [&]
			{ lights.SelectItem(&otherLight); },
			otherLight, "7", 7.0f},
		{"the sun", [&]
			{ lights.ChooseSun(true); },
			sun, "-3", -3.0f},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Brings page and target together on the first light, whatever the last case left chosen.
		lights.ChooseSun(false);
		lights.ClearSelection();
		lights.SelectItem(&shownLight);
		lights.RefreshPropertiesBar();
		// From here the bar is told nothing: the page still shows the first light while the target
		// moves on.
		lights.ClearSelection();
		c.behindTheBar();
		const size_t entries = HistoryLength();
		Edit(PropertyRow::Intensity, c.typed);
		for (const CLightItem* light : std::initializer_list<const CLightItem*>{&shownLight, &otherLight, &sun})
			EXPECT_NE(const_cast<CLightItem*>(light)->GetKeyframeAt(0.0f)->intensity, c.value);
		EXPECT_EQ(HistoryLength(), entries);
		// The refused edit has still done one thing, which is to bring the page over to the real
		// target.
		EXPECT_TRUE(m_page->GetShown() == m_writeBack->GetTarget());
		EXPECT_EQ(m_page->GetShown().sun, c.target.IsGlobal());
		// Typed again into the page now shown, it goes to the target.
		Edit(PropertyRow::Intensity, c.typed);
		EXPECT_EQ(const_cast<CLightItem&>(c.target).GetKeyframeAt(0.0f)->intensity, c.value);
	}
	// The bar is local to this test and the document outlives it, so the hook must not keep
	// pointing at it.
	Document().SetPropertiesBarHook(nullptr);
}

// Tries a name held by a second point, then a free one. The refusal shows a message and records
// nothing; the rename records an entry whose Undo restores the old name and releases the new one.
TEST_F(PropertyWriteBackTest, CameraPointRenameIsUndoneAndFreesTheOldName)
{
	CCameraWaypointItem* point = AddCameraPoint("Eye A");
	AddCameraPoint("Eye B");
	// The selected mark makes this point the target, and the list below puts the same point on the
	// page.
	point->SetSelected(1);
	Document().SetToolMode(PropertyPageModel::CameraMode);
	L_PointerList list;
	Fill(list, {point});
	m_page->ShowSelection(list);
	Document().SetModifiedFlag(false);
	const size_t entries = HistoryLength();

	Edit(PropertyRow::Name, "Eye B");
	EXPECT_EQ(ShownMessages().size(), 1u);
	EXPECT_EQ(Text(PropertyRow::Name), "Eye A");
	EXPECT_EQ(HistoryLength(), entries);

	m_panel.hints.clear();
	Edit(PropertyRow::Name, "Gate");
	EXPECT_EQ(NameOf(*point), L_String("Gate"));
	EXPECT_EQ(Text(PropertyRow::Name), "Gate");
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Eye A"))) << "free for another item at once";
	EXPECT_EQ(LastEntry().GetName(), L_String("Change CameraPoint ScriptName"));
	EXPECT_TRUE(Document().IsModified());
	EXPECT_TRUE(PanelHinted(PropertyWriteBack::HintCameraPoints));
	Undo();
	EXPECT_EQ(NameOf(*point), L_String("Eye A"));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gate")));
}

// Turning the master flag off splits the group and turning it on joins it again. Group ids show
// which: joined, both carry the master's id; split, each carries its own.
TEST_F(PropertyWriteBackTest, IsMasterJoinsOrSplitsTheGroup)
{
	auto* master = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	auto* member = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 20.0f, 10.0f));
	ASSERT_TRUE(master != nullptr && member != nullptr);
	// Joined as the join action joins: each names the other.
	CMapObject::AddGroupMember(*member, *master, 0);
	CMapObject::AddGroupMember(*master, *member, -1);
	master->SetMasterFlag(true);
	// The guards are lifted before the group id is set and again after it, so that neither this
	// call nor the first edit meets a guard left by an earlier pass over the group.
	Catalog().ResetGroupGuards();
	master->SetGroupId(int32_t(master->GetId()));
	Catalog().ResetGroupGuards();
	const int32_t masterId = int32_t(master->GetId()), memberId = int32_t(member->GetId());
	Select({master});
	ASSERT_TRUE(Has(PropertyRow::IsMaster));

	// Both edits within one tick: the guard the first leaves on the group must not swallow the second.
	Edit(PropertyRow::IsMaster, "False");
	EXPECT_FALSE(master->IsMaster());
	EXPECT_EQ(master->GetGroupId(), masterId);
	EXPECT_EQ(member->GetGroupId(), memberId);
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
	Edit(PropertyRow::IsMaster, "True");
	EXPECT_TRUE(master->IsMaster());
	EXPECT_EQ(master->GetGroupId(), masterId);
	EXPECT_EQ(member->GetGroupId(), masterId);
	// Undoes only the joining, so the group is back in the split state of the first edit.
	Undo();
	EXPECT_FALSE(Catalog().FindObjectById(uint32_t(masterId))->IsMaster());
}

// One stock field serves both rows. The resource of the object's type decides which of them the
// page shows, so the type is switched between rounds and the wall selected again to rebuild the
// page.
TEST_F(PropertyWriteBackTest, ResourceQuantityWritesTheObjectsStock)
{
	CPlaceableType& type = const_cast<CPlaceableType&>(*Catalog().GetTypeRecord(PlaceableObject, Wall));
	auto* wall = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	ASSERT_NE(wall, nullptr);
	struct Case
	{
		uint32_t resource; // row of the sample's resource table: 0 "Food", 1 "Ore"
		PropertyRow row;
	};
	for (const Case& c : {Case{0, PropertyRow::FoodQuantity}, Case{1, PropertyRow::OreQuantity}})
	{
		type.resourceGenerated = c.resource;
		// Set anew each round, so that the Undo at the round's end has a known 400 to return to.
		wall->resourceQuantity = 400;
		Select({wall});
		ASSERT_TRUE(Has(c.row)) << c.resource;
		Edit(c.row, "900");
		EXPECT_EQ(wall->resourceQuantity, 900u);
		EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
		Edit(c.row, "-3"); // refused: the stock stays
		EXPECT_EQ(wall->resourceQuantity, 900u);
		EXPECT_EQ(Text(c.row), "900");
		// The refused -3 left no entry, so one Undo goes from 900 straight back to 400.
		Undo();
		EXPECT_EQ(static_cast<CMapObject*>(Catalog().FindObjectById(wall->GetId()))->resourceQuantity, 400u);
	}
	// The type record was changed in place in the catalog, so its resource is taken off again
	// after the last round.
	type.resourceGenerated = CPlaceableType::None;
}
