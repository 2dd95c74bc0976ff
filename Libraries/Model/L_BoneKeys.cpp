/*
 * Reads one bone's keys from a file, replacing whatever the object held; a false return can leave
 * it partly filled.
 */
#include "L_BoneKeys.h"

#include "L_File.h"

static_assert(sizeof(L_Vector) == 16 && sizeof(L_Quaternion) == 16, "keys are read in their file form");

bool L_BoneKeys::Read(L_File& file)
{
	*this = L_BoneKeys();
	uint32_t count = 0;
	uint8_t hasPositions = 0, hasRotations = 0;
	if (!file.ReadU32(count) || !file.Read(&hasPositions, 1, 1) || !file.Read(&hasRotations, 1, 1))
		return false;
	if (count == 0)
		return true;
	// A key takes at least 4 bytes, and 36 with both kinds, so 10 such keys need 360. The 64-bit
	// product cannot wrap.
	const uint64_t bytesPerKey = 4 + (hasPositions != 0 ? 16 : 0) + (hasRotations != 0 ? 16 : 0);
	uint64_t remaining = 0;
	if (!file.GetRemaining(remaining) || uint64_t(count) * bytesPerKey > remaining)
		return false;
	times.resize(count);
	if (!file.Read(times.data(), sizeof(float), count))
		return false;
	if (hasPositions != 0)
	{
		positions.resize(count);
		if (!file.Read(positions.data(), sizeof(L_Vector), count))
			return false;
	}
	if (hasRotations != 0)
	{
		rotations.resize(count);
		if (!file.Read(rotations.data(), sizeof(L_Quaternion), count))
			return false;
	}
	return true;
}
