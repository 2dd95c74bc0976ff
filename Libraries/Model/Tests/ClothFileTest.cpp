/*
 * Loads cloth files built in memory and checks the nodes, springs, pins, buffers and material that
 * come out. Two hand-written files hold the same small cloth in different layouts, one storing the
 * neighbours and the other leaving them to be worked out from the grid, and both must load alike.
 * Those same bytes are then cut and patched at computed offsets to see that damage is refused, so
 * a change to the hex helpers has to be followed in the offsets. The last tests cover the pool of
 * instances and the references a cloth takes on shared UV animations.
 */
#include "ClothWriters.h"
#include "DamagedFiles.h"
#include "EffectCaches.h"
#include "EffectPools.h"
#include "FxGen.h"
#include "L_ClothInstance.h"
#include "L_ClothSystem.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_VertexBuffer.h"
#include "MemoryArchive.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A 2 x 2 cloth hanging from its top row, written out by hand in versions 101 and 103.
// Vectors are x, y, z, w; the nodes are (0, 0, 0), (1, 0, 0) above (0, 0, -1), (1, 0, -1).
const std::string Zero = "00000000 00000000 00000000 0000803F ";
// Floats are little-endian: 000080BF is 0xBF800000, which is -1, and 0000803F is 1.
const std::string Normal = "00000000 000080BF 00000000 0000803F "; // (0, -1, 0)
const std::string Positions[4] = {"00000000 00000000 00000000 0000803F ", "0000803F 00000000 00000000 0000803F ",
	"00000000 00000000 000080BF 0000803F ", "0000803F 00000000 000080BF 0000803F "};
// One byte per node: the top row, nodes 0 and 1, is fixed and the bottom row moves.
const char* Dynamic[4] = {"00 ", "00 ", "01 ", "01 "};
// Sixteen-bit indices in the order left, right, up, down, where FFFF means none. Node 0 has node 1
// to its right and node 2 below it.
const char* Neighbours[4] = {"FFFF 0100 FFFF 0200 ", "0000 FFFF FFFF 0300 ", "FFFF 0300 0000 FFFF ", "0200 FFFF 0100 FFFF "};

// The parameter block with its defaults, a 2 x 2 grid and self-collision off.
const std::string Block = "00010100 000000000000000000000000 " // flags, reserved
						  "00000000 00000000 00000000 0000803F " // own wind
						  "00000000000000000000000000000000 00000000000000000000000000000000 " // kept and reserved
						  "00000000 00000000 CDCC4CBE 0000803F " // gravity (0, 0, -0.2)
						  "0AD7A33C 01000000 0000803F 0000803F " // damping 0.02, wind on, strength 1, radius 1
						  "0200 0200 6400 00000000000000000000 "; // 2 x 2, largest sub-step 100

std::string Node(int i, bool gridOrder)
{
	// Grid index, position, velocity, acceleration, normal, weight 1, dynamic, value 7 + i.
	const char* values[4] = {"07000000 ", "08000000 ", "09000000 ", "0A000000 "};
	// Puts a single digit into the low byte of a 16-bit index, so i must stay below 10. This part
	// takes 2 + 4 * 16 + 4 + 1 + 4 = 75 bytes.
	std::string node = "0" + std::to_string(i) + "00 " + Positions[i] + Zero + Zero + Normal + "0000803F " + Dynamic[i] + values[i];
	// In grid order four filler bytes take the place of the eight bytes of neighbours, so a node
	// is 79 bytes instead of 83. The filler names no valid neighbour; the links the test expects
	// can only come from the node's place in the grid.
	return node + (gridOrder ? "EEEEEEEE " : Neighbours[i]);
}

// Springs of kind 0 between 0-1 and 2-3, kind 1 on 0-3: rest 1 (or 1.5), stiffness 8, damping 0.5.
std::string Spring(const char* kind, const char* a, const char* b)
{
	// 20 bytes: a 4-byte kind, two 16-bit ends and three floats. The callers pass the ends as hex,
	// because the two versions number the nodes differently.
	return std::string(kind) + a + b + "0000803F 00000041 0000003F ";
}

Bytes Version101()
{
	// The order of this layout is header, nodes, springs, parameter block, pins, UV animations.
	// DamagedFilesFailCleanly counts its offsets from it.
	std::string hex = "65000000 " // version 101
					  "0C000000 2A000000 05 "; // index count 12, value 42, byte 5
	hex += "04000000 ";
	for (int i = 0; i < 4; ++i)
		hex += Node(i, false);
	hex += "03000000 " + Spring("00000000 ", "0000 ", "0100 ") + Spring("00000000 ", "0200 ", "0300 ") + Spring("01000000 ", "0000 ", "0300 ");
	hex += Block + "02000000 00000000 11000000 01000000 22000000 "; // pins: nodes 0 and 1, values 0x11, 0x22
	hex += "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF "; // no UV animations
	hex += "00000000000000000000000000000000 00000000000000000000000000000000"; // dropped
	return FromHex(hex.c_str());
}

