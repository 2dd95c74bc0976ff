// The world file: hand-written bytes of every record form against the writers and readers, the
// kitchen-sink world through Save and Load, the version word, where a name is found, truncated
// and hostile files, and a save that fails part-way.
#include "L_Memory.h"
#include "L_Path.h"
#include "MemoryFileSupport.h"
#include "TempFolder.h"
#include "WorldFileSupport.h"
#include "WorldSections.h"
#include "WorldTestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Hex of common values.
const char* const V123 = "0000803F 00000040 00004040 0000803F"; // (1, 2, 3, 1)
const char* const V456 = "00008040 0000A040 0000C040 0000803F"; // (4, 5, 6, 1)
// The same values as V123 and V456. The hex is little-endian: 1.0f is 0x3F800000 and stands as
// 0000803F. A change to one side needs the same change to the other.
const L_Vector P123(1.0f, 2.0f, 3.0f, 1.0f);
const L_Vector P456(4.0f, 5.0f, 6.0f, 1.0f);

// Used for long runs of equal bytes, such as the 32766 zero bytes of a minimap with one pixel set.
// Zero times gives an empty string.
std::string Repeat(const char* hex, uint32_t times)
{
	std::string text;
	for (uint32_t i = 0; i < times; ++i)
		text += hex;
	return text;
}

// The largest single allocation while a test watches.
size_t g_largestAllocation = 0;
// Installed as the allocation failure hook, but returning false lets the allocation go ahead; it
// just keeps the highest size seen. The caller sets g_largestAllocation to 0 before each load it
// measures.
bool WatchAllocation(size_t size)
{
	g_largestAllocation = std::max(g_largestAllocation, size);
	return false;
}

// One section in one form: fill puts the records into an empty world, and hex is what the section
// must then look like in a file. Spaces in hex are there for reading and group the fields.
struct SectionCase
{
	const char* name;
	WorldSection section;
	std::function<void(World&)> fill;
	std::string hex;
};

// Fills every field ObjectHex and ObjectTailHex spell out, so the three must change together. Pass
// 0 or 3 for members: the arrays are three long whatever the count says.
PlacedObjectRecord& ObjectFields(PlacedObjectRecord& r, uint32_t members)
{
	r.NameIndex = 1;
	r.Kind = 2;
	r.TypeIndex = 5;
	r.Variant = 1;
	r.Position = P123;
	r.Scale = L_Vector(2.0f, 2.0f, 2.0f, 0.0f);
	r.AngleX = 90.0f;
	r.AngleZ = -90.0f;
	r.PlayerId = 3;
	r.FireCover = 0.5f;
	r.Hitpoints = 100;
	r.Color = 0xFF102030u;
	r.HeightOffset = 0.25f;
	r.ResourceQuantity = 500;
	r.IsMaster = 1;
	r.Joinable = 0;
	r.GroupId = -1;
	r.Locked = 1;
	r.MemberCount = members;
	if (members > 0)
	{
		r.MemberValues = new uint32_t[3]{10, 11, 12};
		r.MemberNameIndices = new int32_t[3]{0, -1, 2};
	}
	return r;
}

// The 76 bytes before the member count: four words, Position, Scale, three angles, then PlayerId,
// FireCover, Hitpoints and Color. The colour 0xFF102030 reads 302010FF in file order.
const std::string ObjectHex = std::string("01000000 02000000 05000000 01000000") + V123 +
	"00000040 00000040 00000040 00000000 0000B442 00000000 0000B4C2 03000000 0000003F 64000000 302010FF";
// The 15 bytes after the member count. With the 76 before it and the 4 of the count itself, an
// object without members takes 95 bytes.
const std::string ObjectTailHex = "0000803E F4010000 01 00 FFFFFFFF 01";

// The parameters stand in file order, radius before intensity. Time to the attenuations are 4 * 4
// + 1 + 3 * 4 = 29 bytes; the flag is the 30th, which point lights write and the global light
// leaves out.
LightKeyframeRecord Key(float time, uint32_t color, float radius, float intensity, uint8_t enabled, float c, float l, float q, uint8_t flag)
{
	LightKeyframeRecord k;
	k.Time = time;
	k.DiffuseColor = color;
	k.Radius = radius;
	k.Intensity = intensity;
	k.Enabled = enabled;
	k.ConstantAttenuation = c;
	k.LinearAttenuation = l;
	k.QuadraticAttenuation = q;
	k.KeyFlag = flag;
	return k;
}

