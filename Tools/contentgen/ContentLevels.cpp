#include "ContentLevels.h"

#include "ContentBuilder.h"
#include "L_File.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_SortedStringTable.h"
#include "L_WideString.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "TerrainShadowBake.h"
#include "RdbWriter.h"
#include "World.h"
#include "WorldSections.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
using WorldWriters::WorldDescription;

// The record a placement becomes.
enum class PlacedRecord
{
	Marker,
	Object,
	Effect,
	Decal,
	Sound,
	Light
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
	{"effect", "Effects", WorldSection::PlacedEffects, PlacedRecord::Effect, 0},
	{"decal", "Decals", WorldSection::PlacedDecals, PlacedRecord::Decal, 0},
	{"sound", "SoundEvents", WorldSection::Sounds, PlacedRecord::Sound, 0},
	{"light", nullptr, WorldSection::PointLights, PlacedRecord::Light, 0}}; // no type: every light is a point light

// The "WorldEditorMarkerTypes" row of the start points the header counts.
constexpr uint32_t START_POINT_MARKER = 1;
// A placed light's height above the ground, as the editor places one, and its reach.
constexpr float SampleLightHeight = 2.0f;
constexpr float SampleLightRange = 12.0f;
// A placed sound's volume and ranges.
constexpr float SampleSoundVolume = 0.8f;
constexpr float SampleSoundMinRange = 20.0f;
constexpr float SampleSoundMaxRange = 40.0f;
// The group number the level's joined groups take, the first and then on: above the ids a
// small level's items take when opened, so that no lone object seems to lead a group.
constexpr int32_t FIRST_JOINED_GROUP = 1000;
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

// The "PathingCategories" rows as the editor reads them, a record per id up to the largest.
std::vector<PathingCategoryRecord> PathingCategories(const rdbgen::RdbDatabase& database)
{
	std::vector<PathingCategoryRecord> records;
	std::u16string name;
	rdbgen::Utf8ToUtf16("PathingCategories", name);
	for (const rdbgen::RdbTable& table : database.tables)
	{
		if (table.typeName != name)
			continue;
		const auto column = [&](const char* key) -> int32_t
		{
			std::u16string wanted;
			rdbgen::Utf8ToUtf16(key, wanted);
			for (size_t i = 0; i < table.columns.size(); ++i)
				if (table.columns[i].name == wanted)
					return int32_t(i);
			return -1;
		};
		const int32_t nameColumn = column("Name"), depth = column("MaxWaterDepth"), slope = column("MaxSlope"),
					  regions = column("HasRegions"), regionSize = column("MaxRegionSize");
		for (const rdbgen::RdbRow& row : table.rows)
		{
			if (!row.present)
				continue;
			const auto bits = [&](int32_t index)
			{ return index >= 0 && size_t(index) < row.values.size() ? row.values[size_t(index)].bits : 0u; };
			const auto real = [&](int32_t index)
			{
				const uint32_t value = bits(index);
				float f;
				std::memcpy(&f, &value, sizeof f);
				return f;
			};
			if (row.id >= records.size())
				records.resize(row.id + 1);
			PathingCategoryRecord& record = records[row.id];
			record.RowName = rdbgen::Utf16ToUtf8(row.name).c_str();
			if (nameColumn >= 0 && size_t(nameColumn) < row.values.size())
				record.Name = rdbgen::Utf16ToUtf8(row.values[size_t(nameColumn)].text).c_str();
			record.RowId = int32_t(row.id);
			record.MaxWaterDepth = real(depth);
			record.MaxSlope = real(slope);
			record.HasRegions = bits(regions) != 0;
			record.MaxRegionSize = int32_t(bits(regionSize));
			record.Present = true;
		}
	}
	return records;
}

bool CellsInside(const ContentCells& cells, uint32_t size)
{
	return cells.lastColumn < size && cells.lastRow < size;
}

template <typename Visit>
void ForEachCell(const ContentCells& cells, uint32_t size, Visit visit)
{
	for (uint32_t row = cells.firstRow; row <= cells.lastRow; ++row)
		for (uint32_t column = cells.firstColumn; column <= cells.lastColumn; ++column)
			visit(column + row * size);
}

