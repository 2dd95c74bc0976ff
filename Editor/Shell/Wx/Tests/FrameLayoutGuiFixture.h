// The frame started with no saved settings, as on a first start, on a screen of a given size, with
// or without a window manager; what the floating windows and the toolkit make of it.
#pragma once

#include "CBrushDialog.h"
#include "CFixedSplitterWnd.h"
#include "CMainFrame.h"
#include "CMainToolBar.h"
#include "CMiniMapWindow.h"
#include "CPreviewWindow.h"
#include "CRasterView.h"
#include "CStatusBar.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "FramePlacement.h"
#include "ShellCommands.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

// What the process writes on its standard error while it lives, the toolkit's warnings included.
class StandardErrorCapture
{
public:
	StandardErrorCapture()
	{
		std::fflush(stderr);
		char path[] = "/tmp/FrameLayoutGuiTest.XXXXXX";
		m_file = mkstemp(path);
		if (m_file >= 0)
			unlink(path);
		m_saved = dup(STDERR_FILENO);
		if (m_file >= 0 && m_saved >= 0)
			dup2(m_file, STDERR_FILENO);
	}
	~StandardErrorCapture() { Stop(); }
	StandardErrorCapture(const StandardErrorCapture&) = delete;
	StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

	// Everything written since the capture began; standard error is the test's again.
	std::string Stop()
	{
		std::string written;
		std::fflush(stderr);
		if (m_saved >= 0)
		{
			dup2(m_saved, STDERR_FILENO);
			close(m_saved);
			m_saved = -1;
		}
		if (m_file >= 0)
		{
			lseek(m_file, 0, SEEK_SET);
			char buffer[4096];
			ssize_t got = 0;
			while ((got = read(m_file, buffer, sizeof buffer)) > 0)
				written.append(buffer, size_t(got));
			close(m_file);
			m_file = -1;
		}
		return written;
	}

private:
	int m_file = -1;
	int m_saved = -1;
};

class FrameLayoutGuiFixture : public testing::Test
{
protected:
	// The screen is the test program's: one size for all its tests.
	FrameLayoutGuiFixture(int screenWidth, int screenHeight, bool windowManager)
		: m_screen(screenWidth, screenHeight),
		  m_windowManager(windowManager)
	{
	}

	void SetUp() override
	{
		if (!EditorGuiRig::UseScreen(m_screen.x, m_screen.y))
			GTEST_SKIP() << "the process's X server runs at another size";
		m_rig = std::make_unique<EditorGuiRig>();
		if (!m_rig->HasDisplay())
			GTEST_SKIP() << "no X server";
		if (m_windowManager && !EditorGuiRig::StartWindowManager())
			GTEST_SKIP() << "no window manager (openbox) to run";
		RegisterEditorTools();
	}

