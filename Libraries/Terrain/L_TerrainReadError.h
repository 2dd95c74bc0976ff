// The reason the last terrain record reader failed on a record it does not know, for the world
// loader's message. A record of an unknown version fails its reader; it never ends the program,
// since the file comes from a user.
#pragma once

// The text of the last refusal, "" when none since the last clear.
const char* GetTerrainReadError();
void SetTerrainReadError(const char* message);
void ClearTerrainReadError();

// The texts the readers give.
constexpr const char* TerrainLoadVersionError = "Invalid file version in L_Terrain::Load()";
constexpr const char* TerrainCoordinateSetVersionError = "Invalid version in L_TerrainTextureCoordinateSet::ReadFromFile";
constexpr const char* TerrainValueGridVersionError = "Invalid file version in Terrain Load";

#include "L_File.h"

#include <cstdint>

// True when the file still holds count items of size bytes: every reader asks before it
// allocates for a count that came from the file.
inline bool TerrainFileHolds(L_File& file, uint64_t count, uint64_t size)
{
	uint64_t remaining = 0;
	if (!file.GetRemaining(remaining))
		return false;
	return size == 0 || count <= remaining / size;
}

// The same for a x b x c items; a product that overflows never fits.
inline bool TerrainFileHoldsItems(L_File& file, uint64_t a, uint64_t b, uint64_t c, uint64_t size)
{
	uint64_t count = 0;
	if (__builtin_mul_overflow(a, b, &count) || __builtin_mul_overflow(count, c, &count))
		return false;
	return TerrainFileHolds(file, count, size);
}

// Refuses a record of an unknown version: the message is kept for the caller; false.
inline bool RefuseTerrainRecord(const char* message)
{
	SetTerrainReadError(message);
	return false;
}

inline bool ReadTerrainByte(L_File& file, uint8_t& value)
{
	return file.Read(&value, 1, 1);
}
