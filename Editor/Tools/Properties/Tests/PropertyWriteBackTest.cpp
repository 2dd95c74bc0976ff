#include "CHistoryEntry.h"
#include "CMarkerItem.h"
#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "CUndoHistory.h"
#include "PropertyDocument.h"
#include "PropertyWriteBack.h"

#include <string>

class PropertyWriteBackTest : public PropertyDocumentTest
{
protected:
	static constexpr int32_t ScriptWaypoint = 3;

	void SetUp() override
	{
		PropertyDocumentTest::SetUp();
		m_writeBack = std::make_unique<PropertyWriteBack>(Document(), *m_page, &m_hints);
		m_writeBack->SetRedraw([this]
			{ ++m_redraws; });
		m_page->SetWriteBack(m_writeBack.get());
	}

	void TearDown() override
	{
		m_writeBack.reset();
		PropertyDocumentTest::TearDown();
	}

	// The designer types the text into the row and leaves it.
	void Edit(PropertyRow row, const char* text)
	{
		const L_String old = m_page->GetRow(row).text;
		m_page->OnPropertyChanged(row, old, L_String(text));
	}

	const CHistoryEntry& LastEntry() { return *static_cast<const CHistoryEntry*>(Document().GetHistory().GetEntries().GetTail()->value); }
	void Undo() { Document().GetHistory().OnEditUndo(); }

	CMarkerItem* PlaceMarker(int32_t type, float x, float y)
	{
		CMarkerTypeList& markers = Document().GetMarkers();
		markers.SetCurrentType(type);
		markers.UpdatePlacementPreview(L_Vector(x, y, 0.0f), L_Vector(x, y, 100.0f), L_Vector(0.0f, 0.0f, -1.0f));
		return ::PlaceMarker(Document(), nullptr);
	}

	void ShowMarker(CMarkerItem& marker)
	{
		Document().SetToolMode(PropertyPageModel::MarkersMode);
		Document().GetMarkers().SelectMarker(&marker);
		m_page->ShowSelection(Document().GetMarkers().GetSelection());
	}

	std::unique_ptr<PropertyWriteBack> m_writeBack;
	int m_redraws = 0;
};

TEST_F(PropertyWriteBackTest, ClampValueNormalisesOrRefuses)
{
	struct Case
	{
		PropertyRow row;
		const char* text;
		const char* normalised; // null: refused
	};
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
		{PropertyRow::Radius, "abc", "0.00000"},
		{PropertyRow::Name, " Gate ", " Gate "},
		{PropertyRow::LockPosition, "true", "true"},
	};
	for (const Case& c : cases)
	{
		L_String text(c.text);
		const bool accepted = m_page->ClampValue(text, c.row);
		EXPECT_EQ(accepted, c.normalised != nullptr) << c.text;
		if (accepted && c.normalised != nullptr)
		{
			EXPECT_EQ(std::string(text.GetNarrow()), c.normalised) << c.text;
		}
	}
}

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

	Undo();
	Undo();
	EXPECT_EQ(PositionOf(*wall).x, 20.0f);
}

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
	Edit(PropertyRow::PosZ, "2");
	EXPECT_FLOAT_EQ(PositionOf(*marker).z, 2.0f);
}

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
	EXPECT_EQ(LastEntry().GetSubActionCount(), 2u);
	for (CWorldItem* item : {wall, decal, smoke})
	{
		L_Vector scale;
		item->GetScale(scale);
		EXPECT_EQ(scale.x, 2.0f) << item->GetKind();
	}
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