// The layers under the names the editor knows them by (the category rows' own names: a stored
// layer of another name is dropped on open), with a new world's masks at the terrain's cell
// count and the level's painted cells.
bool LevelLayers(const ContentLevel& level, const rdbgen::RdbDatabase& database, WorldDescription& world, std::string& error)
{
	const std::vector<PathingCategoryRecord> categories = PathingCategories(database);
	const uint32_t cells = level.size * level.size;
	for (WorldWriters::LayerDescription& layer : world.layers)
	{
		if (layer.categoryIndex >= categories.size() || !categories[layer.categoryIndex].Present)
		{
			error = "\"PathingCategories\" has no row " + std::to_string(layer.categoryIndex);
			return false;
		}
		const PathingCategoryRecord& category = categories[layer.categoryIndex];
		layer.name = category.RowName.GetNarrow();
		layer.maxSlope = category.MaxSlope;
		layer.maxWaterDepth = category.MaxWaterDepth;
		layer.allowBits = 0;
		layer.allowMask.assign(cells, 1);
		layer.forceOpenMask.assign(cells, 0);
	}
	for (const ContentPaint& paint : level.painted)
	{
		if (paint.layer >= world.layers.size() || !CellsInside(paint.cells, level.size))
		{
			error = "painted cells lie outside the map or name no layer";
			return false;
		}
		WorldWriters::LayerDescription& layer = world.layers[paint.layer];
		const bool impassable = paint.paint == "impassability";
		ForEachCell(paint.cells, level.size, [&](uint32_t cell)
			{
			if (impassable)
				layer.allowMask[cell] = 0;
			else
				layer.forceOpenMask[cell] = 1; });
	}
	for (const ContentRoadblock& roadblock : level.roadblocks)
		if (!CellsInside(roadblock.cells, level.size))
		{
			error = "roadblock group " + std::to_string(roadblock.group) + " lies outside the map";
			return false;
		}
	return true;
}

// The stored regions leave the lakes out: the editor's "Generate Regions" builds them again
// with the water, keeping the groups cell by cell.
float NoWater(float, float)
{
	return 0.0f;
}

