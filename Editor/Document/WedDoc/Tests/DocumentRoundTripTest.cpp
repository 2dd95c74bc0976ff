// The round-trip guard: a world opened in the document and saved again holds what it held. Every
// source (the world writer's full description in every version from 100 to 125, both sample
// levels, the world tests' kitchen sink) is read by World::Load (the first load), opened in the
// document, saved twice (the two files are byte for byte the same), and the saved file read again
// (the second load). The two loads are compared field by field, every record of every kind; a
// difference passes only when the table of allowed differences below names it, each once, with
// the reason the editor changes it. Every change keeps this test green: one that drops or
// alters what a world holds either mends itself or says why here.
#include "RasterizerFixture.h"

#include "CWedDoc.h"
#include "DocumentEngine.h"
#include "DocumentPrompts.h"
#include "L_ClothSystem.h"
#include "L_Lake.h"
#include "L_LakeManager.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"
#include "TempFolder.h"
#include "WorldFileSupport.h"
#include "WorldWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path SampleContent = TOVARA_SAMPLE_CONTENT;

// ---- A world as lines of text ----------------------------------------------------------------

std::string Text(uint32_t value)
{
	// The casts at the call sites matter: a 64-bit size has no exact overload here and would be
	// ambiguous, so counts are narrowed with uint32_t(...) before they are printed.
	return std::to_string(value);
}
std::string Text(int32_t value)
{
	return std::to_string(value);
}
std::string Text(float value)
{
	// Nine significant digits are enough to tell any two different finite floats apart, so
	// comparing the text is as strict as comparing the numbers. It also keeps the sign of zero: 0
	// and -0 print differently.
	char text[32];
	std::snprintf(text, sizeof text, "%.9g", double(value));
	return text;
}
std::string Text(const L_Vector& v)
{
	return Text(v.x) + " " + Text(v.y) + " " + Text(v.z) + " " + Text(v.w);
}
std::string Text(const L_Quaternion& q)
{
	// The scalar part comes first here, unlike the vector above, which puts w last.
	return Text(q.w) + " " + Text(q.x) + " " + Text(q.y) + " " + Text(q.z);
}
std::string Text(L_Color color)
{
	// The text has a fixed width of ten characters, "0x" and eight hex digits. FogAlphaSet relies
	// on that: it takes the alpha from characters 2 and 3 and the colour from the six after them.
	char text[16];
	std::snprintf(text, sizeof text, "0x%08X", color.value);
	return text;
}
std::string Text(const L_String& text)
{
	return "\"" + std::string(text.GetNarrow()) + "\"";
}

// Bulky data (terrain, masks, bodies, splines, minimaps) as its size and a hash of its bytes.
std::string Digest(const void* data, size_t size)
{
	// This is the 64-bit FNV-1a hash: each byte is xored in before the multiplication, so the
	// order of the bytes counts as well as their values. With size 0 the loop never reads data,
	// and the text starts with "0 bytes", which MaskWasEmpty looks for.
	uint64_t hash = 14695981039346656037ull;
	for (size_t i = 0; i < size; ++i)
		hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
	// The longest text is 20 digits, " bytes, " and 16 hex digits, 44 characters and the final
	// zero, so 48 is enough.
	char text[48];
	std::snprintf(text, sizeof text, "%zu bytes, %016llx", size, static_cast<unsigned long long>(hash));
	return text;
}
// An object by its own file form.
template <typename Object>
std::string SavedDigest(Object& object)
{
	// The object is written to a file in memory and the digest is taken while that file still
	// exists, as data points into its block. The steps run in order and the first that fails ends
	// the chain, so the block is not read after a failed save.
	L_File file;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !object.Save(file) || !file.GetMemoryBlock(data, size))
		return "(not saved)";
	return Digest(data, size_t(size));
}

using Snapshot = std::map<std::string, std::string>;

// Collects one world as lines in a sorted map from path to value. It holds references to both the
// world and the map, so both must outlive it. The sorted order is what lets Compare walk two
// snapshots side by side.
class SnapshotWriter
{
public:
	SnapshotWriter(World& world, Snapshot& lines) : m_world(world), m_lines(lines) {}

	// Adding a path twice replaces the first value without notice, so each record needs a path of
	// its own. A new field needs a path that no other field uses.
	void Add(const std::string& path, const std::string& value) { m_lines[path] = value; }
	// A record's name: its string, or <none> for an index without one.
	std::string Name(int32_t index) const
	{
		// Records are compared by the string and not by its index, so a save may number its string
		// table differently without making a difference here.
		const L_String* name = m_world.GetString(index);
		return name != nullptr ? Text(*name) : "<none>";
	}

private:
	World& m_world;
	Snapshot& m_lines;
};

// For example "Markers" and 3 give "Markers[3]". The numbers are not padded, so the map puts [10]
// before [2]; that is harmless, as both snapshots sort the same way.
std::string Indexed(const std::string& kind, uint32_t index)
{
	return kind + "[" + std::to_string(index) + "]";
}

// Values put on one line are compared and allowed together. The three attenuation factors share a
// line, so the table of allowed differences cannot permit a change of one and forbid a change of
// another.
void AddKey(SnapshotWriter& out, const std::string& path, const LightKeyframeRecord& key)
{
	out.Add(path + ".Time", Text(key.Time));
	out.Add(path + ".DiffuseColor", Text(key.DiffuseColor));
	out.Add(path + ".Intensity", Text(key.Intensity));
	out.Add(path + ".Radius", Text(key.Radius));
	out.Add(path + ".Enabled", Text(uint32_t(key.Enabled)));
	out.Add(path + ".Attenuation", Text(key.ConstantAttenuation) + " " + Text(key.LinearAttenuation) + " " + Text(key.QuadraticAttenuation));
	out.Add(path + ".KeyFlag", Text(uint32_t(key.KeyFlag)));
}

