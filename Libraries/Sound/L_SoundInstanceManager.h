// Sound instances: individual sound files playing over the voice pool. An instance keeps
// running in time even without a voice (out of earshot, or all voices taken), is attenuated
// and panned against a listener through the application's callback, counts how many instances
// of each sound event play at once, and gets a voice again when it becomes audible. Updated
// from the user-interface thread; only the end callback runs on the streaming thread.
#pragma once

#include "L_Sound3DParams.h"
#include "L_SoundArchive.h"
#include "L_SoundEffectLibrary.h"

#include <cstdint>
#include <vector>

struct L_SoundInstance
{
	enum State : int32_t
	{
		STATE_FREE = 0,
		STATE_PLAYING = 1,
		STATE_STOPPING = 2, // a stop with a fade was asked
		STATE_LEAVING = 3, // out of earshot, fading out; the voice will be stopped
		STATE_SILENT = 4, // no voice, time runs on
		STATE_WAITING = 5, // waiting for a voice
	};

	uint32_t id = 0;
	uint32_t voiceId = 0;
	HLSOUNDEFFECT sound = nullptr;
	uint8_t attenuate = 0;
	int32_t state = STATE_FREE;
	float baseVolume = 1.0f;
	float time = 0.0f; // seconds since the start, wrapped by the length when looping
	float length = 0.0f; // 0 until known
	uint32_t limit = 0; // instances of its event beyond the first that may play at once
	int32_t event = -1;
	float fadeInTime = 0.0f;
	uint32_t startTick = 0;
	uint32_t earshotTick = 0;
	uint32_t earshotDelay = 0; // milliseconds after which a leaving instance's voice stops
	uint8_t holdsData = 0; // the sound's data is acquired from the cache
	L_Sound3DParams request; // its volume is base volume x attenuation x global volume
	// The instance's own copy of request.points: it still reads them while it fades out after a
	// stop, when whoever started it may have freed or rebuilt theirs.
	std::vector<L_Vector> pathPoints;
};

// Shapes an instance's volume and pan against the listener. Volume comes in as the base volume
// and goes out attenuated (0 or less: inaudible); pan comes in as the instance's and goes out
// new; the fade time (seconds) is what the change should take.
using L_SoundListenerCallback = void (*)(const L_SoundInstance& instance, const L_Vector& listenerPosition,
	const L_Vector& listenerFront, const L_Vector& listenerUp, float volumeIn, float* volumeOut, float panIn,
	float* panOut, float* fadeTimeOut);

class L_SoundInstanceManager
{
public:
	// Life cycle.
	static void Init(uint32_t instanceCount, uint32_t eventCount, uint32_t cacheSize, L_SoundListenerCallback listener);
	static void Kill();
	static bool IsRunning();

	// Instances.
	static uint32_t PlayInstance(const L_Sound3DParams& request, uint32_t memberNumber, L_SoundArchive* archive, uint32_t limit, int32_t event, float fadeInTime, bool attenuate);
	static void StopInstance(uint32_t id, float fadeTime);
	static void StopAllInstances(float fadeTime);
	static bool IsInstancePlaying(uint32_t id);
	static bool AnyInstanceBusy();
	static const L_SoundInstance* FindInstance(uint32_t id); // for inspection; null unless busy

	// Controls.
	static void SetInstanceVolume(uint32_t id, float volume, float fadeTime, bool alsoBase);
	static void SetInstancePan(uint32_t id, float pan);
	static void SetInstancePosition(uint32_t id, const L_Vector& position);
	static void SetListenerPosition(const L_Vector& position);
	static void SetListenerOrientation(const L_Vector& front, const L_Vector& up);
	static uint32_t PlayCount(int32_t event);

	// Every tick of the editor's frame timers, before the emitters.
	static void Update();

	// The end callback given to every voice; runs on whichever thread stopped the voice.
	static void OnVoiceFinished(uint32_t voiceId, uint32_t instanceId);
};
