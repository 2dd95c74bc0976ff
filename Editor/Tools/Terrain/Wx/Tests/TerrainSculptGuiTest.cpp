// Sculpting tried as a new user would, through the window system on the sample level: F1 shows
// the terrain panel, "." chooses Raise Height and checks its button, "]" grows the footprint
// drawn in the view, a left-drag raises the ground along its path as one "Paint Height" entry,
// Ctrl+Z and Ctrl+Y take it back and bring it again vertex for vertex, and the release
// refreshes what follows the terrain's shape once. A push over a selection of the whole map
// raises every vertex and Ctrl+Z takes it back.
#include "TerrainGuiTest.h"
#include "TerrainHeightActions.h"

namespace
{
class TerrainSculptGuiTest : public TerrainGuiTest
{
};
} // namespace

TEST_F(TerrainSculptGuiTest, ARaiseStrokeIsOneEntryThatUndoAndRedoReplay)
{
	m_rig.Type(WXK_F1);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel()) != nullptr; }));
	EXPECT_EQ(Document().GetToolMode(), int32_t(ModeTerrain));
	FocusView();
	m_rig.Type('.');
	EXPECT_EQ(Document().GetTerrainSubTool(), SubToolRaiseHeight);
	ASSERT_NE(ToolButton("RAISEHEIGHT"), nullptr);
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return ToolButton("RAISEHEIGHT")->GetValue(); },
		std::chrono::seconds(20)));
	EXPECT_FALSE(ToolButton("SelectVertices")->GetValue());

	// The pointer over the ground in the middle of the view; "]" grows the brush there.
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2, cy = size.y / 2;
	MoveTo(cx, cy);
	Settle();
	const uint32_t footprintBefore = Document().GetFootprint().GetCount();
	const wxImage viewBefore = m_rig.CaptureView();
	for (int press = 0; press < 6; ++press)
		m_rig.Type(']');
	Settle();
	const uint32_t footprintAfter = Document().GetFootprint().GetCount();
	EXPECT_GT(footprintAfter, footprintBefore);
	EXPECT_EQ(Document().GetBrush().width, 7u);
	const wxImage viewAfter = m_rig.CaptureView();
	ASSERT_TRUE(viewBefore.IsOk() && viewAfter.IsOk());
	EXPECT_NE(std::memcmp(viewBefore.GetData(), viewAfter.GetData(), size_t(viewAfter.GetWidth()) * viewAfter.GetHeight() * 3), 0)
		<< "the larger footprint is drawn";

	// A drag across the middle.
	const std::vector<uint8_t> before = VertexBytes(Terrain());
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	const uint32_t strokeEnds = Tool()->GetStrokeEndCount();
	const L_Vector start = View()->GetCore().GetInput().GetCursorWorldPosition();
	const float startHeight = Terrain().GetHeightAt(start.x, start.y);
	LeftButton(true);
	Settle();
	for (int step = 1; step <= 4; ++step)
	{
		MoveTo(cx + step * 25, cy);
		Settle();
	}
	const L_Vector end = View()->GetCore().GetInput().GetCursorWorldPosition();
	EXPECT_EQ(Tool()->GetStrokeEndCount(), strokeEnds) << "nothing refreshed while the button is held";
	LeftButton(false);
	Settle();
	EXPECT_EQ(Tool()->GetStrokeEndCount(), strokeEnds + 1);

	const std::vector<uint8_t> after = VertexBytes(Terrain());
	ASSERT_NE(after, before);
	EXPECT_GT(Terrain().GetHeightAt(start.x, start.y), startHeight);
	const float endHeight = Terrain().GetHeightAt(end.x, end.y);
	const CUndoHistory& history = Document().GetHistory();
	ASSERT_EQ(history.GetEntries().GetCount(), entries + 1);
	const CHistoryEntry* stroke = CUndoHistory::EntryOf(history.GetCurrentNode());
	EXPECT_EQ(std::string(stroke->GetName().GetNarrow()), "Paint Height");
	EXPECT_GT(stroke->GetSubActionCount(), 2u);

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_TRUE(VertexBytes(Terrain()) == before) << "Ctrl+Z restores every vertex record";
	EXPECT_GT(endHeight, Terrain().GetHeightAt(end.x, end.y)) << "the ground rose along the path";
	m_rig.Type('Y', wxMOD_CONTROL);
	Settle();
	EXPECT_TRUE(VertexBytes(Terrain()) == after) << "Ctrl+Y repeats them";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// A push of the whole map, as a designer makes it who selected every vertex: the Push-pull
// button chosen with a click, a drag up over the view raises every vertex by one step a tick as
// one "Move Selected Verts" entry, and Ctrl+Z brings every vertex record back.
TEST_F(TerrainSculptGuiTest, APushOfTheWholeMapRaisesEveryVertexAndCtrlZTakesItBack)
{
	m_rig.Type(WXK_F1);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel()) != nullptr; }));
	// Painting the selection over the whole map is the select tool's own business.
	const L_Terrain& terrain = Terrain();
	CVertexSelection& selection = Document().GetVertexSelection();
	selection.Resize(terrain.GetVertexCount());
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		selection.Select({1.0f, int32_t(n), int32_t(n % terrain.GetWidth()), int32_t(n / terrain.GetWidth()), 0});
	wxToggleButton* pushPull = ToolButton("PUSHPULLHEIGHT");
	ASSERT_NE(pushPull, nullptr);
	ASSERT_TRUE(m_rig.Click(pushPull, [&]
		{ return Document().GetTerrainSubTool() == SubToolPushPullHeight; }));

	FocusView();
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2, cy = size.y / 2;
	MoveTo(cx, cy);
	Settle();
	std::vector<float> before(terrain.GetVertexCount());
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		before[n] = terrain.GetVertexHeight(n);
	const std::vector<uint8_t> recordsBefore = VertexBytes(terrain);
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	LeftButton(true);
	Settle();
	for (int step = 1; step <= 3; ++step)
	{
		MoveTo(cx, cy - step * 20);
		Settle();
	}
	LeftButton(false);
	Settle();

	ASSERT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	const CHistoryEntry* push = CUndoHistory::EntryOf(Document().GetHistory().GetCurrentNode());
	EXPECT_EQ(std::string(push->GetName().GetNarrow()), "Move Selected Verts");
	uint32_t raised = 0;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		raised += terrain.GetVertexHeight(n) > before[n] || before[n] >= CTerrainHeightAction::MaxHeight ? 1u : 0u;
	EXPECT_EQ(raised, terrain.GetVertexCount()) << "every vertex rose";
	EXPECT_TRUE(Document().IsModified());

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_TRUE(VertexBytes(terrain) == recordsBefore) << "Ctrl+Z restores every vertex record";
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
