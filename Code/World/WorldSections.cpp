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
constexpr uint64_t PlacedObjectP0Bytes = 80; // the 76-byte block and 4 dropped bytes
constexpr uint64_t PlacedObjectP1Bytes = 80; // the block and the member count
constexpr uint64_t PlacedObjectP2Bytes = 88; // and the height offset and resource quantity
constexpr uint64_t PlacedObjectP3Bytes = 94; // and IsMaster, Joinable and GroupId
constexpr uint64_t MemberBytes = 8;
constexpr uint64_t PlacedEffectBytes = 73;
constexpr uint64_t PlacedEffectE1Bytes = 80; // the block through HeightOffset
constexpr uint64_t OldSoundBytes = 64; // a sound and its one node
constexpr uint64_t PassabilityLayerBytes = 22; // flags, category, an empty name, two limits
constexpr uint64_t LakeBytes = 83; // with an empty name and no body
constexpr uint64_t LakeL0Bytes = 66; // without the bump map, reflectivity, ripples and two values
constexpr uint64_t LakeL1Bytes = 75; // without the two values after LakeValue112
constexpr uint64_t CameraPathBytes = 78; // with empty splines and path
constexpr uint64_t CameraPathNodeBytes = 68;
constexpr uint64_t GlobalKeyframeBytes = 29;
constexpr uint64_t PointLightBytes = 28;
constexpr uint64_t PointKeyframeBytes = 30;
constexpr uint64_t PointLightQ0Bytes = 33; // with its dropped bytes
constexpr uint64_t OldKeyframeBytes = 8; // time and colour only
constexpr uint64_t CameraPlaneBytes = 20;
constexpr uint64_t PlacedDecalBytes = 63;
constexpr uint64_t PlacedDecalD0Bytes = 62; // without Locked
constexpr uint64_t CameraBoundaryBytes = 32788;
constexpr uint64_t TextureUsageBytes = 8;

using Form = WorldSectionForm;

// The version from which on a file stores each section.
struct SectionSince
{
	WorldSection section;
	uint32_t first;
};
constexpr SectionSince SectionVersions[] = {{WorldSection::Header, 100}, {WorldSection::Markers, 100},
	{WorldSection::TerrainAndEnvironment, 100}, {WorldSection::StringTable, 100}, {WorldSection::Players, 100},
	{WorldSection::PlacedObjects, 100}, {WorldSection::PlacedEffects, 100}, {WorldSection::Sounds, 100},
	{WorldSection::Passability, 100}, {WorldSection::Lakes, 100}, {WorldSection::CameraWaypoints, 102},
	{WorldSection::CameraPaths, 102}, {WorldSection::CameraHeightGrid, 112}, {WorldSection::GlobalLight, 107},
	{WorldSection::PointLights, 110}, {WorldSection::Grass, 113}, {WorldSection::CameraPlanes, 116},
	{WorldSection::PlacedDecals, 119}, {WorldSection::CameraBoundaries, 123}, {WorldSection::Sky, 125}};
constexpr uint32_t SectionCount = uint32_t(std::size(SectionVersions));

// Until this version the markers follow the sounds; from it on the sections go in their order.
constexpr uint32_t MarkersInOrderVersion = 120;

// The older forms and the versions that store each; every other section and version is in the
// current form.
struct FormSpan
{
	WorldSection section;
	Form form;
	uint32_t first, last;
};
constexpr FormSpan OldForms[] = {{WorldSection::Header, Form::H0, 100, 120}, {WorldSection::Header, Form::H1, 121, 121},
	{WorldSection::TerrainAndEnvironment, Form::T0, 100, 103}, {WorldSection::TerrainAndEnvironment, Form::T1, 104, 104},
	{WorldSection::TerrainAndEnvironment, Form::T2, 105, 105}, {WorldSection::TerrainAndEnvironment, Form::T3, 106, 109},
	{WorldSection::TerrainAndEnvironment, Form::T4, 110, 116}, {WorldSection::TerrainAndEnvironment, Form::T5, 117, 119},
	{WorldSection::PlacedObjects, Form::P0, 100, 114}, {WorldSection::PlacedObjects, Form::P1, 115, 118},
	{WorldSection::PlacedObjects, Form::P2, 119, 121}, {WorldSection::PlacedObjects, Form::P3, 122, 123},
	{WorldSection::PlacedEffects, Form::E0, 100, 102}, {WorldSection::PlacedEffects, Form::E1, 103, 123},
	{WorldSection::Sounds, Form::S0, 100, 100}, {WorldSection::Sounds, Form::S1, 101, 112},
	{WorldSection::Sounds, Form::S2, 113, 113}, {WorldSection::Passability, Form::A0, 100, 115},
	{WorldSection::Lakes, Form::L0, 100, 107}, {WorldSection::Lakes, Form::L1, 108, 108},
	{WorldSection::Lakes, Form::L2, 109, 117}, {WorldSection::GlobalLight, Form::G0, 107, 110},
	{WorldSection::PointLights, Form::Q0, 110, 110}, {WorldSection::PointLights, Form::Q1, 111, 118},
	{WorldSection::Grass, Form::R0, 113, 114}, {WorldSection::PlacedDecals, Form::D0, 119, 123}};

