/*
 * Pushes cloth points straight out from the centre to the surface. Unlike the shapes that use
 * PushedVelocity, it works out its own response from the signed speed along the normal.
 */
#include "L_RigidBodySphere.h"

#include "L_File.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"

#include <cmath>

namespace
{
const L_Color SphereColour(1.0f, 0.5f, 0.0f);
}

void L_RigidBodySphere::SetDefaults()
{
	*this = L_RigidBodySphere(); // base defaults too
}

void L_RigidBodySphere::DrawWire() const
{
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(centre));
	L_Rasterizer::DrawWireSphere(10, radius - 0.01f, SphereColour, 8, 20);
}

void L_RigidBodySphere::DrawSolid() const
{
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(centre));
	const HLMATERIAL material = TakeColourMaterial(SphereColour);
	L_Rasterizer::DrawSolidSphere(2, radius - 0.01f, SphereColour, material);
	GiveBackMaterial(material);
}

bool L_RigidBodySphere::OverlapsBounds(const L_OrientedBox& bounds) const
{
	return bounds.IntersectsSphere(centre, radius, true);
}

bool L_RigidBodySphere::Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	// A point exactly on the surface is outside.
	const float d2 = point.DistanceSquared(centre);
	if (d2 >= squaredRadius)
		return false;
	L_Vector n = point - centre;
	n.Normalize();
	// The depth comes from squaredRadius, not radius, so it agrees with the test above even when a
	// record holds values that differ. With squaredRadius 4 and a point 1.5 from the centre, the
	// push is 0.5.
	push = n * (std::sqrt(squaredRadius) - std::sqrt(d2));
	const float speed = velocity.Length();
	float p = n.Dot(velocity);
	// A unit normal cannot give a component longer than the velocity; the clamp removes what
	// rounding may add.
	p = p < -speed ? -speed : (p > speed ? speed : p);
	response = velocity - n * ((2.0f - bounce) * p) + push;
	return true;
}

bool L_RigidBodySphere::ReadRecord(L_File& file)
{
	L_Vector readCentre;
	float values[2];
	if (!ReadVector(file, readCentre) || !file.Read(values, 4, 2))
		return false;
	centre = readCentre;
	radius = values[0];
	squaredRadius = values[1];
	return true;
}

bool L_RigidBodySphere::WriteRecord(L_File& file) const
{
	// Written as two single floats, which ReadRecord takes back as one block of two, so their
	// order must stay the same.
	return WriteVector(file, centre) && file.Write(&radius, 4, 1) && file.Write(&squaredRadius, 4, 1);
}

void L_RigidBodySphere::ScaleBy(float factor)
{
	radius *= factor;
	squaredRadius = radius * radius;
}

void L_RigidBodySphere::Place(const L_Vector& position, const L_Quaternion&)
{
	centre = position;
}
