/*
 * Draws and collides a capsule as the inherited cylinder body plus a sphere at each end. Collision
 * moves the point into the capsule's own frame, finds the push there, and lets Respond turn it
 * into the caller's push and response.
 */
#include "L_RigidBodyCapsule.h"

#include "L_OrientedBox.h"
#include "L_Rasterizer.h"

#include <cmath>
#include <initializer_list>

namespace
{
const L_Color CapsuleColour(1.0f, 0.0f, 1.0f);
}

void L_RigidBodyCapsule::SetDefaults()
{
	SetCylinderDefaults();
}

void L_RigidBodyCapsule::DrawEnds(HLMATERIAL material) const
{
	const L_Matrix placement = Placement();
	for (float end : {halfHeight, -halfHeight})
	{
		L_Matrix world;
		// The offset along the local axis comes before the placement, so the ends follow the
		// body's rotation.
		L_Matrix::Multiply(world, L_Matrix::FromTranslation(L_Vector(0.0f, 0.0f, end)), placement);
		L_Rasterizer::SetWorldMatrix(world);
		if (material == nullptr)
			L_Rasterizer::DrawWireSphere(10, radius - 0.01f, CapsuleColour, 8, 20);
		else
			L_Rasterizer::DrawSolidSphere(2, radius - 0.01f, CapsuleColour, material);
	}
}

void L_RigidBodyCapsule::DrawWire() const
{
	DrawBody(CapsuleColour, nullptr);
	DrawEnds(nullptr);
}

void L_RigidBodyCapsule::DrawSolid() const
{
	const HLMATERIAL material = TakeColourMaterial(CapsuleColour);
	// DrawEnds takes a null material as a request for wire spheres, so without a material nothing
	// is drawn.
	if (material != nullptr)
	{
		DrawBody(CapsuleColour, material);
		DrawEnds(material);
	}
	GiveBackMaterial(material);
}

bool L_RigidBodyCapsule::OverlapsBounds(const L_OrientedBox& bounds) const
{
	const float reach = height + radius;
	return bounds.centre.DistanceSquared(centre) < bounds.extent.LengthSquared() + reach * reach;
}

bool L_RigidBodyCapsule::Collide(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response) const
{
	L_Vector local;
	if (!ToLocal(point, local))
		return false;
	const float r2 = local.x * local.x + local.y * local.y;
	// The end spheres are no wider than the body, so a point this far from the axis misses both.
	if (r2 > squaredRadius)
		return false;
	L_Vector localPush;
	if (local.z < -halfHeight || local.z > halfHeight)
	{
		// Beyond the body: out of the end's half-sphere, along the line from its centre.
		const L_Vector end(0.0f, 0.0f, local.z > halfHeight ? halfHeight : -halfHeight);
		localPush = local - end;
		const float d2 = localPush.LengthSquared();
		if (d2 > squaredRadius)
			return false;
		localPush.Normalize();
		// With radius 1 and half height 2, a local point (0, 0, 2.5) lies 0.5 from the end's
		// centre and is pushed 0.5 further, to z = 3. A point (0.9, 0, 2.8) has d2 = 1.45 and has
		// already been rejected.
		localPush *= radius - std::sqrt(d2);
	}
	else
		localPush = SidePush(local, r2);
	Respond(localPush, velocity, push, response);
	return true;
}
