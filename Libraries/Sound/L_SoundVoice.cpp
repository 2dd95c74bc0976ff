/*
 * Streams one sound into a ring buffer and shapes its volume over time. Open sets the parameters
 * and the source, SetStartTime may then move the start, and Play fills the ring before starting
 * the channel. Each Update tops the ring up and then moves the fade on. An immediate Stop runs the
 * end callback and resets the voice to idle, ready for the next Open.
 */
#include "L_SoundVoice.h"

#include "L_SoundDevice.h"
#include "L_SoundFormat.h"

namespace
{
// One stream buffer for every voice: only the pool's tick and its callers use it, always
// under the pool lock.
uint8_t StreamBuffer[L_SoundChannel::BufferSize];
}

bool L_SoundVoice::Open(const uint8_t* data, uint32_t size, const L_Sound3DParams& request)
{
	if (data == nullptr || size == 0 || channel == nullptr)
		return false;
	ApplyParameters(request);
	if (!m_source.Open(data, size, m_sourceKind))
	{
		m_source.Close();
		return false;
	}
	m_length = m_source.Length();
	return true;
}

void L_SoundVoice::ApplyParameters(const L_Sound3DParams& request)
{
	// Cleared first, because SetVolume without a fade time only retargets a fade that is still
	// running.
	m_fadeMode = FADE_NONE;
	formatKey = request.formatKey;
	m_sourceKind = request.sourceKind;
	m_priority = request.priority;
	m_looping = request.looping;
	SetVolume(request.volume, 0.0f);
	if (formatKey & SOUNDKEY_3D)
	{
		m_position = request.position;
		channel->Set3D(request);
	}
	else
		SetPan(request.pan);
}

void L_SoundVoice::SetStartTime(float seconds)
{
	const uint32_t offset = m_source.SeekToTime(seconds);
	// Equal counts mean nothing is queued, so the first Stream fills the whole ring.
	m_written = offset;
	m_played = offset;
	m_startOffset = offset;
	m_silenceWritten = 0;
}

bool L_SoundVoice::Play(float fadeInTime, EndCallback callback, uint32_t user)
{
	m_callback = callback;
	m_user = user;
	// A failure here resets the voice without running the callback; the caller learns of it from
	// the return value.
	if (channel == nullptr || !Stream())
	{
		m_source.Close();
		Reset();
		return false;
	}
	if (fadeInTime > 0.0f)
	{
		// Kept before ApplyVolume(0) overwrites m_volume.
		const float target = m_volume;
		ApplyVolume(0.0f);
		StartFade(FADE_IN, 0.0f, target, fadeInTime);
	}
	if (!channel->Play())
	{
		m_source.Close();
		Reset();
		return false;
	}
	m_state = STATE_PLAYING;
	return true;
}

void L_SoundVoice::Stop(float fadeTime)
{
	// A paused voice stops at once: the pool's tick skips it, so a fade would never advance.
	if (fadeTime > 0.0f && m_state != STATE_PAUSED)
	{
		m_state = STATE_STOPPING;
		StartFade(FADE_OUTSTOP, m_volume, 0.0f, fadeTime);
		return;
	}
	if (channel != nullptr)
		channel->Stop();
	m_fadeMode = FADE_NONE;
	m_source.Close();
	// Called before Reset, which clears the id and the user value it passes.
	if (m_callback != nullptr)
		m_callback(id, m_user);
	Reset();
}

void L_SoundVoice::Pause(float fadeTime)
{
	if (m_state == STATE_STOPPING)
		return;
	// The state stays as it is during the fade, so the pool keeps updating the voice; UpdateFade
	// then calls Pause(0).
	if (fadeTime > 0.0f)
	{
		StartFade(FADE_OUTPAUSE, m_volume, 0.0f, fadeTime);
		return;
	}
	if (channel != nullptr)
		channel->Stop();
	m_state = STATE_PAUSED;
}

void L_SoundVoice::Reset()
{
	m_endReached = 0;
	m_written = 0;
	m_silenceWritten = 0;
	m_played = 0;
	m_startOffset = 0;
	m_lastPlayCursor = 0;
	m_callback = nullptr;
	m_user = 0;
	id = 0;
	m_state = STATE_IDLE;
	if (channel != nullptr)
		channel->Rewind();
}

