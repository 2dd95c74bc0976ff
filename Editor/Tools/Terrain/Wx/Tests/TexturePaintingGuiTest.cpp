// Texture painting tried as a new user would, through the window system on the sample level
// (Sand with a band of Grass): F1 shows the panel with one swatch per texture of the set, a
// click on the second chooses Grass for painting, a brush grown to five cells dragged across
// the view paints Grass corners as one "Paint Textures" entry whose tiles all show their
// type's texture or a variant's, and Ctrl+Z takes the letters back.
#include "TerrainGuiTest.h"

#include "CTerrainTileSet.h"
#include "CTextureSwatch.h"

namespace
{
class TexturePaintingGuiTest : public TerrainGuiTest
{
protected:
	std::vector<uint8_t> Letters()
	{
		const L_Terrain& terrain = Terrain();
		const uint32_t tile = terrain.GetTextureLayerWidth(0);
		std::vector<uint8_t> letters;
		for (uint32_t y = 0; y < terrain.GetHeightInVertices(); y += tile)
			for (uint32_t x = 0; x < terrain.GetWidth(); x += tile)
				letters.push_back(Document().GetWorld().GetTerrain()->GetTileTable().GetTileType(x, y));
		return letters;
	}
};
} // namespace

TEST_F(TexturePaintingGuiTest, TheSecondSwatchPaintsGrassAlongADrag)
{
	m_rig.Type(WXK_F1);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel()) != nullptr; }));
	CTerrainPanel* panel = dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel());
	const CTerrainTileSet* set = Document().GetTileSet();
	ASSERT_NE(set, nullptr);
	ASSERT_EQ(set->GetTextures().size(), 2u);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return panel->GetTextureSwatch(1)->IsShown(); }));
	EXPECT_TRUE(panel->GetTextureSwatch(0)->IsShown());
	EXPECT_FALSE(panel->GetTextureSwatch(2)->IsShown());

	m_rig.Focus(panel->GetTextureSwatch(1));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTerrainSubTool() == SubToolPaintTextures && Document().GetPaintTexture() == 'G'; },
		std::chrono::seconds(20)));
	EXPECT_EQ(Document().GetPaintTextureEntry(), set->FindTileType(CTileType::PrimaryKey('G')));
	FocusView();
	// A brush of a few cells covers a tile corner wherever the pointer is.
	for (int press = 0; press < 4; ++press)
		m_rig.Type(']');

	const std::vector<uint8_t> before = Letters();
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	const wxSize size = View()->wxGLCanvas::GetClientSize();
	const int cx = size.x / 2, cy = size.y / 2;
	MoveTo(cx - 90, cy - 90);
	Settle();
	LeftButton(true);
	Settle();
	for (int step = 1; step <= 6; ++step)
	{
		MoveTo(cx - 90 + step * 30, cy - 90 + step * 30);
		Settle();
	}
	LeftButton(false);
	Settle();

	const std::vector<uint8_t> after = Letters();
	size_t painted = 0;
	for (size_t n = 0; n < after.size(); ++n)
		painted += before[n] != 'G' && after[n] == 'G';
	EXPECT_GT(painted, 0u);
	const CUndoHistory& history = Document().GetHistory();
	ASSERT_EQ(history.GetEntries().GetCount(), entries + 1);
	EXPECT_EQ(std::string(CUndoHistory::EntryOf(history.GetCurrentNode())->GetName().GetNarrow()), "Paint Textures");

	// Every tile shows its key's texture, or one of its variants.
	const L_Terrain& terrain = Terrain();
	const uint32_t tile = terrain.GetTextureLayerWidth(0);
	for (uint32_t y = 0; y + tile < terrain.GetHeightInVertices(); y += tile)
		for (uint32_t x = 0; x + tile < terrain.GetWidth(); x += tile)
		{
			const CTileType* type = set->FindTileType(Document().GetWorld().GetTerrain()->GetTileTable().GetCornerKey(x, y));
			ASSERT_NE(type, nullptr) << x << "," << y;
			const int32_t texture = terrain.GetLayerTexture(0, x, y);
			bool shown = texture == type->textureIndex;
			for (const CTileType& variant : type->variants)
				shown = shown || texture == variant.textureIndex;
			EXPECT_TRUE(shown) << x << "," << y;
		}

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(Letters(), before);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
