// The records of the document's id-indexed database tables: element i of each array is the row
// with id i, present 0 where the table has no such row. Plain data.
#pragma once

#include "L_String.h"
#include "PathingCategoryRecord.h" // the world builds its passability layers from these

#include <cstdint>

// Models, Textures, UVAs, TextureAnimations, GameResources, MultiplayerGameModes and Clans:
// the row name and the text of one column ("Filename" or "Name").
struct DatabaseNameRecord
{
	L_String rowName;
	L_String text;
	uint8_t present = 0;
};

struct GrassUVARecord
{
	L_String rowName;
	uint32_t uva = 0;
	L_String name;
	uint8_t present = 0;
};

struct JointFlagRecord
{
	L_String rowName;
	L_String name;
	L_String flag; // kept as text
	uint32_t connectorGroup = 0;
	uint8_t present = 0;
};

struct TeamColorRecord
{
	uint8_t present = 0;
	L_String rowName;
	int32_t red = 0;
	int32_t green = 0;
	int32_t blue = 0;
};

struct ModelEventRecord
{
	static constexpr uint32_t ResourceCount = 10;
	static constexpr int32_t NoResource = -1;
	L_String rowName;
	int32_t resources[ResourceCount] = {}; // model ids, NoResource for none
	int32_t weights[ResourceCount] = {};
	int32_t resourceCount = 0; // resources that are not NoResource
	uint8_t present = 0;
};

struct ModelClassRecord
{
	L_String rowName;
	L_String name;
	int32_t defaultAnimationState = -1; // row id in the animation state table, -1 when none
	L_String defaultAnimState;
	L_String animationStateTable;
	uint8_t present = 0;
};

struct DecalTypeRecord
{
	L_String name;
	uint8_t present = 0;
	L_String rowName;
	bool editorPlaceable = false;
	uint32_t material = 0;
	uint32_t layer = 0;
	uint32_t firstStageTexture = 0;
	float alpha = 0.0f;
	float alphaVariation = 0.0f;
	uint32_t priority = 0;
	uint8_t rotatedRandomly = 0;
	uint8_t blendsWithTerrainDiffuse = 0;
	uint8_t blendsWithClouds = 0;
	uint8_t canBePlacedOnWater = 0;
	uint8_t drawnOnWaterSurface = 0;
	uint8_t mature = 0;
	float startWidth = 0.0f;
	float startHeight = 0.0f;
	float endWidth = 0.0f;
	float endHeight = 0.0f;
};

struct SkyBoxRecord
{
	enum Face : uint32_t
	{
		Front,
		Right,
		Back,
		Left,
		Top,
		Bottom,
		FaceCount
	};
	L_String rowName;
	uint8_t present = 0;
	L_String name;
	uint32_t textures[FaceCount] = {}; // row ids of the Textures table
};

struct SkyDomeRecord
{
	L_String rowName;
	uint8_t present = 0;
	L_String name;
	uint32_t baseTexture = 0;
	uint32_t cloudTexture = 0;
};
