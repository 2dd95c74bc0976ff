#include "WorldSections.h"

#include "L_LakeManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "L_TerrainReadError.h"
#include "World.h"
#include "WorldFieldIo.h"
#include "WorldRecordIo.h"

#include <vector>

namespace
{
// The least bytes each record of a counted section takes in the file: a count is checked
// against them before anything is allocated for it.
constexpr uint64_t PlacedObjectBytes = 95;
constexpr uint64_t MemberBytes = 8;
constexpr uint64_t PlacedEffectBytes = 73;
constexpr uint64_t PassabilityLayerBytes = 22; // flags, category, an empty name, two limits
constexpr uint64_t LakeBytes = 83; // with an empty name and no body
constexpr uint64_t CameraPathBytes = 78; // with empty splines and path
constexpr uint64_t CameraPathNodeBytes = 68;
constexpr uint64_t GlobalKeyframeBytes = 29;
constexpr uint64_t PointLightBytes = 28;
constexpr uint64_t PointKeyframeBytes = 30;
constexpr uint64_t CameraPlaneBytes = 20;
constexpr uint64_t PlacedDecalBytes = 63;
constexpr uint64_t CameraBoundaryBytes = 32788;
constexpr uint64_t TextureUsageBytes = 8;

constexpr WorldSection CurrentLayout[] = {WorldSection::Header, WorldSection::Markers, WorldSection::TerrainAndEnvironment,
	WorldSection::StringTable, WorldSection::Players, WorldSection::PlacedObjects, WorldSection::PlacedEffects,
	WorldSection::Sounds, WorldSection::Passability, WorldSection::Lakes, WorldSection::CameraWaypoints,
	WorldSection::CameraPaths, WorldSection::CameraHeightGrid, WorldSection::GlobalLight, WorldSection::PointLights,
	WorldSection::Grass, WorldSection::CameraPlanes, WorldSection::PlacedDecals, WorldSection::CameraBoundaries,
	WorldSection::Sky};

// A block record through its own writer or reader (WorldRecordIo.h).
template <typename Io, typename Record>
bool Block(Io& io, Record& record, bool (*write)(L_File&, const Record&), bool (*read)(L_File&, Record&))
{
	if constexpr (Io::Reading)
		return read(io.File(), record);
	else
		return write(io.File(), record);
}

// The counted frame: a present flag, then when it is 1 the count and the records. The writer
// writes 1 only for an array with records; the reader leaves the array empty on 0 and checks
// the count against the bytes left before it allocates.
template <typename Io, typename T, typename Each>
bool Counted(Io& io, WorldArray<T>& array, uint64_t bytesEach, Each each, bool* wasPresent = nullptr)
{
	uint8_t present = array.GetCount() > 0 ? 1 : 0;
	if (!io.Field(present))
		return false;
	if (wasPresent != nullptr)
		*wasPresent = present != 0;
	if (present == 0)
		return true;
	uint32_t count = array.GetCount();
	if (!io.Count(count, bytesEach))
		return false;
	if constexpr (Io::Reading)
		array.Allocate(count);
	for (T& record : array)
		if (!each(record))
			return false;
	return true;
}

// A list of values behind its count: the writer walks the list, the reader builds it, appending
// or putting each new value in front.
template <typename Io, typename T, typename Each>
bool CountedList(Io& io, L_ValueList<T>& list, uint64_t bytesEach, bool inFront, Each each)
{
	uint32_t count = list.GetCount();
	if (!io.Count(count, bytesEach))
		return false;
	if constexpr (Io::Reading)
	{
		list.Clear();
		for (uint32_t i = 0; i < count; ++i)
		{
			T value;
			if (!each(value))
				return false;
			if (inFront)
				list.PushFront(value);
			else
				list.PushBack(value);
		}
		return true;
	}
	else
	{
		for (auto* node = list.GetHead(); node != nullptr; node = node->next)
			if (!each(node->element))
				return false;
		return true;
	}
}

// An object with its own versioned form (spline, path, lake body, terrain).
template <typename Io, typename Object>
bool Versioned(Io& io, Object& object)
{
	if constexpr (Io::Reading)
		return object.Load(io.File());
	else
		return object.Save(io.File());
}

template <typename Io>
bool TransferHeader(Io& io, World& w)
{
	uint32_t subVersion = WorldHeaderSubVersion; // read and dropped
	return io.Field(subVersion) && io.Field(w.MapName) && io.Field(w.MapDescription) && io.Field(w.MapNameTextId) &&
		io.Field(w.MapDescriptionTextId) && io.Field(w.MapWidth) && io.Field(w.MapDepth) && io.Field(w.GameTypes) &&
		io.Field(w.StartPointCount) && io.Field(w.HeaderFlag) && io.Array(w.Minimap, MinimapPixelCount);
}

template <typename Io>
bool TransferMarkers(Io& io, World& w)
{
	return Counted(io, w.Markers, MarkerRecordBytes, [&](MarkerRecord& r)
		{
		// A marker holds at most five parameters; more would be read past its entries.
		if (!Io::Reading && r.ParameterCount > MarkerRecord::MaxParameters)
			return io.Fail("A marker has more than five parameters.");
		if (!Block(io, r, WriteMarkerRecord, ReadMarkerRecord))
			return false;
		return r.ParameterCount <= MarkerRecord::MaxParameters || io.Fail("A marker has more than five parameters."); });
}

template <typename Io>
bool TransferTerrainBody(Io& io, World& w)
{
	L_Terrain* terrain = w.GetTerrain();
	if constexpr (Io::Reading)
	{
		if (terrain == nullptr)
		{
			const HLTERRAIN handle = L_TerrainManager::AllocateTerrain();
			if (handle == nullptr)
				return io.Fail("No terrain is free for the world.");
			w.SetTerrainHandle(handle);
			terrain = w.GetTerrain();
		}
		ClearTerrainReadError();
		if (terrain->Load(io.File()))
			return true;
		return *GetTerrainReadError() != 0 ? io.Fail(GetTerrainReadError()) : io.Fail("The terrain is damaged.");
	}
	else
	{
		// The histogram goes with the terrain it was counted on.
		w.ComputeTextureUsage();
		return terrain->Save(io.File());
	}
}

template <typename Io>
bool TransferTerrainAndEnvironment(Io& io, World& w)
{
	const L_Terrain* terrain = w.GetTerrain();
	uint8_t present = terrain != nullptr && terrain->IsCreated() ? 1 : 0;
	if (!io.Field(present))
		return false;
	if (present != 0)
	{
		if (!TransferTerrainBody(io, w))
			return false;
		uint32_t count = w.TextureUsage.GetCount();
		if (!io.Count(count, TextureUsageBytes))
			return false;
		if constexpr (Io::Reading)
			w.TextureUsage.Allocate(count);
		for (TextureUsageEntry& entry : w.TextureUsage)
			if (!(io.Field(entry.TextureIndex) && io.Field(entry.Count)))
				return false;
	}
	if (!(io.Field(w.PrecipitationType) && io.Field(w.WindType) && io.Field(w.MinHumidity) && io.Field(w.MaxHumidity) &&
			io.Field(w.InitialHumidity) && io.Field(w.MinWindSpeed) && io.Field(w.MaxWindSpeed) &&
			io.Field(w.InitialWindSpeed) && io.Field(w.WindDirection) && io.Field(w.WindVariance) &&
			io.Array(w.CameraBoundary, 4) && io.Array(w.PassabilityBoundary, 4) && io.Field(w.EdgeFlags) &&
			io.Field(w.FogOfWarColor) && io.Field(w.FogOfWarAlpha) && io.Field(w.CloudLayerVisible)))
		return false;
	if constexpr (Io::Reading)
	{
		w.CloudOffsetU = 0.0f;
		w.CloudOffsetV = 0.0f;
	}
	return true;
}

template <typename Io>
bool TransferStringTable(Io& io, World& w)
{
	if constexpr (Io::Reading)
	{
		uint32_t size = 0;
		if (!io.Count(size, 1))
			return false;
		std::vector<uint8_t> block(size);
		if (!io.Array(block.data(), size))
			return false;
		return w.StringTable.ReadBlock(block.data(), size) || io.Fail("The string table is damaged.");
	}
	else
	{
		// The block SetStringTable made for this save; without one, the table as it stands.
		if (w.GetStringBlock() != nullptr)
			return io.Field(w.GetStringBlockSize()) && io.Array(w.GetStringBlock(), w.GetStringBlockSize());
		std::vector<uint8_t> block(w.StringTable.GetBlockSize());
		if (!w.StringTable.WriteBlock(block.data(), uint32_t(block.size())))
			return io.Fail("The string table cannot be written.");
		return io.Field(uint32_t(block.size())) && io.Array(block.data(), uint32_t(block.size()));
	}
}

template <typename Io>
bool TransferPlayers(Io& io, World& w)
{
	return Counted(io, w.PlayerRecords, PlayerRecordBytes, [&](PlayerRecord& r)
		{ return Block(io, r, WritePlayerRecord, ReadPlayerRecord); });
}

template <typename Io>
bool TransferPlacedObjects(Io& io, World& w)
{
	return Counted(io, w.PlacedObjects, PlacedObjectBytes, [&](PlacedObjectRecord& r)
		{
		if (!Io::Reading && r.MemberCount > 0 && (r.MemberValues == nullptr || r.MemberNameIndices == nullptr))
			return io.Fail("A placed object counts members it does not hold.");
		if (!(Block(io, r, WritePlacedObjectBlock, ReadPlacedObjectBlock) && io.Count(r.MemberCount, MemberBytes) &&
				io.Field(r.HeightOffset) && io.Field(r.ResourceQuantity) && io.Field(r.IsMaster) && io.Field(r.Joinable) &&
				io.Field(r.GroupId) && io.Field(r.Locked)))
			return false;
		if constexpr (Io::Reading)
			if (r.MemberCount > 0)
			{
				r.MemberValues = new uint32_t[r.MemberCount]();
				r.MemberNameIndices = new int32_t[r.MemberCount]();
			}
		for (uint32_t i = 0; i < r.MemberCount; ++i)
			if (!(io.Field(r.MemberValues[i]) && io.Field(r.MemberNameIndices[i])))
				return false;
		return true; });
}

template <typename Io>
bool TransferPlacedEffects(Io& io, World& w)
{
	return Counted(io, w.PlacedEffects, PlacedEffectBytes, [&](PlacedEffectRecord& r)
		{
		uint32_t reserved = 0; // written 0, dropped on reading
		return io.Field(reserved) && io.Field(r.NameIndex) && io.Field(r.Position) && io.Field(r.Scale) &&
			io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.EffectId0) &&
			io.Field(r.EffectId1) && io.Field(r.Color) && io.Field(r.Opacity) && io.Field(r.HeightOffset) &&
			io.Field(r.Locked); });
}

