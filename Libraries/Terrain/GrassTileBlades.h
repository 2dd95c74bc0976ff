// A grass tile's blades in one frame: each blade moved one step, lit and written as one
// triangle, the blades that do not grow skipped. Eight blades go through together where the
// processor allows; every byte written is what the one-blade form writes.
#pragma once

#include "GrassBlade.h"
#include "L_Vector.h"

#include <cstdint>

constexpr uint32_t GrassMaxBlades = 1024; // a tile's blades at the greatest density
constexpr uint32_t GrassTableSide = 32; // blades along a tile's side at the greatest density

// One vertex as the grass buffer holds it: position, normal, diffuse, specular, two (u, v).
struct GrassBladeVertex
{
	float x, y, z;
	float nx, ny, nz;
	uint32_t diffuse, specular;
	float u0, v0, u1, v1;
};

// What each blade takes from the ground under it and from the settings, the same every frame
// until one of them changes. One array per value, so that neighbouring blades load together.
struct GrassBladeSeats
{
	alignas(16) float x[GrassMaxBlades]; // where it stands, jittered from its place in the tile
	alignas(16) float y[GrassMaxBlades];
	alignas(16) float ground[GrassMaxBlades];
	alignas(16) float lift[GrassMaxBlades]; // what its height takes from the vertex alpha and its own variation
	alignas(16) float windSine[GrassMaxBlades]; // GrassWindSine where it stands
	alignas(16) float detailU[GrassMaxBlades];
	alignas(16) float detailV[GrassMaxBlades];
	alignas(16) uint32_t colour[GrassMaxBlades]; // the ground's colour half-way to the tint
	alignas(16) uint32_t standing[GrassMaxBlades]; // all ones where the ground is opaque enough to grow on, else 0
};

// Each blade's tip offset from upright and its velocity, x, y and z apart.
struct GrassBladeMotion
{
	alignas(16) float offset[3][GrassMaxBlades];
	alignas(16) float velocity[3][GrassMaxBlades];
};

// Each blade's three (u, v) of the UV animation this frame, the same for blade j of every tile.
struct GrassBladeCorners
{
	alignas(16) float u[3][GrassMaxBlades];
	alignas(16) float v[3][GrassMaxBlades];
};

// What a tile's blades read this frame. Blade j stands at u = j mod E, v = j / E; E is a
// multiple of 4 and blades a multiple of E.
struct GrassTileFrame
{
	// The frame's.
	GrassBladeForces forces;
	int32_t dt = 0;
	L_Vector sun{1.0f, 0.0f, 0.0f}; // the sun's side, turned into the blades' frame
	L_Vector width{0.0f, 0.0f, 0.0f}; // half a blade's base across the view
	const GrassBladeCorners* corners = nullptr;
	const float* fractions = nullptr; // u / E for the corner fades
	// The tile's.
	const float (*density)[GrassTableSide] = nullptr; // [v][u]: the tile's corner mask's table
	float fades[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // at the corners: low x low y, high x low y, low x high y, high x high y
	bool partly = false; // some corner fades below 1
	L_Vector lean{0.0f, 0.0f, 0.0f}; // half way from the tile's normal to straight up
	uint32_t E = 0, blades = 0;
	const GrassBladeSeats* seats = nullptr;
	GrassBladeMotion* motion = nullptr;
};

// Moves, lights and writes the tile's growing blades as triangles n, n + 1, ... (vertices
// 3 n on, indices likewise), stopping before a triangle past capacity; the blades after that
// one are not moved. Returns the next triangle.
uint32_t WriteGrassTileBlades(const GrassTileFrame& tile, GrassBladeVertex* vertices, uint16_t* indices, uint32_t n, uint32_t capacity);
