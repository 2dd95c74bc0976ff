// The catalogue over the sample content: highlighting across the lists, picking with its two
// flags, rubber bands, the weighted choice of a model variant, the item that follows the cursor,
// finding, adding and counting items by kind (effects and decals through their lists), and the
// life cycle. Kind 5 is no kind.
#include "CatalogFixture.h"
#include "DocumentTableRecords.h"
#include "L_ModelInstance.h"
#include "PlatformTime.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using Ids = std::vector<uint32_t>;

Ids IdsOf(const L_PointerList& list)
{
	Ids ids;
	for (const L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
		ids.push_back(ItemOfNode(node)->GetId());
	return ids;
}

const L_Vector Down{0.0f, 0.0f, -1.0f, 0.0f};
const L_Vector Camera{0.0f, -5.0f, 0.0f};

// Records what picking asks of the Properties bar.
class RecordingPropertiesBar final : public CPropertiesBarHook
{
public:
	void EndInPlaceEdit() override { ++edits; }
	void ShowSelection(const L_PointerList& selection, SelectionOwner) override { shown.push_back(IdsOf(selection)); }
	void ClearPage() override { shown.emplace_back(); }
	int edits = 0;
	std::vector<Ids> shown;
};

class PlaceableCatalogTest : public CatalogTest
{
};

TEST_F(PlaceableCatalogTest, TheItemTheRayMeetsFirstTakesTheHighlight)
{
	// A unit and a building of one model on one spot in front of the camera.
	const auto make = [&](int32_t kind, int32_t type)
	{
		auto* item = static_cast<CMapObject*>(Catalog().CreateItem(kind, type, Document().NewItemId(), 0, UnitModel));
		if (item != nullptr)
			item->SetPosition(L_Vector(0.0f, 20.0f, 0.0f));
		return item;
	};
	CMapObject* unit = make(PlaceableUnit, Soldier);
	CMapObject* building = make(PlaceableBuilding, Barracks);
	ASSERT_TRUE(unit != nullptr && building != nullptr);
	Catalog().UpdateVisibleItems();
	const L_Vector above{0.0f, 20.0f, 50.0f};

	// Met at once from above: the earlier list's unit keeps the highlight.
	EXPECT_EQ(Catalog().UpdateHighlight(above, Down, above), unit);
	EXPECT_TRUE(unit->IsHighlighted());
	EXPECT_FALSE(building->IsHighlighted());

	// Raised a little, the building's top is met first.
	building->SetPosition(L_Vector(0.0f, 20.0f, 0.2f));
	EXPECT_EQ(Catalog().UpdateHighlight(above, Down, above), building);
	EXPECT_FALSE(unit->IsHighlighted());
	EXPECT_TRUE(building->IsHighlighted());

	// A wide, low unit whose middle lies behind the building's is still what a ray along the
	// ground meets first, as a stone standing at the edge of a decal is over the decal.
	building->SetPosition(L_Vector(0.0f, 20.0f, 0.0f));
	unit->SetScale(L_Vector(6.0f, 6.0f, 1.0f, 1.0f));
	unit->SetPosition(L_Vector(0.0f, 20.9f, 0.0f));
	const L_Vector eye{0.0f, -5.0f, 1.0f};
	EXPECT_EQ(Catalog().UpdateHighlight(eye, L_Vector(0.0f, 1.0f, 0.0f, 0.0f), eye), unit);

	// A ray that meets nothing leaves nothing highlighted.
	EXPECT_EQ(Catalog().UpdateHighlight(L_Vector(30.0f, 20.0f, 50.0f), Down, Camera), nullptr);
	EXPECT_EQ(Catalog().GetHighlightedItem(), nullptr);
}

TEST_F(PlaceableCatalogTest, PickItemFollowsToggleAndAdd)
{
	// Units 2, 3 and 4 along x in front of the camera; the ray rests on the first or on nothing.
	CMapObject* units[3] = {};
	for (int i = 0; i < 3; ++i)
		ASSERT_NE(units[i] = Place(PlaceableUnit, Soldier, float(i) * 3.0f, 20.0f), nullptr);
	const uint32_t a = units[0]->GetId(), b = units[1]->GetId();
	Catalog().UpdateVisibleItems();
	RecordingPropertiesBar bar;
	Catalog().SetPropertiesBarHook(&bar);

	struct Case
	{
		const char* what;
		Ids before;
		bool onFirst; // the cursor rests on the first unit
		bool toggle, add;
		bool result;
		Ids after;
		bool shown; // the Properties bar was shown the selection
	};
	const Case cases[] = {{"a plain click on a selected item keeps the selection", {a, b}, true, false, false, true, {a, b}, false},
		{"a plain click on another item replaces the selection", {b}, true, false, false, true, {a}, false},
		{"toggle deselects a selected item", {a, b}, true, true, false, true, {b}, false},
		{"toggle selects an unselected item", {b}, true, true, false, true, {a, b}, false},
		{"add keeps a selected item selected", {a, b}, true, false, true, true, {a, b}, false},
		{"add adds an unselected item", {b}, true, false, true, true, {a, b}, false},
		{"both flags pick nothing", {b}, true, true, true, false, {b}, false},
		{"a plain click on nothing clears the selection", {a, b}, false, false, false, false, {}, true},
		{"add on nothing keeps the selection", {b}, false, false, true, false, {b}, true}};
	for (const Case& c : cases)
	{
		Catalog().ClearSelection();
		for (uint32_t id : c.before)
			Catalog().SelectItem(Catalog().FindItem(id));
		Catalog().UpdateHighlight(L_Vector(c.onFirst ? 0.0f : 30.0f, 20.0f, 50.0f), Down, Camera);
		bar = RecordingPropertiesBar();
		EXPECT_EQ(Catalog().PickItem(c.toggle, c.add), c.result) << c.what;
		EXPECT_EQ(IdsOf(Catalog().GetSelection()), c.after) << c.what;
		for (CMapObject* unit : units)
		{
			const bool listed = std::find(c.after.begin(), c.after.end(), unit->GetId()) != c.after.end();
			EXPECT_EQ(unit->IsSelected(), listed) << c.what << ", unit " << unit->GetId();
		}
		EXPECT_EQ(bar.edits, 1) << c.what;
		EXPECT_EQ(bar.shown.size(), c.shown ? 1u : 0u) << c.what;
		if (c.shown && !bar.shown.empty())
		{
			EXPECT_EQ(bar.shown[0], c.after) << c.what;
		}
	}
	Catalog().SetPropertiesBarHook(nullptr);
}

// Models whose definitions name no box (the stones with their shader materials, the marker
// cube with a plain one) are hit where their meshes are drawn, as a model with a box is within
// it: the pick picks them, and a ray past their side misses them.
TEST_F(PlaceableCatalogTest, AModelWithoutABoxOfItsOwnIsPickedWhereItIsDrawn)
{
	constexpr int32_t CarvedStone = 549, CloudedStone = 550, CarvedBlockModel = 2006, CloudedBlockModel = 2007, MarkerCubeModel = 2000;
	struct Case
	{
		const char* what;
		int32_t type, model;
	};
	const Case cases[] = {{"the carved stone", CarvedStone, CarvedBlockModel}, {"the clouded stone", CloudedStone, CloudedBlockModel},
		{"a plain cube without a box", PlaceOfPower, MarkerCubeModel}, {"a model with a box", PlaceOfPower, ObjectModel}};
	// Every one of them is one unit wide.
	constexpr float Inside = 0.4f, Outside = 0.6f;
	for (const Case& c : cases)
	{
		auto* item = static_cast<CMapObject*>(Catalog().CreateItem(PlaceableObject, c.type, Document().NewItemId(), 0, c.model));
		ASSERT_NE(item, nullptr) << c.what;
		ASSERT_EQ(item->GetModelId(), c.model) << c.what;
		item->SetPosition(L_Vector(0.0f, 20.0f, 0.0f));
		Catalog().UpdateVisibleItems();
		ASSERT_TRUE(item->IsVisible()) << c.what;
		for (const float x : {0.0f, Inside, -Inside})
		{
			EXPECT_EQ(Catalog().UpdateHighlight(L_Vector(x, 20.0f, 50.0f), Down, Camera), item) << c.what << " at " << x;
			Catalog().ClearSelection();
			EXPECT_TRUE(Catalog().PickItem(false, false)) << c.what << " at " << x;
			EXPECT_TRUE(item->IsSelected()) << c.what << " at " << x;
		}
		for (const float x : {Outside, -Outside})
			EXPECT_EQ(Catalog().UpdateHighlight(L_Vector(x, 20.0f, 50.0f), Down, Camera), nullptr) << c.what << " at " << x;
		Catalog().ClearSelection();
		Catalog().DeleteItem(item);
	}
}

// An effect standing at a model's foot, in its middle, or inside a model whose box reaches past
// its handle on every side, on a decal under both, clicked from cameras all round and above: the
// ray through the handle's centre takes the effect, and a ray through the model that passes
// outside the handle takes the model, never the decal. An effect wholly behind a model is not
// taken through it.
TEST_F(PlaceableCatalogTest, AnEffectHandleIsPickedWhateverModelBoxItStandsIn)
{
	constexpr int32_t CarvedStone = 549, CarvedBlockModel = 2006;
	struct Case
	{
		const char* what;
		int32_t kind, type, model;
		float scale;
		L_Vector at; // the effect: x and y from the box's middle in halves of its size, z above the ground
	};
	const Case cases[] = {{"at the foot of the carved stone, just inside a corner", PlaceableObject, CarvedStone, CarvedBlockModel, 1.0f, {-0.9f, -0.9f, 0.0f}},
		{"at the middle of the barracks", PlaceableBuilding, Barracks, BuildingModel, 1.0f, {0.0f, 0.0f, 2.0f}},
		{"inside a ruin larger than the handle", PlaceableObject, PlaceOfPower, ObjectModel, 5.0f, {0.3f, -0.2f, 1.5f}}};
	GiveFlatTerrain(32);
	const L_Vector ground{4.0f, 20.0f, 0.0f};
	const auto pick = [&](const L_Vector& eye, const L_Vector& target)
	{
		L_Vector direction = target - eye;
		direction.Normalize();
		Catalog().UpdateHighlight(eye, direction, eye);
		Catalog().ClearSelection();
		Catalog().PickItem(false, false);
		return Catalog().GetSelection().GetCount() == 1 ? ItemOfNode(Catalog().GetSelection().GetHead()) : nullptr;
	};
	// Whether the line from the eye through the target passes within the handle round centre.
	const auto onHandle = [](const L_Vector& eye, const L_Vector& target, const L_Vector& centre)
	{
		L_Vector direction = target - eye;
		direction.Normalize();
		const L_Vector offset = centre - eye;
		const float along = offset.Dot(direction);
		return offset.LengthSquared() - along * along <= CWorldItem::HitRadius * CWorldItem::HitRadius * 1.1f;
	};
	constexpr float Pi = 3.14159265f, Distance = 15.0f;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		auto* model = static_cast<CMapObject*>(Catalog().CreateItem(c.kind, c.type, Document().NewItemId(), 0, c.model));
		ASSERT_NE(model, nullptr);
		model->SetScale(L_Vector(c.scale, c.scale, c.scale, 1.0f));
		model->SetPosition(ground);
		CWorldItem* decal = Catalog().CreateItem(PlaceableDecal, Scorch, Document().NewItemId(), 0, -1);
		ASSERT_NE(decal, nullptr);
		decal->SetPosition(ground);
		L_OrientedBox box;
		model->GetBoundingBox(box);
		const L_Vector centre(box.centre.x + c.at.x * box.extent.x, box.centre.y + c.at.y * box.extent.y, ground.z + c.at.z);
		CWorldItem* effect = Catalog().CreateItem(PlaceableEffect, Smoke, Document().NewItemId(), 0, -1);
		ASSERT_NE(effect, nullptr);
		effect->SetPosition(centre);
		if (c.scale > 1.0f)
		{
			ASSERT_GT(std::min({box.extent.x, box.extent.y, box.extent.z}), 2.0f * CWorldItem::HitRadius) << "the box reaches past the handle";
		}
		// A fixed tick, well past any decal's fade-in from its time base of 0.
		Document().GetDecalPool().Update(1000000);
		Catalog().UpdateVisibleItems();
		ASSERT_TRUE(model->IsVisible() && decal->IsVisible() && effect->IsVisible());

		int away = 0;
		for (const float elevation : {25.0f, 55.0f, 85.0f})
			for (int turn = 0; turn < 8; ++turn)
			{
				const float a = float(turn) * Pi / 4.0f, e = elevation * Pi / 180.0f;
				const L_Vector eye = centre + L_Vector(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)) * Distance;
				SCOPED_TRACE(testing::Message() << "seen from " << turn * 45 << " degrees round, " << elevation << " up");
				EXPECT_EQ(pick(eye, centre), effect) << "a click on the handle's centre";
				// Near the corners of the box's part above the ground.
				const float top = box.centre.z + box.extent.z;
				for (const float x : {-0.8f, 0.8f})
					for (const float y : {-0.8f, 0.8f})
						for (const float z : {0.2f, 0.8f})
						{
							const L_Vector target(box.centre.x + x * box.extent.x, box.centre.y + y * box.extent.y, ground.z + z * (top - ground.z));
							if (onHandle(eye, target, centre))
								continue;
							++away;
							EXPECT_EQ(pick(eye, target), model) << "a click on the model away from the handle, at " << x << ", " << y << ", " << z;
						}
			}
		EXPECT_GT(away, 20) << "the model is clicked away from the handle";
		Catalog().ClearSelection();
		Catalog().DeleteItem(effect);
		Catalog().DeleteItem(decal);
		Catalog().DeleteItem(model);
	}

	// Wholly behind a stone, seen along the ground through the stone: the stone; from the other
	// side, the effect.
	CMapObject* stone = Place(PlaceableObject, CarvedStone, ground.x, ground.y);
	ASSERT_NE(stone, nullptr);
	L_OrientedBox box;
	stone->GetBoundingBox(box);
	CWorldItem* effect = Catalog().CreateItem(PlaceableEffect, Smoke, Document().NewItemId(), 0, -1);
	ASSERT_NE(effect, nullptr);
	effect->SetPosition(box.centre + L_Vector(0.0f, box.extent.y + 2.5f * CWorldItem::HitRadius, 0.0f));
	Catalog().UpdateVisibleItems();
	EXPECT_EQ(pick(box.centre - L_Vector(0.0f, 10.0f, 0.0f), PositionOf(*effect)), stone);
	EXPECT_EQ(pick(box.centre + L_Vector(0.0f, 20.0f, 0.0f), box.centre), effect);
}

