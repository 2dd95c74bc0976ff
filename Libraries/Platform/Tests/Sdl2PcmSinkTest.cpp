#include "Sdl2PcmSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// One second of play through SDL2's dummy driver: the device opens, pulls the mix on its own
// thread at about the output rate, and closes cleanly.
TEST(Sdl2PcmSink, PlaysOneSecondThroughTheDummyDriver)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	PcmMixer mixer;
	PcmBuffer* buffer = mixer.CreateBuffer(PcmFormat{1, 44100, 16}, 32768);
	ASSERT_NE(buffer, nullptr);
	buffer->Play(true);

	Sdl2PcmSink sink(mixer);
	ASSERT_TRUE(sink.Open());
	EXPECT_FALSE(sink.Open());
	std::this_thread::sleep_for(std::chrono::seconds(1));
	const uint32_t cursor = buffer->GetCurrentPosition();
	sink.Close();
	EXPECT_FALSE(sink.IsOpen());
	EXPECT_GT(sink.FramesRendered(), 44100u / 4);
	EXPECT_LT(sink.FramesRendered(), 44100u * 4);
	EXPECT_NE(cursor, 0u);
}
