// The camera a sky pass borrows the device from: the view's eye, target and up and the
// projection record, kept before the pass changes them and put back after it.
#pragma once

#include "L_Rasterizer.h"

class SkySavedView
{
public:
	SkySavedView(); // keeps the current view and projection
	void Restore() const;

	const L_Vector& GetEye() const { return m_eye; }
	const L_Vector& GetTarget() const { return m_target; }
	const L_Vector& GetUp() const { return m_up; }

private:
	L_Vector m_eye, m_target, m_up;
	L_Projection m_projection;
	bool m_orthographic;
};

// The perspective of the sky's passes: a square quarter turn, from just past the eye to far
// beyond any dome or box.
void SetSkyProjection();