template <typename Io>
bool TransferSounds(Io& io, World& w)
{
	bool present = false;
	if (!Counted(
			io, w.Sounds, SoundRecordBytes, [&](SoundRecord& r)
			{ return Block(io, r, WriteSoundRecord, ReadSoundRecord); },
			&present))
		return false;
	if (!present)
		return true;
	// Every sound's nodes lie in one array, in sound order.
	uint64_t total = 0;
	for (const SoundRecord& sound : w.Sounds)
		total += sound.NodeCount;
	if (!Io::Reading && total > w.SoundNodes.GetCount())
		return io.Fail("The sounds count more nodes than the world holds.");
	uint32_t nodes = uint32_t(total);
	if (!io.Count(nodes, SoundNodeRecordBytes))
		return false;
	if (nodes != total)
		return io.Fail("The sound node count differs from the sounds' nodes.");
	if constexpr (Io::Reading)
		w.SoundNodes.Allocate(nodes);
	for (uint32_t i = 0; i < nodes; ++i)
		if (!Block(io, w.SoundNodes[i], WriteSoundNodeRecord, ReadSoundNodeRecord))
			return false;
	return true;
}

// A layer that failed to read: the reason its regions gave, when they gave one.
template <typename Io>
bool FailWithRegionsError(Io& io, const World& w)
{
	for (uint32_t i = 0; i < w.GetPassabilityLayerCount(); ++i)
	{
		const PassabilityLayer& layer = *w.GetPassabilityLayerAt(i);
		if (layer.RegionGraph != nullptr && *layer.RegionGraph->GetLoadError() != 0)
			return io.Fail(layer.RegionGraph->GetLoadError());
	}
	return io.Fail("A passability layer is damaged.");
}

