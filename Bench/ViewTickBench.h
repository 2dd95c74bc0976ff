// The 3D view's input tick over a benchmark's document, without a window or a started view:
// the cursor and the left button scripted as the event filter records them, then the view's
// own tick (the camera's notice of a moved cursor, the pick along the ray, the brush footprint,
// the current mode's tool and, in objects mode, the highlight), so that a benchmark times the
// tick as the designer's tool runs it.
#pragma once

#include "BenchViewWindow.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewInput.h"
#include "ViewInputState.h"

#include <cstdint>

class CWedDoc;

class ViewTickBench
{
public:
	ViewTickBench(CWedDoc& document, uint32_t width, uint32_t height)
		: m_window(width, height), m_camera(m_hints), m_input(m_camera, m_state, m_window, m_hints, m_flags, nullptr)
	{
		m_input.SetDocument(&document);
	}
	ViewTickBench(const ViewTickBench&) = delete;
	ViewTickBench& operator=(const ViewTickBench&) = delete;

	ViewCamera& Camera() { return m_camera; }
	ViewInput& Input() { return m_input; }

	// The cursor at (x, y) in client pixels and the left button down or up, then the input tick;
	// a button that changed where the cursor moved gets the tick after the move's, as on the
	// designer's machine.
	void Tick(int32_t x, int32_t y, bool left)
	{
		m_state.SetCursor(x, y);
		m_state.SetButton(ViewButton::Left, left);
		do
			m_input.ProcessToolInput();
		while (m_state.HasWaitingChanges());
	}

private:
	UpdateHints m_hints;
	HeadlessBenchWindow m_window;
	ViewCamera m_camera;
	ViewInputState m_state;
	ViewFlags m_flags;
	ViewInput m_input;
};