// The keys by time (equal times as they come), and apart from them the order the file holds
// them in.
void AddKeysByTime(SnapshotWriter& out, const std::string& path, std::vector<LightKeyframeRecord> keys)
{
	// The order is judged before the sort below destroys it. Keys at 0.5, 0.25, 0.75 stop rising
	// at the second and stop falling at the third, so they count as unordered.
	bool rising = true, falling = true;
	for (size_t k = 1; k < keys.size(); ++k)
	{
		rising = rising && keys[k - 1].Time <= keys[k].Time;
		falling = falling && keys[k - 1].Time >= keys[k].Time;
	}
	// Falling is tested first, so keys that all have the same time, which are both rising and
	// falling, count as "latest first", the one result LatestFirst accepts.
	out.Add(path + ".KeysInFile", keys.size() < 2 ? "one or none" : falling ? "latest first"
			: rising                                                        ? "earliest first"
																			: "unordered");
	// After the sort, key k of one load is held against key k of the other even if the files store
	// them in different orders. The vector is a copy, so the caller's keys stay as they were.
	std::stable_sort(keys.begin(), keys.end(), [](const LightKeyframeRecord& a, const LightKeyframeRecord& b)
		{ return a.Time < b.Time; });
	out.Add(path + ".KeyCount", Text(uint32_t(keys.size())));
	for (uint32_t k = 0; k < keys.size(); ++k)
		AddKey(out, Indexed(path + ".Keys", k), keys[k]);
}

// Adds the fields the world has once, then the terrain. It is not a pure read: it clears the
// colours of the terrain's first material, so it may only be given a world that is thrown away
// afterwards, as LoadSnapshot does.
void AddWorldFields(SnapshotWriter& out, World& w)
{
	out.Add("Header.MapName", Text(w.MapName));
	out.Add("Header.MapDescription", Text(w.MapDescription));
	out.Add("Header.MapTextIds", Text(w.MapNameTextId) + " " + Text(w.MapDescriptionTextId));
	out.Add("Header.MapWidth", Text(uint32_t(w.MapWidth)));
	out.Add("Header.MapDepth", Text(uint32_t(w.MapDepth)));
	out.Add("Header.StartPointCount", Text(w.StartPointCount));
	out.Add("Header.HeaderFlag", Text(uint32_t(w.HeaderFlag)));
	out.Add("Header.GameTypes", Text(uint32_t(w.GameTypes)));
	out.Add("Header.Minimap", Digest(w.Minimap, sizeof w.Minimap));
	out.Add("Sky.UseSkyBox", Text(uint32_t(w.UseSkyBox)));
	out.Add("Sky.SkyColor", Text(w.SkyColor));
	out.Add("Sky.SkyWrap", Text(w.SkyWrapU) + " " + Text(w.SkyWrapV));
	out.Add("Sky.SkyIndex", Text(w.SkyIndex));
	out.Add("Environment.FogOfWarColor", Text(w.FogOfWarColor));
	out.Add("Environment.FogOfWarAlpha", Text(w.FogOfWarAlpha));
	out.Add("Environment.Humidity", Text(w.MinHumidity) + " " + Text(w.MaxHumidity) + " " + Text(w.InitialHumidity));
	out.Add("Environment.PrecipitationType", Text(w.PrecipitationType));
	out.Add("Environment.WindType", Text(w.WindType));
	out.Add("Environment.WindSpeed", Text(w.MinWindSpeed) + " " + Text(w.MaxWindSpeed) + " " + Text(w.InitialWindSpeed));
	out.Add("Environment.WindDirection", Text(w.WindDirection));
	out.Add("Environment.WindVariance", Text(w.WindVariance));
	out.Add("Environment.LegacyWindDirection", Text(w.LegacyWindDirection));
	out.Add("Environment.LegacyCloudValue", Text(w.LegacyCloudValue));
	out.Add("Environment.CloudLayerVisible", Text(uint32_t(w.CloudLayerVisible)));
	out.Add("Environment.EdgeFlags", Text(uint32_t(w.EdgeFlags)));
	// The vector is used just to print four numbers on one line; the boundary is not a position.
	out.Add("Environment.CameraBoundary", Text(L_Vector(w.CameraBoundary[0], w.CameraBoundary[1], w.CameraBoundary[2], w.CameraBoundary[3])));
	out.Add("Environment.PassabilityBoundary",
		Text(L_Vector(w.PassabilityBoundary[0], w.PassabilityBoundary[1], w.PassabilityBoundary[2], w.PassabilityBoundary[3])));
	std::string usage;
	// The entries are joined in the order they are held, such as "3:120 5:8 ", so a change of
	// order is a difference as much as a change of count.
	for (const TextureUsageEntry& entry : w.TextureUsage)
		usage += Text(entry.TextureIndex) + ":" + Text(entry.Count) + " ";
	out.Add("Environment.TextureUsage", usage);
	out.Add("GlobalLight.Times", Text(w.SunriseTime) + " " + Text(w.SunsetTime) + " " + Text(w.DayLength) + " " + Text(w.InitialTime));
	out.Add("GlobalLight.Flag", Text(uint32_t(w.GlobalLightFlag)));
	out.Add("GlobalLight.ShadowLength", Text(w.ShadowLength));
	out.Add("GlobalLight.AmbientColor", Text(w.AmbientColor));
	out.Add("GlobalLight.Intensity", Text(w.Intensity));
	std::vector<LightKeyframeRecord> sunKeys; // as the file holds them
	// The list is walked from head to tail and the keys are appended, so here the list order is
	// taken as the file order. Point lights need the reverse, see AddCarriedRecords.
	for (auto* node = w.GlobalLightKeyframes.GetHead(); node != nullptr; node = node->next)
		sunKeys.push_back(node->element);
	AddKeysByTime(out, "GlobalLight", sunKeys);
	out.Add("Grass.UvAnimation", Text(w.GrassUvAnimation));
	out.Add("Grass.Density", Text(w.GrassDensity));
	out.Add("Grass.Motion", Text(w.GrassSpringiness) + " " + Text(w.GrassMotionResistance) + " " + Text(w.GrassWindResponse) + " " + Text(w.GrassObjectResponse));
	out.Add("Grass.Height", Text(w.GrassHeight));
	out.Add("Grass.Tint", Text(w.GrassTint));
	out.Add("Grass.UseGrass", Text(uint32_t(w.UseGrass)));
	out.Add("CameraHeightGrid", Digest(w.CameraHeightGrid.begin(), w.CameraHeightGrid.GetCount() * sizeof(float)));
	out.Add("Lakes.SectionValue", Text(w.LakeSectionValue));
	// The terrain with its first material's colours apart from the rest.
	L_Terrain* terrain = w.GetTerrain();
	// Without a terrain there is no material to ask for, and the line Terrain.MaterialColours is
	// left out of the snapshot.
	L_Material* material = terrain != nullptr ? L_MaterialManager::GetMaterial(terrain->GetMaterial(0)) : nullptr;
	if (material != nullptr)
	{
		// The colours are printed and then reset in the material itself. The digest of the whole
		// terrain below is taken after that, so a change of these colours shows up in one line of
		// its own and not in the digest too. Moving the digest above this block would undo that.
		L_ColorFloat* colours[] = {&material->diffuse, &material->specular, &material->ambient, &material->emissive};
		std::string text;
		for (L_ColorFloat* colour : colours)
		{
			text += Text(colour->r) + " " + Text(colour->g) + " " + Text(colour->b) + " " + Text(colour->a) + ", ";
			*colour = L_ColorFloat();
		}
		out.Add("Terrain.MaterialColours", text);
	}
	out.Add("Terrain", terrain != nullptr && terrain->IsCreated() ? SavedDigest(*terrain) : "<none>");
	// A world without a created terrain has no ground lines at all. If just one of the two loads
	// has them, Compare reports them as lines without a counterpart.
	if (terrain == nullptr || !terrain->IsCreated())
		return;
	// The ground itself apart from how the editor draws it: every vertex as the file holds it,
	// the tiles' corner letters and the ground textures of layer 0.
	std::vector<uint32_t> words;
	// The line "Terrain" may differ freely, but the three ground lines from here on match no entry
	// in the table, as its pattern "Terrain" must fit the whole path. They are what really guards
	// the ground, so they must keep paths of their own.
	for (uint32_t n = 0; n < terrain->GetVertexCount(); ++n)
	{
		const L_TerrainVertex& v = *terrain->GetVertex(n);
		// The bits of the floats are copied, not their values, so the digest sees an exact
		// comparison. Building five words for each vertex by hand also keeps padding or further
		// members of the vertex out of the hash.
		uint32_t height = 0, shade = 0;
		std::memcpy(&height, &v.height, 4);
		std::memcpy(&shade, &v.shade, 4);
		words.insert(words.end(), {height, v.diffuse.value, v.specular.value, shade, v.water});
	}
	out.Add("Terrain.Vertices", Digest(words.data(), words.size() * 4));
	L_File tiles;
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	// The block is fetched only after the table was written; otherwise data stays null and the
	// line says so instead of hashing.
	const bool written = tiles.CreateMemory() && terrain->GetTileTable().WriteToFile(tiles) && tiles.GetMemoryBlock(data, size);
	out.Add("Terrain.Tiles", written ? Digest(data, size_t(size)) : "(not saved)");
	words.clear();
	// One texture covers a block of cells, so one cell from each block is sampled: with a width of
	// 4, columns 0, 4, 8 and so on. The lower limit of 1 keeps the loops moving, as a step of 0
	// would never end.
	const uint32_t across = std::max(terrain->GetTextureLayerWidth(0), 1u), down = std::max(terrain->GetTextureLayerHeight(0), 1u);
	for (uint32_t row = 0; row < terrain->GetCellRows(); row += down)
		for (uint32_t column = 0; column < terrain->GetCellColumns(); column += across)
			words.push_back(uint32_t(terrain->GetLayerTexture(0, column, row)));
	out.Add("Terrain.GroundTextures", Digest(words.data(), words.size() * 4));
}

