// The light tool tried as a new user would, through the window system on the sample level: F5
// shows the lighting panel, a click on the view places "Point Light 0" 2 above the ground and
// lists it under "Sun/Moon", Delete over the view has the panel take it away and Ctrl+Z brings
// it back; "Keyframe properties" on a listed light opens "Light properties", whose OK records
// one "Change Light"; "Sun/Moon" clicked after a light shows the sun on the Properties bar, and
// an intensity typed there goes to the sun's key in the saved world, one typed on the light's
// page to that light alone.
#include "CLightView.h"
#include "CShadowPropertyDialog.h"
#include "CMainFrame.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "L_TerrainVertex.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "World.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <map>
#include <string>

namespace
{
uint32_t ShadowedVertices(const L_Terrain& terrain)
{
	uint32_t count = 0;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		count += (terrain.GetVertex(n)->shade & TerrainShadowMask) != 0 ? 1 : 0;
	return count;
}

class LightToolGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterLightTools();
		RegisterPropertyWriteBack();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		ASSERT_TRUE(m_rig.FocusView());
	}

	void TearDown() override { SetPropertyWriteBackMaker(nullptr); }

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }
	CLightList& Lights() { return Document().GetPointLights(); }
	CLightView* Panel() { return dynamic_cast<CLightView*>(m_rig.Frame().GetPanel()); }
	template <typename T>
	T* Control(const char* name)
	{
		return dynamic_cast<T*>(wxWindow::FindWindowByName(name, Panel()));
	}
	void Settle() { m_rig.SettleView(); }
	CPropertyGridFrame& Grid() { return *m_rig.Frame().GetPropertiesBar()->GetGrid(); }
	std::string RowText(PropertyRow row)
	{
		wxPGProperty* property = Grid().GetRowProperty(row);
		return property != nullptr ? property->GetValueAsString().ToStdString() : "(no row)";
	}

	// The row's value clicked in the grid, its text selected and the text typed over it, then
	// Enter; waits until the edit arrived.
	void TypeIntoRow(PropertyRow row, const char* text, const std::function<bool()>& arrived)
	{
		wxPropertyGrid* grid = Grid().GetGrid();
		wxPGProperty* property = Grid().GetRowProperty(row);
		ASSERT_NE(property, nullptr);
		grid->EnsureVisible(property);
		m_rig.Pump();
		const wxRect rect = grid->GetPropertyRect(property, property);
		const wxPoint value = grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition() + 12, rect.y + rect.height / 2));
		ASSERT_TRUE(m_rig.ClickAt(grid, value, [&]
			{ return grid->GetSelection() == property && dynamic_cast<wxTextCtrl*>(grid->GetEditorControl()) != nullptr; }));
		m_rig.Type('A', wxMOD_CONTROL);
		for (const char* c = text; *c != 0; ++c)
			m_rig.Type(*c);
		m_rig.Type(WXK_RETURN);
		ASSERT_TRUE(m_rig.WaitUntil(arrived));
	}

	EditorGuiRig m_rig;
};

// The intensity at midnight of the sun and of each point light (by name) of a world file, read
// by the world's own reader.
struct SavedIntensities
{
	float sun = 0.0f;
	std::map<std::string, float> lights;
};

// The program has ended: the reader gets a rasterizer, a terrain and a lake manager of its own,
// as the content builder opens its levels.
bool ReadIntensities(const std::string& path, SavedIntensities& read)
{
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
	if (!L_Rasterizer::Init(settings, &window) || !L_TerrainManager::Init(archives) || !L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr))
		return false;
	World world;
	const bool loaded = world.Load(L_String(path.c_str()));
	EXPECT_TRUE(loaded) << world.GetFileError();
	if (!loaded)
	{
		world.Reset();
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		L_Rasterizer::Kill();
		return false;
	}
	// The key in force at midnight: the day's first (keys are stored in any order).
	const auto midnight = [](const L_ValueList<LightKeyframeRecord>& keys)
	{
		const LightKeyframeRecord* first = nullptr;
		for (auto* node = keys.GetHead(); node != nullptr; node = node->next)
			if (first == nullptr || node->element.Time < first->Time)
				first = &node->element;
		return first != nullptr ? first->Intensity : -100.0f;
	};
	read.sun = midnight(world.GlobalLightKeyframes);
	for (uint32_t n = 0; n < world.PointLights.GetCount(); ++n)
	{
		const L_String* name = world.GetString(world.PointLights[n].NameIndex);
		read.lights[name != nullptr ? name->GetNarrow() : "?"] = midnight(world.PointLights[n].Keyframes);
	}
	world.Reset();
	L_LakeManager::Kill();
	L_TerrainManager::Kill();
	L_Rasterizer::Kill();
	return true;
}
} // namespace

