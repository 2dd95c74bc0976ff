/*
 * Keeps a fixed set of mixer channels and lends them out by format key. Init makes them all; after
 * that AcquireChannel and ReturnChannel only move pointers between the free and used lists, and
 * Kill releases every channel, lent or not. The state is one process-wide object without a lock,
 * so callers must not change it from several threads at once. The clock sits apart in an atomic
 * and remains set after Kill.
 */
#include "L_SoundDevice.h"

#include "L_Random.h"
#include "L_SoundFormat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct DeviceState
{
	bool started = false;
	PcmMixer* mixer = nullptr;
	std::vector<L_SoundChannel> channels;
	std::vector<L_SoundChannel*> freeChannels;
	std::vector<L_SoundChannel*> usedChannels;
	L_Random random;
};

DeviceState& Device()
{
	static DeviceState state;
	return state;
}

std::atomic<TimerClock*>& Clock()
{
	static std::atomic<TimerClock*> clock{&SteadyTimerClock::Instance()};
	return clock;
}
}

bool L_SoundDevice::Init(const L_SoundSettings& settings)
{
	DeviceState& device = Device();
	// A second Init without a Kill in between is refused and leaves the running device as it is.
	if (device.started || settings.mixer == nullptr || settings.period == 0 || settings.resolution == 0)
		return false;
	if (settings.groupCount > 0 && (settings.groupKeys == nullptr || settings.groupSizes == nullptr))
		return false;
	// Stored before the random numbers are seeded below, as the seed is read from this clock.
	Clock().store(settings.clock != nullptr ? settings.clock : &SteadyTimerClock::Instance());
	uint32_t total = 0;
	for (uint32_t g = 0; g < settings.groupCount; ++g)
		total += settings.groupSizes[g];
	device.mixer = settings.mixer;
	// Sized once and not grown afterwards: both lists hold pointers into this vector, which a
	// reallocation would leave dangling.
	device.channels.assign(total, L_SoundChannel());
	device.freeChannels.clear();
	device.usedChannels.clear();
	device.freeChannels.reserve(total);
	device.usedChannels.reserve(total);
	uint32_t next = 0;
	for (uint32_t g = 0; g < settings.groupCount; ++g)
		for (uint32_t v = 0; v < settings.groupSizes[g]; ++v)
		{
			L_SoundChannel& channel = device.channels[next++];
			if (!CreateChannel(channel, *settings.mixer, settings.groupKeys[g], settings.globalFocus != 0))
			{
				// Kill returns at once on a device that is not started, so the flag is set to let
				// it release the channels made so far. Those not yet made have no buffer and are
				// merely reset.
				device.started = true;
				Kill();
				return false;
			}
			device.freeChannels.push_back(&channel);
		}
	device.random.Seed(Ticks());
	device.started = true;
	return true;
}

void L_SoundDevice::Kill()
{
	DeviceState& device = Device();
	if (!device.started)
		return;
	// Releasing goes through the mixer, which must therefore still exist. Channel pointers handed
	// out earlier are invalid from here on.
	for (L_SoundChannel& channel : device.channels)
		ReleaseChannel(channel);
	device.channels.clear();
	device.freeChannels.clear();
	device.usedChannels.clear();
	device.mixer = nullptr;
	device.started = false;
}

bool L_SoundDevice::IsStarted()
{
	return Device().started;
}

L_SoundChannel* L_SoundDevice::AcquireChannel(uint32_t key)
{
	DeviceState& device = Device();
	// The whole key must match, the caller's bits included; a channel of a similar format is not
	// offered instead.
	auto it = std::find_if(device.freeChannels.begin(), device.freeChannels.end(), [&](L_SoundChannel* channel)
		{ return channel->formatKey == key; });
	if (it == device.freeChannels.end())
		return nullptr;
	L_SoundChannel* channel = *it;
	device.freeChannels.erase(it);
	device.usedChannels.insert(device.usedChannels.begin(), channel);
	return channel;
}

