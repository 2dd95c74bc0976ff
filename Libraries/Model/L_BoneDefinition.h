// One bone of a skeleton: its name, the category bits the model instance reports to its users,
// its parent (always an earlier bone, or -1 for a root) and two words kept as stored.
#pragma once

#include "L_String.h"

#include <cstdint>

struct L_BoneDefinition
{
	L_String name;
	uint32_t flags = 0;
	int32_t parent = -1;
	uint32_t reserved[2] = {};
};
