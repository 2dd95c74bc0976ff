#include "L_RigidBodyPlane.h"

#include "L_File.h"
#include "L_Matrix.h"
#include "L_OrientedBox.h"
#include "L_Rasterizer.h"

namespace
{
const L_Color PlaneWireColour(1.0f, 1.0f, 1.0f);
const L_Color PlaneSolidColour(0.0f, 0.0f, 1.0f);

// The unsigned angle between v and +z; 0 for a vector of no length.
float AngleToZ(const L_Vector& v)
{
	return v.IsZero() ? 0.0f : AngleBetweenVectors(v, EngineAxisZ, false);
}
}

void L_RigidBodyPlane::SetDefaults()
{
	*this = L_RigidBodyPlane(); // base defaults too
}

// The grid's frame: turned about y towards n's x, then about x towards its y, moved to the
// plane's point nearest the origin.
L_Matrix L_RigidBodyPlane::Placement() const
{
	float aboutY = AngleToZ(L_Vector(normal.x, 0.0f, normal.z));
	if (normal.x < 0.0f)
		aboutY = -aboutY;
	float aboutX = AngleToZ(L_Vector(0.0f, normal.y, normal.z));
	if (normal.y > 0.0f)
		aboutX = -aboutX;
	L_Matrix y, x, placement;
	y.SetRotationY(aboutY);
	x.SetRotationX(aboutX);
	L_Matrix::Multiply(placement, y, x);
	placement.SetTranslation(normal * distance);
	return placement;
}

void L_RigidBodyPlane::DrawWire() const
{
	L_Rasterizer::SetWorldMatrix(Placement());
	L_Rasterizer::DrawWireGrid(100, 100, 5.0f, PlaneWireColour);
}

void L_RigidBodyPlane::DrawSolid() const
{
	L_Rasterizer::SetWorldMatrix(Placement());
	const HLMATERIAL material = TakeColourMaterial(PlaneSolidColour);
	L_Rasterizer::DrawSolidGrid(100, PlaneSolidColour, 100, 5.0f, material);
	GiveBackMaterial(material);
}

// Any corner of the box on the solid side; the box's rotation takes no part.
bool L_RigidBodyPlane::OverlapsBounds(const L_OrientedBox& bounds) const
{
	const L_Vector& e = bounds.extent;
	for (uint32_t corner = 0; corner < 8; ++corner)
	{
		const L_Vector point(bounds.centre.x + ((corner & 1) ? e.x : -e.x), bounds.centre.y + ((corner & 2) ? e.y : -e.y),
			bounds.centre.z + ((corner & 4) ? e.z : -e.z));
		if (normal.Dot(point) <= distance)
			return true;
	}
	return false;
}

bool L_RigidBodyPlane::Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	const float depth = distance - normal.Dot(point);
	if (depth <= 0.0f)
		return false;
	push = normal * depth;
	const float g = normal.Dot(velocity);
	response = g < 0.0f ? velocity - normal * ((2.0f - bounce) * g) : velocity;
	response += push;
	return true;
}

bool L_RigidBodyPlane::ReadRecord(L_File& file)
{
	L_Vector readNormal, readKept;
	float readDistance = 0.0f;
	if (!ReadVector(file, readNormal) || !file.Read(&readDistance, 4, 1) || !ReadVector(file, readKept))
		return false;
	normal = readNormal;
	distance = readDistance;
	kept = readKept;
	return true;
}

bool L_RigidBodyPlane::WriteRecord(L_File& file) const
{
	return WriteVector(file, normal) && file.Write(&distance, 4, 1) && WriteVector(file, kept);
}
