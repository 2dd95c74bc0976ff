#include "ContentLevels.h"

#include "ContentBuilder.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "RdbWriter.h"
#include "WorldSections.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

namespace
{
using WorldWriters::WorldDescription;

// The record a placement becomes.
enum class PlacedRecord
{
	Marker,
	Object,
	Decal,
	Sound
};

// The table a placement kind's type names a row of, the section that stores it, and its record
// (with the object record's kind for units, buildings and objects).
struct PlacementKind
{
	const char* kind;
	const char* table;
	WorldSection section;
	PlacedRecord record;
	uint32_t objectKind;
};

constexpr PlacementKind PLACEMENT_KINDS[] = {
	{"marker", "WorldEditorMarkerTypes", WorldSection::Markers, PlacedRecord::Marker, 0},
	{"unit", "Units", WorldSection::PlacedObjects, PlacedRecord::Object, 0},
	{"building", "Buildings", WorldSection::PlacedObjects, PlacedRecord::Object, 1},
	{"object", "Objects", WorldSection::PlacedObjects, PlacedRecord::Object, 2},
	{"decal", "Decals", WorldSection::PlacedDecals, PlacedRecord::Decal, 0},
	{"sound", "SoundEvents", WorldSection::Sounds, PlacedRecord::Sound, 0}};

// The "WorldEditorMarkerTypes" row of the start points the header counts.
constexpr uint32_t START_POINT_MARKER = 1;
// The terrain writer's extents.
constexpr uint32_t MAX_LEVEL_SIZE = 1024;

const rdbgen::RdbRow* FindRow(const rdbgen::RdbDatabase& database, const char* table, uint32_t id)
{
	std::u16string name;
	rdbgen::Utf8ToUtf16(table, name);
	for (const rdbgen::RdbTable& candidate : database.tables)
		if (candidate.typeName == name)
			for (const rdbgen::RdbRow& row : candidate.rows)
				if (row.id == id)
					return &row;
	return nullptr;
}

bool RequireRow(const rdbgen::RdbDatabase& database, const char* table, uint32_t id, std::string& error)
{
	if (FindRow(database, table, id) != nullptr)
		return true;
	error = "\"" + std::string(table) + "\" has no row " + std::to_string(id);
	return false;
}

// A terrain set's name as the terrain looks it up: its file name without the extension.
bool TerrainSetName(const rdbgen::RdbDatabase& database, uint32_t id, std::string& name, std::string& error)
{
	if (!RequireRow(database, "TerrainSets", id, error))
		return false;
	const rdbgen::RdbRow* row = FindRow(database, "TerrainSets", id);
	if (row->values.empty() || row->values[0].text.empty())
	{
		error = "\"TerrainSets\" row " + std::to_string(id) + " names no file";
		return false;
	}
	std::string file;
	for (char16_t c : row->values[0].text)
		file += char(c);
	name = file.substr(0, file.rfind('.'));
	return true;
}

bool VersionStores(uint32_t version, WorldSection section)
{
	const WorldFileLayout layout = GetWorldFileLayout(version);
	for (uint32_t i = 0; i < layout.count; ++i)
		if (layout.entries[i].section == section)
			return true;
	return false;
}

// A number the level names needs its section in the level's version, and its row.
bool RequireStoredRow(const rdbgen::RdbDatabase& database, uint32_t version, WorldSection section, const char* table,
	uint32_t id, std::string& error)
{
	if (!VersionStores(version, section))
	{
		error = "version " + std::to_string(version) + " stores no " + GetWorldSectionName(section);
		return false;
	}
	return RequireRow(database, table, id, error);
}

void Place(const ContentPlacement& placement, const PlacementKind& kind, WorldDescription& world)
{
	const L_Vector ground(placement.x, placement.y, 0.0f, 1.0f);
	const L_Vector unitScale(1.0f, 1.0f, 1.0f, 0.0f);
	switch (kind.record)
	{
	case PlacedRecord::Marker:
	{
		MarkerRecord marker;
		marker.MarkerType = placement.type;
		marker.Position = ground;
		world.markers.push_back(marker);
		break;
	}
	case PlacedRecord::Object:
	{
		WorldWriters::ObjectDescription object;
		object.block.Kind = kind.objectKind;
		object.block.TypeIndex = placement.type;
		object.block.Position = ground;
		object.block.Scale = unitScale;
		object.block.PlayerId = placement.player;
		world.objects.push_back(object);
		break;
	}
	case PlacedRecord::Decal:
	{
		PlacedDecalRecord decal;
		decal.TypeIndex = placement.type;
		decal.Position = ground;
		decal.Scale = unitScale;
		decal.Opacity = 1.0f;
		world.decals.push_back(decal);
		break;
	}
	case PlacedRecord::Sound:
	{
		SoundRecord sound;
		sound.SoundIndex = int32_t(placement.type);
		sound.NodeCount = 1;
		world.sounds.push_back(sound);
		SoundNodeRecord node;
		node.Position = ground;
		world.soundNodes.push_back(node);
		break;
	}
	}
}
}