// The regions of each layer whose category asks for them, with the level's roadblock groups (a
// roadblock lives in a file only as a numbered region of layer 0): the written world is opened
// by the world's own reader, its roadblock cells cleared, the regions built and numbered, and
// each layer's stored region bytes handed to the description, which is then written again in
// the level's own version. Needs the terrain manager.
bool BuildLevelRegions(const ContentLevel& level, const rdbgen::RdbDatabase& database, WorldDescription& description,
	std::vector<uint8_t>& bytes, std::string& error)
{
	const std::vector<PathingCategoryRecord> categories = PathingCategories(database);
	World world;
	if (!OpenContentLevel(database, bytes, world, error))
	{
		error = "the written world does not open: " + error;
		return false;
	}
	// The layers were written without regions, which the record's flag then says; the
	// categories that ask for regions get them.
	for (uint32_t i = 0; i < 2; ++i)
	{
		PassabilityLayer* layer = world.GetPassabilityLayer(i);
		if (layer != nullptr && layer->RegionGraph != nullptr && layer->CategoryIndex < categories.size())
		{
			layer->HasRegions = categories[layer->CategoryIndex].HasRegions ? 1 : 0;
			layer->MaxRegionSize = categories[layer->CategoryIndex].MaxRegionSize;
		}
	}
	L_BitArray* mask = world.GetRoadblockMask();
	if (mask == nullptr || mask->GetBitCount() != level.size * level.size)
	{
		error = "the world has no roadblock mask of the map's cells";
		return false;
	}
	WorldArray<int32_t> groups;
	groups.Allocate(mask->GetBitCount());
	for (int32_t& group : groups)
		group = -1;
	for (const ContentRoadblock& roadblock : level.roadblocks)
		ForEachCell(roadblock.cells, level.size, [&](uint32_t cell)
			{
			mask->Reset(cell);
			groups[cell] = roadblock.group; });
	if (!world.BuildRegions(&NoWater))
	{
		error = "the regions were not built";
		return false;
	}
	for (uint32_t i = 0; i < 2; ++i)
	{
		PassabilityLayer* layer = world.GetPassabilityLayer(i);
		if (layer != nullptr && layer->RegionGraph != nullptr && world.ApplyRoadblockGroups(*layer->RegionGraph, groups))
		{
			error = "a roadblock region covers two groups";
			return false;
		}
	}
	const PassabilityLayer* first = world.GetPassabilityLayer(0);
	for (const ContentRoadblock& roadblock : level.roadblocks)
		if (first == nullptr || first->RegionGraph == nullptr ||
			std::none_of(first->RegionGraph->RegionList.begin(), first->RegionGraph->RegionList.end(), [&](const Region& region)
				{ return region.Group == roadblock.group; }))
		{
			error = "roadblock group " + std::to_string(roadblock.group) + " covers no passable cell";
			return false;
		}
	for (WorldWriters::LayerDescription& stored : description.layers)
	{
		const int32_t index = world.FindPassabilityLayer(L_String(stored.name.c_str()));
		const PassabilityLayer* layer = index >= 0 ? world.GetPassabilityLayer(uint32_t(index)) : nullptr;
		if (layer == nullptr || layer->HasRegions == 0 || layer->RegionGraph == nullptr)
			continue;
		L_File out;
		const uint8_t* data = nullptr;
		uint64_t size = 0;
		if (!out.CreateMemory() || !out.Write(&layer->MaxRegionSize, 4, 1) || !layer->RegionGraph->Save(out) ||
			!out.GetMemoryBlock(data, size) || data == nullptr)
		{
			error = "the regions of " + stored.name + " were not written";
			return false;
		}
		stored.regions.assign(data, data + size);
	}
	if (!WorldWriters::WriteWorldFile(description, level.version, bytes))
	{
		error = "the world writer failed with the regions (version " + std::to_string(level.version) + ")";
		return false;
	}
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

void Place(const ContentPlacement& placement, const PlacementKind& kind, int32_t nameIndex, WorldDescription& world)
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
		object.block.NameIndex = nameIndex;
		world.objects.push_back(object);
		break;
	}
	case PlacedRecord::Effect:
	{
		PlacedEffectRecord effect;
		effect.NameIndex = nameIndex;
		effect.EffectId0 = int32_t(placement.type);
		effect.Position = ground;
		effect.Scale = L_Vector(1.0f, 1.0f, 1.0f, 1.0f);
		effect.Opacity = 1.0f;
		world.effects.push_back(effect);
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
		sound.NodeCount = 1 + uint32_t(placement.path.size());
		// What the editor gives a sound it places, so that the sample's sounds are heard.
		sound.Volume = SampleSoundVolume;
		sound.MinRange = SampleSoundMinRange;
		sound.MaxRange = SampleSoundMaxRange;
		world.sounds.push_back(sound);
		SoundNodeRecord node;
		node.Position = ground;
		world.soundNodes.push_back(node);
		for (const std::array<float, 2>& point : placement.path)
		{
			node.Position = L_Vector(point[0], point[1], 0.0f, 1.0f);
			world.soundNodes.push_back(node);
		}
		break;
	}
	case PlacedRecord::Light:
	{
		// One key, lit all day: a warm light that shows at any time the panel sets.
		WorldWriters::PointLightDescription light;
		light.nameIndex = nameIndex;
		light.position = L_Vector(placement.x, placement.y, SampleLightHeight, 1.0f);
		light.heightOffset = SampleLightHeight;
		LightKeyframeRecord key;
		key.DiffuseColor = L_Color(255, 200, 140, 255);
		key.Radius = SampleLightRange;
		key.LinearAttenuation = 0.2f;
		light.keyframes.push_back(key);
		world.pointLights.push_back(light);
		break;
	}
	}
}

