// The voice pool: one voice per device channel, handed out by format key and priority, all
// streamed from a periodic timer on a thread of its own. A voice is named by its id, never by
// a pointer; ids grow by one per start and are never reused.
#pragma once

#include "L_Sound3DParams.h"
#include "L_SoundDevice.h"
#include "L_SoundVoice.h"

#include <cstdint>

class L_SoundVoicePool
{
public:
	// Life cycle.
	static bool Init(const L_SoundSettings& settings);
	static void Kill();
	static bool IsRunning();

	// Play. The request's format key and source kind are completed by the probe.
	static uint32_t Play(L_Sound3DParams& request, const uint8_t* data, uint32_t size, L_SoundVoice::EndCallback callback, uint32_t user, float fadeInTime, float startTime);
	static void StopVoice(uint32_t id, float fadeTime);

	// Controls of one voice.
	static void SetVoiceVolume(uint32_t id, float volume, float fadeTime);
	static void SetVoicePan(uint32_t id, float pan);
	static void SetVoicePosition(uint32_t id, const L_Vector& position);

	// Queries.
	static float GetVoiceDuration(uint32_t id);
	static uint32_t GetVoicePriority(uint32_t id);
	static float GetSoundLength(const uint8_t* data, uint32_t size);
	static uint32_t BusyVoiceCount();
	static bool IsVoiceBusy(uint32_t id); // false once the voice has stopped
	static float GetMasterVolume();

	// Master volume and mute.
	static void SetMasterVolume(float volume, float fadeTime);
	static void StopAll(bool mute);

	// The streaming tick; the timer runs it every period. Tests that drive the clock by hand
	// may call it themselves.
	static void Tick();
	// The timer period in force (the requested one clamped to the timer's range).
	static uint32_t Period();

private:
	static L_SoundVoice* AcquireVoice(uint32_t key, uint32_t priority);
	static L_SoundVoice* FindVoice(uint32_t id);
};
