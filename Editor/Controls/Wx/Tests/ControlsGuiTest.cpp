// The controls in a small dialog over the running editor, driven through the window system:
// clicks and a band in the multi-selection tree, typing and context-menu pastes in the edit
// boxes, a drag in the drag tree, the History list's redo lines, a texture swatch, the dial and
// the colour swatch, rows added to a tree shown without an idle pass; and in the editor's own
// frame, a double click on the splitter.
#include "CCameraPathTree.h"
#include "CColorComboBox.h"
#include "CDragTreeCtrl.h"
#include "CFixedSplitterWnd.h"
#include "CHistoryListModel.h"
#include "CImageListBox.h"
#include "CKeyframeTimeline.h"
#include "CMainFrame.h"
#include "CNumberEdit.h"
#include "CTextureSwatch.h"
#include "CTerrainTileSet.h"
#include "CWedDoc.h"
#include "ColourSwatches.h"
#include "EditorGuiRig.h"
#include "L_Archive.h"
#include "L_ArchiveRegistry.h"
#include "L_MFC_AngleSlider.h"
#include "L_MFC_FilterEdit.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "TextureImage.h"
#include "TreeRows.h"
#include "WxCommandIds.h"
#include "WxScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Texts = std::vector<std::string>;

// What a tree item carries for its owner.
struct ItemNote final : public wxTreeItemData
{
	explicit ItemNote(const char* note) : text(note) {}
	std::string text;
};

// Every control of the editor's kit, small.
class ControlsDialog final : public wxDialog
{
public:
	explicit ControlsDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Controls", wxPoint(40, 40), wxSize(560, 340))
	{
		multiTree = new L_MFC_MultiTreeCtrl(this, wxID_ANY, wxPoint(5, 5), wxSize(150, 200), L_MFC_MultiTreeCtrl::DefaultStyle | wxTR_HIDE_ROOT);
		const wxTreeItemId root = multiTree->AddRoot("root");
		const wxTreeItemId units = multiTree->AppendItem(root, "Units");
		for (const char* unit : {"Archer", "Knight", "Mage"})
			multiTree->AppendItem(units, unit);
		const wxTreeItemId buildings = multiTree->AppendItem(root, "Buildings");
		for (const char* building : {"Tower", "Wall"})
			multiTree->AppendItem(buildings, building);
		multiTree->ExpandAll();

		dragTree = new CDragTreeCtrl(this, wxID_ANY, wxPoint(160, 5), wxSize(150, 200));
		const wxTreeItemId layers = dragTree->AddRoot("Passability");
		const wxTreeItemId grass = dragTree->AppendItem(layers, "Grass");
		dragTree->AppendItem(grass, "Meadow", -1, -1, new ItemNote("meadow data"));
		dragTree->AppendItem(grass, "Field");
		const wxTreeItemId rock = dragTree->AppendItem(layers, "Rock");
		dragTree->AppendItem(rock, "Cliff");
		dragTree->ExpandAll();

		filterEdit = new L_MFC_FilterEdit(this, wxID_ANY, wxPoint(320, 5), wxSize(110, -1));
		filterEdit->SetKind(FilterEditModel::KindFloat);
		numberEdit = new CNumberEdit(this, wxID_ANY, wxPoint(320, 45), wxSize(110, -1));
		history = new CImageListBox(this, wxID_ANY, wxPoint(320, 85), wxSize(150, 110));
		combo = new CColorComboBox(this, wxID_ANY, wxPoint(320, 205), wxSize(150, -1));
		combo->AddColor("Red", 0x000000FF);
		textureSwatch = new CTextureSwatch(this, wxID_ANY, wxPoint(480, 5), wxSize(46, 46));
		dial = new L_MFC_AngleSlider(this, wxID_ANY, wxPoint(480, 60), wxSize(64, 64));
		colourSwatch = new CColorSwatch(this, wxID_ANY, wxPoint(480, 135), wxSize(32, 20));
		colourSwatch->SetColor(0x00204080);
		colourStatic = new L_MFC_ColorStatic(this, wxID_ANY, wxPoint(480, 165), wxSize(32, 20));
		cameraTree = new CCameraPathTree(this, wxID_ANY, wxPoint(5, 210), wxSize(150, 110));
		const wxTreeItemId paths = cameraTree->AddRoot("Camera Paths");
		const wxTreeItemId path = cameraTree->AppendItem(paths, "Intro");
		cameraTree->AppendItem(path, "Node 1");
		cameraTree->ExpandAll();
		timeline = new CKeyframeTimeline(this, wxID_ANY, wxPoint(160, 210), wxSize(150, 100));
		Bind(wxEVT_BUTTON, [this](wxCommandEvent& event)
			{
			if (event.GetEventObject() == colourSwatch)
				++swatchClicks; });
	}