void L_SoundVoice::SetVolume(float volume, float fadeTime)
{
	if (m_state == STATE_STOPPING)
		return;
	if (fadeTime > 0.0f && m_state != STATE_PAUSED)
	{
		StartFade(FADE_VOLUME, m_volume, volume, fadeTime);
		return;
	}
	// A fade in or between volumes gets a new target. A fade to a pause gets a new start and still
	// ends at zero: halfway through, a new volume of 0.4 sounds as 0.2.
	switch (m_fadeMode)
	{
	case FADE_NONE:
		ApplyVolume(volume);
		break;
	case FADE_IN:
	case FADE_VOLUME:
		m_fadeEndVolume = volume;
		break;
	default:
		m_fadeStartVolume = volume;
		break;
	}
}

void L_SoundVoice::ApplyVolume(float volume)
{
	m_volume = volume;
	if (channel != nullptr)
		channel->SetVolume(L_SoundDevice::VolumeToDecibels(volume * masterVolume));
}

void L_SoundVoice::SetPan(float pan)
{
	m_pan = pan;
	if (channel != nullptr)
		channel->SetPan(L_SoundDevice::PanToDecibels(pan));
}

void L_SoundVoice::SetPosition(const L_Vector& position)
{
	m_position = position;
	if (channel != nullptr)
	{
		L_Sound3DParams placement = channel->placement;
		placement.position = position;
		channel->Set3D(placement);
	}
}

bool L_SoundVoice::Update()
{
	if (!Stream())
		return false;
	UpdateFade();
	return true;
}

bool L_SoundVoice::Stream()
{
	const uint32_t size = L_SoundChannel::BufferSize;
	const uint32_t cursor = channel->PlayCursor();
	// The ring wraps: with 1000 bytes, a cursor going from 900 to 100 adds 200. A full lap between
	// two calls would go unseen.
	if (cursor > m_lastPlayCursor)
		m_played += cursor - m_lastPlayCursor;
	else if (cursor < m_lastPlayCursor)
		m_played += size - m_lastPlayCursor + cursor;

	// Counted from where play began, so a sound resumed part-way does not end before it plays.
	if (!m_looping && m_played > m_startOffset && m_played >= m_written)
		return false;

	// Signed, since play may have passed what was written. With a ring of 1000, 3000 written and
	// 2400 played, 600 are queued and 400 are free.
	const int64_t queued = int64_t(m_written) + m_silenceWritten - m_played;
	uint32_t room = queued <= 0 ? size : (queued >= size ? 0 : size - uint32_t(queued));
	bool written = true;
	if (m_endReached)
	{
		written = channel->WriteSilence(room);
		m_silenceWritten += room;
	}
	else
	{
		while (room > 0 && written)
		{
			uint32_t bytes = room;
			if (m_source.Read(StreamBuffer, bytes))
			{
				if (m_looping)
				{
					m_source.Rewind();
					m_endReached = 0;
				}
				else
					m_endReached = 1;
			}
			if (bytes == 0)
			{
				// The end can come with no bytes (an empty sound, a stream that ended just where
				// the last read stopped): what the ring still holds from before must not play.
				if (m_endReached && !m_looping)
				{
					written = channel->WriteSilence(room);
					m_silenceWritten += room;
				}
				// Also keeps an empty looping sound from spinning here forever.
				break;
			}
			written = channel->Write(StreamBuffer, bytes);
			m_written += bytes;
			room -= bytes;
			if (m_endReached && !m_looping)
			{
				written = written && channel->WriteSilence(room);
				m_silenceWritten += room;
				room = 0;
			}
		}
	}
	m_lastPlayCursor = cursor;
	return written;
}

void L_SoundVoice::StartFade(int32_t mode, float from, float to, float time)
{
	m_fadeMode = mode;
	m_fadeStartVolume = from;
	m_fadeEndVolume = to;
	m_fadeTime = time;
	m_fadeStartTick = L_SoundDevice::Ticks();
}

void L_SoundVoice::UpdateFade()
{
	if (m_fadeMode == FADE_NONE)
		return;
	// Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
	const float elapsed = float(uint32_t(L_SoundDevice::Ticks() - m_fadeStartTick)) / 1000.0f;
	if (elapsed < m_fadeTime)
	{
		ApplyVolume(m_fadeStartVolume + (m_fadeEndVolume - m_fadeStartVolume) * elapsed / m_fadeTime);
		return;
	}
	const int32_t mode = m_fadeMode;
	m_fadeMode = FADE_NONE;
	if (mode == FADE_IN || mode == FADE_VOLUME)
		ApplyVolume(m_fadeEndVolume);
	else if (mode == FADE_OUTSTOP)
		Stop(0.0f);
	else
		Pause(0.0f);
}
