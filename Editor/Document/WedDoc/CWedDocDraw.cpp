// What the document draws into the 3D view's frame: the camera planes and the active camera
// boundary set.
#include "CWedDoc.h"

#include "CameraItemDrawing.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"

namespace
{
// Planes lie a little above the ground they cover.
constexpr float PlaneLift = 0.1f;

// Unlit, the default material and the identity world matrix for as long as it lives.
class UnlitWorldDrawing
{
public:
	UnlitWorldDrawing() : m_lit(L_Rasterizer::EnableLighting(false))
	{
		L_Rasterizer::SetDefaultMaterial();
		L_Rasterizer::SetWorldMatrix(L_Matrix());
	}
	~UnlitWorldDrawing() { L_Rasterizer::EnableLighting(m_lit); }
	UnlitWorldDrawing(const UnlitWorldDrawing&) = delete;
	UnlitWorldDrawing& operator=(const UnlitWorldDrawing&) = delete;

private:
	bool m_lit;
};
}

void CWedDoc::DrawCameraPlanes()
{
	UnlitWorldDrawing unlit;
	const L_Terrain* terrain = m_world.GetTerrain();
	if (m_cameraPlaneDrag.active != 0 && terrain != nullptr && terrain->IsCreated())
	{
		// The near edge at the first corner's ground, the far edge at the second's: a drag
		// across a slope is drawn flat at two heights.
		const CameraPlaneDrag& drag = m_cameraPlaneDrag;
		const float first = terrain->GetNearestVertexHeight(drag.x0, drag.y0) + PlaneLift;
		const float second = terrain->GetNearestVertexHeight(drag.x1, drag.y1) + PlaneLift;
		const L_Vector a(drag.x0, drag.y0, first), b(drag.x1, drag.y0, second);
		const L_Vector c(drag.x0, drag.y1, first), d(drag.x1, drag.y1, second);
		// In drawing order (a, b, d, c): the triangles (b, a, c) and (c, d, b).
		const L_Vector corners[4] = {a, b, d, c};
		DrawCameraPlaneQuad(corners, CameraPlaneColor(false));
	}
	for (L_ValueList<CCameraPlane>::Node* node = m_cameraPlanes.GetHead(); node != nullptr; node = node->next)
	{
		const CCameraPlane& plane = node->element;
		DrawCameraPlaneQuad(plane.corners, CameraPlaneColor(plane.selected != 0));
	}
}

void CWedDoc::DrawCameraBoundaries()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	UnlitWorldDrawing unlit;
	if (const CCameraBoundarySet* set = m_boundarySets.GetActiveSet())
		DrawBoundaryMargins(*terrain, set->GetMargins());
}
