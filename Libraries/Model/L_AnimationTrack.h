// The playback state of one animation: a phase from 0 to 1 over the animation's duration,
// advanced from millisecond ticks, wrapped when the animation loops and held at an end when it
// does not, and the two keys of a sorted key-time array that bracket the phase.
#pragma once

#include <cstdint>

class L_AnimationTrack
{
public:
	// Set-up. Set clears everything but the speed, SetKeys only stores; the key times are not
	// owned and must outlive their use by FindKeys.
	void Set(uint32_t keyCount, float duration, const float* keyTimes);
	void SetKeys(uint32_t keyCount, float duration, const float* keyTimes);
	void SetPhase(float phase); // and FindKeys
	void SetSpeed(float speed) { m_speed = speed; }
	void CopyFrom(const L_AnimationTrack& other); // every field but the wrapped flag
	void Clear(); // every field zero, the speed too
	void ResetKeyState();

	// Playback. Ticks are milliseconds; differences are unsigned, so the counter may wrap.
	void Start(uint32_t tick, bool looping);
	void Stop();
	void SetPaused(bool paused) { m_paused = paused; }
	void Update(uint32_t tick, bool refreshKeys);
	// The phase the track would have at the tick, and the whole passes wrapped on the way;
	// nothing is stored.
	float GetPhase(uint32_t tick, int32_t& loopCount) const;
	void SetWrapped(bool wrapped) { m_wrapped = wrapped; }

	// The keys at or before and after the phase, and the position between them. A phase
	// outside the key range rests on the first or the last key.
	void FindKeys();

	// Queries.
	uint32_t GetKeyCount() const { return m_keyCount; }
	float GetDuration() const { return m_duration; }
	float GetInverseDuration() const { return m_inverseDuration; }
	float GetPhase() const { return m_phase; }
	float GetSpeed() const { return m_speed; }
	bool IsPlaying() const { return m_playing; }
	bool IsPaused() const { return m_paused; }
	bool IsLooping() const { return m_looping; }
	uint32_t GetKeyBefore() const { return m_keyBefore; }
	uint32_t GetKeyAfter() const { return m_keyAfter; }
	float GetFraction() const { return m_fraction; }
	int32_t GetLoopCount() const { return m_loopCount; }
	float GetPhaseDelta() const { return m_phaseDelta; }
	float GetScaledElapsed() const { return m_scaledElapsed; }
	uint32_t GetLastTick() const { return m_lastTick; }
	bool HasWrapped() const { return m_wrapped; }

private:
	uint32_t m_keyCount = 0;
	float m_duration = 0.0f;
	float m_inverseDuration = 0.0f; // 0 while the duration is 0
	const float* m_keyTimes = nullptr;
	float m_phase = 0.0f;
	float m_speed = 0.0f; // negative plays backwards
	bool m_playing = false;
	bool m_paused = false;
	bool m_looping = false;
	uint32_t m_keyBefore = 0;
	uint32_t m_keyAfter = 0; // equal to the key before on an exact hit
	float m_fraction = 0.0f;
	int32_t m_loopCount = 0; // whole passes wrapped by the last update
	float m_phaseDelta = 0.0f;
	float m_scaledElapsed = 0.0f;
	uint32_t m_lastTick = 0;
	bool m_wrapped = false;
};
