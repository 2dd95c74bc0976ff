#include "RealTimeWait.h"
#include "Sdl2PcmSink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

// Play through SDL2's dummy driver: the device opens, pulls the mix on its own thread in whole
// device buffers, every frame it pulls moves the looping source on by one of its frames, and
// once closed it pulls no more. Nothing here rests on how fast the device went.
TEST(Sdl2PcmSink, PlaysThroughTheDummyDriverAndStopsWhenClosed)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	PcmMixer mixer;
	constexpr uint32_t BufferBytes = 32768;
	PcmBuffer* buffer = mixer.CreateBuffer(PcmFormat{1, 44100, 16}, BufferBytes);
	ASSERT_NE(buffer, nullptr);
	buffer->Play(true);

	Sdl2PcmSink sink(mixer);
	ASSERT_TRUE(sink.Open());
	EXPECT_FALSE(sink.Open());
	// Past the end of the source, so the loop is taken too.
	EXPECT_TRUE(WaitUntil([&]
		{ return sink.FramesRendered() >= 44100u / 4; }));
	sink.Close();
	EXPECT_FALSE(sink.IsOpen());
	const uint64_t frames = sink.FramesRendered();
	EXPECT_EQ(frames % 1024, 0u) << "the device pulls whole buffers of the size asked for";
	EXPECT_EQ(buffer->GetCurrentPosition(), uint32_t(frames * 2 % BufferBytes)) << "one source frame (two bytes) per output frame";
	// While a second device pulls four buffers of its own, paced by the same driver, a device still
	// running would pull about as many; a closed one pulls none, however fast either went. (The
	// dummy driver opens one device at a time, so one left open keeps the second from opening.)
	PcmMixer silent;
	Sdl2PcmSink witness(silent);
	ASSERT_TRUE(witness.Open());
	EXPECT_TRUE(WaitUntil([&]
		{ return witness.FramesRendered() >= 4 * 1024u; }));
	witness.Close();
	EXPECT_EQ(sink.FramesRendered(), frames) << "a closed device pulls nothing";
}

namespace
{
void ProgramsOwnHandler(int)
{
}

// The dispositions of SIGTERM and SIGINT as the test found them, given back when it ends.
class KeptSignals
{
public:
	static constexpr int signals[2] = {SIGTERM, SIGINT};
	KeptSignals()
	{
		for (int i = 0; i < 2; ++i)
			sigaction(signals[i], nullptr, &m_kept[i]);
	}
	~KeptSignals()
	{
		for (int i = 0; i < 2; ++i)
			sigaction(signals[i], &m_kept[i], nullptr);
	}

private:
	struct sigaction m_kept[2] = {};
};
}

// The sound library takes no signal of the program's: whatever SIGTERM and SIGINT did before the
// sink opened (end the program, nothing, the program's own handler), they do while it is open
// and after it closed. The default matters most: it is what the library would take over, and
// what ends the editor when told to.
TEST(Sdl2PcmSink, LeavesTheProgramsSignalsAsTheyWere)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	const KeptSignals kept;
	for (const auto disposition : {SIG_DFL, SIG_IGN, &ProgramsOwnHandler})
	{
		struct sigaction before = {};
		before.sa_handler = disposition;
		sigemptyset(&before.sa_mask);
		for (const int signal : KeptSignals::signals)
			ASSERT_EQ(sigaction(signal, &before, nullptr), 0);
		const auto expectUnchanged = [&](const char* when)
		{
			for (const int signal : KeptSignals::signals)
			{
				struct sigaction now = {};
				ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
				EXPECT_EQ(now.sa_handler, disposition) << "signal " << signal << " " << when;
			}
		};
		PcmMixer mixer;
		Sdl2PcmSink sink(mixer);
		ASSERT_TRUE(sink.Open());
		expectUnchanged("while the sink is open");
		sink.Close();
		expectUnchanged("after the sink closed");
	}
}