	// The editor started on the sample level, until its frame stands at its first size with its
	// panes laid out (under a window manager some time after the view started); the standard
	// error it wrote meanwhile kept.
	void Start()
	{
		StandardErrorCapture capture;
		const bool started = m_rig->Start("Sample.wor");
		const bool laidOut = started && m_rig->WaitUntil([&]
											{ return LaidOutAt(wxSize(CMainFrame::FirstFrameWidth, CMainFrame::FirstFrameHeight)); },
											std::chrono::seconds(20));
		m_rig->Pump();
		m_written += capture.Stop();
		ASSERT_TRUE(started);
		// A server the process did not start itself (the environment's) may have another size.
		ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), m_screen);
		ASSERT_TRUE(laidOut) << "not laid out at the first size: " << LayoutOf();
	}

	// The floating windows shown on a first start (the settings' defaults show these three).
	struct FloatingWindow
	{
		const char* name;
		wxWindow* window;
		Corner corner;
		bool ofTheFrame; // in that corner of the frame's client area, not of the view
	};
	std::vector<FloatingWindow> FloatingWindows()
	{
		CMainFrame& frame = m_rig->Frame();
		return {{"the minimap", frame.GetMiniMapWindow(), Corner::BottomLeft, false},
			{"the Brushes window", frame.GetBrushDialog(), Corner::TopRight, false}, {"the preview", frame.GetPreviewWindow(), Corner::BottomRight, true}};
	}

	// Each floating window on the screen, at the view's edges (the preview in the frame's corner),
	// clear of the middle where the designer works.
	void ExpectWindowsAtTheViewsEdges()
	{
		for (const FloatingWindow& each : FloatingWindows())
			ExpectAtTheViewsEdges(each);
	}

	void ExpectAtTheViewsEdges(const FloatingWindow& each)
	{
		CMainFrame& frame = m_rig->Frame();
		const wxRect screen = wxDisplay(0u).GetGeometry();
		const bool right = each.corner == Corner::TopRight || each.corner == Corner::BottomRight;
		const bool bottom = each.corner == Corner::BottomLeft || each.corner == Corner::BottomRight;
		ASSERT_NE(each.window, nullptr) << each.name;
		ASSERT_TRUE(m_rig->WaitUntil([&]
			{ return IsMapped(*each.window); }))
			<< each.name;
		// The window's corner at that corner of the view or of the frame's client area, or of the
		// screen where they reach past it. The window system tells where the frame and the window
		// went some time after they went there: they are looked at until the window stands there.
		wxRect view;
		wxRect rect;
		wxPoint corner;
		m_rig->WaitUntil(
			[&]
			{
				view = frame.GetView()->GetScreenRect();
				const wxRect within = each.ofTheFrame ? wxRect(frame.ClientToScreen(wxPoint(0, 0)), frame.GetClientSize()) : view;
				corner = wxPoint(right ? std::min(within.GetRight(), screen.GetRight()) : std::max(within.GetLeft(), screen.GetLeft()),
					bottom ? std::min(within.GetBottom(), screen.GetBottom()) : std::max(within.GetTop(), screen.GetTop()));
				rect = each.window->GetScreenRect();
				return wxPoint(right ? rect.GetRight() : rect.GetLeft(), bottom ? rect.GetBottom() : rect.GetTop()) == corner;
			},
			std::chrono::seconds(20));
		// The view's middle line down: a window at its edges leaves it, and the middle where the
		// designer works, free.
		const wxRect down(view.x + view.width / 2, view.y, 1, view.height);
		std::ostringstream where;
		where << each.name << " at " << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "; the view at " << view.x << ", "
			  << view.y << ", " << view.width << " x " << view.height << "; the frame at " << frame.GetPosition().x << ", " << frame.GetPosition().y;
		EXPECT_TRUE(screen.Contains(rect)) << where.str();
		EXPECT_FALSE(rect.Intersects(down)) << where.str();
		EXPECT_EQ(wxPoint(right ? rect.GetRight() : rect.GetLeft(), bottom ? rect.GetBottom() : rect.GetTop()), corner) << where.str();
	}

	// Whether the frame stands at that size with its panes laid out in it: the status bar across
	// its client area, the work area (the tool panel's column and the view) inside it down to the
	// status bar, and the column as tall as the work area.
	bool LaidOutAt(const wxSize& size)
	{
		CMainFrame& frame = m_rig->Frame();
		const wxSize client = frame.GetClientSize();
		const wxRect work = frame.GetSplitter()->GetRect();
		return frame.GetSize() == size && frame.GetStatusBar()->GetSize().x == client.x && wxRect(client).Contains(work) &&
			work.GetBottom() >= client.y - WorkAreaBorder && frame.GetSplitter()->GetWindow1()->GetSize().y == frame.GetSplitter()->GetClientSize().y;
	}

	// The frame's layout in numbers, for a failure's message.
	std::string LayoutOf()
	{
		CMainFrame& frame = m_rig->Frame();
		const wxRect work = frame.GetSplitter()->GetRect();
		std::ostringstream text;
		text << "the frame at " << frame.GetSize().x << " x " << frame.GetSize().y << ", its client area " << frame.GetClientSize().x << " x "
			 << frame.GetClientSize().y << ", the status bar " << frame.GetStatusBar()->GetSize().x << " wide, the work area at " << work.x << ", "
			 << work.y << ", " << work.width << " x " << work.height << ", the column " << frame.GetSplitter()->GetWindow1()->GetSize().y << " tall";
		return text.str();
	}

	// The frame made as small as it goes, drawn there, and given its size back: what the process
	// wrote on its standard error meanwhile. Fails the test when the frame and its panes never
	// reach either size. It is asked for a pixel, and for 60 x 60 and 300 x 200, through the window
	// system, as another program sizes it: with no window manager to keep to the frame's smallest
	// size, the X server makes the window that small and the toolkit hears of it afterwards. (The
	// toolkit's own SetSize keeps to the smallest size before anything reaches the window system.)
	std::string WrittenAtTheSmallestFrame()
	{
		StandardErrorCapture capture;
		CMainFrame& frame = m_rig->Frame();
		const wxSize size = frame.GetSize();
		const wxSize smallest(CMainFrame::SmallestFrameWidth, CMainFrame::SmallestFrameHeight);
		for (const wxSize asked : {wxSize(1, 1), wxSize(60, 60), wxSize(300, 200)})
		{
			EXPECT_TRUE(m_rig->ResizeThroughWindowSystem(frame, asked));
			EXPECT_TRUE(m_rig->WaitUntil([&]
				{ return LaidOutAt(smallest); },
				std::chrono::seconds(20)))
				<< "asked for " << asked.x << " x " << asked.y << ", not at its smallest size: " << LayoutOf();
			for (int i = 0; i < 4; ++i)
			{
				m_rig->Pump();
				m_rig->SettleView();
			}
		}
		frame.SetSize(size);
		EXPECT_TRUE(m_rig->WaitUntil([&]
			{ return LaidOutAt(size); },
			std::chrono::seconds(20)))
			<< "not back at " << size.x << " x " << size.y << ": " << LayoutOf();
		m_rig->Pump();
		m_rig->SettleView();
		return capture.Stop();
	}

	// The last control of a window's form: of the controls shown in it, the one reaching lowest.
	// A group's box is a frame around controls, not one (and the toolkit reports its place on the
	// screen a label's height too low).
	static wxWindow* LastControlOf(wxWindow& form)
	{
		wxWindow* last = nullptr;
		for (wxWindow* child : form.GetChildren())
		{
			if (!child->IsShown() || child->IsTopLevel())
				continue;
			wxWindow* below = LastControlOf(*child);
			for (wxWindow* each : {dynamic_cast<wxStaticBox*>(child) != nullptr ? nullptr : child, below})
				if (each != nullptr && (last == nullptr || each->GetScreenRect().GetBottom() > last->GetScreenRect().GetBottom()))
					last = each;
		}
		return last;
	}

	// A tool's panel shown with its key (F1 to F8), as the designer switches tools.
	void ShowToolWithItsKey(uint32_t tool)
	{
		ASSERT_TRUE(m_rig->FocusView());
		m_rig->Type(WXK_F1 + int(tool));
		ASSERT_TRUE(m_rig->WaitUntil([&]
			{ return uint32_t(m_rig->Document().GetToolMode()) == ToolModes[tool].modeBit; }))
			<< ToolModes[tool].tip;
		m_rig->Pump();
		m_rig->SettleView();
	}

	// Each tool's panel shown with its key and rolled with the wheel over the form until its last
	// control is in the column's sight at its own height (every notch that leaves it out of sight
	// must move the form); then the frame made as small as it goes and given its size back, which
	// must print nothing.
	void ExpectEveryToolPanelScrollsToItsLastControl()
	{
		CMainFrame& frame = m_rig->Frame();
		for (uint32_t tool = 0; tool < ToolModeCount; ++tool)
		{
			const char* const name = ToolModes[tool].tip;
			ASSERT_NO_FATAL_FAILURE(ShowToolWithItsKey(tool));
			wxWindow* last = LastControlOf(*frame.GetPanel());
			ASSERT_NE(last, nullptr) << name;
			const wxWindow& column = *frame.GetSplitter()->GetWindow1();
			const wxRect visible(column.ClientToScreen(wxPoint(0, 0)), column.GetClientSize());
			EXPECT_TRUE(m_rig->WheelIntoView(*last))
				<< name << ": its last control, " << last->GetClassInfo()->GetClassName() << " \"" << last->GetLabel() << "\", at "
				<< last->GetScreenRect().x << ", " << last->GetScreenRect().y << ", " << last->GetScreenRect().width << " x "
				<< last->GetScreenRect().height << " (at least " << last->GetEffectiveMinSize().y << " tall); the column's visible area at "
				<< visible.x << ", " << visible.y << ", " << visible.width << " x " << visible.height;
			EXPECT_EQ(WrittenAtTheSmallestFrame(), "") << name;
		}
	}

	// The panel shown at the start, then each tool's panel shown with its key: its column shows
	// no sideways bar, every control it shows ends inside the column's client area, and every
	// label is as wide as its text (a label squeezed by its sizer is cut though its window stays
	// inside).
	void ExpectEveryToolPanelFitsItsColumn()
	{
		ExpectPanelFitsItsColumn("the panel shown at the start");
		for (uint32_t tool = 0; tool < ToolModeCount; ++tool)
		{
			ASSERT_NO_FATAL_FAILURE(ShowToolWithItsKey(tool));
			ExpectPanelFitsItsColumn(ToolModes[tool].tip);
		}
	}

	void ExpectPanelFitsItsColumn(const char* name)
	{
		CMainFrame& frame = m_rig->Frame();
		wxWindow& column = *frame.GetSplitter()->GetWindow1();
		wxWindow& form = *frame.GetPanel();
		const wxRect client(column.ClientToScreen(wxPoint(0, 0)), column.GetClientSize());
		EXPECT_LE(column.GetScrollRange(wxHORIZONTAL), column.GetScrollThumb(wxHORIZONTAL))
			<< name << ": a sideways bar under a form " << form.GetSize().x << " wide (at least " << form.GetBestSize().x << ") in a column "
			<< column.GetSize().x << " wide, its client area " << client.width;
		// The form may stand taller than the column: only the sides count.
		const wxRect across(client.x, client.y - form.GetSize().y, client.width, client.height + 2 * form.GetSize().y);
		std::vector<std::string> out;
		std::vector<std::string> cut;
		CollectControlsOutside(form, across, out);
		CollectCutLabels(form, cut);
		EXPECT_TRUE(out.empty()) << name << ": " << out.size() << " controls past the column's sides, the first " << out.front();
		EXPECT_TRUE(cut.empty()) << name << ": " << cut.size() << " labels cut, the first " << cut.front();
	}

	// The shown labels under a window narrower than their text: static texts (each line of a
	// wrapped one) and the texts of check boxes and buttons, which the toolkit's best size holds.
	static void CollectCutLabels(wxWindow& window, std::vector<std::string>& cut)
	{
		for (wxWindow* child : window.GetChildren())
		{
			if (!child->IsShown() || child->IsTopLevel())
				continue;
			int needed = 0;
			if (dynamic_cast<wxStaticText*>(child) != nullptr)
			{
				for (const wxString& line : wxSplit(child->GetLabel(), '\n', '\0'))
					needed = std::max(needed, child->GetTextExtent(line).x);
			}
			else if ((dynamic_cast<wxCheckBox*>(child) != nullptr || dynamic_cast<wxAnyButton*>(child) != nullptr) && !child->GetLabel().empty())
				needed = child->GetBestSize().x;
			if (child->GetSize().x < needed)
				cut.push_back(wxString::Format("%s \"%s\" %d wide for a text %d wide", child->GetClassInfo()->GetClassName(), child->GetLabel(),
					child->GetSize().x, needed)
								  .ToStdString());
			if (auto* tree = dynamic_cast<wxTreeCtrl*>(child))
				CollectCutTopRows(*tree, cut);
			CollectCutLabels(*child, cut);
		}
	}

	// A tree's top rows (the marker types and their counts, the object kinds) are the panel's
	// headings: each shows whole in the tree's client area.
	static void CollectCutTopRows(wxTreeCtrl& tree, std::vector<std::string>& cut)
	{
		const wxTreeItemId root = tree.GetRootItem();
		if (!root.IsOk())
			return;
		std::vector<wxTreeItemId> rows{root};
		if (tree.HasFlag(wxTR_HIDE_ROOT))
		{
			rows.clear();
			wxTreeItemIdValue cookie;
			for (wxTreeItemId item = tree.GetFirstChild(root, cookie); item.IsOk(); item = tree.GetNextChild(root, cookie))
				rows.push_back(item);
		}
		for (const wxTreeItemId& row : rows)
		{
			wxRect text;
			if (tree.GetBoundingRect(row, text, true) && text.GetRight() >= tree.GetClientSize().x)
				cut.push_back(wxString::Format("the row \"%s\" of the tree %s, to %d in %d", tree.GetItemText(row), tree.GetName(), text.GetRight() + 1,
					tree.GetClientSize().x)
								  .ToStdString());
		}
	}

	// The view's left edge in the frame's client area, where the splitter puts it beside the
	// panel's column.
	int ViewsLeftEdge()
	{
		CMainFrame& frame = m_rig->Frame();
		return frame.GetSplitter()->GetPosition().x + static_cast<wxWindow*>(frame.GetView())->GetPosition().x;
	}

	// Each tool's panel shown with its key in a mixed order, the markers' first (its type rows
	// with their counts are the widest of the forms on the sample level) and some twice: the
	// view's left edge stays where it stood at the start.
	void ExpectNoChangeOfToolMovesTheView()
	{
		// The forms measured at start were made and let go without a trace in the world's
		// display: the passability panel shows its layer only once its tool is chosen.
		EXPECT_EQ(m_rig->Document().GetPassabilityShown().userPassability, 0);
		EXPECT_EQ(m_rig->Document().GetPassabilityShown().roadblocks, 0);
		const int start = ViewsLeftEdge();
		for (const uint32_t tool : {6u, 0u, 4u, 7u, 2u, 6u, 5u, 1u, 3u, 0u})
		{
			ASSERT_NO_FATAL_FAILURE(ShowToolWithItsKey(tool));
			EXPECT_EQ(ViewsLeftEdge(), start) << ToolModes[tool].tip;
		}
	}

	// The message pane's text.
	std::string MessageText() { return m_rig->Frame().GetStatusBar()->GetStatusText(MessagePane).utf8_string(); }

	// Whether the message pane shows its text whole.
	bool MessagePaneShowsItsTextWhole()
	{
		wxStatusBar& bar = *m_rig->Frame().GetStatusBar();
		wxRect pane;
		return bar.GetFieldRect(MessagePane, pane) && bar.GetTextExtent(bar.GetStatusText(MessagePane)).x <= pane.width - 2 * CStatusBar::TextMargin;
	}

	// The pointer over a tool-bar button: the message pane reads the button's prompt whole (a
	// tool mode's tip, a sentence for Animate); moved off the tool bar, nothing. A menu opened
	// and an item highlighted by the pointer, then another by a key: the pane reads each item's
	// prompt, and nothing once the menu is closed.
	void ExpectPromptsInTheMessagePane()
	{
		CMainFrame& frame = m_rig->Frame();
		CMainToolBar& tools = *frame.GetMainToolBar();
		// The texts as the designer reads them, not from the tables the frame reads them from.
		const std::pair<int32_t, const char*> buttons[] = {
			{CommandModeLighting, "Edit Lighting (F5)"},
			{CommandAnimateWorld, "Starts or stops the world's animation."},
		};
		for (const auto& [command, text] : buttons)
		{
			const std::string prompt = text;
			const wxRect button = tools.GetToolRect(WxIdOfCommand(command));
			ASSERT_FALSE(button.IsEmpty()) << prompt;
			m_rig->MovePointer(tools, wxPoint(button.x + button.width / 2, button.y + button.height / 2), [&]
				{ return MessageText() == prompt; });
			EXPECT_EQ(MessageText(), prompt);
			EXPECT_TRUE(MessagePaneShowsItsTextWhole()) << prompt;
		}
		const wxSize view = static_cast<wxWindow*>(frame.GetView())->GetClientSize();
		ASSERT_TRUE(m_rig->MoveOverView(view.x / 2, view.y / 2));
		m_rig->WaitUntil([&]
			{ return MessageText().empty(); },
			std::chrono::seconds(20));
		EXPECT_EQ(MessageText(), "") << "with the pointer off the tool bar";

		const std::string open = "Opens an existing level.";
		const std::string made = "Makes a new level.";
		m_rig->PointAtMenuItem("File", "Open...", [&]
			{ return MessageText() == open; });
		EXPECT_EQ(MessageText(), open);
		EXPECT_TRUE(MessagePaneShowsItsTextWhole()) << open;
		// Up from Open is New, the menu's first item.
		wxUIActionSimulator().Char(WXK_UP);
		m_rig->WaitUntil([&]
			{ return MessageText() == made; },
			std::chrono::seconds(20));
		EXPECT_EQ(MessageText(), made);
		ASSERT_TRUE(m_rig->CloseMenu());
		m_rig->WaitUntil([&]
			{ return MessageText().empty(); },
			std::chrono::seconds(20));
		EXPECT_EQ(MessageText(), "") << "with the menu closed";
	}

	// Environment Settings opened from the Map menu: no larger than the frame, and every control
	// it shows inside its window and on the screen, none cut off at an edge.
	void ExpectEnvironmentSettingsFitsTheFrame()
	{
		CMainFrame& frame = m_rig->Frame();
		wxSize size;
		std::vector<std::string> cut;
		bool mapped = false;
		m_rig->DriveNextDialog(
			[&](wxDialog& dialog)
			{
				// Under a window manager the dialog is mapped first and placed afterwards.
				const auto collect = [&]
				{
					cut.clear();
					const wxRect shown = wxRect(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize()).Intersect(wxDisplay(0u).GetGeometry());
					CollectControlsOutside(dialog, shown, cut);
					return IsMapped(dialog) && cut.empty();
				};
				// Cut controls are told below; a dialog never mapped has none to tell.
				m_rig->WaitUntil(collect, std::chrono::seconds(20));
				mapped = IsMapped(dialog);
				size = dialog.GetSize();
				dialog.EndModal(wxID_OK);
			});
		ASSERT_TRUE(m_rig->ChooseFromMenuBar("Map", "Environment Settings...", [&]
			{ return size != wxSize(); }));
		ASSERT_TRUE(mapped) << "Environment Settings never came on the screen";
		EXPECT_LE(size.x, frame.GetSize().x);
		EXPECT_LE(size.y, frame.GetSize().y);
		EXPECT_TRUE(cut.empty()) << cut.size() << " controls cut off, the first " << cut.front();
	}

	// The shown controls under a window that reach out of the area (on the screen). A group's box
	// is left out: the toolkit reports its place a label's height too low.
	static void CollectControlsOutside(wxWindow& window, const wxRect& area, std::vector<std::string>& outside)
	{
		for (wxWindow* child : window.GetChildren())
		{
			if (!child->IsShown() || child->IsTopLevel())
				continue;
			const wxRect rect = child->GetScreenRect();
			if (dynamic_cast<wxStaticBox*>(child) == nullptr && !area.Contains(rect))
				outside.push_back(wxString::Format("%s \"%s\" at %d, %d, %d x %d in %d, %d, %d x %d", child->GetClassInfo()->GetClassName(),
					child->GetLabel(), rect.x, rect.y, rect.width, rect.height, area.x, area.y, area.width, area.height)
									  .ToStdString());
			CollectControlsOutside(*child, area, outside);
		}
	}

	// The pixels the docking manager may leave between the work area and the status bar.
	static constexpr int WorkAreaBorder = 4;

	const wxSize m_screen;
	const bool m_windowManager;
	std::unique_ptr<EditorGuiRig> m_rig;
	std::string m_written;
};