TEST_F(PlaceableCatalogTest, RubberBandsSelectAcrossTheListsAndAddWithToggleDoesNothing)
{
	// The left half of the screen sees negative x.
	CMapObject* unit = Place(PlaceableUnit, Soldier, -3.0f, 20.0f);
	CMapObject* building = Place(PlaceableBuilding, Barracks, -4.0f, 24.0f);
	CMapObject* right = Place(PlaceableObject, PlaceOfPower, 4.0f, 20.0f);
	CMapObject* locked = Place(PlaceableObject, PlaceOfPower, -4.0f, 20.0f);
	locked->SetLocked(1);
	Catalog().UpdateVisibleItems();
	const L_ScreenRect leftHalf{0, 0, int(HeadlessDisplayWidth / 2), int(HeadlessDisplayHeight)};
	const L_ScreenRect rightHalf{int(HeadlessDisplayWidth / 2), 0, int(HeadlessDisplayWidth), int(HeadlessDisplayHeight)};

	Catalog().SelectInVolume(leftHalf, false, false);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({unit->GetId(), building->GetId()}));

	Catalog().SelectInVolume(rightHalf, true, true);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({unit->GetId(), building->GetId()})) << "add with toggle";

	Catalog().SelectInVolume(rightHalf, true, false);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({unit->GetId(), building->GetId(), right->GetId()})) << "add keeps";

	Catalog().SelectInVolume(rightHalf, false, false);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({right->GetId()}));
	EXPECT_FALSE(unit->IsSelected() || building->IsSelected() || locked->IsSelected());

	// A band over nothing leaves nothing selected, after a band over everything.
	Catalog().SelectInVolume(L_ScreenRect{0, 0, int(HeadlessDisplayWidth), int(HeadlessDisplayHeight)}, false, false);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({unit->GetId(), building->GetId(), right->GetId()}));
	Catalog().SelectInVolume(L_ScreenRect{0, 0, 8, 8}, false, false);
	EXPECT_TRUE(Catalog().GetSelection().IsEmpty());
	EXPECT_FALSE(unit->IsSelected() || building->IsSelected() || right->IsSelected());
}