void L_SoundDevice::ReturnChannel(L_SoundChannel* channel)
{
	DeviceState& device = Device();
	auto it = std::find(device.usedChannels.begin(), device.usedChannels.end(), channel);
	// A null pointer, or a channel already returned, is not in the used list and is ignored, so no
	// channel can enter the free list twice.
	if (it == device.usedChannels.end())
		return;
	device.usedChannels.erase(it);
	channel->Stop();
	channel->Rewind();
	// Returned channels join at the back and the search starts at the front, so among equal keys
	// the one idle longest goes out next.
	device.freeChannels.push_back(channel);
}

bool L_SoundDevice::CreateChannel(L_SoundChannel& channel, PcmMixer& mixer, uint32_t key, bool globalFocus)
{
	ReleaseChannel(channel);
	PcmFormat format;
	// Where a key has several bits of one kind, the first tested wins: mono over stereo, the
	// lowest rate, 8 bits over 16. With none of them the field is 0, and it is left to the mixer
	// to accept or refuse the format.
	format.channels = key & SOUNDKEY_MONO ? 1 : (key & SOUNDKEY_STEREO ? 2 : 0);
	format.samplesPerSecond = key & SOUNDKEY_11KHZ ? 11025 : (key & SOUNDKEY_22KHZ ? 22050 : (key & SOUNDKEY_44KHZ ? 44100 : 0));
	format.bitsPerSample = key & SOUNDKEY_8BIT ? 8 : (key & SOUNDKEY_16BIT ? 16 : 0);
	// Focus only matters to a sound card shared between windows; our mixer always plays.
	(void)globalFocus;
	PcmBuffer* buffer = mixer.CreateBuffer(format, L_SoundChannel::BufferSize);
	if (buffer == nullptr)
		return false;
	channel.mixer = &mixer;
	channel.buffer = buffer;
	channel.bufferSize = L_SoundChannel::BufferSize;
	channel.formatKey = key;
	channel.format = format;
	channel.writeCursor = 0;
	return true;
}

void L_SoundDevice::ReleaseChannel(L_SoundChannel& channel)
{
	if (channel.buffer != nullptr)
	{
		channel.buffer->Stop();
		channel.mixer->ReleaseBuffer(channel.buffer);
	}
	// Back to the defaults, so releasing a channel twice does nothing more.
	channel = L_SoundChannel();
}

void L_SoundDevice::SeedRandom(uint32_t seed)
{
	Device().random.Seed(seed);
}

float L_SoundDevice::RandomFloat(float low, float high)
{
	// 2^-32: the top of the range itself is never drawn.
	const uint32_t r = Device().random.Next();
	return float(double(low) + double(r) * double(high - low) * 2.3283064365386963e-10);
}

uint32_t L_SoundDevice::RandomInt(uint32_t n)
{
	// Avoids a division by zero, and draws no number, so the sequence does not move on.
	if (n == 0)
		return 0;
	return Device().random.Next() % n;
}

uint32_t L_SoundDevice::Ticks()
{
	// The value wraps after about 49.7 days; compare ticks by unsigned subtraction, not by order.
	return uint32_t(Clock().load()->NowMilliseconds());
}

int32_t L_SoundDevice::VolumeToDecibels(float gain)
{
	if (gain <= 0.0f)
		return -10000;
	if (gain >= 1.0f)
		return 0;
	// 1200 x log2: halving the gain is -12 dB. Rounded, so that 0.5 gives exactly -1200.
	const double value = std::log10(double(gain)) * 3986.3137;
	// A gain of 0.25 gives -2400, and the floor of -10000 is reached at about 0.003.
	return int32_t(std::clamp(std::lround(value), -10000L, 0L));
}

int32_t L_SoundDevice::PanToDecibels(float pan)
{
	if (pan <= -1.0f)
		return -10000;
	if (pan >= 1.0f)
		return 10000;
	// The curve mirrors around the centre: -0.5 gives -1200, 0 gives 0 and 0.5 gives 1200. The
	// full sides are returned above because the logarithm of 0 is not finite.
	const double value = pan < 0.0f ? 1200.0 * std::log2(1.0 + pan) : -1200.0 * std::log2(1.0 - pan);
	return int32_t(std::clamp(std::lround(value), -10000L, 10000L));
}