bool LevelWorldDescription(const ContentLevel& level, const rdbgen::RdbDatabase& database, WorldDescription& world,
	std::string& error)
{
	world = WorldWriters::SampleWorldDescription();
	if (GetWorldFileLayout(level.version).count == 0)
	{
		error = "no world file version " + std::to_string(level.version);
		return false;
	}
	if (level.size == 0 || level.size > MAX_LEVEL_SIZE)
	{
		error = "the size must be 1 to " + std::to_string(MAX_LEVEL_SIZE);
		return false;
	}
	world.mapName = level.name;
	world.mapDescription = level.description;
	world.mapWidth = world.mapDepth = uint16_t(level.size);
	world.terrain.columns = world.terrain.rows = level.size;
	world.terrain.amplitude = level.amplitude;
	world.terrain.tileSetNumber = int32_t(level.terrainSet);
	// The water translucency as the editor's New leaves it, so that water painted on a level
	// shows.
	world.terrain.waterTranslucency = 127;
	if (!TerrainSetName(database, level.terrainSet, world.terrain.tileSetName, error) ||
		!RequireRow(database, "Precipitation", level.precipitation, error) || !RequireRow(database, "Wind", level.wind, error) ||
		(level.sky >= 0 && !RequireStoredRow(database, level.version, WorldSection::Sky, "SkyBoxes", uint32_t(level.sky), error)) ||
		(level.grass >= 0 && !RequireStoredRow(database, level.version, WorldSection::Grass, "GrassUVAs", uint32_t(level.grass), error)))
		return false;
	world.precipitationType = level.precipitation;
	world.windType = level.wind;
	world.useSkyBox = 1;
	world.skyIndex = uint32_t(std::max(level.sky, 0));
	if (level.grass >= 0)
		world.grassUvAnimation = uint32_t(level.grass);
	// The camera height grid follows the terrain's size.
	const uint32_t grid = ((level.size + 1) / 2 + 1) * ((level.size + 1) / 2 + 1);
	world.cameraHeightGrid.assign(grid, 0.0f);
	for (uint32_t i = 0; i < grid; ++i)
		world.cameraHeightGrid[i] = float(i % 7) * 0.5f;
	// The sample's lakes animate through tables the content leaves empty, and no effect exists
	// to place: those stay out.
	for (WorldWriters::LakeDescription& lake : world.lakes)
		lake.values.SurfaceTextureAnimation = lake.values.BumpMapAnimation = -1;
	for (const ContentPond& pond : level.ponds)
	{
		const auto lake = std::find_if(world.lakes.begin(), world.lakes.end(), [&](const WorldWriters::LakeDescription& l)
			{ return l.values.LakeId == pond.lake; });
		if (lake == world.lakes.end() || pond.x > level.size || pond.y > level.size)
		{
			error = "a pond names no lake of the sample (" + std::to_string(pond.lake) + ") or lies off the terrain";
			return false;
		}
		TerrainWriters::TerrainPond hollow;
		hollow.column = pond.x;
		hollow.row = pond.y;
		hollow.radius = pond.radius;
		hollow.depth = pond.depth;
		hollow.lakeId = uint16_t(pond.lake);
		hollow.waterLevel = lake->values.WaterLevel;
		world.terrain.ponds.push_back(hollow);
	}
	world.effects.clear();
	world.markers.clear();
	world.objects.clear();
	world.decals.clear();
	world.sounds.clear();
	world.soundNodes.clear();
	uint32_t startPoints = 0;
	for (const ContentPlacement& placement : level.placements)
	{
		const auto* kind = std::find_if(std::begin(PLACEMENT_KINDS), std::end(PLACEMENT_KINDS), [&](const PlacementKind& k)
			{ return placement.kind == k.kind; });
		if (kind == std::end(PLACEMENT_KINDS))
		{
			error = "no placement kind \"" + placement.kind + "\"";
			return false;
		}
		if (!RequireStoredRow(database, level.version, kind->section, kind->table, placement.type, error))
			return false;
		Place(placement, *kind, world);
		if (kind->record == PlacedRecord::Marker && placement.type == START_POINT_MARKER)
			++startPoints;
	}
	world.startPointCount = startPoints;
	for (const WorldWriters::LayerDescription& layer : world.layers)
		if (!RequireRow(database, "PathingCategories", layer.categoryIndex, error))
			return false;
	return true;
}

