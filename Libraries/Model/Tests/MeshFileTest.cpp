/*
 * Builds a one-triangle mesh file in memory from hex text, loads it through L_MeshData and checks
 * what comes out. The fixture is valid in three file layouts, and a case overrides one or two of
 * its fields, so a refused load can be traced to that change. The first tests read the loaded
 * tables and the animation, or expect damaged input to be refused. The stream tests also pass a
 * vertex format and read back the vertex and index buffers built from it; they need Start() to
 * succeed before the load.
 */
#include "L_File.h"
#include "L_MeshData.h"
#include "DamagedFiles.h"
#include "L_IndexBuffer.h"
#include "L_VertexBuffer.h"
#include "L_VertexFormat.h"
#include "MemoryFileSupport.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The format is optional: cases that look only at the loaded tables leave it null, and those that
// read streams supply one.
bool LoadMesh(L_MeshData& mesh, const Bytes& bytes, const L_VertexFormat* format = nullptr)
{
	L_File file;
	OpenBytes(file, bytes);
	return mesh.Load(file, format);
}

// The fields of the one-triangle fixture that the cases below change, as hex words.
struct MeshFields
{
	// The digits stand in file order, low byte first: 2.0f is 0x40000000 and so reads 00000040. A
	// replacement needs the same number of digits, or everything behind it in the file shifts.
	const char* version = "00000040"; // 2.0
	const char* setCount = "01000000";
	const char* dimension = "02000000";
	const char* corner2 = "0200"; // the third index
	const char* normalOfVertex1 = "00000000";
	const char* positionGroupSize0 = "01000000";
	const char* texGroupMember2 = "02000000";
	const char* keyCount = "01000000";
	const char* animatedPositions = "00000000"; // from 2.0 in the animation, before in the legacy counts
};

// One triangle over three vertices: three positions, one normal, one diffuse colour, no
// specular, one texture set of two floats with two values; one animation of one key; below
// 2.0 the animated counts are the file's legacy counts, from 1.1 on the adjacency block follows
// with the triangle's value 4.
Bytes OneTriangle(const MeshFields& f = {})
{
	// Copied into a string so that the comparisons below compare text; two const char pointers
	// would compare addresses.
	const std::string version = f.version;
	// The two legacy words are the floats 1.0 and 1.5. Version 1.5 is the layout with both legacy
	// counts and an adjacency block.
	const bool legacy = version == "0000803F" || version == "0000C03F";
	const bool adjacency = version != "0000803F";
	std::string hex = "514D5244 304C4D53" + version;
	// Tag and version fill bytes 0 to 11, so these words lie at 12, 16, 20 and 24. Tests below
	// patch the bytes at those offsets, so nothing may be inserted ahead of them.
	hex += "01000000 01000000 03000000 00000000"; // animations, triangles, vertices, flags
	hex += f.setCount + std::string(f.dimension) + "00 00000000"; // one set of two floats, empty name
	hex += "03000000 01000000 01000000 00000000"; // positions, normals, diffuse, specular
	// The legacy layout has five animated counts: four here, and the texture set's own after its
	// value count. Version 2.0 writes the same number in one run behind the animation's key times.
	if (legacy)
		hex += f.animatedPositions + std::string("00000000 00000000 00000000");
	hex += "02000000"; // texture values of set 0
	if (legacy)
		hex += "00000000";
	hex += "00000000 00000000 00000000 0000803F 0000803F 00000000 00000000 0000803F"
		   "00000000 0000803F 00000000 0000803F"; // (0 0 0) (1 0 0) (0 1 0)
	hex += "00000000 00000000 0000803F 00000000"; // the normal (0 0 1)
	hex += "FF0000FF"; // diffuse 0xFF0000FF
	hex += "00000000 00000000 0000803F 0000803F"; // texture values (0 0) (1 1)
	hex += "0000 0100" + std::string(f.corner2);
	hex += "00000000 01000000 02000000"; // position of each vertex
	hex += "00000000" + std::string(f.normalOfVertex1) + "00000000"; // normal of each vertex
	hex += "00000000 00000000 00000000"; // diffuse of each vertex
	// Vertices 1 and 2 share texture value 1. The texture group further down says the same from
	// the other side: sizes 1 and 2, then members 0, 1, 2.
	hex += "00000000 01000000 01000000"; // texture value of each vertex
	// A group block holds one size per value, then the member vertices of all groups in a row. The
	// sizes must add up to the vertex count, here 1 + 1 + 1 = 3. Specular has no values and so
	// gets neither indices nor a group block.
	hex += f.positionGroupSize0 + std::string("01000000 01000000 00000000 01000000 02000000");
	hex += "03000000 00000000 01000000 02000000"; // normal group
	hex += "03000000 00000000 01000000 02000000"; // diffuse group
	hex += "01000000 02000000 00000000 01000000" + std::string(f.texGroupMember2);
	// The words after the key count are the flags, the length 1.0 and one time per key.
	// AnimationKeyArraysFollowTheFlags finds the flags by counting back over this order.
	hex += "00 00000000" + std::string(f.keyCount) + "00000000 0000803F 00000000"; // animation
	if (!legacy)
		hex += f.animatedPositions + std::string("00000000 00000000 00000000 00000000");
	// A byte saying that adjacency is present, then one word per triangle: five bytes at the very
	// end of the file.
	if (adjacency)
		hex += "01 04000000";
	return FromHex(hex.c_str());
}
}

