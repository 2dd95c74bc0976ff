// The 3D view without its window: the engine's life under it, its camera, the keys and buttons
// the window reported, the input ticks and the tools they feed, the frame it draws when it is
// dirty, the update hints it reacts to and the device check after a size change. The wx canvas
// (CRasterView) is a thin window over it; tests drive it on the recording device.
#pragma once

#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewFrame.h"
#include "ViewInput.h"
#include "ViewInputState.h"
#include "ViewLife.h"

#include <cstdint>

class CameraPathFlight;
class CWedDoc;
class ViewWindow;

class RasterViewCore final : public HintReceiver
{
public:
	// The device is not reset for a client area smaller than this either way.
	static constexpr uint32_t MinimumResetSize = 100;
	static constexpr uint32_t HintFamilyView = 5;
	static constexpr int32_t HintCameraReset = 49;
	static constexpr int32_t LastHandledHint = 58;

	RasterViewCore(ViewWindow& window, UpdateHints& hints);
	~RasterViewCore() override;
	RasterViewCore(const RasterViewCore&) = delete;
	RasterViewCore& operator=(const RasterViewCore&) = delete;

	// The framework's initial update: the first starts the engine under the view; every one
	// resets the camera onto the world.
	void InitialUpdate(CWedDoc& document, const ViewLifeSetup& setup);
	// The engine taken down; the document's history cleared without a new start.
	void Teardown();
	bool IsStarted() const { return m_life.IsStarted(); }
	CWedDoc* GetDocument() const { return m_document; }
	ViewLife& GetLife() { return m_life; }

	// Drawing. Paint draws a frame when the renderer is ready and the view dirty.
	void Paint();
	void MarkDirty() { m_flags.dirty = true; }
	void InvalidateView(); // dirty, repainted without erasing
	bool IsDirty() const { return m_flags.dirty; }

	// The camera: the projection again for the window's size and, unless keepCamera, the
	// camera placed over the map's centre; and the frame's camera commands (Game Camera, Goto
	// Map Center).
	void ResetCamera(bool keepCamera);
	void RunViewCommand(int32_t command);

	// The window's events. OnSize: a minimised (or hidden) frame makes the application
	// inactive, any other size active, then the device is checked; nothing while the frame is
	// being sized or moved.
	void OnSize(bool minimized, bool frameSizing);
	// The swap chain made again for the client size, unless the area is under 100 pixels
	// either way or the device may not be reset now.
	void CheckDeviceReset();
	void OnActivateView(bool active) { m_flags.active = active; }
	bool IsActiveView() const { return m_flags.active; }

	// The frame's ticks: the keyboard and the camera, then the mouse and the tool (timer 6);
	// a running camera-path preview (timer 5).
	void ProcessInput();
	void StepCameraPathPreview();

	// The camera flown along a path from now on, at the path's own pace; only while Animate
	// World is on (false otherwise). Each step places the eye on the path and the target where
	// the path looks, on the ground; past the flight's time the last node's place ends it.
	// Escape ends it too; so must whoever deletes the path while it runs.
	bool StartCameraPathPreview(const CameraPathFlight& path);
	void EndCameraPathPreview();
	bool IsPreviewRunning() const { return m_flags.previewRunning; }

	// The family of hints that says the camera planes changed (the camera tool adds them).
	static constexpr uint32_t HintFamilyCameraPlanes = 43;
	void SuspendInput() { m_input.Suspend(); }
	bool IsInputSuspended() const { return m_input.IsSuspended(); }

	// HintReceiver: the codes 1 to 58 the view handles itself.
	void OnUpdate(HintReceiver* sender, uint32_t family, int32_t code) override;

	ViewInputState& GetInputState() { return m_state; }
	ViewInput& GetInput() { return m_input; }
	ViewCamera& GetCamera() { return m_camera; }
	ViewFrame& GetFrame() { return m_frame; }
	ViewFlags& GetFlags() { return m_flags; }

private:
	void Render();

	ViewWindow& m_window;
	UpdateHints& m_hints;
	CWedDoc* m_document = nullptr;
	ViewLife m_life;
	ViewCamera m_camera;
	ViewInputState m_state;
	ViewFlags m_flags;
	ViewInput m_input;
	ViewFrame m_frame;
	const CameraPathFlight* m_previewPath = nullptr; // not owned
	uint32_t m_previewStart = 0; // the tick the preview started at
};
