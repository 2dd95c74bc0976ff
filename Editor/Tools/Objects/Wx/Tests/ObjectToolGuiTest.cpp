// The object tool tried as a new user would, through the window system on the sample level: F4
// shows the object panel, a click on "Barracks" in "Available objects" chooses it, clicks on the
// ground place barracks under the cursor, each shown at once in "Used objects" (counted, its row
// alone selected and in view), Space switches to selecting, a drag of one onto the
// other draws its footprint box red and, dropped there, sends it back as one "Transform Object"
// entry; Delete and Ctrl+Z take it away and bring it back, and Alt+X works the lock box.
#include "CMainFrame.h"
#include "CMapObject.h"
#include "CObjectViewPlace.h"
#include "CPlaceableCatalog.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "ShellCommands.h"
#include "ViewInputState.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/treectrl.h>

#include <cmath>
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