void AddPassability(SnapshotWriter& out, World& w)
{
	auto mask = [](const L_BitArray* bits)
	{ return bits != nullptr ? Digest(bits->GetWords(), (bits->GetBitCount() + 31) / 32 * 4) : "<none>"; };
	out.Add("Passability.LayerCount", Text(w.GetPassabilityLayerCount()));
	for (uint32_t i = 0; i < w.GetPassabilityLayerCount(); ++i)
	{
		const PassabilityLayer& layer = *w.GetPassabilityLayerAt(i);
		// Layers are matched by their index, so both loads must create them in the same order.
		// LoadSnapshot sees to that by making them from the same categories each time.
		const std::string path = Indexed("Passability.Layers", i);
		out.Add(path + ".Enabled", Text(uint32_t(layer.Enabled)));
		out.Add(path + ".Name", Text(layer.Name));
		out.Add(path + ".CategoryIndex", Text(layer.CategoryIndex));
		out.Add(path + ".Limits", Text(layer.MaxSlope) + " " + Text(layer.MaxWaterDepth));
		out.Add(path + ".Regions", Text(uint32_t(layer.HasRegions)) + " " + Text(layer.MaxRegionSize));
		out.Add(path + ".AllowMask", mask(layer.AllowMask.get()));
		out.Add(path + ".ForceOpenMask", mask(layer.ForceOpenMask.get()));
		out.Add(path + ".Grid", layer.Grid != nullptr ? SavedDigest(*layer.Grid) : "<none>");
		out.Add(path + ".RegionGraph", layer.RegionGraph != nullptr ? SavedDigest(*layer.RegionGraph) : "<none>");
	}
	out.Add("Passability.RoadblockMask", mask(w.GetRoadblockMask()));
	out.Add("Passability.RegionHeights", Digest(w.RegionHeights.begin(), w.RegionHeights.GetCount() * sizeof(float)));
}

// Placed objects, effects and decals store where they stand the same way.
template <typename Record>
void AddPose(SnapshotWriter& out, const std::string& path, const Record& r)
{
	// Works for any record with Position, Scale and three angles. The fourth number of the angles
	// is a constant 0 that fills the vector.
	out.Add(path + ".Position", Text(r.Position));
	out.Add(path + ".Scale", Text(r.Scale));
	out.Add(path + ".Angles", Text(L_Vector(r.AngleX, r.AngleY, r.AngleZ, 0.0f)));
}

