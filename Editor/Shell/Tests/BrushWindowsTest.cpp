// The Brushes window and Brush Options without their windows: which cell a click selects, the
// sliders writing the document's brush and the stock brushes, the options dialog's clamping
// edits and its sliders, the falloff curve, and what OK and Cancel leave behind.
#include "BrushOptionsModel.h"
#include "BrushesWindowModel.h"
#include "CEditorSettings.h"
#include "FalloffCurveModel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Slider = BrushesWindowModel::Slider;
using Options = BrushOptionsModel;

CEditBrush DocumentBrush(uint32_t id)
{
	CEditBrush brush;
	brush.firstSetting = int32_t(id);
	return brush;
}

// A Brushes window started on a document brush of the id given.
struct StartedWindow
{
	explicit StartedWindow(uint32_t id = 3) : document(DocumentBrush(id)) { window.Start(&document); }

	CEditBrush document;
	BrushesWindowModel window;
	BrushShapePickerModel& Picker() { return window.GetPicker(); }
};

// The options dialog on a brush of the size given, constrained or not.
Options StartedOptions(uint32_t width, uint32_t height, bool constrain)
{
	CEditBrush brush;
	brush.width = width;
	brush.height = height;
	brush.constrainProportions = constrain ? 1 : 0;
	Options options;
	options.Start(brush, false);
	return options;
}
}

TEST(BrushWindows, AClickSelectsTheCellUnderItAndNothingInTheStripsBesideTheGrid)
{
	StartedWindow started;
	BrushShapePickerModel& picker = started.Picker();
	ASSERT_EQ(picker.GetCellSize(), 44);
	ASSERT_EQ(picker.GetGridWidth(), 176);
	ASSERT_EQ(picker.GetGridHeight(), 132);
	struct Case
	{
		int x, y;
		int cell;
	};
	const Case cases[] = {
		{0, 0, 0},
		{43, 43, 0},
		{44, 0, 1},
		{175, 0, 3},
		{0, 44, 4},
		{175, 131, 11},
		{176, 0, BrushShapePickerModel::NoCell}, // the strip right of the grid
		{179, 50, BrushShapePickerModel::NoCell},
		{10, 132, BrushShapePickerModel::NoCell}, // the strip below it
		{10, 135, BrushShapePickerModel::NoCell},
		{-1, 10, BrushShapePickerModel::NoCell},
	};
	for (const Case& c : cases)
		EXPECT_EQ(picker.HitTest(c.x, c.y), c.cell) << c.x << ", " << c.y;

	// A click in the strip changes nothing; one on a cell copies its brush into the document.
	EXPECT_FALSE(picker.Click(178, 10, &started.document));
	EXPECT_EQ(picker.GetSelectedId(), 3u);
	EXPECT_EQ(started.document.width, 8u);
	EXPECT_TRUE(picker.Click(10, 100, &started.document));
	EXPECT_EQ(picker.GetSelectedId(), 9u);
	EXPECT_EQ(started.document.width, 3u);
	EXPECT_EQ(started.document.height, 16u);
	EXPECT_TRUE(started.document.HasWeights());
}

TEST(BrushWindows, TheStartCopiesTheDocumentsStockBrushAndIdZeroHighlightsNoCell)
{
	StartedWindow known(5);
	EXPECT_EQ(known.document.width, 16u);
	EXPECT_EQ(known.document.name, L_String("16"));
	ASSERT_EQ(known.Picker().GetBrushCount(), 12u);
	EXPECT_TRUE(known.Picker().IsSelected(4));

	// A fresh document's brush has id 0: no cell lights up and the brush stays as it was.
	StartedWindow fresh(0);
	for (uint32_t i = 0; i < fresh.Picker().GetBrushCount(); ++i)
		EXPECT_FALSE(fresh.Picker().IsSelected(i)) << i;
	EXPECT_EQ(fresh.document.width, 1u);
	// "&Options" has no stock brush to edit then: it does nothing.
	CEditBrush copy;
	EXPECT_FALSE(fresh.Picker().BeginOptions(copy));

	// Without a document the window sets nothing up.
	BrushesWindowModel none;
	EXPECT_FALSE(none.Start(nullptr));
	EXPECT_EQ(none.GetPicker().GetBrushCount(), 0u);
}