// Most of these sections open with a presence byte and a 32-bit count, and an absent array is the
// single byte 00. The header, the string table, the global light, the grass, the camera boundaries
// and the sky have layouts of their own.
std::vector<SectionCase> SectionCases()
{
	return {
		{"header with empty names", WorldSection::Header, [](World& w)
			{
				// Numbers come out low byte first and in differing widths: the text id 0x1234
				// takes four bytes, 34120000, while the map depth 32 takes two, 2000. The two
				// empty names are a zero byte and a zero length each.
				w.MapNameTextId = 7;
				w.MapDescriptionTextId = 0x1234;
				w.MapWidth = 16;
				w.MapDepth = 32;
				w.GameTypes = 0x18;
				w.StartPointCount = 2;
				w.HeaderFlag = 1;
				// One pixel, 00F8 in the file, and the 32766 zero bytes of the other 16383 pixels.
				w.Minimap[0] = 0xF800;
			},
			"66000000 00 00000000 00 00000000 07000000 34120000 1000 2000 1800 02000000 01 00F8" + Repeat("00", 32766)},
		{"an empty string table", WorldSection::StringTable, [](World&) {}, "08000000 00000000 08000000"}, {"two strings, sorted", WorldSection::StringTable, [](World& w)
																											   {
																												   // Given out of order to show that Build sorts them:
																												   // the file holds A, then b. The two words of 0x10
																												   // are 8 plus the text's 8 bytes, four 16-bit units
																												   // with the terminators; for the empty table they are
																												   // 8.
																												   const L_String strings[2] = {L_String("b"), L_String("A")};
																												   L_SortedStringTable table;
																												   table.Build(strings, 2);
																												   w.SetStringTable(table);
																											   },
																											   "10000000 02000000 10000000 4100 0000 6200 0000"},
		{"markers absent: one byte 0", WorldSection::Markers, [](World&) {}, "00"}, {"marker of 96 bytes", WorldSection::Markers, [](World& w)
																						{
																							w.Markers.Allocate(1);
																							MarkerRecord& m = w.Markers[0];
																							m.MarkerType = 1;
																							m.Position = P123;
																							m.ParameterCount = 2;
																							// All five parameter slots are written whatever
																							// ParameterCount says: two filled ones and 36 zero
																							// bytes. The 60 bytes follow 36 of type, name,
																							// padding, position and count, which makes 96.
																							m.Parameters[0] = {0, 5, 6};
																							m.Parameters[1] = {1, 7, 8};
																						},
																						std::string("01 01000000 01000000 00000000 0000000000000000") + V123 + "02000000 00000000 05000000 06000000 01000000 07000000 08000000" + Repeat("00", 36)},
		{"player of 80 bytes", WorldSection::Players, [](World& w)
			{
				w.PlayerRecords.Allocate(1);
				PlayerRecord& p = w.PlayerRecords[0];
				p.StartPosition = P123;
				p.PlayerIndex = 2;
				p.Clan = 1;
				p.TeamColor = 3;
				p.Control = 0;
				// Set to 0 to stand apart from the nine words of 2 behind it, which come from
				// values the case leaves alone. The record ends in seven padding bytes, written as
				// zero.
				p.Stance[0] = 0;
			},
			std::string("01 01000000") + V123 + "02000000 01000000 03000000 00000000 00000000" + Repeat("02000000", 9) + "01 00000000000000"},
		{"placed objects of 95 and 119 bytes", WorldSection::PlacedObjects, [](World& w)
			{
				// The member count stands in the middle of the record, but the members come after
				// its tail, as pairs of value and name index: 10 with 0, 11 with -1, 12 with 2.
				// Three pairs add 24 bytes, 95 + 24 = 119.
				w.PlacedObjects.Allocate(2);
				ObjectFields(w.PlacedObjects[0], 0);
				ObjectFields(w.PlacedObjects[1], 3);
			},
			"01 02000000" + ObjectHex + "00000000" + ObjectTailHex + ObjectHex + "03000000" + ObjectTailHex + "0A000000 00000000 0B000000 FFFFFFFF 0C000000 02000000"},
		{"effect of 73 bytes, the reserved word written 0", WorldSection::PlacedEffects, [](World& w)
			{
				w.PlacedEffects.Allocate(1);
				PlacedEffectRecord& e = w.PlacedEffects[0];
				// Must not reach the file, where the record's first word is 0. Reading back and
				// writing again then gives the same bytes.
				e.Reserved = 9;
				e.NameIndex = 2;
				e.Position = P123;
				e.Scale = L_Vector(4.0f, 4.0f, 4.0f, 0.0f);
				e.AngleZ = 90.0f;
				e.EffectId0 = 7;
				e.EffectId1 = -1;
				e.Color = 0xFFFFFFFFu;
				e.Opacity = 0.5f;
				e.HeightOffset = 1.0f;
				e.Locked = 1;
			},
			std::string("01 01000000 00000000 02000000") + V123 + "00008040 00008040 00008040 00000000 00000000 00000000 0000B442 07000000 FFFFFFFF FFFFFFFF 0000003F 0000803F 01"},
		{"sound of 32 bytes and its node of 16", WorldSection::Sounds, [](World& w)
			{
				w.Sounds.Allocate(1);
				SoundRecord& s = w.Sounds[0];
				// Sounds say only how many nodes they own. The nodes themselves follow the last
				// sound as one list with its own count, here 1.
				s.NodeCount = 1;
				s.SoundIndex = 12;
				s.Volume = 0.5f;
				s.MinRange = 1.0f;
				s.MaxRange = 10.0f;
				s.HeightOffset = 0.25f;
				w.SoundNodes.Allocate(1);
				w.SoundNodes[0].Position = P456;
			},
			std::string("01 01000000 00000000 01000000 0C000000 00000000 0000003F 0000803F 00002041 0000803E 01000000") + V456},
		{"a lake without body", WorldSection::Lakes, [](World& w)
			{
				w.Lakes.Allocate(1);
				LakeRecord& l = w.Lakes[0];
				l.LakeId = 5;
				l.Name = "Pond";
				l.WaterLevel = 1.0f;
				l.SurfaceTextureAnimation = 3;
				l.BumpMapAnimation = -1;
				l.SurfaceColor = 0xFF2040A0u;
				l.Direction = 90.0f;
				l.LakeValue72 = 0.5f;
				l.Reflectivity = 0.25f;
				l.RipplesEnabled = 1;
				// Settings 1 to 8 and the three values 9 to 11 after them make an unbroken run in
				// the file, so a field out of place is easy to spot. The byte 00 behind the run
				// says that the lake has no body.
				for (uint32_t i = 0; i < LakeRecord::SettingCount; ++i)
					l.LakeSettings[i] = i + 1;
				l.LakeValue112 = 9;
				l.LakeValue116 = 10;
				l.LakeValue120 = 11;
				// Belongs to the section, not to a lake: it is written once after the last record,
				// and left out when there are no lakes.
				w.LakeSectionValue = 7;
			},
			"01 01000000 05000000 00 05000000 5000 6F00 6E00 6400 0000 0000803F 03000000 FFFFFFFF A04020FF 0000B442 0000003F 0000803E 01"
			"01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000 0A000000 0B000000 00 07000000"},
		{"lakes absent: no section value", WorldSection::Lakes, [](World& w)
			{ w.LakeSectionValue = 7; },
			"00"},
		{"camera waypoint of 48 bytes", WorldSection::CameraWaypoints, [](World& w)
			{
				// The name index is followed by 12 zero bytes, which put both vectors on a 16-byte
				// step: 4 + 12 + 16 + 16 = 48.
				w.CameraWaypoints.Allocate(1);
				w.CameraWaypoints[0].NameIndex = 1;
				w.CameraWaypoints[0].Eye = P123;
				w.CameraWaypoints[0].Target = P456;
			},
			std::string("01 01000000 01000000 000000000000000000000000") + V123 + V456},
		{"camera path with a node of 68 bytes", WorldSection::CameraPaths, [](World& w)
			{
				w.CameraPaths.Allocate(1);
				CameraPathRecord& p = w.CameraPaths[0];
				// The path's own fields take 14 bytes, name index, two flag bytes, type and time,
				// and the first spline block starts right after them.
				// UnknownVersionsOfEmbeddedBlocksFailTheLoad counts on that.
				p.ArcLengthFlag = 1;
				p.SplineType = 2;
				p.TotalTime = 5000;
				// Modes and durations are set outright on all three curves, since each block
				// writes its own: here 2 and 5000, which is 88130000 in the file. The velocity
				// path is written between the two splines.
				p.PositionSpline.SetTangentMode(2);
				p.PositionSpline.SetDuration(5000);
				p.PositionSpline.SetArcLength(true);
				p.VelocityPath.SetType(0);
				p.VelocityPath.SetDuration(0);
				p.TargetSpline.SetTangentMode(0);
				p.TargetSpline.SetDuration(0);
				// 68 bytes: the name index, three vectors of 16 and four floats. The float between
				// Tension and Bias is not set here and is expected as 0.
				CameraPathNodeRecord node;
				node.NameIndex = 2;
				node.Position = P123;
				node.Target = P456;
				node.Orientation = L_Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
				node.NodeValue = 0.5f;
				node.Tension = 0.25f;
				node.Bias = -1.0f;
				p.Nodes.PushBack(node);
			},
			std::string("01 01000000 00000000 01 00 02000000 88130000") + "65000000 02000000 88130000 00000000 01 00 00000000" // position spline
																		  "65000000 00000000 00000000 00000000" // velocity path
																		  "65000000 00000000 00000000 00000000 00 00 00000000" // target spline
																		  "01000000 02000000" +
				V123 + V456 + "0000803F 00000000 00000000 00000000 0000003F 0000803E 00000000 000080BF"},
		{"global light with keys of 29 bytes", WorldSection::GlobalLight, [](World& w)
			{
				// The flag byte and seven words come to 29 bytes, so the key count starts at byte
				// 29 of the section. There is no presence byte in front.
				w.GlobalLightFlag = 1;
				w.AmbientColor = 0xFF404040u;
				w.Intensity = 0.5f;
				w.SunriseTime = 0.25f;
				w.DayLength = 100.0f;
				w.SunsetTime = 0.75f;
				w.InitialTime = 0.5f;
				w.ShadowLength = 2.0f;
				w.GlobalLightKeyframes.PushBack(Key(0.25f, 0xFFFF0000u, 8.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 0));
				w.GlobalLightKeyframes.PushBack(Key(0.75f, 0xFF0000FFu, 16.0f, 0.5f, 0, 1.0f, 0.0f, 0.25f, 0));
			},
			"01 404040FF 0000003F 0000803E 0000C842 0000403F 0000003F 00000040 02000000"
			"0000803E 0000FFFF 00000041 0000803F 01 00000000 0000803F 00000000"
			"0000403F FF0000FF 00008041 0000003F 00 0000803F 00000000 0000803E"},
		{"point light, Position first, a key of 30 bytes", WorldSection::PointLights, [](World& w)
			{
				// The order in the file is Position, NameIndex, HeightOffset, then the key count,
				// which therefore stands 24 bytes into the record.
				w.PointLights.Allocate(1);
				w.PointLights[0].Position = P123;
				w.PointLights[0].NameIndex = 1;
				w.PointLights[0].HeightOffset = 0.5f;
				w.PointLights[0].Keyframes.PushBack(Key(0.5f, 0xFFFFFFFFu, 8.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 1));
			},
			std::string("01 01000000") + V123 + "01000000 0000003F 01000000 0000003F FFFFFFFF 00000041 0000803F 01 00000000 0000803F 00000000 01"},
		{"grass of 33 bytes", WorldSection::Grass, [](World& w)
			{
				// 889 is 0x379, so the file shows 79030000. Eight words and the byte of UseGrass
				// make the 33 bytes.
				w.GrassUvAnimation = 889;
				w.GrassDensity = 4;
				w.GrassSpringiness = 1.0f;
				w.GrassMotionResistance = 0.5f;
				w.GrassWindResponse = 0.25f;
				w.GrassObjectResponse = 2.0f;
				w.GrassHeight = 1.0f;
				w.GrassTint = 0xFF00FF00u;
				w.UseGrass = 1;
			},
			"79030000 04000000 0000803F 0000003F 0000803E 00000040 0000803F 00FF00FF 01"},
		{"camera plane of 20 bytes", WorldSection::CameraPlanes, [](World& w)
			{
				w.CameraPlanes.Allocate(1);
				// The values are listed in member order, which is the order in the file too.
				w.CameraPlanes[0] = {3, 8.0f, 1.0f, 2.0f, 16.0f};
			},
			"01 01000000 03000000 00000041 0000803F 00000040 00008041"},
		{"decal of 63 bytes, NameIndex first", WorldSection::PlacedDecals, [](World& w)
			{
				w.PlacedDecals.Allocate(1);
				PlacedDecalRecord& d = w.PlacedDecals[0];
				d.NameIndex = 1;
				d.TypeIndex = 4;
				d.Position = P123;
				d.Scale = L_Vector(2.0f, 2.0f, 2.0f, 0.0f);
				d.AngleZ = 90.0f;
				d.Color = 0x80FF0000u;
				d.Opacity = 0.75f;
				// Priority takes a single byte, 0x32, as do DecalFlag and Locked: 60 bytes of
				// words and vectors plus 3.
				d.Priority = 50;
				d.DecalFlag = 2;
				d.Locked = 0;
			},
			std::string("01 01000000 01000000 04000000") + V123 + "00000040 00000040 00000040 00000000 00000000 00000000 0000B442 0000FF80 0000403F 32 02 00"},
		{"camera boundaries absent: a lone u32 0", WorldSection::CameraBoundaries, [](World&) {}, "00000000"}, {"camera boundary of 32788 bytes", WorldSection::CameraBoundaries, [](World& w)
																												   {
																													   // This section has no presence byte: it begins with
																													   // the count, so an absent array is four zero bytes
																													   // instead of one.
																													   w.CameraBoundaries.Allocate(1);
																													   CameraBoundaryRecord& b = w.CameraBoundaries[0];
																													   b.NameIndex = 0;
																													   b.Left = 1.0f;
																													   b.Top = 2.0f;
																													   b.Right = 4.0f;
																													   b.Bottom = 8.0f;
																													   // The last pixel is the one set, so a minimap cut
																													   // short or shifted by a pixel would differ.
																													   b.Minimap[MinimapPixelCount - 1] = 0x07E0;
																												   },
																												   "01000000 00000000 0000803F 00000040 00008040 00000041" + Repeat("00", 32766) + "E007"},
		{"sky of 17 bytes", WorldSection::Sky, [](World& w)
			{
				w.UseSkyBox = 0;
				w.SkyColor = 0xFF8080FFu;
				w.SkyWrapU = 8.0f;
				w.SkyWrapV = 16.0f;
				w.SkyIndex = 3;
			},
			"00 FF8080FF 00000041 00008041 03000000"}};
}
}