// The same cloth in version 103: indices column-major (node 1 is stored as 2, node 2 as 1),
// and pins kept as read, so the file holds the index whose R of R is the node.
Bytes Version103()
{
	// Here the parameter block and the pins come before the nodes, so the grid size is known by
	// the time the nodes and springs are read.
	std::string hex = "67000000 " + Block + "02000000 00000000 11000000 01000000 22000000 ";
	hex += "0C000000 2A000000 05 04000000 ";
	for (int i = 0; i < 4; ++i)
		hex += Node(i, true);
	// A stored end is column * 2 + row. Node 1 is column 1, row 0 and is stored as 2; node 2 is
	// column 0, row 1 and is stored as 1; 0 and 3 keep their numbers. The spring from 0 to 1 is
	// therefore written as 0 and 2.
	hex += "03000000 " + Spring("00000000 ", "0000 ", "0200 ") + Spring("00000000 ", "0100 ", "0300 ") + Spring("01000000 ", "0000 ", "0300 ");
	hex += "FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 00000000"; // material number 0
	return FromHex(hex.c_str());
}

// Brings the rasterizer up before each test, because a loaded cloth owns an index buffer, texture
// coordinate buffers and a material. The helpers load from bytes and turn pins and node pointers
// into plain numbers that can be compared.
class ClothFileTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		// The base set-up has to run before Start. If Start fails, the ASSERT keeps the test body
		// from running without a rasterizer.
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
	}

	// Passes no material archive; the cloth must still end up with a material.
	// StagesHoldOneUVAnimationEachAndMaterialsComeFromTheArchive calls the cloth's own Load
	// instead, because it needs an archive.
	bool Load(const Bytes& bytes, L_ClothInstance& cloth)
	{
		L_File file;
		OpenBytes(file, bytes);
		return cloth.Load(file, nullptr, 0x212);
	}

	// More than a yes or no: IsLoaded has to agree with the result, and a failed load must leave
	// no nodes behind. Every damaged file that goes through here is held to both. The cloth is a
	// new one each time and is destroyed before the call returns.
	bool Loads(const Bytes& bytes)
	{
		L_ClothInstance cloth;
		const bool loaded = Load(bytes, cloth);
		EXPECT_EQ(loaded, cloth.IsLoaded());
		if (!loaded)
		{
			EXPECT_EQ(cloth.GetNodeCount(), 0u);
		}
		return loaded;
	}

	// Gives the pins as one flat list, node then value, in the order the cloth walks them: two
	// pins make four numbers, and no pins an empty list. NextPin is given no position, so the walk
	// has to begin with FirstPin.
	static std::vector<uint32_t> Pins(L_ClothInstance& cloth)
	{
		std::vector<uint32_t> pins;
		uint32_t node = 0, value = 0;
		for (bool more = cloth.FirstPin(node, value); more; more = cloth.NextPin(node, value))
		{
			pins.push_back(node);
			pins.push_back(value);
		}
		return pins;
	}
};

// The links are pointers into the cloth's own node array, so the distance from its start is the
// index. The node must belong to this same cloth; null becomes -1.
int32_t IndexOf(const L_ClothInstance& cloth, const L_ClothNode* node)
{
	return node == nullptr ? -1 : int32_t(node - cloth.GetNodes());
}
}