TEST(BrushWindows, TheSlidersWriteTheDocumentAndEveryStockBrushAndLineStepsApply)
{
	StartedWindow started;
	EXPECT_EQ(started.window.GetSliderPosition(Slider::Rate), 100);
	EXPECT_EQ(started.window.GetSliderPosition(Slider::Softness), 100);
	struct Case
	{
		Slider slider;
		SliderStep step;
		int position;
	};
	const Case cases[] = {
		{Slider::Rate, SliderStep::ThumbTrack, 40},
		{Slider::Rate, SliderStep::LineDown, 39}, // the arrow keys
		{Slider::Softness, SliderStep::PageUp, 30},
		{Slider::Softness, SliderStep::LineUp, 31},
	};
	for (const Case& c : cases)
	{
		EXPECT_TRUE(started.window.OnSlider(c.slider, c.step, c.position, &started.document));
		const float expected = float(c.position) * 0.01f;
		const bool rate = c.slider == Slider::Rate;
		EXPECT_FLOAT_EQ(rate ? started.document.rate : started.document.softness, expected) << c.position;
		for (uint32_t i = 0; i < started.Picker().GetBrushCount(); ++i)
			EXPECT_FLOAT_EQ(rate ? started.Picker().GetBrush(i).rate : started.Picker().GetBrush(i).softness, expected);
		EXPECT_EQ(started.window.GetSliderPosition(c.slider), c.position);
	}
	// The end of the drag computes the document brush's weights afresh.
	const float before = started.document.GetWeight(2, 4);
	EXPECT_FALSE(started.window.OnSlider(Slider::Softness, SliderStep::EndScroll, 0, &started.document));
	EXPECT_NE(started.document.GetWeight(2, 4), before);

	// The document's brush changed from elsewhere: the sliders and the cell follow it.
	started.document.rate = 0.25f;
	started.document.firstSetting = 7;
	started.window.Refresh(&started.document);
	EXPECT_EQ(started.window.GetSliderPosition(Slider::Rate), 25);
	EXPECT_EQ(started.Picker().GetSelectedId(), 7u);

	// The close box turns the window's switch off.
	CEditorSettings settings(L_Color(192, 192, 192));
	settings.showBrushesWindow = 1;
	BrushesWindowModel::OnClose(settings);
	EXPECT_EQ(settings.showBrushesWindow, 0);
}

TEST(BrushWindows, OptionsOkReplacesTheStockBrushAndRenamesItsTipCancelKeepsIt)
{
	StartedWindow started(2);
	BrushShapePickerModel& picker = started.Picker();
	ASSERT_NE(picker.GetTip(2), nullptr);
	EXPECT_EQ(*picker.GetTipAt(50, 10), L_String("4"));

	CEditBrush copy;
	ASSERT_TRUE(picker.BeginOptions(copy));
	Options cancelled;
	cancelled.Start(copy, false);
	cancelled.OnEditChanged(Options::EditWidth, "20", true);
	picker.EndOptions(cancelled.GetBrush(), false, &started.document);
	EXPECT_EQ(picker.GetBrush(1).width, 4u);
	EXPECT_EQ(*picker.GetTip(2), L_String("4"));

	ASSERT_TRUE(picker.BeginOptions(copy));
	Options accepted;
	accepted.Start(copy, false);
	accepted.OnEditChanged(Options::EditWidth, "20", true);
	accepted.Accept(L_String("Wide"));
	picker.EndOptions(accepted.GetBrush(), true, &started.document);
	ASSERT_EQ(picker.GetBrushCount(), 12u);
	EXPECT_EQ(BrushShapePickerModel::IdOf(picker.GetBrush(1)), 2u); // in its place
	EXPECT_EQ(picker.GetBrush(1).width, 20u);
	EXPECT_EQ(picker.GetBrush(1).height, 20u);
	EXPECT_EQ(*picker.GetTip(2), L_String("Wide"));
	EXPECT_EQ(*picker.GetTipAt(50, 10), L_String("Wide"));
	// The document paints with the brush just set.
	EXPECT_EQ(started.document.width, 20u);
	EXPECT_EQ(started.document.name, L_String("Wide"));
}

