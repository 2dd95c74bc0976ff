/*
 * Owns the buffers and sums them into clipped 16-bit stereo. One recursive mutex guards the list
 * and the accumulator, so a buffer cannot be created or released in the middle of a mix. Output is
 * built in chunks because the accumulator holds ChunkFrames frames.
 */
#include "PcmMixer.h"

#include <algorithm>
#include <cstring>

PcmMixer::~PcmMixer() = default;

PcmBuffer* PcmMixer::CreateBuffer(const PcmFormat& format, uint32_t size)
{
	if ((format.channels != 1 && format.channels != 2) || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
		return nullptr;
	if (format.samplesPerSecond == 0 || format.samplesPerSecond > 192000 || size < format.BlockAlign())
		return nullptr;
	std::lock_guard<std::recursive_mutex> lock(m_mutex);
	m_buffers.push_back(std::unique_ptr<PcmBuffer>(new PcmBuffer(*this, format, size)));
	return m_buffers.back().get();
}

void PcmMixer::ReleaseBuffer(PcmBuffer* buffer)
{
	std::lock_guard<std::recursive_mutex> lock(m_mutex);
	// Pointers are only compared, so null or an already released buffer matches nothing and is
	// ignored.
	auto it = std::find_if(m_buffers.begin(), m_buffers.end(), [&](const auto& owned)
		{ return owned.get() == buffer; });
	if (it != m_buffers.end())
		m_buffers.erase(it);
}

size_t PcmMixer::BufferCount()
{
	std::lock_guard<std::recursive_mutex> lock(m_mutex);
	return m_buffers.size();
}

PcmBuffer* PcmMixer::BufferAt(size_t index)
{
	std::lock_guard<std::recursive_mutex> lock(m_mutex);
	return index < m_buffers.size() ? m_buffers[index].get() : nullptr;
}

void PcmMixer::Mix(int16_t* stereo, uint32_t frames)
{
	std::lock_guard<std::recursive_mutex> lock(m_mutex);
	while (frames > 0)
	{
		const uint32_t chunk = std::min(frames, ChunkFrames);
		std::memset(m_accumulator, 0, sizeof(float) * chunk * OutputChannels);
		for (const auto& buffer : m_buffers)
			buffer->MixInto(m_accumulator, chunk);
		// Clamping waits until every buffer is added: 25600 + 30000 gives 55600, which becomes
		// 32767 instead of wrapping.
		for (uint32_t i = 0; i < chunk * OutputChannels; ++i)
			stereo[i] = int16_t(std::clamp(m_accumulator[i], -32768.0f, 32767.0f));
		stereo += chunk * OutputChannels;
		frames -= chunk;
	}
}