// A rubber band's tick merges its items into the selection in one walk; on random selections
// and random bands (items already in or out, in any order) it must leave the selection list and
// every item's mark exactly as filing the items one by one does.
TEST_F(PlaceableCatalogTest, ABandMergedAtOnceSelectsAsItemByItemDoes)
{
	std::vector<CWorldItem*> items;
	const int32_t kinds[] = {PlaceableUnit, PlaceableBuilding, PlaceableObject};
	const int32_t types[] = {Soldier, Barracks, PlaceOfPower};
	for (int n = 0; n < 60; ++n)
		items.push_back(Place(kinds[n % 3], types[n % 3], float(n % 10) * 3.0f, float(n / 10) * 3.0f + 10.0f));
	ASSERT_TRUE(std::none_of(items.begin(), items.end(), [](CWorldItem* item)
		{ return item == nullptr; }));
	struct State
	{
		Ids selection;
		std::vector<uint8_t> marks;
		bool operator==(const State&) const = default;
	};
	const auto state = [&]
	{
		State now{IdsOf(Catalog().GetSelection()), {}};
		for (CWorldItem* item : items)
			now.marks.push_back(item->IsSelected());
		return now;
	};
	const auto restore = [&](const State& was)
	{
		Catalog().ClearSelection();
		for (CWorldItem* item : items)
			if (std::find(was.selection.begin(), was.selection.end(), item->GetId()) != was.selection.end())
				Catalog().SelectItem(item);
		for (size_t i = 0; i < items.size(); ++i)
			items[i]->SetSelected(was.marks[i]);
	};
	std::mt19937 random(125);
	for (int round = 0; round < 200; ++round)
	{
		// The band marks its items before it files them, as the lists' rubber band does.
		std::vector<CWorldItem*> in, out;
		for (CWorldItem* item : items)
			if (const uint32_t draw = random() % 4; draw != 0)
				(draw == 1 ? in : out).push_back(item);
		std::shuffle(in.begin(), in.end(), random);
		if (round % 2 == 0)
			std::shuffle(out.begin(), out.end(), random);
		const State before = state();
		const auto band = [](const std::vector<CWorldItem*>& from)
		{
			std::vector<CBandItem> made;
			for (CWorldItem* item : from)
				made.push_back({item->GetId(), item});
			return made;
		};
		std::vector<CBandItem> selected = band(in), deselected = band(out);
		const auto mark = [&]
		{
			for (CWorldItem* item : in)
				item->SetSelected(1);
			for (CWorldItem* item : out)
				item->SetSelected(0);
		};
		mark();
		Catalog().ApplyBand(selected, deselected);
		const State merged = state();
		restore(before);
		mark();
		selected = band(in), deselected = band(out);
		Catalog().CItemSelection::ApplyBand(selected, deselected);
		ASSERT_TRUE(state() == merged) << "round " << round;
		ASSERT_TRUE(std::is_sorted(merged.selection.begin(), merged.selection.end()));
	}
}

