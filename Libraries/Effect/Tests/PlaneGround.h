// The ground of the particle tests and benchmarks: the plane z = 0 with a chosen surface value,
// installed as the particles' ground callbacks for the life of the object.
#pragma once

#include "L_ParticleCollisionQuery.h"
#include "ParticleGround.h"

#include <cstdint>

class PlaneGround
{
public:
	explicit PlaneGround(uint32_t surfaceValue = 0)
	{
		Surface() = surfaceValue;
		SetParticleGroundCallbacks(Collide, Height, Normal);
	}
	~PlaneGround() { SetParticleGroundCallbacks(nullptr, nullptr, nullptr); }
	PlaneGround(const PlaneGround&) = delete;
	PlaneGround& operator=(const PlaneGround&) = delete;

	static uint32_t& Surface()
	{
		static uint32_t surface = 0;
		return surface;
	}

private:
	// A segment whose clearance goes from at least 0 to below 0 hits where it crosses.
	static bool Collide(L_ParticleCollisionQuery& query)
	{
		const float from = query.start.z - query.radius, to = query.end.z - query.radius;
		if (!(from >= 0.0f && to < 0.0f))
			return false;
		query.fraction = from / (from - to);
		query.contact = query.start + (query.end - query.start) * query.fraction;
		query.normal = L_Vector(0.0f, 0.0f, 1.0f);
		query.surface = Surface();
		return true;
	}
	static float Height(const L_Vector& position, float radius) { return position.z - radius; }
	static void Normal(const L_Vector&, L_Vector& normal) { normal = L_Vector(0.0f, 0.0f, 1.0f); }
};
