// What one tick of the frame's timers does, in its order: the sounds first on every tick (and
// hint 25 to the sound panel in sounds mode), then the picture's work on timer 5 (tool bar,
// cloth, a camera-path preview, the lakes' water, repaint) or the view's input on timer 6, and
// last, on either, the view made active when the cursor comes over it. Nothing happens until
// the 3D view exists.
#pragma once

#include "TickSource.h"

#include <cstdint>

class CWedDoc;
class UpdateHints;

// What a tick asks of the frame and its view.
class TickHost
{
public:
	virtual ~TickHost() = default;

	virtual bool HasView() const = 0;
	virtual void UpdateSounds() = 0; // the sound instances, then the emitters
	virtual void RefreshToolBar() = 0; // the buttons' states from the frame's commands
	virtual void StepCloth(uint32_t milliseconds) = 0;
	virtual void StepCameraPathPreview() = 0;
	virtual void AnimateWater(uint32_t tick) = 0;
	virtual void InvalidateView() = 0; // marked dirty, repainted without erasing
	virtual void ProcessViewInput() = 0; // keyboard and camera, then the mouse and the tool
	virtual bool IsViewActive() const = 0;
	virtual bool IsCursorOverView() const = 0; // inside the view's client area
	virtual void ActivateView() = 0; // becomes the frame's active view
	virtual void SuspendViewInput() = 0; // the view swallows the buttons of its next tick
	virtual uint32_t GetTickCount() const = 0;
};

class EditorTick final : public TickTarget
{
public:
	static constexpr uint32_t ClothStepMs = 40;
	static constexpr int32_t HintSoundTick = 25;

	EditorTick(TickHost& host, UpdateHints& hints) : m_host(host), m_hints(hints) {}

	void SetDocument(CWedDoc* document) { m_document = document; }

	void OnTimer(EditorTimer timer) override;

private:
	TickHost& m_host;
	UpdateHints& m_hints;
	CWedDoc* m_document = nullptr;
};