// The level's names join the sample's strings (no two alike, as the table ignores case); each
// named placement's index in the sorted table, in placement order (0 for the unnamed).
bool NamePlacements(const ContentLevel& level, WorldDescription& world, std::vector<int32_t>& indices, std::string& error)
{
	std::vector<L_String> all;
	for (const std::string& text : world.strings)
		all.emplace_back(text.c_str());
	size_t names = 0; // the level's own, after the sample's
	const auto addName = [&](const std::string& text)
	{
		const L_String name(text.c_str());
		if (std::any_of(all.begin(), all.end(), [&](const L_String& other)
				{ return WideCompareNoCase(other.GetText(), name.GetText()) == 0; }))
		{
			error = "two names \"" + text + "\"";
			return false;
		}
		all.push_back(name);
		world.strings.push_back(text);
		++names;
		return true;
	};
	for (const ContentPlacement& placement : level.placements)
		if (!placement.name.empty() && !addName(placement.name))
			return false;
	for (const ContentCameraBoundary& boundary : level.cameraBoundaries)
		if (!addName(boundary.name))
			return false;
	for (const ContentCameraPath& path : level.cameraPaths)
	{
		if (!addName(path.name))
			return false;
		for (const ContentCameraPathNode& node : path.nodes)
			if (!addName(node.name))
				return false;
	}
	for (const ContentCameraPoint& point : level.cameraPoints)
		if (!addName(point.name))
			return false;
	L_SortedStringTable table;
	table.Build(all.data(), uint32_t(all.size()));
	// The records the level keeps from the sample name their strings by index into the sorted
	// table: a level name that sorts before one of them would hand it another item's name.
	std::vector<L_String> inherited(all.begin(), all.begin() + std::ptrdiff_t(world.strings.size() - names));
	L_SortedStringTable before;
	before.Build(inherited.data(), uint32_t(inherited.size()));
	const auto renumber = [&](int32_t& index)
	{
		const L_String* text = index >= 0 ? before.GetAt(uint32_t(index)) : nullptr;
		uint32_t moved = 0;
		if (text != nullptr && table.Find(*text, moved))
			index = int32_t(moved);
	};
	for (auto& waypoint : world.waypoints)
		renumber(waypoint.NameIndex);
	for (auto& light : world.pointLights)
		renumber(light.nameIndex);
	for (auto& path : world.cameraPaths)
	{
		renumber(path.nameIndex);
		for (auto& node : path.nodes)
			renumber(node.NameIndex);
	}
	// The level's own boundary sets were made before their names had indices; the sample's
	// kept ones move as the other kept records do.
	if (level.cameraBoundaries.empty())
		for (auto& boundary : world.cameraBoundaries)
			renumber(boundary.NameIndex);
	for (size_t i = 0; i < level.cameraBoundaries.size() && i < world.cameraBoundaries.size(); ++i)
	{
		uint32_t index = 0;
		table.Find(L_String(level.cameraBoundaries[i].name.c_str()), index);
		world.cameraBoundaries[i].NameIndex = int32_t(index);
	}
	const auto indexOf = [&](const std::string& name)
	{
		uint32_t index = 0;
		table.Find(L_String(name.c_str()), index);
		return int32_t(index);
	};
	for (size_t i = 0; i < level.cameraPaths.size() && i < world.cameraPaths.size(); ++i)
	{
		world.cameraPaths[i].nameIndex = indexOf(level.cameraPaths[i].name);
		for (size_t n = 0; n < level.cameraPaths[i].nodes.size() && n < world.cameraPaths[i].nodes.size(); ++n)
			world.cameraPaths[i].nodes[n].NameIndex = indexOf(level.cameraPaths[i].nodes[n].name);
	}
	for (size_t i = 0; i < level.cameraPoints.size() && i < world.waypoints.size(); ++i)
		world.waypoints[i].NameIndex = indexOf(level.cameraPoints[i].name);
	indices.clear();
	for (const ContentPlacement& placement : level.placements)
	{
		uint32_t index = 0;
		if (!placement.name.empty())
			table.Find(L_String(placement.name.c_str()), index);
		indices.push_back(int32_t(index));
	}
	return true;
}