// Objects, effects and decals are matched by their place in the array. A record lost in the middle
// therefore shows up as differences in the ones after it too, and the Count line tells the two
// cases apart.
void AddPlacedRecords(SnapshotWriter& out, World& w)
{
	out.Add("PlacedObjects.Count", Text(w.PlacedObjects.GetCount()));
	for (uint32_t i = 0; i < w.PlacedObjects.GetCount(); ++i)
	{
		const PlacedObjectRecord& r = w.PlacedObjects[i];
		const std::string path = Indexed("PlacedObjects", i);
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".Type", Text(r.Kind) + " " + Text(r.TypeIndex));
		out.Add(path + ".Variant", Text(r.Variant));
		AddPose(out, path, r);
		out.Add(path + ".PlayerId", Text(r.PlayerId));
		out.Add(path + ".FireCover", Text(r.FireCover));
		out.Add(path + ".Hitpoints", Text(r.Hitpoints));
		out.Add(path + ".Color", Text(r.Color));
		out.Add(path + ".Joinable", Text(uint32_t(r.Joinable)));
		out.Add(path + ".GroupId", Text(r.GroupId));
		out.Add(path + ".MemberCount", Text(r.MemberCount));
		// A member line is the value, a space and the name, for example 3 "Gate".
		// MemberNameDropped splits the line at its first space, so the value must stay in front.
		for (uint32_t m = 0; m < r.MemberCount; ++m)
			out.Add(Indexed(path + ".Members", m), Text(r.MemberValues[m]) + " " + out.Name(r.MemberNameIndices[m]));
		out.Add(path + ".HeightOffset", Text(r.HeightOffset));
		out.Add(path + ".ResourceQuantity", Text(r.ResourceQuantity));
		out.Add(path + ".IsMaster", Text(uint32_t(r.IsMaster)));
		out.Add(path + ".Locked", Text(uint32_t(r.Locked)));
	}
	out.Add("PlacedEffects.Count", Text(w.PlacedEffects.GetCount()));
	for (uint32_t i = 0; i < w.PlacedEffects.GetCount(); ++i)
	{
		const PlacedEffectRecord& r = w.PlacedEffects[i];
		const std::string path = Indexed("PlacedEffects", i);
		out.Add(path + ".Reserved", Text(r.Reserved));
		out.Add(path + ".Name", out.Name(r.NameIndex));
		AddPose(out, path, r);
		out.Add(path + ".EffectIds", Text(r.EffectId0) + " " + Text(r.EffectId1));
		out.Add(path + ".Color", Text(r.Color));
		out.Add(path + ".Opacity", Text(r.Opacity));
		out.Add(path + ".HeightOffset", Text(r.HeightOffset));
		out.Add(path + ".Locked", Text(uint32_t(r.Locked)));
	}
	out.Add("PlacedDecals.Count", Text(w.PlacedDecals.GetCount()));
	for (uint32_t i = 0; i < w.PlacedDecals.GetCount(); ++i)
	{
		const PlacedDecalRecord& r = w.PlacedDecals[i];
		const std::string path = Indexed("PlacedDecals", i);
		out.Add(path + ".TypeIndex", Text(r.TypeIndex));
		out.Add(path + ".Name", out.Name(r.NameIndex));
		AddPose(out, path, r);
		out.Add(path + ".Color", Text(r.Color));
		out.Add(path + ".Opacity", Text(r.Opacity));
		out.Add(path + ".Priority", Text(uint32_t(r.Priority)));
		out.Add(path + ".DecalFlag", Text(uint32_t(r.DecalFlag)));
		out.Add(path + ".Locked", Text(uint32_t(r.Locked)));
	}
}

