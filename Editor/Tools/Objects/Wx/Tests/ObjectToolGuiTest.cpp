// The object tool tried as a new user would, through the window system on the sample level: F4
// shows the object panel, a click on "Barracks" in "Available objects" chooses it, clicks on the
// ground place barracks under the cursor, each shown at once in "Used objects" (counted, its row
// alone selected and in view), Space switches to selecting, a drag of one onto the
// other draws its footprint box red and, dropped there, sends it back as one "Transform Object"
// entry; Delete and Ctrl+Z take it away and bring it back, and Alt+X works the lock box. In
// select mode a click on any placed model picks it, a drag from a stone moves it, a click on
// the handle of an effect at a stone's foot picks the effect, and each rubber band selects
// exactly what it covers, as the Properties bar, "Used objects" and Delete agree.
#include "CMainFrame.h"
#include "CMapObject.h"
#include "CObjectViewPlace.h"
#include "CPlaceableCatalog.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "ShellCommands.h"
#include "L_Terrain.h"
#include "ViewInputState.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/treectrl.h>

#include <cmath>
#include <set>
#include <string>

namespace
{
// Pixels of the footprint box's pure red.
int RedPixels(const wxImage& image)
{
	int count = 0;
	for (int y = 0; y < image.GetHeight(); ++y)
		for (int x = 0; x < image.GetWidth(); ++x)
			if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 50 && image.GetBlue(x, y) < 50)
				++count;
	return count;
}

class ObjectToolGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterObjectTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CPlaceableCatalog& Catalog() { return Document().GetCatalog(); }
	CObjectViewPlace* Panel() { return dynamic_cast<CObjectViewPlace*>(m_rig.Frame().GetPanel()); }
	uint32_t Buildings() { return Catalog().GetItemList(PlaceableBuilding)->GetCount(); }
	size_t HistoryLength() { return Document().GetHistory().GetEntries().GetCount(); }
	std::string LastEntryName()
	{
		const L_PointerList::Node* last = Document().GetHistory().GetEntries().GetTail();
		return last != nullptr ? static_cast<const CHistoryEntry*>(last->value)->GetName().GetNarrow() : std::string();
	}
	void Settle() { m_rig.SettleView(); }
	void MoveTo(const wxPoint& at)
	{
		ASSERT_TRUE(m_rig.MoveOverView(at.x, at.y));
		Settle();
	}
	void LeftButton(bool down)
	{
		ASSERT_TRUE(m_rig.LeftButtonOverView(down));
		Settle();
	}
	// A click on the ground: the placement under the cursor; the new building or null.
	CMapObject* PlaceAt(const wxPoint& at)
	{
		const uint32_t before = Buildings();
		MoveTo(at);
		LeftButton(true);
		LeftButton(false);
		if (Buildings() != before + 1)
			return nullptr;
		return static_cast<CMapObject*>(Catalog().GetLastCreatedItem());
	}
	// "Used objects" as the designer sees it right after a placement: the kind's node counts
	// the item and is open, and the item's row alone is selected, in view.
	void ExpectShownInUsedObjects(const CMapObject& item)
	{
		auto* used = dynamic_cast<L_MFC_MultiTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::UsedTreeId));
		ASSERT_NE(used, nullptr);
		L_String name;
		item.GetName(name);
		const wxTreeItemId row = FindTreeItem(*used, used->GetRootItem(), wxString::FromUTF8(name.GetNarrow()));
		ASSERT_TRUE(row.IsOk()) << name.GetNarrow();
		const wxTreeItemId node = used->GetItemParent(row);
		EXPECT_EQ(used->GetItemText(node), wxString::Format("Buildings (%u)", Buildings()));
		EXPECT_TRUE(used->IsExpanded(node));
		EXPECT_TRUE(used->IsVisible(row));
		EXPECT_EQ(used->GetFirstSelectedItem(), row);
		EXPECT_FALSE(used->GetNextSelectedItem(row).IsOk()) << "the new row alone is selected";
		EXPECT_TRUE(item.IsSelected());
		EXPECT_EQ(Catalog().GetSelection().GetCount(), 1u);
	}

	L_Vector PositionOf(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return position;
	}

	static std::string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return name.GetNarrow();
	}

	// F4, and Smoke chosen in "Available objects" by a click on its row.
	void ChooseSmoke()
	{
		m_rig.Type(WXK_F4);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Panel() != nullptr; }));
		auto* available = dynamic_cast<wxTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::AvailableTreeId));
		ASSERT_NE(available, nullptr);
		ASSERT_TRUE(m_rig.ClickTreeItem(*available, "Smoke", [&]
			{ return Catalog().currentKind == int32_t(PlaceableEffect) && Catalog().currentTypeIndex == 1; }));
	}

	// F4 and Space: the object tool, selecting.
	void StartSelecting()
	{
		m_rig.Type(WXK_F4);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Panel() != nullptr; }));
		m_rig.Type(' ');
		ASSERT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);
		ASSERT_TRUE(m_rig.FocusView());
	}

	// The view's pixel of the middle of the model's box.
	wxPoint PixelOfCentre(const CMapObject& object)
	{
		L_OrientedBox box;
		object.GetBoundingBox(box);
		return ScreenOf(box.centre, View()->wxGLCanvas::GetClientSize());
	}

	// The placed units, buildings and objects.
	std::vector<CMapObject*> PlacedModels()
	{
		std::vector<CMapObject*> models;
		for (const int32_t kind : {PlaceableUnit, PlaceableBuilding, PlaceableObject})
			for (const L_PointerList::Node* node = Catalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
				models.push_back(MapObjectOfNode(node));
		return models;
	}

	std::set<std::string> SelectedNames()
	{
		std::set<std::string> names;
		for (const L_PointerList::Node* node = Catalog().GetSelection().GetHead(); node != nullptr; node = node->next)
			names.insert(NameOf(*static_cast<const CWorldItem*>(node->value)));
		return names;
	}

	std::set<std::string> UsedObjectsSelectedRows()
	{
		std::set<std::string> rows;
		auto* used = dynamic_cast<L_MFC_MultiTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::UsedTreeId));
		if (used == nullptr)
			return rows;
		for (wxTreeItemId row = used->GetFirstSelectedItem(); row.IsOk(); row = used->GetNextSelectedItem(row))
			rows.insert(used->GetItemText(row).utf8_string());
		return rows;
	}

	// The Properties bar, "Used objects" and every item's mark show the catalogue's selection,
	// which holds the names given.
	void ExpectSelectionShown(const std::set<std::string>& names)
	{
		EXPECT_EQ(SelectedNames(), names);
		EXPECT_EQ(UsedObjectsSelectedRows(), names) << "\"Used objects\" selects the selection's rows";
		for (const int32_t kind : {PlaceableUnit, PlaceableBuilding, PlaceableObject, PlaceableEffect, PlaceableDecal})
			for (const L_PointerList::Node* node = Catalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
			{
				const CWorldItem& item = *static_cast<const CWorldItem*>(node->value);
				EXPECT_EQ(item.IsSelected(), names.count(NameOf(item)) != 0) << NameOf(item);
			}
		CPropertyGridFrame& grid = *m_rig.Frame().GetPropertiesBar()->GetGrid();
		const wxPGProperty* name = grid.GetRowProperty(PropertyRow::Name);
		if (names.empty())
		{
			EXPECT_EQ(grid.GetRowProperty(PropertyRow::PosX), nullptr) << "nothing selected: an empty grid";
			return;
		}
		ASSERT_NE(grid.GetRowProperty(PropertyRow::PosX), nullptr) << "the bar shows the selection's rows";
		ASSERT_NE(name, nullptr);
		if (names.size() == 1)
		{
			EXPECT_EQ(name->GetValueAsString().utf8_string(), *names.begin());
		}
	}

	// The number a position row of the Properties bar shows; NaN without the row.
	double PositionRow(PropertyRow row)
	{
		const wxPGProperty* property = m_rig.Frame().GetPropertiesBar()->GetGrid()->GetRowProperty(row);
		double value = std::nan("");
		if (property != nullptr)
			property->GetValueAsString().ToCDouble(&value);
		return value;
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(ObjectToolGuiTest, PlacingDraggingDeletingAndLocking)
{
	m_rig.Type(WXK_F4);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeObjects));

	// "Barracks" chosen in "Available objects" by a click on its row.
	auto* available = dynamic_cast<wxTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::AvailableTreeId));
	ASSERT_NE(available, nullptr);
	ASSERT_TRUE(m_rig.ClickTreeItem(*available, "Barracks", [&]
		{ return Catalog().currentKind == int32_t(PlaceableBuilding) && Catalog().currentTypeIndex == 40; }));
	ASSERT_TRUE(m_rig.FocusView());

	// Two barracks placed by clicks, each "Barracks n" under the cursor.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const wxPoint first(size.x / 2 - 150, size.y / 2 + 60), second(size.x / 2 + 150, size.y / 2 + 60);
	const size_t entriesBefore = HistoryLength();
	CMapObject* still = PlaceAt(first);
	ASSERT_NE(still, nullptr) << "a barracks is placed at the first click";
	ExpectShownInUsedObjects(*still);
	L_String name;
	still->GetName(name);
	EXPECT_EQ(std::string(name.GetNarrow()).rfind("Barracks ", 0), 0u) << name.GetNarrow();
	const L_Vector cursor = View()->GetCore().GetInput().GetCursorWorldPosition();
	const L_Vector placed = PositionOf(*still);
	EXPECT_LT(std::hypot(placed.x - cursor.x, placed.y - cursor.y), 1.0f) << "under the cursor";
	CMapObject* moved = PlaceAt(second);
	ASSERT_NE(moved, nullptr) << "a barracks is placed at the second click";
	ExpectShownInUsedObjects(*moved);
	EXPECT_FALSE(still->IsSelected());
	EXPECT_EQ(HistoryLength(), entriesBefore + 2);
	EXPECT_EQ(LastEntryName(), "Place Object");
	const uint32_t movedId = moved->GetId();
	const L_Vector movedFrom = PositionOf(*moved);

	// Space: selecting. A drag of the second onto the first turns its footprint box red.
	m_rig.Type(' ');
	ASSERT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);
	MoveTo(second);
	const int redBefore = RedPixels(m_rig.CaptureView());
	LeftButton(true);
	ASSERT_TRUE(moved->IsSelected());
	for (int step = 1; step <= 6; ++step)
		MoveTo(wxPoint(second.x + (first.x - second.x) * step / 6, second.y));
	// The check runs before each tick's move: the hand rests a pixel further on.
	MoveTo(wxPoint(first.x + 1, first.y));
	EXPECT_FALSE(moved->IsPlacementValid());
	const int redOver = RedPixels(m_rig.CaptureView());
	EXPECT_GT(redOver, redBefore + 100) << "the footprint box turns red";
	LeftButton(false);
	Settle();
	EXPECT_LT(RedPixels(m_rig.CaptureView()), redOver - 100) << "back in place, the box is no longer red";
	EXPECT_EQ(HistoryLength(), entriesBefore + 3);
	EXPECT_EQ(LastEntryName(), "Transform Object");
	const L_Vector back = PositionOf(*moved);
	EXPECT_NEAR(back.x, movedFrom.x, 0.01f) << "an invalid drop goes back";
	EXPECT_NEAR(back.y, movedFrom.y, 0.01f);

	// Delete while held over the view; Ctrl+Z brings the barracks back, selected.
	const uint32_t count = Buildings();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	EXPECT_EQ(Buildings(), count - 1);
	EXPECT_EQ(Catalog().FindItem(movedId), nullptr);
	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(Buildings(), count);
	CWorldItem* restored = Catalog().FindItem(movedId);
	ASSERT_NE(restored, nullptr);
	EXPECT_TRUE(restored->IsSelected());

	// Alt+X locks the selection and the panel's box shows it; again unlocks.
	auto* lock = dynamic_cast<wxCheckBox*>(Panel()->FindWindow(CObjectViewPlace::LockId));
	ASSERT_NE(lock, nullptr);
	ASSERT_TRUE(m_rig.FocusView());
	EXPECT_EQ(lock->Get3StateValue(), wxCHK_UNCHECKED);
	m_rig.Type('X', wxMOD_ALT);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return restored->IsLocked() && lock->Get3StateValue() == wxCHK_CHECKED; },
		std::chrono::seconds(20)));
	m_rig.Type('X', wxMOD_ALT);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return !restored->IsLocked() && lock->Get3StateValue() == wxCHK_UNCHECKED; },
		std::chrono::seconds(20)));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ObjectToolGuiTest, ARowPickedInUsedObjectsEnablesWhatTheSelectionAllows)
{
	m_rig.Type(WXK_F4);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	m_rig.Type(' ');
	ASSERT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);
	wxWindow* translation = Panel()->FindWindow(CObjectViewPlace::TranslationId);
	ASSERT_NE(translation, nullptr);
	ASSERT_TRUE(Catalog().GetSelection().IsEmpty());
	EXPECT_FALSE(translation->IsEnabled());

	// The sample's barracks picked by a click on its row: the translation choice follows.
	const auto* barracks = static_cast<const CMapObject*>(Catalog().GetItemList(PlaceableBuilding)->GetHead()->value);
	L_String name;
	barracks->GetName(name);
	auto* used = dynamic_cast<wxTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::UsedTreeId));
	ASSERT_NE(used, nullptr);
	ASSERT_TRUE(m_rig.ClickTreeItem(*used, wxString::FromUTF8(name.GetNarrow()), [&]
		{ return barracks->IsSelected(); }));
	EXPECT_TRUE(translation->IsEnabled());
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ObjectToolGuiTest, EveryPlacedModelIsPickedByAClickOnItsMiddle)
{
	StartSelecting();
	const wxRect client(View()->wxGLCanvas::GetClientSize());
	const std::vector<CMapObject*> models = PlacedModels();
	ASSERT_GE(models.size(), 9u);
	for (const CMapObject* model : models)
	{
		const std::string name = NameOf(*model);
		SCOPED_TRACE(name);
		const wxPoint at = PixelOfCentre(*model);
		ASSERT_TRUE(client.Contains(at)) << "in view at (" << at.x << ", " << at.y << ")";
		ASSERT_TRUE(m_rig.ClickOverView(at));
		ExpectSelectionShown({name});
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ObjectToolGuiTest, EachStoneIsPickedDraggedAndPutBack)
{
	StartSelecting();
	for (const char* name : {"Carved stone", "Clouded stone"})
	{
		SCOPED_TRACE(name);
		CMapObject* stone = nullptr;
		for (CMapObject* model : PlacedModels())
			if (NameOf(*model) == name)
				stone = model;
		ASSERT_NE(stone, nullptr);
		const wxPoint at = PixelOfCentre(*stone);
		ASSERT_TRUE(m_rig.ClickOverView(at));
		ExpectSelectionShown({name});

		// Pressed on and dragged towards the camera, it follows the cursor: one "Transform
		// Object" entry, which Ctrl+Z takes back.
		const L_Vector from = PositionOf(*stone);
		const size_t entries = HistoryLength();
		MoveTo(at);
		LeftButton(true);
		EXPECT_TRUE(Catalog().dragInProgress);
		EXPECT_FALSE(View()->GetCore().GetInput().GetRubberBand().IsShown()) << "a drag, not a rubber band";
		for (int step = 1; step <= 4; ++step)
			MoveTo(at + wxPoint(0, 10 * step));
		LeftButton(false);
		const L_Vector to = PositionOf(*stone);
		EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 0.5f) << "the stone moved";
		EXPECT_EQ(HistoryLength(), entries + 1);
		EXPECT_EQ(LastEntryName(), "Transform Object");
		EXPECT_NEAR(PositionRow(PropertyRow::PosX), to.x, 0.01) << "the Properties bar shows where it went";
		m_rig.Type('Z', wxMOD_CONTROL);
		Settle();
		const L_Vector back = PositionOf(*stone);
		EXPECT_NEAR(back.x, from.x, 0.01f);
		EXPECT_NEAR(back.y, from.y, 0.01f);
		EXPECT_NEAR(PositionRow(PropertyRow::PosX), from.x, 0.01) << "the Properties bar shows where it went back to";
		EXPECT_NEAR(PositionRow(PropertyRow::PosY), from.y, 0.01);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// Smoke placed by a click on the ground at the carved stone's foot, just inside its corner
// nearest the camera, where the stone's box holds it; then, selecting, a click on the stone's top
// away from the effect's handle selects the stone, and a click on the centre of the handle
// (where its axis cross meets) the effect.
TEST_F(ObjectToolGuiTest, AnEffectHandleAtAStonesFootIsPickedByAClickOnItsCentre)
{
	ASSERT_NO_FATAL_FAILURE(ChooseSmoke());
	ASSERT_TRUE(m_rig.FocusView());

	CMapObject* stone = nullptr;
	for (CMapObject* model : PlacedModels())
		if (NameOf(*model) == "Carved stone")
			stone = model;
	ASSERT_NE(stone, nullptr);
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const L_Terrain* terrain = Document().GetWorld().GetTerrain();
	L_OrientedBox box;
	stone->GetBoundingBox(box);
	// Of the ground points just inside the stone's four corners, the lowest in the view.
	L_Vector foot;
	int lowest = -1;
	for (const float x : {-0.9f, 0.9f})
		for (const float y : {-0.9f, 0.9f})
		{
			const float fx = box.centre.x + x * box.extent.x, fy = box.centre.y + y * box.extent.y;
			const L_Vector point(fx, fy, terrain->GetHeightAt(fx, fy));
			if (ScreenOf(point, size).y > lowest)
			{
				lowest = ScreenOf(point, size).y;
				foot = point;
			}
		}
	const uint32_t effects = Catalog().GetItemList(PlaceableEffect)->GetCount();
	MoveTo(ScreenOf(foot, size));
	LeftButton(true);
	LeftButton(false);
	ASSERT_EQ(Catalog().GetItemList(PlaceableEffect)->GetCount(), effects + 1) << "the smoke is placed";
	CWorldItem* smoke = Catalog().GetLastCreatedItem();
	ASSERT_NE(smoke, nullptr);
	const L_Vector handle = PositionOf(*smoke);
	L_Vector face;
	ASSERT_TRUE(box.ContainsPoint(handle, face, false)) << "within the stone's box, at (" << handle.x << ", " << handle.y << ", " << handle.z << ")";

	m_rig.Type(' ');
	ASSERT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);

	// Of the points near the corners of the stone's top, the one whose line of sight passes
	// farthest from the handle's centre, well outside the handle.
	const L_Vector eye = View()->GetCore().GetCamera().Get().position;
	L_Vector away;
	float clearance = 0.0f;
	for (const float x : {-0.8f, 0.8f})
		for (const float y : {-0.8f, 0.8f})
		{
			const L_Vector target(box.centre.x + x * box.extent.x, box.centre.y + y * box.extent.y, box.centre.z + 0.8f * box.extent.z);
			L_Vector direction = target - eye;
			direction.Normalize();
			const L_Vector offset = handle - eye;
			const float along = offset.Dot(direction);
			const float passes = std::sqrt(std::max(offset.LengthSquared() - along * along, 0.0f));
			if (passes > clearance)
			{
				clearance = passes;
				away = target;
			}
		}
	ASSERT_GT(clearance, 1.1f * CWorldItem::HitRadius) << "some of the stone is seen away from the handle";
	ASSERT_TRUE(m_rig.ClickOverView(ScreenOf(away, size)));
	ExpectSelectionShown({"Carved stone"});
	ASSERT_TRUE(m_rig.ClickOverView(ScreenOf(handle, size)));
	ExpectSelectionShown({NameOf(*smoke)});
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ObjectToolGuiTest, EachRubberBandSelectsWhatItCoversAndDeleteTakesJustThat)
{
	StartSelecting();
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	auto* barracks = static_cast<CMapObject*>(Catalog().GetItemList(PlaceableBuilding)->GetHead()->value);
	const std::string barracksName = NameOf(*barracks);
	const uint32_t barracksId = barracks->GetId();
	const wxPoint middle = PixelOfCentre(*barracks);
	// No band's press lands on an item.
	const auto band = [&](const wxPoint& from, const wxPoint& to)
	{ ASSERT_TRUE(m_rig.DragOverView(from, to)); };

	// Around the barracks alone.
	band(middle + wxPoint(45, 45), middle - wxPoint(45, 45));
	ExpectSelectionShown({barracksName});

	// Over the whole view, from its top left corner, over the sky where no ground lies under the
	// cursor, to its lower right, as a designer sweeps it: every item.
	const wxPoint topLeft(3, 3), nearCorner(size.x - 3, size.y - 3);
	MoveTo(topLeft);
	// The input tick over that pixel found no ground. (Its "(0, 0, 0)" in the status bar lasts
	// only until the next frame, which shows the last ground hit again.)
	const ToolInput& overCorner = View()->GetCore().GetInput().GetRecord();
	ASSERT_EQ(wxPoint(overCorner.cursorX, overCorner.cursorY), topLeft);
	ASSERT_FALSE(overCorner.hit) << "the band starts over the sky";
	std::set<std::string> everything;
	for (const int32_t kind : {PlaceableUnit, PlaceableBuilding, PlaceableObject, PlaceableEffect, PlaceableDecal})
		for (const L_PointerList::Node* node = Catalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
		{
			const CWorldItem& item = *static_cast<const CWorldItem*>(node->value);
			ASSERT_TRUE(wxRect(topLeft, nearCorner).Contains(ScreenOf(PositionOf(item), size))) << NameOf(item);
			everything.insert(NameOf(item));
		}
	band(topLeft, nearCorner);
	ExpectSelectionShown(everything);

	// Over the sky alone, and over empty ground away from every item: nothing, and Delete takes
	// nothing.
	band(wxPoint(size.x / 2 + 40, 3), wxPoint(size.x / 2 - 40, 12));
	ExpectSelectionShown({});
	const L_Terrain* terrain = Document().GetWorld().GetTerrain();
	const wxPoint empty = ScreenOf(L_Vector(22.0f, 22.0f, terrain->GetHeightAt(22.0f, 22.0f)), size);
	band(topLeft, nearCorner);
	band(empty + wxPoint(12, 12), empty - wxPoint(12, 12));
	ExpectSelectionShown({});
	const uint32_t models = uint32_t(PlacedModels().size());
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	EXPECT_EQ(PlacedModels().size(), models) << "nothing selected, nothing deleted";

	// Around the barracks again: Delete takes it and nothing else.
	band(middle + wxPoint(45, 45), middle - wxPoint(45, 45));
	ExpectSelectionShown({barracksName});
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	EXPECT_EQ(PlacedModels().size(), models - 1);
	EXPECT_EQ(Catalog().FindItem(barracksId), nullptr);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// On a busy machine a click in the view and a click on the panel right after it may both come
// within one tick: the view's click still acts first, as the designer made it. Smoke is placed
// where the view was clicked, and Barracks, chosen after, is what the next click would place;
// the panel's click took the keyboard focus from the view before the view's tick came.
TEST_F(ObjectToolGuiTest, AClickInTheViewActsBeforeAClickOnThePanelMadeWithinTheSameTick)
{
	ASSERT_NO_FATAL_FAILURE(ChooseSmoke());
	ASSERT_TRUE(m_rig.FocusView());
	auto* available = dynamic_cast<wxTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::AvailableTreeId));
	ASSERT_NE(available, nullptr);

	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const uint32_t effects = Catalog().GetItemList(PlaceableEffect)->GetCount();
	const uint32_t buildings = Buildings();
	ASSERT_TRUE(m_rig.ClickOverViewInsideOneTick(wxPoint(size.x / 2, size.y / 2 + 60)));
	ASSERT_TRUE(m_rig.ClickTreeItem(*available, "Barracks", [&]
		{ return Catalog().currentKind == int32_t(PlaceableBuilding); }));
	EXPECT_EQ(wxWindow::FindFocus(), available);
	Settle();
	EXPECT_EQ(Catalog().GetItemList(PlaceableEffect)->GetCount(), effects + 1) << "the smoke is placed";
	EXPECT_EQ(Buildings(), buildings) << "no barracks is";
	EXPECT_EQ(LastEntryName(), "Place Effect");
	EXPECT_EQ(Catalog().currentKind, int32_t(PlaceableBuilding));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// On a busy machine one tick may span the pointer's way from a panel's tree into the view and a
// whole click there: the click places, and selects, as a held one does.
TEST_F(ObjectToolGuiTest, AClickInsideOneTickRightAfterAChoiceInATreePlacesAndSelects)
{
	ASSERT_NO_FATAL_FAILURE(ChooseSmoke());

	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const uint32_t effects = Catalog().GetItemList(PlaceableEffect)->GetCount();
	ASSERT_TRUE(m_rig.ClickOverViewInsideOneTick(wxPoint(size.x / 2, size.y / 2 + 60)));
	Settle();
	ASSERT_EQ(Catalog().GetItemList(PlaceableEffect)->GetCount(), effects + 1) << "the smoke is placed";
	EXPECT_EQ(LastEntryName(), "Place Effect");
	const L_Vector cursor = View()->GetCore().GetInput().GetCursorWorldPosition();
	const L_Vector placed = PositionOf(*Catalog().GetLastCreatedItem());
	EXPECT_LT(std::hypot(placed.x - cursor.x, placed.y - cursor.y), 0.01f) << "where the click was made";
	Settle();

	// Selecting: the barracks picked in "Used objects", then the carved stone by a click inside
	// one tick.
	m_rig.Type(' ');
	ASSERT_EQ(Document().GetEditSubMode(), CWedDoc::SubModeSelect);
	const auto* barracks = static_cast<const CMapObject*>(Catalog().GetItemList(PlaceableBuilding)->GetHead()->value);
	auto* used = dynamic_cast<wxTreeCtrl*>(Panel()->FindWindow(CObjectViewPlace::UsedTreeId));
	ASSERT_NE(used, nullptr);
	ASSERT_TRUE(m_rig.ClickTreeItem(*used, wxString::FromUTF8(NameOf(*barracks)), [&]
		{ return barracks->IsSelected(); }));
	const auto stone = [&](const char* name)
	{
		for (const CMapObject* model : PlacedModels())
			if (NameOf(*model) == name)
				return PixelOfCentre(*model);
		ADD_FAILURE() << name;
		return wxPoint();
	};
	ASSERT_TRUE(m_rig.ClickOverViewInsideOneTick(stone("Carved stone")));
	Settle();
	ExpectSelectionShown({"Carved stone"});
	Settle();

	// On its way to the tree the pointer leaves the view while a tick runs: the view's input is
	// suspended until the pointer is back. The window system reports the pointer's entry apart
	// from its first move, and a tick may come between them: the entry alone gives the view the
	// focus, so that tick ends the suspension and the click after it counts.
	const wxPoint clouded = stone("Clouded stone");
	ASSERT_TRUE(m_rig.MoveOverView(-20, clouded.y));
	m_rig.Tick(TimerInput);
	ASSERT_TRUE(View()->GetCore().GetInput().IsSuspended());
	ASSERT_TRUE(m_rig.ClickTreeItem(*used, wxString::FromUTF8(NameOf(*barracks)), [&]
		{ return barracks->IsSelected(); }));
	wxMouseEvent entry(wxEVT_ENTER_WINDOW);
	entry.SetPosition(clouded);
	entry.SetEventObject(View());
	View()->GetEventHandler()->ProcessEvent(entry);
	m_rig.Tick(TimerInput);
	ASSERT_TRUE(m_rig.ClickOverViewInsideOneTick(clouded));
	Settle();
	ExpectSelectionShown({"Clouded stone"});
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
