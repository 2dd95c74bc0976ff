// What the terrain tool's GUI tests share: the editor on the sample level with the terrain
// tools registered and the view focused, and the pointer and button moves that wait until the
// view has seen them.
#pragma once

#include "CMainFrame.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CTerrainTool.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <cstring>
#include <string>
#include <vector>

inline std::vector<uint8_t> VertexBytes(const L_Terrain& terrain)
{
	std::vector<uint8_t> bytes(size_t(terrain.GetVertexCount()) * sizeof(L_TerrainVertex));
	std::memcpy(bytes.data(), terrain.GetVertex(0), bytes.size());
	return bytes;
}

class TerrainGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		FocusView();
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	const L_Terrain& Terrain() { return *Document().GetWorld().GetTerrain(); }

	void FocusView()
	{
		m_rig.Focus(View());
		ASSERT_TRUE(View()->HasKeyboardFocus());
		Settle(); // the click that gave the focus is swallowed by the next input tick
	}
	void Settle()
	{
		m_rig.Tick(TimerInput, 2);
		m_rig.Tick(TimerPicture);
	}
	void MoveTo(int x, int y)
	{
		const wxPoint at = View()->ClientToScreen(wxPoint(x, y));
		m_simulator.MouseMove(at.x, at.y);
		m_rig.WaitUntil(
			[&]
			{
				ViewInputState& state = View()->GetCore().GetInputState();
				return state.GetCursorX() == x && state.GetCursorY() == y;
			},
			std::chrono::seconds(20));
	}
	void LeftButton(bool down)
	{
		if (down)
			m_simulator.MouseDown(wxMOUSE_BTN_LEFT);
		else
			m_simulator.MouseUp(wxMOUSE_BTN_LEFT);
		m_rig.WaitUntil([&]
			{ return View()->GetCore().GetInputState().IsButtonDown(ViewButton::Left) == down; },
			std::chrono::seconds(20));
	}
	wxToggleButton* ToolButton(const char* name)
	{
		return dynamic_cast<wxToggleButton*>(wxWindow::FindWindowByName(name, m_rig.Frame().GetPanel()));
	}
	CTerrainTool* Tool()
	{
		return dynamic_cast<CTerrainTool*>(View()->GetCore().GetInput().ToolFor(ModeTerrain, Document().GetEditSubMode()));
	}

	EditorGuiRig m_rig;
	wxUIActionSimulator m_simulator;
};
