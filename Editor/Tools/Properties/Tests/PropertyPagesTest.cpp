/*
 * Checks which rows the property page shows for a selection and the label, text, category or
 * choices they carry. Each test prepares items, lights, sounds or markers, hands a selection to
 * the page and reads the rows back as narrow strings. Map items are placed in the document,
 * whereas lights, sounds, markers and camera points are locals whose addresses go into a
 * hand-built list. The tool mode must be set before such a list is shown, because the page reads
 * its elements according to that mode.
 */
#include "CLightItem.h"
#include "CMarkerItem.h"
#include "CSoundItem.h"
#include "PropertyDocument.h"

#include <string>
#include <vector>

class PropertyPagesTest : public PropertyDocumentTest
{
protected:
	// Gives the labels in the order of the page, so a test can check a row's place as well as its
	// presence.
	std::vector<std::string> Labels() const
	{
		std::vector<std::string> labels;
		for (PropertyRow row : m_page->GetOrder())
			labels.push_back(m_page->GetRow(row).label.GetNarrow());
		return labels;
	}
};

TEST_F(PropertyPagesTest, OptionalRowsFollowTheItemKind)
{
	CWorldItem* decal = PlaceEffectOrDecal(PlaceableDecal, 10.0f, 10.0f);
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 20.0f, 20.0f);
	CWorldItem* smoke = PlaceEffectOrDecal(PlaceableEffect, 30.0f, 30.0f);
	// Placing can fail and return null, so the test stops here before any of the pointers is
	// selected.
	ASSERT_TRUE(decal != nullptr && wall != nullptr && smoke != nullptr);

	Select({decal});
	EXPECT_EQ(m_page->GetTitle(), L_String("Item Properties"));
	EXPECT_EQ(Label(PropertyRow::Priority), "Priority");
	EXPECT_EQ(Text(PropertyRow::Priority), "50");
	EXPECT_EQ(Label(PropertyRow::Opacity), "Opacity");
	EXPECT_FALSE(Has(PropertyRow::LockPosition));

	Select({wall});
	EXPECT_FALSE(Has(PropertyRow::Priority));
	EXPECT_EQ(Text(PropertyRow::LockPosition), "False");
	EXPECT_FALSE(Has(PropertyRow::IsMaster)); // no group members
	EXPECT_EQ(Label(PropertyRow::Fire), "Fire Dmg.");
	// Floats are shown with five decimals, so the x of 20 used for placing reads back as this
	// text.
	EXPECT_EQ(Text(PropertyRow::PosX), "20.00000");

	Select({smoke});
	EXPECT_FALSE(Has(PropertyRow::Hitpoints));
	EXPECT_FALSE(Has(PropertyRow::Fire));
	EXPECT_FALSE(Has(PropertyRow::LockPosition));
	EXPECT_EQ(Label(PropertyRow::Opacity), "Opacity");
	EXPECT_EQ(Text(PropertyRow::Opacity), "1.00000");
}

TEST_F(PropertyPagesTest, UnitsAndBuildingsShowTheirPlayerAndHealth)
{
	auto* soldier = static_cast<CMapObject*>(PlaceObject(PlaceableUnit, Soldier, 10.0f, 10.0f));
	ASSERT_NE(soldier, nullptr);
	// Values are written before the selection is shown, so they are in place when the page fills
	// its rows.
	soldier->player = 3;
	soldier->hitPoints = 75;
	Select({soldier});
	EXPECT_EQ(Text(PropertyRow::PlayerId), "3");
	EXPECT_EQ(Text(PropertyRow::Hitpoints), "75");
	EXPECT_FALSE(Has(PropertyRow::Fire)); // units do not burn
	EXPECT_EQ(Labels().front(), "Name");
}

