/*
 * Handles a map's lifetime and the settings edited in place. Teardown goes through Reset, which
 * the destructor and ResetToDefaults share; it gives up the terrain, the record arrays with what
 * their records own, and the passability data, then restores the environment. The setters hold
 * paired limits and margins in range, while UpdateClouds reads the same wind and humidity fields
 * to scroll a terrain texture stage. ComputeTextureUsage samples terrain layer 0 into a sorted
 * histogram.
 */
#include "World.h"

#include "EffectCaches.h"
#include "L_LakeManager.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_SharedConstants.h"
#include "L_Terrain.h"
#include "L_TextureAnimationInstance.h"
#include "RegionBuilder.h"

#include <algorithm>
#include <iterator>

namespace
{
L_Vector DefaultWindDirection()
{
	L_Vector direction(1.0f, 1.0f, 0.0f);
	direction.Normalize();
	return direction;
}

float Clamp(float value, float low, float high)
{
	return value < low ? low : value > high ? high
											: value;
}
}

World::World()
	: FogOfWarColor(0.25f, 0.5f, 0.5f, 0.3f), AmbientColor(DefaultGlobalLightColor), Intensity(DefaultGlobalLightIntensity)
{
	ResetEnvironment();
	// ResetEnvironment leaves CurrentWindDirection alone, so a new world copies it here.
	CurrentWindDirection = WindDirection;
}

World::~World()
{
	Reset();
}

void World::Reset()
{
	if (m_terrain != nullptr)
	{
		L_TerrainManager::DeleteTerrain(m_terrain);
		// Cleared so that a second Reset, such as the destructor's, does not delete the same
		// terrain twice.
		m_terrain = nullptr;
	}
	FreeSectionArrays();
	FreePassability();
	m_regionBuilder.reset();
	LakeSectionValue = -1;
	MapName.Clear();
	MapDescription.Clear();
	MapNameTextId = 0;
	MapDescriptionTextId = 0;
	GameTypes = 0;
	HeaderFlag = 1;
	ResetEnvironment();
}

void World::ResetToDefaults()
{
	Reset();
	// A new world supplies the defaults, so the values stay in the member initialisers and the
	// constructor. A field that Reset keeps has to be copied below as well, or the last map's
	// value survives.
	const World fresh;
	MapWidth = fresh.MapWidth;
	MapDepth = fresh.MapDepth;
	StartPointCount = fresh.StartPointCount;
	std::copy(std::begin(fresh.Minimap), std::end(fresh.Minimap), Minimap);
	UseSkyBox = fresh.UseSkyBox;
	SkyColor = fresh.SkyColor;
	SkyWrapU = fresh.SkyWrapU;
	SkyWrapV = fresh.SkyWrapV;
	SkyIndex = fresh.SkyIndex;
	FogOfWarColor = fresh.FogOfWarColor;
	FogOfWarAlpha = fresh.FogOfWarAlpha;
	CloudLayerVisible = fresh.CloudLayerVisible;
	EdgeFlags = fresh.EdgeFlags;
	CurrentWindDirection = fresh.CurrentWindDirection;
	CloudTextureStage = fresh.CloudTextureStage;
	SunriseTime = fresh.SunriseTime;
	SunsetTime = fresh.SunsetTime;
	DayLength = fresh.DayLength;
	InitialTime = fresh.InitialTime;
	GlobalLightFlag = fresh.GlobalLightFlag;
	ShadowLength = fresh.ShadowLength;
	AmbientColor = fresh.AmbientColor;
	Intensity = fresh.Intensity;
	GlobalLightKeyframes.Clear();
	GrassUvAnimation = fresh.GrassUvAnimation;
	GrassDensity = fresh.GrassDensity;
	GrassSpringiness = fresh.GrassSpringiness;
	GrassMotionResistance = fresh.GrassMotionResistance;
	GrassWindResponse = fresh.GrassWindResponse;
	GrassObjectResponse = fresh.GrassObjectResponse;
	GrassHeight = fresh.GrassHeight;
	GrassTint = fresh.GrassTint;
	UseGrass = fresh.UseGrass;
}

void World::ResetEnvironment()
{
	LegacyWindDirection = DefaultWindDirection();
	WindDirection = DefaultWindDirection();
	MinHumidity = 0.0f;
	MaxHumidity = 100.0f;
	InitialHumidity = 50.0f;
	MinWindSpeed = 0.0f;
	MaxWindSpeed = 100.0f;
	InitialWindSpeed = 50.0f;
	PrecipitationType = 0;
	WindType = 0;
	WindVariance = 0.0f;
	CloudSpeed = 0.0f;
	CloudOffsetU = 0.0f;
	CloudOffsetV = 0.0f;
	CloudLastStepTime = 0;
	CloudStepInterval = 30;
	LegacyCloudValue = 100.0f;
	for (uint32_t side = 0; side < 4; ++side)
	{
		CameraBoundary[side] = 0.0f;
		PassabilityBoundary[side] = 0.0f;
	}
}

