// Sets up an engine decal from a decal type: placed decals and the decal about to be placed
// (the decal list's) and the spot shadows and bibs under placed objects. The caller has taken the
// decal from its pool; it then gives the decal its position, turn and scale.
#pragma once

#include "L_DecalPool.h"
#include "L_ResourcePool.h"
#include "PlaceableTypes.h"

#include <unordered_map>

class CDecalItem;
class L_Decal;
class L_Terrain;

enum class DecalUse
{
	Placed,
	Preview,
	Shadow
};

// What the document supplies: the world's terrain and the cloud texture that cloud-blending
// decals show on their second stage.
struct DecalSetupContext
{
	L_Terrain* terrain = nullptr;
	HLTEXTURE cloudTexture = nullptr;
};

// The type's material of this value stands for a default material of the decal's own.
constexpr uint32_t DecalDefaultMaterial = 0xFFFFFFFFu;
// The opacity the preview decal is first given.
constexpr float PreviewDecalAlpha = 0.5f;

// item: the placed or preview item, which takes the type's alpha as its opacity; objectType:
// for shadow decals, whose non-zero spot-shadow sizes replace the type's end sizes. Returns the
// default material made for the decal (null when the type names a library material): the
// decal does not own it, so whoever gives the decal back releases it.
HLMATERIAL SetUpDecal(L_Decal& decal, const CDecalType& type, DecalUse use, const DecalSetupContext& context,
	CDecalItem* item, const CPlaceableType* objectType);

// The decal back to its pool, and the default material made for it (kept by decal in made)
// released with it.
void ReleaseSetUpDecal(L_DecalPool& pool, L_DecalPool::Handle decal, std::unordered_map<L_DecalPool::Handle, HLMATERIAL>& made);