	L_MFC_MultiTreeCtrl* multiTree;
	CDragTreeCtrl* dragTree;
	L_MFC_FilterEdit* filterEdit;
	CNumberEdit* numberEdit;
	CImageListBox* history;
	CColorComboBox* combo;
	CTextureSwatch* textureSwatch;
	L_MFC_AngleSlider* dial;
	CColorSwatch* colourSwatch;
	L_MFC_ColorStatic* colourStatic;
	CCameraPathTree* cameraTree;
	CKeyframeTimeline* timeline;
	int swatchClicks = 0;
};

// An action that changes nothing, for the History list.
class NamedEntry final : public CHistoryEntry
{
public:
	NamedEntry(const char* name, int32_t category)
	{
		SetName(L_String(name));
		SetCategory(category);
	}
	bool Do() override { return true; }
	bool Undo() override { return true; }
};

int ColourDistance(const wxColour& shown, const wxColour& colour)
{
	return std::abs(shown.Red() - colour.Red()) + std::abs(shown.Green() - colour.Green()) + std::abs(shown.Blue() - colour.Blue());
}

int ColourDistance(const wxImage& image, int x, int y, const wxColour& colour)
{
	return ColourDistance(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), colour);
}

// The mean colour of the middle half of an image, across and down.
wxColour MiddleMean(const wxImage& image)
{
	const int left = image.GetWidth() / 4, top = image.GetHeight() / 4;
	const int right = std::max(left + 1, image.GetWidth() - left), bottom = std::max(top + 1, image.GetHeight() - top);
	long sums[3] = {};
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
		{
			sums[0] += image.GetRed(x, y);
			sums[1] += image.GetGreen(x, y);
			sums[2] += image.GetBlue(x, y);
		}
	const long count = long(right - left) * (bottom - top);
	return wxColour(uint8_t(sums[0] / count), uint8_t(sums[1] / count), uint8_t(sums[2] / count));
}

// Counts the pointer's button releases the program has handled, so that a test waits for a
// click to arrive rather than for a time.
class ReleasesSeen final : public wxEventFilter
{
public:
	int FilterEvent(wxEvent& event) override
	{
		const wxEventType type = event.GetEventType();
		if (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP)
			++count;
		return Event_Skip;
	}

	int count = 0;
};

class ControlsGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		ASSERT_TRUE(m_rig.Start());
		wxEvtHandler::AddFilter(&m_releases);
		m_filtering = true;
	}

	void TearDown() override
	{
		// Gone from the screen before the next test's dialog takes its place.
		if (m_dialog != nullptr)
		{
			m_dialog->Hide();
			m_dialog->Destroy();
			m_rig.WaitUntil([this]
				{ return !wxTheApp->IsScheduledForDestruction(m_dialog); });
		}
		m_rig.Pump();
		if (m_filtering)
			wxEvtHandler::RemoveFilter(&m_releases);
	}

	ControlsDialog& Dialog()
	{
		if (m_dialog == nullptr)
		{
			m_dialog = new ControlsDialog(&m_rig.Frame());
			m_dialog->Show();
			m_dialog->Raise();
			m_rig.WaitUntil([this]
				{ return m_dialog->IsShownOnScreen() && m_dialog->multiTree->GetScreenRect().width > 0; });
		}
		return *m_dialog;
	}

	// Input at a point of a window, in its client pixels.
	void MoveTo(wxWindow* window, const wxPoint& point)
	{
		wxUIActionSimulator simulator;
		const wxPoint screen = window->ClientToScreen(point);
		simulator.MouseMove(screen.x, screen.y);
		m_rig.WaitUntil([&]
			{ return wxGetMousePosition() == screen; },
			std::chrono::seconds(20));
		Settle();
	}
	void Click(wxWindow* window, const wxPoint& point, int modifiers = 0, int button = wxMOUSE_BTN_LEFT)
	{
		wxUIActionSimulator simulator;
		MoveTo(window, point);
		if ((modifiers & wxMOD_CONTROL) != 0)
			m_rig.HoldKey(WXK_CONTROL, true);
		if ((modifiers & wxMOD_SHIFT) != 0)
			m_rig.HoldKey(WXK_SHIFT, true);
		const int released = m_releases.count;
		simulator.MouseClick(button);
		// A right click opens a menu that takes the release itself.
		if (button != wxMOUSE_BTN_RIGHT)
			m_rig.WaitUntil([&]
				{ return m_releases.count != released; },
				std::chrono::seconds(20));
		Settle();
		if ((modifiers & wxMOD_SHIFT) != 0)
			m_rig.HoldKey(WXK_SHIFT, false);
		if ((modifiers & wxMOD_CONTROL) != 0)
			m_rig.HoldKey(WXK_CONTROL, false);
	}
	// The server delivers input in its own time; a few turns of the loop let it arrive.
	void Settle()
	{
		for (int i = 0; i < 10; ++i)
		{
			m_rig.Pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
	}

	wxTreeItemId Find(wxTreeCtrl* tree, const std::string& text)
	{
		std::vector<wxTreeItemId> pending{tree->GetRootItem()};
		while (!pending.empty())
		{
			const wxTreeItemId item = pending.back();
			pending.pop_back();
			if (tree->GetItemText(item).utf8_string() == text)
				return item;
			wxTreeItemIdValue cookie;
			for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
				pending.push_back(child);
		}
		return wxTreeItemId();
	}
	wxPoint LabelCentre(wxTreeCtrl* tree, const std::string& text)
	{
		wxRect rect;
		tree->GetBoundingRect(Find(tree, text), rect, true);
		return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
	}
	// The model's selection and the toolkit's, which must agree.
	Texts ModelSelection()
	{
		L_MFC_MultiTreeCtrl* tree = Dialog().multiTree;
		Texts texts;
		for (wxTreeItemId item = tree->GetFirstSelectedItem(); item.IsOk(); item = tree->GetNextSelectedItem(item))
			texts.push_back(tree->GetItemText(item).utf8_string());
		return texts;
	}
	Texts ToolkitSelection()
	{
		L_MFC_MultiTreeCtrl* tree = Dialog().multiTree;
		Texts texts;
		for (const char* text : {"Units", "Archer", "Knight", "Mage", "Buildings", "Tower", "Wall"})
			if (tree->IsSelected(Find(tree, text)))
				texts.push_back(text);
		return texts;
	}

	void SetClipboard(const char* text)
	{
		ASSERT_TRUE(wxTheClipboard->Open());
		wxTheClipboard->SetData(new wxTextDataObject(text));
		wxTheClipboard->Close();
	}
	// Right click, then the menu's Paste by its mnemonic, as a user picks it. The key waits for
	// the menu: typed into the box itself it would be refused, and a paste that never happened
	// would pass for one the box refused.
	void PasteByContextMenu(wxTextCtrl* box)
	{
		Click(box, wxPoint(10, box->GetClientSize().y / 2), 0, wxMOUSE_BTN_RIGHT);
		ASSERT_TRUE(m_rig.WaitUntil([]
			{ return IsToolkitMenuShown(); }))
			<< "the context menu opened";
		m_rig.Type('P');
		ASSERT_TRUE(m_rig.WaitUntil([]
			{ return !IsToolkitMenuShown(); }))
			<< "the menu took the key and closed";
		Settle();
	}

	// What the window shows once it shows what looks wanted: the window system paints in
	// its own time, and a window nobody pointed at yet may wait for the pointer.
	wxImage CaptureWhen(wxWindow* window, const std::function<bool(const wxImage&)>& wanted)
	{
		window->Refresh();
		MoveTo(window, wxPoint(1, 1));
		wxImage shown;
		m_rig.WaitUntil(
			[&]
			{
				shown = CaptureScreenRect(window->GetScreenRect());
				return wanted(shown);
			},
			std::chrono::seconds(20));
		return shown;
	}

	EditorGuiRig m_rig;
	ControlsDialog* m_dialog = nullptr;
	ReleasesSeen m_releases;
	bool m_filtering = false;
};

}