// The camera's orientation at a node: looking from at to target, with up along +z, as the
// editor turns a node it places.
L_Quaternion LookingAt(const L_Vector& at, const L_Vector& target)
{
	L_Vector forward = target - at;
	forward.w = 0.0f;
	forward.Normalize();
	L_Vector right;
	right.Cross(forward, L_Vector(0.0f, 0.0f, 1.0f, 0.0f));
	right.Normalize();
	L_Vector up;
	up.Cross(right, forward);
	up.Normalize();
	L_Quaternion orientation;
	orientation.FromAxes(right, forward, up);
	return orientation;
}

// The level's camera paths and camera points (named later, with the placements), in place of
// the sample's when it lists them. A path is the editor's new path: Catmull-Rom over 10 seconds,
// turning the camera between its nodes.
void LevelCameraFlights(const ContentLevel& level, WorldDescription& world)
{
	const auto vector = [](const std::array<float, 3>& v)
	{ return L_Vector(v[0], v[1], v[2], 1.0f); };
	if (level.hasCameraPaths)
	{
		world.cameraPaths.clear();
		for (const ContentCameraPath& path : level.cameraPaths)
		{
			WorldWriters::CameraPathDescription& record = world.cameraPaths.emplace_back();
			record.splineType = 1;
			record.totalTime = 10000;
			record.pathFlag1 = 1;
			for (const ContentCameraPathNode& node : path.nodes)
			{
				CameraPathNodeRecord& entry = record.nodes.emplace_back();
				entry.Position = vector(node.at);
				entry.Target = vector(node.target);
				entry.Orientation = LookingAt(entry.Position, entry.Target);
				entry.NodeValue = 0.5f; // the node's radius
			}
		}
	}
	if (level.hasCameraPoints)
	{
		world.waypoints.clear();
		for (const ContentCameraPoint& point : level.cameraPoints)
		{
			CameraWaypointRecord& record = world.waypoints.emplace_back();
			record.Eye = vector(point.eye);
			record.Target = vector(point.target);
		}
	}
}

// The level's camera planes, numbered in order, and its boundary sets (named later, with the
// placements), in place of the writer's sample ones.
bool LevelCamera(const ContentLevel& level, WorldDescription& world, std::string& error)
{
	const float size = float(level.size);
	world.cameraPlanes.clear();
	for (const ContentCameraPlane& plane : level.cameraPlanes)
	{
		if (plane.columnStart < 0.0f || plane.rowStart < 0.0f || plane.columnEnd > size || plane.rowEnd > size)
		{
			error = "a camera plane lies outside the map";
			return false;
		}
		CameraPlaneRecord& record = world.cameraPlanes.emplace_back();
		record.PlaneNumber = uint32_t(world.cameraPlanes.size() - 1);
		record.ColumnStart = plane.columnStart;
		record.RowStart = plane.rowStart;
		record.ColumnEnd = plane.columnEnd;
		record.RowEnd = plane.rowEnd;
	}
	world.cameraBoundaries.clear();
	world.cameraBoundaries.resize(level.cameraBoundaries.size());
	for (size_t i = 0; i < level.cameraBoundaries.size(); ++i)
	{
		const std::array<float, 4>& margins = level.cameraBoundaries[i].margins;
		if (std::any_of(margins.begin(), margins.end(), [&](float margin)
				{ return margin < 0.0f || margin > size / 2.0f; }))
		{
			error = "the margins of camera boundary set \"" + level.cameraBoundaries[i].name + "\" run 0 to half the map";
			return false;
		}
		CameraBoundaryRecord& record = world.cameraBoundaries[i];
		record.Left = margins[0];
		record.Top = margins[1];
		record.Right = margins[2];
		record.Bottom = margins[3];
	}
	LevelCameraFlights(level, world);
	return true;
}

