// What moving particles ask of the world: three process-wide callbacks that the host installs
// (the editor's effect list answers from the terrain and the lakes), and the two global forces.
// With no callbacks installed nothing touches the ground.
#pragma once

#include "L_Vector.h"

struct L_ParticleCollisionQuery;

// True on a hit, with the query's contact, normal, fraction and surface filled in.
using ParticleCollisionTest = bool (*)(L_ParticleCollisionQuery& query);
// The signed clearance of the point, less radius, above the ground or water under it.
using ParticleGroundHeight = float (*)(const L_Vector& position, float radius);
using ParticleGroundNormal = void (*)(const L_Vector& position, L_Vector& normal);

void SetParticleGroundCallbacks(ParticleCollisionTest collision, ParticleGroundHeight height, ParticleGroundNormal normal);
ParticleCollisionTest GetParticleCollisionTest();
ParticleGroundHeight GetParticleGroundHeight();
ParticleGroundNormal GetParticleGroundNormal();

// The two global forces (zero; nothing in the program changes them). The first is added to each
// instance's force offset.
L_Vector& ParticleGlobalForce1();
L_Vector& ParticleGlobalForce2();