TEST(MeshFileTest, OneTriangleLoadsInEachLayout)
{
	struct Case
	{
		const char* version;
		bool adjacency;
	};
	const Case cases[] = {{"0000803F", false}, {"0000C03F", true}, {"00000040", true}};
	for (const Case& c : cases)
	{
		MeshFields fields;
		fields.version = c.version;
		L_MeshData mesh;
		ASSERT_TRUE(LoadMesh(mesh, OneTriangle(fields))) << c.version;
		EXPECT_TRUE(mesh.IsLoaded());
		EXPECT_EQ(mesh.GetTriangleCount(), 1u);
		EXPECT_EQ(mesh.GetVertexCount(), 3u);
		EXPECT_EQ(mesh.GetTextureSetDimension(0), 2u);
		EXPECT_EQ(mesh.GetPositions()[1].x, 1.0f);
		EXPECT_EQ(mesh.GetDiffuse()[0], 0xFF0000FFu);
		// Texture values are a flat float array, so with dimension 2 element 3 is the second float
		// of value 1.
		EXPECT_EQ(mesh.GetTexCoords(0)[3], 1.0f);
		EXPECT_EQ(mesh.GetIndices()[2], 2u);
		EXPECT_EQ(mesh.GetValueIndices(L_MeshData::AttributeTexture)[2], 1u);
		EXPECT_EQ(mesh.GetGroupSizes(L_MeshData::AttributeTexture)[1], 2u);
		EXPECT_TRUE(mesh.GetValueIndices(L_MeshData::AttributeSpecular).empty());
		EXPECT_TRUE(mesh.GetGroupedVertices(L_MeshData::AttributeSpecular).empty());
		ASSERT_EQ(mesh.GetAnimationCount(), 1u);
		const L_MeshAnimation* animation = mesh.GetAnimation(0);
		EXPECT_EQ(animation->GetKeyCount(), 1u);
		EXPECT_EQ(animation->GetLength(), 1.0f);
		// An animation without positions of its own hands out the mesh's array for key 0, hence
		// the comparison of pointers. Key 1 gives null because there is only one key.
		EXPECT_EQ(animation->GetPositions(0), mesh.GetPositions().data());
		EXPECT_EQ(animation->GetPositions(1), nullptr);
		ASSERT_EQ(mesh.GetTriangles().size(), c.adjacency ? 1u : 0u) << c.version;
		if (c.adjacency)
		{
			const L_MeshTriangle& triangle = mesh.GetTriangles()[0];
			EXPECT_EQ(triangle.value, 4u);
			EXPECT_EQ(triangle.linkedEdges, 0u);
			EXPECT_EQ(triangle.neighbours[1], -1);
			EXPECT_EQ(triangle.corners[2], 2u);
			// The mean of the corners' x values: (0 + 1 + 0) / 3.
			EXPECT_FLOAT_EQ(triangle.centroid.x, 1.0f / 3.0f);
			EXPECT_EQ(triangle.centroid.w, 1.0f);
		}
	}
}

