/*
 * Keeps the device's view and projection for a sky pass, puts them back on Restore, and sets the
 * projection used in between.
 */
#include "SkySavedView.h"

#include "L_ScalarMath.h"

SkySavedView::SkySavedView()
{
	L_Rasterizer::GetViewMatrixParameters(m_eye, m_target, m_up);
	m_projection = L_Rasterizer::GetProjection();
	// An orthographic record carries its extents; a perspective one has them cleared.
	m_orthographic = m_projection.orthoWidth != 0.0f || m_projection.orthoHeight != 0.0f;
}

void SkySavedView::Restore() const
{
	// The flag picks the setter, so an orthographic camera does not come back as a perspective
	// one.
	if (m_orthographic)
		L_Rasterizer::SetOrthographicProjectionMatrix(m_projection);
	else
		L_Rasterizer::SetProjectionMatrix(m_projection);
	L_Rasterizer::SetViewMatrix(m_eye, m_target, m_up);
}

void SetSkyProjection()
{
	L_Projection projection;
	projection.Set(L_HalfPi, 1.0f, 0.01f, 1000.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
}
