// What the document draws into the 3D view's frame: the camera planes and the active camera
// boundary set.
#include "CWedDoc.h"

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

L_Color PlaneColor(bool selected)
{
	return selected ? L_Color(1.0f, 0.0f, 0.0f, 0.5f) : L_Color(0.0f, 0.5f, 0.75f, 0.5f);
}

// A margin as whole cells, the fraction dropped, held within the side it is measured along.
uint32_t MarginCells(float margin, uint32_t side)
{
	if (!(margin > 0.0f))
		return 0;
	return margin >= float(side) ? side : uint32_t(margin);
}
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
		L_Rasterizer::DrawTriangle3D(b, a, c, PlaneColor(false));
		L_Rasterizer::DrawTriangle3D(c, d, b, PlaneColor(false));
	}
	for (L_ValueList<CCameraPlane>::Node* node = m_cameraPlanes.GetHead(); node != nullptr; node = node->next)
	{
		const CCameraPlane& plane = node->element;
		const L_Color color = PlaneColor(plane.selected != 0);
		L_Rasterizer::DrawTriangle3D(plane.corners[1], plane.corners[0], plane.corners[3], color);
		L_Rasterizer::DrawTriangle3D(plane.corners[3], plane.corners[2], plane.corners[1], color);
	}
}

void CWedDoc::DrawCameraBoundaries()
{
	const L_Terrain* terrain = m_world.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	UnlitWorldDrawing unlit;
	const uint32_t width = terrain->GetCellColumns(), height = terrain->GetCellRows();
	// Margins measured inward from the edges: left (low x), top (high y), right (high x),
	// bottom (low y).
	const float* margins = m_boundarySets.GetDefaultSet().rectangle;
	const uint32_t x0 = MarginCells(margins[0], width), x1 = width - MarginCells(margins[2], width);
	const uint32_t y0 = MarginCells(margins[3], height), y1 = height - MarginCells(margins[1], height);
	L_Vector from, to;
	auto column = [&](uint32_t x)
	{
		for (uint32_t y = y0; y < y1; ++y)
		{
			terrain->GetVertexPosition(x, y, from);
			terrain->GetVertexPosition(x, y + 1, to);
			L_Rasterizer::DrawLine3D(from, to, L_Color::Yellow);
		}
	};
	auto row = [&](uint32_t y)
	{
		for (uint32_t x = x0; x < x1; ++x)
		{
			terrain->GetVertexPosition(x, y, from);
			terrain->GetVertexPosition(x + 1, y, to);
			L_Rasterizer::DrawLine3D(from, to, L_Color::Yellow);
		}
	};
	if (x0 > 0)
		column(x0);
	if (x1 < width)
		column(x1);
	if (y0 > 0)
		row(y0);
	if (y1 < height)
		row(y1);
}