bool LevelTiles(const ContentLevel& level, const ContentDescription& description, WorldDescription& world, std::string& error)
{
	const ContentArchive* sets = description.FindArchive("TerrainSets");
	const ContentArchive* textures = description.FindArchive("Textures");
	const std::string setFile = world.terrain.tileSetName + ".ter";
	const ContentEntry* set = nullptr;
	if (sets != nullptr)
		for (const ContentEntry& entry : sets->entries)
			if (entry.name == setFile)
				set = &entry;
	const std::string letters = set != nullptr ? set->Text("letters", "") : std::string();
	if (textures == nullptr || letters.empty() || (level.band >= 0 && letters.size() < 2))
	{
		error = "the terrain set " + setFile + " is not described with its letters";
		return false;
	}
	const std::string setName = world.terrain.tileSetName;
	std::map<uint32_t, int32_t> byKey;
	for (const ContentEntry& entry : textures->entries)
	{
		// "<set>_<four letters>_00.dds"
		const std::string prefix = setName + "_";
		if (entry.name.size() == prefix.size() + 11 && entry.name.compare(0, prefix.size(), prefix) == 0 &&
			entry.name.compare(prefix.size() + 4, 7, "_00.dds") == 0)
		{
			uint32_t key = 0;
			for (size_t k = 0; k < 4; ++k)
				key = key << 8 | uint8_t(entry.name[prefix.size() + k]);
			byKey[key] = int32_t(entry.number);
		}
	}
	const uint8_t base = uint8_t(letters[0]);
	const uint8_t banded = letters.size() > 1 ? uint8_t(letters[1]) : base;
	const int32_t band = level.band;
	constexpr int32_t BandHeight = 8;
	world.terrain.cornerLetter = [=](uint32_t, uint32_t row)
	{ return band >= 0 && int32_t(row) >= band && int32_t(row) <= band + BandHeight ? banded : base; };
	world.terrain.tileTexture = [byKey](uint32_t key)
	{
		auto found = byKey.find(key);
		return found != byKey.end() ? found->second : -1;
	};
	return true;
}

bool WriteContentLevels(const ContentDescription& description, const std::string& folder, std::string& error)
{
	if (description.levels.empty())
		return true;
	if (L_Rasterizer::IsReady())
	{
		error = "The levels are written on a rasterizer of their own; one is running already.";
		return false;
	}
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	bool ok = L_Rasterizer::Init(settings, &window) && L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr);
	if (!ok)
		error = "The headless rasterizer for the levels did not start.";
	for (size_t i = 0; ok && i < description.levels.size(); ++i)
	{
		const ContentLevel& level = description.levels[i];
		WorldDescription world;
		std::vector<uint8_t> bytes;
		std::string problem;
		ok = LevelWorldDescription(level, description.database, world, problem) &&
			LevelTiles(level, description, world, problem);
		if (ok && !WorldWriters::WriteWorldFile(world, level.version, bytes))
		{
			ok = false;
			problem = "the world writer failed (version " + std::to_string(level.version) + ")";
		}
		if (!ok)
			error = level.file + ": " + problem + ".";
		else
			ok = WriteTreeFile(folder, level.file, bytes, error);
	}
	L_LakeManager::Kill();
	L_Rasterizer::Kill();
	return ok;
}