// Each leading object lists its members at their joints, and each member its leader (at no
// joint), both in the leader's group, as the editor's Join Object links them. Only objects
// join: the editor resolves the links among its objects alone.
bool JoinGroups(const ContentLevel& level, const std::vector<int32_t>& nameIndices,
	const std::vector<int32_t>& objectIndices, WorldDescription& world, std::string& error)
{
	int32_t group = FIRST_JOINED_GROUP;
	for (size_t i = 0; i < level.placements.size(); ++i)
	{
		const ContentPlacement& master = level.placements[i];
		if (master.members.empty())
			continue;
		if (master.kind != "object" || master.name.empty())
		{
			error = "only a named object leads a joined group";
			return false;
		}
		WorldWriters::ObjectDescription& leader = world.objects[size_t(objectIndices[i])];
		leader.block.IsMaster = 1;
		leader.block.GroupId = group;
		// The editor counts an object joinable only while it leads a group of its own id, which
		// a group numbered above the ids never is: write what it would.
		leader.block.Joinable = 0;
		for (const ContentPlacement::Member& member : master.members)
		{
			const auto found = std::find_if(level.placements.begin(), level.placements.end(), [&](const ContentPlacement& p)
				{ return p.name == member.name; });
			const size_t at = size_t(found - level.placements.begin());
			if (found == level.placements.end() || found->kind != "object" || at == i)
			{
				error = "the group of \"" + master.name + "\" names no other object \"" + member.name + "\"";
				return false;
			}
			WorldWriters::ObjectDescription& joined = world.objects[size_t(objectIndices[at])];
			leader.memberValues.push_back(uint32_t(member.joint));
			leader.memberNameIndices.push_back(nameIndices[at]);
			joined.block.GroupId = group;
			joined.block.Joinable = 0;
			joined.memberValues.push_back(uint32_t(-1));
			joined.memberNameIndices.push_back(nameIndices[i]);
		}
		++group;
	}
	return true;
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
	// White leaves the sky box's faces as drawn, as the editor's New does; the writer's sample
	// tint would darken the whole sky (and every reflection of it) to a dull grey-blue.
	world.skyColor = 0xFFFFFFFFu;
	world.skyIndex = uint32_t(std::max(level.sky, 0));
	if (level.grass >= 0)
		world.grassUvAnimation = uint32_t(level.grass);
	// The camera height grid follows the terrain's size.
	const uint32_t grid = ((level.size + 1) / 2 + 1) * ((level.size + 1) / 2 + 1);
	world.cameraHeightGrid.assign(grid, 0.0f);
	for (uint32_t i = 0; i < grid; ++i)
		world.cameraHeightGrid[i] = float(i % 7) * 0.5f;
	// A lake's surface and bump-map animations are the ones its pond names. The sample's
	// effects stay out (the level places its own).
	// The bottom and fog values are a new lake's, as the editor's water fill leaves them.
	constexpr uint32_t NewLakeValues[LakeRecord::SettingCount] = {0xFFFFFFFFu, 0xFF26805Fu, std::bit_cast<uint32_t>(0.0f),
		std::bit_cast<uint32_t>(4.0f), 0xFFFFFFFFu, 0xFFFFFFFFu, std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(4.0f)};
	for (WorldWriters::LakeDescription& lake : world.lakes)
	{
		lake.values.SurfaceTextureAnimation = lake.values.BumpMapAnimation = -1;
		std::copy(std::begin(NewLakeValues), std::end(NewLakeValues), lake.values.LakeSettings);
	}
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
		if (pond.animation != -1 && !RequireRow(database, "TextureAnimations", uint32_t(pond.animation), error))
			return false;
		lake->values.SurfaceTextureAnimation = pond.animation;
		if (pond.bump != -1 && !RequireRow(database, "UVAs", uint32_t(pond.bump), error))
			return false;
		lake->values.BumpMapAnimation = pond.bump;
		if (pond.reflectivity >= 0.0f)
			lake->values.Reflectivity = pond.reflectivity;
		// The editor lists its lakes by name and asks every lake for one.
		if (!pond.name.empty())
			lake->values.Name = L_String(pond.name.c_str());
		if (lake->values.Name.IsEmpty())
		{
			error = "the pond of lake " + std::to_string(pond.lake) + " leaves it without a name";
			return false;
		}
	}
	if (level.shadowSmoothing >= 0)
		world.terrain.finish = [smoothing = uint32_t(level.shadowSmoothing), t = world.initialTime,
								   sunrise = world.sunriseTime, sunset = world.sunsetTime,
								   length = world.shadowLength](L_Terrain& terrain)
		{
			const float width = terrain.GetWorldWidth(), height = terrain.GetWorldHeight();
			const L_Vector towardsSun = ShadowBakeDirection(SunPointX(t, sunrise, sunset, width), length, width, height);
			BakeShadowLevels(terrain, towardsSun, smoothing, terrain.GetShadowColor());
		};
	if (level.hasCamera && !LevelCamera(level, world, error))
		return false;
	WorldWriters::ClearPlacedItems(world);
	// A level that places lights has only its own; another keeps the sample's.
	if (std::any_of(level.placements.begin(), level.placements.end(), [](const ContentPlacement& p)
			{ return p.kind == "light"; }))
		world.pointLights.clear();
	uint32_t startPoints = 0;
	std::vector<int32_t> nameIndices, objectIndices;
	if (!NamePlacements(level, world, nameIndices, error))
		return false;
	for (size_t i = 0; i < level.placements.size(); ++i)
	{
		const ContentPlacement& placement = level.placements[i];
		const auto* kind = std::find_if(std::begin(PLACEMENT_KINDS), std::end(PLACEMENT_KINDS), [&](const PlacementKind& k)
			{ return placement.kind == k.kind; });
		if (kind == std::end(PLACEMENT_KINDS))
		{
			error = "no placement kind \"" + placement.kind + "\"";
			return false;
		}
		if (kind->table != nullptr &&
			!RequireStoredRow(database, level.version, kind->section, kind->table, placement.type, error))
			return false;
		objectIndices.push_back(int32_t(world.objects.size()));
		Place(placement, *kind, nameIndices[i], world);
		if (kind->record == PlacedRecord::Marker && placement.type == START_POINT_MARKER)
			++startPoints;
	}
	world.startPointCount = startPoints;
	return JoinGroups(level, nameIndices, objectIndices, world, error) && LevelLayers(level, database, world, error);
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