void AddCarriedRecords(SnapshotWriter& out, World& w)
{
	out.Add("Markers.Count", Text(w.Markers.GetCount()));
	for (uint32_t i = 0; i < w.Markers.GetCount(); ++i)
	{
		const MarkerRecord& r = w.Markers[i];
		const std::string path = Indexed("Markers", i);
		out.Add(path + ".MarkerType", Text(r.MarkerType));
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".Position", Text(r.Position));
		out.Add(path + ".ParameterCount", Text(r.ParameterCount));
		// All the parameter slots are listed, not just the first ParameterCount, so values left in
		// unused slots have to survive as well.
		for (uint32_t p = 0; p < MarkerRecord::MaxParameters; ++p)
			out.Add(Indexed(path + ".Parameters", p),
				Text(r.Parameters[p].ParameterIndex) + " " + Text(r.Parameters[p].Value0) + " " + Text(r.Parameters[p].Value1));
	}
	// Players by their slot: the save writes the slots in use in slot order.
	out.Add("Players.Count", Text(w.PlayerRecords.GetCount()));
	for (const PlayerRecord& r : w.PlayerRecords)
	{
		// The slot in the path keeps a player's lines in place when the save adds records for
		// slots 0 and 9. With the array index instead, each added record would shift the ones
		// behind it and show false differences.
		const std::string path = "Players[slot " + Text(r.PlayerIndex) + "]";
		std::string stances;
		for (uint32_t stance : r.Stance)
			stances += Text(stance) + " ";
		out.Add(path + ".StartPosition", Text(r.StartPosition));
		out.Add(path + ".Clan", Text(r.Clan));
		out.Add(path + ".TeamColor", Text(r.TeamColor));
		out.Add(path + ".Control", Text(r.Control));
		out.Add(path + ".Stances", stances);
		out.Add(path + ".InUse", Text(uint32_t(r.InUse)));
	}
	out.Add("Sounds.Count", Text(w.Sounds.GetCount()));
	// The nodes of all sounds lie in one array, one sound after another, so this index is not
	// reset inside the loop. With node counts 2 and 3, the first sound takes nodes 0 and 1, the
	// second nodes 2 to 4.
	uint32_t node = 0;
	for (uint32_t i = 0; i < w.Sounds.GetCount(); ++i)
	{
		const SoundRecord& r = w.Sounds[i];
		const std::string path = Indexed("Sounds", i);
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".NodeCount", Text(r.NodeCount));
		out.Add(path + ".SoundIndex", Text(r.SoundIndex));
		out.Add(path + ".Reserved", Text(r.Reserved));
		out.Add(path + ".Volume", Text(r.Volume));
		out.Add(path + ".Range", Text(r.MinRange) + " " + Text(r.MaxRange));
		out.Add(path + ".HeightOffset", Text(r.HeightOffset));
		// The second condition stops the reading at the end of the shared array when the node
		// counts add up to more than it holds.
		for (uint32_t n = 0; n < r.NodeCount && node < w.SoundNodes.GetCount(); ++n)
			out.Add(Indexed(path + ".Nodes", n), Text(w.SoundNodes[node++].Position));
	}
	out.Add("Lakes.Count", Text(w.Lakes.GetCount()));
	for (uint32_t i = 0; i < w.Lakes.GetCount(); ++i)
	{
		const LakeRecord& r = w.Lakes[i];
		const std::string path = Indexed("Lakes", i);
		L_Lake* body = L_LakeManager::GetLake(r.Body);
		std::string settings;
		for (uint32_t setting : r.LakeSettings)
			settings += Text(setting) + " ";
		out.Add(path + ".LakeId", Text(r.LakeId));
		out.Add(path + ".Name", Text(r.Name));
		out.Add(path + ".WaterLevel", Text(r.WaterLevel));
		out.Add(path + ".Body", body != nullptr ? SavedDigest(*body) : "<none>");
		out.Add(path + ".Animations", Text(r.SurfaceTextureAnimation) + " " + Text(r.BumpMapAnimation));
		out.Add(path + ".SurfaceColor", Text(r.SurfaceColor));
		out.Add(path + ".Direction", Text(r.Direction));
		out.Add(path + ".Reflectivity", Text(r.Reflectivity));
		out.Add(path + ".LakeValue72", Text(r.LakeValue72));
		out.Add(path + ".RipplesEnabled", Text(uint32_t(r.RipplesEnabled)));
		out.Add(path + ".LakeSettings", settings);
		out.Add(path + ".LakeValues", Text(r.LakeValue112) + " " + Text(r.LakeValue116) + " " + Text(r.LakeValue120));
	}
	out.Add("CameraWaypoints.Count", Text(w.CameraWaypoints.GetCount()));
	for (uint32_t i = 0; i < w.CameraWaypoints.GetCount(); ++i)
	{
		const CameraWaypointRecord& r = w.CameraWaypoints[i];
		const std::string path = Indexed("CameraWaypoints", i);
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".Eye", Text(r.Eye));
		out.Add(path + ".Target", Text(r.Target));
	}
	out.Add("CameraPaths.Count", Text(w.CameraPaths.GetCount()));
	for (uint32_t i = 0; i < w.CameraPaths.GetCount(); ++i)
	{
		CameraPathRecord& r = w.CameraPaths[i];
		const std::string path = Indexed("CameraPaths", i);
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".PositionSpline", SavedDigest(r.PositionSpline));
		out.Add(path + ".VelocityPath", SavedDigest(r.VelocityPath));
		out.Add(path + ".TargetSpline", SavedDigest(r.TargetSpline));
		out.Add(path + ".Flags", Text(uint32_t(r.ArcLengthFlag)) + " " + Text(uint32_t(r.PathFlag1)));
		out.Add(path + ".SplineType", Text(r.SplineType));
		out.Add(path + ".TotalTime", Text(r.TotalTime));
		out.Add(path + ".NodeCount", Text(r.Nodes.GetCount()));
		uint32_t n = 0;
		// The nodes are a linked list, so n is counted along with it to give them numbers.
		for (auto* entry = r.Nodes.GetHead(); entry != nullptr; entry = entry->next, ++n)
		{
			const CameraPathNodeRecord& nodeRecord = entry->element;
			const std::string nodePath = Indexed(path + ".Nodes", n);
			out.Add(nodePath + ".Name", out.Name(nodeRecord.NameIndex));
			out.Add(nodePath + ".Position", Text(nodeRecord.Position));
			out.Add(nodePath + ".Target", Text(nodeRecord.Target));
			out.Add(nodePath + ".Orientation", Text(nodeRecord.Orientation));
			out.Add(nodePath + ".NodeValue", Text(nodeRecord.NodeValue));
			out.Add(nodePath + ".Tension", Text(nodeRecord.Tension));
			out.Add(nodePath + ".Continuity", Text(nodeRecord.Continuity));
			out.Add(nodePath + ".Bias", Text(nodeRecord.Bias));
		}
	}
	out.Add("PointLights.Count", Text(w.PointLights.GetCount()));
	for (uint32_t i = 0; i < w.PointLights.GetCount(); ++i)
	{
		const PointLightRecord& r = w.PointLights[i];
		const std::string path = Indexed("PointLights", i);
		out.Add(path + ".Name", out.Name(r.NameIndex));
		out.Add(path + ".Position", Text(r.Position));
		out.Add(path + ".HeightOffset", Text(r.HeightOffset));
		// The reader puts each key in front, so the file's order is the list's reversed.
		std::vector<LightKeyframeRecord> keys;
		// Inserting at the front turns the list round. If the file holds 0.5, 0.25, 0.75, the list
		// holds 0.75, 0.25, 0.5 and this loop restores the first order, which AddKeysByTime then
		// judges.
		for (auto* entry = r.Keyframes.GetHead(); entry != nullptr; entry = entry->next)
			keys.insert(keys.begin(), entry->element);
		AddKeysByTime(out, path, keys);
	}
	out.Add("CameraPlanes.Count", Text(w.CameraPlanes.GetCount()));
	for (uint32_t i = 0; i < w.CameraPlanes.GetCount(); ++i)
	{
		const CameraPlaneRecord& r = w.CameraPlanes[i];
		// A plane is one line, so a change of any of its five numbers reports the whole plane.
		out.Add(Indexed("CameraPlanes", i),
			Text(r.PlaneNumber) + ": rows " + Text(r.RowStart) + " to " + Text(r.RowEnd) + ", columns " + Text(r.ColumnStart) + " to " +
				Text(r.ColumnEnd));
	}
	// The sets by their place among the sets that are not the default one, which has its own.
	uint32_t set = 0;
	for (const CameraBoundaryRecord& r : w.CameraBoundaries)
	{
		const std::string name = out.Name(r.NameIndex);
		// The name comes from SnapshotWriter::Name and so has its quotes. The counter moves only
		// for the other sets: if the default set stood between two of them, they would still be
		// [0] and [1]. A default set that the save adds therefore shifts nothing.
		const std::string path = name == "\"DEFAULT_CAMERA_BOUNDARY\"" ? "CameraBoundaries[default]" : Indexed("CameraBoundaries", set++);
		out.Add(path + ".Name", name);
		out.Add(path + ".Rectangle", Text(L_Vector(r.Left, r.Top, r.Right, r.Bottom)));
		out.Add(path + ".Minimap", Digest(r.Minimap, sizeof r.Minimap));
	}
	// Counts the sets other than the default one. Taking the array's count would report a
	// difference whenever the save adds the default set.
	out.Add("CameraBoundaries.Count", Text(set));
}

// The world of a file as the document's own Load reads it: the database's passability layers
// first, as Open makes them. The world is given back at once (the engine has one terrain).
Snapshot LoadSnapshot(const L_String& path, const std::vector<PathingCategoryRecord>& categories, std::string& error)
{
	// Stays empty when the load fails, which is how the caller recognises failure; error then
	// holds the reason. After a successful load it cannot be empty, as the header lines are added
	// without a condition.
	Snapshot lines;
	World world;
	world.CreatePassabilityLayers(categories.data(), uint32_t(categories.size()));
	if (!world.Load(path))
	{
		error = world.GetFileError();
		return lines;
	}
	// The world fields come first and the other three follow in any order, since the map sorts the
	// lines. The snapshot is plain text and stays valid after the world is reset.
	SnapshotWriter out(world, lines);
	AddWorldFields(out, world);
	AddPassability(out, world);
	AddPlacedRecords(out, world);
	AddCarriedRecords(out, world);
	world.Reset();
	return lines;
}

// ---- What may differ, and why ----------------------------------------------------------------

