/*
 * Tests points against rigid-body shapes in two stages. GatherCollisionShapes picks the shapes
 * near a bounds into one shared list, CollideWithShapes then runs each point against that list,
 * and ClearCollisionShapes empties it. The list holds pointers to the shapes, so they must stay
 * alive until it is cleared or gathered again.
 */
#include "L_RigidBodyCollision.h"

#include "L_Fatal.h"
#include "L_OrientedBox.h"
#include "L_PointerList.h"
#include "L_RigidBodyShape.h"

namespace
{
L_PointerList& Candidates()
{
	static L_PointerList candidates(16, 16);
	return candidates;
}

bool IsKnownKind(int32_t kind)
{
	return kind >= L_RigidBodyShape::KindSphere && kind <= L_RigidBodyShape::KindCapsule;
}
}

bool GatherCollisionShapes(const L_OrientedBox& bounds, L_PointerList& shapes)
{
	L_PointerList& candidates = Candidates();
	// Each gather replaces the last one, so finish one object's points before gathering for the
	// next.
	candidates.ReleaseAll();
	for (L_PointerListNode* node = shapes.GetHead(); node != nullptr; node = node->next)
	{
		auto* shape = static_cast<L_RigidBodyShape*>(node->value);
		if (IsKnownKind(shape->GetKind()) && shape->OverlapsBounds(bounds))
			candidates.PushBack(shape);
	}
	return !candidates.IsEmpty();
}

bool CollideWithShapes(const L_Vector& point, const L_Vector& velocity, L_Vector& push, L_Vector& response)
{
	L_PointerList& candidates = Candidates();
	if (candidates.IsEmpty())
	{
		push = response = L_Vector(0.0f, 0.0f, 0.0f);
		return false;
	}
	L_Vector totalPush(0.0f, 0.0f, 0.0f), totalVelocity(0.0f, 0.0f, 0.0f);
	uint32_t hits = 0;
	for (L_PointerListNode* node = candidates.GetHead(); node != nullptr; node = node->next)
	{
		const auto* shape = static_cast<const L_RigidBodyShape*>(node->value);
		if (!IsKnownKind(shape->GetKind()))
			FatalError(u"INVALID RIGID BODY TYPE!\r\n");
		L_Vector shapePush, shapeVelocity;
		if (shape->Collide(point, velocity, shapePush, shapeVelocity))
		{
			totalPush += shapePush;
			totalVelocity += shapeVelocity;
			++hits;
		}
	}
	// Here push and response keep the caller's values, unlike the empty-list case, which zeroes
	// them.
	if (hits == 0)
		return false;
	push = totalPush;
	// Pushes add up but velocities are averaged: two hits answering (2, 0, 0) and (0, 4, 0) give
	// (1, 2, 0).
	response = totalVelocity * (1.0f / float(hits));
	return true;
}

void ClearCollisionShapes()
{
	Candidates().ReleaseAll();
}
