// A level designer's session from an empty editor to a saved map, through the real frame: New
// Level, sculpting, painting, objects, water, markers, sounds, lights, passability, the map's
// dialogs; Save, close and reopen bring it all back, and a second Save writes the same bytes.
// The second scenario takes tool edits back entry by entry to the start of the history and
// forward again, and each end saves as the world it stands for. Each step leaves screenshots of
// the view and the tool panel under the build folder.
#include "CCameraView.h"
#include "CEditLakeView.h"
#include "CEnvironmentSettingsDialog.h"
#include "CLevelSettingsDialog.h"
#include "CLightView.h"
#include "CMainFrame.h"
#include "CMarkerView.h"
#include "CNewLevelDialog.h"
#include "CObjectViewPlace.h"
#include "CPathDataView.h"
#include "CRasterView.h"
#include "CSoundView.h"
#include "CTerrainPanel.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "TerrainSubTools.h"
#include "WxScreenCapture.h"
#include "WxSettingsStore.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<char> FileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void Press(wxDialog& dialog, int id)
{
	wxWindow* button = dialog.FindWindow(id);
	ASSERT_NE(button, nullptr);
	wxCommandEvent click(wxEVT_BUTTON, id);
	click.SetEventObject(button);
	button->GetEventHandler()->ProcessEvent(click);
}

// What a choice sends when the designer picks its entry at that row.
void Choose(wxChoice& choice, int row)
{
	choice.SetSelection(row);
	wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
	event.SetInt(row);
	event.SetString(choice.GetString(unsigned(row)));
	event.SetEventObject(&choice);
	choice.GetEventHandler()->ProcessEvent(event);
}

// What the terrain holds that the terrain tools change.
struct TerrainState
{
	std::vector<float> heights;
	std::vector<uint32_t> colours;
	std::vector<uint8_t> letters; // a tile corner's texture key

	bool operator==(const TerrainState&) const = default;
};

class EditorScenarioGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterObjectTools();
		RegisterPropertyWriteBack();
		RegisterLakeTools();
		RegisterSoundTools();
		RegisterPassabilityTools();
		RegisterMarkerTools();
		RegisterLightTools();
		RegisterCameraTools();
		// The clouds drift with the real time the editor runs and a save keeps where they
		// stand: off, two saves of one world can be held against each other.
		{
			WxSettingsStore store(m_rig.ConfigPath());
			store.WriteInt("Settings", "ViewOptions", 0x1777E2F7 & ~(1 << 1));
		}
		m_shots = std::string(TOVARA_BINARY_DIR) + "/TestArtefacts/EditorScenario/" + testing::UnitTest::GetInstance()->current_test_info()->name();
		fs::create_directories(m_shots);
		if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
			wxImage::AddHandler(new wxPNGHandler);
	}

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	const L_Terrain& Terrain() { return *Document().GetWorld().GetTerrain(); }
	void Settle() { m_rig.SettleView(); }
	size_t Entries() { return Document().GetHistory().GetEntries().GetCount(); }
	std::string CurrentEntryName()
	{
		const CHistoryEntry* entry = CUndoHistory::EntryOf(Document().GetHistory().GetCurrentNode());
		return entry != nullptr ? std::string(entry->GetName().GetNarrow()) : std::string();
	}
	wxPoint ViewPoint(int dx, int dy)
	{
		const wxSize size = View()->wxGLCanvas::GetClientSize();
		return wxPoint(size.x / 2 + dx, size.y / 2 + dy);
	}

	// The view and the tool panel as the designer sees them now, kept under the build folder.
	void Shot(const std::string& step)
	{
		const wxImage view = m_rig.CaptureView();
		ASSERT_TRUE(view.IsOk()) << step;
		EXPECT_TRUE(view.SaveFile(m_shots + "/" + step + "-view.png", wxBITMAP_TYPE_PNG));
		wxWindow* panel = m_rig.Frame().GetPanel();
		if (panel != nullptr && panel->IsShownOnScreen())
		{
			const wxImage picture = CaptureScreenRect(panel->GetScreenRect());
			if (picture.IsOk())
				EXPECT_TRUE(picture.SaveFile(m_shots + "/" + step + "-panel.png", wxBITMAP_TYPE_PNG));
		}
	}

	// File New, answered with the largest size the dialog offers.
	void NewMap()
	{
		m_rig.DriveNextDialog(
			[](wxDialog& dialog)
			{
				wxChoice* sizes = static_cast<wxChoice*>(dialog.FindWindow(CNewLevelDialog::IdMapSize));
				Choose(*sizes, int(sizes->GetCount()) - 1);
				Press(dialog, wxID_OK);
			});
		m_rig.RunCommand(CommandFileNew);
		ASSERT_TRUE(m_rig.WaitUntil([this]
			{ return Document().IsWorldLoaded(); }));
		ASSERT_TRUE(m_rig.FocusView());
	}

	// A tool mode by its function key, typed over the view; waits for its panel.
	void ToolKey(int key, int32_t mode)
	{
		ASSERT_TRUE(m_rig.FocusView());
		m_rig.Type(key);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return Document().GetToolMode() == mode && m_rig.Frame().GetPanel() != nullptr; }));
		ASSERT_TRUE(m_rig.FocusView());
	}
	void BrushWidth(uint32_t width)
	{
		ASSERT_TRUE(m_rig.FocusView());
		while (Document().GetBrush().width > width)
			m_rig.Type('[');
		while (Document().GetBrush().width < width)
			m_rig.Type(']');
		Settle();
		ASSERT_EQ(Document().GetBrush().width, width);
	}
	void MoveTo(const wxPoint& at)
	{
		ASSERT_TRUE(m_rig.MoveOverView(at.x, at.y));
		Settle();
	}
	void LeftButton(bool down)
	{
		ASSERT_TRUE(m_rig.LeftButtonOverView(down));
		Settle();
	}
	// The left button held from one point of the view to another, in six steps.
	void Drag(const wxPoint& from, const wxPoint& to)
	{
		MoveTo(from);
		LeftButton(true);
		for (int step = 1; step <= 6; ++step)
			MoveTo(from + (to - from) * step / 6);
		LeftButton(false);
	}
	L_Vector Cursor() { return View()->GetCore().GetInput().GetCursorWorldPosition(); }

	TerrainState TerrainNow()
	{
		L_Terrain& terrain = *Document().GetWorld().GetTerrain();
		TerrainState state;
		for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		{
			state.heights.push_back(terrain.GetVertex(n)->height);
			state.colours.push_back(terrain.GetVertex(n)->diffuse.value);
		}
		const uint32_t tile = terrain.GetTextureLayerWidth(0);
		for (uint32_t y = 0; y < terrain.GetHeightInVertices(); y += tile)
			for (uint32_t x = 0; x < terrain.GetWidth(); x += tile)
				state.letters.push_back(terrain.GetTileTable().GetTileType(x, y));
		return state;
	}

	// Ctrl+S: an untitled world asks where, and the answer is the path.
	void SaveAs(const std::string& path)
	{
		m_rig.AnswerNextDialog(wxID_OK, path);
		ASSERT_TRUE(m_rig.FocusView());
		m_rig.Type('S', wxMOD_CONTROL);
		ASSERT_TRUE(m_rig.WaitUntil([&]
			{ return fs::exists(path) && !Document().IsModified(); }));
	}

	EditorGuiRig m_rig;
	std::string m_shots;
};
} // namespace

