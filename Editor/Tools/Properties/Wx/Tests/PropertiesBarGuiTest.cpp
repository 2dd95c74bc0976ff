// The Properties bar tried as a new user would, on the sample level: a barracks placed and
// picked in the view shows its page under the page's caption; letters typed into "PosX" do not
// go in and "abc" entered there changes nothing; a number typed moves it as one history entry
// that Ctrl+Z takes back, also when a pick in the view ends the edit, after which the pane's
// caption names no kind of item;
// a value typed into a row and left without Enter goes to the item it was typed for, and to no
// other, whatever the designer does next: a click on another row of a panel's list or tree, a
// pick, band, placement or drag in the view, a tool switch by the tool bar, the File menu's
// commands; Escape takes it back, and Undo takes back the edit it made; a choice picked from a
// row's list is the value it names; a page that empties takes its row's description with it;
// the pane closed with its close box stays closed, and unchecked, after a restart.
#include "CCameraPath.h"
#include "CCameraPathList.h"
#include "CCameraPointList.h"
#include "CCameraWaypointItem.h"
#include "CGlobalIllumination.h"
#include "CLightItem.h"
#include "CLightList.h"
#include "CMainFrame.h"
#include "CMainToolBar.h"
#include "CMapObject.h"
#include "CMarkerItem.h"
#include "CMarkerTypeList.h"
#include "CObjectViewPlace.h"
#include "CPlaceableCatalog.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CRasterView.h"
#include "CSoundItem.h"
#include "CSoundList.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "L_Terrain.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "ViewInputState.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/combo.h>
#include <wx/vlbox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class PropertiesBarGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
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

TEST_F(PropertiesBarGuiTest, TheDescriptionPaneEmptiesWithThePage)
{
	// What the pane under the grid says: the row's name and its description.
	const auto description = [&]
	{
		wxString said;
		for (const wxWindow* child : Grid().GetChildren())
			if (const auto* text = dynamic_cast<const wxStaticText*>(child))
				said += text->GetLabel();
		return said;
	};
	m_rig.Type(WXK_F6);
	wxListBox* used = FindChild<wxListBox>(*m_rig.Frame().GetPanel(), "UsedSounds");
	ASSERT_NE(used, nullptr);
	ASSERT_TRUE(m_rig.ClickListRow(*used, 0, [&]
		{ return Grid().GetRowProperty(PropertyRow::Volume) != nullptr; }));
	// The row's name clicked: the row chosen, not edited.
	wxPropertyGrid* grid = Grid().GetGrid();
	wxPGProperty* volume = Grid().GetRowProperty(PropertyRow::Volume);
	const wxRect rect = grid->GetPropertyRect(volume, volume);
	ASSERT_TRUE(m_rig.ClickAt(grid, grid->CalcScrolledPosition(wxPoint(grid->GetMarginWidth() + 12, rect.y + rect.height / 2)), [&]
		{ return description().Contains("How loud a sound is."); }));

	// The markers' tool with nothing selected: no page, and nothing described.
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type(WXK_F7);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Grid().GetRowProperty(PropertyRow::Volume) == nullptr; },
		std::chrono::seconds(20)));
	EXPECT_EQ(description().ToStdString(), "");
	EXPECT_EQ(m_rig.Frame().GetDockManager().GetPane("Properties").caption, "Properties");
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

namespace
{
// A row's text as its item's page shows it, for every item of a tool's kind, by id.
using RowTexts = std::map<uint32_t, std::string>;

// The editor's timers keep the window system busy, so that the toolkit may have no idle time
// while the designer works: what the grid would do in its idle time (commit an editor that lost
// the focus) must not be what keeps a typed value.
class NoIdleTime
{
public:
	NoIdleTime() { wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED); }
	~NoIdleTime() { wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL); }
	NoIdleTime(const NoIdleTime&) = delete;
	NoIdleTime& operator=(const NoIdleTime&) = delete;
};

