#include "ParticleWorldQueries.h"

#include "ItemHost.h"
#include "L_Box.h"
#include "L_LakeManager.h"
#include "L_ParticleCollisionQuery.h"
#include "L_Plane.h"
#include "L_Terrain.h"
#include "ParticleGround.h"
#include "World.h"

#include <algorithm>

namespace
{
struct BoundWorld
{
	ItemHost* document = nullptr;
	ParticleWaterDepth depth = nullptr;
};

BoundWorld& Bound()
{
	static BoundWorld bound;
	return bound;
}

// The point held inside the terrain: 0 up to 0.01 short of the far edge, so that a lookup at
// the edge still finds a whole cell. NaN becomes 0 too.
void ClampToTerrain(const L_Terrain& terrain, float& x, float& y)
{
	const float limitX = terrain.GetWorldWidth() - ParticleGroundClearance;
	const float limitY = terrain.GetWorldHeight() - ParticleGroundClearance;
	x = x > 0.0f ? std::min(x, limitX) : 0.0f;
	y = y > 0.0f ? std::min(y, limitY) : 0.0f;
}

float WaterDepthAt(const ParticleWorld& world, float x, float y)
{
	return world.waterDepth != nullptr ? world.waterDepth(x, y) : 0.0f;
}

struct Contact
{
	L_Vector point;
	L_Vector normal;
};

bool InstalledCollision(L_ParticleCollisionQuery& query)
{
	return ParticleCollisionIn(GetBoundParticleWorld(), query);
}

float InstalledHeight(const L_Vector& point, float offset)
{
	return ParticleHeightAboveGroundIn(GetBoundParticleWorld(), point, offset);
}

void InstalledNormal(const L_Vector& point, L_Vector& normal)
{
	ParticleGroundNormalIn(GetBoundParticleWorld(), point, normal);
}
}

uint32_t TerrainGroundTypeAt(L_Terrain& terrain, float x, float y)
{
	const uint8_t type = terrain.GetTileTable().GetTileTypeAt(x, y);
	if (type == 0)
		return 0;
	const L_TerrainTileSetEntry* entry = terrain.GetTileSetEntry(type);
	return entry != nullptr ? entry->firstValue : 0;
}

bool ParticleCollisionIn(const ParticleWorld& world, L_ParticleCollisionQuery& query)
{
	if (query.start == query.end)
		return false;

	Contact ground, water;
	bool onGround = false, onWater = false;
	bool atEnd = false;
	L_Plane plane;
	// A particle already touching at the end of its step.
	if (world.terrain != nullptr)
		onGround = world.terrain->IntersectSphere(query.end, query.radius, ground.point, &ground.normal);
	onWater = L_LakeManager::FindSurfacePoint(query.end, query.radius, water.point, plane);
	if (onWater)
		water.normal = plane.normal;
	if (onGround || onWater)
		atEnd = true;
	else
	{
		if (world.terrain != nullptr)
		{
			L_Box segment;
			segment.min = query.start;
			segment.max = query.end;
			onGround = world.terrain->IntersectSegment(segment, ground.point, &ground.normal);
		}
		// Along the step only: a ray past its end would find water far below a particle that
		// is nowhere near it and pull the particle down onto it.
		onWater = L_LakeManager::IntersectSegment(query.start, query.end, water.point, plane);
		if (onWater)
			water.normal = plane.normal;
		if (!onGround && !onWater)
			return false;
	}

	// Water wins a tie: the ground must lie strictly nearer the start.
	const bool useGround = onGround &&
		(!onWater || query.start.DistanceSquared(ground.point) < query.start.DistanceSquared(water.point));
	const Contact& contact = useGround ? ground : water;
	query.contact = contact.point;
	query.normal = contact.normal;
	query.surface = useGround ? TerrainGroundTypeAt(*world.terrain, contact.point.x, contact.point.y) : ParticleWaterSurface;

	if (atEnd)
		query.fraction = 1.0f;
	else if (query.start.z != query.end.z)
		query.fraction = (contact.point.z - query.start.z) / (query.end.z - query.start.z);
	else if (query.start.y != query.end.y)
		query.fraction = (contact.point.y - query.start.y) / (query.end.y - query.start.y);
	else
		query.fraction = (contact.point.x - query.start.x) / (query.end.x - query.start.x);

	// The particle rests its clearance away from the surface; the normal is given as found.
	L_Vector out = contact.normal;
	out.NormalizeApprox();
	query.contact += out * query.radius;
	return true;
}

float ParticleHeightAboveGroundIn(const ParticleWorld& world, const L_Vector& point, float offset)
{
	if (world.terrain == nullptr)
		return point.z - offset;
	float x = point.x, y = point.y;
	ClampToTerrain(*world.terrain, x, y);
	// Each step rounded to float, as the particles compare it with their own thresholds.
	float height = point.z - offset;
	height = height - world.terrain->GetHeightAt(x, y);
	height = height - ParticleGroundClearance;
	height = height - WaterDepthAt(world, x, y);
	return height;
}

void ParticleGroundNormalIn(const ParticleWorld& world, const L_Vector& point, L_Vector& normal)
{
	normal = L_Vector(0.0f, 0.0f, 1.0f);
	if (world.terrain == nullptr)
		return;
	float x = point.x, y = point.y;
	ClampToTerrain(*world.terrain, x, y);
	if (WaterDepthAt(world, x, y) > 0.0f)
		return;
	world.terrain->GetNormalAt(x, y, normal);
}

void InstallParticleWorldQueries(ItemHost* document, ParticleWaterDepth depth)
{
	Bound().document = document;
	Bound().depth = depth;
	SetParticleGroundCallbacks(InstalledCollision, InstalledHeight, InstalledNormal);
}

void UnbindParticleWorldDocument(const ItemHost* document)
{
	if (document == nullptr || Bound().document == document)
		Bound() = BoundWorld();
}

ParticleWorld GetBoundParticleWorld()
{
	ParticleWorld world;
	if (Bound().document != nullptr)
		world.terrain = Bound().document->GetWorld().GetTerrain();
	world.waterDepth = Bound().depth;
	return world;
}