TEST_F(PlaceableCatalogTest, AVariantIsDrawnByItsWeight)
{
	ModelEventRecord event;
	event.resources[0] = 2001;
	event.resources[1] = 2003;
	event.weights[0] = 1;
	event.weights[1] = 3;
	event.resourceCount = 2;
	const struct
	{
		int32_t draw, variant, model;
	} cases[] = {{1, 1, 2001}, {2, 2, 2003}, {3, 2, 2003}, {4, 2, 2003}, {5, -7, -1}};
	for (const auto& c : cases)
	{
		int32_t variant = -7;
		EXPECT_EQ(CPlaceableCatalog::ModelVariantForDraw(event, c.draw, variant), c.model) << c.draw;
		EXPECT_EQ(variant, c.variant) << c.draw;
	}

	// The document's generator draws from 1 to the total: both variants come up.
	std::set<int32_t> drawn;
	for (int i = 0; i < 200; ++i)
	{
		int32_t variant = -1;
		const int32_t model = Catalog().PickModelVariant(event, variant);
		EXPECT_EQ(model, variant == 1 ? 2001 : 2003);
		drawn.insert(variant);
	}
	EXPECT_EQ(drawn, std::set<int32_t>({1, 2}));

	event.weights[0] = event.weights[1] = 0;
	int32_t variant = -7;
	EXPECT_EQ(Catalog().PickModelVariant(event, variant), -1);
	EXPECT_EQ(variant, -7);
}

