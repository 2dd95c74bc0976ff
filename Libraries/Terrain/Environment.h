// The grass field: blades on the visible terrain tiles near the eye wherever the tile table
// marks grass ('G' corners), one triangle each, bent by a spring driven by the wind. One field
// per program. Cells of blade state follow the tiles drawn: a tile keeps its blades' motion
// while it stays drawn and gives its cell back after one frame undrawn.
#pragma once

#include "GrassSettings.h"
#include "L_ResourcePool.h"
#include "L_Vector.h"

#include <cstdint>

class L_Terrain;
class L_UVAnimation;

class Environment
{
public:
	static constexpr uint32_t CellCount = 100;
	static constexpr uint32_t BladesPerCell = 1024;
	static constexpr uint32_t MaxVertices = 64000;
	static constexpr uint32_t MaxTilesPerFill = 100;
	static constexpr uint32_t FVF = 0x2D2; // position, normal, diffuse, specular, two sets of (u, v)
	static constexpr uint32_t Stride = 48;
	static constexpr uint32_t CornerMasks = 16;
	static constexpr uint32_t TableSide = 32; // blades per tile side at the greatest density
	static constexpr uint8_t GrassTileType = 'G';

	// Takes the world's grass settings and the texture layer whose texture details the blades,
	// over the world's terrain (not owned; null draws nothing). The density is held to 1..8.
	// Rebuilds the buffers, the material and the UV animation; false when a buffer or the
	// material cannot be made.
	static bool ApplyGrassSettings(L_Terrain* terrain, const GrassSettings& settings, uint32_t grassTerrainLayer);
	// After a world is made or opened: the grass clock starts now and every cell is free.
	static void Update();
	static void Update(uint32_t now);
	// The view's frame, after the terrain, with alpha testing on: wind and sun set first.
	static void RenderGrass();
	static void RenderGrass(uint32_t now);
	static void SetWind(const L_Vector& wind); // direction times strength
	static void SetSunDirection(const L_Vector& direction);
	// Gives back the buffers, material and UV animation and empties the lists (at exit).
	static void Kill();

	// What the settings made.
	static const GrassSettings& GetSettings();
	static uint32_t GetBladesPerTileSide(); // E
	static uint32_t GetBladesPerTile(); // b
	static uint32_t GetVertexCapacity(); // V
	static uint32_t GetTilesPerFill(); // T
	static float GetDensity(uint32_t mask, uint32_t u, uint32_t v);
	static uint32_t GetFreeCellCount();
	static uint32_t GetCurrentCellCount();
	static HLVERTEXBUFFER GetVertexBuffer();
	static HLINDEXBUFFER GetIndexBuffer();
	static HLMATERIAL GetMaterial();
	// The UV animation the blades play, acquired by the settings' number; null without one.
	static const L_UVAnimation* GetUVAnimation();
};
