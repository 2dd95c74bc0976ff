// What the terrain tool's GUI tests share: the editor on the sample level with the terrain
// tools registered and the view focused, and short names for the rig's moves over the view.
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

	void FocusView() { ASSERT_TRUE(m_rig.FocusView()); }
	void Settle() { m_rig.SettleView(); }
	void MoveTo(int x, int y) { m_rig.MoveOverView(x, y); }
	void LeftButton(bool down) { m_rig.LeftButtonOverView(down); }
	void Shift(bool down) { m_rig.KeyOverView(WXK_SHIFT, ViewKey::Shift, down); }
	wxToggleButton* ToolButton(const char* name)
	{
		return dynamic_cast<wxToggleButton*>(wxWindow::FindWindowByName(name, m_rig.Frame().GetPanel()));
	}
	CTerrainTool* Tool()
	{
		return dynamic_cast<CTerrainTool*>(View()->GetCore().GetInput().ToolFor(ModeTerrain, Document().GetEditSubMode()));
	}

	EditorGuiRig m_rig;
};
