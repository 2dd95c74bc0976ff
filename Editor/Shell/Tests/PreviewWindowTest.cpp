// The object and effect preview's rules: the trackbars' ranges and positions for the object
// panel's zoom and tilt, the model's turn on the preview's clock, where a chosen background
// colour is kept, and the chosen effect playing in the preview's picture.
#include "CWedDoc.h"
#include "HeldTickCount.h"
#include "L_EffectSystem.h"
#include "PreviewWindowCore.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool SameMatrix(const L_Matrix& a, const L_Matrix& b)
{
	for (int i = 0; i < 16; ++i)
		if (std::fabs(a.m[i] - b.m[i]) > 1e-3f)
			return false;
	return true;
}
}

TEST(PreviewWindowTest, ZoomTrackbarShowsWholeUnitsTimesTen)
{
	PreviewWindowCore preview;
	preview.SetZoomRange(0.0f, 25.0f);
	EXPECT_EQ(preview.GetZoomMinimum(), 0);
	EXPECT_EQ(preview.GetZoomMaximum(), 250);
	preview.SetZoom(12.7f);
	EXPECT_FLOAT_EQ(preview.GetZoom(), 12.7f);
	EXPECT_EQ(preview.GetZoomPosition(), 120);
	preview.OnZoomTrackbar(137);
	EXPECT_FLOAT_EQ(preview.GetZoom(), 13.7f);
}

TEST(PreviewWindowTest, TiltTrackbarIsZeroInItsMiddle)
{
	PreviewWindowCore preview;
	preview.SetTiltRange(85);
	EXPECT_EQ(preview.GetTiltMaximum(), 85);
	preview.SetTilt(0.0f);
	EXPECT_EQ(preview.GetTiltPosition(), 420); // 85 / 2 in whole units
	struct
	{
		int32_t position;
		float tilt;
	} const cases[] = {{425, 0.0f}, {0, 42.5f}, {850, -42.5f}, {420, 0.5f}};
	for (const auto& c : cases)
	{
		preview.OnTiltTrackbar(c.position);
		EXPECT_NEAR(preview.GetTilt(), c.tilt, 1e-4f) << c.position;
		EXPECT_EQ(preview.GetTiltPosition(), c.position);
	}
	// A tilt set from outside moves the trackbar with it, within its range.
	preview.SetTilt(20.0f);
	EXPECT_EQ(preview.GetTiltPosition(), 220);
	preview.SetTilt(-90.0f);
	EXPECT_EQ(preview.GetTiltPosition(), 850);
}

TEST(PreviewWindowTest, TheModelTurnsOnceEveryFourSecondsOfItsClock)
{
	EngineStartup(); // the engine's sine table
	uint32_t now = 123456;
	PreviewWindowCore preview([&now]
		{ return now; });
	const L_Matrix start = PreviewWindowCore::ModelMatrixAt(now);
	EXPECT_TRUE(SameMatrix(PreviewWindowCore::ModelMatrixAt(now + 4000), start));
	L_Matrix quarter;
	quarter.SetRotationZDegrees(90.0f);
	L_Matrix expected;
	L_Matrix::Multiply(expected, start, quarter);
	EXPECT_TRUE(SameMatrix(PreviewWindowCore::ModelMatrixAt(now + 1000), expected));
	EXPECT_FALSE(SameMatrix(PreviewWindowCore::ModelMatrixAt(now + 1000), start));
	// A tick count that wraps keeps the turn whole.
	EXPECT_TRUE(SameMatrix(PreviewWindowCore::ModelMatrixAt(0), L_Matrix()));
}

class PreviewWindowDocumentTest : public ShellDocumentTest
{
};