TEST_F(ControlsGuiTest, ClicksAndABandSelectWhatTheModelSays)
{
	L_MFC_MultiTreeCtrl* tree = Dialog().multiTree;
	Click(tree, LabelCentre(tree, "Archer"));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ModelSelection() == Texts{"Archer"}; }));
	Click(tree, LabelCentre(tree, "Mage"), wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ModelSelection() == (Texts{"Archer", "Mage"}); }));
	// Shift from the caret (Mage), clearing the rest.
	Click(tree, LabelCentre(tree, "Tower"), wxMOD_SHIFT);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ModelSelection() == (Texts{"Mage", "Buildings", "Tower"}); }));
	EXPECT_EQ(ToolkitSelection(), ModelSelection());

	// A band from beside Knight down to Buildings' row selects the rows it covers.
	const int right = tree->GetClientSize().x - 6;
	const wxPoint start(right, LabelCentre(tree, "Knight").y);
	const wxPoint end(right - 20, LabelCentre(tree, "Buildings").y);
	wxUIActionSimulator simulator;
	MoveTo(tree, start);
	simulator.MouseDown();
	Settle();
	for (int step = 1; step <= 4; ++step)
		MoveTo(tree, start + (end - start) * step / 4);
	simulator.MouseUp();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ModelSelection() == (Texts{"Knight", "Mage", "Buildings"}); }));
	EXPECT_EQ(ToolkitSelection(), ModelSelection());
	EXPECT_FALSE(tree->GetModel().IsTracking());
	EXPECT_FALSE(tree->HasCapture());
}

TEST_F(ControlsGuiTest, TypedAndPastedTextIsFiltered)
{
	L_MFC_FilterEdit* filter = Dialog().filterEdit;
	m_rig.Focus(filter);
	for (int key : {'1', '-', 'x', '2'})
		m_rig.Type(key);
	m_rig.Type(WXK_HOME);
	m_rig.Type('-');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return filter->GetValue() == "-12"; }));
	EXPECT_FLOAT_EQ(filter->GetFloat(), -12.0f);

	// "1a" pasted from the context menu goes into neither box; "3.5" goes into the float box.
	CNumberEdit* number = Dialog().numberEdit;
	number->ChangeValue("5");
	SetClipboard("1a");
	PasteByContextMenu(number);
	PasteByContextMenu(filter);
	SetClipboard("3.5");
	filter->ChangeValue("");
	PasteByContextMenu(filter);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return filter->GetValue() == "3.5"; }));
	EXPECT_EQ(number->GetValue(), "5");
	// Even a number is never pasted into the number box.
	PasteByContextMenu(number);
	EXPECT_EQ(number->GetValue(), "5");

	filter->SetKind(FilterEditModel::KindSigned);
	EXPECT_TRUE(filter->GetValue().empty());
	EXPECT_FALSE(filter->HasText());
}

TEST_F(ControlsGuiTest, ADragRegroupsALeaf)
{
	CDragTreeCtrl* tree = Dialog().dragTree;
	int moves = 0;
	DragTreeModel::Callbacks callbacks;
	callbacks.moved = [&moves]
	{ ++moves; };
	tree->SetCallbacks(callbacks);
	// The press is timed by the test's clock: the hold below is a step of it, not a wait.
	uint32_t now = 1000;
	tree->SetClock([&now]
		{ return now; });
	wxUIActionSimulator simulator;
	const wxPoint start = LabelCentre(tree, "Meadow");
	const wxPoint end = LabelCentre(tree, "Cliff");
	MoveTo(tree, start);
	simulator.MouseDown();
	// The press has arrived once it selected the item; from then on it is held long enough
	// to be a drag, not a click.
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return tree->GetSelection() == Find(tree, "Meadow"); }));
	now += DragTreeModel::ClickMs + 40;
	for (int step = 1; step <= 8; ++step)
		MoveTo(tree, start + (end - start) * step / 8);
	simulator.MouseUp();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return moves == 1; }));
	const wxTreeItemId rock = Find(tree, "Rock");
	wxTreeItemIdValue cookie;
	const wxTreeItemId first = tree->GetFirstChild(rock, cookie);
	ASSERT_TRUE(first.IsOk());
	EXPECT_EQ(tree->GetItemText(first), "Meadow");
	const ItemNote* note = dynamic_cast<ItemNote*>(tree->GetItemData(first));
	ASSERT_NE(note, nullptr);
	EXPECT_EQ(note->text, "meadow data");
	EXPECT_EQ(tree->GetChildrenCount(Find(tree, "Grass")), 1u);
	EXPECT_EQ(tree->GetSelection(), first);
}