// Helpers that turn worlds into bytes and back. The program has one terrain, so a test that builds
// a world must Reset it, or hand its terrain over, before another can be built.
class WorldFileTest : public WorldTest
{
protected:
	// Saves into memory. A caller that passes no ok learns nothing of a failed save here and has
	// to judge by the bytes or by GetFileError.
	static Bytes SaveBytes(World& world, bool* ok = nullptr)
	{
		return WriteToBytes([&](L_File& file)
			{ return world.SaveToFile(file); },
			ok);
	}

	// Reads from memory. The reason for a failure stays in the world and is fetched with
	// GetFileError.
	static bool LoadBytes(World& world, const Bytes& bytes)
	{
		L_File file;
		OpenBytes(file, bytes);
		return world.LoadFromFile(file);
	}

	// Writes one section alone, without the version word that opens a file. The writer's error
	// text is dropped, and ok tells whether it succeeded.
	static Bytes SectionBytes(World& world, WorldSection section, bool* ok = nullptr)
	{
		const char* error = nullptr;
		return WriteToBytes([&](L_File& file)
			{ return WriteWorldSection(file, world, section, error); },
			ok);
	}

	// The layers a document makes before it opens a file.
	static void MakeLayers(World& world)
	{
		// The same names, slopes and depths as the kitchen sink's layers, so the loaded layers
		// compare equal to the saved ones.
		PathingCategoryRecord rows[2] = {Category("Ground", 30.0f, 0.5f), Category("Hover", 50.0f, 1.5f)};
		world.CreatePassabilityLayers(rows, 2);
	}

	// Terrain first, because regions and the camera height grid are derived from it. A failed
	// ASSERT leaves this function only; the calling test runs on.
	void BuildKitchenSink()
	{
		ASSERT_TRUE(GiveKitchenTerrain(TheWorld()));
		ASSERT_TRUE(FillKitchenSink(TheWorld()));
	}

	// The kitchen sink's bytes, the world then reset so that its terrain is free again.
	Bytes KitchenSinkBytes()
	{
		BuildKitchenSink();
		bool ok = false;
		const Bytes bytes = SaveBytes(TheWorld(), &ok);
		EXPECT_TRUE(ok) << TheWorld().GetFileError();
		TheWorld().Reset();
		return bytes;
	}

	// A world of terrain alone: every other section empty.
	Bytes MinimalBytes()
	{
		EXPECT_TRUE(GiveKitchenTerrain(TheWorld()));
		const L_Terrain* terrain = TheWorld().GetTerrain();
		// Even a world of terrain alone needs its camera height grid, or the save is refused. For
		// 16 x 16 cells the size is 9 * 9 = 81.
		TheWorld().CameraHeightGrid.Allocate(((terrain->GetCellRows() + 1) / 2 + 1) * ((terrain->GetCellColumns() + 1) / 2 + 1));
		bool ok = false;
		const Bytes bytes = SaveBytes(TheWorld(), &ok);
		EXPECT_TRUE(ok) << TheWorld().GetFileError();
		TheWorld().Reset();
		return bytes;
	}

	// Where a section starts in a file of the world: the version and every section before it.
	static size_t SectionOffset(World& world, WorldSection section)
	{
		// The 4 bytes are the version word. The enum's values are taken as the file order, and
		// each earlier section is written again for its length, so call this while the world still
		// holds what was saved, before any Reset.
		size_t offset = 4;
		for (uint32_t s = 0; s < uint32_t(section); ++s)
			offset += SectionBytes(world, WorldSection(s)).size();
		return offset;
	}
};

// Takes every case both ways, each in fresh worlds, so nothing left over from one section can hide
// a fault in another.
TEST_F(WorldFileTest, EveryRecordFormWritesTheHandWrittenBytesAndReadsThemBack)
{
	for (const SectionCase& c : SectionCases())
	{
		SCOPED_TRACE(c.name);
		World written;
		c.fill(written);
		const Bytes expected = FromHex(c.hex.c_str());
		bool ok = false;
		EXPECT_EQ(SectionBytes(written, c.section, &ok), expected);
		EXPECT_TRUE(ok);

		World read;
		L_File file;
		OpenBytes(file, expected);
		const char* error = nullptr;
		ASSERT_TRUE(ReadWorldSection(file, read, {c.section}, error)) << (error ? error : "");
		// The reader must stop exactly at the end of its section. One byte more or less would make
		// the next section of a real file start at the wrong place.
		uint64_t consumed = 0;
		file.Tell(consumed);
		EXPECT_EQ(consumed, expected.size());
		// Writing again shows that the reader kept every field that the writer puts into the
		// bytes, without a comparison for each record type.
		EXPECT_EQ(SectionBytes(read, c.section), expected) << "read back and written again";
	}
}

