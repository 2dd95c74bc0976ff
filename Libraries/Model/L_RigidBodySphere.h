// A rigid-body sphere: centre and radius, with the squared radius the collision test uses.
#pragma once

#include "L_RigidBodyShape.h"

class L_RigidBodySphere : public L_RigidBodyShape
{
public:
	L_RigidBodySphere() : L_RigidBodyShape(KindSphere) {}

	void SetDefaults() override;
	void DrawWire() const override;
	void DrawSolid() const override;
	bool OverlapsBounds(const L_OrientedBox& bounds) const override;
	bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const override;
	void Place(const L_Vector& position, const L_Quaternion& rotation) override;

	L_Vector centre{0.0f, 0.0f, 0.0f};
	float radius = 1.0f;
	float squaredRadius = 1.0f; // stored as read, not recomputed

private:
	bool ReadRecord(L_File& file) override;
	bool WriteRecord(L_File& file) const override;
	void ScaleBy(float factor) override;
};