ContentLevelEngine::~ContentLevelEngine()
{
	if (!m_started)
		return;
	L_TerrainManager::Kill();
	L_LakeManager::Kill();
	L_Rasterizer::Kill();
}

bool ContentLevelEngine::Start(std::string& error)
{
	if (L_Rasterizer::IsReady())
	{
		error = "The levels are written and opened on a rasterizer of their own; one is running already.";
		return false;
	}
	m_started = true;
	L_DisplaySettings settings;
	settings.displayMode = 1;
	static int window = 0;
	// A level's terrain is opened to build its regions or to read its pieces: it needs no set.
	L_ArchiveStreamSource* const noArchives[L_TerrainManager::ArchiveCount] = {};
	if (L_Rasterizer::Init(settings, &window) && L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr) &&
		L_TerrainManager::Init(noArchives))
		return true;
	error = "The headless rasterizer for the levels did not start.";
	return false;
}

bool OpenContentLevel(const rdbgen::RdbDatabase& database, const std::vector<uint8_t>& bytes, World& world, std::string& error)
{
	const std::vector<PathingCategoryRecord> categories = PathingCategories(database);
	world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
	L_File in;
	if (in.OpenMemory(bytes.data(), bytes.size(), false) && world.LoadFromFile(in))
		return true;
	error = world.GetFileError();
	return false;
}

bool WriteContentLevels(const ContentDescription& description, const std::string& folder, std::string& error)
{
	if (description.levels.empty())
		return true;
	ContentLevelEngine engine;
	bool ok = engine.Start(error);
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
		if (ok)
			ok = BuildLevelRegions(level, description.database, world, bytes, problem);
		if (!ok)
			error = level.file + ": " + problem + ".";
		else
			ok = WriteTreeFile(folder, level.file, bytes, error);
	}
	return ok;
}