TEST_F(WorldFileTest, ReadersKeepTheirOrderRulesAndDefaults)
{
	// Both lights get keys at 0.25 and 0.75, so a reversed list is visible. The global keys are
	// given flag 1 to show that it is lost on the way.
	World w;
	w.PointLights.Allocate(1);
	w.PointLights[0].Keyframes.PushBack(Key(0.25f, 1u, 1.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 0));
	w.PointLights[0].Keyframes.PushBack(Key(0.75f, 2u, 1.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 1));
	w.GlobalLightKeyframes.PushBack(Key(0.25f, 1u, 1.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 1));
	w.GlobalLightKeyframes.PushBack(Key(0.75f, 2u, 1.0f, 1.0f, 1, 0.0f, 1.0f, 0.0f, 1));
	const Bytes points = SectionBytes(w, WorldSection::PointLights);
	const Bytes global = SectionBytes(w, WorldSection::GlobalLight);

	World r;
	L_File file;
	const char* error = nullptr;
	OpenBytes(file, points);
	ASSERT_TRUE(ReadWorldSection(file, r, {WorldSection::PointLights}, error));
	// A point light's keys come back in front of each other; the document sorts them by time.
	ASSERT_EQ(r.PointLights[0].Keyframes.GetCount(), 2u);
	// The key written last is now at the head, with its own flag: whole keys change places, not
	// single fields.
	EXPECT_EQ(r.PointLights[0].Keyframes.GetHead()->element.Time, 0.75f);
	EXPECT_EQ(r.PointLights[0].Keyframes.GetHead()->element.KeyFlag, 1);
	OpenBytes(file, global);
	ASSERT_TRUE(ReadWorldSection(file, r, {WorldSection::GlobalLight}, error));
	// The global light keeps file order and stores no key flag.
	EXPECT_EQ(r.GlobalLightKeyframes.GetHead()->element.Time, 0.25f);
	EXPECT_EQ(r.GlobalLightKeyframes.GetHead()->element.KeyFlag, 0);

	// Placed objects without members hold no member arrays; a present flag with a count of 0
	// gives an empty array.
	World o;
	// A default record, with a member count of 0.
	o.PlacedObjects.Allocate(1);
	const Bytes objects = SectionBytes(o, WorldSection::PlacedObjects);
	OpenBytes(file, objects);
	ASSERT_TRUE(ReadWorldSection(file, r, {WorldSection::PlacedObjects}, error));
	EXPECT_EQ(r.PlacedObjects[0].MemberValues, nullptr);
	EXPECT_EQ(r.PlacedObjects[0].MemberNameIndices, nullptr);
	// Presence byte 1 with a count of 0. After reading it IsPresent answers false, just as for an
	// absent array.
	const Bytes emptyPresent = FromHex("01 00000000");
	OpenBytes(file, emptyPresent);
	ASSERT_TRUE(ReadWorldSection(file, r, {WorldSection::CameraPlanes}, error));
	EXPECT_FALSE(r.CameraPlanes.IsPresent());
}

namespace
{
// Compares records as raw memory, so it suits record types without pointers. Placed objects,
// lakes, camera paths and point lights hold pointers, handles or lists and are compared field by
// field instead.
template <typename T>
void ExpectSameBlocks(const WorldArray<T>& a, const WorldArray<T>& b, const char* what)
{
	SCOPED_TRACE(what);
	ASSERT_EQ(a.GetCount(), b.GetCount());
	// Block records keep their padding zero both ways, so equal bytes are equal fields.
	for (uint32_t i = 0; i < a.GetCount(); ++i)
		EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(T)), 0) << "record " << i;
}

// The order counts too. The counts are asserted equal first, so y cannot run out before x.
void ExpectSameKeys(const L_ValueList<LightKeyframeRecord>& a, const L_ValueList<LightKeyframeRecord>& b)
{
	ASSERT_EQ(a.GetCount(), b.GetCount());
	for (auto *x = a.GetHead(), *y = b.GetHead(); x != nullptr; x = x->next, y = y->next)
	{
		const LightKeyframeRecord &k = x->element, &l = y->element;
		EXPECT_TRUE(k.Time == l.Time && k.DiffuseColor == l.DiffuseColor && k.Intensity == l.Intensity && k.Radius == l.Radius &&
			k.Enabled == l.Enabled && k.ConstantAttenuation == l.ConstantAttenuation &&
			k.LinearAttenuation == l.LinearAttenuation && k.QuadraticAttenuation == l.QuadraticAttenuation &&
			k.KeyFlag == l.KeyFlag);
	}
}

