// The test programs' main: GoogleTest's own, with one listener more. GoogleTest skips the tests
// of a suite whose set-up failed, and CTest tells a skip by the "[  SKIPPED ]" it prints before
// it looks at the exit status: a broken suite would read as skipped, not as failed. So each of
// those tests fails, saying why.
#include <gtest/gtest.h>

namespace
{
class FailTestsOfABrokenSuite : public testing::EmptyTestEventListener
{
	void OnTestStart(const testing::TestInfo&) override
	{
		const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
		if (suite != nullptr && suite->ad_hoc_test_result().Failed())
			ADD_FAILURE() << "The test suite's set-up failed (see above), so this test could not run.";
	}
};
}

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	testing::UnitTest::GetInstance()->listeners().Append(new FailTestsOfABrokenSuite);
	return RUN_ALL_TESTS();
}
