#include "L_AnimationTrack.h"

#include <cmath>

namespace
{
constexpr float MillisecondsToSeconds = 0.001f;

// Whole passes as a loop count; a phase far outside any sensible range (a near-zero duration
// read from a file) saturates instead of overflowing the conversion.
int32_t PassCount(float whole)
{
	const float limit = 2147483520.0f; // the largest float below 2^31
	const float magnitude = std::fabs(whole);
	return magnitude < limit ? int32_t(magnitude) : int32_t(limit);
}

// Wraps or clamps an advanced phase. Returns the phase; loops and wrapped tell what happened,
// stopped is set when a non-looping pass reached an end.
float SettlePhase(float phase, bool looping, int32_t& loops, bool& wrapped, bool& stopped)
{
	loops = 0;
	wrapped = false;
	stopped = false;
	if (phase > 1.0f)
	{
		if (!looping)
		{
			stopped = true;
			return 1.0f;
		}
		const float whole = std::trunc(phase);
		loops = PassCount(whole);
		wrapped = true;
		phase -= whole;
	}
	else if (phase < 0.0f)
	{
		if (!looping)
		{
			stopped = true;
			return 0.0f;
		}
		const float whole = std::fabs(std::trunc(phase - 1.0f));
		loops = PassCount(whole);
		wrapped = true;
		phase += whole;
	}
	// An infinite step leaves no defined place in the pass: start it again.
	return std::isfinite(phase) ? phase : 0.0f;
}
}

void L_AnimationTrack::Set(uint32_t keyCount, float duration, const float* keyTimes)
{
	const float speed = m_speed;
	Clear();
	m_speed = speed;
	SetKeys(keyCount, duration, keyTimes);
}

void L_AnimationTrack::SetKeys(uint32_t keyCount, float duration, const float* keyTimes)
{
	m_keyCount = keyCount;
	m_duration = duration;
	m_keyTimes = keyTimes;
	if (duration != 0.0f)
		m_inverseDuration = 1.0f / duration;
}

void L_AnimationTrack::SetPhase(float phase)
{
	m_phase = phase;
	FindKeys();
}

void L_AnimationTrack::CopyFrom(const L_AnimationTrack& other)
{
	if (&other == this)
		return;
	const bool wrapped = m_wrapped;
	*this = other;
	m_wrapped = wrapped;
}

void L_AnimationTrack::Clear()
{
	*this = L_AnimationTrack();
}

void L_AnimationTrack::ResetKeyState()
{
	m_keyBefore = 0;
	m_keyAfter = 0;
	m_fraction = 0.0f;
	m_loopCount = 0;
	m_phaseDelta = 0.0f;
	m_scaledElapsed = 0.0f;
}

void L_AnimationTrack::Start(uint32_t tick, bool looping)
{
	m_playing = true;
	m_paused = false;
	m_looping = looping;
	m_lastTick = tick;
	ResetKeyState();
}

void L_AnimationTrack::Stop()
{
	m_playing = false;
	m_paused = false;
	m_phase = 0.0f;
	ResetKeyState();
}

void L_AnimationTrack::Update(uint32_t tick, bool refreshKeys)
{
	m_phaseDelta = 0.0f;
	m_loopCount = 0;
	m_wrapped = false;
	const uint32_t elapsed = tick - m_lastTick;
	m_lastTick = tick;
	m_scaledElapsed = float(elapsed) * m_speed * MillisecondsToSeconds;
	// A paused track only moves its last tick, so that it resumes without a jump.
	if (m_scaledElapsed == 0.0f || !m_playing || m_paused || !(m_duration > 0.0f))
		return;
	m_phaseDelta = m_scaledElapsed * m_inverseDuration;
	bool stopped = false;
	m_phase = SettlePhase(m_phase + m_phaseDelta, m_looping, m_loopCount, m_wrapped, stopped);
	if (stopped)
		m_playing = false;
	if (refreshKeys)
		FindKeys();
}

float L_AnimationTrack::GetPhase(uint32_t tick, int32_t& loopCount) const
{
	loopCount = 0;
	const float scaled = float(tick - m_lastTick) * m_speed * MillisecondsToSeconds;
	if (scaled == 0.0f || !m_playing || m_paused || !(m_duration > 0.0f))
		return m_phase;
	bool wrapped = false, stopped = false;
	return SettlePhase(m_phase + scaled * m_inverseDuration, m_looping, loopCount, wrapped, stopped);
}

void L_AnimationTrack::FindKeys()
{
	m_keyBefore = 0;
	m_keyAfter = 0;
	m_fraction = 0.0f;
	if (m_keyCount < 2 || m_keyTimes == nullptr)
		return;
	const float* k = m_keyTimes;
	const uint32_t last = m_keyCount - 1;
	const float p = m_phase;
	// Outside the key range (or not a number) the phase rests on the end key, so that keys
	// which do not span 0 to 1 never send the search off the array.
	if (!(p > k[0]))
		return;
	if (!(p < k[last]))
	{
		m_keyBefore = m_keyAfter = last;
		return;
	}
	// The guess only says where the search starts; k[0] < p < k[last] stops it inside.
	const float guess = float(last) * p;
	uint32_t i = guess > 0.0f ? (guess < float(last) ? uint32_t(guess) : last) : 0;
	if (k[i] <= p)
	{
		uint32_t j = i;
		while (k[j] <= p)
		{
			if (k[j] == p)
			{
				m_keyBefore = m_keyAfter = j;
				return;
			}
			++j;
		}
		m_keyBefore = j - 1;
		m_keyAfter = j;
	}
	else
	{
		uint32_t j = i;
		while (k[j] >= p)
		{
			if (k[j] == p)
			{
				m_keyBefore = m_keyAfter = j;
				return;
			}
			--j;
		}
		m_keyBefore = j;
		m_keyAfter = j + 1;
	}
	const float span = k[m_keyAfter] - k[m_keyBefore];
	m_fraction = span > 0.0f ? (p - k[m_keyBefore]) / span : 0.0f;
}
