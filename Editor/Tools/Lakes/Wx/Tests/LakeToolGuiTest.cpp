// The lake tool tried as a new user would, through the window system on the sample level: F2
// and Ctrl+W choose the water tool, a press with a brush below 4 x 4 tells once that the brush
// is too small, a drag with a larger brush in the sample's bowl makes a lake whose vertices
// carry it and whose water the view draws, and Ctrl+Z takes the lake back. The sample's reed
// pond shows its rippled reflection, which moves from one tick of the water to the next.
#include "CLakeManager.h"
#include "CLakeTool.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CTerrainPanel.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "HeldTickCount.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "ShellCommands.h"
#include "TerrainLakeRepair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class LakeToolGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterTerrainTools();
		RegisterLakeTool();
		ASSERT_TRUE(m_rig.Start("Sample.wor"));
		FocusView();
	}
	void TearDown() override { SetTerrainLakeRepairMaker(nullptr); }

	CRasterView* View() { return m_rig.Frame().GetView(); }
	CWedDoc& Document() { return m_rig.Document(); }

	void FocusView()
	{
		ASSERT_TRUE(m_rig.FocusView());
	}
	void Settle()
	{
		m_rig.Tick(TimerInput, 2);
		m_rig.Tick(TimerPicture);
	}
	void MoveTo(int x, int y) { ASSERT_TRUE(m_rig.MoveOverView(x, y)); }
	void LeftButton(bool down) { ASSERT_TRUE(m_rig.LeftButtonOverView(down)); }
	size_t SmallBrushMessages()
	{
		const auto& seen = m_rig.DialogsSeen();
		return size_t(std::count_if(seen.begin(), seen.end(),
			[](const std::string& text)
			{ return text.find("at least 4x4 to make a lake") != std::string::npos; }));
	}

	EditorGuiRig m_rig;
};

} // namespace

