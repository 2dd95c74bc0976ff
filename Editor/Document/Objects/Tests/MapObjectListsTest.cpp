// The unit, building and object lists on the sample content: what a new map object is given
// (name, group, hit points, model), the model that does not load, placement checks between
// visible items, seating on the terrain and on walkable decks after the terrain changed (and
// re-seating after a stroke against the whole pass), the cells an impassable object gives back
// when deleted, and group members named after loading.
#include "CatalogFixture.h"
#include "FootprintCells.h"
#include "L_ModelInstance.h"
#include "L_Ray.h"
#include "L_SortedStringTable.h"
#include "L_Terrain.h"
#include "WalkableSurface.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
class MapObjectListsTest : public CatalogTest
{
protected:
	// The cells under the item's footprint, as indices x + 16 y on the 16 x 16 terrain.
	std::set<uint32_t> CellsOf(const CMapObject& item)
	{
		L_OrientedBox box;
		item.GetBoundingBox(box);
		L_ValueList<FootprintCell> cells;
		GetFootprintCells(cells, box, *Document().GetWorld().GetTerrain());
		std::set<uint32_t> indices;
		for (auto* node = cells.GetHead(); node != nullptr; node = node->next)
			indices.insert(uint32_t(node->element.x) + 16u * uint32_t(node->element.y));
		return indices;
	}
};

TEST_F(MapObjectListsTest, NewItemsAreNamedAfterTheirTypeWithTheLowestFreeNumber)
{
	struct Case
	{
		int32_t kind, type;
		const char16_t* name;
	};
	for (const Case& c : {Case{PlaceableUnit, Soldier, u"Soldier"}, Case{PlaceableBuilding, Barracks, u"Barracks"},
			 Case{PlaceableObject, Deck, u"Deck"}})
	{
		CMapObject* first = Place(c.kind, c.type, 0.0f, 0.0f);
		CMapObject* second = Place(c.kind, c.type, 2.0f, 0.0f);
		CMapObject* third = Place(c.kind, c.type, 4.0f, 0.0f);
		ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
		const std::u16string base(c.name);
		EXPECT_EQ(NameOf(*first), base + u" 0");
		EXPECT_EQ(NameOf(*second), base + u" 1");
		EXPECT_EQ(NameOf(*third), base + u" 2");
		EXPECT_EQ(Catalog().GetLastCreatedItem(), third);

		Catalog().DeleteItem(second);
		EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String((base + u" 1").c_str())));
		CMapObject* again = Place(c.kind, c.type, 6.0f, 0.0f);
		ASSERT_NE(again, nullptr);
		EXPECT_EQ(NameOf(*again), base + u" 1") << "the freed number comes first";
		EXPECT_EQ(Catalog().GetItemList(c.kind)->GetCount(), 3u);
	}
}

TEST_F(MapObjectListsTest, NewItemsTakeTheirTypesValuesAndObjectsLeadTheirOwnGroup)
{
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	CMapObject* barracks = Place(PlaceableBuilding, Barracks, 0.0f, 0.0f);
	CMapObject* banner = Place(PlaceableObject, 546, 0.0f, 0.0f);
	ASSERT_TRUE(soldier != nullptr && barracks != nullptr && banner != nullptr);

	// Units and buildings stay out of join groups; a new object leads its own and can be joined.
	EXPECT_EQ(soldier->GetGroupId(), -1);
	EXPECT_EQ(barracks->GetGroupId(), -1);
	EXPECT_EQ(banner->GetGroupId(), int32_t(banner->GetId()));
	EXPECT_TRUE(banner->IsJoinable());

	EXPECT_EQ(soldier->hitPoints, 100u);
	EXPECT_EQ(barracks->hitPoints, 1000u);
	EXPECT_EQ(banner->hitPoints, 50u);
	EXPECT_EQ(banner->resourceQuantity, 500u);
	EXPECT_EQ(banner->hasHealth, 1u);
	EXPECT_EQ(soldier->GetVariantCount(), 2) << "the soldier's model event offers two models";
	EXPECT_EQ(barracks->GetVariantCount(), 0);
	EXPECT_EQ(barracks->GetType(), Catalog().GetTypeRecord(PlaceableBuilding, Barracks));
	EXPECT_EQ(soldier->GetKind(), int32_t(PlaceableUnit));
	EXPECT_EQ(soldier->GetTypeIndex(), Soldier);
	ASSERT_NE(soldier->GetModelInstance(), nullptr);
	EXPECT_TRUE(soldier->GetModelInstance()->IsSetUp());
	// Player 0's team colour (the sample's red row) on units and buildings, none on objects.
	EXPECT_EQ(soldier->GetTeamColor().value, 0x00C81E1Eu);
	EXPECT_EQ(barracks->GetTeamColor().value, 0x00C81E1Eu);
	EXPECT_EQ(banner->GetTeamColor().value, 0u);
}

