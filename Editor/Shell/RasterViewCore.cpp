/*
 * Input, size events, hints and preview ticks change the camera or raise the dirty flag, and
 * drawing waits until Paint finds that flag set and the renderer ready. InitialUpdate has to come
 * first: it sets the document pointer that the camera, drawing and device code test, and Teardown
 * clears it again. Raising the flag alone asks the window for nothing, so paths that want a frame
 * soon also invalidate it.
 */
#include "RasterViewCore.h"

#include "BoundaryMinimaps.h"
#include "CWedDoc.h"
#include "CameraPathFlight.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "PlatformTime.h"
#include "ShellCommandIds.h"
#include "ViewWindow.h"

namespace
{
// Hints the view handles itself.
enum ViewHintCode : int32_t
{
	HintCameraChanged = 1, // re-applied, no repaint asked
	HintRepaint = 3, // 2, 5, 53 and 58 ask the same; nothing sends them
	HintViewOptions = 4, // camera and projection re-applied, repainted
	HintClouds = 6,
	HintSelectionChanged = 8,
	HintWorldBuilt = 48,
	HintProjection = 51
};
// Family 4 clears the catalogue's selection with hint 8.
constexpr uint32_t SelectionClearingFamily = 4;
}

// The input object receives the camera, key state and flags here, so the header should keep those
// members declared before it, to be built first.
RasterViewCore::RasterViewCore(ViewWindow& window, UpdateHints& hints)
	: m_window(window), m_hints(hints), m_camera(hints), m_input(m_camera, m_state, window, hints, m_flags, this)
{
}

RasterViewCore::~RasterViewCore()
{
	Teardown();
}

void RasterViewCore::InitialUpdate(CWedDoc& document, const ViewLifeSetup& setup)
{
	// Until Teardown, a later call keeps the first call's document and setup, whatever it is
	// passed, and only resets the camera.
	if (!m_life.IsStarted())
	{
		m_document = &document;
		m_input.SetDocument(&document);
		m_life.Start(document, setup);
		// From now on a save draws the boundary sets' pictures with this view's renderer.
		InstallBoundaryMinimaps(document);
	}
	ResetCamera(false);
}

void RasterViewCore::Teardown()
{
	// Lets the destructor follow an explicit Teardown without stopping the engine twice.
	if (!m_life.IsStarted())
		return;
	if (m_document != nullptr)
		m_document->GetBoundarySets().SetMinimapRenderer(nullptr);
	m_life.Stop();
	m_input.SetDocument(nullptr);
	m_document = nullptr;
}

void RasterViewCore::ResetCamera(bool keepCamera)
{
	if (m_document == nullptr)
		return;
	uint32_t width = 0, height = 0;
	m_window.GetClientSize(width, height);
	m_camera.Reset(*m_document, keepCamera, width, height);
	m_flags.dirty = true;
	// This code passes OnUpdate's range test but has no case there, so the view does not answer
	// its own reset with another one.
	m_hints.UpdateAllViews(nullptr, HintFamilyView, HintCameraReset);
}

void RasterViewCore::InvalidateView()
{
	m_flags.dirty = true;
	m_window.Invalidate(false);
}

void RasterViewCore::Paint()
{
	// While the renderer is not ready the flag stays set, so a later paint still draws the frame.
	if (L_Rasterizer::IsReady() && m_flags.dirty)
		Render();
}

void RasterViewCore::Render()
{
	// A message handled while a frame is drawn may ask for another: it waits for the next paint.
	if (m_flags.rendering || m_life.GetSwapChain() == nullptr || m_document == nullptr)
		return;
	m_flags.rendering = true;
	ViewFrameInput input;
	m_window.GetClientSize(input.clientWidth, input.clientHeight);
	input.rubberBand = &m_input.GetRubberBand();
	input.cursorWorld = m_input.GetCursorWorldPosition();
	input.brushFootprintShown = m_input.ToolShowsBrushFootprint();
	input.status = &m_window;
	m_frame.Render(*m_document, m_life.GetSwapChain(), input, m_flags);
	m_flags.dirty = false;
	m_flags.rendering = false;
}

void RasterViewCore::RunViewCommand(int32_t command)
{
	if (m_document == nullptr)
		return;
	if (command == CommandGotoMapCenter)
		m_camera.GoToMapCenter(*m_document);
	else if (command == CommandGameCamera)
	{
		// The game camera is placed for the renderer's buffer size, where ResetCamera measures the
		// client area.
		uint32_t width = 0, height = 0;
		L_Rasterizer::GetBufferSize(width, height);
		m_camera.PlaceGameCamera(*m_document, width, height);
	}
	m_flags.dirty = true;
	m_window.Invalidate(true);
}

void RasterViewCore::OnSize(bool minimized, bool frameSizing)
{
	if (m_document == nullptr || frameSizing)
		return;
	// Set before the check, which reads it: a minimised frame therefore keeps its swap chain.
	m_document->SetApplicationActive(!minimized);
	CheckDeviceReset();
}