// Where a value typed into a row, and not entered, must end up: on the item the page named when
// it was typed, whatever the designer does next, and on no other.
class PendingEditGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
		m_level = m_rig.CopyLevel("Sample.wor", "Pending.wor");
		ASSERT_FALSE(m_level.empty());
		ASSERT_TRUE(m_rig.Start(m_level));
	}

	void TearDown() override { SetPropertyWriteBackMaker(nullptr); }

	CWedDoc& Document() { return m_rig.Document(); }
	CPropertyGridFrame& Grid() { return *m_rig.Frame().GetPropertiesBar()->GetGrid(); }
	const PropertyTarget& Shown() { return m_rig.Frame().GetPropertiesBar()->GetModel().GetShown(); }
	template <typename Window>
	Window* Control(const char* name)
	{
		return FindChild<Window>(*m_rig.Frame().GetPanel(), name);
	}

	// The items of a tool's kind, by id, each with its name.
	std::map<uint32_t, const CWorldItem*> ItemsOf(int32_t mode)
	{
		std::map<uint32_t, const CWorldItem*> items;
		const auto add = [&](const CWorldItem* item)
		{ items[item->GetId()] = item; };
		switch (mode)
		{
		case PropertyPageModel::ItemsMode:
			for (int32_t kind = 0; kind < CPlaceableCatalog::KindCount; ++kind)
				for (const L_PointerList::Node* node = Document().GetCatalog().GetItemList(kind)->GetHead(); node != nullptr; node = node->next)
					add(static_cast<const CWorldItem*>(node->value));
			break;
		case PropertyPageModel::LightsMode:
			for (const CLightItem* light : Document().GetPointLights().CollectLights())
				add(light);
			break;
		case PropertyPageModel::SoundsMode:
			for (const CSoundItem* sound : Document().GetSounds().CollectSounds())
				add(sound);
			break;
		case PropertyPageModel::MarkersMode:
			for (const CMarkerItem* marker : Document().GetMarkers().CollectAllMarkers())
				add(marker);
			break;
		case PropertyPageModel::CameraMode:
			for (const auto& point : Document().GetCameraPoints().GetPoints())
				add(point.get());
			break;
		}
		return items;
	}

	static std::string NameOf(const CWorldItem& item)
	{
		L_String name;
		item.GetName(name);
		return name.GetNarrow();
	}

	uint32_t IdOf(int32_t mode, const std::string& name)
	{
		for (const auto& [id, item] : ItemsOf(mode))
			if (NameOf(*item) == name)
				return id;
		return 0;
	}

	// The row as each item's own page shows it, read by a page of the test's own.
	RowTexts ReadRow(int32_t mode, PropertyRow row)
	{
		PropertyPageModel page(Document());
		RowTexts texts;
		for (const auto& [id, item] : ItemsOf(mode))
		{
			switch (mode)
			{
			case PropertyPageModel::ItemsMode:
				page.ShowItemProperties(*item);
				break;
			case PropertyPageModel::LightsMode:
				page.ShowLightProperties(*static_cast<const CLightItem*>(item));
				break;
			case PropertyPageModel::SoundsMode:
				page.ShowSoundProperties(*static_cast<const CSoundItem*>(item));
				break;
			case PropertyPageModel::MarkersMode:
				page.ShowMarkerProperties(*static_cast<const CMarkerItem*>(item));
				break;
			case PropertyPageModel::CameraMode:
				page.ShowCameraProperties(*item);
				break;
			}
			texts[id] = page.GetRow(row).text.GetNarrow();
		}
		return texts;
	}

	// The tool switched by its key, with the pointer over the view.
	bool SwitchTool(int key, int32_t mode)
	{
		if (Document().GetToolMode() == mode)
			return true;
		if (!m_rig.FocusView())
			return false;
		m_rig.Type(key);
		return m_rig.WaitUntil([&]
			{ return Document().GetToolMode() == mode; },
			std::chrono::seconds(20));
	}

	// The edit sub-mode made place or select by the Space key over the view.
	bool UseSubMode(int32_t subMode)
	{
		if (Document().GetEditSubMode() == subMode)
			return true;
		if (!m_rig.FocusView())
			return false;
		m_rig.Type(' ');
		return m_rig.WaitUntil([&]
			{ return Document().GetEditSubMode() == subMode; },
			std::chrono::seconds(20));
	}

	// The item of that name clicked in its tool's list or tree (camera paths: the path's row in
	// the path tree); arrived says when the click did what it should.
	bool ClickInPanel(int32_t mode, const std::string& name, const std::function<bool()>& arrived)
	{
		const wxString label = wxString::FromUTF8(name);
		const auto row = [&](const char* list)
		{
			wxListBox* box = Control<wxListBox>(list);
			const int found = box != nullptr ? box->FindString(label, true) : wxNOT_FOUND;
			return found != wxNOT_FOUND && m_rig.ClickListRow(*box, found, arrived);
		};
		const auto item = [&](const char* tree)
		{
			wxTreeCtrl* control = Control<wxTreeCtrl>(tree);
			return control != nullptr && m_rig.ClickTreeItem(*control, label, arrived);
		};
		switch (mode)
		{
		case PropertyPageModel::ItemsMode:
			return item("UsedObjects");
		case PropertyPageModel::LightsMode:
			return row("UsedLights");
		case PropertyPageModel::SoundsMode:
			return row("UsedSounds");
		case PropertyPageModel::MarkersMode:
			return item("UsedMarkers");
		case PropertyPageModel::CameraMode:
			return row("CameraPoints") || item("CameraPathTree");
		}
		return false;
	}

	// The item chosen in its panel, so that the page names it alone.
	bool Choose(int32_t mode, const std::string& name)
	{
		const uint32_t id = IdOf(mode, name);
		return id != 0 && ClickInPanel(mode, name, [&]
							  { return Shown().mode == mode && Shown().ids == std::vector<uint32_t>{id}; });
	}

	// The value cell of the row clicked and the text typed over the editor's, key by key: no
	// Enter, the row stays open.
	bool TypeIntoRow(PropertyRow row, const char* text)
	{
		wxPropertyGrid* grid = Grid().GetGrid();
		wxPGProperty* property = Grid().GetRowProperty(row);
		if (property == nullptr)
			return false;
		grid->EnsureVisible(property);
		m_rig.Pump();
		const wxRect rect = grid->GetPropertyRect(property, property);
		const wxPoint value = grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition() + 12, rect.y + rect.height / 2));
		if (!m_rig.ClickAt(grid, value, [&]
				{ return grid->GetSelection() == property && dynamic_cast<wxTextCtrl*>(grid->GetEditorControl()) != nullptr; }))
			return false;
		m_rig.Type('A', wxMOD_CONTROL);
		for (const char* c = text; *c != 0; ++c)
			m_rig.Type(*c);
		const auto* editor = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
		return editor != nullptr && editor->GetValue() == text;
	}

	// Where a placed item stands in the view's client pixels.
	wxPoint OnScreen(const CWorldItem& item)
	{
		L_Vector position;
		item.GetPosition(position);
		return ScreenOf(position, m_rig.Frame().GetView()->wxGLCanvas::GetClientSize());
	}

	// Bare ground between the sample's items, in the view.
	wxPoint BareGround()
	{
		const L_Vector ground(18.0f, 7.0f, Document().GetWorld().GetTerrain()->GetNearestVertexHeight(18.0f, 7.0f), 1.0f);
		return ScreenOf(ground, m_rig.Frame().GetView()->wxGLCanvas::GetClientSize());
	}

	bool CloseWithoutSaving()
	{
		if (m_rig.IsRunning() && m_rig.App().GetMainFrame() != nullptr && Document().IsModified())
			m_rig.AnswerNextDialog(wxID_NO);
		return m_rig.Close();
	}

	bool ClickToolBarButton(int32_t command)
	{
		CMainToolBar* bar = m_rig.Frame().GetMainToolBar();
		const wxRect button = bar->GetToolRect(WxIdOfCommand(command));
		const ToolModeRow* mode = FindToolMode(command);
		return !button.IsEmpty() && mode != nullptr && m_rig.ClickAt(bar, wxPoint(button.x + button.width / 2, button.y + button.height / 2), [&]
														   { return Document().GetToolMode() == int32_t(mode->modeBit); });
	}

	EditorGuiRig m_rig;
	std::string m_level;
};
} // namespace