TEST(MeshFileTest, CountsAndIndicesOutsideTheTablesFail)
{
	struct Case
	{
		const char* what;
		MeshFields fields;
	};
	// Each case starts from fresh default fields, so changes cannot leak from one case into the
	// next.
	auto with = [](auto change)
	{
		MeshFields fields;
		change(fields);
		return fields;
	};
	// Index cases use the first value out of range: corner 3 of three vertices, normal 1 of one
	// normal. The group case makes the sizes 2 + 1 + 1 = 4 for three vertices.
	const Case cases[] = {
		{"nine texture sets", with([](MeshFields& f)
								  { f.setCount = "09000000"; })},
		{"set dimension 0", with([](MeshFields& f)
								{ f.dimension = "00000000"; })},
		{"set dimension 5", with([](MeshFields& f)
								{ f.dimension = "05000000"; })},
		{"corner at the vertex count", with([](MeshFields& f)
										   { f.corner2 = "0300"; })},
		{"normal index at the normal count", with([](MeshFields& f)
												 { f.normalOfVertex1 = "01000000"; })},
		{"group sizes adding to 4", with([](MeshFields& f)
										{ f.positionGroupSize0 = "02000000"; })},
		{"group member at the vertex count", with([](MeshFields& f)
												 { f.texGroupMember2 = "03000000"; })},
		{"key count 0", with([](MeshFields& f)
							{ f.keyCount = "00000000"; })},
		{"four animated positions of three", with([](MeshFields& f)
												 { f.animatedPositions = "04000000"; })},
		{"legacy: four animated positions of three", with([](MeshFields& f)
														 {
			 f.version = "0000C03F";
			 f.animatedPositions = "04000000"; })}};
	for (const Case& c : cases)
	{
		L_MeshData mesh;
		EXPECT_FALSE(LoadMesh(mesh, OneTriangle(c.fields))) << c.what;
		// A refused load must also leave the mesh empty, with no tables or animations from the
		// part already read.
		EXPECT_FALSE(mesh.IsLoaded()) << c.what;
		EXPECT_EQ(mesh.GetAnimationCount(), 0u) << c.what;
		EXPECT_TRUE(mesh.GetPositions().empty()) << c.what;
	}
	// Zero animations, triangles or vertices, and a wrong tag.
	for (size_t offset : {12u, 16u, 20u, 4u})
	{
		Bytes bytes = OneTriangle();
		// The counts are 1, 1 and 3, so clearing the low byte makes the whole word zero. Offset 4
		// falls in the tag's second half.
		bytes[offset] = offset == 4 ? 'X' : 0;
		L_MeshData mesh;
		EXPECT_FALSE(LoadMesh(mesh, bytes)) << offset;
	}
}

TEST(MeshFileTest, DamagedFilesFailCleanly)
{
	for (const char* version : {"0000803F", "0000C03F", "00000040"})
	{
		MeshFields fields;
		fields.version = version;
		const Bytes whole = OneTriangle(fields);
		// One mesh serves all loads of a version, so each load also has to cope with what the
		// previous one left behind.
		L_MeshData mesh;
		ExpectEveryTruncationFails(whole, [&](const Bytes& bytes)
			{ return LoadMesh(mesh, bytes); });
		LoadWithEveryWordMadeHuge(whole, 12, [&](const Bytes& bytes)
			{ return LoadMesh(mesh, bytes); });
	}
}

TEST(MeshFileTest, AnimationKeyArraysFollowTheFlags)
{
	// Version 2.0, two keys: key 1 carries two positions, the animation has its own key-0
	// positions, normals come from the mesh.
	MeshFields fields;
	fields.keyCount = "02000000";
	fields.animatedPositions = "02000000";
	Bytes bytes = OneTriangle(fields);
	// Removes the flag byte and the triangle's value. The tail ends in a single 00 instead,
	// meaning no adjacency, which is why the triangle list is empty at the end.
	bytes.resize(bytes.size() - 5); // the adjacency block goes back on after the animation
	// Flags 0x10101 (keyed and own positions, interpolated) go 12 bytes before the second key time.
	const std::string tail = "0000003F"
							 "02000000 00000000 00000000 00000000 00000000" // the animated counts
							 "00000000 00000000 00000000 0000803F 0000803F 00000000 00000000 0000803F" // own key 0
							 "00000040 00000000 00000000 0000803F 00000040 00000000 00000000 0000803F" // key 1
							 "00";
	// Five counts of four bytes each. The data now ends with the first key's time, so the tail can
	// go on with the second, 0.5.
	bytes.resize(bytes.size() - 20); // drop the counts written for one key
	const Bytes more = FromHex(tail.c_str());
	bytes.insert(bytes.end(), more.begin(), more.end());
	// Subtracting the tail gives the start of the second key time; 12 bytes before it lie the
	// flags, the length and the first key time.
	const size_t flags = bytes.size() - more.size() - 12;
	bytes[flags + 0] = 0x01;
	bytes[flags + 1] = 0x01;
	bytes[flags + 2] = 0x01;
	L_MeshData mesh;
	ASSERT_TRUE(LoadMesh(mesh, bytes));
	const L_MeshAnimation* animation = mesh.GetAnimation(0);
	ASSERT_EQ(animation->GetKeyCount(), 2u);
	EXPECT_EQ(animation->GetKeyTimes()[1], 0.5f);
	EXPECT_EQ(animation->GetAnimatedCount(L_MeshData::AttributePosition), 2u);
	EXPECT_EQ(animation->GetPositions(0)[1].x, 1.0f);
	// With its own key-0 positions the animation must no longer point at the mesh's array,
	// although the values are equal.
	EXPECT_NE(animation->GetPositions(0), mesh.GetPositions().data());
	EXPECT_EQ(animation->GetPositions(1)[1].x, 2.0f);
	// Normals are not keyed, so key 1 also gets the mesh's own array and not null.
	EXPECT_EQ(animation->GetNormals(1), mesh.GetNormals().data());
	EXPECT_TRUE(mesh.GetTriangles().empty());
}

