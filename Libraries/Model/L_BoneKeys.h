// The keys of one bone in one skeleton animation: ascending key times in phase units, and a
// position and a rotation per key when the animation moves or turns the bone. A bone without
// one kind keeps its bind position or the identity rotation for that kind.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_File;

class L_BoneKeys
{
public:
	// u32 key count, position and rotation presence bytes, then the times, the positions and
	// the rotations. The count is checked against what remains before anything is allocated.
	bool Read(L_File& file);
	// The smallest key block: a count and two presence bytes.
	static constexpr uint64_t MinimumFileBytes = 6;

	uint32_t GetKeyCount() const { return uint32_t(times.size()); }
	bool HasPositions() const { return !positions.empty(); }
	bool HasRotations() const { return !rotations.empty(); }

	std::vector<float> times;
	std::vector<L_Vector> positions; // one per key, or none
	std::vector<L_Quaternion> rotations; // one per key, or none
};