template <typename Io>
bool TransferPassability(Io& io, World& w, uint32_t version)
{
	uint8_t present = w.GetPassabilityLayerCount() > 0 ? 1 : 0;
	bool ok = io.Field(present);
	if (ok && present != 0)
	{
		uint32_t count = w.GetPassabilityLayerCount();
		ok = io.Count(count, PassabilityLayerBytes);
		for (uint32_t i = 0; ok && i < count; ++i)
		{
			if constexpr (Io::Reading)
				ok = w.ReadPassabilityLayerRecord(io.File(), version) || FailWithRegionsError(io, w);
			else
			{
				// A graph never built has no size, and no loader takes it back.
				const PassabilityLayer& layer = *w.GetPassabilityLayerAt(i);
				if (layer.HasRegions != 0 && (layer.RegionGraph == nullptr || layer.RegionGraph->Width == 0 || layer.RegionGraph->Height == 0))
					return io.Fail("A passability layer that asks for regions has none built.");
				ok = WritePassabilityLayerRecord(io.File(), layer, true);
			}
		}
		uint8_t heights = w.RegionHeights.IsPresent() ? 1 : 0;
		ok = ok && io.Field(heights);
		if (ok && heights != 0)
		{
			uint32_t n = w.RegionHeights.GetCount();
			ok = io.Count(n, 4);
			if constexpr (Io::Reading)
				if (ok)
					w.RegionHeights.Allocate(n);
			ok = ok && io.Array(w.RegionHeights.GetItems(), n);
		}
	}
	if constexpr (Io::Reading)
		w.RebuildRoadblockMask();
	return ok;
}

