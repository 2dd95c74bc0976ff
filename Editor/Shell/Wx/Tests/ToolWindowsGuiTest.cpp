// The floating tool windows tried as a new user would, through the window system on the sample
// level: Ctrl+M hides and shows the minimap and a drag on it moves the 3D view's target there at the
// ground height, Undo draws the minimap again only while it is shown, and the window's flag
// outlives a restart while its close box clears it.
#include "CHistoryEntry.h"
#include "CMainFrame.h"
#include "CMiniMapWindow.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "ShellCommandIds.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <vector>

namespace
{
// A history line that changes nothing, so that Undo has something to undo.
class MarkEntry final : public CHistoryEntry
{
public:
	bool Do() override { return true; }
	bool Undo() override { return true; }
};

class MiniMapGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
	}

	CMiniMapWindow* MiniMap() { return m_rig.Frame().GetMiniMapWindow(); }
	const L_Camera& Camera() { return m_rig.Frame().GetView()->GetCore().GetCamera().Get(); }

	// Ctrl+M with the focus in the 3D view, where the accelerators take it.
	void PressCtrlM()
	{
		m_rig.Focus(m_rig.Frame().GetView());
		const bool shown = MiniMap()->IsShown();
		m_rig.Type('M', wxMOD_CONTROL);
		m_rig.WaitUntil([&]
			{ return MiniMap()->IsShown() != shown; },
			std::chrono::seconds(20));
	}

	// The sample level opens changed: its changes are not saved.
	void CloseWithoutSaving()
	{
		m_rig.AnswerNextDialog(wxID_NO);
		ASSERT_TRUE(m_rig.Close());
	}

	// The pointer moved to a point of the minimap's client area.
	void PointerTo(const wxPoint& client)
	{
		const wxPoint at = MiniMap()->ClientToScreen(client);
		m_simulator.MouseMove(at.x, at.y);
		m_rig.WaitUntil([&]
			{ return wxGetMousePosition() == at; },
			std::chrono::seconds(20));
		m_rig.Pump();
	}

	EditorGuiRig m_rig;
	wxUIActionSimulator m_simulator;
};
}

TEST_F(MiniMapGuiTest, CtrlMShowsTheMinimapAndADragMovesTheViewsTargetThereAtGroundHeight)
{
	// A new user's editor shows it; Ctrl+M hides it and shows it again.
	ASSERT_NE(MiniMap(), nullptr);
	ASSERT_TRUE(MiniMap()->IsShown());
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowMiniMap).checked);
	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowMiniMap).checked);
	ASSERT_TRUE(MiniMap()->GetCore().IsAttached());
	// The picture shows the ground, drawn by the editor's own device.
	std::vector<uint32_t> picture;
	ASSERT_TRUE(MiniMap()->GetCore().ReadPicture(picture));
	const uint32_t side = CMiniMapRenderer::PictureSize;
	EXPECT_NE(picture[size_t(side / 2) * side + side / 2], 0xFF000000u);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return MiniMap()->IsShownOnScreen(); },
		std::chrono::seconds(20)));

	const L_Camera before = Camera();
	const wxSize client = MiniMap()->GetClientSize();
	const wxPoint from(client.x / 2, client.y / 2), to(client.x / 4, client.y * 3 / 4);
	PointerTo(from);
	m_simulator.MouseDown();
	m_rig.Pump();
	PointerTo(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
	PointerTo(to);
	m_simulator.MouseUp();
	m_rig.Pump();

	// The drag ends where the pointer let go: the world point under it at the ground there.
	CMiniMapRenderer& renderer = MiniMap()->GetCore().GetRenderer();
	float x = 0.0f, y = 0.0f;
	renderer.PointToWorld(float(to.x) / float(client.x), float(to.y) / float(client.y), x, y);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return std::abs(Camera().target.x - x) < 1e-3f && std::abs(Camera().target.y - y) < 1e-3f; },
		std::chrono::seconds(20)))
		<< Camera().target.x << ", " << Camera().target.y << " instead of " << x << ", " << y;
	EXPECT_FLOAT_EQ(Camera().target.z, renderer.GetTerrain()->GetNearestVertexHeight(x, y));
	EXPECT_NEAR(Camera().position.x - Camera().target.x, before.position.x - before.target.x, 1e-3f);
	EXPECT_NEAR(Camera().position.y - Camera().target.y, before.position.y - before.target.y, 1e-3f);
	EXPECT_NEAR(Camera().position.z - Camera().target.z, before.position.z - before.target.z, 1e-3f);
}

TEST_F(MiniMapGuiTest, UndoDrawsTheMinimapAgainOnlyWhileItIsShown)
{
	CUndoHistory& history = m_rig.Document().GetHistory();
	history.AddHistoryEntry(new MarkEntry, false);
	history.AddHistoryEntry(new MarkEntry, false);
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	const uint32_t hidden = MiniMap()->GetCore().GetRenderCount();
	m_rig.RunCommand(CommandEditUndo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), hidden);

	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	const uint32_t shown = MiniMap()->GetCore().GetRenderCount();
	EXPECT_EQ(shown, hidden + 1); // showing it draws it
	m_rig.RunCommand(CommandEditUndo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), shown + 1);
	m_rig.RunCommand(CommandEditRedo);
	EXPECT_EQ(MiniMap()->GetCore().GetRenderCount(), shown + 2);
}

TEST_F(MiniMapGuiTest, TheShownFlagSurvivesARestartAndTheCloseBoxClearsIt)
{
	// Hidden, and so in the next run; shown again, and so in the run after.
	PressCtrlM();
	ASSERT_FALSE(MiniMap()->IsShown());
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	ASSERT_FALSE(MiniMap()->IsShown());
	PressCtrlM();
	ASSERT_TRUE(MiniMap()->IsShown());
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	ASSERT_TRUE(MiniMap()->IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowMiniMap).checked);
	EXPECT_TRUE(MiniMap()->GetCore().IsAttached());

	// The close box hides it and unchecks the command, and the next run starts without it.
	MiniMap()->Close();
	m_rig.Pump();
	EXPECT_FALSE(MiniMap()->IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowMiniMap).checked);
	CloseWithoutSaving();
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	EXPECT_FALSE(MiniMap()->IsShown());
}