TEST(BrushWindows, TheSizeEditsHoldTheirValuesAndRewriteOnlyWhatWasHeld)
{
	struct Case
	{
		const char* typed;
		uint32_t width;
		const char* shown;
		bool rewritten;
	};
	const Case cases[] = {
		{"0", 1, "1", true},
		{"45", 30, "30", true},
		{"-5", 30, "30", true}, // pasted: the keys give only digits
		{"17", 17, "17", false},
		{"", 1, "1", true},
	};
	for (const Case& c : cases)
	{
		Options options = StartedOptions(8, 8, false);
		const Options::Changes changes = options.OnEditChanged(Options::EditWidth, c.typed, true);
		EXPECT_EQ(options.GetBrush().width, c.width) << c.typed;
		EXPECT_EQ(options.GetEditText(Options::EditWidth), c.shown) << c.typed;
		EXPECT_EQ(changes.rewrite[Options::EditWidth], c.rewritten) << c.typed;
		EXPECT_TRUE(changes.move[Options::SliderWidth]);
		EXPECT_EQ(options.GetSliderPosition(Options::SliderWidth), int(c.width)) << c.typed;
		EXPECT_TRUE(changes.repaint);
		EXPECT_EQ(options.GetBrush().height, 8u) << "unconstrained";
	}
}

TEST(BrushWindows, WithConstrainTheHeightFollowsAndShowsOnlyWhileTheWidthEditHasTheFocus)
{
	Options options = StartedOptions(8, 5, true);
	EXPECT_EQ(options.GetBrush().height, 8u) << "the start squares a constrained brush";
	EXPECT_EQ(options.GetEditText(Options::EditHeight), "8");

	Options::Changes changes = options.OnEditChanged(Options::EditWidth, "12", true);
	EXPECT_EQ(options.GetBrush().height, 12u);
	EXPECT_TRUE(changes.rewrite[Options::EditHeight]);
	EXPECT_EQ(options.GetEditText(Options::EditHeight), "12");
	EXPECT_EQ(options.GetSliderPosition(Options::SliderHeight), 12);

	// Rewritten by the program, the edit has no focus: the height edit keeps what it shows.
	changes = options.OnEditChanged(Options::EditWidth, "14", false);
	EXPECT_EQ(options.GetBrush().height, 14u);
	EXPECT_FALSE(changes.rewrite[Options::EditHeight]);
	EXPECT_EQ(options.GetEditText(Options::EditHeight), "12");

	// The width slider moves the height with it and rewrites both edits.
	changes = options.OnSlider(Options::SliderWidth, SliderStep::ThumbTrack, 20);
	EXPECT_EQ(options.GetBrush().height, 20u);
	EXPECT_TRUE(changes.move[Options::SliderHeight]);
	EXPECT_EQ(options.GetEditText(Options::EditHeight), "20");
	// Unchecked, the sizes part.
	options.OnConstrain(false);
	options.OnSlider(Options::SliderHeight, SliderStep::ThumbTrack, 6);
	EXPECT_EQ(options.GetBrush().width, 20u);
	EXPECT_EQ(options.GetBrush().height, 6u);
}

