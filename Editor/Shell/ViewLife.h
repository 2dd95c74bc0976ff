// The engine's life under the 3D view. The view's first initial update starts, in this order,
// the renderer on the view's window with its predefined buffers, the effect pools and the
// cloth system, input, sound, the document's view state, the model list, the terrain and lake
// managers, and the view's own swap chain; the view's end takes it all down again, so that
// nothing outlives what it draws with. A part that does not start (no sound device, say) is
// reported by that part and the rest goes on.
#pragma once

#include "L_ResourcePool.h"
#include "WindowSystem.h"

#include <cstdint>
#include <memory>

class CWedDoc;
class L_SoundEffectArchive;
class PcmMixer;
class TimerClock;

struct ViewLifeSetup
{
	WindowHandle window = nullptr; // the view's window, also the renderer's device window
	PcmMixer* mixer = nullptr; // the sound output; null: no sound
	TimerClock* soundClock = nullptr; // null: the steady clock
	uint32_t soundPeriod = 40; // milliseconds between streaming ticks
};

class ViewLife
{
public:
	// The renderer's settings: display mode 1, a 16-bit back buffer, 24-bit depth with 8-bit
	// stencil, windowed.
	static constexpr int32_t DisplayMode = 1;
	static constexpr uint32_t InputBufferSize = 50;
	static constexpr uint32_t ClothVertexFormat = 530;
	static constexpr uint32_t SoundGroupKey = 0x241; // mono, 44100 Hz, 16-bit
	static constexpr uint32_t SoundVoices = 30;
	static constexpr uint32_t SoundInstances = 64;
	static constexpr uint32_t SoundCacheBytes = 4194304;
	static constexpr uint32_t SoundResolution = 5;
	// Sound events are named by their row ids, which a damaged database can run up to the
	// format's limit; the per-event counters and the emitters are sized for this many at most.
	static constexpr uint32_t SoundEventLimit = 65536;

	ViewLife();
	~ViewLife(); // stops what is still running
	ViewLife(const ViewLife&) = delete;
	ViewLife& operator=(const ViewLife&) = delete;

	// The first initial update's engine start; later calls do nothing. The document then
	// counts as active and its view as started, and a world that waited for the device opens.
	void Start(CWedDoc& document, const ViewLifeSetup& setup);
	// The view's end, in the order that lets each part give back what it holds.
	void Stop();
	bool IsStarted() const { return m_document != nullptr; }

	bool IsSoundStarted() const { return m_soundStarted; }
	HLSWAPCHAIN GetSwapChain() const { return m_swapChain; }
	// The swap chain again for the window's new size.
	bool RecreateSwapChain();

private:
	void StartSound(const ViewLifeSetup& setup);
	void StopSound();

	CWedDoc* m_document = nullptr;
	WindowHandle m_window = nullptr;
	HLSWAPCHAIN m_swapChain = nullptr;
	bool m_soundStarted = false;
	uint32_t m_soundGroupKey = SoundGroupKey;
	uint32_t m_soundVoices = SoundVoices;
	std::unique_ptr<L_SoundEffectArchive> m_soundArchive;
};