TEST_F(PropertyPagesTest, IsMasterOnlyForAnObjectWithMembers)
{
	auto* master = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	auto* member = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 20.0f, 10.0f));
	auto* single = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 30.0f, 10.0f));
	ASSERT_TRUE(master != nullptr && member != nullptr && single != nullptr);
	// The wall becomes a master only by having a member and the flag together: the member makes
	// the IsMaster row appear, and the flag makes it read True. The third wall has neither.
	CMapObject::AddGroupMember(*member, *master, 0);
	master->SetMasterFlag(true);

	Select({master});
	EXPECT_EQ(Text(PropertyRow::IsMaster), "True");
	Select({single});
	EXPECT_FALSE(Has(PropertyRow::IsMaster));
}

TEST_F(PropertyPagesTest, ResourceRowsMatchTheResourceNameExactly)
{
	// The const is cast away to change the catalogue's own type record, which every wall placed in
	// this document refers to. The last lines of the test put it back.
	CPlaceableType& type = const_cast<CPlaceableType&>(*Catalog().GetTypeRecord(PlaceableObject, Wall));
	auto* wall = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	ASSERT_NE(wall, nullptr);
	wall->resourceQuantity = 400;
	auto& resources = const_cast<CIdIndexedTable<DatabaseNameRecord>&>(Document().GetTables().GetGameResources());
	ASSERT_NE(resources.Find(1), nullptr);
	// A reference into the table, so assigning to it in the loop renames row 1 itself.
	L_String& oreName = const_cast<DatabaseNameRecord*>(resources.Find(1))->text;

	struct Case
	{
		uint32_t resource;
		const char* name; // of row 1
		bool food;
		bool ore;
	};
	// The row is chosen by the resource's name, not its id. Id 1 gives the ore row while it is
	// called "Ore", but neither row once it is called "ore", so the comparison is case-sensitive.
	// A type without a resource shows neither, whatever the table says.
	const Case cases[] = {
		{0, "Ore", true, false},
		{1, "Ore", false, true},
		{1, "ore", false, false},
		{CPlaceableType::None, "Ore", false, false},
	};
	for (const Case& c : cases)
	{
		type.resourceGenerated = c.resource;
		oreName = L_String(c.name);
		// Selecting the same wall again makes the page look at the changed type and name.
		Select({wall});
		EXPECT_EQ(Has(PropertyRow::FoodQuantity), c.food) << c.resource << " " << c.name;
		EXPECT_EQ(Has(PropertyRow::OreQuantity), c.ore) << c.resource << " " << c.name;
		if (c.ore)
		{
			EXPECT_EQ(Text(PropertyRow::OreQuantity), "400");
		}
	}
	type.resourceGenerated = CPlaceableType::None;
	oreName = L_String("Ore");
}

TEST_F(PropertyPagesTest, SeveralItemsShowTheLastItemWithTheMultipleLabels)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	CWorldItem* smoke = PlaceEffectOrDecal(PlaceableEffect, 20.0f, 20.0f);
	CWorldItem* decal = PlaceEffectOrDecal(PlaceableDecal, 30.0f, 30.0f);
	CWorldItem* second = PlaceEffectOrDecal(PlaceableEffect, 40.0f, 40.0f);
	ASSERT_TRUE(wall != nullptr && smoke != nullptr && decal != nullptr && second != nullptr);

	// After an empty selection the page is built afresh, so the rows carry the multiple labels.
	Select({});
	EXPECT_EQ(m_page->GetPage(), PropertyPageModel::NoPage);
	EXPECT_TRUE(m_page->GetOrder().empty());
	// A hand-filled list fixes the order of the items, which matters here because the last one
	// decides the rows.
	L_PointerList list;
	Fill(list, {decal, wall});
	m_page->ShowSelection(list);
	EXPECT_EQ(Label(PropertyRow::Fire), "Fire Cover");
	EXPECT_EQ(Text(PropertyRow::PosX), "10.00000"); // the last item's
	EXPECT_FALSE(Has(PropertyRow::Priority));
	EXPECT_FALSE(Has(PropertyRow::Opacity));
	// Emptying the page between the two orders removes the inserted rows. Without it, rows left
	// from the first list could keep their labels and hide a wrong one.
	Select({});
	Fill(list, {wall, decal});
	m_page->ShowSelection(list);
	EXPECT_EQ(Label(PropertyRow::Opacity), "Transparency");
	EXPECT_TRUE(Has(PropertyRow::Priority));
	EXPECT_FALSE(Has(PropertyRow::Fire));

	// A row stays as it was inserted: one effect, then a second added, keeps "Opacity".
	Select({});
	// Starting with a single effect inserts the row under its single label, which the second
	// ShowSelection must then leave alone.
	Select({smoke});
	Fill(list, {smoke, second});
	m_page->ShowSelection(list);
	EXPECT_EQ(Label(PropertyRow::Opacity), "Opacity");
	EXPECT_EQ(std::string(m_page->GetRow(PropertyRow::Opacity).description.GetNarrow()), "How opaque an item is.");
}