TEST_F(PendingEditGuiTest, AValueTypedGoesToTheItemItWasTypedForWhateverLeavesTheRow)
{
	using Page = PropertyPageModel;
	// Each way out: the tool, the item chosen in its panel, the row and what is typed there,
	// the text the item must hold afterwards (null: its old text, the edit taken back), and
	// what the designer does next, by real input.
	struct WayOut
	{
		const char* name;
		int key;
		int32_t mode;
		const char* item;
		PropertyRow row;
		const char* typed;
		const char* kept;
		std::function<bool()> leave;
	};
	CLightItem* sun = Document().GetPointLights().GetGlobalIllumination().GetKeyHolder();
	ASSERT_NE(sun, nullptr);
	const std::string sound0 = NameOf(*Document().GetSounds().CollectSounds()[0]);
	const std::string sound1 = NameOf(*Document().GetSounds().CollectSounds()[1]);
	const std::vector<CMarkerItem*> markers = Document().GetMarkers().CollectAllMarkers();
	// Two of different types, whose nodes stand apart in the tree.
	ASSERT_GE(markers.size(), 4u);
	const std::string marker0 = NameOf(*markers[2]), marker1 = NameOf(*markers[3]);
	const auto selected = [&](int32_t mode, const char* name)
	{
		const uint32_t id = IdOf(mode, name);
		return [this, mode, id]
		{ return Shown().mode == mode && Shown().ids == std::vector<uint32_t>{id}; };
	};
	const std::vector<WayOut> ways = {
		{"the pointer over the view, then another light clicked in the list", WXK_F5, Page::LightsMode, "Hearth light", PropertyRow::Intensity, "2",
			"2.00000", [&]
			{ return m_rig.FocusView() && ClickInPanel(Page::LightsMode, "Ruin lamp", selected(Page::LightsMode, "Ruin lamp")); }},
		{"another light clicked in the list", WXK_F5, Page::LightsMode, "Hearth light", PropertyRow::Intensity, "3", "3.00000", [&]
			{ return ClickInPanel(Page::LightsMode, "Ruin lamp", selected(Page::LightsMode, "Ruin lamp")); }},
		{"Sun/Moon clicked in the list", WXK_F5, Page::LightsMode, "Ruin lamp", PropertyRow::Intensity, "4", "4.00000", [&]
			{ return ClickInPanel(Page::LightsMode, "Sun/Moon", [&]
				  { return Shown().sun; }); }},
		{"a light placed on bare ground", WXK_F5, Page::LightsMode, "Hearth light", PropertyRow::Intensity, "5", "5.00000", [&]
			{
				const size_t lights = Document().GetPointLights().CollectLights().size();
				return UseSubMode(CWedDoc::SubModePlace) && m_rig.ClickOverView(BareGround()) &&
					Document().GetPointLights().CollectLights().size() == lights + 1;
			}},
		{"another object clicked in the used list", WXK_F4, Page::ItemsMode, "Carved stone", PropertyRow::RotZ, "45", "45.00000", [&]
			{ return ClickInPanel(Page::ItemsMode, "Clouded stone", selected(Page::ItemsMode, "Clouded stone")); }},
		{"another object picked in the view", WXK_F4, Page::ItemsMode, "Carved stone", PropertyRow::RotZ, "30", "30.00000", [&]
			{
				const CWorldItem* clouded = ItemsOf(Page::ItemsMode)[IdOf(Page::ItemsMode, "Clouded stone")];
				return UseSubMode(CWedDoc::SubModeSelect) && m_rig.ClickOverView(OnScreen(*clouded)) && selected(Page::ItemsMode, "Clouded stone")();
			}},
		{"a band drawn over bare ground", WXK_F4, Page::ItemsMode, "Carved stone", PropertyRow::RotZ, "20", "20.00000", [&]
			{
				const wxPoint from = BareGround();
				return UseSubMode(CWedDoc::SubModeSelect) && m_rig.DragOverView(from, from + wxPoint(30, 20)) &&
					Document().GetCatalog().GetSelection().IsEmpty();
			}},
		{"the item itself dragged in the view", WXK_F4, Page::ItemsMode, "Carved stone", PropertyRow::RotZ, "10", "10.00000", [&]
			{
				const CWorldItem* carved = ItemsOf(Page::ItemsMode)[IdOf(Page::ItemsMode, "Carved stone")];
				const wxPoint from = OnScreen(*carved);
				return UseSubMode(CWedDoc::SubModeSelect) && m_rig.DragOverView(from, from + wxPoint(0, 25));
			}},
		{"another marker clicked in the tree", WXK_F7, Page::MarkersMode, marker0.c_str(), PropertyRow::Name, "cave3", "cave3", [&]
			{ return ClickInPanel(Page::MarkersMode, marker1, selected(Page::MarkersMode, marker1.c_str())); }},
		{"another sound clicked in the list", WXK_F6, Page::SoundsMode, sound0.c_str(), PropertyRow::Volume, "0.25", "0.25000", [&]
			{ return ClickInPanel(Page::SoundsMode, sound1, selected(Page::SoundsMode, sound1.c_str())); }},
		{"another camera point clicked in the list", WXK_F8, Page::CameraMode, "Harbour view", PropertyRow::Name, "pier7", "pier7", [&]
			{ return ClickInPanel(Page::CameraMode, "Ruin view", selected(Page::CameraMode, "Ruin view")); }},
		{"a camera path clicked in the tree", WXK_F8, Page::CameraMode, "Ruin view", PropertyRow::Name, "tower8", "tower8", [&]
			{ return ClickInPanel(Page::CameraMode, "Harbour flight", [&]
				  { return Document().GetCameraPaths().GetPaths()[0]->selected != 0; }); }},
		{"another tool chosen on the tool bar", WXK_F5, Page::LightsMode, "Ruin lamp", PropertyRow::Intensity, "6", "6.00000", [&]
			{ return ClickToolBarButton(CommandModeObjects); }},
		{"Escape pressed, then another light clicked", WXK_F5, Page::LightsMode, "Hearth light", PropertyRow::Intensity, "8", nullptr, [&]
			{
				m_rig.Type(WXK_ESCAPE);
				return ClickInPanel(Page::LightsMode, "Ruin lamp", selected(Page::LightsMode, "Ruin lamp"));
			}},
	};
	const NoIdleTime busy;
	for (const WayOut& way : ways)
	{
		SCOPED_TRACE(way.name);
		// A way out that fails is told, and the next is tried all the same.
		if (!SwitchTool(way.key, way.mode) || !Choose(way.mode, way.item))
		{
			ADD_FAILURE() << "the item was not chosen";
			continue;
		}
		const uint32_t id = IdOf(way.mode, way.item);
		const RowTexts before = ReadRow(way.mode, way.row);
		const float sunBefore = sun->GetKeyframeAt(0.0f)->intensity;
		if (!TypeIntoRow(way.row, way.typed))
		{
			ADD_FAILURE() << "the row was not typed into";
			continue;
		}
		if (!way.leave())
		{
			ADD_FAILURE() << "the way out did not arrive";
			continue;
		}
		m_rig.SettleView();

		RowTexts expected = before;
		if (way.kept != nullptr)
			expected[id] = way.kept;
		RowTexts after = ReadRow(way.mode, way.row);
		// Items the way out placed are not the edit's.
		std::erase_if(after, [&](const auto& entry)
			{ return before.count(entry.first) == 0; });
		EXPECT_EQ(after, expected);
		EXPECT_EQ(sun->GetKeyframeAt(0.0f)->intensity, sunBefore);
		EXPECT_EQ(Grid().GetGrid()->GetEditorControl(), nullptr) << "the row left is closed";
	}

	// Undo from the menu with a row open: the typed value is applied first, as the newest entry
	// of the history, and that is what Undo takes back; Redo gives it again.
	ASSERT_TRUE(SwitchTool(WXK_F5, Page::LightsMode));
	ASSERT_TRUE(Choose(Page::LightsMode, "Hearth light"));
	const uint32_t hearth = IdOf(Page::LightsMode, "Hearth light");
	const RowTexts before = ReadRow(Page::LightsMode, PropertyRow::Intensity);
	ASSERT_TRUE(TypeIntoRow(PropertyRow::Intensity, "9"));
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Edit", "Undo", [&]
		{ return Grid().GetGrid()->GetEditorControl() == nullptr && ReadRow(Page::LightsMode, PropertyRow::Intensity) == before; }));
	ASSERT_TRUE(m_rig.ChooseFromMenuBar("Edit", "Redo", [&]
		{ return ReadRow(Page::LightsMode, PropertyRow::Intensity)[hearth] == "9.00000"; }));
	RowTexts redone = before;
	redone[hearth] = "9.00000";
	EXPECT_EQ(ReadRow(Page::LightsMode, PropertyRow::Intensity), redone);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(PendingEditGuiTest, AChoicePickedFromARowsListIsTheValueItNames)
{
	ASSERT_TRUE(SwitchTool(WXK_F4, PropertyPageModel::ItemsMode));
	ASSERT_TRUE(Choose(PropertyPageModel::ItemsMode, "Carved stone"));
	const uint32_t id = IdOf(PropertyPageModel::ItemsMode, "Carved stone");
	ASSERT_EQ(ReadRow(PropertyPageModel::ItemsMode, PropertyRow::LockPosition)[id], "False");

	// The row's value clicked, its list dropped by the button beside it, "True" clicked there.
	wxPropertyGrid* grid = Grid().GetGrid();
	wxPGProperty* lock = Grid().GetRowProperty(PropertyRow::LockPosition);
	ASSERT_NE(lock, nullptr);
	const wxRect rect = grid->GetPropertyRect(lock, lock);
	ASSERT_TRUE(m_rig.ClickAt(grid, grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition() + 12, rect.y + rect.height / 2)), [&]
		{ return dynamic_cast<wxComboCtrl*>(grid->GetEditorControl()) != nullptr; }));
	auto* combo = dynamic_cast<wxComboCtrl*>(grid->GetEditorControl());
	const wxRect button(combo->GetButton() != nullptr ? combo->GetButton()->GetRect() : wxRect(combo->GetClientSize().x - 8, 0, 8, combo->GetClientSize().y));
	ASSERT_TRUE(m_rig.ClickAt(combo, wxPoint(button.x + button.width / 2, button.y + button.height / 2), [&]
		{ return combo->IsPopupShown(); }));
	auto* list = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
	ASSERT_NE(list, nullptr);
	const wxRect item = list->GetItemRect(0); // "True"
	ASSERT_TRUE(m_rig.ClickAt(list, wxPoint(item.x + item.width / 2, item.y + item.height / 2), [&]
		{ return ReadRow(PropertyPageModel::ItemsMode, PropertyRow::LockPosition)[id] == "True"; }));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(PendingEditGuiTest, AValueTypedIsInTheWorldEveryFileCommandSaves)
{
	// Each command of the File menu, with what it asks answered: the world saved (to the level's
	// own file, or to the one Save As names) holds the light's value typed and not entered.
	struct FileCase
	{
		const char* item;
		const char* typed;
		const char* kept;
		std::function<void()> answers;
		const char* savedAs; // the file Save As writes; null: the level's own
	};
	const std::string savedAs = m_rig.Folder() + "/SavedAs.wor";
	const std::string other = m_rig.CopyLevel("Sample.wor", "Other.wor");
	const FileCase cases[] = {
		{"Save", "3", "3.00000", [] {}, nullptr},
		{"Save As...", "4", "4.00000", [&]
			{ m_rig.AnswerNextDialog(wxID_OK, savedAs); },
			"SavedAs.wor"},
		{"New", "5", "5.00000", [&]
			{
				m_rig.AnswerNextDialog(wxID_YES); // save the changes
				m_rig.AnswerNextDialog(wxID_CANCEL); // the New Level dialog
			},
			nullptr},
		{"Open...", "6", "6.00000", [&]
			{
				m_rig.AnswerNextDialog(wxID_OK, other); // the file to open
				m_rig.AnswerNextDialog(wxID_YES);
			},
			nullptr},
		{"Exit", "7", "7.00000", [&]
			{ m_rig.AnswerNextDialog(wxID_YES); },
			nullptr},
	};
	for (const FileCase& file : cases)
	{
		SCOPED_TRACE(file.item);
		if (!m_rig.IsRunning())
		{
			m_level = m_rig.CopyLevel("Sample.wor", "Pending.wor");
			ASSERT_TRUE(m_rig.Start(m_level));
		}
		ASSERT_TRUE(SwitchTool(WXK_F5, PropertyPageModel::LightsMode));
		ASSERT_TRUE(Choose(PropertyPageModel::LightsMode, "Hearth light"));
		ASSERT_TRUE(TypeIntoRow(PropertyRow::Intensity, file.typed));
		file.answers();
		// Saved: the document is clean or another, or the program has closed.
		ASSERT_TRUE(m_rig.ChooseFromMenuBar("File", file.item, [&]
			{ return m_rig.App().GetMainFrame() == nullptr || !Document().IsModified() || m_rig.Frame().GetTitle().StartsWith("Other"); }));
		// The world read back by the editor itself, opened anew.
		ASSERT_TRUE(CloseWithoutSaving());
		ASSERT_TRUE(m_rig.Start(file.savedAs != nullptr ? m_rig.Folder() + "/" + file.savedAs : m_level));
		EXPECT_EQ(ReadRow(PropertyPageModel::LightsMode, PropertyRow::Intensity)[IdOf(PropertyPageModel::LightsMode, "Hearth light")], file.kept);
		ASSERT_TRUE(CloseWithoutSaving());
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
