// The view's input state between two ticks: every press and release the window system reports
// reaches the ticks, in order, one a tick, each after the move to where it happened and with the
// modifiers held then; a release of a button never seen pressed changes nothing; ReleaseAll
// after a press that no tick has read keeps the press.
#include "ViewInputState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What the window system reports between two ticks.
struct Report
{
	enum Kind
	{
		Move,
		Press,
		Release,
		ShiftDown,
		ShiftUp,
		ReleaseEverything,
	} kind;
	int32_t x = 0, y = 0; // for Move
};

// What one tick reads.
struct Read
{
	int32_t x, y;
	bool left, shift;
};

struct SequenceCase
{
	const char* name;
	std::vector<Report> reports;
	std::vector<Read> reads; // the ticks after them, in order
};

void Apply(ViewInputState& state, const Report& report)
{
	switch (report.kind)
	{
	case Report::Move:
		state.SetCursor(report.x, report.y);
		break;
	case Report::Press:
	case Report::Release:
		state.SetButton(ViewButton::Left, report.kind == Report::Press);
		break;
	case Report::ShiftDown:
	case Report::ShiftUp:
		state.SetKey(ViewKey::Shift, report.kind == Report::ShiftDown);
		break;
	case Report::ReleaseEverything:
		state.ReleaseAll();
		break;
	}
}
}

TEST(ViewInputStateTest, EveryPressAndReleaseReachesATickOfItsOwn)
{
	const Report press{Report::Press}, release{Report::Release};
	const SequenceCase cases[] = {
		{"a click where the cursor rests", {press, release}, {{10, 10, true, false}, {10, 10, false, false}, {10, 10, false, false}}},
		{"moved and clicked", {{Report::Move, 50, 60}, press, release}, {{50, 60, false, false}, {50, 60, true, false}, {50, 60, false, false}}},
		{"pressed, dragged and released", {press, {Report::Move, 30, 10}, release, {Report::Move, 40, 10}},
			{{10, 10, true, false}, {30, 10, true, false}, {30, 10, false, false}, {40, 10, false, false}}},
		{"a double click", {press, release, press, release},
			{{10, 10, true, false}, {10, 10, false, false}, {10, 10, true, false}, {10, 10, false, false}, {10, 10, false, false}}},
		{"Shift held over the press only", {{Report::ShiftDown}, press, {Report::ShiftUp}, release},
			{{10, 10, true, true}, {10, 10, false, false}}},
		{"a release never pressed here", {release}, {{10, 10, false, false}}},
		{"the focus lost before the press was read", {press, {Report::ReleaseEverything}}, {{10, 10, true, false}, {10, 10, false, false}}},
		{"the focus lost with the button held", {{Report::Move, 20, 10}, press, {Report::Move, 25, 12}, {Report::ReleaseEverything}},
			{{20, 10, false, false}, {20, 10, true, false}, {25, 12, true, false}, {25, 12, false, false}}},
	};
	for (const SequenceCase& sequence : cases)
	{
		SCOPED_TRACE(sequence.name);
		ViewInputState state;
		state.SetCursor(10, 10);
		state.ReadForTick();
		for (const Report& report : sequence.reports)
			Apply(state, report);
		for (const Read& expected : sequence.reads)
		{
			const ViewTickPointer read = state.ReadForTick();
			EXPECT_EQ(read.x, expected.x);
			EXPECT_EQ(read.y, expected.y);
			EXPECT_EQ(read.IsDown(ViewButton::Left), expected.left) << read.x << ", " << read.y;
			EXPECT_EQ(read.IsKeyDown(ViewKey::Shift), expected.shift) << read.x << ", " << read.y;
		}
		EXPECT_FALSE(state.HasWaitingChanges());
	}
}

TEST(ViewInputStateTest, ButtonsReadAsTheyAreOnceTooManyChangesWaited)
{
	ViewInputState state;
	state.SetCursor(10, 10);
	state.ReadForTick();
	// Clicks enough to fill the room, and one more press.
	for (size_t click = 0; click < ViewInputState::MaxWaitingChanges / 2; ++click)
	{
		state.SetButton(ViewButton::Right, true);
		state.SetButton(ViewButton::Right, false);
	}
	state.SetButton(ViewButton::Right, true);
	EXPECT_EQ(state.GetButtonChanges(), uint32_t(ViewInputState::MaxWaitingChanges + 1));
	// The waiting changes dropped, the button as it is: down, and nothing after it.
	EXPECT_TRUE(state.ReadForTick().IsDown(ViewButton::Right));
	EXPECT_TRUE(state.ReadForTick().IsDown(ViewButton::Right));
	EXPECT_FALSE(state.HasWaitingChanges());
}