TEST_F(PlaceableCatalogTest, TheCurrentItemFollowsTheChosenType)
{
	struct Case
	{
		const char* what;
		int32_t kind, type, variant;
		bool result;
		bool replaced; // a new current item
		const char16_t* message; // null: none shown
		int32_t model = -1, variantShown = -1, variantCount = 0;
	};
	const char16_t* const invalid = u"A valid model could not be found for the object you selected.";
	const char16_t* const notLoaded = u"Sorry, the model did not load.";
	const Case cases[] = {{"a unit of the second variant", PlaceableUnit, Soldier, 2, true, true, nullptr, 2005, 2, 2},
		{"an object without a model event", PlaceableObject, Wall, 3, true, true, nullptr, ObjectModel, -1, 1},
		{"kind 2 with no type keeps the current item", PlaceableObject, -1, -1, false, false, nullptr, -1, -1, 0},
		{"kind -1 keeps it too", -1, Soldier, -1, false, false, nullptr, -1, -1, 0},
		{"kind 5 is no kind", 5, 0, -1, false, false, nullptr, -1, -1, 0},
		{"a building type without a row has no model", PlaceableBuilding, 0, -1, false, true, invalid, -1, -1, 0},
		{"a type past the records", PlaceableUnit, 2, -1, false, true, nullptr, -1, -1, 0},
		{"a variant the model event does not have", PlaceableUnit, Soldier, 5, false, true, notLoaded, -1, -1, 0}};
	for (const Case& c : cases)
	{
		// A current item to be kept or replaced.
		ASSERT_TRUE(Catalog().SetCurrentType(PlaceableUnit, Archer, -1));
		CWorldItem* before = Catalog().GetCurrentItem();
		PresentedMessages().clear();
		EXPECT_EQ(Catalog().SetCurrentType(c.kind, c.type, c.variant), c.result) << c.what;
		if (!c.replaced)
		{
			EXPECT_EQ(Catalog().GetCurrentItem(), before) << c.what;
		}
		ASSERT_EQ(PresentedMessages().size(), c.message != nullptr ? 1u : 0u) << c.what;
		if (c.message != nullptr)
		{
			EXPECT_EQ(PresentedMessages()[0].text, c.message) << c.what;
		}
		if (c.message == invalid)
		{
			EXPECT_EQ(PresentedMessages()[0].caption, u"TovaraEditor - Invalid Model");
			EXPECT_EQ(PresentedMessages()[0].style, uint32_t(MB_ICONERROR));
		}
		if (!c.result)
		{
			if (c.replaced)
			{
				EXPECT_EQ(Catalog().GetCurrentItem(), nullptr) << c.what;
			}
			continue;
		}
		CWorldItem* current = Catalog().GetCurrentItem();
		ASSERT_NE(current, nullptr);
		EXPECT_EQ(current->GetId(), CPlaceableCatalog::PreviewId);
		EXPECT_EQ(current->GetKind(), c.kind);
		EXPECT_EQ(current->GetTypeIndex(), c.type);
		EXPECT_EQ(current->GetModelId(), c.model) << c.what;
		EXPECT_EQ(current->GetVariant(), c.variantShown) << c.what;
		EXPECT_EQ(current->GetVariantCount(), c.variantCount) << c.what;
		EXPECT_TRUE(current->IsVisible() && current->IsHighlighted());
		ASSERT_NE(current->GetModelInstance(), nullptr);
		EXPECT_TRUE(current->GetModelInstance()->IsSetUp());
	}

	// Without a variant the soldier's model event chooses one of its two models.
	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableUnit, Soldier, -1));
	const CWorldItem* current = Catalog().GetCurrentItem();
	EXPECT_TRUE(current->GetVariant() == 1 || current->GetVariant() == 2);
	EXPECT_EQ(current->GetModelId(), current->GetVariant() == 1 ? UnitModel : 2005);
}