template <typename Io>
bool TransferLakes(Io& io, World& w)
{
	bool present = false;
	const bool ok = Counted(
		io, w.Lakes, LakeBytes, [&](LakeRecord& r)
		{
		if constexpr (Io::Reading)
		{
			r.BumpMapAnimation = -1;
			r.Reflectivity = 0.5f;
			r.RipplesEnabled = 1;
		}
		if (!(io.Field(r.LakeId) && io.Field(r.Name) && io.Field(r.WaterLevel) && io.Field(r.SurfaceTextureAnimation) &&
				io.Field(r.BumpMapAnimation) && io.Field(r.SurfaceColor) && io.Field(r.Direction) && io.Field(r.LakeValue72) &&
				io.Field(r.Reflectivity) && io.Field(r.RipplesEnabled) && io.Array(r.LakeSettings, LakeRecord::SettingCount) &&
				io.Field(r.LakeValue112) && io.Field(r.LakeValue116) && io.Field(r.LakeValue120)))
			return false;
		L_Lake* lake = Io::Reading ? nullptr : L_LakeManager::GetLake(r.Body);
		uint8_t body = lake != nullptr ? 1 : 0;
		if (!io.Field(body))
			return false;
		if (body == 0)
			return true;
		if constexpr (Io::Reading)
		{
			r.Body = L_LakeManager::AllocateLake();
			if (r.Body == nullptr)
				return io.Fail("No lake is free for the world's lakes.");
			lake = L_LakeManager::GetLake(r.Body);
		}
		return Versioned(io, *lake) || io.Fail("A lake body is damaged or of an unknown version."); },
		&present);
	return ok && (!present || io.Field(w.LakeSectionValue));
}

template <typename Io>
bool TransferCameraWaypoints(Io& io, World& w)
{
	return Counted(io, w.CameraWaypoints, CameraWaypointRecordBytes, [&](CameraWaypointRecord& r)
		{ return Block(io, r, WriteCameraWaypointRecord, ReadCameraWaypointRecord); });
}