// The first world is the saved one, the second the loaded one. Terrain is not compared, because
// the two share the program's only one. A failed ASSERT on a count ends the comparison there, so
// later differences may go unreported.
void ExpectSameWorld(const World& a, const World& b)
{
	EXPECT_EQ(a.MapName, b.MapName);
	EXPECT_EQ(a.MapDescription, b.MapDescription);
	EXPECT_EQ(a.MapNameTextId, b.MapNameTextId);
	EXPECT_EQ(a.MapDescriptionTextId, b.MapDescriptionTextId);
	EXPECT_EQ(a.MapWidth, b.MapWidth);
	EXPECT_EQ(a.MapDepth, b.MapDepth);
	EXPECT_EQ(a.GameTypes, b.GameTypes);
	EXPECT_EQ(a.StartPointCount, b.StartPointCount);
	EXPECT_EQ(a.HeaderFlag, b.HeaderFlag);
	EXPECT_EQ(std::memcmp(a.Minimap, b.Minimap, sizeof a.Minimap), 0);

	EXPECT_EQ(a.PrecipitationType, b.PrecipitationType);
	EXPECT_EQ(a.WindType, b.WindType);
	EXPECT_TRUE(a.MinHumidity == b.MinHumidity && a.MaxHumidity == b.MaxHumidity && a.InitialHumidity == b.InitialHumidity);
	EXPECT_TRUE(a.MinWindSpeed == b.MinWindSpeed && a.MaxWindSpeed == b.MaxWindSpeed && a.InitialWindSpeed == b.InitialWindSpeed);
	EXPECT_EQ(a.WindDirection, b.WindDirection);
	EXPECT_EQ(a.WindDirection.w, b.WindDirection.w);
	EXPECT_EQ(a.WindVariance, b.WindVariance);
	EXPECT_EQ(std::memcmp(a.CameraBoundary, b.CameraBoundary, sizeof a.CameraBoundary), 0);
	EXPECT_EQ(std::memcmp(a.PassabilityBoundary, b.PassabilityBoundary, sizeof a.PassabilityBoundary), 0);
	EXPECT_EQ(a.EdgeFlags, b.EdgeFlags);
	EXPECT_EQ(a.FogOfWarColor, b.FogOfWarColor);
	EXPECT_EQ(a.FogOfWarAlpha, b.FogOfWarAlpha);
	EXPECT_EQ(a.CloudLayerVisible, b.CloudLayerVisible);
	ASSERT_EQ(a.TextureUsage.GetCount(), b.TextureUsage.GetCount());
	// FillKitchenSink sets no texture usage itself. Without this check two empty lists would pass
	// and prove nothing.
	ASSERT_GT(a.TextureUsage.GetCount(), 0u);
	for (uint32_t i = 0; i < a.TextureUsage.GetCount(); ++i)
		EXPECT_TRUE(a.TextureUsage[i].TextureIndex == b.TextureUsage[i].TextureIndex && a.TextureUsage[i].Count == b.TextureUsage[i].Count);

	ASSERT_EQ(a.StringTable.GetCount(), b.StringTable.GetCount());
	for (uint32_t i = 0; i < a.StringTable.GetCount(); ++i)
		EXPECT_EQ(*a.StringTable.GetAt(i), *b.StringTable.GetAt(i));

	ExpectSameBlocks(a.Markers, b.Markers, "markers");
	ExpectSameBlocks(a.PlayerRecords, b.PlayerRecords, "players");
	ExpectSameBlocks(a.PlacedEffects, b.PlacedEffects, "effects");
	ExpectSameBlocks(a.Sounds, b.Sounds, "sounds");
	ExpectSameBlocks(a.SoundNodes, b.SoundNodes, "sound nodes");
	ExpectSameBlocks(a.CameraWaypoints, b.CameraWaypoints, "waypoints");
	ExpectSameBlocks(a.CameraPlanes, b.CameraPlanes, "camera planes");
	ExpectSameBlocks(a.CameraBoundaries, b.CameraBoundaries, "camera boundaries");
	ExpectSameBlocks(a.CameraHeightGrid, b.CameraHeightGrid, "camera height grid");
	ExpectSameBlocks(a.RegionHeights, b.RegionHeights, "region heights");

	ASSERT_EQ(a.PlacedObjects.GetCount(), b.PlacedObjects.GetCount());
	for (uint32_t i = 0; i < a.PlacedObjects.GetCount(); ++i)
	{
		const PlacedObjectRecord &x = a.PlacedObjects[i], &y = b.PlacedObjects[i];
		// The bytes before Joinable are compared as one block. The record as a whole cannot be,
		// since its member pointers differ between worlds; the members are compared by value
		// below.
		EXPECT_EQ(std::memcmp(&x, &y, offsetof(PlacedObjectRecord, Joinable)), 0) << "the fixed block of object " << i;
		EXPECT_TRUE(x.Joinable == y.Joinable && x.GroupId == y.GroupId && x.MemberCount == y.MemberCount &&
			x.HeightOffset == y.HeightOffset && x.ResourceQuantity == y.ResourceQuantity && x.IsMaster == y.IsMaster &&
			x.Locked == y.Locked);
		for (uint32_t m = 0; m < x.MemberCount; ++m)
			EXPECT_TRUE(x.MemberValues[m] == y.MemberValues[m] && x.MemberNameIndices[m] == y.MemberNameIndices[m]);
	}
	ASSERT_EQ(a.PlacedDecals.GetCount(), b.PlacedDecals.GetCount());
	for (uint32_t i = 0; i < a.PlacedDecals.GetCount(); ++i)
	{
		const PlacedDecalRecord &x = a.PlacedDecals[i], &y = b.PlacedDecals[i];
		EXPECT_TRUE(x.TypeIndex == y.TypeIndex && x.NameIndex == y.NameIndex && x.Position == y.Position &&
			x.Scale == y.Scale && x.AngleX == y.AngleX && x.AngleY == y.AngleY && x.AngleZ == y.AngleZ &&
			x.Color == y.Color && x.Opacity == y.Opacity && x.Priority == y.Priority && x.DecalFlag == y.DecalFlag &&
			x.Locked == y.Locked);
	}
	ASSERT_EQ(a.Lakes.GetCount(), b.Lakes.GetCount());
	EXPECT_EQ(a.LakeSectionValue, b.LakeSectionValue);
	for (uint32_t i = 0; i < a.Lakes.GetCount(); ++i)
	{
		const LakeRecord &x = a.Lakes[i], &y = b.Lakes[i];
		EXPECT_TRUE(x.LakeId == y.LakeId && x.Name == y.Name && x.WaterLevel == y.WaterLevel &&
			x.SurfaceTextureAnimation == y.SurfaceTextureAnimation && x.BumpMapAnimation == y.BumpMapAnimation &&
			x.SurfaceColor == y.SurfaceColor && x.Direction == y.Direction && x.Reflectivity == y.Reflectivity &&
			x.LakeValue72 == y.LakeValue72 && x.RipplesEnabled == y.RipplesEnabled &&
			std::memcmp(x.LakeSettings, y.LakeSettings, sizeof x.LakeSettings) == 0 && x.LakeValue112 == y.LakeValue112 &&
			x.LakeValue116 == y.LakeValue116 && x.LakeValue120 == y.LakeValue120);
		// The handles are compared for presence, not for value: the loaded world holds a body of
		// its own.
		EXPECT_EQ(x.Body != nullptr, y.Body != nullptr) << "lake " << i;
		if (x.Body != nullptr && y.Body != nullptr)
		{
			const L_Lake &p = *L_LakeManager::GetLake(x.Body), &q = *L_LakeManager::GetLake(y.Body);
			EXPECT_TRUE(q.IsCreated());
			EXPECT_EQ(p.GetLayerCount(), q.GetLayerCount());
		}
	}
	ASSERT_EQ(a.CameraPaths.GetCount(), b.CameraPaths.GetCount());
	for (uint32_t i = 0; i < a.CameraPaths.GetCount(); ++i)
	{
		const CameraPathRecord &x = a.CameraPaths[i], &y = b.CameraPaths[i];
		EXPECT_TRUE(x.NameIndex == y.NameIndex && x.ArcLengthFlag == y.ArcLengthFlag && x.PathFlag1 == y.PathFlag1 &&
			x.SplineType == y.SplineType && x.TotalTime == y.TotalTime);
		// Key counts and the exact total length stand for the splines here. The keys themselves
		// are covered by the second save, which must give the same bytes.
		EXPECT_EQ(x.PositionSpline.GetKeyCount(), y.PositionSpline.GetKeyCount());
		EXPECT_EQ(x.PositionSpline.HasArcLengthTables(), y.PositionSpline.HasArcLengthTables());
		EXPECT_EQ(x.PositionSpline.GetTotalLength(), y.PositionSpline.GetTotalLength());
		EXPECT_EQ(x.TargetSpline.GetKeyCount(), y.TargetSpline.GetKeyCount());
		EXPECT_EQ(x.VelocityPath.GetKeyCount(), y.VelocityPath.GetKeyCount());
		ASSERT_EQ(x.Nodes.GetCount(), y.Nodes.GetCount());
		for (auto *n = x.Nodes.GetHead(), *m = y.Nodes.GetHead(); n != nullptr; n = n->next, m = m->next)
			EXPECT_TRUE(n->element.NameIndex == m->element.NameIndex && n->element.Position == m->element.Position &&
				n->element.Tension == m->element.Tension && n->element.Orientation.w == m->element.Orientation.w);
	}

	EXPECT_TRUE(a.GlobalLightFlag == b.GlobalLightFlag && a.AmbientColor == b.AmbientColor && a.Intensity == b.Intensity &&
		a.SunriseTime == b.SunriseTime && a.DayLength == b.DayLength && a.SunsetTime == b.SunsetTime &&
		a.InitialTime == b.InitialTime && a.ShadowLength == b.ShadowLength);
	ExpectSameKeys(a.GlobalLightKeyframes, b.GlobalLightKeyframes);
	ASSERT_EQ(a.PointLights.GetCount(), b.PointLights.GetCount());
	for (uint32_t i = 0; i < a.PointLights.GetCount(); ++i)
	{
		EXPECT_TRUE(a.PointLights[i].NameIndex == b.PointLights[i].NameIndex && a.PointLights[i].Position == b.PointLights[i].Position &&
			a.PointLights[i].HeightOffset == b.PointLights[i].HeightOffset);
		ExpectSameKeys(a.PointLights[i].Keyframes, b.PointLights[i].Keyframes);
	}

	EXPECT_TRUE(a.GrassUvAnimation == b.GrassUvAnimation && a.GrassDensity == b.GrassDensity && a.GrassHeight == b.GrassHeight &&
		a.GrassTint == b.GrassTint && a.UseGrass == b.UseGrass && a.GrassSpringiness == b.GrassSpringiness &&
		a.GrassMotionResistance == b.GrassMotionResistance && a.GrassWindResponse == b.GrassWindResponse &&
		a.GrassObjectResponse == b.GrassObjectResponse);
	EXPECT_TRUE(a.UseSkyBox == b.UseSkyBox && a.SkyColor == b.SkyColor && a.SkyWrapU == b.SkyWrapU && a.SkyWrapV == b.SkyWrapV &&
		a.SkyIndex == b.SkyIndex);

	ASSERT_EQ(a.GetPassabilityLayerCount(), b.GetPassabilityLayerCount());
	for (uint32_t i = 0; i < a.GetPassabilityLayerCount(); ++i)
	{
		const PassabilityLayer &x = *a.GetPassabilityLayerAt(i), &y = *b.GetPassabilityLayerAt(i);
		EXPECT_TRUE(x.Name == y.Name && x.Enabled == y.Enabled && x.MaxSlope == y.MaxSlope && x.MaxWaterDepth == y.MaxWaterDepth &&
			x.CategoryIndex == y.CategoryIndex && x.HasRegions == y.HasRegions && x.MaxRegionSize == y.MaxRegionSize);
		// Asserted before the graphs are used. The check for more than 0 regions below keeps two
		// empty graphs from counting as equal.
		ASSERT_TRUE(x.RegionGraph != nullptr && y.RegionGraph != nullptr);
		EXPECT_EQ(x.RegionGraph->GetRegionCount(), y.RegionGraph->GetRegionCount());
		EXPECT_GT(y.RegionGraph->GetRegionCount(), 0u);
		EXPECT_EQ(x.AllowMask->GetBitCount(), y.AllowMask->GetBitCount());
	}
}
}

