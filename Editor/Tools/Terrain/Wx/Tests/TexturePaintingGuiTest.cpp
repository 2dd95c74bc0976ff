// Texture and colour painting tried as a new user would, through the window system on the
// sample level (Sand with a band of Grass): F1 shows the panel with one swatch per texture of
// the set, a click on the second chooses Grass for painting, a brush grown to five cells
// dragged across the view paints Grass corners as one "Paint Textures" entry whose tiles all
// show their type's texture or a variant's, and Ctrl+Z takes the letters back. V and a drag
// tint the vertices on the path as one "Paint Vertex Color" entry; Shift and a click pick the
// colour under the pointer instead. The Switch Tileset wizard taken to "Rocky" with Sand
// mapped to Rock shows Rock where Sand was.
#include "TerrainGuiTest.h"

#include "CSwitchTilesetPage1.h"
#include "CSwitchTilesetPage2.h"
#include "CTerrainTileSet.h"
#include "CTextureSwatch.h"
#include "ColourSwatches.h"
#include "L_Color.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/dialog.h>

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
	std::vector<uint32_t> VertexColours()
	{
		const L_Terrain& terrain = Terrain();
		std::vector<uint32_t> colours;
		for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
			colours.push_back(terrain.GetVertex(n)->diffuse.value);
		return colours;
	}
	// The view focused and the brush five cells wide: it covers a tile corner wherever the
	// pointer is.
	void GrowBrush()
	{
		FocusView();
		for (int press = 0; press < 4; ++press)
			m_rig.Type(']');
	}
	wxPoint ViewMiddle()
	{
		const wxSize size = View()->wxGLCanvas::GetClientSize();
		return wxPoint(size.x / 2, size.y / 2);
	}
	// A drag of the left button from (x, y) by (dx, dy) a step, six steps.
	void Drag(int x, int y, int dx, int dy)
	{
		MoveTo(x, y);
		Settle();
		LeftButton(true);
		Settle();
		for (int step = 1; step <= 6; ++step)
		{
			MoveTo(x + step * dx, y + step * dy);
			Settle();
		}
		LeftButton(false);
		Settle();
	}
	std::string CurrentEntryName()
	{
		return std::string(CUndoHistory::EntryOf(Document().GetHistory().GetCurrentNode())->GetName().GetNarrow());
	}
};

// The pixels of the view that show rock: the sample tiles paint Rock grey, Sand a warm yellow
// and Grass green, so a lit pixel whose channels lie within a fifth of its brightest is rock
// (or a grey model, the same before and after).
size_t RockPixels(const wxImage& image)
{
	size_t count = 0;
	const unsigned char* rgb = image.GetData();
	for (size_t n = 0; n < size_t(image.GetWidth()) * size_t(image.GetHeight()); ++n, rgb += 3)
	{
		const int brightest = std::max({rgb[0], rgb[1], rgb[2]}), darkest = std::min({rgb[0], rgb[1], rgb[2]});
		count += brightest > 48 && 5 * (brightest - darkest) < brightest;
	}
	return count;
}

// What a choice sends when the designer picks the entry of that text.
void Choose(wxWindow* window, const char* text)
{
	wxChoice* choice = dynamic_cast<wxChoice*>(window);
	ASSERT_NE(choice, nullptr) << text;
	const int item = choice->FindString(text);
	ASSERT_NE(item, wxNOT_FOUND) << text;
	choice->SetSelection(item);
	wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
	event.SetInt(item);
	event.SetString(choice->GetString(unsigned(item)));
	event.SetEventObject(choice);
	choice->GetEventHandler()->ProcessEvent(event);
}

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
	GrowBrush();

	const std::vector<uint8_t> before = Letters();
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	const wxPoint middle = ViewMiddle();
	Drag(middle.x - 90, middle.y - 90, 30, 30);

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

