// Constant values read across the engine, the world and the editor: the global light's default
// colour, the game camera's field of view, the folders a world file is looked for in, the
// texture file extensions and the cloth system's sample directions. The named colours are
// static members of L_Color. Values that are texts are function-local statics, built on first
// use, since globals must not depend on the order of file-scope constructors.
#pragma once

#include "L_Color.h"
#include "L_FixedString.h"
#include "L_Vector.h"

// Red 1, green 1, blue 0.83529, rounded to nearest (truncation would give 0xFFFFFFD4).
inline constexpr L_Color DefaultGlobalLightColor{0xFFFFFFD5u};
constexpr float DefaultGlobalLightIntensity = 0.3f;

constexpr float GameCameraFieldOfView = 0.7853982f; // pi/4
constexpr float SliderRimRightAngle = 1.5707964f; // pi/2: the slider knob's rim is lit an octant at a time
constexpr float EnvironmentHalfFactor = 0.5f;

// A relative world file name is tried under LevelFolder first, then MultiplayerLevelFolder.
const L_FixedString<7>& LevelFolder();
const L_FixedString<31>& MultiplayerLevelFolder();

// Texture file extensions, in the order the loaders try them.
const L_FixedString<3>& TextureExtensionTga();
const L_FixedString<3>& TextureExtensionDds();

// The six axis directions, then the eight cube diagonals.
constexpr int ClothSampleDirectionCount = 14;
inline constexpr L_Vector ClothSampleDirections[ClothSampleDirectionCount] = {
	{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1},
	{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
