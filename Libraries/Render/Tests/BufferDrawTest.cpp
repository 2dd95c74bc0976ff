/*
 * Checks vertex formats, buffers, draws, vertex declarations and shader slots, mostly by matching
 * the text of the device calls that a recording device logs. The BufferDrawTest cases share a
 * set-up that starts the rasterizer, creates the predefined buffers and then empties the log, so
 * their counts hold only what the test itself caused. The state that matters is what the
 * rasterizer remembers as bound: repeated draws must skip the binding calls, and a device reset
 * must make it forget them. The format and shader program tests need no device and work on plain
 * values.
 */
#include "RasterizerFixture.h"

#include "L_IndexBuffer.h"
#include "L_PixelShaderManager.h"
#include "L_ShaderPrograms.h"
#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"
#include "L_VertexFormat.h"
#include "L_VertexShaderManager.h"

#include <algorithm>

// Each row gives a format code with the byte offsets and stride it must yield; -1 marks a
// component the format lacks. For 0x152 the sizes add up as position 12, normal 12, diffuse 4 and
// one set of two floats 8, so diffuse lies at 24, the texture set at 28 and the stride is 36.
TEST(VertexFormat, OffsetsAndStridesOfTheEngineFormats)
{
	struct Case
	{
		uint32_t fvf;
		uint32_t stride;
		int32_t normal, diffuse, specular, texture0, texture1;
		uint32_t dimension0;
		uint32_t elementCount;
	};
	const Case cases[] = {
		{0x42, 16, -1, 12, -1, -1, -1, 0, 2}, // lines
		{0x44, 20, -1, 16, -1, -1, -1, 0, 2}, // screen points
		{0x144, 28, -1, 16, -1, 20, -1, 2, 3}, // screen rectangle
		{0x52, 28, 12, 24, -1, -1, -1, 0, 3}, // lit shapes
		{0x152, 36, 12, 24, -1, 28, -1, 2, 4}, // terrain and rigid bodies
		{0x1D2, 40, 12, 24, 28, 32, -1, 2, 5}, // solid sphere
		{0x30242, 28, -1, 12, -1, 16, 20, 1, 4}, // two sets: one float, then two
		{0x20112, 40, 12, -1, -1, 24, -1, 4, 3}, // one set of four floats
	};
	for (const Case& c : cases)
	{
		L_VertexFormat format;
		format.Set(c.fvf);
		// Names the failing format code, since the expectations below are the same for every row.
		SCOPED_TRACE(c.fvf);
		EXPECT_EQ(format.stride, c.stride);
		// Offsets are compared only when the element index says the component is present;
		// otherwise -1 stands in, so the test doesn't depend on what an absent component's offset
		// holds.
		EXPECT_EQ(format.normalElement >= 0 ? format.normalOffset[0] : -1, c.normal);
		EXPECT_EQ(format.diffuseElement >= 0 ? format.diffuseOffset : -1, c.diffuse);
		EXPECT_EQ(format.specularElement >= 0 ? format.specularOffset : -1, c.specular);
		EXPECT_EQ(format.HasTexCoordSet(0) ? format.texCoordOffset[0] : -1, c.texture0);
		EXPECT_EQ(format.HasTexCoordSet(1) ? format.texCoordOffset[1] : -1, c.texture1);
		EXPECT_EQ(format.texCoordDimension[0], c.dimension0);
		EXPECT_EQ(format.elementCount, c.elementCount);
		EXPECT_EQ(format.positionElement, 0);
	}

	// Skinned: two weights and the blend indices in the last weight slot.
	L_VertexFormat skinned;
	// XYZB3 adds three 4-byte slots after the 12-byte position, at 12, 16 and 20. LASTBETA_UBYTE4
	// turns the third into packed indices, so weight element 2 is absent, the normal starts at 24
	// and the texture set at 36, which gives a stride of 44.
	skinned.Set(D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1);
	EXPECT_EQ(skinned.blendWeightOffset[0], 12);
	EXPECT_EQ(skinned.blendWeightOffset[1], 16);
	EXPECT_EQ(skinned.blendWeightElement[2], -1);
	EXPECT_EQ(skinned.blendIndicesOffset, 20);
	EXPECT_EQ(skinned.normalOffset[0], 24);
	EXPECT_EQ(skinned.stride, 44u);

	// The element list feeds declarations: each element's own bits.
	L_VertexFormat format;
	format.Set(0x30242);
	// A texture element carries its own size bits together with the bit for a single set, whatever
	// its position in the vertex. Set 0 has one float, hence 0x30100; set 1 has two floats, whose
	// size bits are zero, hence 0x100.
	const uint32_t elements[] = {D3DFVF_XYZ, D3DFVF_DIFFUSE, 0x30100, 0x100};
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(format.elements[i], elements[i]) << i;
	EXPECT_EQ(format.GetTexCoordSize(0), 4u);
	EXPECT_EQ(format.GetTexCoordFlags(1), 0x100u);
	// The format has two sets, so asking for a third yields no flags.
	EXPECT_EQ(format.GetTexCoordFlags(2), 0u);

	// The writers put each component at its offset.
	uint8_t vertex[2 * 36] = {};
	L_VertexFormat terrain;
	terrain.Set(0x152);
	// Writes to vertex 1, not 0, so the stride is tested as well: the colour must land at byte 36
	// + 24 = 60 and the second texture coordinate at 36 + 28 + 4 = 68.
	terrain.SetDiffuse(vertex, 1, 0xAABBCCDD);
	terrain.SetTexCoord2(vertex, 1, 0, 0.5f, 0.25f);
	uint32_t color;
	float v;
	std::memcpy(&color, vertex + 36 + 24, 4);
	std::memcpy(&v, vertex + 36 + 32, 4);
	EXPECT_EQ(color, 0xAABBCCDDu);
	EXPECT_EQ(v, 0.25f);
}

class BufferDrawTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		// Start and the predefined buffers make device calls of their own; without this the exact
		// call lists and counts in the tests would include them.
		Log().Clear();
	}
};

TEST_F(BufferDrawTest, PredefinedBuffersHaveTheirSizesAndFormats)
{
	L_VertexBuffer* sphere = L_VertexBufferManager::GetPredefined(16);
	ASSERT_NE(sphere, nullptr);
	EXPECT_EQ(sphere->vertexCount, 642u);
	EXPECT_EQ(sphere->fvf, 0x1D2u);
	EXPECT_EQ(sphere->stride, 40u);
	EXPECT_TRUE(sphere->dynamic);
	EXPECT_EQ(L_IndexBufferManager::GetPredefined(8)->indexCount, 4032u);
	L_VertexBuffer* spheres = L_VertexBufferManager::GetPredefined(25);
	ASSERT_NE(spheres, nullptr);
	// 65536 vertices is as many as 16-bit indices can address.
	EXPECT_EQ(spheres->vertexCount, 65536u);
	EXPECT_EQ(spheres->fvf, 0x42u);
	EXPECT_EQ(spheres->stride, 16u);
	EXPECT_EQ(L_VertexBufferManager::GetPredefined(26), nullptr);
}

TEST_F(BufferDrawTest, LocksStayInsideTheBufferAndStaticBuffersIgnoreFlags)
{
	HLVERTEXBUFFER handle = L_VertexBufferManager::CreateStatic(0x42, 16, 16, false);
	ASSERT_NE(handle, nullptr);
	L_VertexBuffer* buffer = L_Rasterizer::GetHandleObject(handle);
	// Vertices 10 to 19 would run past the 16 the buffer has, so the lock is refused.
	EXPECT_EQ(buffer->LockRange(10, 10, 0), nullptr);
	Log().Clear();
	ASSERT_NE(buffer->Lock(D3DLOCK_DISCARD), nullptr);
	EXPECT_EQ(buffer->Lock(0), nullptr); // locked already
	buffer->Unlock();
	const std::string name = NameOf(buffer->buffer);
	// The full list shows three things: the discard flag was dropped for a static buffer, the size
	// is 16 vertices of 16 bytes, and the refused second lock never reached the device.
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"Lock(" + name + ", 0, 256, 0x0)", "Unlock(" + name + ")"}));

	L_VertexBuffer* dynamic = L_VertexBufferManager::GetPredefined(2);
	Log().Clear();
	ASSERT_NE(dynamic->LockRange(1, 1, D3DLOCK_DISCARD), nullptr);
	dynamic->Unlock();
	// Vertex 1 of a 16-byte format starts at byte 16. The flags are the caller's D3DLOCK_DISCARD,
	// 0x2000, joined with D3DLOCK_NOSYSLOCK, 0x800, which the buffer adds.
	EXPECT_EQ(Log().Calls()[0], "Lock(VertexBuffer3, 16, 16, 0x2800)");

	HLINDEXBUFFER indices = L_IndexBufferManager::CreateDynamic(6, true);
	ASSERT_NE(indices, nullptr);
	// A range that ends exactly at the last index is allowed: 3 + 3 = 6. The one below, 4 + 3 = 7,
	// is one too many.
	uint16_t* data = L_Rasterizer::GetHandleObject(indices)->LockRange(3, 3, 0);
	ASSERT_NE(data, nullptr);
	data[2] = 7;
	L_Rasterizer::GetHandleObject(indices)->Unlock();
	EXPECT_EQ(L_Rasterizer::GetHandleObject(indices)->LockRange(4, 3, 0), nullptr);
	L_IndexBufferManager::Release(indices);
	L_VertexBufferManager::Release(handle);
	// The count reaches zero although the predefined buffers still exist, so those aren't part of
	// it.
	EXPECT_EQ(L_VertexBufferManager::GetUsedCount(), 0u);
}

