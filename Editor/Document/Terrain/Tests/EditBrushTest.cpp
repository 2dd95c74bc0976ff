// The edit brush: its weights for small sizes, the falloff curve and softness, copies, and
// the previews it draws into a pixel buffer.
#include "CEditBrush.h"
#include "FalloffPower.h"
#include "PixelBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
CEditBrush Brush(uint32_t width, uint32_t height, float softness = 1.0f, float falloff = 0.5f)
{
	CEditBrush brush;
	brush.width = width;
	brush.height = height;
	brush.softness = softness;
	brush.falloff = falloff;
	brush.ComputeWeights();
	return brush;
}

TEST(EditBrush, StartsAsTheOneByOneBrushWithoutWeights)
{
	const CEditBrush brush;
	EXPECT_EQ(brush.firstSetting, 0);
	EXPECT_EQ(brush.width, 1u);
	EXPECT_EQ(brush.height, 1u);
	EXPECT_EQ(brush.constrainProportions, 1);
	EXPECT_EQ(brush.softness, 1.0f);
	EXPECT_EQ(brush.rate, 1.0f);
	EXPECT_EQ(brush.falloff, 0.5f);
	EXPECT_EQ(brush.smoothingRate, 100);
	EXPECT_EQ(std::string(brush.name.GetNarrow()), "Size 1x1");
	EXPECT_FALSE(brush.HasWeights());
}

TEST(EditBrush, SmallBrushesWeighFromTheCellCornerAtTheCentre)
{
	// The only cell of a 1 x 1 brush lies sqrt(0.5) from the centre, outside the radius 0.5; a
	// brush with no cell inside weighs its middle cell fully, so the smallest brush still paints.
	EXPECT_EQ(Brush(1, 1).GetWeight(0, 0), 1.0f);
	EXPECT_TRUE(Brush(1, 1).HasWeights());
	const CEditBrush thin = Brush(1, 5);
	for (uint32_t row = 0; row < 5; ++row)
		EXPECT_EQ(thin.GetWeight(0, row), row == 2 ? 1.0f : 0.0f) << row;

	const CEditBrush two = Brush(2, 2);
	EXPECT_EQ(two.GetWeight(1, 1), 1.0f);
	EXPECT_EQ(two.GetWeight(0, 0), 0.0f);
	EXPECT_EQ(two.GetWeight(1, 0), 0.0f); // exactly on the rim
	EXPECT_EQ(two.GetWeight(0, 1), 0.0f);

	EXPECT_NEAR(Brush(3, 3).GetWeight(1, 1), 1.0 - std::sqrt(0.5) / 1.5, 1e-6);
	EXPECT_EQ(Brush(3, 3).GetWeight(3, 1), 0.0f); // outside the brush
}

TEST(EditBrush, FiveByThreeFallsLinearlyToZeroAtTheEllipse)
{
	const CEditBrush brush = Brush(5, 3);
	for (uint32_t y = 0; y < 3; ++y)
	{
		for (uint32_t x = 0; x < 5; ++x)
		{
			// With falloff 0.5 the weight is 1 - (the distance over the ellipse's radius).
			const double u = (double(x) - 2.5) / 2.5, v = (double(y) - 1.5) / 1.5;
			const double expected = std::max(0.0, 1.0 - std::sqrt(u * u + v * v));
			EXPECT_NEAR(brush.GetWeight(x, y), expected, 1e-6) << x << ", " << y;
		}
	}
	EXPECT_EQ(brush.GetWeight(0, 1), 0.0f); // (2.5, 0.5): outside
	EXPECT_EQ(brush.GetWeight(2, 0), 0.0f); // (0.5, 1.5): outside
	EXPECT_GT(brush.GetWeight(1, 1), 0.3f);

	// Softness 0: every cell inside the ellipse weighs 1.
	const CEditBrush hard = Brush(5, 3, 0.0f);
	for (uint32_t y = 0; y < 3; ++y)
	{
		for (uint32_t x = 0; x < 5; ++x)
			EXPECT_EQ(hard.GetWeight(x, y), brush.GetWeight(x, y) > 0.0f ? 1.0f : 0.0f) << x << ", " << y;
	}
}

