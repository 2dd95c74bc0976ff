// A point the camera tool places and the game's scripts address by name: a position, a
// colour, a radius and the selection flags of every item. Drawn as a solid sphere, white when
// highlighted, magenta when selected, else in its colour.
#pragma once

#include "CWorldItem.h"
#include "L_Color.h"

#include <cstdint>

class CWaypointItem : public CWorldItem
{
public:
	static constexpr int32_t CameraPointKind = 7;

	CWaypointItem() { SetKind(-1); }

	void DrawHandle(ItemHost*, bool) override {}
	void UpdateVisibility() override; // the position, raised unless absolute, radius 1
	// Draws the point under the view's camera; the document calls it for every visible point.
	virtual void DrawMarker();
	// The colour the point's spheres are drawn in.
	L_Color GetDrawColor() const;

	// The camera actions' copy: kind, position, colour, name, height offset, radius, flags, id.
	void CopyWaypoint(const CWaypointItem& other);

	L_Color GetColor() const { return m_color; }
	void SetColor(L_Color color) { m_color = color; }
	float GetRadius() const { return m_radius; }
	void SetRadius(float radius) { m_radius = radius; }
	// The position with the height offset added unless the height is absolute.
	L_Vector GetRaisedPosition() const;

private:
	L_Color m_color = L_Color::White;
	float m_radius = 1.0f;
};