TEST_F(PlaceableCatalogTest, ItemsAreFoundAddedAndCountedByKind)
{
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	CMapObject* archer = Place(PlaceableUnit, Archer, 2.0f, 0.0f);
	CMapObject* barracks = Place(PlaceableBuilding, Barracks, 4.0f, 0.0f);
	CMapObject* deck = Place(PlaceableObject, Deck, 6.0f, 0.0f);
	archer->player = 3;
	barracks->player = 3;

	for (CMapObject* item : {soldier, archer, barracks, deck})
	{
		EXPECT_EQ(Catalog().FindItem(item->GetId()), item);
		EXPECT_EQ(Catalog().FindItemOfKind(item->GetId(), item->GetKind()), item);
		EXPECT_EQ(Catalog().FindItemOfKind(item->GetId(), (item->GetKind() + 1) % 3), nullptr);
	}
	EXPECT_EQ(Catalog().FindObjectById(deck->GetId()), deck);
	EXPECT_EQ(Catalog().FindObjectById(soldier->GetId()), nullptr);

	// Of equal ids (a world that stored one twice) objects are searched first, then units.
	auto* twin = new CMapObject();
	twin->SetId(soldier->GetId());
	twin->SetKind(PlaceableObject);
	Catalog().AddItem(twin);
	EXPECT_EQ(Catalog().FindItem(soldier->GetId()), twin);
	EXPECT_EQ(Catalog().FindItemOfKind(soldier->GetId(), PlaceableUnit), soldier);
	EXPECT_EQ(IdsOf(*Catalog().GetItemList(PlaceableObject)), Ids({twin->GetId(), deck->GetId()})) << "by id";
	Catalog().DeleteItem(twin);

	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableUnit, 0), 1u);
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableUnit, 3), 1u);
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableBuilding, 3), 1u);
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableBuilding, 0), 0u);
	EXPECT_EQ(Catalog().CountPlayerItems(PlaceableObject, 0), 0u) << "only units and buildings are counted";

	// The object tool's delete: the item leaves its list and the selection goes with it only
	// when the catalogue deletes it.
	Catalog().SelectItem(archer);
	Catalog().SelectItem(barracks);
	Catalog().DeleteItem(archer);
	EXPECT_EQ(IdsOf(Catalog().GetSelection()), Ids({barracks->GetId()}));
	EXPECT_EQ(Catalog().RemoveItem(barracks->GetId()), barracks);
	EXPECT_EQ(Catalog().FindItem(barracks->GetId()), nullptr);
	EXPECT_EQ(Catalog().RemoveItem(barracks->GetId()), nullptr);
	Catalog().ClearSelection();
	Catalog().GetBuildings().DeleteMapObject(barracks);
}