TEST_F(PropertyPagesTest, MultiplePageShowsPlayerOnlyForUnitsAndBuildings)
{
	CPlaceableType& type = const_cast<CPlaceableType&>(*Catalog().GetTypeRecord(PlaceableObject, Wall));
	// The flag gives a plain object a player row when it is selected alone. The same wall together
	// with another must lose the row, which shows that the multiple page goes by kind and not by
	// this flag.
	type.playerSignificant = 1;
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	CWorldItem* other = PlaceObject(PlaceableObject, Wall, 20.0f, 10.0f);
	ASSERT_TRUE(wall != nullptr && other != nullptr);
	Select({wall});
	EXPECT_TRUE(Has(PropertyRow::PlayerId));
	Select({wall, other});
	EXPECT_FALSE(Has(PropertyRow::PlayerId));
	type.playerSignificant = 0;
}

TEST_F(PropertyPagesTest, LightShowsItsValuesAtMidnight)
{
	Document().SetToolMode(PropertyPageModel::LightsMode);
	CLightItem light;
	light.SetName(L_String("Torch"));
	light.SetKeyframe(L_Color::White, L_Color::Black, 0.0f)->range = 3.0f;
	// The noon key differs from the midnight key in both range and intensity, and the time of day
	// is set to noon below. Had the page read the current time, it would show 9 and 4 instead of 3
	// and 1.
	CLightKeyframe* noon = light.SetKeyframe(L_Color::White, L_Color::Black, 0.5f);
	noon->range = 9.0f;
	noon->intensity = 4.0f;
	Document().GetPointLights().GetGlobalIllumination().SetTimeOfDay(0.5f, false);
	L_PointerList list;
	Fill(list, {&light});
	m_page->ShowSelection(list);
	EXPECT_EQ(m_page->GetTitle(), L_String("Light Properties"));
	EXPECT_EQ(Text(PropertyRow::Name), "Torch");
	EXPECT_EQ(Text(PropertyRow::Radius), "3.00000");
	// The midnight key's intensity is not set above, so this is the value a new key starts with.
	EXPECT_EQ(Text(PropertyRow::Intensity), "1.00000");
	EXPECT_EQ(m_page->GetRow(PropertyRow::Radius).description, L_String("The range of a light."));
	EXPECT_EQ(m_page->GetRow(PropertyRow::Priority).description, L_String("How important it is for a light to be on."));

	// The sun keeps only its strength; a point light after it gets its rows back.
	Fill(list, {Document().GetPointLights().GetGlobalIllumination().GetKeyHolder()});
	m_page->ShowSelection(list);
	EXPECT_EQ(m_page->GetOrder(), std::vector<PropertyRow>{PropertyRow::Intensity});
	Fill(list, {&light});
	m_page->ShowSelection(list);
	EXPECT_EQ(Text(PropertyRow::Name), "Torch");
	EXPECT_TRUE(Has(PropertyRow::QuadraticAttenuation));
}

