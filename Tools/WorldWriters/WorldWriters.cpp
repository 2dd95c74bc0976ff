/*
 * Turns a world description into the bytes of a world file of a chosen version. WriteWorldFile
 * looks up the section order for the version, writes the version number and passes each section
 * number to WriteSection, which calls that section's writer. The section writers test the version
 * themselves to add, drop or reorder fields. All of them share one Out, which appends to a memory
 * file and remembers the first failure, so later fields are skipped and the result is checked once
 * at the end. Strings, counted lists and nested objects have common forms there.
 */
#include "WorldWriters.h"

#include "L_BitArray.h"
#include "L_File.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_SortedStringTable.h"
#include "L_String.h"
#include "LakeBodies.h"

#include <cstring>
#include <functional>

namespace WorldWriters
{
namespace
{
// Section numbers of the file as a whole, 1 header to 20 sky.
enum Section : uint32_t
{
	// OrderRows lists these values as bare numbers, so a name inserted in the middle would shift
	// the ones after it and silently change the order of every version.
	Header = 1,
	Markers,
	Terrain,
	Strings,
	Players,
	Objects,
	Effects,
	Sounds,
	Passability,
	Lakes,
	Waypoints,
	Paths,
	HeightGrid,
	GlobalLight,
	PointLights,
	Grass,
	Planes,
	Decals,
	Boundaries,
	Sky
};

// The section order of each range of versions, as the file history lists it.
struct OrderRow
{
	// Both ends are included. The rows cover 100 to 125 without gap or overlap, so a supported
	// version matches exactly one.
	uint32_t first, last;
	std::vector<uint32_t> order;
};
// Built on the first call and kept for the rest of the program, so a pointer to a row stays valid.
const std::vector<OrderRow>& OrderRows()
{
	// Markers (2) follow sounds (8) up to version 119 and move to second place from 120 on. The
	// height grid (13) arrives in 112 but goes before the global light (14), which 107 already
	// had.
	static const std::vector<OrderRow> rows = {{100, 101, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10}},
		{102, 106, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12}}, {107, 109, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 14}},
		{110, 111, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 14, 15}},
		{112, 112, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 13, 14, 15}},
		{113, 115, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 13, 14, 15, 16}},
		{116, 118, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
		{119, 119, {1, 3, 4, 5, 6, 7, 8, 2, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
		{120, 122, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
		{123, 124, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
		{125, 125, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}};
	return rows;
}

// The field writers: little-endian values appended to a memory file.
struct Out
{
	// Not owned: the file must outlive this object.
	L_File& file;
	bool ok = true;

	// Once ok is false nothing more is appended, so callers need not test each field. A size of 0
	// is skipped, so the data pointer of an empty vector never reaches the file.
	void Bytes(const void* data, size_t size)
	{
		if (ok && size > 0)
			ok = file.Write(data, size, 1);
	}
	// These copy the value's bytes as they lie in memory, so the little-endian order comes from
	// the machine. Writing field by field keeps struct padding out of the file.
	void U8(uint8_t v) { Bytes(&v, 1); }
	void U16(uint16_t v) { Bytes(&v, 2); }
	void U32(uint32_t v) { Bytes(&v, 4); }
	void I32(int32_t v) { Bytes(&v, 4); }
	void F32(float v) { Bytes(&v, 4); }
	void Zeros(uint32_t n)
	{
		for (uint32_t i = 0; i < n; ++i)
			U8(0);
	}
	void Vec(const L_Vector& v)
	{
		F32(v.x);
		F32(v.y);
		F32(v.z);
		F32(v.w);
	}
	// The engine's serial string: a byte 0 (wide), the count of characters with the
	// terminator (0 for an empty string), the characters as UTF-16 units.
	void Str(const std::string& text)
	{
		// "Pond" takes 15 bytes: the 0, the count 5, four units and the terminator. An empty
		// string takes 5 and has no terminator.
		U8(0);
		if (text.empty())
		{
			U32(0);
			return;
		}
		U32(uint32_t(text.size() + 1));
		// Through uint8_t first, because char may be signed: 0xE9 would otherwise widen to 0xFFE9
		// instead of 0x00E9.
		for (const char c : text)
			U16(uint16_t(uint8_t(c)));
		U16(0);
	}
	// The counted frame: a present flag, and when there are records, the count and them.
	template <typename T>
	void Counted(const std::vector<T>& items, const std::function<void(const T&)>& each)
	{
		// An empty list is this single 0 byte, with no count after it. The callback runs in list
		// order before Counted returns, so callers may capture locals by reference and keep
		// running totals.
		U8(items.empty() ? 0 : 1);
		if (items.empty())
			return;
		U32(uint32_t(items.size()));
		for (const T& item : items)
			each(item);
	}
	template <typename Object>
	void Nested(const Object& object)
	{
		// Save writes to the file directly, past the check in Bytes. Testing ok first also keeps a
		// later success from hiding an earlier failure.
		if (ok)
			ok = object.Save(file);
	}
};

void WriteHeader(Out& out, const WorldDescription& d, uint32_t version)
{
	if (version >= 121)
		out.U32(102); // the sub-version
	out.Str(d.mapName);
	out.Str(d.mapDescription);
	out.U32(d.mapNameTextId);
	out.U32(d.mapDescriptionTextId);
	if (version >= 122)
	{
		out.U16(d.mapWidth);
		out.U16(d.mapDepth);
	}
	if (version >= 121)
		out.U16(d.gameTypes);
	out.U32(d.startPointCount);
	out.U8(d.headerFlag);
	// No count is stored, so the number of pixels must be fixed: a shorter minimap is padded with
	// 0 and a longer one cut.
	for (uint32_t i = 0; i < MinimapPixelCount; ++i)
		out.U16(i < d.minimap.size() ? d.minimap[i] : 0);
}

void WriteTerrain(Out& out, const WorldDescription& d, uint32_t version)
{
	// The flag covers only the terrain body and the texture usage. The environment values below
	// are written without a terrain too.
	out.U8(d.hasTerrain ? 1 : 0);
	if (d.hasTerrain)
	{
		if (out.ok)
			out.ok = TerrainWriters::WriteTerrainSection(out.file, d.terrain);
		if (version >= 110)
		{
			out.U32(uint32_t(d.textureUsage.size()));
			for (const TextureUsageEntry& e : d.textureUsage)
			{
				out.U32(e.TextureIndex);
				out.U32(e.Count);
			}
		}
	}
	// The oldest form has its own order, humidity first and precipitation last, and returns before
	// the newer fields.
	if (version <= 103)
	{
		out.F32(d.minHumidity);
		out.F32(d.maxHumidity);
		out.F32(d.initialHumidity);
		out.F32(d.legacyCloudValue);
		out.Vec(d.windDirection);
		out.U32(d.precipitationType);
		return;
	}
	out.U32(d.precipitationType);
	out.U32(d.windType);
	out.F32(d.minHumidity);
	out.F32(d.maxHumidity);
	out.F32(d.initialHumidity);
	out.F32(d.minWindSpeed);
	out.F32(d.maxWindSpeed);
	out.F32(d.initialWindSpeed);
	out.Vec(d.windDirection);
	out.F32(d.windVariance);
	// Each version here ends the section earlier: 104 after the wind variance, 105 after the
	// camera boundary. From 106 on the fog values follow.
	if (version == 104)
		return;
	for (const float side : d.cameraBoundary)
		out.F32(side);
	if (version == 105)
		return;
	// Inserted before the fog values, not appended, so fog starts 17 bytes later from version 117
	// on.
	if (version >= 117)
	{
		for (const float side : d.passabilityBoundary)
			out.F32(side);
		out.U8(d.edgeFlags);
	}
	out.U32(d.fogOfWarColor);
	out.F32(d.fogOfWarAlpha);
	if (version >= 120)
		out.U8(d.cloudLayerVisible);
}

void WriteStrings(Out& out, const WorldDescription& d)
{
	std::vector<L_String> strings(d.strings.size());
	for (size_t i = 0; i < d.strings.size(); ++i)
		strings[i] = d.strings[i].c_str();
	L_SortedStringTable table;
	table.Build(strings.data(), uint32_t(strings.size()));
	// The block is made in memory first because its length goes before it. If WriteBlock fails, ok
	// turns false and neither length nor block is written.
	std::vector<uint8_t> block(table.GetBlockSize());
	if (!table.WriteBlock(block.data(), uint32_t(block.size())))
		out.ok = false;
	out.U32(uint32_t(block.size()));
	out.Bytes(block.data(), block.size());
}

void WriteMarkers(Out& out, const WorldDescription& d)
{
	out.Counted<MarkerRecord>(d.markers, [&](const MarkerRecord& r)
		{
		out.U32(r.MarkerType);
		out.I32(r.NameIndex);
		out.Zeros(8);
		out.Vec(r.Position);
		// The count is stored as given, but every entry of Parameters follows whatever it says, so
		// all marker records have one size.
		out.U32(r.ParameterCount);
		for (const MarkerParameterEntry& e : r.Parameters)
		{
			out.U32(e.ParameterIndex);
			out.U32(e.Value0);
			out.U32(e.Value1);
		} });
}

void WritePlayers(Out& out, const WorldDescription& d)
{
	out.Counted<PlayerRecord>(d.players, [&](const PlayerRecord& r)
		{
		out.Vec(r.StartPosition);
		out.U32(r.PlayerIndex);
		out.I32(r.Clan);
		out.U32(r.TeamColor);
		out.U32(r.Control);
		for (const uint32_t stance : r.Stance)
			out.U32(stance);
		out.U8(r.InUse);
		// With InUse these fill 8 bytes.
		out.Zeros(7); });
}

// NameIndex through Color: the 76 bytes every form of a placed object begins with.
void WriteObjectBlock(Out& out, const PlacedObjectRecord& r)
{
	// Four values (16), two vectors (32), three angles (12), three values (12) and the colour (4)
	// make the 76. WriteObjects puts the version's own fields after them.
	out.I32(r.NameIndex);
	out.U32(r.Kind);
	out.U32(r.TypeIndex);
	out.U32(r.Variant);
	out.Vec(r.Position);
	out.Vec(r.Scale);
	out.F32(r.AngleX);
	out.F32(r.AngleY);
	out.F32(r.AngleZ);
	out.I32(r.PlayerId);
	out.F32(r.FireCover);
	out.I32(r.Hitpoints);
	out.U32(r.Color.value);
}

void WriteObjects(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<ObjectDescription>(d.objects, [&](const ObjectDescription& o)
		{
		const PlacedObjectRecord& r = o.block;
		WriteObjectBlock(out, r);
		// The old form ends here at 80 bytes; member values are not stored.
		if (version <= 114)
		{
			out.Zeros(4);
			return;
		}
		// The count stands here, but the members come only after the later fields, so new fields
		// have to go between the two.
		out.U32(uint32_t(o.memberValues.size()));
		if (version >= 119)
		{
			out.F32(r.HeightOffset);
			out.I32(r.ResourceQuantity);
		}
		if (version >= 122)
		{
			out.U8(r.IsMaster);
			out.U8(r.Joinable);
			out.I32(r.GroupId);
		}
		if (version >= 124)
			out.U8(r.Locked);
		for (size_t i = 0; i < o.memberValues.size(); ++i)
		{
			out.U32(o.memberValues[i]);
			// A missing name index becomes -1; surplus ones are ignored, as memberValues sets the
			// count.
			out.I32(i < o.memberNameIndices.size() ? o.memberNameIndices[i] : -1);
		} });
}

void WriteEffects(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<PlacedEffectRecord>(d.effects, [&](const PlacedEffectRecord& r)
		{
		// Sizes by version: 96 bytes up to 102, 80 from 103 to 123, and 73 from 124 on, where the
		// 8 zeros are gone and Locked is a single byte.
		const bool block = version <= 123;
		out.U32(block ? r.Reserved : 0);
		out.I32(r.NameIndex);
		if (block)
			out.Zeros(8);
		out.Vec(r.Position);
		out.Vec(r.Scale);
		out.F32(r.AngleX);
		out.F32(r.AngleY);
		out.F32(r.AngleZ);
		out.I32(r.EffectId0);
		out.I32(r.EffectId1);
		out.U32(r.Color.value);
		out.F32(r.Opacity);
		out.F32(r.HeightOffset);
		// Versions 103 to 123 have no place for Locked, so it is lost there.
		if (version <= 102 || version >= 124)
			out.U8(r.Locked);
		if (version <= 102)
			out.Zeros(15); });
}

void WriteSoundRecord(Out& out, const SoundRecord& r, uint32_t nodeCount)
{
	out.I32(r.NameIndex);
	out.U32(nodeCount);
	out.I32(r.SoundIndex);
	out.U32(r.Reserved);
	out.F32(r.Volume);
	out.F32(r.MinRange);
	out.F32(r.MaxRange);
	out.F32(r.HeightOffset);
}

void WriteSounds(Out& out, const WorldDescription& d, uint32_t version)
{
	// Version 100 keeps the node counts but no positions.
	if (version == 100)
	{
		out.Counted<SoundRecord>(d.sounds, [&](const SoundRecord& r)
			{ WriteSoundRecord(out, r, r.NodeCount); });
		return;
	}
	if (version <= 113)
	{
		// One 64-byte record per sound with its first node.
		uint32_t firstNode = 0;
		out.Counted<SoundRecord>(d.sounds, [&](const SoundRecord& r)
			{
			out.I32(r.NameIndex);
			out.Zeros(12);
			// firstNode is the sum of the counts so far. With counts 1 and 2 the sounds take nodes
			// 0 and 1, and node 2 is dropped. A sound without nodes, or past the end of the list,
			// gets a default vector.
			out.Vec(r.NodeCount > 0 && firstNode < d.soundNodes.size() ? d.soundNodes[firstNode].Position : L_Vector());
			firstNode += r.NodeCount;
			out.I32(r.SoundIndex);
			out.U32(r.Reserved);
			out.F32(r.Volume);
			out.F32(r.MinRange);
			out.F32(r.MaxRange);
			out.F32(r.HeightOffset);
			out.Zeros(8); });
		if (version == 113)
			out.U8(0); // the byte after the section, there even when it is empty
		return;
	}
	out.Counted<SoundRecord>(d.sounds, [&](const SoundRecord& r)
		{ WriteSoundRecord(out, r, r.NodeCount); });
	// Nodes have no presence flag of their own, so without sounds nothing follows, even when
	// soundNodes is not empty.
	if (d.sounds.empty())
		return;
	// The total is the size of the list; it is not compared with the sum of the NodeCount values.
	out.U32(uint32_t(d.soundNodes.size()));
	for (const SoundNodeRecord& node : d.soundNodes)
		out.Vec(node.Position);
}

// A mask's presence byte and, when it has bits, the mask (a value per bit, not 0 for set).
void WriteGivenMask(Out& out, const std::vector<uint8_t>& bits)
{
	out.U8(bits.empty() ? 0 : 1);
	// The mask writes to the file itself, so ok is tested here; otherwise its result would
	// overwrite an earlier failure.
	if (bits.empty() || !out.ok)
		return;
	L_BitArray mask;
	mask.Resize(uint32_t(bits.size()));
	for (uint32_t i = 0; i < bits.size(); ++i)
		mask.Set(i, bits[i] != 0);
	out.ok = mask.WriteToFile(out.file);
}

void WritePassability(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<LayerDescription>(d.layers, [&](const LayerDescription& layer)
		{
		out.U8(layer.enabled);
		out.U32(layer.categoryIndex);
		out.Str(layer.name);
		out.F32(layer.maxWaterDepth);
		out.F32(layer.maxSlope);
		out.U8(0); // no grid
		// A given allow mask switches both masks to the given form: allowBits is then ignored, and
		// an empty force-open mask is just a 0 byte. A force-open mask without an allow mask is
		// not used.
		if (!layer.allowMask.empty())
		{
			WriteGivenMask(out, layer.allowMask);
			if (version >= 116)
				WriteGivenMask(out, layer.forceOpenMask);
		}
		else
		{
			L_BitArray mask;
			// With allowBits 256 this is 256 clear bits, then from version 116 on 256 set ones.
			// With 0 only the presence bytes are written.
			mask.Resize(layer.allowBits);
			out.U8(layer.allowBits > 0 ? 1 : 0);
			if (layer.allowBits > 0 && out.ok)
				out.ok = mask.WriteToFile(out.file);
			if (version >= 116)
			{
				// A force-open mask of set bits, unlike the clear one a reader gives older files.
				mask.SetAll();
				out.U8(layer.allowBits > 0 ? 1 : 0);
				if (layer.allowBits > 0 && out.ok)
					out.ok = mask.WriteToFile(out.file);
			}
		}
		out.U8(layer.regions.empty() ? 0 : 1);
		// Copied as given, so the caller must supply bytes already in the stored form.
		out.Bytes(layer.regions.data(), layer.regions.size()); });
	// One byte for the whole section, and only when there are layers; an empty section is the
	// single byte from Counted.
	if (!d.layers.empty())
		out.U8(0); // no region heights
}

void WriteLakes(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<LakeDescription>(d.lakes, [&](const LakeDescription& lake)
		{
		const LakeRecord& r = lake.values;
		out.U32(r.LakeId);
		out.Str(r.Name.GetNarrow());
		out.F32(r.WaterLevel);
		out.I32(r.SurfaceTextureAnimation);
		if (version >= 108)
			out.I32(r.BumpMapAnimation);
		out.U32(r.SurfaceColor.value);
		out.F32(r.Direction);
		out.F32(r.LakeValue72);
		if (version >= 108)
		{
			out.F32(r.Reflectivity);
			out.U8(r.RipplesEnabled);
		}
		for (const uint32_t setting : r.LakeSettings)
			out.U32(setting);
		out.U32(r.LakeValue112);
		if (version >= 118)
		{
			out.U32(r.LakeValue116);
			out.U32(r.LakeValue120);
		}
		// Tested against 0 inclusive because 0 is a body number; -1 means none.
		out.U8(lake.sampleBody >= 0 ? 1 : 0);
		if (lake.sampleBody >= 0 && out.ok)
			out.ok = WriteSampleLakeBody(out.file, uint32_t(lake.sampleBody)); });
	// One value for the section as a whole, after the last lake.
	if (version >= 109 && !d.lakes.empty())
		out.I32(d.lakeSectionValue);
}

void WriteWaypoints(Out& out, const WorldDescription& d)
{
	out.Counted<CameraWaypointRecord>(d.waypoints, [&](const CameraWaypointRecord& r)
		{
		out.I32(r.NameIndex);
		// With the name index these fill 16 bytes, so each of the two vectors starts at a multiple
		// of 16 within the record.
		out.Zeros(12);
		out.Vec(r.Eye);
		out.Vec(r.Target); });
}

void WritePaths(Out& out, const WorldDescription& d)
{
	out.Counted<CameraPathDescription>(d.cameraPaths, [&](const CameraPathDescription& p)
		{
		out.I32(p.nameIndex);
		out.U8(p.arcLengthFlag);
		out.U8(p.pathFlag1);
		out.U32(p.splineType);
		out.U32(p.totalTime);
		// Three empty objects in fixed order, written even for a path with nodes, since no flag or
		// count tells a reader that they are absent.
		out.Nested(L_HermiteSpline());
		out.Nested(L_KeyframePath());
		out.Nested(L_HermiteSpline());
		out.U32(uint32_t(p.nodes.size()));
		for (const CameraPathNodeRecord& n : p.nodes)
		{
			out.I32(n.NameIndex);
			out.Vec(n.Position);
			out.Vec(n.Target);
			// The orientation goes w first, unlike Vec, which ends with w, so Vec cannot be used
			// here.
			out.F32(n.Orientation.w);
			out.F32(n.Orientation.x);
			out.F32(n.Orientation.y);
			out.F32(n.Orientation.z);
			out.F32(n.NodeValue);
			out.F32(n.Tension);
			out.F32(n.Continuity);
			out.F32(n.Bias);
		} });
}

void WriteHeightGrid(Out& out, const WorldDescription& d)
{
	// One value per second vertex both ways and the last one.
	const uint32_t count = ((d.terrain.rows + 1) / 2 + 1) * ((d.terrain.columns + 1) / 2 + 1);
	for (uint32_t i = 0; i < count; ++i)
		out.F32(i < d.cameraHeightGrid.size() ? d.cameraHeightGrid[i] : 0.0f);
}

// Time and colour only before version 111; the key flag only on point lights from 119 on.
void WriteKeyframe(Out& out, const LightKeyframeRecord& k, bool whole, bool withFlag)
{
	out.F32(k.Time);
	out.U32(k.DiffuseColor.value);
	// The short form is 8 bytes, the whole one 29, or 30 with the key flag. withFlag has no effect
	// on the short form.
	if (!whole)
		return;
	out.F32(k.Radius);
	out.F32(k.Intensity);
	out.U8(k.Enabled);
	out.F32(k.ConstantAttenuation);
	out.F32(k.LinearAttenuation);
	out.F32(k.QuadraticAttenuation);
	if (withFlag)
		out.U8(k.KeyFlag);
}

void WriteGlobalLight(Out& out, const WorldDescription& d, uint32_t version)
{
	out.U8(d.globalLightFlag);
	out.U32(d.ambientColor);
	out.F32(d.intensity);
	out.F32(d.sunriseTime);
	out.F32(d.dayLength);
	out.F32(d.sunsetTime);
	out.F32(d.initialTime);
	out.F32(d.shadowLength);
	// No presence flag here: the count is written even when it is 0.
	out.U32(uint32_t(d.globalKeyframes.size()));
	for (const LightKeyframeRecord& k : d.globalKeyframes)
		WriteKeyframe(out, k, version >= 111, false);
}

void WritePointLights(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<PointLightDescription>(d.pointLights, [&](const PointLightDescription& p)
		{
		out.Vec(p.position);
		// Only version 110 has these 2 zeros and the 3 after the name index; they put the later
		// fields 5 bytes further on.
		if (version == 110)
			out.Zeros(2);
		out.I32(p.nameIndex);
		if (version == 110)
			out.Zeros(3);
		out.F32(p.heightOffset);
		out.U32(uint32_t(p.keyframes.size()));
		for (const LightKeyframeRecord& k : p.keyframes)
			WriteKeyframe(out, k, version >= 111, version >= 119); });
}

void WriteGrass(Out& out, const WorldDescription& d, uint32_t version)
{
	out.U32(d.grassUvAnimation);
	out.U32(d.grassDensity);
	out.F32(d.grassSpringiness);
	out.F32(d.grassMotionResistance);
	out.F32(d.grassWindResponse);
	out.F32(d.grassObjectResponse);
	// 24 bytes up to version 114, 33 from 115 on.
	if (version <= 114)
		return;
	out.F32(d.grassHeight);
	out.U32(d.grassTint);
	out.U8(d.useGrass);
}

void WritePlanes(Out& out, const WorldDescription& d)
{
	out.Counted<CameraPlaneRecord>(d.cameraPlanes, [&](const CameraPlaneRecord& r)
		{
		out.U32(r.PlaneNumber);
		// The rows go end first and the columns start first; the order is part of the format.
		out.F32(r.RowEnd);
		out.F32(r.RowStart);
		out.F32(r.ColumnStart);
		out.F32(r.ColumnEnd); });
}

void WriteDecals(Out& out, const WorldDescription& d, uint32_t version)
{
	out.Counted<PlacedDecalRecord>(d.decals, [&](const PlacedDecalRecord& r)
		{
		out.I32(r.NameIndex);
		out.U32(r.TypeIndex);
		out.Vec(r.Position);
		out.Vec(r.Scale);
		out.F32(r.AngleX);
		out.F32(r.AngleY);
		out.F32(r.AngleZ);
		out.U32(r.Color.value);
		out.F32(r.Opacity);
		out.U8(r.Priority);
		out.U8(r.DecalFlag);
		// Makes the record 63 bytes instead of 62.
		if (version >= 124)
			out.U8(r.Locked); });
}

void WriteBoundaries(Out& out, const WorldDescription& d)
{
	// Unlike the Counted sections, an empty list is a count of 0 with no presence byte.
	out.U32(uint32_t(d.cameraBoundaries.size()));
	for (const CameraBoundaryRecord& r : d.cameraBoundaries)
	{
		out.I32(r.NameIndex);
		out.F32(r.Left);
		out.F32(r.Top);
		out.F32(r.Right);
		out.F32(r.Bottom);
		for (const uint16_t pixel : r.Minimap)
			out.U16(pixel);
	}
}

void WriteSky(Out& out, const WorldDescription& d)
{
	out.U8(d.useSkyBox);
	out.U32(d.skyColor);
	out.U32(d.skyWrapU);
	out.U32(d.skyWrapV);
	out.U32(d.skyIndex);
}

void WriteSection(Out& out, const WorldDescription& d, uint32_t section, uint32_t version)
{
	// A new section needs a number in the enum, a case here and a place in OrderRows. A number
	// without a case turns ok false, and WriteWorldFile then returns false.
	switch (section)
	{
	case Header: return WriteHeader(out, d, version);
	case Markers: return WriteMarkers(out, d);
	case Terrain: return WriteTerrain(out, d, version);
	case Strings: return WriteStrings(out, d);
	case Players: return WritePlayers(out, d);
	case Objects: return WriteObjects(out, d, version);
	case Effects: return WriteEffects(out, d, version);
	case Sounds: return WriteSounds(out, d, version);
	case Passability: return WritePassability(out, d, version);
	case Lakes: return WriteLakes(out, d, version);
	case Waypoints: return WriteWaypoints(out, d);
	case Paths: return WritePaths(out, d);
	case HeightGrid: return WriteHeightGrid(out, d);
	case GlobalLight: return WriteGlobalLight(out, d, version);
	case PointLights: return WritePointLights(out, d, version);
	case Grass: return WriteGrass(out, d, version);
	case Planes: return WritePlanes(out, d);
	case Decals: return WriteDecals(out, d, version);
	case Boundaries: return WriteBoundaries(out, d);
	case Sky: return WriteSky(out, d);
	default: out.ok = false;
	}
}
}

bool WriteWorldFile(const WorldDescription& description, uint32_t version, std::vector<uint8_t>& bytes)
{
	// Cleared before the version check, so an unsupported version leaves bytes empty rather than
	// holding an earlier result.
	bytes.clear();
	const OrderRow* row = nullptr;
	for (const OrderRow& candidate : OrderRows())
		if (version >= candidate.first && version <= candidate.last)
			row = &candidate;
	if (row == nullptr)
		return false;
	L_File file;
	if (!file.CreateMemory())
		return false;
	// The version goes first, ahead of the sections, because their order and form depend on it.
	Out out{file};
	out.U32(version);
	for (const uint32_t section : row->order)
		WriteSection(out, description, section, version);
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	// Copied out because the memory file ends with this function. This happens even after a
	// failure, so bytes may hold a partial file when the result is false.
	if (file.GetMemoryBlock(data, size) && data != nullptr)
		bytes.assign(data, data + size);
	return out.ok;
}
}