TEST_F(TexturePaintingGuiTest, VTintsTheVerticesAlongADragAndShiftPicksTheColourUnderThePointer)
{
	// Red, in the document's red-low order: the colour the designer chose in the panel.
	constexpr uint32_t Red = 0xFF0000FFu;
	Document().SetPaintColor(Red);
	m_rig.Type('V');
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetToolMode() == int32_t(ModeTerrain) && Document().GetTerrainSubTool() == SubToolPaintColor; },
		std::chrono::seconds(20)));
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return dynamic_cast<CTerrainPanel*>(m_rig.Frame().GetPanel()) != nullptr; }));
	GrowBrush();

	const std::vector<uint32_t> before = VertexColours();
	const uint32_t entries = Document().GetHistory().GetEntries().GetCount();
	const wxPoint middle = ViewMiddle();
	Drag(middle.x - 90, middle.y - 60, 30, 20);

	const std::vector<uint32_t> after = VertexColours();
	size_t tinted = 0;
	for (size_t n = 0; n < after.size(); ++n)
	{
		if (after[n] == before[n])
			continue;
		++tinted;
		// Towards red: red does not fall, green and blue do not grow.
		const L_Color was(before[n]), now(after[n]);
		EXPECT_GE(now.GetRed(), was.GetRed()) << n;
		EXPECT_LE(now.GetGreen(), was.GetGreen()) << n;
		EXPECT_LE(now.GetBlue(), was.GetBlue()) << n;
	}
	EXPECT_GT(tinted, 0u);
	ASSERT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	EXPECT_EQ(CurrentEntryName(), "Paint Vertex Color");

	// Shift and a click off the path: the dropper takes the colour of the vertex nearest the
	// pointer, paints nothing, and the panel's colour swatch shows it.
	MoveTo(middle.x + 100, middle.y - 100);
	Settle();
	const L_Vector at = View()->GetCore().GetInput().GetCursorWorldPosition();
	uint32_t column = 0, row = 0;
	Terrain().WorldToNearestVertex(at.x, at.y, column, row);
	L_Color under;
	Terrain().GetDiffuseColor(column, row, under);
	ASSERT_NE(under.SwapRedBlue(), Red);
	Shift(true);
	Settle();
	LeftButton(true);
	Settle();
	LeftButton(false);
	Shift(false);
	Settle();
	EXPECT_EQ(Document().GetPaintColor(), under.SwapRedBlue());
	EXPECT_EQ(VertexColours(), after);
	EXPECT_EQ(Document().GetHistory().GetEntries().GetCount(), entries + 1);
	const CColorSwatch* swatch = dynamic_cast<CColorSwatch*>(wxWindow::FindWindowById(CTerrainPanel::ColourSwatchId, m_rig.Frame().GetPanel()));
	ASSERT_NE(swatch, nullptr);
	EXPECT_EQ(swatch->GetColor(), under.SwapRedBlue() & 0x00FFFFFFu);

	m_rig.Type('Z', wxMOD_CONTROL);
	Settle();
	EXPECT_EQ(VertexColours(), before);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(TexturePaintingGuiTest, TheWizardToRockyWithSandAsRockShowsRockWhereSandWas)
{
	const std::vector<uint8_t> letters = Letters();
	ASSERT_NE(std::count(letters.begin(), letters.end(), 'A'), 0);
	const size_t rockBefore = RockPixels(m_rig.CaptureView());

	bool finishWaited = false;
	m_rig.DriveNextDialog(
		[&](wxDialog& wizard)
		{
			Choose(wizard.FindWindow(CSwitchTilesetPage1::TargetListId), "Rocky");
			EXPECT_TRUE(PressButtonOf(wizard, wxID_FORWARD));
			// Sand's row first, then Grass's: the source set's textures by letter.
			Choose(wizard.FindWindow(CSwitchTilesetPage2::FirstRowId), "Rock");
			finishWaited = !wizard.FindWindow(wxID_FORWARD)->IsEnabled();
			Choose(wizard.FindWindow(CSwitchTilesetPage2::FirstRowId + 3), "Grass");
			EXPECT_TRUE(wizard.FindWindow(wxID_FORWARD)->IsEnabled());
			EXPECT_TRUE(PressButtonOf(wizard, wxID_FORWARD));
		});
	m_rig.RunCommand(CommandSwitchTilesetsWizard);
	ASSERT_TRUE(m_rig.WaitUntil([&]
		{ return Document().GetTileSet() != nullptr && std::string(Document().GetTileSet()->GetName().GetNarrow()) == "Rocky"; },
		std::chrono::seconds(20)));
	ASSERT_FALSE(m_rig.DialogsSeen().empty());
	EXPECT_EQ(m_rig.DialogsSeen().back(), "Switch Tileset Wizard");
	EXPECT_TRUE(finishWaited);

	const std::vector<uint8_t> switched = Letters();
	ASSERT_EQ(switched.size(), letters.size());
	for (size_t n = 0; n < letters.size(); ++n)
		EXPECT_EQ(switched[n], letters[n] == 'A' ? 'B' : letters[n]) << n;
	const CTileType* rock = Document().GetTileSet()->FindTileType(CTileType::PrimaryKey('B'));
	ASSERT_NE(rock, nullptr);
	ASSERT_GE(rock->textureIndex, 0);
	const L_Terrain& terrain = Terrain();
	const uint32_t tile = terrain.GetTextureLayerWidth(0);
	size_t rockTiles = 0;
	for (uint32_t y = 0; y + tile < terrain.GetHeightInVertices(); y += tile)
		for (uint32_t x = 0; x + tile < terrain.GetWidth(); x += tile)
			if (Document().GetWorld().GetTerrain()->GetTileTable().GetCornerKey(x, y) == CTileType::PrimaryKey('B'))
			{
				++rockTiles;
				EXPECT_EQ(terrain.GetLayerTexture(0, x, y), rock->textureIndex) << x << "," << y;
			}
	EXPECT_GT(rockTiles, 0u);

	// The view draws Rock where it drew Sand.
	Settle();
	const wxImage view = m_rig.CaptureView();
	ASSERT_TRUE(view.IsOk());
	EXPECT_GT(RockPixels(view), rockBefore + size_t(view.GetWidth()) * size_t(view.GetHeight()) / 20);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
