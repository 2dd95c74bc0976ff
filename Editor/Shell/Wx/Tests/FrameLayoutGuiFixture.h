// The frame started with no saved settings, as on a first start, on a screen of a given size, with
// or without a window manager; what the floating windows and the toolkit make of it.
#pragma once

#include "CBrushDialog.h"
#include "CMainFrame.h"
#include "CMiniMapWindow.h"
#include "CPreviewWindow.h"
#include "CRasterView.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "FramePlacement.h"

#include <gtest/gtest.h>
#include <wx/display.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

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

	// The editor started on the sample level, the standard error it wrote meanwhile kept.
	void Start()
	{
		StandardErrorCapture capture;
		const bool started = m_rig->Start("Sample.wor");
		m_written += capture.Stop();
		ASSERT_TRUE(started);
		// A server the process did not start itself (the environment's) may have another size.
		ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), m_screen);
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
		const wxRect view = frame.GetView()->GetScreenRect();
		const wxRect screen = wxDisplay(0u).GetGeometry();
		// The window's corner at that corner of the view or of the frame's client area, or of the
		// screen where they reach past it.
		const wxRect within = each.ofTheFrame ? wxRect(frame.ClientToScreen(wxPoint(0, 0)), frame.GetClientSize()) : view;
		const bool right = each.corner == Corner::TopRight || each.corner == Corner::BottomRight;
		const bool bottom = each.corner == Corner::BottomLeft || each.corner == Corner::BottomRight;
		const wxPoint corner(right ? std::min(within.GetRight(), screen.GetRight()) : std::max(within.GetLeft(), screen.GetLeft()),
			bottom ? std::min(within.GetBottom(), screen.GetBottom()) : std::max(within.GetTop(), screen.GetTop()));
		// The view's middle line down: a window at its edges leaves it, and the middle where the
		// designer works, free.
		const wxRect down(view.x + view.width / 2, view.y, 1, view.height);
		ASSERT_NE(each.window, nullptr) << each.name;
		ASSERT_TRUE(m_rig->WaitUntil([&]
			{ return IsMapped(*each.window); }))
			<< each.name;
		const wxRect rect = each.window->GetScreenRect();
		std::ostringstream where;
		where << each.name << " at " << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << "; the view at " << view.x << ", "
			  << view.y << ", " << view.width << " x " << view.height << "; the frame at " << frame.GetPosition().x << ", " << frame.GetPosition().y;
		EXPECT_TRUE(screen.Contains(rect)) << where.str();
		EXPECT_FALSE(rect.Intersects(down)) << where.str();
		EXPECT_EQ(wxPoint(right ? rect.GetRight() : rect.GetLeft(), bottom ? rect.GetBottom() : rect.GetTop()), corner) << where.str();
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

	const wxSize m_screen;
	const bool m_windowManager;
	std::unique_ptr<EditorGuiRig> m_rig;
	std::string m_written;
};