TEST_F(MapObjectListsTest, NoTypeOrAModelThatDoesNotLoadCreatesNothing)
{
	const uint32_t counter = Document().GetItemCounter();
	const CPlaceableType* soldier = Catalog().GetTypeRecord(PlaceableUnit, Soldier);
	ASSERT_NE(soldier, nullptr);
	const uint32_t typeCount = Catalog().GetUnits().GetTypes().GetCount();
	struct Case
	{
		const char* what;
		int32_t type, model;
		size_t messages;
	};
	const Case cases[] = {{"type -1", -1, UnitModel, 0}, {"a type past the records", int32_t(typeCount), UnitModel, 0},
		{"a model the list does not have", Soldier, 9999, 1}, {"no model", Soldier, -1, 1}};
	for (const Case& c : cases)
	{
		PresentedMessages().clear();
		EXPECT_EQ(Catalog().CreateItem(PlaceableUnit, c.type, 77, 0, c.model), nullptr) << c.what;
		ASSERT_EQ(PresentedMessages().size(), c.messages) << c.what;
		if (c.messages != 0)
		{
			EXPECT_EQ(PresentedMessages()[0].text, u"Sorry, the model did not load.");
			EXPECT_EQ(PresentedMessages()[0].caption, u"TovaraEditor");
		}
	}
	EXPECT_TRUE(Catalog().GetUnits().GetAllItems().IsEmpty());
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Soldier 0")));
	EXPECT_EQ(Document().GetItemCounter(), counter);
	EXPECT_EQ(Catalog().GetTypeRecord(PlaceableUnit, int32_t(typeCount)), nullptr);
	EXPECT_EQ(Catalog().GetTypeRecord(PlaceableUnit, -1), nullptr);
}

TEST_F(MapObjectListsTest, OverlappingBuildingsMarkEachOtherUntilTheyAreApart)
{
	// In front of the camera, so that both are visible; footprints 1 x 1.
	CMapObject* left = Place(PlaceableBuilding, Barracks, 0.0f, 20.0f);
	CMapObject* right = Place(PlaceableBuilding, Barracks, 0.6f, 20.0f);
	ASSERT_TRUE(left != nullptr && right != nullptr);
	Catalog().UpdateVisibleItems();
	ASSERT_EQ(Catalog().GetBuildings().GetVisibleItems().GetCount(), 2u);

	EXPECT_FALSE(Catalog().CheckPlacement(left));
	EXPECT_EQ(right->overlap, 1);
	EXPECT_EQ(left->overlap, 0) << "the checked item's own flag is left alone";
	EXPECT_FALSE(Catalog().CheckPlacement(right));
	EXPECT_EQ(left->overlap, 1);

	right->SetPosition(L_Vector(2.0f, 20.0f, 0.0f));
	EXPECT_TRUE(Catalog().CheckPlacement(left));
	EXPECT_EQ(right->overlap, 0);
	EXPECT_TRUE(Catalog().CheckPlacement(right));
	EXPECT_EQ(left->overlap, 0);

	// The units come first: a unit overlapping the checked building stops the check before the
	// buildings update their flags.
	right->overlap = 1;
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 0.3f, 20.0f);
	Catalog().UpdateVisibleItems();
	EXPECT_FALSE(Catalog().CheckPlacement(left));
	EXPECT_EQ(soldier->overlap, 1);
	EXPECT_EQ(right->overlap, 1) << "apart, but the buildings were not asked";
}