struct LayoutTable
{
	WorldLayoutEntry entries[SectionCount] = {};
	uint32_t count = 0;
};

constexpr Form FormOf(WorldSection section, uint32_t version)
{
	for (const FormSpan& span : OldForms)
		if (span.section == section && version >= span.first && version <= span.last)
			return span.form;
	return Form::Current;
}

constexpr LayoutTable BuildLayout(uint32_t version)
{
	LayoutTable table;
	const auto add = [&](const SectionSince& since)
	{
		if (version >= since.first)
			table.entries[table.count++] = {since.section, FormOf(since.section, version)};
	};
	for (const SectionSince& since : SectionVersions)
	{
		if (version < MarkersInOrderVersion && since.section == WorldSection::Markers)
			continue;
		add(since);
		if (version < MarkersInOrderVersion && since.section == WorldSection::Sounds)
			add(SectionVersions[uint32_t(WorldSection::Markers)]);
	}
	return table;
}

// One table per version, 100 to 125, made when the program is built.
constexpr uint32_t LayoutVersionCount = WorldFileVersion - OldestWorldFileVersion + 1;
struct LayoutTables
{
	LayoutTable versions[LayoutVersionCount];
};
constexpr LayoutTables BuildLayouts()
{
	LayoutTables tables;
	for (uint32_t i = 0; i < LayoutVersionCount; ++i)
		tables.versions[i] = BuildLayout(OldestWorldFileVersion + i);
	return tables;
}
constexpr LayoutTables Layouts = BuildLayouts();
static_assert(Layouts.versions[0].count == 10 && Layouts.versions[LayoutVersionCount - 1].count == SectionCount);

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