// No key at midnight: the rows show the key in force there, which their edits write, not the
// light's value blended from the keys on either side of midnight.
TEST_F(PropertyPagesTest, LightWithoutAKeyAtMidnightShowsTheKeyInForce)
{
	Document().SetToolMode(PropertyPageModel::LightsMode);
	CLightItem light;
	// Removes any key the light begins with, so that the two set below are the only ones and none
	// lies at midnight.
	light.DeleteKeyframes();
	CLightKeyframe* morning = light.SetKeyframe(L_Color::White, L_Color::Black, 0.25f);
	morning->intensity = 2.0f;
	morning->range = 5.0f;
	CLightKeyframe* evening = light.SetKeyframe(L_Color::White, L_Color::Black, 0.75f);
	evening->intensity = 4.0f;
	evening->range = 9.0f;
	// States what the test depends on: with keys at 0.25 and 0.75 alone, the one in force at 0 is
	// the morning key. An even blend of the two would give intensity 3 and radius 7, so the 2 and
	// 5 expected below can only be the morning key's own values.
	ASSERT_EQ(light.GetKeyframeAt(0.0f), morning);
	L_PointerList list;
	Fill(list, {&light});
	m_page->ShowSelection(list);
	EXPECT_EQ(Text(PropertyRow::Intensity), "2.00000");
	EXPECT_EQ(Text(PropertyRow::Radius), "5.00000");
}

// Redo of a placed sound in the lights mode hands the bar the sound list's selection; read as
// lights, its sound crashed the page.
TEST_F(PropertyPagesTest, ASelectionOfAnotherToolThanTheModeLeavesThePage)
{
	Document().SetToolMode(PropertyPageModel::LightsMode);
	CLightItem light;
	light.SetName(L_String("Torch"));
	light.SetKeyframe(L_Color::White, L_Color::Black, 0.0f);
	CSoundItem sound;
	sound.AddNode(L_Vector(5.0f, 6.0f, 0.0f), 100);
	L_PointerList lights, sounds;
	Fill(lights, {&light});
	Fill(sounds, {&sound});
	EXPECT_TRUE(m_page->ShowSelectionOf(SelectionOwner::Lights, lights));
	// The same list of sounds is offered under each owner that does not match the lights mode. The
	// owner alone must be enough to turn it away, and the page must still show the torch from
	// before.
	for (SelectionOwner other : {SelectionOwner::Sounds, SelectionOwner::Markers, SelectionOwner::Objects})
	{
		EXPECT_FALSE(m_page->ShowSelectionOf(other, sounds));
		EXPECT_EQ(m_page->GetTitle(), L_String("Light Properties"));
		EXPECT_EQ(Text(PropertyRow::Name), "Torch");
	}
	// Once the mode matches the owner, the list that was refused above is accepted, so the refusal
	// depended on the mode and not on the list's contents.
	Document().SetToolMode(PropertyPageModel::SoundsMode);
	EXPECT_TRUE(m_page->ShowSelectionOf(SelectionOwner::Sounds, sounds));
	EXPECT_TRUE(Has(PropertyRow::Volume));
}

TEST_F(PropertyPagesTest, SoundShowsPositionOnlyWithOneNode)
{
	Document().SetToolMode(PropertyPageModel::SoundsMode);
	CSoundItem sound;
	sound.AddNode(L_Vector(5.0f, 6.0f, 0.0f), 100);
	L_PointerList list;
	Fill(list, {&sound});
	m_page->ShowSelection(list);
	EXPECT_EQ(Text(PropertyRow::PosY), "6.00000");
	EXPECT_TRUE(Has(PropertyRow::Volume));
	sound.AddNode(L_Vector(7.0f, 6.0f, 0.0f), 101);
	sound.AddNode(L_Vector(9.0f, 6.0f, 0.0f), 102);
	// The list still holds the same sound, now with three nodes. Showing it again must take the
	// position rows off the page while the rows for the whole sound remain.
	m_page->ShowSelection(list);
	for (PropertyRow row : {PropertyRow::PosX, PropertyRow::PosY, PropertyRow::PosZ})
		EXPECT_FALSE(Has(row));
	EXPECT_TRUE(Has(PropertyRow::MaximumRange));
}

