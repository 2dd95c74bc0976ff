/*
 * Mixes the requested frames into a zeroed buffer and counts them.
 */
#include "ManualPcmSink.h"

void ManualPcmSink::Advance(uint32_t frames)
{
	m_output.assign(size_t(frames) * PcmMixer::OutputChannels, 0);
	m_mixer.Mix(m_output.data(), frames);
	m_frames += frames;
}
