// Animation events: the firing test over the phases one update played, and the handler table's
// dispatch.
#include "L_AnimationEvent.h"
#include "L_AnimationEventTable.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(AnimationEventTest, FiresWithinThePlayedPhases)
{
	struct Case
	{
		float previous, current;
		bool forward, wrap;
		float event;
		bool fires;
	};
	const Case cases[] = {
		// Forward without a wrap: both ends count.
		{0.2f, 0.5f, true, false, 0.2f, true},
		{0.2f, 0.5f, true, false, 0.35f, true},
		{0.2f, 0.5f, true, false, 0.5f, true},
		{0.2f, 0.5f, true, false, 0.6f, false},
		{0.2f, 0.5f, true, false, 0.1f, false},
		// Forward past 1.
		{0.9f, 0.1f, true, true, 0.95f, true},
		{0.9f, 0.1f, true, true, 0.05f, true},
		{0.9f, 0.1f, true, true, 0.5f, false},
		{0.9f, 0.1f, true, false, 0.95f, false},
		{0.9f, 0.1f, true, false, 0.05f, false},
		// Backward, then backward past 0.
		{0.5f, 0.2f, false, false, 0.3f, true},
		{0.5f, 0.2f, false, false, 0.6f, false},
		{0.1f, 0.9f, false, true, 0.05f, true},
		{0.1f, 0.9f, false, true, 0.95f, true},
		{0.1f, 0.9f, false, true, 0.5f, false},
		{0.1f, 0.9f, false, false, 0.05f, false},
		// A phase that did not move fires an event on it, either way.
		{0.4f, 0.4f, true, false, 0.4f, true},
		{0.4f, 0.4f, false, false, 0.4f, true},
		{0.4f, 0.4f, true, true, 0.41f, false}};
	for (const Case& c : cases)
	{
		L_AnimationEvent event;
		event.phase = c.event;
		EXPECT_EQ(event.Test(c.current, c.previous, c.forward, c.wrap), c.fires)
			<< c.previous << " to " << c.current << (c.forward ? " forward" : " backward") << (c.wrap ? " wrapping" : "") << ", event at " << c.event;
	}
}

namespace
{
struct Call
{
	uint32_t size = 0;
	uint32_t firstParameter = 0;
	void* user = nullptr;
};
Call lastCall;

int32_t Record(const uint8_t* parameters, uint32_t size, void* user)
{
	lastCall.size = size;
	lastCall.user = user;
	if (size >= 4)
		std::memcpy(&lastCall.firstParameter, parameters, 4);
	return 5;
}
}

TEST(AnimationEventTest, DispatchCallsTheSlotsHandlerOrReportsNone)
{
	ASSERT_TRUE(L_AnimationEventTable::Init(L_AnimationEventTable::EditorSlotCount));
	EXPECT_EQ(L_AnimationEventTable::GetSlotCount(), 48u);
	const uint8_t slot7[] = {7, 0, 0, 0, 42, 0, 0, 0};
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, sizeof slot7, nullptr), -1); // no handlers
	ASSERT_TRUE(L_AnimationEventTable::SetHandler(7, Record));
	EXPECT_FALSE(L_AnimationEventTable::SetHandler(48, Record));
	int user = 0;
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, sizeof slot7, &user), 5);
	EXPECT_EQ(lastCall.size, 4u);
	EXPECT_EQ(lastCall.firstParameter, 42u);
	EXPECT_EQ(lastCall.user, &user);
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, 4, nullptr), 5); // a slot and no parameters
	EXPECT_EQ(lastCall.size, 0u);

	// A slot outside the table and data too short to name a slot have no handler.
	const uint8_t slot48[] = {48, 0, 0, 0};
	const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot48, 4, nullptr), -1);
	EXPECT_EQ(L_AnimationEventTable::Dispatch(huge, 4, nullptr), -1);
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, 3, nullptr), -1);
	EXPECT_EQ(L_AnimationEventTable::Dispatch(nullptr, 0, nullptr), -1);
	// A new table forgets the handlers; a table of no slots has none.
	ASSERT_TRUE(L_AnimationEventTable::Init(48));
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, sizeof slot7, nullptr), -1);
	ASSERT_TRUE(L_AnimationEventTable::Init(0));
	EXPECT_EQ(L_AnimationEventTable::Dispatch(slot7, sizeof slot7, nullptr), -1);
	L_AnimationEventTable::Free();
	EXPECT_EQ(L_AnimationEventTable::GetSlotCount(), 0u);
}
