// A rigid-body capsule: the cylinder's body with half-spheres of its radius at both ends,
// centred on the axis at plus and minus half the height.
#pragma once

#include "L_RigidBodyCylinder.h"

class L_RigidBodyCapsule : public L_RigidBodyCylinder
{
public:
	L_RigidBodyCapsule() : L_RigidBodyCylinder(KindCapsule) {}

	void SetDefaults() override;
	void DrawWire() const override;
	void DrawSolid() const override;
	bool OverlapsBounds(const L_OrientedBox& bounds) const override;
	bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const override;

private:
	void DrawEnds(HLMATERIAL material) const; // null: the wire form
};
