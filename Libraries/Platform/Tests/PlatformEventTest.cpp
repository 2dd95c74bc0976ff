/*
 * Exercises PlatformEvent through its public calls: which waits use up a signal, how events
 * created under one name share an object, and how a signal wakes a blocked thread. References come
 * from Create and go back through Close, one Close for each Create, because a named event lives
 * until its last reference is closed. A Wait of 0 only polls, so the checks made that way cannot
 * hang.
 */
#include "PlatformEvent.h"

#include <gtest/gtest.h>

#include <thread>

TEST(PlatformEvent, AutoResetEventsAreTakenByOneWaitManualOnesStay)
{
	PlatformEvent* automatic = PlatformEvent::Create(nullptr, false, true);
	PlatformEvent* manual = PlatformEvent::Create("", true, false);
	EXPECT_TRUE(automatic->Wait(0)) << "created signalled";
	EXPECT_FALSE(automatic->Wait(0));
	automatic->Set();
	automatic->Reset();
	EXPECT_FALSE(automatic->Wait(0));

	manual->Set();
	EXPECT_TRUE(manual->Wait(0));
	EXPECT_TRUE(manual->Wait(0));
	manual->Reset();
	EXPECT_FALSE(manual->IsSignalled());
	PlatformEvent::Close(automatic);
	PlatformEvent::Close(manual);
}

TEST(PlatformEvent, NamedEventsAreSharedUntilTheLastClose)
{
	bool existed = true;
	PlatformEvent* first = PlatformEvent::Create("TEST_EVENT", false, false, &existed);
	EXPECT_FALSE(existed);
	// Asks for the opposite mode and state of the first call; neither may take effect, because the
	// name is already open.
	PlatformEvent* second = PlatformEvent::Create("TEST_EVENT", true, true, &existed);
	EXPECT_TRUE(existed);
	ASSERT_EQ(first, second);
	EXPECT_FALSE(second->IsSignalled()) << "the existing event keeps its state and mode";
	PlatformEvent* other = PlatformEvent::Create("TEST_EVENT_2", false, false);
	EXPECT_NE(other, first);

	PlatformEvent::Close(first);
	second->Set(); // still open through the second reference
	EXPECT_TRUE(second->Wait(0));
	PlatformEvent::Close(second);
	PlatformEvent* again = PlatformEvent::Create("TEST_EVENT", true, true, &existed);
	EXPECT_FALSE(existed) << "the last close destroyed it";
	EXPECT_TRUE(again->IsSignalled());
	PlatformEvent::Close(again);
	PlatformEvent::Close(other);
	PlatformEvent::Close(nullptr);
}

TEST(PlatformEvent, AWaitingThreadWakesWhenSignalled)
{
	PlatformEvent* event = PlatformEvent::Create(nullptr, false, false);
	bool woke = false;
	std::thread waiter([&]
		{ woke = event->Wait(PlatformEvent::Infinite); });
	// Set may run before the waiter reaches Wait. The signal stays until a wait takes it, so the
	// thread wakes in either order.
	event->Set();
	waiter.join();
	EXPECT_TRUE(woke);
	EXPECT_FALSE(event->IsSignalled()) << "the wait took the signal";
	EXPECT_FALSE(event->Wait(10));
	PlatformEvent::Close(event);
}
