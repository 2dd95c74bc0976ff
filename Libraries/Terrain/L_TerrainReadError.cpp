/*
 * Keeps a pointer to the last message, not a copy; null becomes an empty text.
 */
#include "L_TerrainReadError.h"

namespace
{
const char* g_terrainReadError = "";
}

const char* GetTerrainReadError()
{
	return g_terrainReadError;
}

void SetTerrainReadError(const char* message)
{
	g_terrainReadError = message != nullptr ? message : "";
}

void ClearTerrainReadError()
{
	g_terrainReadError = "";
}
