// Trace spelling and the three matchers.
#include "L_String.h"
#include "ScriptCall.h"
#include "ScriptTrace.h"

#include <gtest/gtest.h>

TEST(ScriptTrace, NumbersAreSpelledOneWay)
{
	// Text on the right is the exact trace spelling: whole values keep one decimal, as in 1.0, and
	// a large value turns to an exponent, as in 1e+20.
	struct Case
	{
		float value;
		const char* text;
	} floats[] = {{0.1f, "0.1"}, {1.0f, "1.0"}, {-26.0f, "-26.0"}, {0.0005f, "0.0005"}, {660000.0f, "660000.0"},
		{1e20f, "1e+20"}};
	for (const Case& c : floats)
		EXPECT_EQ(FormatTraceFloat(c.value), c.text);
	// Only the value with all bits set prints as signed; one less, 0xFFFFFFFE, stays unsigned as
	// 4294967294.
	EXPECT_EQ(FormatTraceUnsigned(0xFFFFFFFFu), "-1");
	EXPECT_EQ(FormatTraceUnsigned(0xFFFFFFFEu), "4294967294");

	ScriptCall call(nullptr, BattleScriptMethod::UnitGetPosition);
	float x = 0.0f, y = 0.0f;
	call.Unsigned(7);
	call.OutFloat(x);
	call.OutFloat(y);
	// Out-parameters are counted from 0 and plain arguments are passed over, so index 1 is y, not
	// x. The value is written straight through to the caller's variable; index 2 is past the last
	// one and is refused.
	ASSERT_TRUE(call.SetOut(1, -3.5));
	EXPECT_FALSE(call.SetOut(2, 1.0));
	EXPECT_EQ(y, -3.5f);
	EXPECT_EQ(call.TraceLine(), "UnitGetPosition(7, &0.0, &-3.5)");
}

TEST(ScriptTrace, ScriptNamesAreQuotedAndEscaped)
{
	ScriptCall call(nullptr, BattleScriptMethod::TextMessage);
	call.Text(L_String("a\"b\\c\nd"));
	EXPECT_EQ(call.TraceLine(), "TextMessage(\"a\\\"b\\\\c\\x0Ad\")");
}

TEST(ScriptTrace, MatchersSayWhereTracesPart)
{
	const std::vector<std::string> trace = {"@Setup", "A(1)", "B(2)", "A(1)", "C()"};
	std::string message;
	EXPECT_TRUE(ScriptTrace::MatchExact(trace, {"@Setup", " A(1)", "B(2)", "A(1)", "C() "}, message));
	EXPECT_FALSE(ScriptTrace::MatchExact(trace, {"@Setup", "A(1)", "B(3)"}, message));
	EXPECT_EQ(message, "line 2: expected \"B(3)\", got \"B(2)\"");
	EXPECT_FALSE(ScriptTrace::MatchExact(trace, {"@Setup"}, message));
	EXPECT_EQ(message, "expected 1 lines, got 5, first extra \"A(1)\"");

	EXPECT_TRUE(ScriptTrace::MatchInOrder(trace, {"A(1)", "A(1)", "C()"}, message));
	// The search never goes back: C() matches the last line, which leaves nothing for A(1).
	EXPECT_FALSE(ScriptTrace::MatchInOrder(trace, {"C()", "A(1)"}, message));

	EXPECT_TRUE(ScriptTrace::MatchSet(trace, {"C()", "A(1)", "A(1)"}, message));
	EXPECT_FALSE(ScriptTrace::MatchSet(trace, {"B(2)", "B(2)"}, message)); // each line counts once
}
