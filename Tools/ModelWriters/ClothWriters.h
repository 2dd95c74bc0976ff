// Writers of cloth files (versions 100 to 103, with material records 100, 101 and 102 as the
// version asks) and of rigid-body records, and the banner: a hanging grid of W x H particles
// with springs of the four kinds, pinned along its top row. Descriptions hold the data as the
// file stores it: node, spring and pin indices in the numbering of the version.
#pragma once

#include "L_ClothRecords.h"

#include <cstdint>
#include <vector>

class L_RigidBodyShape;

namespace ModelWriters
{
using Bytes = std::vector<uint8_t>;

struct ClothNodeDescription
{
	uint16_t gridIndex = 0;
	L_Vector position{0.0f, 0.0f, 0.0f};
	L_Vector velocity{0.0f, 0.0f, 0.0f};
	L_Vector acceleration{0.0f, 0.0f, 0.0f};
	L_Vector normal{0.0f, 0.0f, 0.0f};
	float weight = 1.0f;
	uint8_t dynamic = 1;
	uint32_t value = 0;
	uint16_t neighbours[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}; // left, right, up, down (100, 101)
	uint32_t dropped = 0; // in their place (102, 103)
};

struct ClothSpringDescription
{
	uint32_t kind = 0;
	uint16_t a = 0, b = 0;
	float restLength = 0.0f, stiffness = 0.0f, damping = 0.0f;
};

struct ClothDescription
{
	uint32_t indexCount = 0;
	uint32_t headerValue = 0;
	uint8_t headerByte = 0;
	std::vector<ClothNodeDescription> nodes;
	std::vector<ClothSpringDescription> springs;
	L_ClothParameters parameters;
	std::vector<L_ClothPin> pins;
	int32_t uvAnimations[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // record 100 keeps stage 0's
	uint32_t droppedWord = 0; // record 100
	uint32_t materialNumber = 0; // record 102
};

Bytes WriteCloth(const ClothDescription& cloth, uint32_t version);

// The inverse of R: the column-major index a version 102 or 103 file stores for a row-major
// node.
uint32_t ClothColumnMajorIndex(uint32_t node, uint32_t width, uint32_t height);

// A banner of width x height nodes spacing apart, hanging in the x-z plane from its pinned top
// row (row 0, at z = 0), its numbering made for the version so that it loads as the same cloth
// from every version. Springs: kind 0 to the right and below, 1 on both diagonals, 2 two to the
// right and two below, 3 two along both diagonals.
ClothDescription BannerCloth(uint16_t width, uint16_t height, uint32_t version, float spacing = 1.0f);

// A rigid-body record as the production writer writes it.
Bytes WriteRigidBodyShape(const L_RigidBodyShape& shape);
}
