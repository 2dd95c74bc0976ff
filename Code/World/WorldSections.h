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

// The form a section takes in a version. Current is the form of version 125; the others are
// the older forms, named by their section's letter (H header, T terrain and environment, P placed
// objects, E placed effects, S sounds, A passability, L lakes, G global light, Q point lights,
// R grass, D placed decals) and numbered from the oldest.
enum class WorldSectionForm : uint8_t
{
	Current,
	H0,
	H1,
	T0,
	T1,
	T2,
	T3,
	T4,
	T5,
	P0,
	P1,
	P2,
	P3,
	E0,
	E1,
	S0,
	S1,
	S2,
	A0,
	L0,
	L1,
	L2,
	G0,
	Q0,
	Q1,
	R0,
	D0
};

struct WorldLayoutEntry
{
	WorldSection section = WorldSection::Header;
	WorldSectionForm form = WorldSectionForm::Current;
};

// The sections of a version in file order, each with its form; count is 0 for a version outside
// 100 to 125.
struct WorldFileLayout
{
	const WorldLayoutEntry* entries = nullptr;
	uint32_t count = 0;
};
WorldFileLayout GetWorldFileLayout(uint32_t version);

const char* GetWorldSectionName(WorldSection section); // for messages: "placed objects"

// One section in the current form; false at the first failed write or a record that cannot be
// written (error then names why, else it stays null).
bool WriteWorldSection(L_File& file, World& world, WorldSection section, const char*& error);
// One section in the given form; false on a short read or bad contents (error as for the
// writer). Arrays allocated before a failure stay with the records read so far.
bool ReadWorldSection(L_File& file, World& world, WorldLayoutEntry entry, const char*& error);