void World::FreeSectionArrays()
{
	FreePlacedEffects();
	FreePlacedObjects();
	FreeMarkers();
	FreePlayerRecords();
	FreeSounds();
	FreeStringBlock();
	FreePointLights();
	FreeCameraWaypoints();
	FreeCameraPaths();
	FreeCameraHeightGrid();
	FreeLakes();
	FreeTextureUsage();
	StringTable.Free();
	FreeCameraPlanes();
	FreePlacedDecals();
	FreeCameraBoundaries();
}

void World::FreePlacedObjects()
{
	for (PlacedObjectRecord& record : PlacedObjects)
	{
		// The record owns both arrays, and they can be reached only while PlacedObjects still
		// holds the record.
		delete[] record.MemberValues;
		delete[] record.MemberNameIndices;
		record.MemberValues = nullptr;
		record.MemberNameIndices = nullptr;
	}
	PlacedObjects.Free();
}

void World::FreeSounds()
{
	Sounds.Free();
	SoundNodes.Free();
}

void World::FreeLakes()
{
	for (LakeRecord& record : Lakes)
	{
		// A body still named here is deleted with its record; after ClearLakeBodyHandles there is
		// none, and the lake outlives the array.
		if (record.Body != nullptr)
			L_LakeManager::DeleteLake(record.Body);
		delete record.SurfaceAnimation;
		// A loaded record names its animation but holds no use of it: only a held use goes back.
		if (record.SurfaceAnimationNode != nullptr)
			ReleaseTextureAnimation(record.SurfaceAnimationNode);
		record.Body = nullptr;
		record.SurfaceAnimation = nullptr;
		record.SurfaceAnimationNode = nullptr;
	}
	Lakes.Free();
}

void World::FreeStringBlock()
{
	delete[] m_stringBlock;
	m_stringBlock = nullptr;
	m_stringBlockSize = 0;
}

void World::ClearLakeBodyHandles()
{
	for (LakeRecord& record : Lakes)
		record.Body = nullptr;
}

const L_String* World::GetString(int32_t index) const
{
	// The sign is tested before the cast, since -1 would turn into index 4294967295.
	return index < 0 ? nullptr : StringTable.GetAt(uint32_t(index));
}

void World::SetStringTable(const L_SortedStringTable& table)
{
	FreeStringBlock();
	const uint32_t size = table.GetBlockSize();
	m_stringBlock = new uint8_t[size]();
	m_stringBlockSize = size;
	// A failed write leaves no block, null with size 0, rather than a partly filled one.
	if (!table.WriteBlock(m_stringBlock, size))
		FreeStringBlock();
}

void World::SetMinHumidity(float value)
{
	// Stopping at 99 leaves room for a maximum one higher. With a maximum of 50, setting 70 gives
	// 70 and 71; setting 150 gives 99 and 100.
	value = Clamp(value, 0.0f, 99.0f);
	if (value >= MaxHumidity)
		MaxHumidity = value + 1.0f;
	MinHumidity = value;
}

void World::SetMaxHumidity(float value)
{
	// The mirror case pushes the minimum down: with a minimum of 50, setting 30 gives 29 and 30.
	value = Clamp(value, 1.0f, 100.0f);
	if (value <= MinHumidity)
		MinHumidity = value - 1.0f;
	MaxHumidity = value;
}

void World::SetInitialHumidity(float value)
{
	// Held to the limits of this moment; if they move later, the value is brought back in range by
	// UpdateClouds.
	InitialHumidity = Clamp(value, MinHumidity, MaxHumidity);
}

void World::SetMinWindSpeed(float value)
{
	// Same rule as humidity: the limit being set wins and the other one gives way by 1.
	value = Clamp(value, 0.0f, 99.0f);
	if (value >= MaxWindSpeed)
		MaxWindSpeed = value + 1.0f;
	MinWindSpeed = value;
}

void World::SetMaxWindSpeed(float value)
{
	value = Clamp(value, 1.0f, 100.0f);
	if (value <= MinWindSpeed)
		MinWindSpeed = value - 1.0f;
	MaxWindSpeed = value;
}

void World::SetInitialWindSpeed(float value)
{
	InitialWindSpeed = Clamp(value, MinWindSpeed, MaxWindSpeed);
}

void World::SetWindDirection(const L_Vector& value)
{
	WindDirection = value;
	CurrentWindDirection = value;
}

void World::SetWindVariance(float value)
{
	// Setting the variance also returns the current direction to the base direction.
	CurrentWindDirection = WindDirection;
	WindVariance = value;
}