TEST_F(PropertyPagesTest, MarkerRowsByType)
{
	Document().SetToolMode(PropertyPageModel::MarkersMode);
	struct Case
	{
		int32_t type;
		std::vector<PropertyRow> shown;
		std::vector<PropertyRow> hidden;
	};
	// The lists name the rows that tell the types apart and are not complete: type 3, for one,
	// says nothing about CreatureType.
	const Case cases[] = {
		{1, {}, {PropertyRow::Radius, PropertyRow::Priority, PropertyRow::MaxCreatures, PropertyRow::CreatureType, PropertyRow::Amplitude}},
		{2, {PropertyRow::Radius, PropertyRow::MaxCreatures, PropertyRow::CreatureType}, {PropertyRow::Priority, PropertyRow::Amplitude}},
		{3, {PropertyRow::Radius, PropertyRow::Priority}, {PropertyRow::MaxCreatures, PropertyRow::Amplitude}},
		{5, {PropertyRow::Radius, PropertyRow::Amplitude}, {PropertyRow::Priority, PropertyRow::CreatureType}},
	};
	for (const Case& c : cases)
	{
		CMarkerItem marker;
		marker.SetMarkerType(c.type);
		// Every marker gets the same three records whatever its type, so a hidden row is hidden by
		// the type and not for want of a record. The first number is the integer value and the
		// second the float: the radius reads 12.5 and ignores the 7, while the priority reads 6.
		marker.GetValues().push_back({7, 12.5f, 0, L_String("CREATURESPAWNPROPERTY_RADIUS")});
		marker.GetValues().push_back({1, 0.0f, 0, L_String("CREATURESPAWNPROPERTY_CREATURETYPE")});
		marker.GetValues().push_back({6, 0.0f, 0, L_String("DEFENSIVEOBJECTIVEPROPERTY_PRIORITY")});
		L_PointerList list;
		Fill(list, {&marker});
		m_page->ShowSelection(list);
		for (PropertyRow row : c.shown)
			EXPECT_TRUE(Has(row)) << c.type << " " << int(row);
		for (PropertyRow row : c.hidden)
			EXPECT_FALSE(Has(row)) << c.type << " " << int(row);
		if (Has(PropertyRow::Radius))
		{
			EXPECT_EQ(Text(PropertyRow::Radius), "12.50000");
			EXPECT_EQ(m_page->GetRow(PropertyRow::Radius).category, L_String("Markers"));
		}
		if (c.type == 2)
		{
			// The record holds creature id 1, and the page must show the name it finds for that
			// id.
			EXPECT_EQ(Text(PropertyRow::CreatureType), "Crow");
			EXPECT_EQ(Text(PropertyRow::MaxCreatures), "0"); // no record
			EXPECT_EQ(m_page->GetRow(PropertyRow::CreatureType).choices.size(), 2u);
		}
		if (c.type == 3)
		{
			EXPECT_EQ(Text(PropertyRow::Priority), "6");
		}
		if (c.type == 5)
		{
			// No amplitude record was added, so the row appears because of the type and falls back
			// to zero.
			EXPECT_EQ(Text(PropertyRow::Amplitude), "0.00000");
		}
	}
}

TEST_F(PropertyPagesTest, CreatureTypeWithoutRecordIsEmpty)
{
	Document().SetToolMode(PropertyPageModel::MarkersMode);
	CMarkerItem marker;
	marker.SetMarkerType(2);
	L_PointerList list;
	Fill(list, {&marker});
	m_page->ShowSelection(list);
	EXPECT_EQ(Text(PropertyRow::CreatureType), "");
	// A missing radius record falls back to 1, unlike the creature count and the amplitude in the
	// test above, which fall back to 0.
	EXPECT_EQ(Text(PropertyRow::Radius), "1.00000");
}

TEST_F(PropertyPagesTest, CameraPageShowsOnlyTheName)
{
	Document().SetToolMode(PropertyPageModel::CameraMode);
	CMarkerItem point;
	point.SetName(L_String("Gate"));
	L_PointerList list;
	Fill(list, {&point});
	m_page->ShowSelection(list);
	// The whole order is compared, so a position or any other extra row on the camera page would
	// fail the test.
	EXPECT_EQ(m_page->GetOrder(), std::vector<PropertyRow>{PropertyRow::Name});
	EXPECT_EQ(Text(PropertyRow::Name), "Gate");
}
