// The frame on a 1024 x 768 screen, the smallest a designer is expected to use, started with no
// saved settings as on a first start: the floating windows open at the view's edges (the preview
// in the frame's corner), on the screen, and leave the middle of the view to the world; the
// toolkit has nothing to complain of, neither at the start nor when the frame is made as small as
// it goes. The cases run without and with a window manager.
#include "CBrushDialog.h"
#include "CMainFrame.h"
#include "CMiniMapWindow.h"
#include "CPreviewWindow.h"
#include "CRasterView.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;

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

class FrameLayoutGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!EditorGuiRig::UseScreen(ScreenWidth, ScreenHeight))
			GTEST_SKIP() << "the process's X server runs at another size";
		m_rig = std::make_unique<EditorGuiRig>();
		if (!m_rig->HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
	}

	// The editor started on the sample level, the standard error it wrote meanwhile kept.
	void Start()
	{
		StandardErrorCapture capture;
		const bool started = m_rig->Start("Sample.wor");
		m_written += capture.Stop();
		ASSERT_TRUE(started);
		// A server the process did not start itself (the environment's) may have another size.
		ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), wxSize(ScreenWidth, ScreenHeight));
	}

	void ExpectWindowsAtTheViewsEdges()
	{
		CMainFrame& frame = m_rig->Frame();
		const wxRect view = frame.GetView()->GetScreenRect();
		const wxRect screen = wxDisplay(0u).GetGeometry();
		// The bottom-right corner of the frame's client area, or the screen's when the frame
		// reaches past it.
		const wxRect client(frame.ClientToScreen(wxPoint(0, 0)), frame.GetClientSize());
		const wxPoint frameCorner(std::min(client.GetRight(), screen.GetRight()), std::min(client.GetBottom(), screen.GetBottom()));
		// The view's two middle lines, across and down: a window at the view's edges stays within
		// a quarter of it and leaves them, and the middle where the designer works, free.
		const wxRect across(view.x, view.y + view.height / 2, view.width, 1);
		const wxRect down(view.x + view.width / 2, view.y, 1, view.height);
		const struct
		{
			const char* name;
			wxWindow* window;
			bool inFrameCorner; // false: at the view's edges
		} windows[] = {{"the minimap", frame.GetMiniMapWindow(), false}, {"the Brushes window", frame.GetBrushDialog(), false},
			{"the preview", frame.GetPreviewWindow(), true}};
		for (const auto& each : windows)
		{
			ASSERT_NE(each.window, nullptr) << each.name;
			// Shown on a first start: the settings' defaults show all three.
			ASSERT_TRUE(m_rig->WaitUntil([&]
				{ return IsMapped(*each.window); }))
				<< each.name;
			const wxRect rect = each.window->GetScreenRect();
			std::ostringstream where;
			where << each.name << " at " << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "; the view at " << view.x
				  << ", " << view.y << ", " << view.width << " x " << view.height;
			EXPECT_TRUE(screen.Contains(rect)) << where.str();
			EXPECT_FALSE(rect.Intersects(down)) << where.str();
			if (each.inFrameCorner)
				EXPECT_EQ(rect.GetBottomRight(), frameCorner) << where.str();
			else
				EXPECT_FALSE(rect.Intersects(across)) << where.str();
		}
	}

	// The frame made as small as the window system lets it, drawn there, and given its size back:
	// what the process wrote on its standard error meanwhile.
	std::string WrittenAtTheSmallestFrame()
	{
		StandardErrorCapture capture;
		CMainFrame& frame = m_rig->Frame();
		const wxSize size = frame.GetSize();
		frame.SetSize(wxSize(1, 1));
		m_rig->WaitUntil([&]
			{ return frame.GetSize() != size; },
			std::chrono::seconds(20));
		for (int i = 0; i < 4; ++i)
		{
			m_rig->Pump();
			m_rig->SettleView();
		}
		frame.SetSize(size);
		m_rig->WaitUntil([&]
			{ return frame.GetSize() == size; },
			std::chrono::seconds(20));
		m_rig->Pump();
		m_rig->SettleView();
		return capture.Stop();
	}

	std::unique_ptr<EditorGuiRig> m_rig;
	std::string m_written;
};

TEST_F(FrameLayoutGuiTest, OnAFirstStartTheFloatingWindowsOpenAtTheViewsEdges)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectWindowsAtTheViewsEdges();
}

TEST_F(FrameLayoutGuiTest, ACleanStartAndTheSmallestFramePrintNothingOnStandardError)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	EXPECT_EQ(m_written, "");
	EXPECT_EQ(WrittenAtTheSmallestFrame(), "");
}

TEST_F(FrameLayoutGuiTest, AStatusBarWithoutRoomForItsPanesTakesNewTextsQuietly)
{
	// As under a window manager, while the frame waits at a pixel or two for its place and the
	// view already writes the cursor's position: the stretching pane has a negative width.
	ASSERT_NO_FATAL_FAILURE(Start());
	CMainFrame& frame = m_rig->Frame();
	wxStatusBar& bar = *frame.GetStatusBar();
	const wxSize size = bar.GetSize();
	StandardErrorCapture capture;
	bar.SetSize(wxSize(2, size.y));
	for (int pane = 0; pane < CMainFrame::StatusPaneCount; ++pane)
		frame.SetStatusText(wxString::Format("pane %d", pane), pane);
	m_rig->Pump();
	frame.SendSizeEvent();
	m_rig->WaitUntil([&]
		{ return bar.GetSize() == size; },
		std::chrono::seconds(20));
	m_rig->Pump();
	EXPECT_EQ(capture.Stop(), "");
	EXPECT_EQ(bar.GetSize(), size);
	// (The view writes the depth and position panes again as it draws.)
	EXPECT_EQ(bar.GetStatusText(0), "pane 0") << "kept for when the bar has room";
}

// The same with a window manager on the screen, as on a designer's desktop.
class FrameLayoutUnderAWindowManagerGuiTest : public FrameLayoutGuiTest
{
protected:
	void SetUp() override
	{
		FrameLayoutGuiTest::SetUp();
		if (IsSkipped())
			return;
		if (!EditorGuiRig::StartWindowManager())
			GTEST_SKIP() << "no window manager (openbox) to run";
	}
};
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, OnAFirstStartTheFloatingWindowsOpenAtTheViewsEdges)
{
	ASSERT_NO_FATAL_FAILURE(Start());
	ExpectWindowsAtTheViewsEdges();
}

TEST_F(FrameLayoutUnderAWindowManagerGuiTest, TheSmallestFramePrintsNothingOnStandardError)
{
	// (The start itself is not checked here: the toolkit shows a new frame under a window
	// manager after laying it out at 2 x 1 pixels, smaller than its menu bar, and GTK says so.)
	ASSERT_NO_FATAL_FAILURE(Start());
	EXPECT_EQ(WrittenAtTheSmallestFrame(), "");
}
