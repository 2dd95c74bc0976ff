// The colour brush and the colour smoother: the blend by weight and strength, Ctrl's white,
// Undo's colour and brush, opaque smoothing with corners counting themselves, and a redo that
// paints the vertices the stroke painted whatever the selection is by then.
#include "TerrainDocument.h"

#include "CPaintVertexColorAction.h"
#include "TerrainStrokes.h"

#include <cstdlib>

// Drives recorded colour strokes through a document and reads the result back from the terrain.
// Each test sets known vertex colours, lays a footprint by hand, sets whatever rate and paint
// colour it needs, records a stroke and compares diffuse values; two of them then go through the
// document's history. The helpers address vertices by x and y on the terrain that SetUp stores, so
// they work only after it has run.
class VertexColorPaintingTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		m_terrain = &NewWorld(16);
	}

	uint32_t Vertex(uint32_t x, uint32_t y) const { return x + y * m_terrain->GetWidth(); }
	// Read back as 0xAARRGGBB, whereas paint colours keep red in the low byte: paint 0xFF102030 is
	// stored as 0xFF302010.
	uint32_t Color(uint32_t x, uint32_t y) const { return m_terrain->GetVertex(Vertex(x, y))->diffuse.value; }
	void SetColor(uint32_t x, uint32_t y, uint32_t color) { m_terrain->SetDiffuseColor(Vertex(x, y), L_Color(color)); }

	// Replaces the whole footprint, giving each listed vertex the same weight, so a test's stroke
	// starts from these vertices alone.
	void Footprint(std::vector<std::pair<uint32_t, uint32_t>> vertices, float weight)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		for (const auto& [x, y] : vertices)
			footprint.Append({weight, int32_t(Vertex(x, y)), int32_t(x), int32_t(y), 0});
	}

	void Undo() { Document().GetHistory().OnEditUndo(); }
	void Redo() { Document().GetHistory().OnEditRedo(); }

	L_Terrain* m_terrain = nullptr;
};

TEST_F(VertexColorPaintingTest, PaintBlendsByWeightAndStrength)
{
	// Weight and strength multiply. In the second case 0.5 * 0.5 = 0.25, and a quarter of the way
	// from 0 to 255 is 63.75, so 0x40 passes with a tolerance of 1 for rounding. In the third case
	// strength 0 must leave even the alpha of 0x80 alone.
	const struct
	{
		float weight, strength;
		uint32_t paint; // red low
		uint32_t before, expected; // 0xAARRGGBB
		int tolerance;
	} cases[] = {
		{1.0f, 1.0f, 0xFF102030u, 0x00000000u, 0xFF302010u, 0}, // the colour exactly, alpha 255
		{0.5f, 0.5f, 0xFFFFFFFFu, 0xFF000000u, 0xFF404040u, 1}, // two half steps: a quarter
		{1.0f, 0.0f, 0xFFFFFFFFu, 0x80123456u, 0x80123456u, 0},
	};
	for (const auto& c : cases)
	{
		SetColor(5, 5, c.before);
		Footprint({{5, 5}}, c.weight);
		Document().GetBrush().rate = c.strength;
		Document().SetPaintColor(c.paint);
		RecordPaintVertexColor(Document(), false, false);
		const uint32_t color = Color(5, 5);
		// Channels are compared one byte at a time, so a difference of 1 in one cannot carry into
		// the next. The casts to int come before the subtraction because an unsigned difference
		// would wrap when the result is the darker one.
		for (int shift = 0; shift < 32; shift += 8)
			EXPECT_LE(std::abs(int((color >> shift) & 0xFF) - int((c.expected >> shift) & 0xFF)), c.tolerance)
				<< std::hex << color << " " << c.expected;
	}
}

