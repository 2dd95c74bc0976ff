/*
 * Pushes cloth points out of a cylinder by working in its own frame, with the caps half the height
 * either side of zero. Collide brings the point in with ToLocal, chooses between a cap and the
 * side, and passes the local push to Respond, which turns it back to world axes and adds the
 * velocity response. The test relies on squaredRadius and halfHeight, which ScaleBy derives again
 * while ReadRecord takes them from the file unchanged.
 */
#include "L_RigidBodyCylinder.h"

#include "L_File.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"

#include <cmath>

namespace
{
const L_Color CylinderColour(0.0f, 1.0f, 0.0f);
constexpr uint32_t DrawSegments = 10;
}

void L_RigidBodyCylinder::SetCylinderDefaults()
{
	L_RigidBodyShape::SetDefaults();
	centre = L_Vector(0.0f, 0.0f, 0.0f);
	rotation = L_Quaternion();
	radius = squaredRadius = 1.0f;
	height = 2.0f;
	halfHeight = 1.0f;
	// Radius squared plus height squared, 1 + 4, the same sum ScaleBy stores.
	squaredBound = 5.0f;
}

void L_RigidBodyCylinder::SetDefaults()
{
	SetCylinderDefaults();
}

void L_RigidBodyCylinder::DrawBody(L_Color colour, HLMATERIAL material) const
{
	L_Rasterizer::SetWorldMatrix(Placement());
	if (material == nullptr)
		L_Rasterizer::DrawWireCylinder(DrawSegments, radius - 0.01f, height - 0.01f, colour, false);
	else
		L_Rasterizer::DrawSolidCylinder(DrawSegments, radius - 0.01f, height - 0.01f, colour, false, material);
}

void L_RigidBodyCylinder::DrawWire() const
{
	DrawBody(CylinderColour, nullptr);
}

void L_RigidBodyCylinder::DrawSolid() const
{
	const HLMATERIAL material = TakeColourMaterial(CylinderColour);
	// DrawBody takes a null material as a request for the wire form, so without a material the
	// solid draw is left out.
	if (material != nullptr)
		DrawBody(CylinderColour, material);
	GiveBackMaterial(material);
}

bool L_RigidBodyCylinder::OverlapsBounds(const L_OrientedBox& bounds) const
{
	return bounds.centre.DistanceSquared(centre) < bounds.extent.LengthSquared() + radius * radius + height * height;
}

bool L_RigidBodyCylinder::ToLocal(const L_Vector& point, L_Vector& local) const
{
	L_Matrix toLocal = Placement();
	if (!toLocal.Invert())
		return false;
	local = point;
	local.TransformPoint(toLocal);
	return true;
}

L_Vector L_RigidBodyCylinder::SidePush(const L_Vector& local, float r2) const
{
	L_Vector out(local.x, local.y, 0.0f);
	out.Normalize();
	out *= radius - std::sqrt(r2);
	return out;
}

void L_RigidBodyCylinder::Respond(const L_Vector& localPush, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	push = localPush;
	// The matrix holds the rotation alone: a push is a displacement, so the centre must not be
	// added to it.
	push.TransformPoint(L_Matrix::FromQuaternion(rotation));
	response = PushedVelocity(velocity, push);
}

bool L_RigidBodyCylinder::Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	L_Vector local;
	if (!ToLocal(point, local))
		return false;
	const float r2 = local.x * local.x + local.y * local.y;
	if (r2 > squaredRadius || local.z < -halfHeight || local.z > halfHeight)
		return false;
	// Out through the nearer of the cap and the side.
	const float g = halfHeight - std::fabs(local.z);
	L_Vector localPush;
	// With radius and half height 1, (0.5, 0, 0.8) compares 0.75 with 0.04 and leaves through the
	// top by 0.2, while (0.9, 0, 0.2) compares 0.19 with 0.64 and leaves through the side by 0.1.
	if (squaredRadius - r2 > g * g)
		localPush = local.z > 0.0f ? L_Vector(0.0f, 0.0f, halfHeight - local.z) : L_Vector(0.0f, 0.0f, -(local.z + halfHeight));
	else
		localPush = SidePush(local, r2);
	Respond(localPush, velocity, push, response);
	return true;
}

bool L_RigidBodyCylinder::ReadRecord(L_File& file)
{
	L_Vector readCentre;
	L_Quaternion readRotation;
	float values[5];
	if (!ReadVector(file, readCentre) || !ReadQuaternion(file, readRotation) || !file.Read(values, 4, 5))
		return false;
	centre = readCentre;
	rotation = readRotation;
	radius = values[0];
	squaredRadius = values[1];
	height = values[2];
	halfHeight = values[3];
	squaredBound = values[4];
	return true;
}

bool L_RigidBodyCylinder::WriteRecord(L_File& file) const
{
	const float values[5] = {radius, squaredRadius, height, halfHeight, squaredBound};
	return WriteVector(file, centre) && WriteQuaternion(file, rotation) && file.Write(values, 4, 5);
}

void L_RigidBodyCylinder::ScaleBy(float factor)
{
	// Doubling the defaults gives radius 2, height 4, squaredRadius 4, halfHeight 2 and
	// squaredBound 20; the two lengths come first because the rest derive from them.
	radius *= factor;
	height *= factor;
	squaredRadius = radius * radius;
	halfHeight = height * 0.5f;
	squaredBound = radius * radius + height * height;
}

void L_RigidBodyCylinder::Place(const L_Vector& position, const L_Quaternion& turn)
{
	centre = position;
	rotation = turn;
}
