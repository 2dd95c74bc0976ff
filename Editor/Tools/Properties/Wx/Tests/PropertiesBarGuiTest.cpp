// The Properties bar tried as a new user would, on the sample level: a barracks placed and
// picked in the view shows its page; "PosX" typed into the grid moves it as one history entry
// that Ctrl+Z takes back; the pane closed with its close box stays closed, and unchecked, after
// a restart.
#include "CMainFrame.h"
#include "CMapObject.h"
#include "CObjectViewPlace.h"
#include "CPlaceableCatalog.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "ViewInputState.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <string>

namespace
{
wxTreeItemId FindItem(const wxTreeCtrl& tree, const wxTreeItemId& under, const wxString& text)
{
	wxTreeItemIdValue cookie;
	for (wxTreeItemId child = tree.GetFirstChild(under, cookie); child.IsOk(); child = tree.GetNextChild(under, cookie))
	{
		if (tree.GetItemText(child) == text)
			return child;
		if (const wxTreeItemId found = FindItem(tree, child, text); found.IsOk())
			return found;
	}
	return wxTreeItemId();
}

class PropertiesBarGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterObjectTools();
		RegisterPropertyWriteBack();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	void TearDown() override { SetPropertyWriteBackMaker(nullptr); }

	CWedDoc& Document() { return m_rig.Document(); }
	CPlaceableCatalog& Catalog() { return Document().GetCatalog(); }
	CPropertyGridFrame& Grid() { return *m_rig.Frame().GetPropertiesBar()->GetGrid(); }
	size_t HistoryLength() { return Document().GetHistory().GetEntries().GetCount(); }
	void Settle() { m_rig.SettleView(); }
	void ClickView(const wxPoint& at)
	{
		ASSERT_TRUE(m_rig.MoveOverView(at.x, at.y));
		Settle();
		ASSERT_TRUE(m_rig.LeftButtonOverView(true));
		Settle();
		ASSERT_TRUE(m_rig.LeftButtonOverView(false));
		Settle();
	}
	static float XOf(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return position.x;
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(PropertiesBarGuiTest, PickedObjectMovedFromTheGridAndUndone)
{
	m_rig.Type(WXK_F4);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dynamic_cast<CObjectViewPlace*>(m_rig.Frame().GetPanel()) != nullptr; }));
	auto* panel = dynamic_cast<CObjectViewPlace*>(m_rig.Frame().GetPanel());
	auto* available = dynamic_cast<wxTreeCtrl*>(panel->FindWindow(CObjectViewPlace::AvailableTreeId));
	ASSERT_NE(available, nullptr);
	const wxTreeItemId barracks = FindItem(*available, available->GetRootItem(), "Barracks");
	ASSERT_TRUE(barracks.IsOk());
	available->EnsureVisible(barracks);
	m_rig.Pump();
	wxRect row;
	ASSERT_TRUE(available->GetBoundingRect(barracks, row, true));
	ASSERT_TRUE(m_rig.ClickAt(available, wxPoint(row.x + row.width / 2, row.y + row.height / 2), [&]
		{ return Catalog().currentTypeIndex == 40; }));
	ASSERT_TRUE(m_rig.FocusView());

	// Placed at the middle of the view, then picked there in select mode.
	const wxSize size = m_rig.Frame().GetView()->wxGLCanvas::GetClientSize();
	const wxPoint middle(size.x / 2, size.y / 2 + 60);
	const uint32_t before = Catalog().GetItemList(PlaceableBuilding)->GetCount();
	ClickView(middle);
	ASSERT_EQ(Catalog().GetItemList(PlaceableBuilding)->GetCount(), before + 1);
	auto* placed = static_cast<CMapObject*>(Catalog().GetLastCreatedItem());
	ASSERT_NE(placed, nullptr);
	m_rig.Type(' ');
	ClickView(middle);
	ASSERT_TRUE(placed->IsSelected());
	wxPGProperty* posX = Grid().GetRowProperty(PropertyRow::PosX);
	ASSERT_NE(posX, nullptr) << "the item page shows the picked barracks";
	EXPECT_NE(Grid().GetRowProperty(PropertyRow::PlayerId), nullptr);
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::LockPosition), nullptr) << "buildings have no lock row";

	// "PosX" typed into the grid's editor and entered.
	const float fromX = XOf(*placed);
	const float toX = fromX > 20.0f ? fromX - 10.0f : fromX + 10.0f;
	const size_t entries = HistoryLength();
	Grid().GetGrid()->SelectProperty(posX, true);
	m_rig.Pump();
	auto* editor = dynamic_cast<wxTextCtrl*>(Grid().GetGrid()->GetEditorControl());
	ASSERT_NE(editor, nullptr);
	m_rig.Focus(editor);
	editor->SetValue(wxString::Format("%d", int(toX)));
	m_rig.Type(WXK_RETURN);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return HistoryLength() == entries + 1; },
		std::chrono::seconds(20)));
	EXPECT_FLOAT_EQ(XOf(*placed), float(int(toX)));
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::PosX)->GetValueAsString(), wxString::Format("%d.00000", int(toX)));

	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_FLOAT_EQ(XOf(*placed), fromX);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(PropertiesBarGuiTest, ClosedPaneStaysClosedAfterARestart)
{
	wxAuiManager& dock = m_rig.Frame().GetDockManager();
	ASSERT_TRUE(dock.GetPane("Properties").IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowProperties).checked);
	// What the pane's close box sends.
	wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
	close.SetManager(&dock);
	close.SetPane(&dock.GetPane("Properties"));
	dock.ProcessEvent(close);
	if (!close.GetVeto())
		dock.ClosePane(dock.GetPane("Properties"));
	m_rig.Pump();
	EXPECT_FALSE(m_rig.State(CommandShowProperties).checked);

	m_rig.AnswerNextDialog(wxID_NO); // the sample opens modified: not saved
	ASSERT_TRUE(m_rig.Close());
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	EXPECT_FALSE(m_rig.Frame().GetDockManager().GetPane("Properties").IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowProperties).checked);
}
