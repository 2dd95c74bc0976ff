/*
 * Exchanges a body's shape with the pools; Create releases any earlier shape before taking
 * another.
 */
#include "L_RigidBody.h"

#include "L_RigidBodyShapePools.h"

bool L_RigidBody::Create(const L_RigidBodyShape& definition)
{
	Destroy();
	shape = L_RigidBodyShapePools::CreateCopy(definition);
	return true;
}

void L_RigidBody::Destroy()
{
	L_RigidBodyShapePools::Release(shape);
	shape = nullptr;
	updated = false;
}