TEST_F(PreviewWindowDocumentTest, AChosenBackgroundIsKeptForItsKindOnlyInObjectsMode)
{
	PreviewWindowCore preview;
	preview.Attach(Document());
	CEditorSettings& settings = Document().GetSettings();
	const L_Color objects = settings.previewObjectBackground, effects = settings.previewEffectBackground;
	const L_Color chosen(0x00123456u);

	Document().SetToolMode(0x1); // terrain
	Document().GetCatalog().currentKind = PreviewWindowCore::KindObjects;
	preview.ChooseBackgroundColor(chosen);
	EXPECT_EQ(preview.GetBackgroundColor().value, 0xFF123456u); // cleared with, opaque
	EXPECT_EQ(settings.previewObjectBackground.value, objects.value);
	EXPECT_EQ(settings.previewEffectBackground.value, effects.value);

	struct
	{
		int32_t kind;
		bool objectKept, effectKept;
	} const cases[] = {{PreviewWindowCore::KindUnits, true, false}, {PreviewWindowCore::KindEffects, false, true},
		{PreviewWindowCore::KindDecals, false, false}};
	Document().SetToolMode(CWedDoc::ToolModeObjects);
	for (const auto& c : cases)
	{
		settings.previewObjectBackground = objects;
		settings.previewEffectBackground = effects;
		Document().GetCatalog().currentKind = c.kind;
		preview.ChooseBackgroundColor(chosen);
		EXPECT_EQ(settings.previewObjectBackground.value, c.objectKept ? 0xFF123456u : objects.value) << c.kind;
		EXPECT_EQ(settings.previewEffectBackground.value, c.effectKept ? 0xFF123456u : effects.value) << c.kind;
	}
}

// The engine started on the recording device under the view, as the program has it when the
// object panel feeds the preview.
class PreviewWindowViewTest : public ViewTest
{
protected:
	static constexpr int32_t Smoke = 1; // the sample's first effect type
};

TEST_F(PreviewWindowViewTest, AChosenEffectPlaysInThePreviewsPictureAndNowhereElse)
{
	CPlaceableCatalog& catalog = Document().GetCatalog();
	// An effect chosen before the preview is attached moves into the preview's effect system.
	catalog.currentKind = PreviewWindowCore::KindEffects;
	catalog.currentTypeIndex = Smoke;
	ASSERT_TRUE(catalog.SetCurrentType(PreviewWindowCore::KindEffects, Smoke, 0));
	EXPECT_EQ(Document().GetEffectSystem().GetInstanceCount(), 1u);

	// The preview and the engine both read the test's clock, which only the test moves.
	HeldTickCount clock;
	clock.now = 1000;
	PreviewWindowCore preview([&clock]
		{ return clock.now; });
	preview.Attach(Document());
	preview.SetZoom(5.0f);
	EXPECT_EQ(preview.GetEffectSystem().GetInstanceCount(), 1u);
	EXPECT_EQ(Document().GetEffectSystem().GetInstanceCount(), 0u); // the world's view never shows it
	EXPECT_EQ(catalog.GetCurrentItem(), catalog.GetEffects().GetPreview());

	// Choosing it again (as the panel does) makes it in the preview too; half a second on the
	// smoke has particles, and the picture draws them.
	ASSERT_TRUE(catalog.SetCurrentType(PreviewWindowCore::KindEffects, Smoke, 0));
	EXPECT_EQ(preview.GetEffectSystem().GetInstanceCount(), 1u);
	EXPECT_EQ(Document().GetEffectSystem().GetInstanceCount(), 0u);
	size_t draws = 0;
	std::vector<uint32_t> pixels;
	for (int frame = 0; frame < 25; ++frame)
	{
		clock.now += 20;
		Log().Clear();
		ASSERT_TRUE(preview.Render(64, 64, pixels));
		draws += Log().CountOf("DrawPrimitive(") + Log().CountOf("DrawIndexedPrimitive(");
	}
	EXPECT_GT(draws, 0u);
	EXPECT_EQ(pixels.size(), 64u * 64u);

	// The preview's end gives the chosen effect back to the document, still chosen.
	preview.Release();
	EXPECT_EQ(Document().GetEffectSystem().GetInstanceCount(), 1u);
	EXPECT_EQ(catalog.GetCurrentItem(), catalog.GetEffects().GetPreview());
	EXPECT_NE(catalog.GetCurrentItem(), nullptr);
}
