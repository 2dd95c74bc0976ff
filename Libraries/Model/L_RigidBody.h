// One rigid body of a model instance: its own copy of the definition's shape, from the shape
// pools, and whether the instance has moved it this update.
#pragma once

class L_RigidBodyShape;

class L_RigidBody
{
public:
	// A copy of the definition's shape when its kind has a pool with a free shape; otherwise
	// the body has none and the instance goes on without it. Always succeeds.
	bool Create(const L_RigidBodyShape& definition);
	void Destroy(); // the shape back to its pool

	L_RigidBodyShape* shape = nullptr;
	bool updated = false;
};