TEST(EditBrush, TheFalloffIsTheCurvesValueAtHalfTheRadius)
{
	struct Case
	{
		float falloff;
		float weight;
	};
	for (const Case c : {Case{0.25f, 0.75f}, Case{0.5f, 0.5f}, Case{0.75f, 0.25f}})
	{
		// Cell (4, 2) of an 8 x 8 brush lies straight above the centre (4, 4), radius 4.
		EXPECT_NEAR(Brush(8, 8, 1.0f, c.falloff).GetWeight(4, 2), c.weight, 1e-6) << c.falloff;
		EXPECT_NEAR(FalloffPower(c.falloff, 0.5f), 1.0f - c.weight, 1e-6);
	}
	EXPECT_NEAR(Brush(8, 8, 0.5f, 0.25f).GetWeight(4, 2), 1.0f - 0.5f * 0.25f, 1e-6);
	EXPECT_EQ(FalloffPower(0.5f, 0.3f), 0.3f);
}

TEST(EditBrush, CopiesTakeTheWeightsOrNone)
{
	CEditBrush source = Brush(5, 3, 0.5f, 0.25f);
	source.firstSetting = 7;
	source.rate = 0.3f;
	source.smoothingRate = 40;
	source.constrainProportions = 0;
	source.name = "Mine";
	CEditBrush copy = Brush(2, 2);
	copy = source;
	EXPECT_EQ(copy.width, 5u);
	EXPECT_EQ(copy.height, 3u);
	EXPECT_EQ(copy.softness, 0.5f);
	EXPECT_EQ(copy.falloff, 0.25f);
	EXPECT_EQ(copy.firstSetting, 7);
	EXPECT_EQ(copy.rate, 0.3f);
	EXPECT_EQ(copy.smoothingRate, 40);
	EXPECT_EQ(copy.constrainProportions, 0);
	EXPECT_EQ(std::string(copy.name.GetNarrow()), "Mine");
	ASSERT_TRUE(copy.HasWeights());
	EXPECT_EQ(copy.GetWeight(1, 1), source.GetWeight(1, 1));

	// A brush without weights leaves none behind.
	copy = CEditBrush();
	EXPECT_FALSE(copy.HasWeights());
	EXPECT_EQ(copy.GetWeight(1, 1), 0.0f);
	EXPECT_EQ(std::string(copy.name.GetNarrow()), "Size 1x1");
	const CEditBrush constructed(source);
	EXPECT_EQ(constructed.GetWeight(2, 1), source.GetWeight(2, 1));
}

constexpr L_Color Face{0xFFD4D0C8u}; // 212, 208, 200
constexpr L_Color Colour{0xFFFF0000u}; // red
constexpr L_Color Untouched{0xFF123456u};

L_Color GoldenColour(char key)
{
	switch (key)
	{
	case 'F': return Face; // weight 0
	case '1': return L_Color(0xFFE18E89u); // weight 0.3136: 225.49, 142.77, 137.28
	case '2': return L_Color(0xFFEE504Du); // weight 0.6113: 238.28, 80.86, 77.75
	default: return Untouched;
	}
}

