// A rigid-body plane n . P = distance, solid on the side n points away from. Nothing in this
// system creates one and model definitions may not hold one; its operations are complete so
// that a record of the kind reads, writes and behaves.
#pragma once

#include "L_Matrix.h"
#include "L_RigidBodyShape.h"

class L_RigidBodyPlane : public L_RigidBodyShape
{
public:
	L_RigidBodyPlane() : L_RigidBodyShape(KindPlane) {}

	void SetDefaults() override;
	void DrawWire() const override;
	void DrawSolid() const override;
	bool OverlapsBounds(const L_OrientedBox& bounds) const override;
	bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const override;

	L_Vector normal{0.0f, 0.0f, 1.0f};
	float distance = 0.0f;
	L_Vector kept{0.0f, 0.0f, 0.0f}; // read, written and kept

private:
	L_Matrix Placement() const;
	bool ReadRecord(L_File& file) override;
	bool WriteRecord(L_File& file) const override;
	void ScaleBy(float) override {} // a plane has no size
};