TEST_F(BufferDrawTest, ByteSizesThatWouldWrapAreRefused)
{
	// 0x10000001 vertices of 16 bytes, or 0x80000001 16-bit indices, wrap to a few bytes.
	EXPECT_EQ(L_VertexBufferManager::CreateStatic(0x42, 16, 0x10000001, false), nullptr);
	// 0x100 * 0x01000001 is 0x100000100, which 32 bits would cut to 256 bytes, a size the device
	// could accept.
	EXPECT_EQ(L_VertexBufferManager::CreateDynamic(0x42, 0x100, 0x01000001, false), nullptr);
	EXPECT_EQ(L_IndexBufferManager::CreateStatic(0x80000001, false), nullptr);
	// The refusal has to come before the device is asked, or a tiny buffer would be created for a
	// huge count.
	EXPECT_EQ(Log().CountOf("CreateVertexBuffer") + Log().CountOf("CreateIndexBuffer"), 0u);
}

TEST_F(BufferDrawTest, AHandleReleasedTwiceLeavesThePoolsIntact)
{
	// Taken before the two vertex buffers are created, while the index count below is taken after
	// its buffer. After the releases one vertex buffer remains, hence +1, and the index buffer is
	// gone, hence -1.
	const uint32_t vertexUsed = L_VertexBufferManager::GetUsedCount();
	HLVERTEXBUFFER vertices = L_VertexBufferManager::CreateStatic(0x42, 16, 4, false);
	HLVERTEXBUFFER kept = L_VertexBufferManager::CreateStatic(0x42, 16, 8, false);
	HLINDEXBUFFER indices = L_IndexBufferManager::CreateStatic(6, false);
	ASSERT_NE(vertices, nullptr);
	ASSERT_NE(kept, nullptr);
	ASSERT_NE(indices, nullptr);
	const uint32_t indexUsed = L_IndexBufferManager::GetUsedCount();
	L_VertexBufferManager::Release(vertices);
	// The second release of the same handle must neither lower the count again nor disturb the
	// buffer still in use, which is checked through its vertex count.
	L_VertexBufferManager::Release(vertices);
	L_IndexBufferManager::Release(indices);
	L_IndexBufferManager::Release(indices);
	EXPECT_EQ(L_VertexBufferManager::GetUsedCount(), vertexUsed + 1);
	EXPECT_EQ(L_IndexBufferManager::GetUsedCount(), indexUsed - 1);
	EXPECT_EQ(L_Rasterizer::GetHandleObject(kept)->vertexCount, 8u);
	L_VertexBufferManager::Release(kept);
	EXPECT_EQ(L_VertexBufferManager::GetUsedCount(), vertexUsed);
}

