// The View page of Program Options and the text prompt: the trackbars show the stored values
// held in their ranges without changing them, every trackbar message writes both values and
// sends hint 51, and the prompt trims what was typed.
#include "CEditorSettings.h"
#include "L_Startup.h"
#include "ProgramOptions.h"
#include "UpdateHints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class HintLog : public HintReceiver
{
public:
	void OnUpdate(HintReceiver*, uint32_t family, int32_t code) override { hints.push_back({family, code}); }
	std::vector<std::pair<uint32_t, int32_t>> hints;
};
}

TEST(ProgramOptionsTest, TrackbarsShowStoredValuesInTheirRangesWithoutChangingThem)
{
	struct Case
	{
		float farClip, scrollSpeed;
		int32_t farPosition, scrollPosition;
	};
	const Case cases[] = {
		{50.0f, 2.0f, 100, 2},
		{300.9f, 99.9f, 300, 99}, // truncated
		{5000.0f, 0.5f, 2000, 1},
		{NAN, 1e30f, 100, 100},
	};
	for (const Case& c : cases)
	{
		CEditorSettings settings(L_Color(0xFFC0C0C0u));
		settings.backClipPlane = c.farClip;
		settings.scrollSpeed = c.scrollSpeed;
		ViewOptionsPage page;
		page.Open(settings);
		EXPECT_EQ(page.GetFarClipPosition(), c.farPosition) << c.farClip;
		EXPECT_EQ(page.GetScrollSpeedPosition(), c.scrollPosition) << c.scrollSpeed;
		if (!std::isnan(c.farClip))
		{
			EXPECT_EQ(settings.backClipPlane, c.farClip);
		}
	}
}

TEST(ProgramOptionsTest, EveryTrackbarMessageWritesBothValuesAndSendsHint51)
{
	CEditorSettings settings(L_Color(0xFFC0C0C0u));
	settings.backClipPlane = 50.0f;
	settings.scrollSpeed = 2.5f;
	UpdateHints hints;
	HintLog view;
	hints.SetView(&view);
	ViewOptionsPage page;
	page.Open(settings);
	// A key that leaves both positions where they were.
	page.OnTrackbar(page.GetFarClipPosition(), page.GetScrollSpeedPosition(), settings, hints);
	EXPECT_EQ(settings.backClipPlane, 100.0f);
	EXPECT_EQ(settings.scrollSpeed, 2.0f);
	ASSERT_EQ(view.hints.size(), 1u);
	EXPECT_EQ(view.hints[0], (std::pair<uint32_t, int32_t>{1, 51}));

	page.OnTrackbar(1500, 40, settings, hints);
	EXPECT_EQ(settings.backClipPlane, 1500.0f);
	EXPECT_EQ(settings.scrollSpeed, 40.0f);
	EXPECT_EQ(view.hints.size(), 2u);
}

TEST(ProgramOptionsTest, ThePromptTrimsWhatWasTyped)
{
	EngineStartup();
	struct Case
	{
		const char* typed;
		const char* text;
	};
	const Case cases[] = {
		{"  Gate", "Gate"},
		{"\t\r\nNorth Gate \f\n", "North Gate"},
		{"   \t ", ""},
		{"", ""},
	};
	for (const Case& c : cases)
	{
		EditTextDialog prompt;
		prompt.text = L_String("old");
		prompt.Accept(L_String(c.typed));
		EXPECT_STREQ(prompt.text.GetNarrow(), c.text) << c.typed;
	}
}