TEST_F(ClothFileTest, HandWrittenVersions101And103LoadToTheSameCloth)
{
	L_ClothInstance older, newer;
	ASSERT_TRUE(Load(Version101(), older)) << L_ClothInstance::GetLoadError();
	ASSERT_TRUE(Load(Version103(), newer)) << L_ClothInstance::GetLoadError();
	for (L_ClothInstance* cloth : {&older, &newer})
	{
		ASSERT_EQ(cloth->GetNodeCount(), 4u);
		// Twice the node count: a front and a back vertex for each of the four nodes.
		EXPECT_EQ(cloth->GetVertexCount(), 8u);
		EXPECT_EQ(cloth->GetIndexCount(), 12u); // 2 (2 x 3 + 2 x 3 - 6) for both
		EXPECT_EQ(cloth->GetHeaderValue(), 42u);
		EXPECT_EQ(cloth->GetParameters().largestSubStep, 100);
		EXPECT_FLOAT_EQ(cloth->GetParameters().gravity.z, -0.2f);
		// In the order left, right, up, down, with -1 for none. The older file states these links,
		// while for the newer one the loader has to derive them.
		const int32_t expectedNeighbours[4][4] = {{-1, 1, -1, 2}, {0, -1, -1, 3}, {-1, 3, 0, -1}, {2, -1, 1, -1}};
		for (uint32_t i = 0; i < 4; ++i)
		{
			SCOPED_TRACE(i);
			const L_ClothNode& node = cloth->GetNodes()[i];
			// Nodes run along the rows, with i % 2 as the column and i / 2 as the row, and rows
			// hang down along -z. Node 3 is at (1, 0, -1). The tolerance of 0 asks for exact
			// values.
			EXPECT_TRUE(node.particle.position.IsNear({float(i % 2), 0, -float(i / 2)}, 0.0f));
			EXPECT_TRUE(node.normal.IsNear({0, -1, 0}, 0.0f));
			EXPECT_EQ(node.dynamic, i >= 2);
			EXPECT_EQ(node.value, 7 + i);
			EXPECT_EQ(node.particle.weight, 1.0f);
			const L_ClothNode* links[4] = {node.left, node.right, node.up, node.down};
			for (int k = 0; k < 4; ++k)
				EXPECT_EQ(IndexOf(*cloth, links[k]), expectedNeighbours[i][k]) << k;
		}
		ASSERT_EQ(cloth->GetSpringCount(), 3u);
		// Kind, first end, second end. The newer file stores the first spring as 0 and 2, so
		// finding 0 and 1 here shows that the loader turned the column-major numbers back.
		const uint32_t ends[3][3] = {{0, 0, 1}, {0, 2, 3}, {1, 0, 3}};
		for (uint32_t s = 0; s < 3; ++s)
		{
			const L_ClothSpring& spring = cloth->GetSprings()[s];
			EXPECT_EQ(uint32_t(spring.kind), ends[s][0]);
			EXPECT_EQ(spring.nodeA, ends[s][1]);
			EXPECT_EQ(spring.nodeB, ends[s][2]);
			EXPECT_EQ(spring.restLength, 1.0f);
			EXPECT_EQ(spring.stiffness, 8.0f);
			EXPECT_EQ(spring.damping, 0.5f);
			EXPECT_TRUE(spring.active);
		}
		EXPECT_EQ(Pins(*cloth), (std::vector<uint32_t>{0, 0x11, 1, 0x22}));
		EXPECT_NE(cloth->GetTexCoordBuffer(0), nullptr);
		EXPECT_NE(cloth->GetIndexBuffer(), nullptr);
		EXPECT_NE(cloth->GetMaterial(), nullptr);
	}
	// The cloths are equal in content, but each instance has a number of its own.
	EXPECT_NE(older.GetSerialNumber(), newer.GetSerialNumber());

	// With no stage in use, set 0 runs (0, 0) to (1, 1) down each column; the back repeats it.
	auto* buffer = static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(newer.GetTexCoordBuffer(0))->buffer);
	// 16 floats are the 8 vertices times u and v; the 64 bytes copied below are the same count
	// times 4.
	std::vector<float> uv(16);
	std::memcpy(uv.data(), buffer->Data().Bytes().data(), 64);
	EXPECT_EQ(uv, (std::vector<float>{0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1}));
}

TEST_F(ClothFileTest, EveryWriterVersionLoadsTheSameBanner)
{
	std::vector<std::vector<float>> positions;
	// The banner goes through all four layouts the writer is asked for. Its 4 x 3 grid tells more
	// than a 2 x 2 one: there, swapping rows and columns twice gives the old index back, so
	// converting in the wrong direction goes unseen. Here node 1 becomes 3, and 3 becomes 9.
	for (uint32_t version = 100; version <= 103; ++version)
	{
		SCOPED_TRACE(version);
		L_ClothInstance cloth;
		ASSERT_TRUE(Load(ModelWriters::WriteCloth(ModelWriters::BannerCloth(4, 3, version), version), cloth)) << L_ClothInstance::GetLoadError();
		EXPECT_EQ(Pins(cloth), (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 3, 3}));
		ASSERT_EQ(cloth.GetNodeCount(), 12u);
		EXPECT_TRUE(cloth.GetNodes()[5].particle.position.IsNear({1, 0, -1}, 0.0f));
		// With 4 nodes to a row, node 5 is column 1 of row 1, and the node below it is 5 + 4 = 9.
		EXPECT_EQ(IndexOf(cloth, cloth.GetNodes()[5].down), 9);
		std::vector<float> springs;
		for (uint32_t s = 0; s < cloth.GetSpringCount(); ++s)
			springs.insert(springs.end(), {float(cloth.GetSprings()[s].kind), float(cloth.GetSprings()[s].nodeA), float(cloth.GetSprings()[s].nodeB)});
		// Despite its name, positions collects the spring lists: kind and both ends of each
		// spring, one list per version. Small whole numbers are exact as floats, so the lists can
		// be compared for equality.
		positions.push_back(springs);
	}
	// Version 100 is the yardstick. The springs must agree in order as well as in content.
	for (size_t v = 1; v < positions.size(); ++v)
		EXPECT_EQ(positions[v], positions[0]);
}

