// The terrain panel's model: the sub-tool button of the document checked, the constrain
// controls enabled only for the flatten tool, the height box and slider held to -50..50, and
// the paint colour the swatch chooses.
#include "TerrainDocument.h"

#include "TerrainPanelModel.h"
#include "TerrainSubTools.h"
#include "UpdateHints.h"
#include "ViewInput.h"

#include <string>

namespace
{
class HintLog : public HintReceiver
{
public:
	// The sender is dropped and the two numbers are joined as "family:code", so a test can compare
	// the whole run of notifications at once, order included.
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override
	{
		hints.push_back(std::to_string(family) + ":" + std::to_string(code));
	}
	std::vector<std::string> hints;
};
} // namespace

class TerrainPanelTest : public TerrainDocumentTest
{
protected:
	// Each call builds a new model over the fixture's one document and m_hints, so what a test
	// reads through Document() is what the model wrote there.
	TerrainPanelModel Model() { return TerrainPanelModel(&Document(), &m_hints); }

	UpdateHints m_hints;
};

TEST_F(TerrainPanelTest, ANewDocumentChecksSelectVertices)
{
	const TerrainPanelModel model = Model();
	// The whole button table is walked, so a second checked button fails the test as surely as a
	// missing one.
	for (const TerrainToolButton& button : TerrainToolButtons)
		EXPECT_EQ(model.IsToolChecked(button.subTool), std::string(button.text) == "SelectVertices") << button.text;
	EXPECT_FALSE(model.IsConstrainEnabled());
	EXPECT_FALSE(model.AreHeightControlsEnabled());
	EXPECT_EQ(model.GetHeightText().GetNarrow(), std::string("0.00000"));
	EXPECT_EQ(model.GetPaintColor(), 0xFFFFFFFFu);
}

TEST_F(TerrainPanelTest, TheHeightBoxIsHeldToTheSlidersRange)
{
	TerrainPanelModel model = Model();
	const struct
	{
		const char* typed;
		const char* shown;
		// The slider takes the whole part of the held height, cut toward zero: -12.7 gives -12,
		// not -13, and 3.25 gives 3.
		int32_t slider;
	} cases[] = {
		{"75", "50.00000", 50},
		{"-12.7", "-12.70000", -12},
		{"-80.5", "-50.00000", -50},
		{" 3.25 m", "3.25000", 3},
		{"high", "0.00000", 0},
		{"nan", "0.00000", 0},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.typed);
		// One model serves all the rows, so "high" arrives while the height is still 3.25 and has
		// to bring it back to 0 rather than leave it.
		model.EditHeight(L_String(test.typed));
		EXPECT_EQ(model.GetHeightText().GetNarrow(), std::string(test.shown));
		EXPECT_EQ(model.GetSliderPosition(), test.slider);
	}
	model.MoveSlider(-7);
	EXPECT_EQ(model.GetHeightText().GetNarrow(), std::string("-7.00000"));
	EXPECT_EQ(Document().GetConstrainHeight(), -7.0f);
}

TEST_F(TerrainPanelTest, OnlyTheFlattenToolEnablesTheConstrainControls)
{
	TerrainPanelModel model = Model();
	const struct
	{
		int32_t subTool;
		bool checked;
		// The box depends on the sub-tool alone, while the height controls also need it checked:
		// flatten unchecked gives true and false.
		bool box, height;
	} cases[] = {
		{SubToolFlattenHeight, false, true, false},
		{SubToolFlattenHeight, true, true, true},
		{SubToolRaiseHeight, true, false, false},
		{SubToolPaintTextures, false, false, false},
	};
	for (const auto& test : cases)
	{
		SCOPED_TRACE(test.subTool);
		SCOPED_TRACE(test.checked);
		model.ChooseTool(test.subTool);
		model.SetConstrain(test.checked, L_String("12.5"));
		EXPECT_EQ(model.IsConstrainEnabled(), test.box);
		EXPECT_EQ(model.AreHeightControlsEnabled(), test.height);
		EXPECT_EQ(Document().GetTerrainSubTool(), test.subTool);
		// The document keeps the checked state even for a sub-tool that disables the box, as the
		// raise row shows.
		EXPECT_EQ(Document().IsConstrainedToHeight(), test.checked);
	}
	// Checking the box reads the edit box into the height.
	EXPECT_EQ(Document().GetConstrainHeight(), 12.5f);
}

TEST_F(TerrainPanelTest, TheKeysChooseTheButtonsTheirTipsName)
{
	TerrainPanelModel model = Model();
	for (const char key : {'.', ',', '/', 'V'})
	{
		SCOPED_TRACE(key);
		// The sub-tool is set on the document, not through the model, so the model has to read it
		// afresh at each query.
		Document().SetTerrainSubTool(ViewInput::TerrainSubToolOfKey(key));
		const std::string suffix = std::string("(") + key + ")";
		int checked = 0;
		for (const TerrainToolButton& button : TerrainToolButtons)
			if (model.IsToolChecked(button.subTool))
			{
				++checked;
				const std::string tip = button.tip;
				EXPECT_EQ(tip.substr(tip.size() - 3), suffix);
			}
		// Without this count a key that checks no button would pass, since the tip comparison
		// would never run.
		EXPECT_EQ(checked, 1);
	}
}

TEST_F(TerrainPanelTest, TheSwatchSetsThePaintColourAndTellsTheViews)
{
	HintLog view;
	m_hints.SetView(&view);
	TerrainPanelModel model = Model();
	Document().SetPaintColor(0x80FFFFFFu);
	model.ChooseColour(0x00336699u);
	// The top byte stays from the old colour and the lower three come from the chosen one:
	// 0x80FFFFFF with 0x00336699 gives 0x80336699.
	EXPECT_EQ(Document().GetPaintColor(), 0x80336699u);
	EXPECT_EQ(view.hints, std::vector<std::string>{"0:0"});
	// Without a document every control keeps its default and nothing happens.
	TerrainPanelModel none(nullptr, &m_hints);
	// This model shares m_hints with the first, so a hint it sent would show up in the view's
	// list.
	none.ChooseColour(0x00112233u);
	none.ChooseTool(SubToolRaiseHeight);
	EXPECT_EQ(view.hints.size(), 1u);
	EXPECT_FALSE(none.IsToolChecked(SubToolSelectVertices));
	EXPECT_EQ(none.GetHeightText().GetNarrow(), std::string("0.00000"));
}