TEST_F(BufferDrawTest, RepeatedDrawsBindOnceAndAResetBindsAgain)
{
	HLVERTEXBUFFER vertices = L_VertexBufferManager::CreateStatic(0x152, 36, 100, false);
	HLINDEXBUFFER indices = L_IndexBufferManager::CreateStatic(300, false);
	HLVERTEXBUFFER dynamicVertices = L_VertexBufferManager::CreateDynamic(0x42, 16, 10, true);
	ASSERT_NE(vertices, nullptr);
	ASSERT_NE(indices, nullptr);
	ASSERT_NE(dynamicVertices, nullptr);
	Log().Clear();
	L_Rasterizer::DrawIndexedTriangleList(vertices, indices, 0, 100);
	L_Rasterizer::DrawIndexedTriangleList(vertices, indices, 30, 50);
	L_Rasterizer::DrawIndexedTriangleList(vertices, indices, 0, 0); // nothing to draw
	EXPECT_EQ(Log().CountOf("SetStreamSource"), 1u);
	EXPECT_EQ(Log().CountOf("SetIndices"), 1u);
	EXPECT_EQ(Log().CountOf("SetFVF"), 1u);
	// Type 4 is a triangle list. The fourth number is the buffer's whole vertex count, and the
	// last two are the start index and the triangle count; the call with no triangles leaves no
	// entry.
	EXPECT_EQ(Log().CallsStartingWith("Draw"), (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 100, 0, 100)", "DrawIndexedPrimitive(4, 0, 0, 100, 30, 50)"}));
	EXPECT_EQ(Device().FVF(), 0x152u);

	// Another format binds its buffer and its FVF; the first comes back the same way.
	Log().Clear();
	// Nine line segments use all ten vertices. Switching to this buffer and back to the first
	// costs two stream bindings and two FVF calls.
	L_Rasterizer::DrawLineStrip(*L_Rasterizer::GetHandleObject(dynamicVertices), 9);
	L_Rasterizer::DrawIndexedTriangleStrip(vertices, indices, 0, 10);
	EXPECT_EQ(Log().CountOf("SetStreamSource(0,"), 2u);
	EXPECT_EQ(Log().CountOf("SetFVF"), 2u);
	EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 9)"), 1u);

	// A reset releases the default-pool buffers (else the device refuses it), re-creates them
	// empty, and the next draw binds everything again.
	L_Rasterizer::ResetDevice({L_Rasterizer::GetSettings().displayMode, L_Rasterizer::GetSettings().backBufferFormat});
	// The recording device refuses a reset while default-pool buffers are alive, so an empty
	// message list also shows that they were released in time.
	EXPECT_TRUE(PresentedMessages().empty());
	EXPECT_NE(L_Rasterizer::GetHandleObject(dynamicVertices)->buffer, nullptr);
	EXPECT_NE(L_VertexBufferManager::GetPredefined(12)->buffer, nullptr);
	Log().Clear();
	L_Rasterizer::DrawIndexedTriangleList(vertices, indices, 0, 100);
	EXPECT_EQ(Log().CountOf("SetStreamSource(0,"), 1u);
	EXPECT_EQ(Log().CountOf("SetIndices"), 1u);
	EXPECT_EQ(Log().CountOf("SetFVF(0x152)"), 1u);

	// A draw failure is reported with the code of its kind.
	Log().FailCall("DrawIndexedPrimitive(5", E_FAIL);
	L_Rasterizer::DrawIndexedTriangleStrip(vertices, indices, 0, 10);
	EXPECT_EQ(ReportedCodes(), std::vector<uint32_t>{35});
}

