/*
 * Turns a mouse drag into a camera plane. Press, Move and Release pass ground points to the three
 * CameraPlane steps, which keep the rectangle in the document; the release then reads it back
 * through AddCameraPlaneFromDrag. The file also registers the tool and two functions that the
 * view's frame calls for camera paths.
 */
#include "CCameraPlaneTool.h"

#include "CWedDoc.h"
#include "L_Terrain.h"
#include "RasterViewCore.h"
#include "ShellCommands.h"
#include "UpdateHints.h"
#include "ViewFrame.h"

#include <algorithm>

void CCameraPlaneTool::Press(const ToolInput& input)
{
	CameraPlanePress(input.hitPoint.x, input.hitPoint.y);
}

// The release point is not read: the plane takes the rectangle as the last Move left it.
void CCameraPlaneTool::Release(const ToolInput&)
{
	CameraPlaneRelease();
}

void CCameraPlaneTool::Move(const ToolInput& input)
{
	CameraPlaneDrag(input.hitPoint.x, input.hitPoint.y);
}

void CCameraPlaneTool::EndDrag()
{
	// The flag is cleared by a release, so an EndDrag that follows one adds no second plane.
	if (m_context.document.GetCameraPlaneDrag().active != 0)
		CameraPlaneRelease();
}

void CCameraPlaneTool::CameraPlanePress(float x, float y)
{
	m_startX = x;
	m_startY = y;
	CWedDoc::CameraPlaneDrag& drag = m_context.document.GetCameraPlaneDrag();
	drag.active = 1;
	// The rectangle starts as a single point, so a press and release without a move still adds a
	// plane, of no size.
	drag.x0 = drag.x1 = x;
	drag.y0 = drag.y1 = y;
	L_ValueList<CCameraPlane>& planes = m_context.document.GetCameraPlanes();
	for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr; node = node->next)
		node->element.selected = 0;
}

void CCameraPlaneTool::CameraPlaneDrag(float x, float y)
{
	// The rectangle follows the cursor even with the button up; only the flag shows it.
	CWedDoc::CameraPlaneDrag& drag = m_context.document.GetCameraPlaneDrag();
	// From a start at (10, 4) with the cursor at (3, 9): x0 = 3, y0 = 9, x1 = 10, y1 = 4.
	drag.x0 = std::min(m_startX, x);
	drag.y0 = std::max(m_startY, y);
	drag.x1 = std::max(m_startX, x);
	drag.y1 = std::min(m_startY, y);
}

void CCameraPlaneTool::CameraPlaneRelease()
{
	AddCameraPlaneFromDrag(m_context.document, &m_context.hints, nullptr);
	// Cleared only after the plane has been made from the rectangle.
	m_context.document.GetCameraPlaneDrag().active = 0;
}

void AddCameraPlaneFromDrag(CWedDoc& document, UpdateHints* hints, HintReceiver* sender)
{
	L_ValueList<CCameraPlane>& planes = document.GetCameraPlanes();
	const CWedDoc::CameraPlaneDrag& drag = document.GetCameraPlaneDrag();
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	// Without a created terrain both heights count as 0, so the plane lies at Lift.
	const bool ground = terrain != nullptr && terrain->IsCreated();
	const float first = (ground ? terrain->GetNearestVertexHeight(drag.x0, drag.y0) : 0.0f) + CCameraPlane::Lift;
	const float second = (ground ? terrain->GetNearestVertexHeight(drag.x1, drag.y1) : 0.0f) + CCameraPlane::Lift;

	CCameraPlane plane;
	// Two heights serve four corners, so the plane slopes along x only. With terrain at 2 near
	// (x0, y0) and 5 near (x1, y1), corners 0 and 3 stand at 2.1, corners 1 and 2 at 5.1.
	plane.corners[0] = L_Vector(drag.x0, drag.y0, first);
	plane.corners[1] = L_Vector(drag.x1, drag.y0, second);
	plane.corners[2] = L_Vector(drag.x1, drag.y1, second);
	plane.corners[3] = L_Vector(drag.x0, drag.y1, first);
	// The first number no plane's name has; the list cannot hold more planes than numbers.
	for (int32_t number = 0;; ++number)
	{
		plane.name.Format("%s %d", CCameraPlane::NamePrefix, number);
		// Each number is tried against the whole list, so gaps are filled: with 0 and 2 taken, the
		// new plane gets 1.
		bool taken = false;
		for (L_ValueList<CCameraPlane>::Node* node = planes.GetHead(); node != nullptr && !taken; node = node->next)
			taken = node->element.name.Compare(plane.name, true) == 0;
		if (!taken)
			break;
	}
	planes.PushBack(plane);
	document.SetModifiedFlag(true);
	// A caller with no views to tell passes null hints; the document is marked modified all the
	// same.
	if (hints != nullptr)
		hints->UpdateAllViews(sender, RasterViewCore::HintFamilyCameraPlanes, 0);
}

namespace
{
std::unique_ptr<ViewTool> MakeCameraPlaneTool(ViewToolContext& context)
{
	return std::make_unique<CCameraPlaneTool>(context);
}

void CollectCameraPathNodes(CWedDoc& document)
{
	document.GetCameraPaths().CollectSelectedCameraPathNodes();
}

void DrawCameraPaths(CWedDoc& document)
{
	document.GetCameraPaths().DrawCameraPaths();
}
}

void RegisterCameraPlaneTool()
{
	// The tool serves its mode in any submode; the two frame parts are registered by step, not by
	// mode.
	RegisterViewTool(ModeCameraPlanes, AnySubMode, &MakeCameraPlaneTool);
	RegisterViewFramePart(ViewFrameStep::CameraPathNodes, &CollectCameraPathNodes);
	RegisterViewFramePart(ViewFrameStep::CameraPaths, &DrawCameraPaths);
}
