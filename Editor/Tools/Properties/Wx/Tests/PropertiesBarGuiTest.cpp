// The Properties bar tried as a new user would, on the sample level: a barracks placed and
// picked in the view shows its page under the page's caption; letters typed into "PosX" do not
// go in and "abc" entered there changes nothing; a number typed moves it as one history entry
// that Ctrl+Z takes back, also when a pick in the view ends the edit, after which the pane's
// caption names no kind of item;
// the pane closed with its close box stays closed, and unchecked, after a restart.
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
	static float XOf(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return position.x;
	}

	// "Barracks" chosen in the object panel, placed at the point of the view, then picked there
	// in select mode; null when any step failed.
	CMapObject* PlaceAndPickBarracks(const wxPoint& at)
	{
		m_rig.Type(WXK_F4);
		if (!m_rig.WaitUntil([&]
				{ return dynamic_cast<CObjectViewPlace*>(m_rig.Frame().GetPanel()) != nullptr; }))
			return nullptr;
		auto* panel = dynamic_cast<CObjectViewPlace*>(m_rig.Frame().GetPanel());
		auto* available = dynamic_cast<wxTreeCtrl*>(panel->FindWindow(CObjectViewPlace::AvailableTreeId));
		if (available == nullptr || !m_rig.ClickTreeItem(*available, "Barracks", [&]
										{ return Catalog().currentTypeIndex == 40; }))
			return nullptr;
		if (!m_rig.FocusView())
			return nullptr;
		const uint32_t before = Catalog().GetItemList(PlaceableBuilding)->GetCount();
		if (!m_rig.ClickOverView(at) || Catalog().GetItemList(PlaceableBuilding)->GetCount() != before + 1)
			return nullptr;
		auto* placed = static_cast<CMapObject*>(Catalog().GetLastCreatedItem());
		m_rig.Type(' ');
		if (placed == nullptr || !m_rig.ClickOverView(at) || !placed->IsSelected())
			return nullptr;
		return placed;
	}

	// The row's editor opened in the grid and given the keyboard; null when none opened.
	wxTextCtrl* OpenRow(PropertyRow row)
	{
		Grid().GetGrid()->SelectProperty(Grid().GetRowProperty(row), true);
		m_rig.Pump();
		auto* editor = dynamic_cast<wxTextCtrl*>(Grid().GetGrid()->GetEditorControl());
		if (editor != nullptr)
			m_rig.Focus(editor);
		return editor;
	}

	// The text put into the row's editor, not yet entered.
	wxTextCtrl* TypeIntoRow(PropertyRow row, const wxString& text)
	{
		wxTextCtrl* editor = OpenRow(row);
		if (editor != nullptr)
			editor->SetValue(text);
		return editor;
	}

	wxPoint ViewMiddle()
	{
		const wxSize size = m_rig.Frame().GetView()->wxGLCanvas::GetClientSize();
		return wxPoint(size.x / 2, size.y / 2 + 60);
	}

	EditorGuiRig m_rig;
};
} // namespace

TEST_F(PropertiesBarGuiTest, PickedObjectMovedFromTheGridAndUndone)
{
	CMapObject* placed = PlaceAndPickBarracks(ViewMiddle());
	ASSERT_NE(placed, nullptr);
	wxPGProperty* posX = Grid().GetRowProperty(PropertyRow::PosX);
	ASSERT_NE(posX, nullptr) << "the item page shows the picked barracks";
	EXPECT_NE(Grid().GetRowProperty(PropertyRow::PlayerId), nullptr);
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::LockPosition), nullptr) << "buildings have no lock row";
	EXPECT_EQ(m_rig.Frame().GetDockManager().GetPane("Properties").caption, "Item Properties");

	// Letters typed over the opened row's text do not go in and leave it whole; a digit takes
	// its place. "abc" that got there anyway and is entered leaves the value, the row and the
	// history as they were.
	const float fromX = XOf(*placed);
	const size_t entriesBefore = HistoryLength();
	wxTextCtrl* editor = OpenRow(PropertyRow::PosX);
	ASSERT_NE(editor, nullptr);
	const wxString shown = editor->GetValue();
	// Each key typed has reached the editor when Type returns.
	for (int key : {'A', 'B', 'C'})
		m_rig.Type(key);
	EXPECT_EQ(editor->GetValue(), shown) << "letters stay out of a number row";
	m_rig.Type('7');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return editor->GetValue() == "7"; },
		std::chrono::seconds(20)))
		<< "a digit goes in";
	editor->SetValue("abc");
	m_rig.Type(WXK_RETURN);
	m_rig.Pump();
	EXPECT_EQ(HistoryLength(), entriesBefore);
	EXPECT_FLOAT_EQ(XOf(*placed), fromX);
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::PosX)->GetValueAsString(), shown);

	// "PosX" typed into the grid's editor and entered.
	const float toX = fromX > 20.0f ? fromX - 10.0f : fromX + 10.0f;
	const size_t entries = HistoryLength();
	ASSERT_NE(TypeIntoRow(PropertyRow::PosX, wxString::Format("%d", int(toX))), nullptr);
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

TEST_F(PropertiesBarGuiTest, AnOpenEditEndedByAPickGoesToTheItemItWasMadeFor)
{
	const wxPoint middle = ViewMiddle();
	CMapObject* placed = PlaceAndPickBarracks(middle);
	ASSERT_NE(placed, nullptr);
	const float fromX = XOf(*placed);
	const float toX = fromX > 20.0f ? fromX - 10.0f : fromX + 10.0f;
	const size_t entries = HistoryLength();

	// What picking asks of the bar first: the open editor's text is written back at once.
	ASSERT_NE(TypeIntoRow(PropertyRow::PosX, wxString::Format("%d", int(toX) + 1)), nullptr);
	m_rig.Frame().GetPropertiesBar()->EndInPlaceEdit();
	EXPECT_EQ(HistoryLength(), entries + 1);
	EXPECT_FLOAT_EQ(XOf(*placed), float(int(toX) + 1));
	m_rig.Pump();

	ASSERT_NE(TypeIntoRow(PropertyRow::PosX, wxString::Format("%d", int(toX))), nullptr);
	// A pick on bare ground, the editor still open: the barracks gets the typed value before
	// the pick takes its selection away.
	ASSERT_TRUE(m_rig.ClickOverView(wxPoint(middle.x - 150, middle.y)));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return !placed->IsSelected(); },
		std::chrono::seconds(20)));
	EXPECT_EQ(HistoryLength(), entries + 2);
	EXPECT_FLOAT_EQ(XOf(*placed), float(int(toX)));
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::PosX), nullptr) << "nothing selected: an empty grid";
	EXPECT_EQ(m_rig.Frame().GetDockManager().GetPane("Properties").caption, "Properties") << "an empty grid names no kind of item";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(PropertiesBarGuiTest, ClosedPaneStaysClosedAfterARestart)
{
	wxAuiManager& dock = m_rig.Frame().GetDockManager();
	ASSERT_TRUE(dock.GetPane("Properties").IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowProperties).checked);
	ASSERT_TRUE(m_rig.ClosePaneByItsBox("Properties"));
	m_rig.Pump();
	EXPECT_FALSE(m_rig.State(CommandShowProperties).checked);

	m_rig.AnswerNextDialog(wxID_NO); // the sample opens modified: not saved
	ASSERT_TRUE(m_rig.Close());
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	EXPECT_FALSE(m_rig.Frame().GetDockManager().GetPane("Properties").IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowProperties).checked);
}
