// A rigid-body cylinder about its local z axis, centred on its centre, turned by its rotation;
// the capsule shares its fields and frame.
#pragma once

#include "L_Matrix.h"
#include "L_Quaternion.h"
#include "L_RigidBodyShape.h"

class L_RigidBodyCylinder : public L_RigidBodyShape
{
public:
	L_RigidBodyCylinder() : L_RigidBodyShape(KindCylinder) {}

	void SetDefaults() override;
	void DrawWire() const override;
	void DrawSolid() const override;
	bool OverlapsBounds(const L_OrientedBox& bounds) const override;
	bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const override;
	void Place(const L_Vector& position, const L_Quaternion& turn) override;

	L_Vector centre{0.0f, 0.0f, 0.0f};
	L_Quaternion rotation;
	float radius = 1.0f;
	float squaredRadius = 1.0f; // stored as read, not recomputed
	float height = 2.0f;
	float halfHeight = 1.0f; // stored as read, not recomputed
	float squaredBound = 5.0f; // kept

protected:
	explicit L_RigidBodyCylinder(Kind kind) : L_RigidBodyShape(kind) {}
	void SetCylinderDefaults();
	L_Matrix Placement() const { return L_Matrix::FromTranslationRotation(centre, rotation); }
	// The point in the shape's own frame; false when the frame cannot be inverted.
	bool ToLocal(const L_Vector& point, L_Vector& local) const;
	// Out through the side, away from the axis; r2 is the local point's squared distance to it.
	L_Vector SidePush(const L_Vector& local, float r2) const;
	// A local push turned into world axes, with the velocity response.
	void Respond(const L_Vector& localPush, const L_Vector& velocity, L_Vector& push, L_Vector& response) const;
	void DrawBody(L_Color colour, HLMATERIAL material) const; // null: the wire form

private:
	bool ReadRecord(L_File& file) override;
	bool WriteRecord(L_File& file) const override;
	void ScaleBy(float factor) override;
};