template <typename Io>
bool TransferCameraPaths(Io& io, World& w)
{
	return Counted(io, w.CameraPaths, CameraPathBytes, [&](CameraPathRecord& r)
		{
		if (!(io.Field(r.NameIndex) && io.Field(r.ArcLengthFlag) && io.Field(r.PathFlag1) && io.Field(r.SplineType) &&
				io.Field(r.TotalTime)))
			return false;
		if (!(Versioned(io, r.PositionSpline) && Versioned(io, r.VelocityPath) && Versioned(io, r.TargetSpline)))
			return io.Fail("A camera path's spline is damaged or of an unknown version.");
		return CountedList(io, r.Nodes, CameraPathNodeBytes, false, [&](CameraPathNodeRecord& node)
			{ return io.Field(node.NameIndex) && io.Field(node.Position) && io.Field(node.Target) &&
				  io.Field(node.Orientation) && io.Field(node.NodeValue) && io.Field(node.Tension) &&
				  io.Field(node.Continuity) && io.Field(node.Bias); }); });
}

template <typename Io>
bool TransferCameraHeightGrid(Io& io, World& w)
{
	// One value per second vertex both ways, and the last vertex.
	const L_Terrain* terrain = w.GetTerrain();
	if (terrain == nullptr || !terrain->IsCreated())
		return io.Fail("The world has no terrain to size its camera height grid.");
	const uint64_t size = uint64_t((terrain->GetCellRows() + 1) / 2 + 1) * ((terrain->GetCellColumns() + 1) / 2 + 1);
	if constexpr (Io::Reading)
	{
		if (!io.Holds(size, 4))
			return false;
		w.CameraHeightGrid.Allocate(uint32_t(size));
	}
	else if (w.CameraHeightGrid.GetCount() != size)
		return io.Fail("The camera height grid does not fit the terrain.");
	return io.Array(w.CameraHeightGrid.GetItems(), uint32_t(size));
}

template <typename Io>
bool TransferKeyframe(Io& io, LightKeyframeRecord& k, bool withFlag)
{
	return io.Field(k.Time) && io.Field(k.DiffuseColor) && io.Field(k.Radius) && io.Field(k.Intensity) &&
		io.Field(k.Enabled) && io.Field(k.ConstantAttenuation) && io.Field(k.LinearAttenuation) &&
		io.Field(k.QuadraticAttenuation) && (!withFlag || io.Field(k.KeyFlag));
}

template <typename Io>
bool TransferGlobalLight(Io& io, World& w)
{
	return io.Field(w.GlobalLightFlag) && io.Field(w.AmbientColor) && io.Field(w.Intensity) && io.Field(w.SunriseTime) &&
		io.Field(w.DayLength) && io.Field(w.SunsetTime) && io.Field(w.InitialTime) && io.Field(w.ShadowLength) &&
		CountedList(io, w.GlobalLightKeyframes, GlobalKeyframeBytes, false, [&](LightKeyframeRecord& k)
			{ return TransferKeyframe(io, k, false); });
}

template <typename Io>
bool TransferPointLights(Io& io, World& w)
{
	// The reader puts each keyframe in front: the document sorts them by time when it builds
	// its lights.
	return Counted(io, w.PointLights, PointLightBytes, [&](PointLightRecord& r)
		{ return io.Field(r.Position) && io.Field(r.NameIndex) && io.Field(r.HeightOffset) &&
			  CountedList(io, r.Keyframes, PointKeyframeBytes, true, [&](LightKeyframeRecord& k)
				  { return TransferKeyframe(io, k, true); }); });
}

template <typename Io>
bool TransferGrass(Io& io, World& w)
{
	return io.Field(w.GrassUvAnimation) && io.Field(w.GrassDensity) && io.Field(w.GrassSpringiness) &&
		io.Field(w.GrassMotionResistance) && io.Field(w.GrassWindResponse) && io.Field(w.GrassObjectResponse) &&
		io.Field(w.GrassHeight) && io.Field(w.GrassTint) && io.Field(w.UseGrass);
}

template <typename Io>
bool TransferCameraPlanes(Io& io, World& w)
{
	return Counted(io, w.CameraPlanes, CameraPlaneBytes, [&](CameraPlaneRecord& r)
		{ return io.Field(r.PlaneNumber) && io.Field(r.RowEnd) && io.Field(r.RowStart) && io.Field(r.ColumnStart) &&
			  io.Field(r.ColumnEnd); });
}