TEST_F(WorldFileTest, TheKitchenSinkSavesLoadsAndSavesTheSameBytes)
{
	BuildKitchenSink();
	World& saved = TheWorld();
	bool ok = false;
	const Bytes first = SaveBytes(saved, &ok);
	ASSERT_TRUE(ok) << saved.GetFileError();

	// The program has one terrain: the loading world reads into the same one.
	World loaded;
	// The layers have to exist before the load, as in a document, and agree with the saved ones in
	// name, slope and depth.
	MakeLayers(loaded);
	loaded.SetTerrainHandle(saved.GetTerrainHandle());
	// Takes the terrain away from the first world, so that just one world holds the handle. From
	// here on the first world serves for comparison and cannot be saved again.
	saved.SetTerrainHandle(nullptr);
	ASSERT_TRUE(LoadBytes(loaded, first)) << loaded.GetFileError();
	ExpectSameWorld(saved, loaded);
	EXPECT_TRUE(loaded.GetRoadblockMask() != nullptr) << "rebuilt after the passability section";
	const Bytes second = SaveBytes(loaded, &ok);
	ASSERT_TRUE(ok) << loaded.GetFileError();
	// Sizes first, because they make a readable message. The bytes are compared inside EXPECT_TRUE
	// so that a difference does not print both files.
	EXPECT_EQ(first.size(), second.size());
	EXPECT_TRUE(first == second);
}