TEST_F(LightToolGuiTest, PlacingListingDeletingAndUndoingALight)
{
	m_rig.Type(WXK_F5);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeLighting));
	wxListBox* used = Control<wxListBox>("UsedLights");
	ASSERT_NE(used, nullptr);
	ASSERT_GE(used->GetCount(), 1u);
	EXPECT_EQ(used->GetString(0), "Sun/Moon");
	const uint32_t lightsBefore = Lights().GetLightCount();

	// A click on the view places the first free "Point Light" 2 above the ground there.
	ASSERT_TRUE(m_rig.FocusView());
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2 - 40, cy = size.y / 2 + 40;
	ASSERT_TRUE(m_rig.MoveOverView(cx, cy));
	Settle();
	ASSERT_TRUE(m_rig.LeftButtonOverView(true));
	Settle();
	ASSERT_TRUE(m_rig.LeftButtonOverView(false));
	Settle();
	ASSERT_EQ(Lights().GetLightCount(), lightsBefore + 1);
	CLightItem* placed = Lights().GetLastCreated();
	ASSERT_NE(placed, nullptr);
	L_String name;
	placed->GetName(name);
	EXPECT_TRUE(name == L_String("Point Light 0"));
	L_Vector position;
	placed->GetPosition(position);
	const L_Terrain* terrain = Document().GetWorld().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	EXPECT_NEAR(position.z, terrain->GetHeightAt(position.x, position.y) + 2.0f, 1e-3f);
	EXPECT_EQ(used->GetCount(), Lights().GetLightCount() + 1);
	EXPECT_EQ(used->GetString(used->GetCount() - 1), "Point Light 0");

	// The new light is selected in the list as in the world; Delete over the view has the
	// panel take it away, and Ctrl+Z brings it back.
	const uint32_t id = placed->GetId();
	EXPECT_TRUE(used->IsSelected(int(used->GetCount() - 1)));
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, true));
	Settle();
	ASSERT_TRUE(m_rig.KeyOverView(WXK_DELETE, ViewKey::Delete, false));
	Settle();
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Lights().FindLight(id) == nullptr; }));
	EXPECT_EQ(used->GetCount(), Lights().GetLightCount() + 1);
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Lights().FindLight(id) != nullptr; }));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(LightToolGuiTest, CalculatedShadowsDarkenTheGroundAndClearingRestoresIt)
{
	// A low sun over the east edge: the sample's hills throw long shadows.
	CGlobalIllumination& global = Lights().GetGlobalIllumination();
	global.SetShadowLength(0.0f);
	global.SetTimeOfDay(global.GetSunrise() + 0.01f, true);
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	// The sample opens with its shadows baked; "Clear shadows" first gives unshaded ground.
	EXPECT_GT(ShadowedVertices(terrain), 0u);
	m_rig.RunCommand(CommandClearShadows);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ShadowedVertices(terrain) == 0; }));
	Document().SetModifiedFlag(false);
	Settle();
	const wxImage before = m_rig.CaptureView();

	// "Calculate shadows...", "Start calculation" and Yes to the warning.
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			wxWindow* start = dialog.FindWindow(CShadowPropertyDialog::StartButtonId);
			ASSERT_NE(start, nullptr);
			m_rig.AnswerNextDialog(wxID_YES);
			wxCommandEvent press(wxEVT_BUTTON, CShadowPropertyDialog::StartButtonId);
			press.SetEventObject(start);
			start->GetEventHandler()->ProcessEvent(press);
		});
	m_rig.RunCommand(CommandCalculateShadows);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ShadowedVertices(terrain) > 0; }));
	EXPECT_TRUE(Document().IsModified());
	Settle();
	const wxImage shadowed = m_rig.CaptureView();
	ASSERT_TRUE(before.IsOk() && shadowed.IsOk());
	EXPECT_GT(ChangedPixels(before, shadowed), 100) << "the ground behind the hills darkened";

	m_rig.RunCommand(CommandClearShadows);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return ShadowedVertices(terrain) == 0; }));
	Settle();
	EXPECT_LT(ChangedPixels(before, m_rig.CaptureView()), 20) << "the ground as it was";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(LightToolGuiTest, KeyframePropertiesOfAListedLightRecordsOneChangeThatCtrlZTakesBack)
{
	m_rig.Type(WXK_F5);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	wxListBox* used = Control<wxListBox>("UsedLights");
	ASSERT_NE(used, nullptr);
	ASSERT_GE(used->GetCount(), 2u);
	ASSERT_EQ(used->GetString(1), "Hearth light");
	CLightItem* hearth = Lights().CollectLights()[0];
	const float intensity = hearth->GetKeyframeAt(0.0f)->intensity;

	// A click on the sample's first light in the list selects it in the world.
	const wxRect area = used->GetClientRect();
	wxPoint row(area.x + 10, area.y + 2);
	while (row.y < area.GetBottom() && used->HitTest(row) != 1)
		++row.y;
	ASSERT_EQ(used->HitTest(row), 1);
	ASSERT_TRUE(m_rig.ClickAt(used, wxPoint(row.x, row.y + 3), [&]
		{ return hearth->IsSelected(); }));

	// "Keyframe properties" from the list's menu opens "Light properties" on it; a new
	// intensity and OK.
	std::string title, shownName;
	m_rig.DriveNextDialog(
		[&](wxDialog& dialog)
		{
			title = dialog.GetTitle().ToStdString();
			wxTextCtrl* name = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Scriptname", &dialog));
			wxTextCtrl* edit = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("Intensity", &dialog));
			wxWindow* ok = dialog.FindWindow(wxID_OK);
			if (name == nullptr || edit == nullptr || ok == nullptr)
				return;
			shownName = name->GetValue().ToStdString();
			edit->ChangeValue("0.25");
			wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
			press.SetEventObject(ok);
			ok->GetEventHandler()->ProcessEvent(press);
		});
	wxCommandEvent choose(wxEVT_MENU, CLightView::KeyframePropertiesId);
	choose.SetEventObject(Panel());
	Panel()->GetEventHandler()->ProcessEvent(choose);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return hearth->GetKeyframeAt(0.0f)->intensity == 0.25f; }));
	EXPECT_EQ(title, "Light properties");
	EXPECT_EQ(shownName, "Hearth light");
	const CUndoHistory& history = Document().GetHistory();
	EXPECT_TRUE(history.EntryOf(history.GetCurrentNode())->GetName() == L_String("Change Light"));
	EXPECT_TRUE(Document().IsModified());

	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('Z', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return hearth->GetKeyframeAt(0.0f)->intensity == intensity; }));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(LightToolGuiTest, SunMoonAfterALightShowsTheSunAndItsIntensityGoesToTheSunAlone)
{
	m_rig.Type(WXK_F5);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Panel() != nullptr; }));
	wxListBox* used = Control<wxListBox>("UsedLights");
	ASSERT_NE(used, nullptr);
	ASSERT_GE(used->GetCount(), 3u);
	ASSERT_EQ(used->GetString(1), "Hearth light");
	CLightItem* hearth = Lights().CollectLights()[0];
	CLightItem* lamp = Lights().CollectLights()[1];
	CLightItem& sun = *Lights().GetGlobalIllumination().GetKeyHolder();
	const float hearthBefore = hearth->GetKeyframeAt(0.0f)->intensity;
	const float lampBefore = lamp->GetKeyframeAt(0.0f)->intensity;
	ASSERT_NE(sun.GetKeyframeAt(0.0f)->intensity, 3.0f);
	ASSERT_NE(hearthBefore, 2.0f);

	// "Hearth light" in the list: its page.
	ASSERT_TRUE(m_rig.ClickListRow(*used, 1, [&]
		{ return RowText(PropertyRow::Name) == "Hearth light"; }));
	// "Sun/Moon": the sun's page, its intensity alone.
	ASSERT_TRUE(m_rig.ClickListRow(*used, 0, [&]
		{ return Grid().GetRowProperty(PropertyRow::Name) == nullptr; }));
	EXPECT_NE(Grid().GetRowProperty(PropertyRow::Intensity), nullptr);
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::PosX), nullptr);
	EXPECT_EQ(m_rig.Frame().GetDockManager().GetPane("Properties").caption, "Light Properties");

	// 3 typed there changes the sun, and no light.
	TypeIntoRow(PropertyRow::Intensity, "3", [&]
		{ return sun.GetKeyframeAt(0.0f)->intensity == 3.0f; });
	EXPECT_EQ(RowText(PropertyRow::Intensity), "3.00000");
	EXPECT_EQ(Grid().GetRowProperty(PropertyRow::Name), nullptr) << "still the sun's page";
	EXPECT_EQ(hearth->GetKeyframeAt(0.0f)->intensity, hearthBefore);

	// The light clicked again: its page; 2 typed there changes that light alone.
	ASSERT_TRUE(m_rig.ClickListRow(*used, 1, [&]
		{ return RowText(PropertyRow::Name) == "Hearth light"; }));
	TypeIntoRow(PropertyRow::Intensity, "2", [&]
		{ return hearth->GetKeyframeAt(0.0f)->intensity == 2.0f; });
	EXPECT_EQ(sun.GetKeyframeAt(0.0f)->intensity, 3.0f);

	// What the saved world holds, read back from the file.
	const std::string path = m_rig.Folder() + "/SunMoon.wor";
	ASSERT_TRUE(Document().OnSaveDocument(L_String(path.c_str())));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
	// The program closed first: its world's terrain is the process's one.
	ASSERT_TRUE(m_rig.Close());
	SavedIntensities after;
	ASSERT_TRUE(ReadIntensities(path, after));
	ASSERT_EQ(after.lights.size(), 2u);
	EXPECT_EQ(after.sun, 3.0f);
	EXPECT_EQ(after.lights["Hearth light"], 2.0f);
	EXPECT_EQ(after.lights["Ruin lamp"], lampBefore);
}