// The check passes over boxes that are far apart without building them; wherever the two
// footprints stand, turned and scaled, it must agree with the boxes' own test, up to the
// touching distance where a corner meets a corner.
TEST_F(MapObjectListsTest, PlacementChecksAgreeWithTheBoxesAtEveryTurnScaleAndTilt)
{
	CMapObject* checked = Place(PlaceableBuilding, Barracks, 0.0f, 20.0f);
	CMapObject* other = Place(PlaceableBuilding, Barracks, 3.0f, 20.0f);
	ASSERT_TRUE(checked != nullptr && other != nullptr);
	Catalog().UpdateVisibleItems();
	ASSERT_EQ(Catalog().GetBuildings().GetVisibleItems().GetCount(), 2u);
	struct Case
	{
		float checkedZ, otherZ, otherX; // angles in degrees
		L_Vector scale; // the other's
	};
	const Case cases[] = {{0.0f, 0.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f)}, {45.0f, 45.0f, 0.0f, L_Vector(1.0f, 1.0f, 1.0f)},
		{30.0f, -60.0f, 0.0f, L_Vector(2.0f, 0.5f, 1.0f)}, {0.0f, 90.0f, 0.0f, L_Vector(0.5f, 3.0f, 1.0f)},
		{45.0f, 10.0f, 60.0f, L_Vector(1.5f, 1.5f, 4.0f)}};
	for (const Case& c : cases)
	{
		checked->SetAngles(0.0f, 0.0f, c.checkedZ);
		other->SetAngles(c.otherX, 0.0f, c.otherZ);
		other->SetScale(c.scale);
		for (int step = 0; step <= 400; ++step)
		{
			const float x = float(step) * 0.01f;
			other->SetPosition(L_Vector(x, 20.0f, 0.0f));
			L_OrientedBox a, b;
			checked->GetBoundingBox(a);
			other->GetBoundingBox(b);
			const bool meet = b.Intersects(a, false);
			other->overlap = 2;
			EXPECT_EQ(Catalog().CheckPlacement(checked), !meet) << c.otherZ << " at " << x;
			EXPECT_EQ(other->overlap, meet ? 1 : 0) << c.otherZ << " at " << x;
		}
	}
}

TEST_F(MapObjectListsTest, DeletingAnImpassableObjectLeavesCellsOthersCoverBlocked)
{
	GiveFlatTerrain(16);
	World& world = Document().GetWorld();
	const L_BitArray& allow = *world.GetLayerAllowMask(0);
	ASSERT_EQ(allow.GetSetCount(), 256u);
	// Two walls of 2 x 2 footprints sharing a row of cells, and a barracks apart.
	CMapObject* first = Place(PlaceableObject, Wall, 8.2f, 8.2f);
	CMapObject* second = Place(PlaceableObject, Wall, 8.2f, 9.2f);
	CMapObject* apart = Place(PlaceableBuilding, Barracks, 3.2f, 3.2f);
	ASSERT_TRUE(first != nullptr && second != nullptr && apart != nullptr);
	for (CMapObject* wall : {first, second})
		wall->SetScale(L_Vector(2.0f, 2.0f, 1.0f));
	for (CMapObject* item : {first, second, apart})
		item->UpdateFootprint(world, true, 0);
	const std::set<uint32_t> firstCells = CellsOf(*first), secondCells = CellsOf(*second), apartCells = CellsOf(*apart);
	size_t shared = 0;
	for (uint32_t cell : firstCells)
		shared += secondCells.count(cell);
	ASSERT_GT(shared, 0u);
	ASSERT_LT(shared, firstCells.size());

	Catalog().DeleteItem(first);
	for (uint32_t cell = 0; cell < 256; ++cell)
		EXPECT_EQ(allow.Test(cell), secondCells.count(cell) == 0 && apartCells.count(cell) == 0) << cell;

	Catalog().DeleteItem(second);
	Catalog().DeleteItem(apart);
	EXPECT_EQ(allow.GetSetCount(), 256u);
}

