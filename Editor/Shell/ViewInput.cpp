#include "ViewInput.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "DocumentObserver.h"
#include "L_LakeManager.h"
#include "L_String.h"
#include "L_Terrain.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"
#include "UpdateHints.h"
#include "ViewCamera.h"
#include "ViewInputState.h"
#include "ViewWindow.h"

namespace
{
const L_Terrain* TerrainOf(CWedDoc* document)
{
	if (document == nullptr)
		return nullptr;
	const L_Terrain* terrain = document->GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

float KeyValue(const ViewInputState& state, ViewKey key)
{
	return state.IsKeyDown(key) ? 1.0f : 0.0f;
}
}

ViewInput::ViewInput(ViewCamera& camera, ViewInputState& state, ViewWindow& window, UpdateHints& hints, ViewFlags& flags,
	HintReceiver* view)
	: m_camera(camera), m_state(state), m_window(window), m_hints(hints), m_flags(flags), m_view(view)
{
}

ViewInput::~ViewInput() = default;

void ViewInput::SetDocument(CWedDoc* document)
{
	if (document == m_document)
		return;
	m_tools.clear();
	m_document = document;
	m_toolContext = document != nullptr ? std::make_unique<ViewToolContext>(ViewToolContext{*document, m_hints, m_camera, m_rubberBand}) : nullptr;
}

ViewTool* ViewInput::ToolFor(uint32_t modeBit, int32_t subMode)
{
	const ViewToolMaker maker = FindViewToolMaker(modeBit, subMode);
	if (maker == nullptr || m_toolContext == nullptr)
		return nullptr;
	std::unique_ptr<ViewTool>& tool = m_tools[maker];
	if (tool == nullptr)
		tool = maker(*m_toolContext);
	return tool.get();
}

bool ViewInput::ToolShowsBrushFootprint() const
{
	if (m_document == nullptr)
		return true;
	const auto tool = m_tools.find(FindViewToolMaker(uint32_t(m_document->GetToolMode()), m_document->GetEditSubMode()));
	return tool == m_tools.end() || tool->second->ShowsBrushFootprint();
}

void ViewInput::MarkDirty()
{
	m_flags.dirty = true;
	m_window.Invalidate(false);
}

void ViewInput::ViewSize(float& across, float& down) const
{
	uint32_t width = 0, height = 0;
	m_window.GetClientSize(width, height);
	across = width > 0 ? 360.0f / float(width) : 0.0f;
	down = height > 0 ? 180.0f / float(height) : 0.0f;
}

// The keyboard's tick.

void ViewInput::ProcessKeyboardAndCamera()
{
	if (TerrainOf(m_document) == nullptr)
		return;
	// A flight started from the camera panel leaves the focus in the panel, so its Escape
	// counts wherever the key went.
	if (m_flags.previewRunning)
	{
		if (!m_state.IsKeyDown(ViewKey::Escape))
			return;
		m_flags.previewRunning = false;
	}
	if (!m_window.HasKeyboardFocus())
		return;
	const bool arrows = m_state.IsKeyDown(ViewKey::Up) || m_state.IsKeyDown(ViewKey::Down) || m_state.IsKeyDown(ViewKey::Left) ||
		m_state.IsKeyDown(ViewKey::Right);
	const bool plus = m_state.IsKeyDown(ViewKey::Plus), minus = m_state.IsKeyDown(ViewKey::Minus);
	const bool erase = m_state.IsKeyDown(ViewKey::Delete);
	if (!arrows && !plus && !minus && !erase && !m_state.IsKeyDown(ViewKey::Space))
		return;
	const bool ctrl = m_state.IsKeyDown(ViewKey::Ctrl), shift = m_state.IsKeyDown(ViewKey::Shift);
	if (arrows)
		MoveCameraWithArrows(ctrl, shift);
	if (erase)
		if (ViewTool* tool = ToolFor(uint32_t(m_document->GetToolMode()), m_document->GetEditSubMode()))
		{
			m_document->EndPropertyEdit();
			tool->DeleteSelection();
		}

	float across = 0.0f, down = 0.0f;
	ViewSize(across, down);
	const float speed = m_document->GetSettings().scrollSpeed;
	const bool scaling = ctrl && m_document->GetToolMode() == CWedDoc::ToolModeObjects &&
		m_document->GetEditSubMode() == CWedDoc::SubModeSelect;
	for (const bool grow : {true, false})
	{
		if (!(grow ? plus : minus))
			continue;
		if (!ctrl)
			m_camera.Zoom((grow ? -1.0f : 1.0f) * down * speed * KeyZoom);
		else if (scaling)
		{
			m_document->GetCatalog().ScaleSelection((grow ? 1.0f : -1.0f) * speed * ScaleStep);
			m_hints.UpdateAllViews(m_view, HintFamilyView, HintSelectionScaled);
			MarkDirty();
			return;
		}
	}
	MarkDirty();
}

void ViewInput::MoveCameraWithArrows(bool ctrl, bool shift)
{
	float across = 0.0f, down = 0.0f;
	ViewSize(across, down);
	const float speed = m_document->GetSettings().scrollSpeed;
	const float rightward = KeyValue(m_state, ViewKey::Right) - KeyValue(m_state, ViewKey::Left);
	const float upward = KeyValue(m_state, ViewKey::Up) - KeyValue(m_state, ViewKey::Down);
	if (ctrl)
		m_camera.Orbit(-upward * down * speed * KeyTurn, rightward * across * speed * KeyTurn);
	else if (shift)
		m_camera.LookAround(-rightward * across * speed * KeyTurn, upward * down * speed * KeyTurn);
	else
	{
		const float scaled = m_camera.ScaledDistance(*m_document);
		m_camera.MoveAlongGround(*m_document, scaled * rightward * across * FlyAcross, scaled * upward * down * FlyAhead);
	}
}

// The mouse's tick.

void ViewInput::ProcessToolInput()
{
	// Read on every tick, also one that stops here: a click made where the view cannot take it
	// is not kept for a later tick.
	ProcessPointer(m_state.ReadForTick(m_window.HasKeyboardFocus()));
}

void ViewInput::ActOnWaitingClicks()
{
	// Not from inside a tick's own step (a message box a tool shows runs the window system's
	// events).
	if (m_processing)
		return;
	// Each change takes the reads the ticks between it and now would have taken (the move to it,
	// then the change), judged by the focus the view had when it was made: this moment is not
	// one of the view's.
	for (size_t read = 0; read <= 2 * ViewInputState::MaxWaitingChanges && m_state.HasWaitingChanges(); ++read)
		ProcessPointer(m_state.ReadForTick(false));
}

void ViewInput::ProcessPointer(const ViewTickPointer& pointer)
{
	if (TerrainOf(m_document) == nullptr)
		return;
	m_processing = true;
	ActOnPointer(pointer);
	m_processing = false;
}

void ViewInput::ActOnPointer(const ViewTickPointer& pointer)
{
	bool left = pointer.IsDown(ViewButton::Left);
	bool middle = pointer.IsDown(ViewButton::Middle);
	bool right = pointer.IsDown(ViewButton::Right);
	// A click is judged by the focus it was made with: one made in the view still counts when a
	// click on a panel took the focus before this tick came.
	if (!pointer.focused || m_window.IsInputHeldElsewhere() || m_flags.previewRunning)
		return;
	m_document->GetCatalog().ResetGroupGuards();

	const int32_t previousX = m_cursorX, previousY = m_cursorY;
	bool leftBefore = m_left;
	m_cursorX = pointer.x;
	m_cursorY = pointer.y;
	m_left = left;

	uint32_t width = 0, height = 0;
	m_window.GetClientSize(width, height);
	const bool outside = m_cursorX < 0 || m_cursorY < 0 || m_cursorX >= int32_t(width) || m_cursorY >= int32_t(height);
	// A drag that started inside the view goes on while the cursor is outside.
	if (outside && (!leftBefore || m_suspended))
	{
		m_suspended = true;
		return;
	}
	if (m_suspended)
	{
		m_suspended = false;
		leftBefore = left = middle = right = false;
	}
	const int32_t dx = m_cursorX - previousX, dy = m_cursorY - previousY;
	const bool moved = dx != 0 || dy != 0;
	if (!moved && !left && !middle && !right && !leftBefore)
		return;

	MarkDirty();
	L_Vector direction;
	L_Rasterizer::GetPickDirection(L_ScreenRect{0, 0, int(width), int(height)}, direction, m_cursorX, m_cursorY);
	m_window.SetStatusText(DepthPane, "Depth: 0");
	m_window.SetStatusText(PositionPane, "(0, 0, 0)");

	m_record.alt = pointer.IsKeyDown(ViewKey::Alt);
	m_record.shift = pointer.IsKeyDown(ViewKey::Shift);
	m_record.ctrl = pointer.IsKeyDown(ViewKey::Ctrl);
	m_record.left = left;
	m_record.middle = middle;
	m_record.right = right;
	m_record.leftBefore = leftBefore;
	m_record.dx = dx;
	m_record.dy = dy;
	m_record.cursorX = m_cursorX;
	m_record.cursorY = m_cursorY;
	m_record.clientWidth = width;
	m_record.clientHeight = height;
	m_record.pickDirection = direction;
	if (moved)
		MoveCameraWithMouse(dx, dy, middle, right, m_record.shift);

	L_Vector hit;
	m_record.hit = PickGroundOrWater(direction, hit);
	if (m_record.hit)
	{
		m_record.hitChange = hit - m_cursorWorld;
		m_cursorWorld = hit;
		m_record.hitPoint = hit;
		ShowCursorPlace(CLakeManager::GetWaterDepthAt(hit.x, hit.y), hit);
		if (const ViewFootprintUpdate update = GetFootprintUpdate())
			update(*m_document, hit);
	}
	else
		m_record.hitChange = L_Vector(0.0f, 0.0f, 0.0f, 0.0f);
	const ViewTool* tool = ToolFor(uint32_t(m_document->GetToolMode()), m_document->GetEditSubMode());
	if (m_record.hit || (tool != nullptr && tool->StepsWithoutGround()))
	{
		RunToolStep();
		if (m_document->GetToolMode() == CWedDoc::ToolModeObjects)
			m_document->GetCatalog().UpdateHighlight(m_camera.Get().position, direction, m_camera.Get().position);
	}
	// A release over the sky still ends the drag, so that no rubber band outlives its button.
	if (!left && leftBefore)
		EndLeftDrag();
}

void ViewInput::MoveCameraWithMouse(int32_t dx, int32_t dy, bool middle, bool right, bool shift)
{
	float across = 0.0f, down = 0.0f;
	ViewSize(across, down);
	if (right)
	{
		const float scaled = m_camera.ScaledDistance(*m_document);
		m_camera.MoveAlongGround(*m_document, scaled * float(-dx) * across * PanAcross, scaled * float(dy) * down * PanAhead);
	}
	else if (middle && !shift)
		m_camera.Orbit(-(float(dy) * down), -(float(dx) * across));
	else if (middle)
		m_camera.LookAround(-(float(dx) * across), -(float(dy) * down));
	else
	{
		m_camera.Apply(false);
		m_camera.NotifyCameraMoved();
	}
}

void ViewInput::RunToolStep()
{
	ViewTool* tool = ToolFor(uint32_t(m_document->GetToolMode()), m_document->GetEditSubMode());
	if (tool == nullptr)
		return;
	// A press may pick, place or band: a row being typed in the Properties bar goes to the items
	// it was typed for first.
	if (m_record.left && !m_record.leftBefore)
		m_document->EndPropertyEdit();
	if (tool->DecidesEveryTick())
	{
		tool->Step(m_record);
		return;
	}
	if (m_record.left && !m_record.leftBefore)
		tool->Press(m_record);
	else if (!m_record.left && m_record.leftBefore)
		tool->Release(m_record);
	if (m_record.dx != 0 || m_record.dy != 0)
		tool->Move(m_record);
}

void ViewInput::EndLeftDrag()
{
	const bool banded = m_rubberBand.IsShown();
	m_rubberBand.Clear();
	for (auto& [maker, tool] : m_tools)
		tool->EndDrag();
	if (banded)
	{
		m_rubberBand.rectangle = L_ScreenRect{0, 0, 0, 0};
		m_window.Invalidate(false);
	}
	m_doubleClicked = false;
}

void ViewInput::ShowCursorPlace(float depth, const L_Vector& at)
{
	L_String text;
	text.Format("Depth: %.2f", double(depth));
	m_window.SetStatusText(DepthPane, text.GetNarrow());
	text.Format("(%.2f, %.2f, %.2f)", double(at.x), double(at.y), double(at.z));
	m_window.SetStatusText(PositionPane, text.GetNarrow());
}

// The window's messages.

void ViewInput::OnMouseWheel(int32_t delta, bool shift, bool ctrl)
{
	if (TerrainOf(m_document) == nullptr || m_flags.previewRunning)
		return;
	m_camera.Wheel(delta, shift, ctrl);
	MarkDirty();
}

void ViewInput::OnScroll(ViewScroll scroll)
{
	if (TerrainOf(m_document) == nullptr)
		return;
	float across = 0.0f, down = 0.0f;
	ViewSize(across, down);
	const float scaled = m_camera.ScaledDistance(*m_document);
	const float sideways = scaled * across * FlyAcross, ahead = scaled * down * FlyAhead;
	switch (scroll)
	{
	case ViewScroll::LineLeft:
		m_camera.MoveAlongGround(*m_document, -sideways, 0.0f);
		break;
	case ViewScroll::LineRight:
		m_camera.MoveAlongGround(*m_document, sideways, 0.0f);
		break;
	case ViewScroll::LineUp:
		m_camera.MoveAlongGround(*m_document, 0.0f, ahead);
		break;
	case ViewScroll::LineDown:
		m_camera.MoveAlongGround(*m_document, 0.0f, -ahead);
		break;
	}
}

bool ViewInput::PickGroundOrWater(const L_Vector& direction, L_Vector& hit) const
{
	// The lake tools that work the water's surface pick the surface before the ground under it.
	const int32_t lakeTool = m_document->GetLakeTool();
	if (m_document->GetToolMode() == int32_t(ModeLakes) && lakeTool >= 1 && lakeTool <= 3)
	{
		L_Plane plane;
		if (L_LakeManager::IntersectRay(m_camera.Get().position, direction, hit, plane))
			return true;
	}
	return TerrainOf(m_document)->IntersectRay(m_camera.Get().position, direction, hit, nullptr);
}

bool ViewInput::Pick(int32_t x, int32_t y, L_Vector& direction, L_Vector& hit) const
{
	uint32_t width = 0, height = 0;
	m_window.GetClientSize(width, height);
	L_Rasterizer::GetPickDirection(L_ScreenRect{0, 0, int(width), int(height)}, direction, x, y);
	const L_Terrain* terrain = TerrainOf(m_document);
	return terrain != nullptr && terrain->IntersectRay(m_camera.Get().position, direction, hit, nullptr);
}

void ViewInput::OnDoubleClick(int32_t x, int32_t y)
{
	m_doubleClickX = x;
	m_doubleClickY = y;
	m_doubleClicked = true;
	m_flags.dirty = true;
	L_Vector direction, hit;
	if (Pick(x, y, direction, hit))
		m_cursorWorld = hit;
	m_window.Invalidate(false);
}

void ViewInput::OnKeyDown(int32_t keyCode, bool ctrl, bool alt)
{
	if (m_document == nullptr)
		return;
	if (ViewTool* tool = ToolFor(uint32_t(m_document->GetToolMode()), m_document->GetEditSubMode()))
		if (tool->KeyDown(keyCode, ctrl, alt))
			return;
	int32_t mode = 0;
	if (ctrl)
		mode = keyCode == 'A' || keyCode == 'W' ? CommandModeLakes : 0;
	else
		switch (keyCode)
		{
		case ' ':
			ShellCommands::FlipEditSubMode(*m_document);
			return;
		case '0':
			mode = CommandModeMarkers;
			break;
		case 'I':
		case 'P':
		case 'R':
			mode = CommandModePassability;
			break;
		case 'V':
		case ',':
		case '.':
		case '/':
			mode = CommandModeTerrain;
			break;
		case '[':
		case ']':
			ResizeBrush(keyCode == ']');
			return;
		default:
			break;
		}
	// Each panel works its own control (a marker type, a lake tool) once it exists; the
	// terrain panel shows the document's sub-tool, which the key chooses.
	if (mode != 0)
		m_window.RunFrameCommand(mode);
	if (mode == CommandModeTerrain)
		m_document->SetTerrainSubTool(TerrainSubToolOfKey(keyCode));
	// Until the lake panel comes, the keys set the lake tool themselves: water or surface alpha.
	if (mode == CommandModeLakes)
		m_document->SetLakeTool(keyCode == 'W' ? 0 : 1);
	// The marker panel shows the current marker type; the key chooses the type of row 1.
	if (mode == CommandModeMarkers && m_document->GetMarkers().GetType(1) != nullptr)
		m_document->GetMarkers().SetCurrentType(1);
	// The passability panel shows the document's paint mode, which the key chooses.
	if (mode == CommandModePassability)
		m_document->ChoosePassabilityPaintMode(keyCode == 'I' ? CWedDoc::PaintImpassability
				: keyCode == 'P'                              ? CWedDoc::PaintPassability
															  : CWedDoc::PaintRoadblocks);
}

int32_t ViewInput::TerrainSubToolOfKey(int32_t keyCode)
{
	switch (keyCode)
	{
	case 'V':
		return SubToolPaintColor;
	case ',':
		return SubToolLowerHeight;
	case '/':
		return SubToolSmoothHeight;
	default:
		return SubToolRaiseHeight;
	}
}

void ViewInput::ResizeBrush(bool grow)
{
	const int32_t mode = m_document->GetToolMode();
	if (mode != int32_t(ModeTerrain) && mode != int32_t(ModeLakes) && mode != int32_t(ModePassability))
		return;
	m_document->GetBrush().StepSize(grow);
	if (DocumentObserver* observer = m_document->GetObserver())
		observer->RefreshBrushWindow();
	if (const ViewFootprintUpdate update = GetFootprintUpdate())
		update(*m_document, m_cursorWorld);
	MarkDirty();
}