TEST_F(ControlsGuiTest, AHistoryListsRedoLinesReadGrey)
{
	CUndoHistory history;
	history.ResetHistory(false);
	history.AddHistoryEntry(new NamedEntry("Paint Height", 2), false);
	history.AddHistoryEntry(new NamedEntry("Smooth Terrain", 3), false);
	history.OnEditUndo();
	CHistoryListModel lines;
	lines.Refresh(&history);
	CImageListBox* list = Dialog().history;
	list->SetLines(&lines);
	list->Refill();
	const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
	const wxRect redo = list->GetItemRect(2);
	const wxImage shown = CaptureWhen(list, [&](const wxImage& image)
		{ return ColourDistance(image, redo.x + 2, redo.y + redo.height / 2, face) <= 6; });

	// The darkest pixel of each line against its fill: the text's colour.
	struct Line
	{
		size_t index;
		wxSystemColour fill;
		wxSystemColour text;
	};
	const Line expected[] = {
		{0, wxSYS_COLOUR_BTNHIGHLIGHT, wxSYS_COLOUR_BTNTEXT}, // "Start History", applied
		{1, wxSYS_COLOUR_HIGHLIGHT, wxSYS_COLOUR_HIGHLIGHTTEXT}, // current
		{2, wxSYS_COLOUR_BTNFACE, wxSYS_COLOUR_GRAYTEXT}, // could be redone
	};
	for (const Line& line : expected)
	{
		const wxRect rect = list->GetItemRect(line.index);
		ASSERT_GT(rect.height, 2) << line.index;
		const wxColour fill = wxSystemSettings::GetColour(line.fill);
		EXPECT_LE(ColourDistance(shown, rect.x + 2, rect.y + rect.height / 2, fill), 6) << line.index;
		int farthest = 0, fx = 0, fy = 0;
		for (int y = rect.y + 2; y < rect.GetBottom() - 1; ++y)
			for (int x = rect.x + 2; x < rect.GetRight() - 1; ++x)
				if (const int distance = ColourDistance(shown, x, y, fill); distance > farthest)
				{
					farthest = distance;
					fx = x;
					fy = y;
				}
		EXPECT_LE(ColourDistance(shown, fx, fy, wxSystemSettings::GetColour(line.text)), 60) << line.index;
	}
	// The lines go with this test; the list must not paint them afterwards.
	list->SetLines(nullptr);
	list->Refill();
}

TEST_F(ControlsGuiTest, ASwatchShowsItsTexturesColourAndPicksItForPainting)
{
	// The sample content's Grassland set as the document's: Sand is A.
	ASSERT_TRUE(m_rig.Document().LoadTileSet(L_String("Grassland")));
	const CTileType* found = m_rig.Document().GetTileSet()->FindTileType(CTileType::PrimaryKey('A'));
	ASSERT_NE(found, nullptr);
	const CTileType& entry = *found;

	CTextureSwatch* swatch = Dialog().textureSwatch;
	int clicks = 0;
	swatch->SetDocument(&m_rig.Document());
	swatch->SetClickCallback([&clicks]
		{ ++clicks; });
	swatch->SetTexture(&entry);
	EXPECT_EQ(std::string(swatch->GetModel().GetFileName().GetNarrow()), "grassland_aaaa_00.dds");
	ASSERT_NE(swatch->GetModel().GetTextureHandle(), nullptr);
	TextureImage pixels;
	ASSERT_TRUE(swatch->GetModel().ReadImage(pixels));
	// The swatch shows the texture scaled to its size: the middle half of each, both ways, has
	// the same colour on average (the sample's tiles have a grain, so single pixels differ).
	wxImage texture(int(pixels.width), int(pixels.height));
	for (uint32_t n = 0; n < pixels.pixels.size(); ++n)
		texture.SetRGB(int(n % pixels.width), int(n / pixels.width), uint8_t(pixels.pixels[n] >> 16), uint8_t(pixels.pixels[n] >> 8), uint8_t(pixels.pixels[n]));
	const wxColour tileA = MiddleMean(texture);
	const wxImage shown = CaptureWhen(swatch, [&](const wxImage& image)
		{ return ColourDistance(MiddleMean(image), tileA) <= 12; });
	const wxColour middle = MiddleMean(shown);
	EXPECT_LE(ColourDistance(middle, tileA), 12) << int(middle.Red()) << "," << int(middle.Green()) << "," << int(middle.Blue()) << " for "
												 << int(tileA.Red()) << "," << int(tileA.Green()) << "," << int(tileA.Blue());

	m_rig.Document().SetTerrainSubTool(1);
	Click(swatch, wxPoint(23, 23));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return clicks == 1 && m_rig.Document().GetPaintTextureEntry() == &entry; }));
	EXPECT_EQ(m_rig.Document().GetTerrainSubTool(), 128);
	EXPECT_EQ(m_rig.Document().GetPaintTexture(), 'A');
	EXPECT_EQ(m_rig.Document().GetPaintTextureEntry(), &entry);
	swatch->SetTexture(nullptr);
	m_rig.Document().ReleaseTileSet();
	EXPECT_EQ(m_rig.Document().GetPaintTextureEntry(), nullptr);
}

