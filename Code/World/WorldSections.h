// The sections of a world file and the versions that store them. Each section is described
// once, field by field, and that description both writes and reads it. A version's layout is
// the list of its sections in file order; the loader walks it, so reading another version means
// giving that version its layout and its section forms.
#pragma once

#include <cstdint>

class L_File;
class World;

enum class WorldSection : uint8_t
{
	Header,
	Markers,
	TerrainAndEnvironment,
	StringTable,
	Players,
	PlacedObjects,
	PlacedEffects,
	Sounds,
	Passability,
	Lakes,
	CameraWaypoints,
	CameraPaths,
	CameraHeightGrid,
	GlobalLight,
	PointLights,
	Grass,
	CameraPlanes,
	PlacedDecals,
	CameraBoundaries,
	Sky
};

constexpr uint32_t WorldFileVersion = 125; // the version written
constexpr uint32_t OldestWorldFileVersion = 100; // files older than this were never made
constexpr uint32_t WorldHeaderSubVersion = 102; // written after the version; readers drop it

// The sections of a version in file order. count is 0 for a version outside 100 to 125, and for
// a version this loader cannot read yet.
struct WorldFileLayout
{
	const WorldSection* sections = nullptr;
	uint32_t count = 0;
};
WorldFileLayout GetWorldFileLayout(uint32_t version);

const char* GetWorldSectionName(WorldSection section); // for messages: "placed objects"

// One section of the current version; false at the first failed write or a record that cannot
// be written (error then names why, else it stays null).
bool WriteWorldSection(L_File& file, World& world, WorldSection section, const char*& error);
// One section in the form of the given version; false on a short read or bad contents (error
// as for the writer). Arrays allocated before a failure stay with the records read so far.
bool ReadWorldSection(L_File& file, World& world, WorldSection section, uint32_t version, const char*& error);
