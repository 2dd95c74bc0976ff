// A voice plays one sound at a time by streaming PCM from its source into its channel's ring.
// It fades in, out to a stop, out to a pause and between volumes, and tells its owner through
// a callback when it stops. The voice pool calls every operation under its lock.
#pragma once

#include "L_Sound3DParams.h"
#include "L_SoundChannel.h"
#include "L_SoundSource.h"

#include <cstdint>

class L_SoundVoice
{
public:
	using EndCallback = void (*)(uint32_t voiceId, uint32_t user);

	enum State : int32_t
	{
		STATE_IDLE = 0,
		STATE_PLAYING = 1,
		STATE_STOPPING = 2,
		STATE_PAUSED = 3,
	};
	enum FadeMode : int32_t
	{
		FADE_NONE = 0,
		FADE_IN = 1,
		FADE_OUTSTOP = 2,
		FADE_OUTPAUSE = 4,
		FADE_VOLUME = 5,
	};

	// Life cycle.
	bool Open(const uint8_t* data, uint32_t size, const L_Sound3DParams& request);
	void SetStartTime(float seconds);
	bool Play(float fadeInTime, EndCallback callback, uint32_t user);
	void Stop(float fadeTime);
	void Pause(float fadeTime);
	void Reset();

	// Controls.
	void ApplyParameters(const L_Sound3DParams& request);
	void SetVolume(float volume, float fadeTime);
	void ApplyVolume(float volume);
	void SetPan(float pan);
	void SetPosition(const L_Vector& position);

	// The pool's tick: false when the voice has finished and must be stopped.
	bool Update();

	// Pool bookkeeping.
	L_SoundChannel* channel = nullptr;
	uint32_t id = 0;
	uint32_t formatKey = 0;
	float masterVolume = 1.0f;

	// Queries.
	int32_t GetState() const { return m_state; }
	uint32_t GetPriority() const { return m_priority; }
	float GetLength() const { return m_length; }
	float GetVolume() const { return m_volume; }
	int32_t GetFadeMode() const { return m_fadeMode; }

private:
	bool Stream();
	void UpdateFade();
	void StartFade(int32_t mode, float from, float to, float time);

	L_Vector m_position;
	L_SoundSource m_source;
	uint8_t m_endReached = 0;
	uint8_t m_looping = 0;
	uint32_t m_written = 0;
	uint32_t m_silenceWritten = 0;
	uint32_t m_played = 0;
	uint32_t m_startOffset = 0; // the counts play began at (a resumed sound starts part-way)
	uint32_t m_lastPlayCursor = 0;
	EndCallback m_callback = nullptr;
	uint32_t m_user = 0;
	uint32_t m_priority = 50;
	int32_t m_state = STATE_IDLE;
	int32_t m_sourceKind = -1;
	float m_length = 0.0f;
	int32_t m_fadeMode = FADE_NONE;
	uint32_t m_fadeStartTick = 0;
	float m_fadeTime = 0.0f;
	float m_fadeStartVolume = 0.0f;
	float m_fadeEndVolume = 0.0f;
	float m_volume = 1.0f;
	float m_pan = 0.0f;
};