template <typename Io>
bool TransferPlacedDecals(Io& io, World& w)
{
	return Counted(io, w.PlacedDecals, PlacedDecalBytes, [&](PlacedDecalRecord& r)
		{ return io.Field(r.NameIndex) && io.Field(r.TypeIndex) && io.Field(r.Position) && io.Field(r.Scale) &&
			  io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.Color) && io.Field(r.Opacity) &&
			  io.Field(r.Priority) && io.Field(r.DecalFlag) && io.Field(r.Locked); });
}

template <typename Io>
bool TransferCameraBoundaries(Io& io, World& w)
{
	// A count with no present flag before it.
	uint32_t count = w.CameraBoundaries.GetCount();
	if (!io.Count(count, CameraBoundaryBytes))
		return false;
	if constexpr (Io::Reading)
		w.CameraBoundaries.Allocate(count);
	for (CameraBoundaryRecord& r : w.CameraBoundaries)
		if (!(io.Field(r.NameIndex) && io.Field(r.Left) && io.Field(r.Top) && io.Field(r.Right) && io.Field(r.Bottom) &&
				io.Array(r.Minimap, MinimapPixelCount)))
			return false;
	return true;
}

template <typename Io>
bool TransferSky(Io& io, World& w)
{
	return io.Field(w.UseSkyBox) && io.Field(w.SkyColor) && io.Field(w.SkyWrapU) && io.Field(w.SkyWrapV) &&
		io.Field(w.SkyIndex);
}

template <typename Io>
bool TransferSection(Io& io, World& w, WorldSection section, uint32_t version)
{
	switch (section)
	{
	case WorldSection::Header: return TransferHeader(io, w);
	case WorldSection::Markers: return TransferMarkers(io, w);
	case WorldSection::TerrainAndEnvironment: return TransferTerrainAndEnvironment(io, w);
	case WorldSection::StringTable: return TransferStringTable(io, w);
	case WorldSection::Players: return TransferPlayers(io, w);
	case WorldSection::PlacedObjects: return TransferPlacedObjects(io, w);
	case WorldSection::PlacedEffects: return TransferPlacedEffects(io, w);
	case WorldSection::Sounds: return TransferSounds(io, w);
	case WorldSection::Passability: return TransferPassability(io, w, version);
	case WorldSection::Lakes: return TransferLakes(io, w);
	case WorldSection::CameraWaypoints: return TransferCameraWaypoints(io, w);
	case WorldSection::CameraPaths: return TransferCameraPaths(io, w);
	case WorldSection::CameraHeightGrid: return TransferCameraHeightGrid(io, w);
	case WorldSection::GlobalLight: return TransferGlobalLight(io, w);
	case WorldSection::PointLights: return TransferPointLights(io, w);
	case WorldSection::Grass: return TransferGrass(io, w);
	case WorldSection::CameraPlanes: return TransferCameraPlanes(io, w);
	case WorldSection::PlacedDecals: return TransferPlacedDecals(io, w);
	case WorldSection::CameraBoundaries: return TransferCameraBoundaries(io, w);
	case WorldSection::Sky: return TransferSky(io, w);
	}
	return false;
}
}

WorldFileLayout GetWorldFileLayout(uint32_t version)
{
	// Older versions store fewer sections, some in older forms; their readers are not here yet.
	if (version == WorldFileVersion)
		return {CurrentLayout, uint32_t(std::size(CurrentLayout))};
	return {};
}

const char* GetWorldSectionName(WorldSection section)
{
	static constexpr const char* names[] = {"header", "markers", "terrain and environment", "string table", "players",
		"placed objects", "placed effects", "sounds", "passability", "lakes", "camera waypoints", "camera paths",
		"camera height grid", "global light", "point lights", "grass", "camera planes", "placed decals",
		"camera boundaries", "sky"};
	const auto index = size_t(section);
	return index < std::size(names) ? names[index] : "unknown";
}

bool WriteWorldSection(L_File& file, World& world, WorldSection section, const char*& error)
{
	WorldFieldWriter io(file);
	const bool ok = TransferSection(io, world, section, WorldFileVersion);
	error = io.GetError();
	return ok;
}

bool ReadWorldSection(L_File& file, World& world, WorldSection section, uint32_t version, const char*& error)
{
	WorldFieldReader io(file);
	const bool ok = TransferSection(io, world, section, version);
	error = io.GetError();
	return ok;
}
