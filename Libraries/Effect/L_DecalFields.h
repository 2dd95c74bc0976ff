// The plain data of a decal, each field at its reset value: what L_Decal::Reset restores after
// giving back the material and textures it holds. Owners read and write these fields directly
// (terrain, colours, priority, sort key, angle, flags, callbacks, the fade-out start).
#pragma once

#include "L_Box.h"
#include "L_Color.h"
#include "L_ResourcePool.h"
#include "L_Rotation2D.h"
#include "L_Vector.h"

#include <cstdint>

class L_Decal;
class L_Terrain;
class L_VertexFormat;

// Writes the texture coordinates of one stage of a decal vertex; column and row are the
// terrain vertex under it. User values are pointer-sized so that owners can pass an object.
using L_DecalTexCoordGenerator = void (*)(L_Decal* decal, float column, float row, uint32_t stage,
	const L_VertexFormat& format, void* vertex, uintptr_t userValue);
using L_DecalDrawCallback = void (*)(L_Decal* decal, uintptr_t userValue);
using L_DecalColorCallback = L_Color (*)(L_Decal* decal, uint32_t column, uint32_t row, uintptr_t userValue);

struct L_DecalFields
{
	static constexpr uint32_t StageCount = 16;
	static constexpr uint32_t GeneratorCount = 8;
	static constexpr uint32_t FadeOutNotStarted = 0xFFFFFFFFu; // no fade-out and no expiry

	// Appearance. The own material is the owner's; the library material and the owned stage
	// textures are uses the decal holds and gives back.
	HLMATERIAL ownMaterial = nullptr;
	HLMATERIAL libraryMaterial = nullptr;
	HLTEXTURE stageTextures[StageCount] = {};
	uint8_t stageOwned[StageCount] = {};
	L_DecalTexCoordGenerator generators[GeneratorCount] = {};
	L_DecalDrawCallback drawCallback = nullptr;
	L_DecalColorCallback diffuseCallback = nullptr;
	L_DecalColorCallback specularCallback = nullptr;
	uintptr_t generatorUserValues[GeneratorCount] = {};
	uintptr_t drawUserValue = 0;
	uintptr_t diffuseUserValue = 0;
	uintptr_t specularUserValue = 0;

	// Placement. The bounds hold the half extents in min and the centre in max; position.z is
	// set by the bounds computation.
	L_Box bounds{ZeroBox()};
	L_Vector scale{1.0f, 1.0f, 1.0f, 1.0f};
	L_Vector previousScale{0.0f, 0.0f, 0.0f, 0.0f};
	L_Vector position{0.0f, 0.0f, 0.0f, 0.0f};
	L_Vector previousPosition{0.0f, 0.0f, 0.0f, 0.0f};
	float angle = 0.0f; // radians about the vertical axis
	float previousAngle = 0.0f;
	L_Terrain* terrain = nullptr; // must be set before the decal is updated
	L_Rotation2D rotation;

	// Time line: every time is in milliseconds from the time base.
	float currentAlpha = 0.0f;
	float targetAlpha = 0.0f;
	float currentWidth = 0.0f, currentHeight = 0.0f;
	float previousWidth = 0.0f, previousHeight = 0.0f;
	float startWidth = 0.0f, startHeight = 0.0f;
	float endWidth = 0.0f, endHeight = 0.0f;
	uint32_t timeBase = 0;
	uint32_t fadeInDelay = 0, fadeInTime = 0;
	uint32_t fadeOutStart = FadeOutNotStarted;
	uint32_t fadeOutTime = 0;
	uint32_t resizeDelay = 0, resizeTime = 0;

	// Drawing.
	L_Color diffuseColor = L_Color::White;
	L_Color specularColor = L_Color::White;
	int32_t sortKey = 0; // order inside one flush of the draw batch
	int32_t priority = 0; // below the pool's minimum: not drawn
	uint8_t alwaysDraw = 1; // no frustum test and no bounds
	uint8_t spare = 0; // stored, no effect
	uint8_t expired = 0; // the pool takes the decal back
	uint8_t startPending = 0; // the next update starts the fade-out
	uint8_t blendsTerrainDiffuse = 1;
	uint8_t blendsTerrainSpecular = 1;
	uint8_t canBeOnWater = 0; // 0: hidden while the centre lies over a lake
	uint8_t drawnOnWaterSurface = 0; // vertices over a lake are raised to the surface
	uint8_t mature = 0;
	uint8_t noHeightTest = 0; // stored, no effect
	uint8_t dirty = 1; // the cell window must be recomputed
	uint8_t visible = 1;

	// The cell window the mesh covers, clamped to the terrain, and the cells cut off on the
	// low-column and high-row sides.
	int32_t firstColumn = -1, firstRow = -1;
	int32_t clippedLeftColumns = 0, clippedTopRows = 0;
	int32_t columnCount = 0, rowCount = 0;
	// The part of it inside the terrain's visible cells, set when the mesh is built.
	int32_t drawnFirstColumn = -1, drawnFirstRow = -1;
	int32_t drawnTextureColumnOffset = 0, drawnTextureRowOffset = 0;
	int32_t drawnColumnCount = 0, drawnRowCount = 0;
	// Texture span of the whole window, the centre's offset from the window's centre and the
	// span of one cell, all in texture units.
	float spanU = 0.0f, spanV = 0.0f;
	float offsetU = 0.0f, offsetV = 0.0f;
	float stepU = 0.0f, stepV = 0.0f;
	float halfHeight = 0.0f;

	uint8_t active = 1; // 0: the time line does nothing
	uint8_t shown = 1; // 0: never drawn
	uint8_t marked = 0; // draw this frame
	uint8_t additive = 0; // added to the frame instead of blended

private:
	static L_Box ZeroBox()
	{
		L_Box box;
		box.min = box.max = L_Vector(0.0f, 0.0f, 0.0f, 0.0f);
		return box;
	}
};