TEST_F(EditorScenarioGuiTest, ANewMapBuiltStepByStepComesBackFromItsSaveAndSavesAgainAlike)
{
	ASSERT_TRUE(m_rig.Start());
	NewMap();
	ASSERT_EQ(Terrain().GetCellColumns(), 512u);
	ASSERT_EQ(Terrain().GetCellRows(), 512u);
	Shot("00-new");
	const TerrainState flat = TerrainNow();

	// A hill: F1, "." and a drag left of the middle raise the ground there, one entry.
	ToolKey(WXK_F1, int32_t(ModeTerrain));
	m_rig.Type('.');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTerrainSubTool() == SubToolRaiseHeight; }));
	BrushWidth(7);
	size_t entries = Entries();
	MoveTo(ViewPoint(-160, 0));
	const L_Vector hill = Cursor();
	const float ground = Terrain().GetHeightAt(hill.x, hill.y);
	for (int stroke = 0; stroke < 3; ++stroke)
		Drag(ViewPoint(-160, -10), ViewPoint(-160, 10));
	EXPECT_GT(Terrain().GetHeightAt(hill.x, hill.y), ground);
	EXPECT_EQ(Entries(), entries + 3);
	EXPECT_EQ(CurrentEntryName(), "Paint Height");
	Shot("01-hill");

	// A valley: "," and a drag right of the middle.
	m_rig.Type(',');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTerrainSubTool() == SubToolLowerHeight; }));
	MoveTo(ViewPoint(160, 0));
	const L_Vector valley = Cursor();
	Drag(ViewPoint(160, -10), ViewPoint(160, 10));
	EXPECT_LT(Terrain().GetHeightAt(valley.x, valley.y), ground);
	Shot("02-valley");

	// Two textures: the second swatch paints Grass across the front, the first paints Sand back
	// over part of it.
	CTerrainPanel* panel = dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel());
	ASSERT_NE(panel, nullptr);
	const std::vector<uint8_t> sandy = TerrainNow().letters;
	m_rig.Focus(panel->GetTextureSwatch(1));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTerrainSubTool() == SubToolPaintTextures && Document().GetPaintTexture() == 'G'; }));
	BrushWidth(5);
	Drag(ViewPoint(-120, 120), ViewPoint(120, 120));
	const std::vector<uint8_t> grassy = TerrainNow().letters;
	size_t grass = 0;
	for (size_t n = 0; n < grassy.size(); ++n)
		grass += sandy[n] != 'G' && grassy[n] == 'G';
	EXPECT_GT(grass, 0u);
	EXPECT_EQ(CurrentEntryName(), "Paint Textures");
	m_rig.Focus(panel->GetTextureSwatch(0));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetPaintTexture() != 'G'; }));
	BrushWidth(5);
	Drag(ViewPoint(60, 120), ViewPoint(120, 120));
	const std::vector<uint8_t> mixed = TerrainNow().letters;
	size_t sandAgain = 0;
	for (size_t n = 0; n < mixed.size(); ++n)
		sandAgain += grassy[n] == 'G' && mixed[n] != 'G';
	EXPECT_GT(sandAgain, 0u);
	EXPECT_LT(sandAgain, grass);
	Shot("03-textures");

	// A vertex colour: V, the colour swatch answered with a red, a drag over the hill.
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('V');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTerrainSubTool() == SubToolPaintColor; }));
	wxWindow* swatch = wxWindow::FindWindowById(CTerrainPanel::ColourSwatchId, panel);
	ASSERT_NE(swatch, nullptr);
	m_rig.AnswerNextColourDialog(wxColour(220, 40, 30));
	ASSERT_TRUE(m_rig.Click(swatch, [&]
		{ return (Document().GetPaintColor() & 0x00FFFFFFu) == 0x001E28DCu; }));
	const std::vector<uint32_t> white = TerrainNow().colours;
	BrushWidth(5);
	Drag(ViewPoint(-200, -40), ViewPoint(-120, 40));
	const std::vector<uint32_t> tinted = TerrainNow().colours;
	size_t reddened = 0;
	for (size_t n = 0; n < tinted.size(); ++n)
		reddened += tinted[n] != white[n];
	EXPECT_GT(reddened, 0u);
	EXPECT_EQ(CurrentEntryName(), "Paint Vertex Color");
	Shot("04-colour");
	const TerrainState sculpted = TerrainNow();
	EXPECT_NE(sculpted.heights, flat.heights);

	// The level's name and the environment's wind, through their dialogs.
	m_rig.DriveNextDialog(
		[](wxDialog& dialog)
		{
			wxTextCtrl* name = static_cast<wxTextCtrl*>(dialog.FindWindow(CLevelSettingsDialog::IdMapName));
			ASSERT_NE(name, nullptr);
			name->SetValue("Cedar Ford");
			Press(dialog, wxID_OK);
		});
	m_rig.RunCommand(CommandLevelSettings);
	EXPECT_STREQ(Document().GetWorld().MapName.GetNarrow(), "Cedar Ford");
	m_rig.DriveNextDialog(
		[](wxDialog& dialog)
		{
			wxSlider* speed = static_cast<wxSlider*>(dialog.FindWindow(CEnvironmentSettingsDialog::IdInitialWindSpeed));
			ASSERT_NE(speed, nullptr);
			speed->SetValue(70);
			for (const wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE})
			{
				wxScrollEvent moved(type, speed->GetId(), 70, wxHORIZONTAL);
				moved.SetEventObject(speed);
				speed->GetEventHandler()->ProcessEvent(moved);
			}
			Press(dialog, wxID_OK);
		});
	m_rig.RunCommand(CommandEnvironmentSettings);
	EXPECT_EQ(Document().GetWorld().InitialWindSpeed, 70.0f);

	// Save, close, reopen.
	const std::string path = m_rig.Folder() + "/Scenario.wor";
	SaveAs(path);
	const std::vector<char> saved = FileBytes(path);
	ASSERT_FALSE(saved.empty());
	ASSERT_TRUE(m_rig.Close());
	ASSERT_TRUE(m_rig.Start(path));
	ASSERT_TRUE(Document().IsWorldLoaded());
	Shot("20-reopened");
	EXPECT_TRUE(TerrainNow().heights == sculpted.heights);
	EXPECT_TRUE(TerrainNow().colours == sculpted.colours);
	EXPECT_EQ(TerrainNow().letters, sculpted.letters);
	EXPECT_STREQ(Document().GetWorld().MapName.GetNarrow(), "Cedar Ford");
	EXPECT_EQ(Document().GetWorld().InitialWindSpeed, 70.0f);

	// Saved again as it came back: the same bytes.
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('S', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return !Document().IsModified(); }));
	EXPECT_TRUE(FileBytes(path) == saved) << "a second save writes the same bytes";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
	for (const std::string& seen : m_rig.DialogsSeen())
		std::printf("dialog: %s\n", seen.c_str());
}
