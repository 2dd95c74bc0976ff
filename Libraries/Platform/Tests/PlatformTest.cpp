/*
 * Checks the small platform services one by one: clocks, debugger detection, debug output, message
 * presentation, the critical section with the interlocked operations, and aligned memory. The
 * debug and message tests install a recording function, send something through the public call and
 * then look at the globals that the recorder filled. Both put the previous function back, since
 * the installed one is shared by the whole process.
 */
#include "Interlocked.h"
#include "L_CriticalSection.h"
#include "MessagePresenter.h"
#include "PlatformDebug.h"
#include "PlatformMemory.h"
#include "PlatformTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

TEST(PlatformClock, TickCountFollowsTheMonotonicClockTruncatedTo32Bits)
{
	// Two readings bracket the tick, and the check compares unsigned 32-bit differences, so a wrap
	// between them does no harm: from 0xFFFFFFFE to 1 the difference is 3.
	const uint64_t before = MonotonicMilliseconds();
	const uint32_t tick = GetTickCount();
	const uint64_t after = MonotonicMilliseconds();
	// The tick is the low 32 bits of the millisecond clock read between the two readings.
	EXPECT_TRUE(uint32_t(tick - uint32_t(before)) <= uint32_t(after - before));

	int64_t frequency = 0, first = 0, second = 0;
	ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
	ASSERT_TRUE(QueryPerformanceCounter(&first));
	ASSERT_TRUE(QueryPerformanceCounter(&second));
	// A frequency of 1000000000 means that the counter advances in nanoseconds.
	EXPECT_EQ(frequency, 1000000000);
	EXPECT_LE(first, second);
	EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(PlatformDebug, TracerPidIsReadFromTheStatusText)
{
	struct Case
	{
		const char* text;
		int pid;
	};
	// Besides a zero and a nonzero pid, a text without the field and a null text must both give 0,
	// the same answer as no tracer.
	const Case cases[] = {
		{"Name:\ttest\nTracerPid:\t0\nUid:\t0\n", 0},
		{"Name:\ttest\nTracerPid:\t4242\nUid:\t0\n", 4242},
		{"Name:\ttest\n", 0},
		{nullptr, 0}};
	for (const Case& c : cases)
		EXPECT_EQ(ParseTracerPid(c.text), c.pid) << (c.text ? c.text : "(null)");
	// Tests do not run under a tracer here.
	EXPECT_FALSE(IsDebuggerPresent());
}

namespace
{
// The recorders take no context argument, so what they receive has to be kept in globals.
std::vector<std::string> g_debugLines;
void RecordDebugLine(const char* text) { g_debugLines.emplace_back(text); }

std::u16string g_lastText, g_lastCaption;
uint32_t g_lastStyle = 0;
void RecordMessage(const char16_t* text, const char16_t* caption, uint32_t style)
{
	g_lastText = text;
	g_lastCaption = caption;
	g_lastStyle = style;
}
}

TEST(PlatformDebug, DebugOutputGoesToTheInstalledSinkOnly)
{
	OutputDebugStringA("lost\n");
	DebugOutputSink previous = SetDebugOutputSink(RecordDebugLine);
	OutputDebugStringA("kept\n");
	// Restored before the checks, because a failing ASSERT leaves the test at once and would keep
	// the recorder installed.
	SetDebugOutputSink(previous);
	ASSERT_EQ(g_debugLines.size(), 1u);
	EXPECT_EQ(g_debugLines[0], "kept\n");
}

TEST(MessagePresenter, RecorderReceivesTextCaptionAndStyleThenDefaultReturns)
{
	MessagePresenterFn previous = SetMessagePresenter(RecordMessage);
	PresentMessage(u"Text \u00e9", u"Caption", MB_ICONERROR);
	EXPECT_EQ(g_lastText, u"Text \u00e9");
	EXPECT_EQ(g_lastCaption, u"Caption");
	EXPECT_EQ(g_lastStyle, uint32_t(MB_ICONERROR));
	// Setting a presenter returns the one it replaces, so this line both restores the previous one
	// and proves that the recorder was in place.
	EXPECT_EQ(SetMessagePresenter(previous), RecordMessage);

	testing::internal::CaptureStderr();
	PresentMessage(u"Out of memory.", u"Quelmar Fatal", 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quelmar Fatal: Out of memory.\n");
}

TEST(CriticalSection, OwnerMayEnterAgainAndOthersWait)
{
	L_CriticalSection section;
	InterlockedLong counter{0};
	section.Enter();
	// The same thread enters twice, so the section must be left twice before another thread can
	// get in.
	section.Enter();
	std::thread other([&]
		{
		L_CriticalSectionLock lock(section);
		InterlockedIncrement(counter); });
	// Holds whether the other thread has not started yet or is already blocked; only a section
	// that fails to exclude it could make the counter 1 here.
	EXPECT_EQ(counter.load(), 0);
	section.Leave();
	EXPECT_EQ(counter.load(), 0);
	section.Leave();
	other.join();
	EXPECT_EQ(counter.load(), 1);
	// Decrement returns the new value (1 becomes 0), whereas Exchange returns the old one (0, with
	// 7 left in the counter).
	EXPECT_EQ(InterlockedDecrement(counter), 0);
	EXPECT_EQ(InterlockedExchange(counter, 7), 0);
}

TEST(PlatformMemory, AlignedBlocksAreAligned)
{
	for (size_t alignment : {size_t(1), size_t(16), size_t(64), size_t(4096)})
	{
		// 24 is not a multiple of 16, 64 or 4096, so the size of a block need not be a multiple of
		// its alignment.
		void* block = AlignedAlloc(24, alignment);
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
		AlignedRelease(block);
	}
}