TEST_F(PlaceableCatalogTest, EffectsAndDecalsArePlacedFoundAndCheckedThroughTheCatalog)
{
	CWorldItem* smoke = Catalog().CreateItem(PlaceableEffect, Smoke, Document().NewItemId(), 0, -1);
	ASSERT_NE(smoke, nullptr);
	EXPECT_EQ(Catalog().GetLastCreatedItem(), smoke);
	CWorldItem* scorch = Catalog().CreateItem(PlaceableDecal, Scorch, Document().NewItemId(), 0, -1);
	ASSERT_NE(scorch, nullptr);
	EXPECT_EQ(Catalog().GetLastCreatedItem(), scorch);
	EXPECT_EQ(NameOf(*smoke), u"Smoke 0");
	EXPECT_EQ(NameOf(*scorch), u"Scorch 0");
	EXPECT_EQ(Catalog().CreateItem(PlaceableEffect, -1, Document().NewItemId(), 0, -1), nullptr);

	// FindItem reaches the effects and decals after the map-object lists.
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	for (CWorldItem* item : {smoke, scorch, static_cast<CWorldItem*>(soldier)})
	{
		EXPECT_EQ(Catalog().FindItem(item->GetId()), item);
		EXPECT_EQ(Catalog().FindItemOfKind(item->GetId(), item->GetKind()), item);
	}
	EXPECT_EQ(Catalog().FindItemOfKind(smoke->GetId(), PlaceableDecal), nullptr);
	ASSERT_NE(Catalog().GetEffectType(Smoke), nullptr);
	EXPECT_STREQ(Catalog().GetEffectType(Smoke)->name.GetNarrow(), "Smoke");
	ASSERT_NE(Catalog().GetDecalType(Scorch), nullptr);
	EXPECT_STREQ(Catalog().GetDecalType(Scorch)->name.GetNarrow(), "Scorch");
	EXPECT_EQ(Catalog().GetTypeRecord(PlaceableEffect, Smoke), nullptr) << "not a map-object record";
	EXPECT_EQ(Catalog().GetEffectType(-1), nullptr);

	// Effects keep 2.0 apart; the catalogue asks the effect list last.
	smoke->SetPosition(L_Vector(0.0f, 20.0f, 0.0f));
	Catalog().UpdateVisibleItems();
	ASSERT_EQ(Catalog().GetEffects().GetVisibleItems().GetCount(), 1u);
	CWorldItem* second = Catalog().CreateItem(PlaceableEffect, Smoke, Document().NewItemId(), 0, -1);
	second->SetPosition(L_Vector(1.9f, 20.0f, 0.0f));
	EXPECT_FALSE(Catalog().CheckPlacement(second));
	second->SetPosition(L_Vector(2.0f, 20.0f, 0.0f));
	EXPECT_TRUE(Catalog().CheckPlacement(second));

	Catalog().DeleteItem(smoke);
	EXPECT_EQ(Catalog().FindItem(second->GetId()), second);
	EXPECT_EQ(Catalog().GetItemList(PlaceableEffect)->GetCount(), 1u);
	EXPECT_FALSE(Document().GetScriptNames().IsInUse(L_String("Smoke 0")));
}

