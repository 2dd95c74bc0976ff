#include "ContentLevels.h"

#include "ContentBuilder.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "RdbWriter.h"
#include "WorldSections.h"

#include <algorithm>
#include <filesystem>

namespace
{
using WorldWriters::WorldDescription;

// The table a placement kind's type names a row of, and the section that stores it.
struct PlacementKind
{
	const char* kind;
	const char* table;
	WorldSection section;
};

constexpr PlacementKind PLACEMENT_KINDS[] = {{"marker", "WorldEditorMarkerTypes", WorldSection::Markers},
	{"unit", "Units", WorldSection::PlacedObjects}, {"building", "Buildings", WorldSection::PlacedObjects},
	{"object", "Objects", WorldSection::PlacedObjects}, {"decal", "Decals", WorldSection::PlacedDecals},
	{"sound", "SoundEvents", WorldSection::Sounds}};

// The object record's kinds, in the order of the kinds above from "unit".
constexpr uint32_t FIRST_OBJECT_KIND = 1;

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
	const rdbgen::RdbRow* row = FindRow(database, "TerrainSets", id);
	if (row == nullptr || row->values.empty())
		return RequireRow(database, "TerrainSets", id, error) && false;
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

L_Vector Ground(float x, float y)
{
	return L_Vector(x, y, 0.0f, 1.0f);
}

bool Place(const ContentPlacement& placement, uint32_t kindIndex, WorldDescription& world)
{
	switch (kindIndex)
	{
	case 0:
	{
		MarkerRecord marker;
		marker.MarkerType = placement.type;
		marker.Position = Ground(placement.x, placement.y);
		world.markers.push_back(marker);
		return true;
	}
	case 4:
	{
		PlacedDecalRecord decal;
		decal.TypeIndex = placement.type;
		decal.Position = Ground(placement.x, placement.y);
		decal.Scale = L_Vector(1.0f, 1.0f, 1.0f, 0.0f);
		decal.Opacity = 1.0f;
		world.decals.push_back(decal);
		return true;
	}
	case 5:
	{
		SoundRecord sound;
		sound.SoundIndex = int32_t(placement.type);
		sound.NodeCount = 1;
		world.sounds.push_back(sound);
		SoundNodeRecord node;
		node.Position = Ground(placement.x, placement.y);
		world.soundNodes.push_back(node);
		return true;
	}
	default:
	{
		WorldWriters::ObjectDescription object;
		object.block.Kind = kindIndex - FIRST_OBJECT_KIND;
		object.block.TypeIndex = placement.type;
		object.block.Position = Ground(placement.x, placement.y);
		object.block.Scale = L_Vector(1.0f, 1.0f, 1.0f, 0.0f);
		object.block.PlayerId = placement.player;
		world.objects.push_back(object);
		return true;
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
	world.mapName = level.name;
	world.mapDescription = level.description;
	world.mapWidth = world.mapDepth = uint16_t(level.size);
	world.terrain.columns = world.terrain.rows = level.size;
	world.terrain.amplitude = level.amplitude;
	world.terrain.tileSetNumber = int32_t(level.terrainSet);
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
		Place(placement, uint32_t(kind - PLACEMENT_KINDS), world);
		if (kind == PLACEMENT_KINDS && placement.type == 1)
			++startPoints; // "Start Point"
	}
	world.startPointCount = startPoints;
	for (const WorldWriters::LayerDescription& layer : world.layers)
		if (!RequireRow(database, "PathingCategories", layer.categoryIndex, error))
			return false;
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
		ok = LevelWorldDescription(level, description.database, world, problem);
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