TEST_F(MapObjectListsTest, AfterATerrainEditUnitsOnADeckKeepItsHeightAndTheOthersFollowTheGround)
{
	// Flat at 0, raised to 0.5 under x >= 10 after the items stand.
	GiveFlatTerrain(32);
	CMapObject* deck = Place(PlaceableObject, Deck, 10.0f, 10.0f);
	ASSERT_NE(deck, nullptr);
	deck->SetGroupId(-1); // not joinable: the deck stays where it was built
	deck->SetWalkableSurface(deck->BuildWalkableSurface());
	ASSERT_NE(deck->GetWalkableSurface(), nullptr);
	L_Vector point;
	const L_Ray down(L_Vector(11.0f, 10.5f, 200.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f));
	const WalkableTriangle* top = deck->GetWalkableSurface()->GetHeightAt(down, point, WalkableSurface::TopReferenceHeight);
	ASSERT_NE(top, nullptr);
	const float deckHeight = top->GetHeight(11.0f, 10.5f);
	ASSERT_GT(deckHeight, 0.5f);

	CMapObject* onDeck = Place(PlaceableUnit, Soldier, 11.0f, 10.5f, deckHeight);
	CMapObject* beside = Place(PlaceableUnit, Soldier, 20.0f, 20.0f);
	CMapObject* lifted = Place(PlaceableBuilding, Barracks, 24.0f, 20.0f);
	lifted->SetHeightOffset(1.5f);
	lifted->SetAbsoluteHeight(0);
	CMapObject* master = Place(PlaceableObject, PlaceOfPower, 20.0f, 24.0f);
	master->SetMasterFlag(true);
	CMapObject* loose = Place(PlaceableObject, PlaceOfPower, 24.0f, 24.0f);
	CMapObject* fixed = Place(PlaceableObject, PlaceOfPower, 26.0f, 24.0f);
	fixed->SetGroupId(-1);

	CWorldItem* smoke = Catalog().CreateItem(PlaceableEffect, Smoke, Document().NewItemId(), 0, -1);
	smoke->SetPosition(L_Vector(22.0f, 20.0f, 0.0f));
	CWorldItem* scorch = Catalog().CreateItem(PlaceableDecal, Scorch, Document().NewItemId(), 0, -1);
	scorch->SetPosition(L_Vector(22.0f, 22.0f, 0.0f));

	GiveTerrain(32, [](float c, float)
		{ return c >= 10.0f ? 0.5f : 0.0f; });
	Catalog().DropItemsToTerrain(*Document().GetWorld().GetTerrain());

	EXPECT_FLOAT_EQ(PositionOf(*onDeck).z, deckHeight);
	EXPECT_FLOAT_EQ(PositionOf(*beside).z, 0.5f);
	EXPECT_FLOAT_EQ(PositionOf(*lifted).z, 2.0f) << "its height offset above the ground";
	EXPECT_FLOAT_EQ(PositionOf(*loose).z, 0.5f);
	EXPECT_FLOAT_EQ(PositionOf(*master).z, 0.0f) << "a master stays put";
	EXPECT_FLOAT_EQ(PositionOf(*fixed).z, 0.0f) << "an object that is not joinable stays put";
	EXPECT_FLOAT_EQ(PositionOf(*deck).z, 0.0f);
	EXPECT_FLOAT_EQ(PositionOf(*smoke).z, 0.5f) << "effects and decals go to the terrain";
	EXPECT_FLOAT_EQ(PositionOf(*scorch).z, 0.5f);
}