TEST_F(ControlsGuiTest, TheDialFollowsTheMouseAndACancelledChooserKeepsTheColour)
{
	L_MFC_AngleSlider* dial = Dialog().dial;
	int changes = 0;
	dial->SetChangeCallback([&changes](L_MFC_AngleSlider&)
		{ ++changes; });
	Click(dial, wxPoint(60, 32)); // right of the centre (32, 32)
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return changes >= 2; }));
	EXPECT_EQ(dial->GetValue(), 90);
	m_rig.Type(WXK_PAGEUP);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dial->GetValue() == 80; }));
	EXPECT_EQ(changes, 2);

	CColorSwatch* swatch = Dialog().colourSwatch;
	m_rig.AnswerNextDialog(wxID_CANCEL);
	Click(swatch, wxPoint(10, 10));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Dialog().swatchClicks == 1; }));
	EXPECT_EQ(m_rig.DialogsSeen().size(), 1u);
	EXPECT_EQ(swatch->GetColor(), 0x00204080u);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(ControlsGuiTest, ADoubleClickOnTheSplitterFitsThePanelColumn)
{
	CFixedSplitterWnd* splitter = m_rig.Frame().GetSplitter();
	wxWindow* panel = m_rig.Frame().GetPanel();
	ASSERT_EQ(splitter->GetSashPosition(), CMainFrame::PanelColumnWidth);
	const int fitted = panel->GetSizer()->GetMinSize().x;
	ASSERT_LT(fitted, CMainFrame::PanelColumnWidth - 20);

	wxUIActionSimulator simulator;
	const wxPoint bar = splitter->ClientToScreen(wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, splitter->GetClientSize().y / 2));
	simulator.MouseMove(bar.x, bar.y);
	Settle();
	simulator.MouseDblClick();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return splitter->GetSashPosition() != CMainFrame::PanelColumnWidth; }));
	EXPECT_EQ(splitter->GetSashPosition(), fitted);
	for (wxWindow* control : panel->GetChildren())
		EXPECT_LE(control->GetRect().GetRight() + 2, splitter->GetSashPosition());
}

TEST_F(ControlsGuiTest, ADraggedSplitterBarIsTheColumnsWidthFromThenOn)
{
	CFixedSplitterWnd* splitter = m_rig.Frame().GetSplitter();
	ASSERT_EQ(splitter->GetSashPosition(), CMainFrame::PanelColumnWidth);
	// The bar dragged 60 pixels to the right, the column following the pointer.
	wxUIActionSimulator simulator;
	const wxPoint bar = splitter->ClientToScreen(wxPoint(splitter->GetSashPosition() + splitter->GetSashSize() / 2, splitter->GetClientSize().y / 2));
	simulator.MouseMove(bar.x, bar.y);
	Settle();
	simulator.MouseDown();
	Settle();
	for (int step = 1; step <= 6; ++step)
	{
		simulator.MouseMove(bar.x + step * 10, bar.y);
		Settle();
	}
	simulator.MouseUp();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return splitter->GetSashPosition() >= CMainFrame::PanelColumnWidth + 50; }));
	const int dragged = splitter->GetSashPosition();
	EXPECT_LE(dragged, CMainFrame::PanelColumnWidth + 70);
	// Laid out at a smaller size and at its size again, the column keeps the dragged width.
	const wxSize full = splitter->GetSize();
	splitter->SetSize(wxSize(dragged / 2, full.y));
	splitter->SetSize(full);
	EXPECT_EQ(splitter->GetSashPosition(), dragged);
	EXPECT_EQ(splitter->GetWindow1()->GetSize().x, dragged);
}