TEST_F(WorldFileTest, SaveAndLoadFindTheFileByName)
{
	TempFolder temp;
	// Kept so that the end of the test can put the start directory back for the tests that follow.
	const L_String previousStart(GetStartDirectory());
	ASSERT_TRUE(SetCurrentDirectoryWide(temp.Program()));
	SaveStartDirectory();

	const Bytes minimal = MinimalBytes();
	temp.MakeFile("levels/multiplayer/Duel.wor", std::string(minimal.begin(), minimal.end()));
	// The file was made without the path code knowing, so what it remembers of the folders has to
	// be dropped before the name is looked up.
	InvalidatePathCache();
	EXPECT_TRUE(TheWorld().Load(L_String("Duel.wor"))) << TheWorld().GetFileError();
	EXPECT_EQ(TheWorld().FileTitle, L_String("Duel"));

	// Found under "Levels" first when it is there too.
	temp.MakeFile("Levels/Duel.wor", std::string(minimal.begin(), minimal.end()).substr(0, 10));
	InvalidatePathCache();
	// Cleared so that the next check proves the failing load set the title again.
	TheWorld().FileTitle = "";
	// The copy under Levels is just 10 bytes long, so this failure shows that it was chosen over
	// the whole file in the multiplayer folder.
	EXPECT_FALSE(TheWorld().Load(L_String("Duel.wor")));
	EXPECT_EQ(TheWorld().FileTitle, L_String("Duel"));
	EXPECT_FALSE(TheWorld().Load(L_String("Missing.wor")));
	EXPECT_NE(TheWorld().GetFileError().find("Missing.wor"), std::string::npos);

	// An absolute name is taken as it is; saving and loading it again gives the same bytes.
	EXPECT_TRUE(TheWorld().Load(temp.Program("levels\\MULTIPLAYER\\duel.wor"))) << TheWorld().GetFileError();
	// The title follows the name as it was typed, not the spelling on disk, which is Duel.
	EXPECT_EQ(TheWorld().FileTitle, L_String("duel"));
	// 9 * 9 samples, the size Save asks for with a terrain of 16 x 16 cells.
	TheWorld().CameraHeightGrid.Allocate(81);
	ASSERT_TRUE(TheWorld().Save(temp.Program("Saved\\Again.wor"))) << TheWorld().GetFileError();
	std::ifstream in(temp.System("Saved/Again.wor"), std::ios::binary);
	const Bytes again((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_TRUE(again == minimal);

	SetCurrentDirectoryWide(previousStart);
	SaveStartDirectory();
}

TEST_F(WorldFileTest, ALoadFromDiskCallsTheSystemForTheFileNotForItsRecords)
{
	// The same world with a few large regions and with one region a cell: the region lists'
	// size checks must not reach the system, so both loads cost the open, the file's reads in
	// buffer-sized pieces and the close.
	BuildKitchenSink();
	TempFolder temp;
	// With -1 the regions grow large and few; with 1 each region is held to one cell.
	const int32_t limits[2] = {-1, 1};
	uint32_t regions[2] = {};
	for (uint32_t i = 0; i < 2; ++i)
	{
		for (uint32_t layer = 0; layer < 2; ++layer)
			TheWorld().GetPassabilityLayerAt(layer)->MaxRegionSize = limits[i];
		ASSERT_TRUE(TheWorld().BuildRegions(NoWater));
		regions[i] = TheWorld().GetPassabilityLayerAt(0)->RegionGraph->GetRegionCount();
		const L_String path = temp.Program(i == 0 ? "Few.wor" : "Many.wor");
		ASSERT_TRUE(TheWorld().Save(path)) << TheWorld().GetFileError();
		uint64_t size = 0;
		ASSERT_TRUE(GetFileSize64ByName(size, path));
		// Read after the size query, so that the difference counts the calls of Load alone. A file
		// of two and a half buffers may cost 5 + 2 * (2 + 1) = 11.
		const uint64_t before = L_File::GetSystemCallCount();
		ASSERT_TRUE(TheWorld().Load(path)) << TheWorld().GetFileError();
		const uint64_t calls = L_File::GetSystemCallCount() - before;
		// The look at the name, the open, its look at the file, its flags and the close; each
		// buffer refill near the end may take a second read that finds the end.
		EXPECT_LE(calls, 5 + 2 * (size / L_File::BufferSize + 1)) << "regions " << regions[i] << ", bytes " << size;
	}
	// Shows that the second file really held far more regions; otherwise the two equal bounds
	// would say nothing about region lists.
	EXPECT_GT(regions[1], 8 * regions[0]);
}

TEST_F(WorldFileTest, TheSeedFilesLoadFromDiskAsFromMemoryAndSaveUnchanged)
{
	// Files written before the disk and block readers were made faster: each loads from disk to
	// the same world as from memory. The two written by the current Save, opened as they were
	// made (the kitchen sink into the document's layers, the minimal world into none), save
	// back to the very same bytes.
	const std::filesystem::path folder = std::filesystem::path(TOVARA_SOURCE_DIR) / "Code/World/Fuzz/Seeds/WorldFile";
	// The files that must save back unchanged; the value tells whether layers are made before the
	// load. minimal.wor takes none, because layers would add to what is saved.
	const std::map<std::string, bool> savedBack = {{"kitchen-sink.wor", true}, {"minimal.wor", false}};
	uint32_t files = 0, same = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
	{
		const std::string name = entry.path().filename().string();
		SCOPED_TRACE(name);
		std::ifstream in(entry.path(), std::ios::binary);
		const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		L_String path;
		ProgramPath(entry.path().c_str(), path);
		const auto found = savedBack.find(name);
		// Files outside the map are opened with the document's layers.
		const bool layers = found == savedBack.end() || found->second;
		++files;

		if (layers)
			MakeLayers(TheWorld());
		const bool fromDisk = TheWorld().Load(path);
		// A copy, because the load from memory puts its own error into the same world.
		const std::string diskError = TheWorld().GetFileError();
		bool saved = false;
		// A file that does not load gives no bytes. Two failures therefore compare equal below,
		// and their error texts are what must agree.
		const Bytes diskSave = fromDisk ? SaveBytes(TheWorld(), &saved) : Bytes();
		TheWorld().Reset();

		if (layers)
			MakeLayers(TheWorld());
		const bool fromMemory = LoadBytes(TheWorld(), file);
		EXPECT_EQ(fromDisk, fromMemory);
		EXPECT_EQ(diskError, TheWorld().GetFileError());
		const Bytes memorySave = fromMemory ? SaveBytes(TheWorld()) : Bytes();
		TheWorld().Reset();
		EXPECT_TRUE(diskSave == memorySave);

		if (found != savedBack.end())
		{
			++same;
			EXPECT_TRUE(fromDisk && saved) << diskError;
			EXPECT_EQ(diskSave.size(), file.size());
			EXPECT_TRUE(diskSave == file);
		}
	}
	// Both named files were met. This and the count below keep the test from passing on an empty
	// or wrong folder.
	EXPECT_EQ(same, 2u);
	EXPECT_GT(files, 20u);
}

TEST_F(WorldFileTest, VersionsOutsideTheKnownRangeAreRefusedAfterTheVersionWord)
{
	struct Case
	{
		// 99 and 126 are the nearest values outside the range. The largest 32-bit value would pass
		// a check that read the word as signed and tested only the upper end.
		uint32_t version;
		const char* message;
	} cases[] = {{99, "versions 100 to 125"}, {126, "versions 100 to 125"}, {0xFFFFFFFFu, "versions 100 to 125"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.version);
		Bytes bytes;
		AppendU32(bytes, c.version);
		// Leaves 60 bytes behind the version, so that the position check shows the reader stopped
		// by choice and not at the end of the data.
		bytes.resize(64, 0);
		L_File file;
		OpenBytes(file, bytes);
		EXPECT_FALSE(TheWorld().LoadFromFile(file));
		uint64_t position = 0;
		file.Tell(position);
		EXPECT_EQ(position, 4u) << "nothing read past the version";
		EXPECT_NE(TheWorld().GetFileError().find(c.message), std::string::npos) << TheWorld().GetFileError();
	}
	// Two bytes, half a version word: 7D is 125, a known version, but the word cannot be read
	// whole.
	EXPECT_FALSE(LoadBytes(TheWorld(), FromHex("7D00")));
}

TEST_F(WorldFileTest, AWorldWithoutTerrainDoesNotSave)
{
	TempFolder temp;
	// Starts as true, so the false expected below must come from the save.
	bool ok = true;
	SaveBytes(TheWorld(), &ok);
	EXPECT_FALSE(ok);
	EXPECT_NE(TheWorld().GetFileError().find("camera height grid"), std::string::npos) << TheWorld().GetFileError();
	// Saving by name must clean up after itself as well: the folder was empty before and is empty
	// again.
	EXPECT_FALSE(TheWorld().Save(temp.Program("World.wor")));
	EXPECT_TRUE(std::filesystem::is_empty(temp.System())) << "neither the file nor a temporary one";
}

TEST_F(WorldFileTest, WhatCouldNotBeReadBackIsNotSaved)
{
	struct Case
	{
		const char* name;
		std::function<void(World&)> spoil;
		// Each case breaks one rule of a good world: 80 grid samples instead of 81, a sixth
		// parameter where five slots exist, two members without arrays, 1 + 3 = 4 nodes counted
		// where 3 are held, and a layer that asks for regions with no BuildRegions after it.
		const char* message;
	} cases[] = {{"a camera height grid of another size", [](World& w)
					 { w.CameraHeightGrid.Allocate(80); },
					 "camera height grid"},
		{"a marker of six parameters", [](World& w)
			{ w.Markers[1].ParameterCount = 6; },
			"five parameters"},
		{"members counted but not held", [](World& w)
			{ w.PlacedObjects[0].MemberCount = 2; },
			"members"},
		{"more nodes counted than held", [](World& w)
			{ w.Sounds[1].NodeCount = 3; },
			"nodes"},
		{"regions asked for but never built", [](World& w)
			{
				PathingCategoryRecord rows[1] = {Category("Ground", 30.0f, 0.5f)};
				rows[0].HasRegions = true;
				w.CreatePassabilityLayers(rows, 1);
			},
			"none built"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Frees the terrain of the round before. Without it BuildKitchenSink could not allocate
		// one.
		TheWorld().Reset();
		BuildKitchenSink();
		c.spoil(TheWorld());
		bool ok = true;
		SaveBytes(TheWorld(), &ok);
		EXPECT_FALSE(ok);
		EXPECT_NE(TheWorld().GetFileError().find(c.message), std::string::npos) << TheWorld().GetFileError();
	}
}

TEST_F(WorldFileTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile)
{
	TempFolder temp;
	temp.MakeFile("World.wor", "the old world");
	// Puts the names and contents of all files in the folder into one string, so both a changed
	// world file and a leftover temporary file alter it.
	const auto folderBytes = [&]
	{
		std::string all;
		for (const auto& entry : std::filesystem::directory_iterator(temp.System()))
		{
			std::ifstream in(entry.path(), std::ios::binary);
			all += entry.path().filename().string() + ":" + std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
		}
		return all;
	};
	const std::string before = folderBytes();

	// Sections 1 to 12 are written before the missing terrain stops the save.
	EXPECT_FALSE(TheWorld().Save(temp.Program("World.wor")));
	EXPECT_EQ(folderBytes(), before);

	// The disk refuses the kitchen sink half-way: no file may grow past 40000 bytes.
	BuildKitchenSink();
	// The limit is set in a child process, because a lowered hard limit cannot be raised again
	// without privilege and would hold for every later test.
	const pid_t child = fork();
	if (child == 0)
	{
		// By default this signal ends the process. Ignored, the write fails with an error instead,
		// which Save can report.
		std::signal(SIGXFSZ, SIG_IGN);
		// Soft and hard limit. The header section alone takes over 32768 bytes for its minimap, so
		// the save gets past it and then fails in the middle of the file.
		const rlimit limit{40000, 40000};
		setrlimit(RLIMIT_FSIZE, &limit);
		const bool saved = TheWorld().Save(temp.Program("World.wor"));
		// Leaves the child at once, without exit handlers or a second flush of output buffered
		// before the fork. The result goes back as the exit status: 0 when the save failed and
		// named the cause.
		_exit(!saved && TheWorld().GetFileError().find("File too large") != std::string::npos ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed, naming the cause";
	EXPECT_EQ(folderBytes(), before);
	// The same world saves in the parent, where no limit holds, so the limit was all that stopped
	// the child.
	ASSERT_TRUE(TheWorld().Save(temp.Program("World.wor"))) << TheWorld().GetFileError();
	EXPECT_NE(folderBytes(), before);
}

TEST_F(WorldFileTest, EveryTruncationFailsCleanly)
{
	BuildKitchenSink();
	// A cut inside the camera boundary's minimap stops in the same read wherever it falls, after
	// a whole load before it: there every 61st cut is enough, and the rest of the file takes
	// every cut.
	const size_t minimapStart = SectionOffset(TheWorld(), WorldSection::CameraBoundaries) + 4 + 20;
	// The minimap has two bytes a pixel, 32768 in all. Its start lies behind the 4 bytes of the
	// count and the 20 of the name index and the four edges.
	const size_t minimapEnd = minimapStart + 2 * MinimapPixelCount;
	// The offsets are known now, and KitchenSinkBytes needs the terrain free to build its own
	// world.
	TheWorld().Reset();
	const Bytes kitchen = KitchenSinkBytes();
	const Bytes minimal = MinimalBytes();
	for (const Bytes* whole : {&minimal, &kitchen})
	{
		MakeLayers(TheWorld());
		// The whole file must load first; otherwise the failures below could have another cause
		// than the cut.
		ASSERT_TRUE(LoadBytes(TheWorld(), *whole)) << TheWorld().GetFileError();
		for (size_t size = 0; size < whole->size(); ++size)
		{
			// The cuts at the minimap's first byte, one byte before its end and at its end are
			// still taken. Of those between, about 537 remain.
			if (whole == &kitchen && size > minimapStart && size + 1 < minimapEnd && size % 61 != 0)
				continue;
			TheWorld().Reset();
			MakeLayers(TheWorld());
			L_File cut;
			cut.OpenMemory(whole->data(), size, false);
			if (TheWorld().LoadFromFile(cut))
				ADD_FAILURE() << "a file cut to " << size << " of " << whole->size() << " bytes loaded";
			if (TheWorld().GetFileError().empty())
				ADD_FAILURE() << "no reason given at " << size;
		}
	}
}

TEST_F(WorldFileTest, UnknownVersionsOfEmbeddedBlocksFailTheLoad)
{
	BuildKitchenSink();
	World& w = TheWorld();
	// The world stays as it was saved until the first Reset in the loop, so the offsets below fit
	// these bytes.
	const Bytes good = SaveBytes(w);
	const size_t terrain = SectionOffset(w, WorldSection::TerrainAndEnvironment);
	const size_t layers = SectionOffset(w, WorldSection::Passability);
	// A lake's 93 bytes with the name Pond: 4 for the id, 15 for the name, 28 for seven words, 1
	// for the ripples, 44 for eleven words and 1 that says a body follows.
	const size_t lakes = SectionOffset(w, WorldSection::Lakes);
	const size_t paths = SectionOffset(w, WorldSection::CameraPaths);
	const PassabilityLayer& ground = *w.GetPassabilityLayerAt(0);
	// The first layer's record on its own. Its region block stands at the end, so the record's
	// length less the block's gives the block's start. Both are taken before the Reset that
	// destroys the layer.
	const Bytes record = WriteToBytes([&](L_File& file)
		{ return WritePassabilityLayerRecord(file, ground, true); });
	const Bytes regions = WriteToBytes([&](L_File& file)
		{ return ground.RegionGraph->Save(file); });
	// The lake "Pond" has 93 bytes before its body; the camera path 14 before its first spline.
	struct Case
	{
		const char* name;
		size_t offset;
		const char* message;
	} cases[] = {{"terrain body", terrain + 1, "L_Terrain::Load"},
		{"regions", layers + 5 + record.size() - regions.size(), "Invalid version in Regions::Load()"},
		{"lake body", lakes + 5 + 93, "lake body"}, {"position spline", paths + 5 + 14, "spline"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// One value below and one above what the blocks accept, so both ends of the check are
		// tried.
		for (uint32_t version : {99u, 150u})
		{
			Bytes bad = good;
			// Overwrites the block's version word in a fresh copy, so each round has exactly one
			// fault.
			std::memcpy(bad.data() + c.offset, &version, 4);
			w.Reset();
			MakeLayers(w);
			EXPECT_FALSE(LoadBytes(w, bad));
			EXPECT_NE(w.GetFileError().find(c.message), std::string::npos) << w.GetFileError();
		}
	}
}

TEST_F(WorldFileTest, HostileCountsFailWithoutALargeAllocation)
{
	BuildKitchenSink();
	World& w = TheWorld();
	bool ok = false;
	const Bytes good = SaveBytes(w, &ok);
	ASSERT_TRUE(ok);
	const size_t markers = SectionOffset(w, WorldSection::Markers);
	const size_t terrain = SectionOffset(w, WorldSection::TerrainAndEnvironment);
	const size_t strings = SectionOffset(w, WorldSection::StringTable);
	const size_t objects = SectionOffset(w, WorldSection::PlacedObjects);
	const size_t effects = SectionOffset(w, WorldSection::PlacedEffects);
	const size_t sounds = SectionOffset(w, WorldSection::Sounds);
	const size_t layers = SectionOffset(w, WorldSection::Passability);
	const size_t lakes = SectionOffset(w, WorldSection::Lakes);
	const size_t paths = SectionOffset(w, WorldSection::CameraPaths);
	const size_t global = SectionOffset(w, WorldSection::GlobalLight);
	const size_t points = SectionOffset(w, WorldSection::PointLights);
	const size_t decals = SectionOffset(w, WorldSection::PlacedDecals);
	const size_t boundaries = SectionOffset(w, WorldSection::CameraBoundaries);
	const Bytes pathSection = SectionBytes(w, WorldSection::CameraPaths);
	// The texture usage count stands directly behind the terrain body. Saving the terrain alone
	// tells how long that body is.
	L_File terrainOnly;
	terrainOnly.CreateMemory();
	ASSERT_TRUE(w.GetTerrain()->Save(terrainOnly));
	uint64_t terrainBytes = 0;
	terrainOnly.Tell(terrainBytes);
	// The node count of the first camera path stands just before its 3 nodes at the end.
	const size_t pathNodes = paths + pathSection.size() - 4 - 3 * 68;
	// The first point light has no keys; its count is after Position, NameIndex and HeightOffset.
	const size_t pointKeys = points + 5 + 24;
	// Nearly the largest 32-bit count: with records of 16 bytes it would ask for almost 64 GiB.
	const uint32_t huge = 0xFFFFFFF0u;
	// An offset starts at its section, plus 1 for a presence byte or 5 for the byte and the count,
	// plus the way into the record. The first marker's parameter count is 32 bytes in, after type,
	// name, padding and position; the node count comes behind two sounds of 32 bytes and really is
	// 3, so 4 and 2 are wrong either way.
	struct Case
	{
		const char* name;
		size_t offset;
		uint32_t value;
		const char* message;
	} cases[] = {{"marker parameter count 6", markers + 5 + 32, 6, "five parameters"},
		{"texture usage", terrain + 1 + size_t(terrainBytes), huge, "terrain and environment"},
		{"string block size", strings, huge, "string table"}, {"placed objects", objects + 1, huge, "placed objects"},
		{"members", objects + 5 + 76, huge, "placed objects"}, {"effects", effects + 1, huge, "placed effects"},
		{"sounds", sounds + 1, huge, "sounds"}, {"sound nodes above the sum", sounds + 5 + 2 * 32, 4, "differs"},
		{"sound nodes below the sum", sounds + 5 + 2 * 32, 2, "differs"}, {"layers", layers + 1, huge, "passability"},
		{"lakes", lakes + 1, huge, "lakes"}, {"camera paths", paths + 1, huge, "camera paths"},
		{"path nodes", pathNodes, huge, "camera paths"}, {"global keys", global + 29, huge, "global light"},
		{"point lights", points + 1, huge, "point lights"}, {"point keys", pointKeys, huge, "point lights"},
		{"decals", decals + 1, huge, "placed decals"}, {"camera boundaries", boundaries, huge, "camera boundaries"}};
	// The last offset has been taken; from here on only the saved bytes are used.
	w.Reset();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Bytes bad = good;
		ASSERT_LE(c.offset + 4, bad.size());
		std::memcpy(bad.data() + c.offset, &c.value, 4);
		w.Reset();
		MakeLayers(w);
		g_largestAllocation = 0;
		// The hook is in place for the load alone, so the copy of the file made above is not
		// counted, and the hook found before is put back.
		const AllocationFailureHook previous = SetAllocationFailureHook(WatchAllocation);
		EXPECT_FALSE(LoadBytes(w, bad));
		SetAllocationFailureHook(previous);
		// The limit is 4 MiB. The count has to be refused before memory for it is requested, not
		// after the request fails.
		EXPECT_LT(g_largestAllocation, size_t(4) << 20);
		EXPECT_NE(w.GetFileError().find(c.message), std::string::npos) << w.GetFileError();
	}
	// The same counts unpatched load: the offsets point at real counts.
	w.Reset();
	MakeLayers(w);
	EXPECT_TRUE(LoadBytes(w, good)) << w.GetFileError();
	// These two counts confirm the offsets worked out by hand: the first light has no keys, and
	// the path has the three nodes that its offset is counted back from.
	EXPECT_EQ(w.PointLights[0].Keyframes.GetCount(), 0u);
	EXPECT_EQ(w.CameraPaths[0].Nodes.GetCount(), 3u);
}
