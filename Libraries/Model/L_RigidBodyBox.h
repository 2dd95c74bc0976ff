// A rigid-body box: an oriented box, with a squared bound that is stored and kept.
#pragma once

#include "L_OrientedBox.h"
#include "L_RigidBodyShape.h"

class L_RigidBodyBox : public L_RigidBodyShape
{
public:
	L_RigidBodyBox() : L_RigidBodyShape(KindBox) { SetBoxDefaults(); }

	void SetDefaults() override;
	void DrawWire() const override;
	void DrawSolid() const override;
	bool OverlapsBounds(const L_OrientedBox& bounds) const override;
	bool Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const override;
	void Place(const L_Vector& position, const L_Quaternion& rotation) override;

	L_OrientedBox box;
	float squaredBound = 0.75f;

private:
	void SetBoxDefaults();
	bool ReadRecord(L_File& file) override;
	bool WriteRecord(L_File& file) const override;
	void ScaleBy(float factor) override;
};