// One line that differs: its path and its value in each load (none: the load has no such line).
struct Difference
{
	std::string path;
	// An optional without a value never equals a string, so a rule may compare it with a text
	// directly. A rule that looks inside the text has to check for a value first.
	std::optional<std::string> first, second;
};

// What a source is, for the rules that depend on it.
struct Source
{
	// The name is for messages; the version is what OlderThanTheCurrentEnvironment decides by. A
	// wrong version in a test therefore changes which differences pass.
	std::string name;
	uint32_t version = 0;
};

struct AllowedDifference
{
	// A pattern must fit the whole path. The star also runs over dots and brackets, so "*.Name"
	// fits "Markers[0].Name" as well as "CameraPaths[0].Nodes[1].Name". Brackets are ordinary
	// characters.
	const char* paths; // alternatives split by '|'; '*' stands for any run of characters
	const char* reason;
	// With null the change passes whatever the values are, even when one load lacks the line. A
	// function here narrows the entry to the changes its reason explains.
	bool (*allows)(const Source& source, const Difference& difference); // null: any change
};

// Compares the pattern up to end with the whole text. A star first tries to stand for nothing, and
// if the rest does not fit, it takes one more character and tries again. End marks the close of
// one alternative, as the pattern string goes on after the '|'.
bool Matches(const char* pattern, const char* end, const char* text)
{
	if (pattern == end)
		return *text == 0;
	if (*pattern == '*')
		return Matches(pattern + 1, end, text) || (*text != 0 && Matches(pattern, end, text + 1));
	return *pattern == *text && Matches(pattern + 1, end, text + 1);
}

// Tries the alternatives from left to right without copying them: each runs from start to the next
// '|' or to the end of the string.
bool MatchesAny(const char* patterns, const std::string& path)
{
	for (const char* start = patterns;;)
	{
		const char* end = start;
		while (*end != 0 && *end != '|')
			++end;
		if (Matches(start, end, path.c_str()))
			return true;
		if (*end == 0)
			return false;
		start = end + 1;
	}
}

bool Added(const Source&, const Difference& d)
{
	return !d.first.has_value();
}

// "Gate" written once or more over: the registry's rule for a loaded name already in use.
bool IsNameDoubled(const std::string& first, const std::string& second)
{
	if (first.size() < 2 || first == "<none>" || second.size() < first.size() || (second.size() - 2) % (first.size() - 2) != 0)
		return false;
	const std::string name = first.substr(1, first.size() - 2);
	// Both texts have quotes, so the names start at 1 and the closing quote is left out. For
	// "Gate" and "GateGate" the steps are at 1 and 5 and stop at 9, the closing quote. "GateDoor"
	// has a fitting length but fails at 5.
	for (size_t at = 1; at + 1 < second.size(); at += name.size())
		if (second.compare(at, name.size(), name) != 0)
			return false;
	return second.front() == '"' && second.back() == '"';
}

bool NameDoubled(const Source&, const Difference& d)
{
	return d.first && d.second && IsNameDoubled(*d.first, *d.second);
}

bool NamelessWrittenEmpty(const Source&, const Difference& d)
{
	// True only if both loads have the line: a missing value equals neither text.
	return d.first == "<none>" && d.second == "\"\"";
}

// A member's value, then its name: the value stays, the name is doubled or gone.
bool MemberNameDropped(const Source&, const Difference& d)
{
	if (!d.first || !d.second)
		return false;
	const size_t a = d.first->find(' '), b = d.second->find(' ');
	return a != std::string::npos && b != std::string::npos && d.first->substr(0, a) == d.second->substr(0, b) &&
		(d.second->substr(b + 1) == "<none>" || IsNameDoubled(d.first->substr(a + 1), d.second->substr(b + 1)));
}

bool FogAlphaSet(const Source&, const Difference& d)
{
	// 0x4C is 76, which is 0.3 of 255 with the fraction cut off. So 0xFF102030 may become
	// 0x4C102030, while a change in the last six digits, the colour itself, is refused.
	return d.first && d.second && d.first->size() == 10 && d.second->size() == 10 && d.second->substr(0, 4) == "0x4C" &&
		d.first->substr(4) == d.second->substr(4);
}

bool GameTypesDropped(const Source&, const Difference& d)
{
	if (!d.first || !d.second)
		return false;
	// The values were printed as decimal numbers by Text, so they can be read back as such.
	const uint32_t before = uint32_t(std::stoul(*d.first)), after = uint32_t(std::stoul(*d.second));
	// The first half refuses any type the save adds, the second any loss outside the two bits of
	// 0x18. From 31 to 7 passes, as just those two bits go; from 31 to 6 fails, as bit 0 goes too.
	return (after & ~before) == 0 && ((before & ~after) & ~0x18u) == 0;
}

bool SkyRowChosen(const Source&, const Difference& d)
{
	// Any new value passes, but only from -1: a world that already named its sky row must keep it.
	return d.first == "-1";
}

bool NoKeysBefore(const Source&, const Difference& d)
{
	// The first half lets the key count grow from 0, the second lets the lines of the new key
	// appear. The table names just Keys[0], so a second key that appears is still reported.
	return d.first == "0" || !d.first.has_value();
}

bool PlayerSlotAdded(const Source&, const Difference& d)
{
	// New lines pass, and so does any change of the count. A record that was there before must
	// keep its values even in slots 0 and 9, and a player added in another slot fits no pattern.
	return !d.first.has_value() || d.path == "Players.Count";
}

bool LatestFirst(const Source&, const Difference& d)
{
	// The order in the first file does not matter, but the saved one must be latest first; a
	// result of "unordered" or "earliest first" fails.
	return d.second == "latest first";
}

bool JoinableFollowsGroup(const Source&, const Difference& d)
{
	// The flag may be switched on by the save but not off: a change from 1 to 0 is reported.
	return d.second == "1";
}

bool MaskWasEmpty(const Source&, const Difference& d)
{
	// Searching backwards from position 0 tests the start of the text alone, so "10 bytes" does
	// not pass for "0 bytes".
	return d.first.has_value() && d.first->rfind("0 bytes", 0) == 0;
}

bool OlderThanTheCurrentEnvironment(const Source& source, const Difference&)
{
	// Depends on the source and not on the values: version 103 may lose them, version 104 may not.
	return source.version < 104;
}

