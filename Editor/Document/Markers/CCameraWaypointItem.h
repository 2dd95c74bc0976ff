// A camera point: where a scripted camera stands (the position) and what it looks at (the
// target), both drawn as spheres joined by a line.
#pragma once

#include "CWaypointItem.h"

class CCameraWaypointItem final : public CWaypointItem
{
public:
	static constexpr float PointRadius = 0.25f;

	CCameraWaypointItem();

	void UpdateVisibility() override; // the position, or else the target
	void DrawMarker() override;
	void CopyCameraPoint(const CCameraWaypointItem& other);

	const L_Vector& GetTarget() const { return m_target; }
	void SetTarget(const L_Vector& target) { m_target = target; }

private:
	L_Vector m_target{0.0f, 0.0f, 0.0f, 1.0f};
};