TEST_F(ClothFileTest, DamagedFilesFailCleanly)
{
	const Bytes older = Version101(), newer = Version103();
	// Uses the hand-written files, so a loader that returned early without reading up to the last
	// byte would show up here. Loads also checks that each cut leaves an empty cloth.
	ExpectEveryTruncationFails(older, [&](const Bytes& bytes)
		{ return Loads(bytes); });
	ExpectEveryTruncationFails(newer, [&](const Bytes& bytes)
		{ return Loads(bytes); });

	struct Patch
	{
		// what names the damage in a failure message; newerFile picks the version 103 bytes over
		// the version 101 ones; bytes overwrite the file from offset on, without changing its
		// length.
		const char* what;
		bool newerFile;
		size_t offset;
		std::vector<uint8_t> bytes;
	};
	// Version and count words are 4 bytes, the index count, value and byte after the version are
	// 9, a node is 83 and a spring 20. The nodes start at 17, the springs at 17 + 332 + 4 = 353
	// and the block at 413. Within a node the neighbours start at byte 75, so + 79 is the upper
	// one; within a spring + 6 is the second end.
	const size_t nodes101 = 4 + 9 + 4, springs101 = nodes101 + 4 * 83 + 4, block101 = springs101 + 3 * 20;
	// The block is 112 bytes with the grid width at + 96 and the largest sub-step at + 100. Two
	// pins of 8 bytes follow their count, so pins start at 120, nodes at 149 and springs, with 79
	// bytes to a node, at 469. The patches of 4 are the smallest index past nodes 0 to 3.
	const size_t block103 = 4, pins103 = block103 + 112 + 4, nodes103 = pins103 + 16 + 9 + 4, springs103 = nodes103 + 4 * 79 + 4;
	const Patch patches[] = {
		{"version 99", false, 0, {99}},
		{"version 104", false, 0, {104}},
		{"a neighbour past the nodes", false, nodes101 + 79, {4, 0}},
		{"a spring end past the nodes", false, springs101 + 6, {4, 0}},
		{"a pin past the nodes", false, block101 + 112 + 4, {4}},
		{"no grid width", false, block101 + 96, {0}},
		{"a largest sub-step of 0", false, block101 + 100, {0, 0}},
		{"a negative largest sub-step", false, block101 + 100, {0xFF, 0xFF}},
		{"a grid of 3 x 2 for 4 nodes", true, block103 + 96, {3}},
		{"a column-major spring end past the nodes", true, springs103 + 4, {4, 0}},
		{"a pin past the nodes", true, pins103, {4}},
		{"a huge pin count", true, pins103 - 4, {0xFF, 0xFF, 0xFF, 0xFF}},
		{"an index count past the grid", true, pins103 + 16, {0xFF, 0xFF}}};
	for (const Patch& patch : patches)
	{
		// A new copy for each patch, so one kind of damage is tested at a time.
		Bytes bytes = patch.newerFile ? newer : older;
		std::copy(patch.bytes.begin(), patch.bytes.end(), bytes.begin() + long(patch.offset));
		EXPECT_FALSE(Loads(bytes)) << patch.what;
		// The error is asked of the class, because the cloth that failed is already destroyed when
		// Loads returns. A refusal has to give a reason as well as a false.
		EXPECT_STRNE(L_ClothInstance::GetLoadError(), "") << patch.what;
	}
	// No result is demanded for these files; Loads still checks that each one either loads or
	// leaves the cloth empty.
	LoadWithEveryWordMadeHuge(older, 0, [&](const Bytes& bytes)
		{ Loads(bytes); });
	LoadWithEveryWordMadeHuge(newer, 0, [&](const Bytes& bytes)
		{ Loads(bytes); });
}