// Two runs build the same scene of decks (joinable ones, which move and build their surfaces
// again, and fixed ones), units, buildings and objects on and beside them, effects and decals,
// made in a random order so that items stand on decks of higher and lower ids. Each run then
// settles the items with whole passes and raises or lowers a random rectangle of vertices,
// often under a deck, 30 times; one run re-seats with the whole pass, the other with the
// stroke's items only. After every stroke each item stands where the whole pass put it.
TEST_F(MapObjectListsTest, ReseatingAfterAStrokeMatchesTheWholePassItemForItem)
{
	constexpr uint32_t Cells = 40;
	using Places = std::vector<L_Vector>;
	auto run = [&](bool afterStroke) -> std::vector<Places>
	{
		Catalog().DeleteAllItems();
		GiveTerrain(Cells, [](float c, float r)
			{ return 0.6f * std::sin(c * 0.4f) + 0.4f * std::cos(r * 0.3f); });
		L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		std::mt19937 random(23);
		std::uniform_real_distribution<float> across(1.0f, float(Cells) - 3.0f), unit(0.0f, 1.0f);
		struct PlannedItem
		{
			int32_t kind, type;
			int deck; // the deck it stands on, -1 for none; for decks their own number
			float u, v, offset;
		};
		std::vector<PlannedItem> planned;
		constexpr int Decks = 8;
		std::vector<L_Vector> deckPlaces;
		for (int d = 0; d < Decks; ++d)
		{
			deckPlaces.push_back(L_Vector(across(random), across(random), 0.0f));
			planned.push_back(PlannedItem{PlaceableObject, Deck, d, 0.0f, 0.0f, 0.0f});
		}
		const int32_t kinds[][2] = {{PlaceableUnit, Soldier}, {PlaceableUnit, Archer}, {PlaceableBuilding, Barracks},
			{PlaceableObject, PlaceOfPower}, {PlaceableObject, Deck}, {PlaceableEffect, Smoke}, {PlaceableDecal, Scorch}};
		for (int n = 0; n < 90; ++n)
		{
			const int32_t* kind = kinds[random() % 7];
			const bool onDeck = kind[0] <= int32_t(PlaceableObject) && random() % 2 == 0;
			planned.push_back(PlannedItem{kind[0], kind[1], onDeck ? int(random() % Decks) : -1, unit(random), unit(random),
				random() % 4 == 0 ? 0.5f : 0.0f});
		}
		std::shuffle(planned.begin(), planned.end(), random);
		std::vector<CWorldItem*> items;
		for (const PlannedItem& plan : planned)
		{
			const bool isDeck = plan.kind == PlaceableObject && plan.type == Deck && plan.u == 0.0f && plan.v == 0.0f;
			L_Vector at = plan.deck >= 0 ? deckPlaces[size_t(plan.deck)] : L_Vector(across(random), across(random), 0.0f);
			if (!isDeck && plan.deck >= 0)
				at += L_Vector(0.1f + 1.8f * plan.u, 0.1f + 0.8f * plan.v, 1.5f);
			CWorldItem* item = nullptr;
			if (plan.kind <= int32_t(PlaceableObject))
			{
				CMapObject* object = Place(plan.kind, plan.type, at.x, at.y, at.z);
				if (object != nullptr && plan.type == Deck)
				{
					if (plan.deck % 3 == 2)
						object->SetGroupId(-1); // fixed: not joinable
					object->SetWalkableSurface(object->BuildWalkableSurface());
				}
				item = object;
			}
			else
			{
				item = Catalog().CreateItem(plan.kind, plan.type, Document().NewItemId(), 0, -1);
				if (item != nullptr)
					item->SetPosition(at);
			}
			if (item == nullptr)
			{
				ADD_FAILURE() << "an item of kind " << plan.kind << " was not made";
				return std::vector<Places>();
			}
			if (plan.offset != 0.0f)
			{
				item->SetHeightOffset(plan.offset);
				item->SetAbsoluteHeight(0);
			}
			items.push_back(item);
		}
		auto places = [&]
		{
			Places all;
			for (const CWorldItem* item : items)
				all.push_back(PositionOf(*item));
			return all;
		};
		std::vector<Places> strokes;
		std::uniform_int_distribution<uint32_t> vertex(0, Cells), size(0, 6);
		std::uniform_real_distribution<float> lift(-0.8f, 0.8f);
		for (int stroke = 0; stroke < 30; ++stroke)
		{
			// Settled: a whole pass moves nothing (a deck that moved can carry items seated
			// on it before it, in id order).
			for (Places before = places();; before = places())
			{
				Catalog().DropItemsToTerrain(terrain);
				if (places() == before)
					break;
			}
			TerrainVertexRect rect;
			if (random() % 2 == 0)
			{
				const L_Vector& deck = deckPlaces[random() % Decks];
				rect.firstColumn = uint32_t(deck.x) - std::min(uint32_t(deck.x), size(random));
				rect.firstRow = uint32_t(deck.y) - std::min(uint32_t(deck.y), size(random));
			}
			else
			{
				rect.firstColumn = vertex(random);
				rect.firstRow = vertex(random);
			}
			rect.lastColumn = std::min(Cells, rect.firstColumn + size(random));
			rect.lastRow = std::min(Cells, rect.firstRow + size(random));
			const float by = lift(random);
			for (uint32_t r = rect.firstRow; r <= rect.lastRow; ++r)
				for (uint32_t c = rect.firstColumn; c <= rect.lastColumn; ++c)
					terrain.SetHeight(c, r, terrain.GetVertexHeightXY(c, r) + by);
			terrain.BuildCellPlanes();
			if (afterStroke)
				Catalog().DropItemsToTerrain(terrain, std::span<const TerrainVertexRect>(&rect, 1));
			else
				Catalog().DropItemsToTerrain(terrain);
			strokes.push_back(places());
		}
		return strokes;
	};
	const std::vector<Places> whole = run(false), partial = run(true);
	ASSERT_EQ(whole.size(), partial.size());
	size_t moved = 0;
	for (size_t stroke = 0; stroke < whole.size(); ++stroke)
		for (size_t item = 0; item < whole[stroke].size(); ++item)
		{
			EXPECT_EQ(partial[stroke][item], whole[stroke][item]) << "stroke " << stroke << ", item " << item;
			moved += stroke > 0 && !(whole[stroke][item] == whole[stroke - 1][item]) ? 1 : 0;
		}
	EXPECT_GT(moved, 30u) << "the strokes move items";
}