TEST_F(ControlsGuiTest, TheCameraPathTreeShowsAPopupPerKindAndCallsItsOwnerOnADoubleClick)
{
	CCameraPathTree* tree = Dialog().cameraTree;
	const wxTreeItemId root = tree->GetRootItem();
	const wxTreeItemId path = Find(tree, "Intro");
	const wxTreeItemId node = Find(tree, "Node 1");
	EXPECT_EQ(tree->PopupFor(root), nullptr);
	ASSERT_NE(tree->PopupFor(path), nullptr);
	EXPECT_NE(tree->PopupFor(path)->FindItem(WxIdOfCommand(CommandPreviewPath)), nullptr);
	ASSERT_NE(tree->PopupFor(node), nullptr);
	EXPECT_NE(tree->PopupFor(node)->FindItem(WxIdOfCommand(CommandMoveNodeToCamera)), nullptr);
	EXPECT_FALSE(tree->RowAt(wxPoint(10, tree->GetClientSize().y - 2)).IsOk());

	// With a callback set, a double click on a path selects it and leaves it open.
	std::vector<wxTreeItemId> doubleClicked;
	tree->SetDoubleClickCallback([&doubleClicked](const wxTreeItemId& item)
		{ doubleClicked.push_back(item); });
	MoveTo(tree, LabelCentre(tree, "Intro"));
	wxUIActionSimulator simulator;
	simulator.MouseDblClick();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return doubleClicked.size() == 1; }));
	EXPECT_EQ(doubleClicked[0], path);
	EXPECT_EQ(tree->GetSelection(), path);
	Settle();
	EXPECT_TRUE(tree->IsExpanded(path));
}

// The editor's timers may leave the toolkit no idle pass for as long as the designer works, so a
// tree must not leave the rows it was given to one.
TEST_F(ControlsGuiTest, RowsAddedToATreeAreLaidOutWithoutAnIdlePass)
{
	CCameraPathTree* tree = Dialog().cameraTree;
	Settle();
	ASSERT_FALSE(TreeRowsPending(*tree));
	const wxTreeItemId added = tree->AppendItem(tree->GetRootItem(), "Outro");
	EXPECT_TRUE(TreeRowsPending(*tree)) << "the toolkit's tree waits for its idle pass";
	ShowTreeRowsNow(*tree);
	EXPECT_FALSE(TreeRowsPending(*tree));
	wxRect above, row;
	ASSERT_TRUE(tree->GetBoundingRect(Find(tree, "Intro"), above, true));
	ASSERT_TRUE(tree->GetBoundingRect(added, row, true));
	EXPECT_GT(row.y, above.y) << "the new row has its place below the others";
}

TEST_F(ControlsGuiTest, TheTimelineTakesAKeyWhereItIsClicked)
{
	CKeyframeTimeline* timeline = Dialog().timeline;
	L_HermiteSpline& curve = timeline->GetCurve();
	curve.InsertKey(L_Vector(0.0f, 0.0f, 0.0f), 0);
	curve.InsertKey(L_Vector(1.0f, 1.0f, 0.0f), 1);
	curve.ComputeTangents(false);
	const wxSize size = timeline->GetClientSize();
	Click(timeline, wxPoint(size.x / 2, size.y / 4));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return curve.GetKeyCount() == 3; }));
	const L_SplineKey* inserted = curve.FindKey(1);
	ASSERT_NE(inserted, nullptr);
	EXPECT_NEAR(inserted->position.x, 0.5f, 0.02f);
	EXPECT_NEAR(inserted->position.y, 0.75f, 0.02f);
	// A Shift-click on it takes it away again.
	Click(timeline, wxPoint(size.x / 2 + 3, size.y / 2), wxMOD_SHIFT);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return curve.GetKeyCount() == 2; }));
}