void World::SetFogOfWarAlpha(float value)
{
	// Written so that a value that is not a number fails the test and gives 0; Clamp would return
	// it unchanged.
	FogOfWarAlpha = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// Each side is held within half the extent along its own axis, so that the two margins of an
// axis never cross on a map that is not square.
float World::ClampMargin(float value, bool alongX) const
{
	const L_Terrain* terrain = GetTerrain();
	if (terrain == nullptr)
		return value;
	// On terrain 300 by 200, left and right stop at 150, top and bottom at 100.
	const float half = (alongX ? terrain->GetWorldWidth() : terrain->GetWorldHeight()) * 0.5f;
	return Clamp(value, 0.0f, half);
}

void World::SetCameraBoundaryLeft(float value)
{
	CameraBoundary[0] = ClampMargin(value, true);
}

void World::SetCameraBoundaryTop(float value)
{
	CameraBoundary[1] = ClampMargin(value, false);
}

void World::SetCameraBoundaryRight(float value)
{
	CameraBoundary[2] = ClampMargin(value, true);
}

void World::SetCameraBoundaryBottom(float value)
{
	CameraBoundary[3] = ClampMargin(value, false);
}

void World::SetPassabilityBoundaryLeft(float value)
{
	PassabilityBoundary[0] = ClampMargin(value, true);
}

void World::SetPassabilityBoundaryTop(float value)
{
	PassabilityBoundary[1] = ClampMargin(value, false);
}

void World::SetPassabilityBoundaryRight(float value)
{
	PassabilityBoundary[2] = ClampMargin(value, true);
}

void World::SetPassabilityBoundaryBottom(float value)
{
	PassabilityBoundary[3] = ClampMargin(value, false);
}

void World::UpdateClouds(uint32_t time)
{
	// Unsigned subtraction stays right when the clock wraps: from 4294967290 to 30 is 36. With an
	// interval of 30 the first step comes at 31.
	if (time - CloudLastStepTime <= CloudStepInterval)
		return;
	InitialHumidity = Clamp(InitialHumidity, MinHumidity, MaxHumidity);
	InitialWindSpeed = Clamp(InitialWindSpeed, MinWindSpeed, MaxWindSpeed);
	CloudSpeed = InitialWindSpeed * 0.01f * 100.0f;
	// Height is dropped before normalizing, so a slanted wind scrolls as fast as a level one.
	L_Vector direction(WindDirection.x, WindDirection.y, 0.0f);
	direction.Normalize();
	// The step ignores the time elapsed, so a late call moves the clouds one step only. Wind speed
	// 50 gives 0.001 per step.
	const float k = CloudSpeed * 0.00002f;
	CloudOffsetU = CloudOffsetU - k * direction.x;
	CloudOffsetV = CloudOffsetV + k * direction.y;
	// One correction is enough, as a wind speed of 100 moves an offset by at most 0.002.
	if (CloudOffsetU >= 1.0f)
		CloudOffsetU -= 1.0f;
	else if (CloudOffsetU < 0.0f)
		CloudOffsetU += 1.0f;
	if (CloudOffsetV >= 1.0f)
		CloudOffsetV -= 1.0f;
	else if (CloudOffsetV < 0.0f)
		CloudOffsetV += 1.0f;
	if (const L_Terrain* terrain = GetTerrain())
		if (L_Material* material = L_MaterialManager::GetMaterial(terrain->GetTextureCoordinateSet(0)))
		{
			material->SetStageTexturePanU(CloudTextureStage, CloudOffsetU);
			material->SetStageTexturePanV(CloudTextureStage, CloudOffsetV);
		}
	CloudLastStepTime = time;
}

void World::ComputeTextureUsage()
{
	// Freed first, so each early return leaves the histogram empty.
	FreeTextureUsage();
	const L_Terrain* terrain = GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated() || terrain->GetLayerCount() == 0)
		return;
	const uint32_t columnStep = terrain->GetTextureLayerWidth(0), rowStep = terrain->GetTextureLayerHeight(0);
	// A zero step would keep the loops below from advancing.
	if (columnStep == 0 || rowStep == 0)
		return;

	// Counted in the order the textures are first met.
	L_ValueList<TextureUsageEntry> counts;
	// Takes one cell per block of layer 0: 64 columns with a step of 4 give 16 samples a row.
	for (uint32_t y = 0; y < terrain->GetCellRows(); y += rowStep)
		for (uint32_t x = 0; x < terrain->GetCellColumns(); x += columnStep)
		{
			const uint32_t texture = uint32_t(terrain->GetLayerTexture(0, x, y));
			TextureUsageEntry* found = nullptr;
			for (auto* node = counts.GetHead(); node != nullptr && found == nullptr; node = node->next)
				if (node->element.TextureIndex == texture)
					found = &node->element;
			if (found != nullptr)
				++found->Count;
			else
				counts.PushBack({texture, 1});
		}

	// Largest count first; of equal counts the one met first.
	TextureUsage.Allocate(counts.GetCount());
	for (TextureUsageEntry& out : TextureUsage)
	{
		// The array has one slot per list entry and each pass removes one, so the head is not null
		// here. Counts 3, 5, 5 come out as the second, the third, then the first.
		auto* largest = counts.GetHead();
		for (auto* node = largest->next; node != nullptr; node = node->next)
			if (node->element.Count > largest->element.Count)
				largest = node;
		// Copied out before its node is removed.
		out = largest->element;
		counts.RemoveNode(largest);
	}
}
