/*
 * Gives the box shape its defaults, drawing, collision, record and placement. Collision works
 * directly on the oriented box in world space, so Place must have set its centre and rotation
 * before points are tested.
 */
#include "L_RigidBodyBox.h"

#include "L_File.h"
#include "L_Rasterizer.h"

namespace
{
const L_Color BoxColour(0.0f, 1.0f, 1.0f);
}

void L_RigidBodyBox::SetBoxDefaults()
{
	box = L_OrientedBox();
	box.extent = L_Vector(0.5f, 0.5f, 0.5f);
	// The squared half-diagonal of the default box: 0.25 + 0.25 + 0.25.
	squaredBound = 0.75f;
}

void L_RigidBodyBox::SetDefaults()
{
	L_RigidBodyShape::SetDefaults();
	SetBoxDefaults();
}

// The box routines place the box themselves.
void L_RigidBodyBox::DrawWire() const
{
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::DrawBox(box, BoxColour);
}

void L_RigidBodyBox::DrawSolid() const
{
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	const HLMATERIAL material = TakeColourMaterial(BoxColour);
	L_Rasterizer::DrawSolidBox(box, BoxColour, material);
	GiveBackMaterial(material);
}

bool L_RigidBodyBox::OverlapsBounds(const L_OrientedBox& bounds) const
{
	return bounds.centre.DistanceSquared(box.centre) < bounds.extent.LengthSquared() + box.extent.LengthSquared();
}

bool L_RigidBodyBox::Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	L_Vector surface;
	// A miss returns before push and response are written, so callers must check the result.
	if (!box.ContainsPoint(point, surface, true))
		return false;
	push = surface - point;
	response = PushedVelocity(velocity, push);
	return true;
}

bool L_RigidBodyBox::ReadRecord(L_File& file)
{
	// Reads into locals first, so a failed read leaves the current box and bound as they were.
	L_OrientedBox readBox;
	float bound = 0.0f;
	if (!readBox.Read(file) || !file.Read(&bound, 4, 1))
		return false;
	box = readBox;
	squaredBound = bound;
	return true;
}

bool L_RigidBodyBox::WriteRecord(L_File& file) const
{
	return box.Write(file) && file.Write(&squaredBound, 4, 1);
}

void L_RigidBodyBox::ScaleBy(float factor)
{
	// Multiplies the current extent, so calls compound: a factor of 2 applied twice gives four
	// times the size.
	box.extent *= factor;
}

void L_RigidBodyBox::Place(const L_Vector& position, const L_Quaternion& rotation)
{
	box.centre = position;
	box.rotation = rotation;
}
