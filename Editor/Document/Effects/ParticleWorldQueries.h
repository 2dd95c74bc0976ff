// The three ground questions of moving particles (did this step touch the ground, how high is a
// point above the ground or water, which way is up there), answered from a world's terrain and
// the lakes in use. The effect list installs them as the particles' callbacks when it loads;
// from then on they read the world of the document bound here at every call, since New and
// Open replace its terrain.
#pragma once

#include "L_Vector.h"

#include <cstdint>

class ItemHost;
class L_Terrain;
struct L_ParticleCollisionQuery;

// The water depth at world (x, y).
using ParticleWaterDepth = float (*)(float x, float y);

// What one answer reads: the terrain (null: there is no ground) and the water depth (null: no
// water). The lakes are the lake manager's lakes in use.
struct ParticleWorld
{
	L_Terrain* terrain = nullptr;
	ParticleWaterDepth waterDepth = nullptr;
};

// The surface value a contact with water gives; ground types run from 0 to 14.
constexpr uint32_t ParticleWaterSurface = 8;
// The clearance every height answer leaves between a point and the ground.
constexpr float ParticleGroundClearance = 0.01f;

// The ground type of the tile-set entry whose tile type lies at (x, y); 0 where that type is 0
// or has no entry.
uint32_t TerrainGroundTypeAt(L_Terrain& terrain, float x, float y);

// The answers for a given world. The height and normal clamp the point into the terrain; the
// collision test leaves that to the terrain's own tests.
bool ParticleCollisionIn(const ParticleWorld& world, L_ParticleCollisionQuery& query);
float ParticleHeightAboveGroundIn(const ParticleWorld& world, const L_Vector& point, float offset);
void ParticleGroundNormalIn(const ParticleWorld& world, const L_Vector& point, L_Vector& normal);

// Binds the document whose world the callbacks read, with the depth function it supplies, and
// installs the three as the particles' callbacks. Unbinding the document (null, or only when it
// is the bound one) leaves the callbacks installed with no ground to meet.
void InstallParticleWorldQueries(ItemHost* document, ParticleWaterDepth depth);
void UnbindParticleWorldDocument(const ItemHost* document);
// What the installed callbacks read now.
ParticleWorld GetBoundParticleWorld();