TEST_F(PropertyWriteBackTest, SeveralItemsChangeOnlyThoseThatShowTheRow)
{
	auto* wall = static_cast<CMapObject*>(PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f));
	CWorldItem* decal = PlaceEffectOrDecal(PlaceableDecal, 20.0f, 20.0f);
	ASSERT_TRUE(wall != nullptr && decal != nullptr);
	wall->hasHealth = 1;
	Select({wall, decal});
	const size_t entries = HistoryLength();
	Edit(PropertyRow::Hitpoints, "70");
	EXPECT_EQ(wall->hitPoints, 70u);
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
	EXPECT_EQ(LastEntry().GetSubActionCount(), 0u);

	// A name is never given to several items; the row shows the old text again.
	const std::string before = Text(PropertyRow::Name);
	Edit(PropertyRow::Name, "Twins");
	EXPECT_EQ(Text(PropertyRow::Name), before);
	EXPECT_EQ(NameOf(*wall).Compare(L_String("Twins")) == 0, false);
	EXPECT_EQ(HistoryLength(), entries + 1);
}

TEST_F(PropertyWriteBackTest, LockPositionNeedsExactlyTrue)
{
	CWorldItem* wall = PlaceObject(PlaceableObject, Wall, 10.0f, 10.0f);
	ASSERT_NE(wall, nullptr);
	Select({wall});
	Edit(PropertyRow::LockPosition, "True");
	EXPECT_TRUE(wall->IsLocked());
	Edit(PropertyRow::LockPosition, "true");
	EXPECT_FALSE(wall->IsLocked());
	Undo();
	EXPECT_TRUE(wall->IsLocked());
}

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

	m_recorder.hints.clear();
	Edit(PropertyRow::Name, "Gatehouse");
	EXPECT_EQ(NameOf(*wall), L_String("Gatehouse"));
	EXPECT_TRUE(Document().GetScriptNames().IsInUse(L_String("Gatehouse")));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String(oldText.c_str())));
	EXPECT_EQ(Text(PropertyRow::Name), "Gatehouse");
	EXPECT_EQ(LastEntry().GetName(), L_String("Change Objects"));
	EXPECT_NE(std::find(m_recorder.hints.begin(), m_recorder.hints.end(), std::pair<uint32_t, int32_t>{5u, 14}), m_recorder.hints.end());
	Undo();
	EXPECT_EQ(NameOf(*wall), L_String(oldText.c_str()));
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Gatehouse")));
}

TEST_F(PropertyWriteBackTest, PlayerLimitKeepsTheBuildingsPlayer)
{
	const int32_t model = Catalog().GetTypeRecord(PlaceableBuilding, Barracks)->model;
	for (int i = 0; i < 25; ++i)
	{
		auto* full = static_cast<CMapObject*>(Catalog().CreateItem(PlaceableBuilding, Barracks, Document().NewItemId(), 1, model));
		ASSERT_NE(full, nullptr);
		full->player = 2;
	}
	ASSERT_EQ(Catalog().CountPlayerItems(PlaceableBuilding, 2), 25u);
	auto* barracks = static_cast<CMapObject*>(Catalog().CreateItem(PlaceableBuilding, Barracks, Document().NewItemId(), 1, model));
	ASSERT_NE(barracks, nullptr);
	barracks->player = 1;
	Select({barracks});
	const size_t entries = HistoryLength();
	Edit(PropertyRow::PlayerId, "2");
	ASSERT_EQ(ShownMessages().size(), 1u);
	EXPECT_EQ(ShownMessages()[0], u"You have reached the maximum number of buildings allowed for that player.");
	EXPECT_EQ(barracks->player, 1);
	EXPECT_EQ(Text(PropertyRow::PlayerId), "1");
	EXPECT_EQ(HistoryLength(), entries);

	Edit(PropertyRow::PlayerId, "-1"); // refused, not wrapped to 9
	EXPECT_EQ(barracks->player, 1);
	Edit(PropertyRow::PlayerId, "3");
	EXPECT_EQ(barracks->player, 3);
	EXPECT_EQ(Text(PropertyRow::PlayerId), "3");
}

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
	EXPECT_NE(Document().GetMarkers().FindMarker(marker->GetId())->FindRadiusValue()->floatValue, 64.0f);
}