void RasterViewCore::CheckDeviceReset()
{
	uint32_t width = 0, height = 0;
	m_window.GetClientSize(width, height);
	// A client area of 99 by 600 stops here without even a repaint; 100 by 100 goes on.
	if (width < MinimumResetSize || height < MinimumResetSize)
		return;
	if (m_document != nullptr && L_Rasterizer::IsReady() && m_document->IsApplicationActive() && m_document->IsDeviceResetAllowed() &&
		L_Rasterizer::GetSettings().windowed)
	{
		// Withdrawn while the swap chain is remade, so a size event arriving meanwhile fails the
		// test above and cannot start a second remake.
		m_document->SetDeviceResetAllowed(false);
		m_life.RecreateSwapChain();
		m_document->SetDeviceResetAllowed(true);
		ResetCamera(true);
	}
	m_flags.dirty = true;
	m_window.Invalidate(true);
}

void RasterViewCore::ProcessInput()
{
	m_input.ProcessKeyboardAndCamera();
	m_input.ProcessToolInput();
}

bool RasterViewCore::StartCameraPathPreview(const CameraPathFlight& path)
{
	if (m_document == nullptr || m_document->GetSettings().animateWorld == 0)
		return false;
	m_flags.previewRunning = true;
	m_previewPath = &path;
	m_previewStart = GetTickCount();
	return true;
}

void RasterViewCore::EndCameraPathPreview()
{
	m_flags.previewRunning = false;
	m_previewPath = nullptr;
	m_previewStart = 0;
}

void RasterViewCore::StepCameraPathPreview()
{
	// Escape ends a preview through the flags alone: the path is let go here.
	if (!m_flags.previewRunning || m_previewPath == nullptr)
	{
		EndCameraPathPreview();
		return;
	}
	const L_Terrain* terrain = m_document != nullptr ? m_document->GetWorld().GetTerrain() : nullptr;
	// The preview stays running and its clock goes on, so once there is terrain the flight resumes
	// further along the path.
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	const CameraPathFlight& path = *m_previewPath;
	const uint32_t elapsed = GetTickCount() - m_previewStart; // unsigned: safe across the wrap
	const uint32_t duration = path.GetDuration();
	// With a duration of 4000, tick 1000 evaluates the path at 0.25 and tick 4000 takes the last
	// node. A duration of 0 is over at once, which keeps the division below from dividing by zero.
	const bool over = elapsed >= duration;
	L_Vector position;
	L_Quaternion orientation;
	if (!over && path.GetNodeCount() >= 2)
		path.Evaluate(float(elapsed) / float(duration), position, orientation);
	else if (over && path.GetNodeCount() >= 1)
		path.GetLastNode(position, orientation);
	else
	{
		EndCameraPathPreview();
		return;
	}

	// A path that does not interpolate rotation moves only the eye; the camera keeps looking at
	// its present target.
	L_Vector target = m_camera.Get().target;
	if (path.InterpolatesRotation())
	{
		// The path's orientation turns the +Y axis into the line of sight.
		L_Vector sight(0.0f, 1.0f, 0.0f);
		L_Quaternion::Rotate(orientation, sight);
		// A look that misses the ground (over the map's edge, up at the sky) still looks
		// along the path: the target is put a step ahead.
		L_Vector hit;
		target = terrain->IntersectRay(position, sight, hit, nullptr) ? hit : position + sight;
	}
	m_camera.Place(position, target);
	m_flags.dirty = true;
	m_window.Invalidate(true);
	// Ended only after the camera is placed, so the flight comes to rest on the last node.
	if (over)
		EndCameraPathPreview();
}

void RasterViewCore::OnUpdate(HintReceiver*, uint32_t family, int32_t code)
{
	if (code < HintCameraChanged || code > LastHandledHint)
		return;
	switch (code)
	{
	case HintCameraChanged:
		m_flags.dirty = true;
		m_camera.Apply(false);
		m_camera.NotifyCameraMoved();
		break;
	case 2:
	case HintRepaint:
	case 5:
	case 53:
	case 58:
		InvalidateView();
		break;
	case HintViewOptions:
		m_camera.Apply(true);
		m_camera.NotifyCameraMoved();
		InvalidateView();
		break;
	case HintClouds:
	case HintWorldBuilt:
		m_flags.cloudRefresh = true;
		[[fallthrough]];
	case HintSelectionChanged:
		// The cloud and world-built hints fall through to here, so family 4 clears the catalogue's
		// selection with them too.
		if (family == SelectionClearingFamily && m_document != nullptr)
			m_document->GetCatalog().ClearSelection();
		InvalidateView();
		break;
	case HintProjection:
		if (m_document != nullptr)
			m_camera.ResetProjection(*m_document);
		InvalidateView();
		break;
	default:
		break;
	}
}
