/*
 * Follows a fatal error from the raising call through the registered handlers and the message
 * presenter to an exit with code 1. That path ends the process, so those cases run in death test
 * children, and the parent matches their stderr, where order and repetition become visible. The
 * fixture brackets each such test with EngineStartup and EngineShutdown. Two plain tests cover
 * zero-sized allocations and the limit on handlers.
 */
#include "L_Fatal.h"
#include "L_Memory.h"
#include "L_Startup.h"
#include "MessagePresenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
// In a death test the child writes what its presenter and handlers saw to stderr, where the
// parent matches it.
void CountingPresenter(const char16_t* text, const char16_t* caption, uint32_t style)
{
	// Printed before the message, so the patterns can tell how often and with which style the
	// presenter ran.
	std::fprintf(stderr, "[presented style=%x] ", unsigned(style));
	PresentMessageOnStderr(text, caption, style);
}

void HandlerA(void*) { std::fprintf(stderr, "[handler A]"); }
void HandlerB(void*) { std::fprintf(stderr, "[handler B]"); }
void HandlerRaisingFatal(void*)
{
	std::fprintf(stderr, "[handler raises]");
	// Raised while the outer FatalError is still running its handlers.
	FatalError(u"Nested failure.", "HandlerRaisingFatal");
}

// Returning true makes the allocation fail.
bool FailEveryAllocation(size_t) { return true; }

class FatalPathDeathTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// This style starts the test program anew for each child, which runs the test from its
		// beginning, SetUp included.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		EngineStartup();
	}
	void TearDown() override { EngineShutdown(); }
};
}

TEST_F(FatalPathDeathTest, FatalErrorPresentsTheMessageThenExitsWithCodeOne)
{
	EXPECT_EXIT(
		{
			SetMessagePresenter(CountingPresenter);
			FatalError(u"Missing data.", "Test");
		},
		testing::ExitedWithCode(1), "^\\[presented style=12010\\] Quelmar Fatal: Missing data.\n$");
}

TEST_F(FatalPathDeathTest, HandlersRunNewestFirstBeforeTheMessage)
{
	// The anchors at both ends make the match fail on a handler or message printed twice.
	EXPECT_EXIT(
		{
			SetMessagePresenter(CountingPresenter);
			AddFatalHandler(HandlerA, nullptr);
			AddFatalHandler(HandlerB, nullptr);
			FatalError(u"Broken invariant.", "Test");
		},
		testing::ExitedWithCode(1), "^\\[handler B\\]\\[handler A\\]\\[presented style=12010\\] Quelmar Fatal: Broken invariant.\n$");
}

// HandlerRaisingFatal is added last and so runs first; HandlerA's text is absent from the pattern
// because it must not run at all.
TEST_F(FatalPathDeathTest, FatalInsideAHandlerPresentsOnceAndRunsNoHandlerTwice)
{
	// The nested fatal runs no handler and reports; the outer one finds the message shown.
	EXPECT_EXIT(
		{
			SetMessagePresenter(CountingPresenter);
			AddFatalHandler(HandlerA, nullptr);
			AddFatalHandler(HandlerRaisingFatal, nullptr);
			FatalError(u"Outer failure.", "Test");
		},
		testing::ExitedWithCode(1), "^\\[handler raises\\]\\[presented style=12010\\] Quelmar Fatal: Nested failure.\n$");
}

TEST_F(FatalPathDeathTest, AllocationFailureReportsOutOfMemory)
{
	// The hook is set inside the child, so the parent's own allocations go on working.
	EXPECT_EXIT(
		{
			SetMessagePresenter(CountingPresenter);
			SetAllocationFailureHook(FailEveryAllocation);
			// A direct call: the compiler may elide the allocation of a new-expression.
			void* block = ::operator new(16);
			std::fprintf(stderr, "survived %p", block);
		},
		testing::ExitedWithCode(1), "^\\[presented style=12010\\] Quelmar Fatal: Out of memory.\n$");
	// The aligned allocator must end in the same report.
	EXPECT_EXIT(
		{
			SetMessagePresenter(CountingPresenter);
			SetAllocationFailureHook(FailEveryAllocation);
			AlignedNew(64, 16);
		},
		testing::ExitedWithCode(1), "Quelmar Fatal: Out of memory.");
}

TEST_F(FatalPathDeathTest, LongMessagesAreCutAt1023Characters)
{
	// Static storage is zeroed, so text[2999] is the terminator. The limit counts the message
	// without its caption.
	EXPECT_EXIT(
		{
			static char16_t text[3000];
			for (int i = 0; i < 2999; ++i)
				text[i] = u'x';
			FatalError(text, "Test");
		},
		testing::ExitedWithCode(1), "^Quelmar Fatal: x{1023}\n$");
}

TEST(EngineAllocation, ZeroSizedRequestsGiveDistinctValidBlocks)
{
	void* a = EngineAllocate(0);
	void* b = EngineAllocate(0);
	void* c = AlignedNew(0, 16);
	void* d = AlignedNew(0, 16);
	EXPECT_NE(a, nullptr);
	EXPECT_NE(a, b);
	EXPECT_NE(c, d);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 16, 0u);
	// Each block goes back through the partner of the function that made it.
	FreeMemory(a);
	FreeMemory(b);
	AlignedFree(c);
	AlignedFree(d);
}

TEST(FatalHandlers, SixtyFourSlotsAndNoMore)
{
	// No fixture here, so the test starts and stops the engine itself.
	EngineStartup();
	int accepted = 0;
	// The bound of 100 ends the loop should the table never fill.
	while (AddFatalHandler(HandlerA, nullptr) && accepted < 100)
		++accepted;
	EXPECT_EQ(accepted, FatalHandlerSlots);
	EngineShutdown();
	EXPECT_FALSE(AddFatalHandler(HandlerA, nullptr)) << "no handlers once the system is shut down";
}
