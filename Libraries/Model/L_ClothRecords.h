// The plain records of a cloth: its particles, the grid nodes that hold them, the springs
// between nodes, the pins that hold nodes to a model, and the parameter block as a cloth file
// stores it.
#pragma once

#include "L_Vector.h"

#include <cstddef>
#include <cstdint>

struct L_ClothParticle
{
	L_Vector position;
	L_Vector velocity;
	L_Vector acceleration;
	float weight = 1.0f; // scales gravity and the self-collision response
};

struct L_ClothNode
{
	L_Vector normal{0.0f, 0.0f, 0.0f};
	L_ClothParticle particle;
	uint16_t gridIndex = 0;
	bool dynamic = false; // only dynamic nodes get gravity, damping, wind and normals
	uint32_t value = 0; // read from the file and kept
	L_ClothNode* left = nullptr; // neighbours in the grid, null at its edges
	L_ClothNode* right = nullptr;
	L_ClothNode* up = nullptr;
	L_ClothNode* down = nullptr;
};

struct L_ClothSpring
{
	int32_t kind = 0; // 0 and 3 always act; 2 from level 2, 1 from level 3
	uint32_t nodeA = 0, nodeB = 0; // indices into the cloth's nodes, row-major
	float restLength = 0.0f;
	float stiffness = 0.0f;
	float damping = 0.0f;
	bool active = true;
};

// The pinned node is R(stored index), R the column-major to row-major map of the grid.
struct L_ClothPin
{
	uint32_t index = 0;
	uint32_t value = 0;
};

// The 112-byte block as stored, little-endian, with its defaults.
struct L_ClothParameters
{
	uint8_t selfCollision = 0;
	uint8_t collideWithBodies = 1;
	uint8_t addSystemWind = 1;
	uint8_t addOwnWind = 0;
	uint8_t reserved0[12] = {};
	L_Vector ownWind{0.0f, 0.0f, 0.0f, 1.0f};
	uint32_t keptWords[2] = {};
	uint8_t reserved1[8] = {};
	uint8_t keptByte = 0;
	uint8_t reserved2[3] = {};
	uint32_t keptWord = 0;
	uint8_t reserved3[8] = {};
	L_Vector gravity{0.0f, 0.0f, -0.2f, 1.0f};
	float velocityDamping = 0.02f;
	uint8_t windOn = 1;
	uint8_t reserved4[3] = {};
	float windStrength = 1.0f;
	float selfCollisionRadius = 1.0f;
	uint16_t width = 9;
	uint16_t height = 9;
	int16_t largestSubStep = 100; // milliseconds
	uint8_t reserved5[10] = {};
};
static_assert(sizeof(L_ClothParameters) == 112 && offsetof(L_ClothParameters, ownWind) == 16 &&
		offsetof(L_ClothParameters, keptByte) == 48 && offsetof(L_ClothParameters, gravity) == 64 &&
		offsetof(L_ClothParameters, windOn) == 84 && offsetof(L_ClothParameters, width) == 96 &&
		offsetof(L_ClothParameters, largestSubStep) == 100,
	"the parameter block is read and written in its file form");

// R(i) = i / H + (i mod H) x W: a column-major grid index as a row-major one, in full width
// so that no stored index wraps into range. A grid of no height has no index in range.
inline uint64_t ClothRowMajorIndex(uint64_t index, uint32_t width, uint32_t height)
{
	return height == 0 ? UINT64_MAX : index / height + (index % height) * width;
}