TEST_F(PlaceableCatalogTest, TheCurrentItemPassesBetweenThePreviewsAndTheMapObjects)
{
	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableEffect, Smoke, -1));
	ASSERT_NE(Catalog().GetEffects().GetPreview(), nullptr);
	EXPECT_EQ(Catalog().GetCurrentItem(), Catalog().GetEffects().GetPreview());

	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableDecal, Scorch, -1));
	EXPECT_EQ(Catalog().GetCurrentItem(), Catalog().GetDecals().GetPreview());
	EXPECT_EQ(Catalog().GetEffects().GetPreview(), nullptr) << "the effect preview went back";

	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableUnit, Soldier, 1));
	EXPECT_EQ(Catalog().GetCurrentItem()->GetKind(), int32_t(PlaceableUnit));
	EXPECT_EQ(Catalog().GetDecals().GetPreview(), nullptr) << "the decal preview went back";

	// For the previews' kinds -1 leaves no current item; the map object is deleted.
	EXPECT_FALSE(Catalog().SetCurrentType(PlaceableEffect, -1, -1));
	EXPECT_EQ(Catalog().GetCurrentItem(), nullptr);

	// DeleteAllItems forgets a decal preview, which its list keeps until the next one.
	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableDecal, Scorch, -1));
	Catalog().DeleteAllItems();
	EXPECT_EQ(Catalog().GetCurrentItem(), nullptr);
	EXPECT_NE(Catalog().GetDecals().GetPreview(), nullptr);
	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableEffect, Smoke, -1));
	Catalog().DeleteAllItems();
	EXPECT_EQ(Catalog().GetCurrentItem(), nullptr);
	EXPECT_EQ(Catalog().GetEffects().GetPreview(), nullptr) << "the effect list deletes its own";
}

TEST_F(PlaceableCatalogTest, KindFiveIsNoKind)
{
	EXPECT_EQ(Catalog().GetItemList(5), nullptr);
	EXPECT_EQ(Catalog().GetItemList(-1), nullptr);
	EXPECT_EQ(Catalog().GetTypeRecord(5, 0), nullptr);
	EXPECT_EQ(Catalog().CreateItem(5, 0, Document().NewItemId(), 0, UnitModel), nullptr);
	EXPECT_EQ(Catalog().CountPlayerItems(5, 0), 0u);
	CMapObject* soldier = Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	EXPECT_EQ(Catalog().FindItemOfKind(soldier->GetId(), 5), nullptr);
	EXPECT_EQ(Catalog().FindItemOfKind(CWorldItem::NoId, PlaceableUnit), nullptr);

	CWorldItem stray;
	stray.SetId(soldier->GetId());
	stray.SetKind(5);
	Catalog().AddItem(&stray);
	Catalog().DeleteItem(&stray);
	EXPECT_EQ(Catalog().FindItem(soldier->GetId()), soldier);
	for (int32_t kind = 0; kind < CPlaceableCatalog::KindCount; ++kind)
	{
		ASSERT_NE(Catalog().GetItemList(kind), nullptr) << kind;
		EXPECT_EQ(Catalog().GetItemList(kind)->GetCount(), kind == PlaceableUnit ? 1u : 0u) << kind;
	}
}

TEST_F(PlaceableCatalogTest, DeleteAllItemsAndUnloadLeaveNothing)
{
	Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	CMapObject* deck = Place(PlaceableObject, Deck, 0.0f, 0.0f);
	Catalog().SelectItem(deck);
	ASSERT_TRUE(Catalog().SetCurrentType(PlaceableObject, Deck, -1));
	Catalog().currentKind = PlaceableObject;
	Catalog().currentTypeIndex = Deck;
	Catalog().translationMode = 2;
	Catalog().lastDeletedKind = PlaceableUnit;
	Catalog().dragInProgress = true;

	Catalog().DeleteAllItems();
	EXPECT_EQ(Catalog().GetCurrentItem(), nullptr);
	EXPECT_EQ(Catalog().GetLastCreatedItem(), nullptr);
	EXPECT_TRUE(Catalog().GetSelection().IsEmpty());
	EXPECT_EQ(Catalog().currentKind, -1);
	EXPECT_EQ(Catalog().currentTypeIndex, -1);
	EXPECT_EQ(Catalog().translationMode, 0);
	EXPECT_EQ(Catalog().lastDeletedKind, -1);
	EXPECT_FALSE(Catalog().dragInProgress);
	for (int32_t kind = 0; kind < 3; ++kind)
		EXPECT_TRUE(Catalog().GetItemList(kind)->IsEmpty()) << kind;
	EXPECT_NE(Catalog().GetTypeRecord(PlaceableUnit, Soldier), nullptr) << "the types stay";

	Place(PlaceableUnit, Soldier, 0.0f, 0.0f);
	EXPECT_TRUE(Catalog().Unload());
	EXPECT_FALSE(Catalog().IsLoaded());
	EXPECT_TRUE(Catalog().GetItemList(PlaceableUnit)->IsEmpty());
	EXPECT_FALSE(Catalog().Unload());
	EXPECT_TRUE(Catalog().Load(&Document()));
	EXPECT_TRUE(Catalog().Load(&Document())) << "loaded already";
}
} // namespace