TEST_F(ClothFileTest, SystemHandsOutAndTakesBackInstances)
{
	// Starts the system without archives, so that each attempt to create a cloth has to fail. The
	// free count must be back at 300 after both: an instance taken for a failed load and not
	// returned would be lost to the pool. With no cloth in use, StepAll has nothing to step and
	// returns 0.
	L_ClothSystem::Init(nullptr, nullptr, 0x212, false);
	EXPECT_EQ(L_ClothSystem::GetFreeCount(), 300u);
	EXPECT_EQ(L_ClothSystem::CreateByIndex(0), nullptr); // no archive: the instance goes back
	EXPECT_EQ(L_ClothSystem::CreateByName(L_String("no such cloth")), nullptr);
	EXPECT_EQ(L_ClothSystem::GetFreeCount(), 300u);
	EXPECT_EQ(L_ClothSystem::StepAll(40, true), 0);
	L_ClothSystem::Shutdown();
	EXPECT_FALSE(L_ClothSystem::IsReady());
}

TEST_F(ClothFileTest, StagesHoldOneUVAnimationEachAndMaterialsComeFromTheArchive)
{
	InitEffectPools();
	MemoryArchive animations;
	// The string serves twice, as the entry's name and as the frame count in the JSON. The entries
	// go in as numbers 0 and 1, the numbers the banner's stages refer to.
	for (const char* frames : {"1", "4"})
	{
		std::vector<uint8_t> bytes;
		std::string error;
		ASSERT_TRUE(fxgen::CompileJson(std::string(R"({ "format": "UVAD", "frameCount": )") + frames + " }", bytes, error)) << error;
		animations.Add(frames, bytes);
	}
	// The table is given the address of this archive, so the archive is declared outside the inner
	// block and outlives the calls that free the pools and the table.
	SetUVAnimationTable(2, &animations);
	MemoryArchive materials;
	L_Material look;
	look.SetDefaults();
	look.power = 12.5f;
	// An empty entry takes number 0, which makes look number 1. With these two entries, 2 is the
	// first number the archive lacks.
	materials.Add("none", {});
	materials.Add("look", WriteToBytes([&](L_File& file)
							  { return look.WriteToFile(file); }));

	ModelWriters::ClothDescription banner = ModelWriters::BannerCloth(3, 3, 102);
	// Stage 0 uses animation 1 and stage 2 uses animation 0, so a mix-up of stage and animation
	// numbers would show. Stage 5 is the highest one set, which is why six stages are expected
	// below although its animation does not exist.
	banner.uvAnimations[0] = 1;
	banner.uvAnimations[2] = 0;
	banner.uvAnimations[5] = 7; // past the table: the stage keeps no animation
	banner.materialNumber = 1;
	{
		// The inner block ends the cloth's life before the reference counts are read again, so the
		// 0 expected after it tests the destructor.
		L_ClothInstance cloth;
		L_File file;
		const Bytes bytes = ModelWriters::WriteCloth(banner, 102);
		OpenBytes(file, bytes);
		ASSERT_TRUE(cloth.Load(file, &materials, 0x212)) << L_ClothInstance::GetLoadError();
		EXPECT_EQ(cloth.GetStageCount(), 6u);
		EXPECT_EQ(cloth.GetStageUVAnimation(0), 1);
		// Loading binds and the material refresh binds again: each stage still holds one use.
		EXPECT_EQ(GetUVAnimationCounts(1).references, 1u);
		EXPECT_EQ(GetUVAnimationCounts(0).references, 1u);
		// Binding again has to give back the use the stage already holds; otherwise the count
		// would rise to 2 and never return to 0 when the cloth goes.
		cloth.RefreshMaterial(false);
		EXPECT_EQ(GetUVAnimationCounts(1).references, 1u);
		// 12.5 was set on look before it was written to the archive, so this value can only have
		// come through the cloth's material number.
		EXPECT_EQ(L_MaterialManager::GetMaterial(cloth.GetMaterial())->power, 12.5f);
		EXPECT_EQ(cloth.GetMaterialNumber(), 1u);
	}
	EXPECT_EQ(GetUVAnimationCounts(1).references, 0u); // given back with the cloth

	// A material number the archive does not hold fails the load.
	for (uint32_t number : {2u, 9u})
	{
		// Only the material number changes from the banner that loaded above, so the refusal must
		// come from it. Each cloth ends with its turn of the loop, before the pools are freed.
		banner.materialNumber = number;
		L_ClothInstance cloth;
		L_File file;
		const Bytes bytes = ModelWriters::WriteCloth(banner, 102);
		OpenBytes(file, bytes);
		EXPECT_FALSE(cloth.Load(file, &materials, 0x212)) << number;
	}
	// Comes after the last cloth is gone, since a cloth gives its animations back when it is
	// destroyed.
	FreeEffectPools();
	FreeUVAnimationTable();
}