TEST(EditBrush, PaintWeightsBlendsTheButtonFaceTowardsTheColourPerCell)
{
	// The 5 x 3 brush stretched over 10 x 6 pixels at (1, 1): each cell is 2 x 2 pixels.
	const char* golden[] = {
		"............",
		".FFFFFFFFFF.",
		".FFFFFFFFFF.",
		".FF11222211.",
		".FF11222211.",
		".FF11222211.",
		".FF11222211.",
		"............",
	};
	PixelBuffer pixels(12, 8, Untouched);
	CEditBrush brush;
	brush.width = 5;
	brush.height = 3;
	brush.PaintWeights(L_ScreenRect{1, 1, 11, 7}, pixels, Face, Colour);
	EXPECT_TRUE(brush.HasWeights()); // computed on the way
	for (int y = 0; y < 8; ++y)
	{
		for (int x = 0; x < 12; ++x)
			EXPECT_EQ(pixels.GetPixel(x, y).value, GoldenColour(golden[y][x]).value) << x << ", " << y;
	}

	// A target partly outside the buffer draws what falls inside.
	PixelBuffer small(3, 3, Untouched);
	brush.PaintWeights(L_ScreenRect{-4, -2, 6, 4}, small, Face, Colour);
	EXPECT_EQ(small.GetPixel(0, 1).value, GoldenColour('2').value); // pixel (4, 3) of the 10 x 6

	// A softness above 1 gives weights below 0: the channels stop at 255 rather than wrap.
	brush.softness = 4.0f; // cell (1, 1): 1 - 4 x 0.6864 = -1.745
	PixelBuffer harsh(5, 3, Untouched);
	brush.PaintWeights(L_ScreenRect{0, 0, 5, 3}, harsh, Face, Colour);
	EXPECT_EQ(harsh.GetPixel(1, 1).value, L_Color(136, 255, 255).value); // 212 x 2.7455 - 255 x 1.7455 = 136.9
	EXPECT_EQ(harsh.GetPixel(0, 0).value, Face.value);
}

TEST(EditBrush, PaintCentresABrushThatFitsAndHalvesOneThatDoesNot)
{
	const L_ScreenRect preview{10, 20, 110, 120};
	PixelBuffer pixels(130, 130, Untouched);

	CEditBrush large;
	large.width = 200;
	large.height = 200;
	const CBrushPreview scaled = large.Paint(preview, pixels, Face, Colour);
	EXPECT_TRUE(scaled.scaled);
	// 50 x 50 at left 10 + 50 - 25, top 20 + 50 - 37 (three quarters of 50).
	EXPECT_EQ(scaled.box.left, 35);
	EXPECT_EQ(scaled.box.top, 33);
	EXPECT_EQ(scaled.box.right, 85);
	EXPECT_EQ(scaled.box.bottom, 83);
	EXPECT_EQ(std::string(scaled.caption.GetNarrow()), "200x200");
	EXPECT_EQ(scaled.captionArea.left, 10);
	EXPECT_EQ(scaled.captionArea.right, 110);
	EXPECT_EQ(scaled.captionArea.bottom, 120);
	EXPECT_EQ(pixels.GetPixel(35 + 25, 33 + 25).value, Colour.value); // the centre cell weighs 1
	EXPECT_EQ(pixels.GetPixel(35, 33).value, Face.value);
	EXPECT_EQ(pixels.GetPixel(34, 33).value, Untouched.value);
	EXPECT_EQ(pixels.GetPixel(85, 83).value, Untouched.value);

	// 98% of the preview on one side is enough to scale.
	CEditBrush tall;
	tall.width = 10;
	tall.height = 98;
	EXPECT_TRUE(tall.Paint(preview, pixels, Face, Colour).scaled);

	CEditBrush brush;
	brush.width = 5;
	brush.height = 3;
	const CBrushPreview centred = brush.Paint(preview, pixels, Face, Colour);
	EXPECT_FALSE(centred.scaled);
	EXPECT_TRUE(centred.caption.IsEmpty());
	EXPECT_EQ(centred.box.left, 10 + 50 - 2);
	EXPECT_EQ(centred.box.top, 20 + 50 - 1);
	EXPECT_EQ(centred.box.right, 58 + 5);
	EXPECT_EQ(centred.box.bottom, 69 + 3);
	EXPECT_EQ(pixels.GetPixel(58 + 2, 69 + 1).value, GoldenColour('2').value);
	EXPECT_EQ(pixels.GetPixel(58 + 1, 69 + 2).value, GoldenColour('1').value);
}
} // namespace