TEST_F(VertexColorPaintingTest, CtrlPaintsWhiteAndUndoBringsBackColourAndBrush)
{
	SetColor(3, 3, 0xFF000000u);
	Footprint({{3, 3}}, 1.0f);
	Document().GetBrush().rate = 1.0f;
	// Red, with its low byte set, so the white found below can only come from the Ctrl argument.
	Document().SetPaintColor(0xFF0000FFu);
	RecordPaintVertexColor(Document(), true, false);
	EXPECT_EQ(Color(3, 3), 0xFFFFFFFFu);
	// Colour, rate and modified flag are all moved away from the stroke's values, so the checks
	// after Undo fail unless it restores them. The colour expected back is the stroke's white, not
	// the red set before it.
	Document().SetPaintColor(0xFF00FF00u);
	Document().GetBrush().rate = 0.25f;
	Document().SetModifiedFlag(false);
	Undo();
	EXPECT_EQ(Color(3, 3), 0xFF000000u);
	EXPECT_EQ(Document().GetPaintColor(), 0xFFFFFFFFu);
	EXPECT_EQ(Document().GetBrush().rate, 1.0f);
	EXPECT_TRUE(Document().IsModified());
}

TEST_F(VertexColorPaintingTest, SmoothingIsOpaqueAndACornerCountsItself)
{
	// Strength 1: centre weight 0, each vertex the mean of its eight neighbours.
	for (uint32_t y = 0; y < m_terrain->GetHeightInVertices(); ++y)
		for (uint32_t x = 0; x < m_terrain->GetWidth(); ++x)
			SetColor(x, y, 0x00000000u);
	// A direct neighbour of the corner at (0, 0), so one of its eight samples has red 255 and the
	// mean is 255 / 8 = 31.875. The odd alphas here and at (6, 6) show that the smoothed result is
	// set to 255 whatever was stored.
	SetColor(1, 0, 0x10FF0000u);
	SetColor(6, 6, 0x20000000u);
	Footprint({{0, 0}, {6, 6}}, 1.0f);
	RecordSmoothVertexColor(Document(), 0, false);
	// The corner's five missing neighbours are itself (black); one of eight is red.
	const uint32_t corner = Color(0, 0);
	EXPECT_EQ(corner >> 24, 0xFFu);
	EXPECT_NEAR(double((corner >> 16) & 0xFF), 255.0 / 8.0, 1.0);
	EXPECT_EQ(corner & 0xFFFF, 0u);
	EXPECT_EQ(Color(6, 6), 0xFF000000u);
	Undo();
	EXPECT_EQ(Color(0, 0), 0x00000000u);
	EXPECT_EQ(Color(6, 6), 0x20000000u);
}

TEST_F(VertexColorPaintingTest, RedoPaintsTheSelectionTheStrokeHad)
{
	Footprint({{4, 4}, {5, 4}, {6, 4}}, 1.0f);
	Document().GetBrush().rate = 1.0f;
	Document().SetPaintColor(0xFFFFFFFFu);
	for (uint32_t x = 4; x <= 6; ++x)
		SetColor(x, 4, 0xFF000000u);
	CVertexSelection& selection = Document().GetVertexSelection();
	// Only the middle vertex of the three in the footprint is selected, which confines the stroke
	// to it: (4, 4) stays black.
	selection.Select({1.0f, int32_t(Vertex(5, 4)), 5, 4, 0});
	RecordPaintVertexColor(Document(), false, false);
	EXPECT_EQ(Color(4, 4), 0xFF000000u);
	EXPECT_EQ(Color(5, 4), 0xFFFFFFFFu);
	Undo();
	EXPECT_EQ(Color(5, 4), 0xFF000000u);
	// The selection moves to (6, 4) between Undo and Redo. A redo that consulted the current
	// selection would paint (6, 4) and leave (5, 4) black.
	selection.Deselect(int32_t(Vertex(5, 4)));
	selection.Select({1.0f, int32_t(Vertex(6, 4)), 6, 4, 0});
	Redo();
	EXPECT_EQ(Color(5, 4), 0xFFFFFFFFu);
	EXPECT_EQ(Color(6, 4), 0xFF000000u);
	EXPECT_EQ(Color(4, 4), 0xFF000000u);
}
