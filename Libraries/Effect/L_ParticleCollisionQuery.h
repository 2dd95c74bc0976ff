// One ground contact question of a moving particle and the host's answer: the step's start and
// end in the world and the particle's clearance go in; the contact point, its normal, the
// fraction of the step at the hit and the kind of surface (0 to 14) come back.
#pragma once

#include "L_Vector.h"

#include <cstdint>

struct L_ParticleCollisionQuery
{
	L_Vector start;
	L_Vector end;
	L_Vector contact;
	L_Vector normal;
	float radius = 0.0f;
	float fraction = 0.0f; // of the step, set by the host
	uint32_t surface = 0; // set by the host; chooses the particle's reaction
};