// Forty fixed decks in rows (more than the random scene above ever has) and one the designer
// moves between two strokes: after each stroke the unit under it stands on the deck under it,
// whichever of the forty that is and wherever the moved deck stands now.
TEST_F(MapObjectListsTest, AStrokeSeatsUnitsOnTheDeckUnderThemAmongManyAndWhereAMovedDeckStandsNow)
{
	GiveFlatTerrain(64);
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	std::vector<CMapObject*> decks;
	for (int d = 0; d < 40; ++d)
	{
		CMapObject* deck = Place(PlaceableObject, Deck, 4.0f + 7.0f * float(d % 8), 4.0f + 7.0f * float(d / 8));
		ASSERT_NE(deck, nullptr);
		deck->SetGroupId(-1);
		deck->SetWalkableSurface(deck->BuildWalkableSurface());
		decks.push_back(deck);
	}
	auto deckHeight = [](const CMapObject& deck, float x, float y)
	{
		L_Vector point;
		const L_Ray down(L_Vector(x, y, 200.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f));
		const WalkableTriangle* top = deck.GetWalkableSurface()->GetHeightAt(down, point, WalkableSurface::TopReferenceHeight);
		return top != nullptr ? top->GetHeight(x, y) : -1.0f;
	};
	auto strokeUnder = [&](const CMapObject& unit)
	{
		const L_Vector at = PositionOf(unit);
		const TerrainVertexRect rect{uint32_t(at.x) - 1, uint32_t(at.y) - 1, uint32_t(at.x) + 1, uint32_t(at.y) + 1};
		Catalog().DropItemsToTerrain(terrain, std::span<const TerrainVertexRect>(&rect, 1));
		return PositionOf(unit).z;
	};

	for (int d : {0, 7, 31, 32, 39})
	{
		const L_Vector at = PositionOf(*decks[size_t(d)]) + L_Vector(1.0f, 0.5f, 0.0f);
		CMapObject* unit = Place(PlaceableUnit, Soldier, at.x, at.y);
		ASSERT_NE(unit, nullptr);
		const float expected = deckHeight(*decks[size_t(d)], at.x, at.y);
		ASSERT_GT(expected, 0.5f) << "deck " << d;
		EXPECT_FLOAT_EQ(strokeUnder(*unit), expected) << "deck " << d;
	}

	CMapObject* waiting = Place(PlaceableUnit, Soldier, 50.0f, 50.5f);
	ASSERT_NE(waiting, nullptr);
	EXPECT_FLOAT_EQ(strokeUnder(*waiting), 0.0f) << "no deck stands there yet";
	CMapObject& moved = *decks[33];
	moved.SetPosition(L_Vector(49.0f, 50.0f, 0.0f));
	moved.SetWalkableSurface(moved.BuildWalkableSurface());
	const float expected = deckHeight(moved, 50.0f, 50.5f);
	ASSERT_GT(expected, 0.5f);
	EXPECT_FLOAT_EQ(strokeUnder(*waiting), expected);
}