// H0 has no sub-version and no map size or game types; H1 adds the sub-version and the game
// types.
template <typename Io>
bool TransferHeader(Io& io, World& w, Form form)
{
	uint32_t subVersion = WorldHeaderSubVersion; // read and dropped
	if (form != Form::H0 && !io.Field(subVersion))
		return false;
	if (!(io.Field(w.MapName) && io.Field(w.MapDescription) && io.Field(w.MapNameTextId) && io.Field(w.MapDescriptionTextId)))
		return false;
	if (form == Form::Current && !(io.Field(w.MapWidth) && io.Field(w.MapDepth)))
		return false;
	if (form != Form::H0 && !io.Field(w.GameTypes))
		return false;
	return io.Field(w.StartPointCount) && io.Field(w.HeaderFlag) && io.Array(w.Minimap, MinimapPixelCount);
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

// The environment of T0: humidity, a cloud value and a wind direction the later forms dropped.
// The wind it did not store takes fixed values.
template <typename Io>
bool TransferLegacyEnvironment(Io& io, World& w)
{
	if (!(io.Field(w.MinHumidity) && io.Field(w.MaxHumidity) && io.Field(w.InitialHumidity) &&
			io.Field(w.LegacyCloudValue) && io.Field(w.LegacyWindDirection) && io.Field(w.PrecipitationType)))
		return false;
	if constexpr (Io::Reading)
	{
		w.WindDirection = w.LegacyWindDirection;
		w.WindType = 0;
		w.MinWindSpeed = 0.0f;
		w.MaxWindSpeed = 100.0f;
		w.InitialWindSpeed = 50.0f;
		w.WindVariance = 0.0f;
	}
	return true;
}

// T1 to T5 and the current form: each adds to the one before, except that T5 stores the
// passability boundary T4 copied from the camera boundary.
template <typename Io>
bool TransferEnvironment(Io& io, World& w, Form form)
{
	if (form == Form::T0)
		return TransferLegacyEnvironment(io, w);
	if (!(io.Field(w.PrecipitationType) && io.Field(w.WindType) && io.Field(w.MinHumidity) && io.Field(w.MaxHumidity) &&
			io.Field(w.InitialHumidity) && io.Field(w.MinWindSpeed) && io.Field(w.MaxWindSpeed) &&
			io.Field(w.InitialWindSpeed) && io.Field(w.WindDirection) && io.Field(w.WindVariance)))
		return false;
	if (form == Form::T1)
		return true;
	if (!io.Array(w.CameraBoundary, 4))
		return false;
	if (form == Form::T4)
	{
		if constexpr (Io::Reading)
			for (uint32_t side = 0; side < 4; ++side)
				w.PassabilityBoundary[side] = w.CameraBoundary[side];
	}
	else if (form != Form::T2 && form != Form::T3 && !(io.Array(w.PassabilityBoundary, 4) && io.Field(w.EdgeFlags)))
		return false;
	if (form == Form::T2)
		return true;
	if (!(io.Field(w.FogOfWarColor) && io.Field(w.FogOfWarAlpha)))
		return false;
	return form != Form::Current || io.Field(w.CloudLayerVisible);
}

template <typename Io>
bool TransferTerrainAndEnvironment(Io& io, World& w, Form form)
{
	const L_Terrain* terrain = w.GetTerrain();
	uint8_t present = terrain != nullptr && terrain->IsCreated() ? 1 : 0;
	if (!io.Field(present))
		return false;
	if (present != 0)
	{
		if (!TransferTerrainBody(io, w))
			return false;
	}
	// The texture usage came with T4.
	if (present != 0 && (form == Form::T4 || form == Form::T5 || form == Form::Current))
	{
		uint32_t count = w.TextureUsage.GetCount();
		if (!io.Count(count, TextureUsageBytes))
			return false;
		if constexpr (Io::Reading)
			w.TextureUsage.Allocate(count);
		for (TextureUsageEntry& entry : w.TextureUsage)
			if (!(io.Field(entry.TextureIndex) && io.Field(entry.Count)))
				return false;
	}
	if (!TransferEnvironment(io, w, form))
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

// P0 is the 76-byte block and 4 dropped bytes; P1 adds the members, P2 the height offset and
// resource quantity, P3 the group, the current form Locked. What a form does not store keeps the
// record's defaults (no members, Joinable 1, GroupId -1, the rest 0).
template <typename Io>
bool TransferPlacedObjects(Io& io, World& w, Form form)
{
	const uint64_t bytesEach = form == Form::P0 ? PlacedObjectP0Bytes
		: form == Form::P1                      ? PlacedObjectP1Bytes
		: form == Form::P2                      ? PlacedObjectP2Bytes
		: form == Form::P3                      ? PlacedObjectP3Bytes
												: PlacedObjectBytes;
	return Counted(io, w.PlacedObjects, bytesEach, [&](PlacedObjectRecord& r)
		{
		if (!Io::Reading && r.MemberCount > 0 && (r.MemberValues == nullptr || r.MemberNameIndices == nullptr))
			return io.Fail("A placed object counts members it does not hold.");
		if (!Block(io, r, WritePlacedObjectBlock, ReadPlacedObjectBlock))
			return false;
		if (form == Form::P0)
			return io.Padding(4);
		if (!io.Count(r.MemberCount, MemberBytes))
			return false;
		if (form != Form::P1 && !(io.Field(r.HeightOffset) && io.Field(r.ResourceQuantity)))
			return false;
		if (form != Form::P1 && form != Form::P2 && !(io.Field(r.IsMaster) && io.Field(r.Joinable) && io.Field(r.GroupId)))
			return false;
		if (form == Form::Current && !io.Field(r.Locked))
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

// E0 is the whole 96-byte block, E1 its first 80 bytes (without Locked).
template <typename Io>
bool TransferPlacedEffects(Io& io, World& w, Form form)
{
	if (form == Form::E0)
		return Counted(io, w.PlacedEffects, PlacedEffectRecordBytes, [&](PlacedEffectRecord& r)
			{ return Block(io, r, WritePlacedEffectRecord, ReadPlacedEffectRecord); });
	if (form == Form::E1)
		return Counted(io, w.PlacedEffects, PlacedEffectE1Bytes, [&](PlacedEffectRecord& r)
			{ return io.Field(r.Reserved) && io.Field(r.NameIndex) && io.Padding(8) && io.Field(r.Position) &&
				  io.Field(r.Scale) && io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) &&
				  io.Field(r.EffectId0) && io.Field(r.EffectId1) && io.Field(r.Color) && io.Field(r.Opacity) &&
				  io.Field(r.HeightOffset); });
	return Counted(io, w.PlacedEffects, PlacedEffectBytes, [&](PlacedEffectRecord& r)
		{
		uint32_t reserved = 0; // written 0, dropped on reading
		return io.Field(reserved) && io.Field(r.NameIndex) && io.Field(r.Position) && io.Field(r.Scale) &&
			io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.EffectId0) &&
			io.Field(r.EffectId1) && io.Field(r.Color) && io.Field(r.Opacity) && io.Field(r.HeightOffset) &&
			io.Field(r.Locked); });
}

// S1 and S2: one 64-byte record per sound holding its one node; the nodes go to the node
// array in sound order. S2 has one dropped byte after the section, even when it is empty.
template <typename Io>
bool TransferOldSounds(Io& io, World& w, Form form)
{
	uint32_t index = 0;
	const bool ok = Counted(io, w.Sounds, OldSoundBytes, [&](SoundRecord& r)
		{
		if constexpr (Io::Reading)
		{
			if (index == 0)
				w.SoundNodes.Allocate(w.Sounds.GetCount());
			r.NodeCount = 1;
		}
		SoundNodeRecord& node = w.SoundNodes[index++];
		return io.Field(r.NameIndex) && io.Padding(12) && io.Field(node.Position) && io.Field(r.SoundIndex) &&
			io.Field(r.Reserved) && io.Field(r.Volume) && io.Field(r.MinRange) && io.Field(r.MaxRange) &&
			io.Field(r.HeightOffset) && io.Padding(8); });
	uint8_t dropped = 0;
	return ok && (form != Form::S2 || io.Field(dropped));
}

template <typename Io>
bool TransferSounds(Io& io, World& w, Form form)
{
	if (form == Form::S1 || form == Form::S2)
		return TransferOldSounds(io, w, form);
	if (form == Form::S0)
	{
		// The oldest form has no node array. What its records' node counts held is unknown; a
		// count left standing would make later readers walk nodes that do not exist.
		return Counted(io, w.Sounds, SoundRecordBytes, [&](SoundRecord& r)
			{
			if (!Block(io, r, WriteSoundRecord, ReadSoundRecord))
				return false;
			if constexpr (Io::Reading)
				r.NodeCount = 0;
			return true; });
	}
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
bool TransferPassability(Io& io, World& w, Form form)
{
	// A0 layer records have no force-open mask; the reader gives each layer an all-clear one.
	const uint32_t version = form == Form::A0 ? OldestWorldFileVersion : WorldFileVersion;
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

// A lake record's body flag and, when 1, its body through the lake manager.
template <typename Io>
bool TransferLakeBody(Io& io, LakeRecord& r)
{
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
	return Versioned(io, *lake) || io.Fail("A lake body is damaged or of an unknown version.");
}

// L0 lacks the bump map, reflectivity and ripples (they keep the reader's defaults); L1 has
// them; L2 adds the section value after the records. None of the three has LakeValue116 and
// LakeValue120, which become 1, and their surface animation numbers are dropped for -1.
template <typename Io>
bool TransferOldLakes(Io& io, World& w, Form form)
{
	bool present = false;
	const bool ok = Counted(
		io, w.Lakes, form == Form::L0 ? LakeL0Bytes : LakeL1Bytes, [&](LakeRecord& r)
		{
		if constexpr (Io::Reading)
		{
			r.BumpMapAnimation = -1;
			r.Reflectivity = 0.5f;
			r.RipplesEnabled = 1;
		}
		if (!(io.Field(r.LakeId) && io.Field(r.Name) && io.Field(r.WaterLevel) && io.Field(r.SurfaceTextureAnimation)))
			return false;
		if (form != Form::L0 && !io.Field(r.BumpMapAnimation))
			return false;
		if (!(io.Field(r.SurfaceColor) && io.Field(r.Direction) && io.Field(r.LakeValue72)))
			return false;
		if (form != Form::L0 && !(io.Field(r.Reflectivity) && io.Field(r.RipplesEnabled)))
			return false;
		if (!(io.Array(r.LakeSettings, LakeRecord::SettingCount) && io.Field(r.LakeValue112)))
			return false;
		if constexpr (Io::Reading)
		{
			r.SurfaceTextureAnimation = -1;
			r.LakeValue116 = 1;
			r.LakeValue120 = 1;
		}
		return TransferLakeBody(io, r); },
		&present);
	if (!ok)
		return false;
	if (form == Form::L2)
		return !present || io.Field(w.LakeSectionValue);
	if constexpr (Io::Reading)
		w.LakeSectionValue = -1;
	return true;
}

template <typename Io>
bool TransferLakes(Io& io, World& w, Form form)
{
	if (form != Form::Current)
		return TransferOldLakes(io, w, form);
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
		return TransferLakeBody(io, r); },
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

// How much of a light keyframe a form stores: the old forms only time and colour, the rest
// keeping the keyframe's defaults.
enum class KeyframeForm : uint8_t
{
	TimeAndColor,
	WithoutFlag,
	Whole
};

template <typename Io>
bool TransferKeyframe(Io& io, LightKeyframeRecord& k, KeyframeForm form)
{
	if (!(io.Field(k.Time) && io.Field(k.DiffuseColor)))
		return false;
	if (form == KeyframeForm::TimeAndColor)
		return true;
	return io.Field(k.Radius) && io.Field(k.Intensity) && io.Field(k.Enabled) && io.Field(k.ConstantAttenuation) &&
		io.Field(k.LinearAttenuation) && io.Field(k.QuadraticAttenuation) &&
		(form == KeyframeForm::WithoutFlag || io.Field(k.KeyFlag));
}

template <typename Io>
bool TransferGlobalLight(Io& io, World& w, Form form)
{
	const KeyframeForm keys = form == Form::G0 ? KeyframeForm::TimeAndColor : KeyframeForm::WithoutFlag;
	return io.Field(w.GlobalLightFlag) && io.Field(w.AmbientColor) && io.Field(w.Intensity) && io.Field(w.SunriseTime) &&
		io.Field(w.DayLength) && io.Field(w.SunsetTime) && io.Field(w.InitialTime) && io.Field(w.ShadowLength) &&
		CountedList(io, w.GlobalLightKeyframes, form == Form::G0 ? OldKeyframeBytes : GlobalKeyframeBytes, false,
			[&](LightKeyframeRecord& k)
			{ return TransferKeyframe(io, k, keys); });
}

// Q0 has dropped bytes around the name and time-and-colour keyframes; Q1 has no key flag.
template <typename Io>
bool TransferPointLights(Io& io, World& w, Form form)
{
	const KeyframeForm keys = form == Form::Q0 ? KeyframeForm::TimeAndColor
		: form == Form::Q1                     ? KeyframeForm::WithoutFlag
											   : KeyframeForm::Whole;
	const uint64_t keyBytes = form == Form::Q0 ? OldKeyframeBytes : form == Form::Q1 ? GlobalKeyframeBytes
																					 : PointKeyframeBytes;
	// The reader puts each keyframe in front: the document sorts them by time when it builds
	// its lights.
	return Counted(io, w.PointLights, form == Form::Q0 ? PointLightQ0Bytes : PointLightBytes, [&](PointLightRecord& r)
		{
		const bool q0 = form == Form::Q0;
		return io.Field(r.Position) && (!q0 || io.Padding(2)) && io.Field(r.NameIndex) && (!q0 || io.Padding(3)) &&
			io.Field(r.HeightOffset) &&
			CountedList(io, r.Keyframes, keyBytes, true, [&](LightKeyframeRecord& k)
				{ return TransferKeyframe(io, k, keys); }); });
}

// R0 stops after the object response; the values it lacks are set, the tint to opaque white.
template <typename Io>
bool TransferGrass(Io& io, World& w, Form form)
{
	if (!(io.Field(w.GrassUvAnimation) && io.Field(w.GrassDensity) && io.Field(w.GrassSpringiness) &&
			io.Field(w.GrassMotionResistance) && io.Field(w.GrassWindResponse) && io.Field(w.GrassObjectResponse)))
		return false;
	if (form == Form::R0)
	{
		if constexpr (Io::Reading)
		{
			w.GrassHeight = 1.0f;
			w.GrassTint = 0xFFFFFFFFu;
			w.UseGrass = 1;
		}
		return true;
	}
	return io.Field(w.GrassHeight) && io.Field(w.GrassTint) && io.Field(w.UseGrass);
}

template <typename Io>
bool TransferCameraPlanes(Io& io, World& w)
{
	return Counted(io, w.CameraPlanes, CameraPlaneBytes, [&](CameraPlaneRecord& r)
		{ return io.Field(r.PlaneNumber) && io.Field(r.RowEnd) && io.Field(r.RowStart) && io.Field(r.ColumnStart) &&
			  io.Field(r.ColumnEnd); });
}

// D0 has no Locked; it stays 0.
template <typename Io>
bool TransferPlacedDecals(Io& io, World& w, Form form)
{
	const bool locked = form != Form::D0;
	return Counted(io, w.PlacedDecals, locked ? PlacedDecalBytes : PlacedDecalD0Bytes, [&](PlacedDecalRecord& r)
		{ return io.Field(r.NameIndex) && io.Field(r.TypeIndex) && io.Field(r.Position) && io.Field(r.Scale) &&
			  io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.Color) && io.Field(r.Opacity) &&
			  io.Field(r.Priority) && io.Field(r.DecalFlag) && (!locked || io.Field(r.Locked)); });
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
bool TransferSection(Io& io, World& w, WorldLayoutEntry entry)
{
	const Form form = entry.form;
	const WorldSection section = entry.section;
	switch (section)
	{
	case WorldSection::Header: return TransferHeader(io, w, form);
	case WorldSection::Markers: return TransferMarkers(io, w);
	case WorldSection::TerrainAndEnvironment: return TransferTerrainAndEnvironment(io, w, form);
	case WorldSection::StringTable: return TransferStringTable(io, w);
	case WorldSection::Players: return TransferPlayers(io, w);
	case WorldSection::PlacedObjects: return TransferPlacedObjects(io, w, form);
	case WorldSection::PlacedEffects: return TransferPlacedEffects(io, w, form);
	case WorldSection::Sounds: return TransferSounds(io, w, form);
	case WorldSection::Passability: return TransferPassability(io, w, form);
	case WorldSection::Lakes: return TransferLakes(io, w, form);
	case WorldSection::CameraWaypoints: return TransferCameraWaypoints(io, w);
	case WorldSection::CameraPaths: return TransferCameraPaths(io, w);
	case WorldSection::CameraHeightGrid: return TransferCameraHeightGrid(io, w);
	case WorldSection::GlobalLight: return TransferGlobalLight(io, w, form);
	case WorldSection::PointLights: return TransferPointLights(io, w, form);
	case WorldSection::Grass: return TransferGrass(io, w, form);
	case WorldSection::CameraPlanes: return TransferCameraPlanes(io, w);
	case WorldSection::PlacedDecals: return TransferPlacedDecals(io, w, form);
	case WorldSection::CameraBoundaries: return TransferCameraBoundaries(io, w);
	case WorldSection::Sky: return TransferSky(io, w);
	}
	return false;
}
}

WorldFileLayout GetWorldFileLayout(uint32_t version)
{
	if (version < OldestWorldFileVersion || version > WorldFileVersion)
		return {};
	const LayoutTable& table = Layouts.versions[version - OldestWorldFileVersion];
	return {table.entries, table.count};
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
	const bool ok = TransferSection(io, world, WorldLayoutEntry{section, Form::Current});
	error = io.GetError();
	return ok;
}

bool ReadWorldSection(L_File& file, World& world, WorldLayoutEntry entry, const char*& error)
{
	WorldFieldReader io(file);
	const bool ok = TransferSection(io, world, entry);
	error = io.GetError();
	return ok;
}
