// The terrain tool's stroke end: wherever the cursor is when the left button comes up (over the
// ground, where the tool's own step sees the release, or over the sky, where only the end of the
// drag reaches it), a height stroke refreshes the lakes, the passability layers and the minimap
// once and a paint stroke the minimap once; a release with no stroke refreshes nothing.
#include "TerrainDocument.h"

#include "CTerrainTool.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"
#include "UpdateHints.h"
#include "ViewCamera.h"

#include <memory>

namespace
{
class TerrainToolTest : public TerrainDocumentTest
{
protected:
	void SetUp() override
	{
		TerrainDocumentTest::SetUp();
		NewWorld(16);
		Document().SetToolMode(int32_t(ModeTerrain));
		CBrushFootprint& footprint = Document().GetFootprint();
		for (int32_t r = 6; r < 9; ++r)
			for (int32_t c = 6; c < 9; ++c)
				footprint.Append({1.0f, c + r * 17, c, r, 0});
		m_context = std::make_unique<ViewToolContext>(ViewToolContext{Document(), m_hints, m_camera, m_band});
	}

	// One tick of the view over the ground with the left button so, after it was so.
	ToolInput Tick(bool left, bool leftBefore) const
	{
		ToolInput input;
		input.hit = true;
		input.hitPoint = L_Vector(7.0f, 7.0f, 0.0f);
		input.left = left;
		input.leftBefore = leftBefore;
		return input;
	}

	UpdateHints m_hints;
	ViewCamera m_camera{m_hints};
	ViewRubberBand m_band;
	std::unique_ptr<ViewToolContext> m_context;
};
} // namespace

TEST_F(TerrainToolTest, AStrokeEndsOnceWhereverTheButtonComesUp)
{
	const struct
	{
		int32_t subTool;
		bool overSky; // the release reaches the tool only as the end of the drag
		bool shape; // the passability layers follow
	} cases[] = {
		{SubToolRaiseHeight, false, true},
		{SubToolRaiseHeight, true, true},
		{SubToolFlattenHeight, true, true},
		{SubToolPaintColor, false, false},
		{SubToolPaintColor, true, false},
		{SubToolSmoothColor, true, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << "sub-tool " << c.subTool << (c.overSky ? " released over the sky" : ""));
		CTerrainTool tool(*m_context);
		Document().SetTerrainSubTool(c.subTool);
		tool.Step(Tick(true, false));
		tool.Step(Tick(true, true));
		Document().SetDisplayCopiesDirty(false);
		const int minimaps = m_observer.minimapRefreshes;
		if (!c.overSky)
			tool.Step(Tick(false, true));
		tool.EndDrag(); // the view ends the drag on every release, after the step
		EXPECT_EQ(tool.GetStrokeEndCount(), 1u);
		EXPECT_EQ(m_observer.minimapRefreshes, minimaps + 1);
		EXPECT_EQ(Document().AreDisplayCopiesDirty(), c.shape);
		// The next release, with no stroke between, refreshes nothing.
		tool.EndDrag();
		tool.Step(Tick(false, true));
		EXPECT_EQ(tool.GetStrokeEndCount(), 1u);
		EXPECT_EQ(m_observer.minimapRefreshes, minimaps + 1);
	}
}