namespace
{
// The stream must not be null, and its buffer must be a RecordingVertexBuffer, since the static
// cast checks nothing. The result is a reference, so callers finish reading before they free the
// mesh.
const std::vector<uint8_t>& StreamBytes(HLVERTEXBUFFER stream)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(stream)->buffer)->Data().Bytes();
}

// The offset is in bytes, and four bytes must remain from there. Copying avoids reading a float
// through a byte pointer.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
	float value = 0.0f;
	std::memcpy(&value, bytes.data() + offset, 4);
	return value;
}
}

using MeshStreamTest = RasterizerTest;

TEST_F(MeshStreamTest, ValuesAreScatteredThroughTheGroups)
{
	ASSERT_TRUE(Start());
	L_VertexFormat format;
	format.Set(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
	L_MeshData mesh;
	ASSERT_TRUE(LoadMesh(mesh, OneTriangle(), &format));
	const std::vector<uint8_t>& positions = StreamBytes(mesh.GetStream(L_MeshData::AttributePosition));
	// Three vertices of three floats each: the file's fourth float per position is not in the
	// stream. Offset 28 is thus vertex 2 (24) plus 4 for y.
	ASSERT_EQ(positions.size(), 36u);
	EXPECT_EQ(FloatAt(positions, 12), 1.0f); // vertex 1 at (1 0 0)
	EXPECT_EQ(FloatAt(positions, 28), 1.0f); // vertex 2 at (0 1 0)
	const std::vector<uint8_t>& normals = StreamBytes(mesh.GetStream(L_MeshData::AttributeNormal));
	for (size_t v = 0; v < 3; ++v)
		EXPECT_EQ(FloatAt(normals, v * 12 + 8), 1.0f);
	EXPECT_EQ(StreamBytes(mesh.GetStream(L_MeshData::AttributeDiffuse)), Bytes(FromHex("FF0000FF FF0000FF FF0000FF")));
	// The format asks for specular but the file has none, so the stream is still built and holds
	// zeros, four bytes per vertex.
	EXPECT_EQ(StreamBytes(mesh.GetStream(L_MeshData::AttributeSpecular)), Bytes(12, 0));
	const std::vector<uint8_t>& texture = StreamBytes(mesh.GetStream(L_MeshData::AttributeTexture));
	EXPECT_EQ(FloatAt(texture, 0), 0.0f);
	EXPECT_EQ(FloatAt(texture, 8), 1.0f);
	// Eight bytes per vertex: offset 20 is the second float of vertex 2, which takes texture value
	// 1.
	EXPECT_EQ(FloatAt(texture, 20), 1.0f);
	EXPECT_EQ(mesh.GetStream(L_MeshData::AttributeTexture + 1), nullptr);
	L_IndexBuffer* indices = L_IndexBufferManager::GetObject(mesh.GetIndexStream());
	EXPECT_EQ(static_cast<RecordingIndexBuffer*>(indices->buffer)->Data().Bytes(), Bytes(FromHex("0000 0100 0200")));
	// Freed by hand so that the count can be checked while the mesh object still exists.
	mesh.Free();
	EXPECT_EQ(L_VertexBufferManager::GetUsedCount(), 0u);
}

TEST_F(MeshStreamTest, NoStreamsFlagAndKeyedAttributesBuildNone)
{
	ASSERT_TRUE(Start());
	L_VertexFormat format;
	format.Set(D3DFVF_XYZ | D3DFVF_NORMAL);
	for (uint8_t flags : {uint8_t(L_MeshData::FlagNoStreams), uint8_t(L_MeshData::FlagSkinned)})
	{
		Bytes bytes = OneTriangle();
		// Low byte of the header's flags word.
		bytes[24] = flags;
		L_MeshData mesh;
		ASSERT_TRUE(LoadMesh(mesh, bytes, &format));
		EXPECT_EQ(mesh.GetStream(L_MeshData::AttributePosition), nullptr) << int(flags);
		// With FlagNoStreams nothing is built. With FlagSkinned only the position stream is
		// missing, while normals and indices still get theirs.
		EXPECT_EQ(mesh.GetStream(L_MeshData::AttributeNormal) == nullptr, flags == L_MeshData::FlagNoStreams);
		EXPECT_EQ(mesh.GetIndexStream() == nullptr, flags == L_MeshData::FlagNoStreams);
	}
}
