#include "RealTimeWait.h"
#include "Sdl2PcmSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

// Play through SDL2's dummy driver: the device opens, pulls the mix on its own thread at about
// the output rate, and closes cleanly. How far it gets is measured against the real time that
// passed, so a busy machine slows the test down but does not fail it. The sound library takes
// no signal of the program's: a SIGTERM or SIGINT ends the editor as before the sink opened.
TEST(Sdl2PcmSink, PlaysThroughTheDummyDriverAtAboutTheOutputRate)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	PcmMixer mixer;
	PcmBuffer* buffer = mixer.CreateBuffer(PcmFormat{1, 44100, 16}, 32768);
	ASSERT_NE(buffer, nullptr);
	buffer->Play(true);

	Sdl2PcmSink sink(mixer);
	const auto opened = std::chrono::steady_clock::now();
	ASSERT_TRUE(sink.Open());
	EXPECT_FALSE(sink.Open());
	for (const int signal : {SIGTERM, SIGINT})
	{
		struct sigaction action = {};
		ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
		EXPECT_TRUE(action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) << "signal " << signal;
	}
	EXPECT_TRUE(WaitUntil([&]
		{ return sink.FramesRendered() >= 44100u / 4 && buffer->GetCurrentPosition() != 0; }));
	const uint64_t frames = sink.FramesRendered();
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
	sink.Close();
	EXPECT_FALSE(sink.IsOpen());
	// A device may fill a few buffers ahead, never run seconds ahead of the clock.
	EXPECT_LT(double(frames), (seconds + 1.0) * 44100.0 * 4.0);
}
