// The camera-planes tool of the 3D view (F8): a press on the ground starts a rectangle, the
// mouse drags it out (whatever the direction, the rectangle is kept normalised) and the release
// makes it a camera plane of the document. The document holds the rectangle and its dragging
// flag, so that it draws the rectangle while the drag lasts; the tool holds where it started.
// Planes are added and deleted outside the history.
#pragma once

#include "ViewTool.h"

class CWedDoc;
class HintReceiver;
class UpdateHints;

class CCameraPlaneTool final : public ViewTool
{
public:
	explicit CCameraPlaneTool(ViewToolContext& context) : m_context(context) {}

	void Press(const ToolInput& input) override;
	void Release(const ToolInput& input) override;
	void Move(const ToolInput& input) override;
	// A release over the sky still ends the drag with its plane.
	void EndDrag() override;

	// The three steps on the ground point (x, y).
	void CameraPlanePress(float x, float y);
	void CameraPlaneDrag(float x, float y);
	void CameraPlaneRelease();

private:
	ViewToolContext& m_context;
	float m_startX = 0.0f, m_startY = 0.0f;
};

// A camera plane from the document's drag rectangle (x0 lowest x, y0 highest y, x1 highest x,
// y1 lowest y), appended to its list as "Camera Plane" with the smallest number no plane's name
// has; the corners on x0 stand 0.1 above the terrain vertex nearest (x0, y0), those on x1 0.1
// above the one nearest (x1, y1). The document is modified; hint 0 of family 43 goes to every
// view but the sender.
void AddCameraPlaneFromDrag(CWedDoc& document, UpdateHints* hints, HintReceiver* sender);

// Registers the tool for the camera-planes mode, and the camera paths' parts of the view's frame.
void RegisterCameraPlaneTool();