TEST_F(BufferDrawTest, DeclarationsCountTextureSetsAcrossStreams)
{
	// The list of stream formats ends with 0. Stream 1, 0x102, is a position and one texture set,
	// so 12 + 8 = 20 bytes.
	const uint32_t streams[] = {0x152, 0x102, 0};
	// One place more than the maximum, for the end marker.
	D3DVERTEXELEMENT9 elements[L_VertexDeclaration::MaxElements + 1];
	ASSERT_TRUE(L_VertexDeclaration::BuildElements(streams, elements));
	const D3DVERTEXELEMENT9 expected[] = {
		{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
		{0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
		{0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
		{0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
		{1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
		{1, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
		D3DDECL_END,
	};
	// The texture set of stream 1 must get usage index 1, because sets are numbered on from stream
	// 0, while its position keeps index 0. The loop compares the end marker too.
	for (size_t i = 0; i < std::size(expected); ++i)
		EXPECT_EQ(std::memcmp(&elements[i], &expected[i], sizeof(D3DVERTEXELEMENT9)), 0) << i;

	// Too many elements, and an empty list, are refused.
	const uint32_t wide[] = {0x8D2, 0x8D2, 0};
	EXPECT_FALSE(L_VertexDeclaration::BuildElements(wide, elements));
	const uint32_t empty[] = {0};
	EXPECT_EQ(L_VertexDeclarationManager::CreateDeclaration(empty), nullptr);

	// Drawing through the declaration binds the streams, the declaration and the indices once.
	L_StreamSet set;
	set.declaration = L_VertexDeclarationManager::CreateDeclaration(streams);
	set.streams[0] = L_VertexBufferManager::CreateStatic(0x152, 36, 8, false);
	set.streams[1] = L_VertexBufferManager::CreateStatic(0x102, 20, 8, false);
	HLINDEXBUFFER indices = L_IndexBufferManager::CreateStatic(12, false);
	ASSERT_NE(set.declaration, nullptr);
	Log().Clear();
	L_Rasterizer::DrawIndexedTriangleListDecl(set, 4, indices, 0);
	L_Rasterizer::DrawIndexedTriangleListDecl(set, 4, indices, 0);
	// Two calls for two streams, both from the first draw; the second draw finds everything bound.
	EXPECT_EQ(Log().CountOf("SetStreamSource"), 2u);
	EXPECT_EQ(Log().CountOf("SetVertexDeclaration"), 1u);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"), 2u);
	// An FVF draw afterwards unbinds stream 1 and sets its FVF.
	L_Rasterizer::DrawTriangleList(set.streams[0], 2);
	EXPECT_EQ(Log().CountOf("SetStreamSource(1, null"), 1u);
	EXPECT_EQ(Log().CountOf("SetFVF(0x152)"), 1u);
}

TEST_F(BufferDrawTest, ShaderSlotsFollowTheDeviceVersions)
{
	// The device here offers vertex shaders 1.1, so an exact or lower version passes and anything
	// above fails. Slot 2 is the vertex program written for 1.1 and slot 1 the pixel program for
	// 1.1; the other slots need 2.0 and stay empty.
	EXPECT_FALSE(L_VertexShaderManager::CheckVersion(1.5f));
	EXPECT_TRUE(L_VertexShaderManager::CheckVersion(1.1f));
	EXPECT_FALSE(L_VertexShaderManager::CheckVersion(2.0f));
	EXPECT_TRUE(L_VertexShaderManager::HasSlot(2));
	EXPECT_FALSE(L_VertexShaderManager::HasSlot(1));
	EXPECT_TRUE(L_PixelShaderManager::HasSlot(1));
	EXPECT_FALSE(L_PixelShaderManager::HasSlot(3));

	L_VertexShaderManager::SelectReflectionShader();
	L_VertexShaderManager::SelectReflectionShader();
	// Selecting the shader twice sends the declaration and the shader once.
	EXPECT_EQ(Log().Calls(), (std::vector<std::string>{"SetVertexDeclaration(Declaration1)", "SetVertexShader(VertexShader1)"}));
	// While a shader is selected, FVF draws leave the shader and FVF alone.
	L_Rasterizer::DrawTriangleList(*L_VertexBufferManager::GetPredefined(13), 1);
	EXPECT_EQ(Log().CountOf("SetFVF"), 0u);
	L_VertexShaderManager::ClearVertexShader();
	L_Rasterizer::DrawTriangleList(*L_VertexBufferManager::GetPredefined(13), 1);
	EXPECT_EQ(Log().CountOf("SetFVF(0x52)"), 1u);

	L_VertexShaderManager::SetConstant(16, L_Vector(1.0f, 2.0f, 3.0f, 7.0f));
	// The vector's fourth component was 7, yet the register holds 1: SetConstant sends x, y and z
	// and puts 1 in w.
	EXPECT_EQ(Device().VertexShaderConstant(16)[3], 1.0f);

	// After a reset the same pixel slot is sent again.
	L_PixelShaderManager::SelectPixelShader(1);
	L_PixelShaderManager::SelectPixelShader(1);
	EXPECT_EQ(Log().CountOf("SetPixelShader(PixelShader1)"), 1u);
	L_Rasterizer::ResetDevice({L_Rasterizer::GetSettings().displayMode, L_Rasterizer::GetSettings().backBufferFormat});
	L_PixelShaderManager::SelectPixelShader(1);
	// The log isn't cleared in between, so 2 means one call before the reset and one after it.
	EXPECT_EQ(Log().CountOf("SetPixelShader(PixelShader1)"), 2u);
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST(ShaderPrograms, EachStreamNamesItsSlotAndOtherStreamsAreRefused)
{
	using L_ShaderPrograms::Kind;
	for (uint32_t slot = 1; slot < L_ShaderPrograms::SlotCount; ++slot)
	{
		// Starts as the wrong kind, so the check for Vertex fails unless ProgramOf really writes
		// it.
		Kind kind = Kind::Pixel;
		uint32_t version = 0, named = 0;
		ASSERT_TRUE(L_ShaderPrograms::ProgramOf(L_ShaderPrograms::VertexProgram(slot), kind, version, named));
		EXPECT_EQ(kind, Kind::Vertex);
		EXPECT_EQ(version, slot == 2 ? D3DVS_VERSION(1, 1) : D3DVS_VERSION(2, 0));
		EXPECT_EQ(named, slot);
		ASSERT_TRUE(L_ShaderPrograms::ProgramOf(L_ShaderPrograms::PixelProgram(slot), kind, version, named));
		EXPECT_EQ(kind, Kind::Pixel);
		EXPECT_EQ(version, slot == 1 ? D3DPS_VERSION(1, 1) : D3DPS_VERSION(2, 0));
		EXPECT_EQ(named, slot);
	}
	EXPECT_EQ(L_ShaderPrograms::VertexProgram(0), nullptr);
	EXPECT_EQ(L_ShaderPrograms::PixelProgram(12), nullptr);

	// A stream is five words: version, comment token, tag, slot and end token. Each case spoils
	// one word of a good copy, and every such change must be enough for ProgramOf to refuse the
	// stream.
	const uint32_t* good = L_ShaderPrograms::PixelProgram(3);
	struct Case
	{
		const char* what;
		uint32_t word, value;
	};
	const Case cases[] = {{"not a version", 0, 0x00000200}, {"another comment", 1, 0x0003FFFE}, {"another tag", 2, 0x47495242},
		{"slot 0", 3, 0}, {"slot 12", 3, 12}, {"no end", 4, 0x0000FFFE}};
	for (const Case& c : cases)
	{
		uint32_t tokens[5];
		std::copy(good, good + 5, tokens);
		tokens[c.word] = c.value;
		L_ShaderPrograms::Kind kind;
		uint32_t version = 0, slot = 0;
		EXPECT_FALSE(L_ShaderPrograms::ProgramOf(tokens, kind, version, slot)) << c.what;
	}
	L_ShaderPrograms::Kind kind;
	uint32_t version = 0, slot = 0;
	EXPECT_FALSE(L_ShaderPrograms::ProgramOf(nullptr, kind, version, slot));
}

TEST_F(RasterizerTest, ShaderSupportDecidesWhichSlotsAreFilled)
{
	struct Case
	{
		uint32_t vertexVersion, pixelVersion;
		size_t vertexShaders, pixelShaders;
	};
	const Case cases[] = {
		{0, 0, 0, 0},
		{D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 1, 1},
		{D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 11, 11}};
	for (const Case& c : cases)
	{
		// The capabilities must be set before Start, which decides from them which shaders to
		// create. Versions 1.1 and 1.4 fill one slot of each kind, version 2.0 fills all eleven,
		// and no support fills none.
		m_system->Caps().VertexShaderVersion = c.vertexVersion;
		m_system->Caps().PixelShaderVersion = c.pixelVersion;
		Log().Clear();
		ASSERT_TRUE(Start());
		EXPECT_EQ(Log().CountOf("CreateVertexShader"), c.vertexShaders);
		EXPECT_EQ(Log().CountOf("CreateVertexDeclaration"), c.vertexShaders);
		EXPECT_EQ(Log().CountOf("CreatePixelShader"), c.pixelShaders);
		// Selecting a slot that wasn't filled, as both are in the first row and pixel slot 3 in
		// the second, must not raise a message; the check after the loop covers all rows.
		L_VertexShaderManager::SetD3DVertexShader(2);
		L_PixelShaderManager::SelectPixelShader(3);
		L_Rasterizer::Kill();
	}
	EXPECT_TRUE(PresentedMessages().empty());
}
