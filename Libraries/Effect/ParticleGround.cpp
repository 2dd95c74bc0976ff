/*
 * Keeps the callbacks and both forces in function-local statics built on first use, so a getter
 * called before the setter returns null and the forces start at zero.
 */
#include "ParticleGround.h"

namespace
{
struct GroundCallbacks
{
	ParticleCollisionTest collision = nullptr;
	ParticleGroundHeight height = nullptr;
	ParticleGroundNormal normal = nullptr;
};

GroundCallbacks& Callbacks()
{
	static GroundCallbacks callbacks;
	return callbacks;
}
}

void SetParticleGroundCallbacks(ParticleCollisionTest collision, ParticleGroundHeight height, ParticleGroundNormal normal)
{
	// Replaces all three together, so passing nulls returns to the initial state.
	Callbacks() = {collision, height, normal};
}

ParticleCollisionTest GetParticleCollisionTest()
{
	return Callbacks().collision;
}

ParticleGroundHeight GetParticleGroundHeight()
{
	return Callbacks().height;
}

ParticleGroundNormal GetParticleGroundNormal()
{
	return Callbacks().normal;
}

L_Vector& ParticleGlobalForce1()
{
	static L_Vector force{0.0f, 0.0f, 0.0f};
	return force;
}

L_Vector& ParticleGlobalForce2()
{
	static L_Vector force{0.0f, 0.0f, 0.0f};
	return force;
}