// Two entries may share a pattern, as the two for "*.Name" do; each then stands for one kind of
// change with its own reason. Keep patterns and rules as narrow as the reason, since whatever an
// entry lets through is no longer guarded by this test.
const AllowedDifference AllowedDifferences[] = {
	{"*.Name", "a loaded name already in use is written again after itself: every script name is one item's",
		NameDoubled},
	{"*.Name", "an item kept without a name is written with the empty name, which the string table holds like any other",
		NamelessWrittenEmpty},
	{"PlacedObjects[*].Members[*]",
		"a group member is a placed object (kind 2) found by its name; a name no such object carries is written as none",
		MemberNameDropped},
	{"PlacedObjects[*].GroupId", "group ids: an object outside a group leads a group of its own, numbered by its new id", nullptr},
	{"PlacedObjects[*].Joinable", "only an object leading its group may join one", JoinableFollowsGroup},
	{"Players.Count|Players[slot 0].*|Players[slot 9].*",
		"players 0 (the designer) and 9 (the computer) are in use in every document, so a world gains their records",
		PlayerSlotAdded},
	{"CameraBoundaries[default].*", "the default camera boundary set is written last, after the sets by id, as a set of its own, with the world's boundary and minimap",
		Added},
	{"GlobalLight.KeyCount|GlobalLight.Keys[0].*", "a world without global light keys gets the one key of a light without keys",
		NoKeysBefore},
	{"PointLights[*].KeysInFile", "a point light holds its keys by time and the save puts each in front: latest first", LatestFirst},
	{"GlobalLight.KeysInFile", "the sun holds its keys by time and the save puts each in front: latest first", LatestFirst},
	{"GlobalLight.Keys[*].Enabled|GlobalLight.Keys[*].Radius|GlobalLight.Keys[*].Attenuation|GlobalLight.Keys[*].KeyFlag",
		"the sun keeps a key's time, colour and intensity; the rest is a new key's, with the priority 100", nullptr},
	{"Header.MapWidth|Header.MapDepth", "the save takes the map's size from the terrain (files before version 122 store none)",
		nullptr},
	{"Header.StartPointCount", "the save counts the start points, the markers of type 1", nullptr},
	{"Header.GameTypes", "the save drops the game types the map cannot hold: catapult without a catapult, Control without a Place of Power",
		GameTypesDropped},
	{"Environment.FogOfWarColor", "the save gives the fog-of-war colour the alpha 0.3", FogAlphaSet},
	{"Sky.SkyIndex", "a world that shows a sky box without naming one takes the first row of \"SkyBoxes\"", SkyRowChosen},
	{"Terrain.MaterialColours", "an opened terrain takes its colours from entry 13 of the Materials archive", nullptr},
	{"Terrain", "the editor's terrain draws the cloud layer: its first material takes a second stage over texture layer 1, which holds the cloud map (the ground has lines of its own)",
		nullptr},
	{"Environment.TextureUsage", "the save counts the terrain's texture use anew", nullptr},
	{"Lakes[*].Body", "an opened lake's body is built anew from the water words of its vertices; a lake without vertices has none",
		nullptr},
	{"CameraPaths[*].PositionSpline|CameraPaths[*].VelocityPath",
		"an opened camera path makes its position spline and rotation track anew from its nodes", nullptr},
	{"CameraHeightGrid", "the save computes the camera height grid from the terrain, the planes and the objects over them", nullptr},
	{"Passability.Layers[*].Grid|Passability.Layers[*].RegionGraph|Passability.RegionHeights|Passability.RoadblockMask",
		"the save computes the passability layers and builds their regions anew", nullptr},
	{"Passability.Layers[*].AllowMask|Passability.Layers[*].ForceOpenMask",
		"an opened layer the file did not store gets masks of the terrain's cell count, as a new world has", MaskWasEmpty},
	{"Environment.LegacyWindDirection|Environment.LegacyCloudValue",
		"only files before version 104 store the old wind direction and cloud value; the current version has no place for them",
		OlderThanTheCurrentEnvironment},
};

const AllowedDifference* FindAllowance(const Source& source, const Difference& difference)
{
	// The first entry that fits both by path and by rule wins. An entry whose path fits but whose
	// rule refuses does not end the search, so a later one may still allow the difference.
	for (const AllowedDifference& allowed : AllowedDifferences)
		if (MatchesAny(allowed.paths, difference.path) && (allowed.allows == nullptr || allowed.allows(source, difference)))
			return &allowed;
	return nullptr;
}

// Walks both sorted maps together, moving on the side with the smaller path. With A and C in one
// and B and C in the other, A is reported without a second value, B without a first, and C only if
// its values differ.
std::vector<Difference> Compare(const Snapshot& first, const Snapshot& second)
{
	std::vector<Difference> differences;
	auto a = first.begin();
	auto b = second.begin();
	while (a != first.end() || b != second.end())
	{
		// The tests for the end come before the paths are read, as an iterator at the end must not
		// be dereferenced. This order is needed in both conditions.
		if (b == second.end() || (a != first.end() && a->first < b->first))
		{
			differences.push_back({a->first, a->second, std::nullopt});
			++a;
		}
		else if (a == first.end() || b->first < a->first)
		{
			differences.push_back({b->first, std::nullopt, b->second});
			++b;
		}
		else
		{
			if (a->second != b->second)
				differences.push_back({a->first, a->second, b->second});
			++a;
			++b;
		}
	}
	return differences;
}

// ---- The sources -----------------------------------------------------------------------------

class NoPrompts : public DocumentPrompts
{
public:
	// Answers at once and refuses whatever is asked, so a test never waits for a person or saves
	// to a path it did not choose.
	Answer AskYesNoCancel(const L_String&) override { return AnswerNo; }
	bool AskSavePath(const L_String&, L_String&) override { return false; }
	bool AskNewLevel(CNewLevelAnswers&) override { return false; }
};

class DocumentRoundTripTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		// Stored before the first check that can end SetUp: TearDown runs even after such a
		// failure and needs a folder to go back to.
		m_previousFolder = fs::current_path();
		ASSERT_TRUE(Start());
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(SampleContent.c_str());
		m_document = std::make_unique<CWedDoc>(setup);
		ASSERT_TRUE(StartTerrainAndLakes(*m_document));
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		ASSERT_TRUE(m_document->LoadModelList());
		m_document->SetPrompts(&m_prompts);
		ASSERT_TRUE(m_document->OnNewDocument()); // the first, which builds nothing
	}

	void TearDown() override
	{
		// The document goes first, while the terrain, lakes and cloth system it was built on still
		// run. The rest is taken down in the reverse order of SetUp, with the base class last.
		m_document.reset();
		L_ClothSystem::Shutdown();
		StopTerrainAndLakes();
		fs::current_path(m_previousFolder);
		// Called after the folder is put back, so that it runs in the restored folder and not in
		// the one the test used.
		SaveStartDirectory();
		RasterizerTest::TearDown();
	}

	std::vector<uint8_t> FileBytes(const char* name) const
	{
		// Binary mode keeps the bytes as they are on any platform. A file that cannot be opened
		// gives an empty vector and no error, so the caller has to check for that.
		std::ifstream in(m_files.System(name), std::ios::binary);
		return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
	}

	// Opens the source, saves it twice, and holds the second load against the first.
	void RoundTrip(const Source& source, const L_String& path)
	{
		// Puts the source's name on any failure below, since one test runs many sources through
		// here. A failed ASSERT leaves just this function, so a loop in the test goes on to its
		// next source.
		SCOPED_TRACE(source.name);
		const std::vector<PathingCategoryRecord>& categories = m_document->GetTables().GetPathingCategories();
		std::string error;
		// The first load must be finished before the document opens the file, as both use the one
		// terrain of the engine.
		const Snapshot first = LoadSnapshot(path, categories, error);
		ASSERT_FALSE(first.empty()) << error;

		// The document is called directly, without the controller, so no question about saving
		// changes comes in between.
		ASSERT_TRUE(m_document->OnOpenDocument(path)) << m_document->GetWorld().GetFileError();
		ASSERT_TRUE(m_document->OnSaveDocument(m_files.Program("Saved.wor"))) << m_document->GetWorld().GetFileError();
		// The second save starts from the state the first one left. If saving altered the open
		// world, by renaming or renumbering once more for example, the two files would differ.
		ASSERT_TRUE(m_document->OnSaveDocument(m_files.Program("Again.wor"))) << m_document->GetWorld().GetFileError();
		// The lakes are written at full detail and shown again as before.
		EXPECT_EQ(m_document->GetLakes().GetDetailLevel(), 2);
		// Closed before the second load, which needs the engine's terrain for itself.
		m_document->OnCloseDocument();
		const std::vector<uint8_t> saved = FileBytes("Saved.wor");
		// Without this check two missing files would both be empty and pass as equal.
		EXPECT_FALSE(saved.empty());
		// Compared as a plain condition, as EXPECT_EQ would print the contents of both files on
		// failure.
		EXPECT_TRUE(saved == FileBytes("Again.wor")) << "two saves of one open world differ";

		const Snapshot second = LoadSnapshot(m_files.Program("Saved.wor"), categories, error);
		ASSERT_FALSE(second.empty()) << error;
		// EXPECT is used so that one run lists all the differences that are not allowed, each with
		// its old and new value.
		for (const Difference& difference : Compare(first, second))
			EXPECT_NE(FindAllowance(source, difference), nullptr)
				<< difference.path << ": " << difference.first.value_or("(none)") << " became " << difference.second.value_or("(none)");
	}

	// Declared before the document, which was given a pointer to it, so it is also destroyed after
	// the document.
	NoPrompts m_prompts;
	TempFolder m_files;
	std::unique_ptr<CWedDoc> m_document;
	fs::path m_previousFolder;
};

// The world writer's description with a record in every section, fitted to the sample content:
// Open leaves out the records its catalogue cannot make (a rule of its own, tested with Open),
// so the decal's type is one the content has.
WorldWriters::WorldDescription FullDescription()
{
	WorldWriters::WorldDescription d = WorldWriters::SampleWorldDescription();
	d.decals[0].TypeIndex = 1;
	// Turned items and a light of several keys out of order, which the document holds in forms
	// of its own (an orientation, keys by time).
	d.objects[0].block.AngleX = 10.0f;
	d.objects[0].block.AngleY = 20.0f;
	d.objects[0].block.AngleZ = 30.0f;
	d.decals[0].AngleZ = 45.0f;
	d.decals[0].AngleX = 5.0f;
	d.pointLights[0].keyframes.resize(3);
	// The times neither rise nor fall, in either direction of reading, so the first load is
	// "unordered" and the saved file must turn it into "latest first".
	const float times[3] = {0.5f, 0.25f, 0.75f};
	for (uint32_t i = 0; i < 3; ++i)
	{
		d.pointLights[0].keyframes[i].Time = times[i];
		// The radius marks each key: sorted by time the radii are 7, 6, 8. If the save mixed up
		// which values belong to which time, the lines would no longer agree.
		d.pointLights[0].keyframes[i].Radius = 6.0f + float(i);
	}
	return d;
}

TEST_F(DocumentRoundTripTest, EveryVersionOfTheWritersFullWorld)
{
	const WorldWriters::WorldDescription description = FullDescription();
	// Both ends are included, 26 files in all, and they go through the same document one after
	// another. Anything left over from one world would show in the next.
	for (uint32_t version = 100; version <= 125; ++version)
	{
		std::vector<uint8_t> bytes;
		ASSERT_TRUE(WorldWriters::WriteWorldFile(description, version, bytes)) << version;
		const std::string name = "V" + std::to_string(version) + ".wor";
		m_files.MakeFile(name, bytes);
		// The version is given twice, in the name for messages and as the number the rules use.
		// For 100 to 103 it lets the old wind direction and cloud value go.
		RoundTrip({"the writer's world in version " + std::to_string(version), version}, m_files.Program(name.c_str()));
	}
}

TEST_F(DocumentRoundTripTest, TheSampleLevels)
{
	// The versions are stated here by hand and not read from the files. Both are 104 or later, so
	// the entry for the old wind and cloud values allows nothing for these levels.
	RoundTrip({"the sample level", 125}, L_String("Sample.wor"));
	RoundTrip({"the skirmish level", 110}, L_String("Skirmish.wor"));
}

TEST_F(DocumentRoundTripTest, TheWorldTestsKitchenSink)
{
	std::vector<uint8_t> bytes;
	{
		// The world lives in a block of its own so that it is gone before RoundTrip loads the next
		// one into the engine's single terrain.
		World world;
		ASSERT_TRUE(GiveKitchenTerrain(world));
		ASSERT_TRUE(FillKitchenSink(world));
		world.PlacedDecals[1].TypeIndex = 1; // a type the sample content has
		L_File file;
		const uint8_t* data = nullptr;
		uint64_t size = 0;
		ASSERT_TRUE(file.CreateMemory() && world.SaveToFile(file) && file.GetMemoryBlock(data, size)) << world.GetFileError();
		// The bytes are copied because data points into the memory file, which ends with this
		// block.
		bytes.assign(data, data + size);
	}
	m_files.MakeFile("Kitchen.wor", bytes);
	RoundTrip({"the world tests' kitchen sink", 125}, m_files.Program("Kitchen.wor"));
}
}