TEST(BrushWindows, SoftnessAndStrengthEditsReadPercentagesAndHoldThemAtTheEnds)
{
	struct Case
	{
		Options::Edit edit;
		const char* typed;
		float value;
		const char* shown;
		int position;
	};
	const Case cases[] = {
		{Options::EditSoftness, "150", 1.0f, "100", 100},
		{Options::EditSoftness, "-3", 0.0f, "0", 0},
		{Options::EditSoftness, "12.5", 0.125f, "12.5", 12},
		{Options::EditStrength, "12.5", 0.12f, "12.5", 12}, // whole numbers only
		{Options::EditStrength, "250", 1.0f, "100", 100},
	};
	for (const Case& c : cases)
	{
		Options options = StartedOptions(8, 8, true);
		options.OnEditChanged(c.edit, c.typed, true);
		const float got = c.edit == Options::EditSoftness ? options.GetBrush().softness : options.GetBrush().rate;
		EXPECT_FLOAT_EQ(got, c.value) << c.typed;
		EXPECT_EQ(options.GetEditText(c.edit), c.shown) << c.typed;
		const Options::Slider slider = c.edit == Options::EditSoftness ? Options::SliderSoftness : Options::SliderStrength;
		EXPECT_EQ(options.GetSliderPosition(slider), c.position) << c.typed;
	}
}

TEST(BrushWindows, TheSoftnessSliderRepaintsThePreviewAndTheStrengthSliderDoesNot)
{
	Options options = StartedOptions(8, 8, true);
	Options::Changes changes = options.OnSlider(Options::SliderStrength, SliderStep::ThumbTrack, 30);
	EXPECT_FALSE(changes.repaint);
	EXPECT_FLOAT_EQ(options.GetBrush().rate, 0.3f);
	EXPECT_EQ(options.GetEditText(Options::EditStrength), "30");
	changes = options.OnSlider(Options::SliderSoftness, SliderStep::ThumbTrack, 40);
	EXPECT_TRUE(changes.repaint);
	EXPECT_FLOAT_EQ(options.GetBrush().softness, 0.4f);
	EXPECT_EQ(options.GetEditText(Options::EditSoftness), "40");
	// The smoothing rate follows its slider; nothing to rewrite or repaint.
	changes = options.OnSlider(Options::SliderSmoothing, SliderStep::LineDown, 51);
	EXPECT_EQ(options.GetBrush().smoothingRate, 51);
	EXPECT_FALSE(changes.repaint);
	// The end of a drag changes nothing.
	changes = options.OnSlider(Options::SliderSoftness, SliderStep::EndScroll, 0);
	EXPECT_FLOAT_EQ(options.GetBrush().softness, 0.4f);
}

TEST(BrushWindows, OnlyTerrainSmoothAndTheLakesSmoothSurfaceAlphaPaintWithASmoothingBrush)
{
	struct Case
	{
		int32_t mode, subTool, lakeTool;
		bool smoothing;
	};
	const Case cases[] = {
		{0x1, 8, 0, true},
		{0x1, 2, 2, false},
		{0x200, 8, 2, true},
		{0x200, 8, 3, false},
		{0x100, 8, 2, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Options::IsSmoothingBrush(c.mode, c.subTool, c.lakeTool), c.smoothing) << c.mode << " " << c.subTool << " " << c.lakeTool;
}

TEST(BrushWindows, AFalloffDragFromTheLeftToTheRightEdgeGoesFromOneToOneOverTheWidth)
{
	const int width = 80;
	EXPECT_FLOAT_EQ(FalloffAtColumn(0, width), 1.0f);
	EXPECT_FLOAT_EQ(FalloffAtColumn(width - 1, width), 1.0f / float(width));
	// A drag beyond the edges stays on the curve.
	EXPECT_FLOAT_EQ(FalloffAtColumn(-20, width), 1.0f);
	EXPECT_FLOAT_EQ(FalloffAtColumn(width + 20, width), 1.0f / float(width));

	// At 0.5 the curve is the diagonal from the top-left corner.
	for (int x : {0, 20, 40, 60})
		EXPECT_EQ(FalloffCurveRow(0.5f, x, width, width), x) << x;

	// The dialog's preview follows the falloff the curve set.
	Options options = StartedOptions(8, 8, true);
	EXPECT_TRUE(options.OnFalloffChanged(FalloffAtColumn(20, width)).repaint);
	EXPECT_FLOAT_EQ(options.GetBrush().falloff, 0.75f);
}
