#include "Sdl2PcmSink.h"

#include <SDL.h>

bool Sdl2PcmSink::Open()
{
	if (m_device != 0)
		return false;
	// Left to itself the library turns SIGTERM and SIGINT into quit events that nobody reads
	// here, and the editor would no longer end when told to.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
		return false;
	SDL_AudioSpec wanted{};
	wanted.freq = int(PcmMixer::OutputRate);
	wanted.format = AUDIO_S16SYS;
	wanted.channels = uint8_t(PcmMixer::OutputChannels);
	wanted.samples = 1024;
	wanted.callback = &Sdl2PcmSink::Pull;
	wanted.userdata = this;
	SDL_AudioSpec obtained{};
	// No changes allowed: the mixer produces exactly this format and SDL converts if it must.
	m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
	if (m_device == 0)
	{
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		return false;
	}
	SDL_PauseAudioDevice(m_device, 0);
	return true;
}

void Sdl2PcmSink::Close()
{
	if (m_device == 0)
		return;
	SDL_CloseAudioDevice(m_device);
	m_device = 0;
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sdl2PcmSink::Pull(void* user, uint8_t* stream, int bytes)
{
	Sdl2PcmSink* sink = static_cast<Sdl2PcmSink*>(user);
	const uint32_t frames = uint32_t(bytes) / (PcmMixer::OutputChannels * sizeof(int16_t));
	sink->m_mixer.Mix(reinterpret_cast<int16_t*>(stream), frames);
	sink->m_frames.fetch_add(frames);
}
