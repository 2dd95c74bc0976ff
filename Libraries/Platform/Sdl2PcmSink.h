// The editor's sink: SDL2 audio pulls the mix on SDL's audio thread.
#pragma once

#include "PcmMixer.h"

#include <atomic>
#include <cstdint>

class Sdl2PcmSink
{
public:
	explicit Sdl2PcmSink(PcmMixer& mixer) : m_mixer(mixer) {}
	~Sdl2PcmSink() { Close(); }
	Sdl2PcmSink(const Sdl2PcmSink&) = delete;
	Sdl2PcmSink& operator=(const Sdl2PcmSink&) = delete;

	// Opens the default output device (or the driver named by SDL_AUDIODRIVER) and starts it.
	bool Open();
	void Close();
	bool IsOpen() const { return m_device != 0; }
	uint64_t FramesRendered() const { return m_frames.load(); }

private:
	static void Pull(void* user, uint8_t* stream, int bytes);

	PcmMixer& m_mixer;
	uint32_t m_device = 0;
	std::atomic<uint64_t> m_frames{0};
};