TEST_F(LakeToolGuiTest, ADragMakesALakeAndCtrlZTakesItBack)
{
	// The sample's two ponds open as lakes with their water.
	for (uint32_t pond : {3u, 4u})
	{
		const CLake* lake = Document().GetLakes().GetLake(pond);
		ASSERT_NE(lake, nullptr);
		EXPECT_FALSE(lake->Members().empty());
		EXPECT_NE(lake->GetSurface(), nullptr);
	}
	m_rig.Type(WXK_F2);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetToolMode() == int32_t(ModeLakes); }));
	FocusView();
	Document().SetLakeTool(1);
	m_rig.Type('W', wxMOD_CONTROL);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetLakeSubTool() == 0; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeLakes));

	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2, cy = size.y / 2;
	MoveTo(cx, cy);
	Settle();
	// A 2 x 2 brush: one message for the whole press, however long it is held.
	while (Document().GetBrush().width > 2)
		m_rig.Type('[');
	while (Document().GetBrush().width < 2)
		m_rig.Type(']');
	Settle();
	ASSERT_EQ(Document().GetBrush().width, 2u);
	const size_t lakesBefore = Document().GetLakes().GetLakesInUse().size();
	m_rig.AnswerNextDialog(wxID_OK);
	LeftButton(true);
	Settle();
	Settle();
	LeftButton(false);
	Settle();
	EXPECT_EQ(SmallBrushMessages(), 1u);
	EXPECT_EQ(Document().GetLakes().GetLakesInUse().size(), lakesBefore);

	for (int press = 0; press < 4; ++press)
		m_rig.Type(']');
	Settle();
	ASSERT_GE(Document().GetBrush().width, 4u);
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	LeftButton(true);
	Settle();
	MoveTo(cx + 10, cy);
	Settle();
	LeftButton(false);
	Settle();
	ASSERT_EQ(Document().GetLakes().GetLakesInUse().size(), lakesBefore + 1);
	const CLake& lake = *Document().GetLakes().GetLakesInUse().back();
	ASSERT_FALSE(lake.Members().empty());
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	for (uint32_t member : lake.Members())
		EXPECT_EQ(terrain.GetVertex(member)->water & 0xFFFF00FFu, (lake.GetId() << 16) | LakeWord::Member);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	const uint32_t id = lake.GetId();
	// The release gave the lake its water, which the view draws: the picture with the water
	// shown differs from the one without it around the middle of the view.
	ASSERT_NE(L_LakeManager::GetLake(lake.GetSurface()), nullptr);
	MoveTo(cx, size.y - 10);
	Settle();
	const wxImage withWater = m_rig.CaptureView();
	Document().GetSettings().showWater = 0;
	const wxImage withoutWater = m_rig.CaptureView();
	Document().GetSettings().showWater = 1;
	ASSERT_TRUE(withWater.IsOk() && withoutWater.IsOk());
	int changed = 0;
	for (int y = cy - 30; y < cy + 30; ++y)
		for (int x = cx - 30; x < cx + 40; ++x)
			changed += withWater.GetRed(x, y) != withoutWater.GetRed(x, y) || withWater.GetGreen(x, y) != withoutWater.GetGreen(x, y) ||
				withWater.GetBlue(x, y) != withoutWater.GetBlue(x, y);
	EXPECT_GT(changed, 100) << "the water is drawn";
	const uint32_t bodies = L_LakeManager::GetUsedCount();

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(Document().GetLakes().GetLake(id), nullptr);
	EXPECT_EQ(L_LakeManager::GetUsedCount(), bodies - 1);
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		ASSERT_NE(LakeWord::Id(terrain.GetVertex(n)->water), id);
	EXPECT_EQ(SmallBrushMessages(), 1u);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(LakeToolGuiTest, TheReedPondsRippledReflectionMovesFromTickToTick)
{
	// The reed pond has a bump-map animation: it shows the reflection program's rippled water.
	CLake* pond = Document().GetLakes().GetLake(4);
	ASSERT_NE(pond, nullptr);
	ASSERT_NE(pond->GetSurface(), nullptr);
	EXPECT_EQ(pond->GetDetailLevel(), 2);
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();

	// Looked down on, its water fills the middle of the view.
	L_Vector middle(terrain.GetOrigin().x, terrain.GetOrigin().y, pond->GetWaterLevel());
	for (uint32_t member : pond->Members())
	{
		middle.x += float(member % terrain.GetWidth()) * terrain.GetSpacing() / float(pond->Members().size());
		middle.y += float(member / terrain.GetWidth()) * terrain.GetSpacing() / float(pond->Members().size());
	}
	View()->GetCore().GetCamera().Place(middle + L_Vector(0.0f, -3.0f, 8.0f), middle);
	// Seen so, the water reflects a patch of the sample's clouded sky, which the ripples bend.
	// Its surface flipbook (four frames of 250 ms, two textures by turns, played once) started
	// again on the test's clock runs while the ripples move: at 100 ms and 600 ms it shows the
	// same texture, at 350 ms the other, so only the ripples can change the water between the
	// first and the last tick. A tick at the same time leaves the water as it was.
	HeldTickCount clock;
	clock.now = 100;
	pond->SetSurfaceTextureAnimation(pond->GetSurfaceTextureAnimation());
	ASSERT_TRUE(pond->HasSurfaceAnimation());
	const L_Lake& body = *L_LakeManager::GetLake(pond->GetSurface());
	const auto tick = [&](uint32_t now)
	{
		clock.now = now;
		m_rig.Tick(TimerPicture);
		return m_rig.CaptureView();
	};
	const auto surface = [&]
	{ return body.GetLayer(0).textures[0]; };
	const wxImage first = tick(100);
	const HLTEXTURE firstSurface = surface();
	const wxImage still = tick(100);
	tick(350);
	ASSERT_NE(surface(), firstSurface) << "the surface's flipbook does not run";
	const wxImage moved = tick(600);
	ASSERT_EQ(surface(), firstSurface) << "the surface's flipbook is not back on its first texture";
	ASSERT_TRUE(first.IsOk() && still.IsOk() && moved.IsOk());
	const wxRect water(first.GetWidth() * 3 / 8, first.GetHeight() * 3 / 8, first.GetWidth() / 4, first.GetHeight() / 4);
	// The ripples bend the reflection by little, so a pixel changed by any step counts.
	const auto changed = [&](const wxImage& before, const wxImage& after)
	{
		int count = 0;
		for (int y = water.GetTop(); y <= water.GetBottom(); ++y)
			for (int x = water.GetLeft(); x <= water.GetRight(); ++x)
				count += before.GetRed(x, y) != after.GetRed(x, y) || before.GetGreen(x, y) != after.GetGreen(x, y) ||
						before.GetBlue(x, y) != after.GetBlue(x, y)
					? 1
					: 0;
		return count;
	};
	const int held = changed(first, still);
	const int rippled = changed(first, moved);
	EXPECT_GT(rippled, water.width * water.height / 20);
	EXPECT_LT(held * 10, rippled);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