TEST_F(MapObjectListsTest, GroupMembersAreResolvedByNameAndAnUnknownNameNamesNothing)
{
	CMapObject* master = Place(PlaceableObject, PlaceOfPower, 0.0f, 0.0f);
	CMapObject* member = Place(PlaceableObject, Wall, 2.0f, 0.0f);
	ASSERT_TRUE(master != nullptr && member != nullptr);
	// The world's string table as a loaded world has it: sorted, so look the names up.
	const L_String names[] = {L_String("Wall 0"), L_String("Gone"), L_String("wall 0"), L_String("A"), L_String("B")};
	World& world = Document().GetWorld();
	world.StringTable.Build(names, 5);
	auto indexOf = [&](const char* text)
	{
		for (int32_t i = 0; i < 5; ++i)
			if (*world.GetString(i) == L_String(text))
				return uint32_t(i);
		return CWorldItem::NoId;
	};
	// The unknown name's index is also an item id here, which it must not come to mean.
	ASSERT_NE(Catalog().FindItem(indexOf("Gone")), nullptr);
	CMapObject::AddGroupMemberByNameIndex(indexOf("Wall 0"), *master, 1);
	CMapObject::AddGroupMemberByNameIndex(indexOf("Gone"), *master, 2);
	CMapObject::AddGroupMemberByNameIndex(indexOf("wall 0"), *master, 3); // names match exactly
	CMapObject::AddGroupMemberByNameIndex(77, *master, 4); // no string at all

	Catalog().ResolveGroupMembers(world);
	const std::vector<CGroupMember>& members = master->GetGroupMembers();
	ASSERT_EQ(members.size(), 4u);
	EXPECT_EQ(members[0].memberId, member->GetId());
	for (size_t i = 1; i < 4; ++i)
	{
		EXPECT_EQ(members[i].memberId, CWorldItem::NoId) << i;
		// What the save asks for a member's name index: no object, so -1.
		EXPECT_EQ(Catalog().FindItemOfKind(members[i].memberId, PlaceableObject), nullptr) << i;
	}
	EXPECT_EQ(members[2].joint, 3);
}
} // namespace
