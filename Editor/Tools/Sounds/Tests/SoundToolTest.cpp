#include "SoundFixture.h"

#include "UpdateHints.h"
#include "ViewCamera.h"
#include "WindowSystem.h"

#include <memory>

class SoundToolTest : public SoundDocumentTest
{
protected:
	void SetUp() override
	{
		SoundDocumentTest::SetUp();
		LoadIcons();
		Sounds().SetCurrentEvent(1);
		m_context = std::make_unique<ViewToolContext>(ViewToolContext{Document(), m_hints, m_camera, m_band});
		m_placeTool = std::make_unique<CSoundTool>(*m_context, true);
		m_selectTool = std::make_unique<CSoundTool>(*m_context, false);
	}

	static ToolInput ClickAt(float x, float y, bool shift = false)
	{
		ToolInput input;
		input.hit = true;
		input.left = true;
		input.hitPoint = L_Vector(x, y, 0.0f);
		input.shift = shift;
		input.pickDirection = L_Vector(0.0f, 0.0f, -1.0f);
		return input;
	}

	UpdateHints m_hints;
	ViewCamera m_camera{m_hints};
	ViewRubberBand m_band;
	std::unique_ptr<ViewToolContext> m_context; // the document exists from SetUp on
	std::unique_ptr<CSoundTool> m_placeTool, m_selectTool;
};

TEST_F(SoundToolTest, ShiftClicksAddNodesToTheSelectedSoundOneEntryEach)
{
	m_placeTool->Press(ClickAt(10, 10));
	ASSERT_EQ(Sounds().GetSoundCount(), 1u);
	CSoundItem* sound = Sounds().CollectSounds()[0];
	const uint32_t entries = HistoryEntries();
	m_placeTool->Press(ClickAt(20, 10, true));
	m_placeTool->Press(ClickAt(30, 12, true));
	m_placeTool->Press(ClickAt(40, 15, true));
	EXPECT_EQ(HistoryEntries(), entries + 3);
	EXPECT_EQ(Sounds().GetSoundCount(), 1u);
	ASSERT_EQ(sound->GetNodeCount(), 4u);
	EXPECT_EQ(sound->GetPoints().size(), 4u) << "it plays along the path of its four nodes";
	EXPECT_TRUE(sound->IsPlaying());

	// A plain click places a new sound and leaves only it selected.
	m_placeTool->Press(ClickAt(50, 50));
	EXPECT_EQ(Sounds().GetSoundCount(), 2u);
	EXPECT_FALSE(sound->IsSelected());
	EXPECT_EQ(Sounds().GetSelectedItems().GetCount(), 1u);
}

TEST_F(SoundToolTest, DraggingTwoSelectedNodesIsOneEntryOfTwoMoves)
{
	m_placeTool->Press(ClickAt(10, 10));
	CSoundItem* sound = Sounds().CollectSounds()[0];
	m_placeTool->Press(ClickAt(20, 10, true));
	m_placeTool->Press(ClickAt(30, 10, true));
	Sounds().DeselectAll();
	sound->SelectNodeAt(sound->GetNodes()[0].position);
	sound->SelectNodeAt(sound->GetNodes()[1].position);
	Sounds().AddToSelection(sound);
	const uint32_t entries = HistoryEntries();

	// The cursor is over the first node.
	ASSERT_TRUE(sound->HitTest(L_Vector(10, 10, 50), L_Vector(0, 0, -1)));
	Sounds().HighlightSound(sound);
	m_selectTool->Press(ClickAt(10, 10));
	ASSERT_TRUE(m_selectTool->IsDragging());
	ToolInput move = ClickAt(12, 13);
	move.hitChange = L_Vector(2, 3, 0);
	m_selectTool->Move(move);
	m_selectTool->Release(move);
	EXPECT_FALSE(m_selectTool->IsDragging());
	ASSERT_EQ(HistoryEntries(), entries + 1) << "one drag, one entry";
	const CHistoryEntry* entry = Document().GetHistory().EntryOf(Document().GetHistory().GetCurrentNode());
	EXPECT_EQ(entry->GetName(), L_String("Move Sound node"));
	EXPECT_EQ(entry->GetSubActionCount(), 1u);
	const L_Terrain& terrain = *Document().GetWorld().GetTerrain();
	EXPECT_EQ(sound->GetNodes()[0].position, L_Vector(12, 13, terrain.GetHeightAt(12, 13)));
	EXPECT_EQ(sound->GetNodes()[1].position, L_Vector(22, 13, terrain.GetHeightAt(22, 13)));
	EXPECT_EQ(sound->GetNodes()[2].position.x, 30.0f) << "not selected: stays";

	Document().GetHistory().OnEditUndo();
	EXPECT_EQ(sound->GetNodes()[0].position.x, 10.0f);
	EXPECT_EQ(sound->GetNodes()[1].position.x, 20.0f);
}

TEST_F(SoundToolTest, ARubberBandSelectsTheNodesInsideItAndTheirSound)
{
	// Looking along +y at a three-node sound: two nodes left of the middle, one right of it.
	m_camera.Place(L_Vector(32.0f, 0.0f, 5.0f), L_Vector(32.0f, 20.0f, 0.0f));
	m_placeTool->Press(ClickAt(26, 20));
	CSoundItem* sound = Sounds().CollectSounds()[0];
	m_placeTool->Press(ClickAt(30, 20, true));
	m_placeTool->Press(ClickAt(38, 20, true));
	ASSERT_EQ(sound->GetNodeCount(), 3u);
	Sounds().UpdateVisibleItems();
	ASSERT_EQ(Sounds().GetVisibleItems().GetCount(), 1u);

	// A press on no node deselects and starts the band; the band over the left half selects
	// the two nodes there and with them the sound.
	ToolInput corner = ClickAt(0, 0);
	m_selectTool->Press(corner);
	EXPECT_FALSE(sound->IsSelected());
	EXPECT_TRUE(m_band.dragging[SoundRubberBandFlag]);
	ToolInput across = corner;
	across.cursorX = int32_t(HeadlessDisplayWidth / 2);
	across.cursorY = int32_t(HeadlessDisplayHeight);
	m_selectTool->Move(across);
	EXPECT_TRUE(sound->IsSelected());
	EXPECT_EQ(sound->GetSelectedNodeCount(), 2u);
	EXPECT_NE(sound->GetNodes()[0].selected, 0);
	EXPECT_NE(sound->GetNodes()[1].selected, 0);
	EXPECT_EQ(sound->GetNodes()[2].selected, 0);

	// The band shrunk to a corner holds no node: the sound is deselected again.
	ToolInput back = corner;
	back.cursorX = back.cursorY = 2;
	m_selectTool->Move(back);
	EXPECT_FALSE(sound->IsSelected());
	EXPECT_EQ(sound->GetSelectedNodeCount(), 0u);
	m_selectTool->Move(across);
	m_selectTool->Release(across);

	// Delete takes the two banded nodes, one entry each, and keeps the sound on its third node.
	const uint32_t entries = HistoryEntries();
	m_selectTool->DeleteSelection();
	EXPECT_EQ(HistoryEntries(), entries + 2);
	ASSERT_EQ(Sounds().GetSoundCount(), 1u);
	ASSERT_EQ(sound->GetNodeCount(), 1u);
	EXPECT_EQ(sound->GetNodes()[0].position.x, 38.0f);
}
