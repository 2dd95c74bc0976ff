// The camera height grid a saved world carries: the floor the game keeps its camera above, at
// half the terrain's vertex resolution. The floor starts as the terrain, is set to a fixed
// height over each camera plane and raised above the top of every object whose type alters the
// camera path; it is then averaged over a wide window and halved. The computation takes plain
// inputs so that tests can feed it any terrain; the document supplies the real ones.
#pragma once

#include "CCameraPlane.h"
#include "L_OrientedBox.h"
#include "L_ValueList.h"

#include <cstdint>
#include <span>
#include <vector>

// The terrain as the grid sees it: its vertex heights, row by row (vertex (c, r) at
// (r x columns + c) x stride), so that they can be read in place from larger vertex records.
struct CameraGridTerrain
{
	uint32_t columns = 0; // vertices across
	uint32_t rows = 0; // vertices down
	const float* heights = nullptr;
	size_t stride = 1; // floats from one vertex's height to the next
};

// The floor where nothing raises it: below any terrain, so the terrain height wins there.
constexpr float CameraFloorLowest = -5000.0f;
// Each smoothed vertex is the mean of the (2 x 8 + 1)^2 vertices around it that lie on the grid.
constexpr int32_t CameraSmoothingReach = 8;

// The smoothed floor, columns x rows values row by row. Each plane's rectangle is clamped into
// the grid first and stays clamped in the plane. Plane corners and box footprints are read in
// world units, truncated to whole vertices.
void ComputeSmoothedCameraFloor(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& smoothed);

// The halved grid of a smoothed floor: (columns / 2 + 1) x (rows / 2 + 1) values row by row,
// value (i, j) the mean of the smoothed values of columns 2i - 1 to 2i + 1 and rows 2j - 1 to
// 2j + 1 that lie on the grid.
void HalveCameraFloor(const std::vector<float>& smoothed, uint32_t columns, uint32_t rows, std::vector<float>& grid);

// The number of values of the halved grid; 0 for a terrain of 2 vertices or fewer along either
// axis, which has no grid to halve.
size_t CameraHeightGridSize(uint32_t columns, uint32_t rows);

// Both steps, a few rows at a time, so that neither the floor nor the smoothed floor is ever
// held whole. Without a grid to halve, or when grid is not CameraHeightGridSize long: false,
// grid untouched (the planes are clamped all the same).
bool ComputeCameraHeightGrid(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::span<float> grid);
// The same into a vector, sized to fit; untouched when there is no grid.
bool ComputeCameraHeightGrid(const CameraGridTerrain& terrain, L_ValueList<CCameraPlane>& planes,
	const std::vector<L_OrientedBox>& raisers, std::vector<float>& grid);
