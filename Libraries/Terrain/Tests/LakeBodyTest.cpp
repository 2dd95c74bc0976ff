// The lake body: Save then Load then Save again, a hand-written body read field by field,
// the older record versions, and damaged or inconsistent bodies.
#include "LakeTestSupport.h"

#include "../../L_Standard/Tests/MemoryFileSupport.h"

#include "L_CompressedBlock.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "LakeBodies.h"

#include <cmath>

namespace
{
// Checks the lake's binary record by passing lakes through Save and Load in memory and comparing
// both the bytes and the fields. RichLake builds a lake with saved values moved off their
// defaults; SaveToBytes or OldLakeBody turns it into bytes, and LoadFromBytes reads them into a
// record taken from Empty. OldLakeBody mirrors the layout Load expects, so a change to the
// record's field order has to be made there too, along with the byte offsets the damage tests
// overwrite. The fixture holds the ripple clock at one constant tick while a test runs and clears
// it afterwards.
uint32_t FixedTick()
{
	return 4242;
}

// Uses EXPECT rather than ASSERT because a fatal googletest assertion can't be used in a function
// that returns a value. A failed save therefore marks the test as failed, but the bytes are still
// returned and the caller carries on.
Bytes SaveToBytes(L_Lake& lake)
{
	bool saved = false;
	Bytes bytes = WriteToBytes([&](L_File& file)
		{ return lake.Save(file); },
		&saved);
	EXPECT_TRUE(saved);
	return bytes;
}

// Hands back Load's own result without asserting on it, so tests that need a load to pass and
// tests that need it to fail can share it.
bool LoadFromBytes(L_Lake& lake, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return lake.Load(file);
}

void AppendByte(Bytes& bytes, uint8_t value)
{
	bytes.push_back(value);
}

// Copies memory as it lies, so arrays such as layer values reach the record in the machine's own
// byte order with no conversion.
void AppendBytes(Bytes& bytes, const void* data, size_t size)
{
	const uint8_t* p = static_cast<const uint8_t*>(data);
	bytes.insert(bytes.end(), p, p + size);
}

// Records of the versions the engine no longer writes, written here field by field from a
// lake's state. The vertex block is stored raw.
struct OldVersions
{
	// Brace lists in the tests fill these by position: body, layer, wave, ripple. The tests accept
	// body 100 to 101, layer 100 to 102, wave 100 to 101 and ripple 100 to 101; anything outside
	// those ranges must fail to load.
	uint32_t body = 100, layer = 100, wave = 100, ripple = 100;
};

// Writes the body in the order Load reads it: 13 grid words, the vertex block, layers, waves,
// ripples, effects, ten size words and the material. Each version number decides which optional
// fields follow it, so a record never holds a field its version doesn't announce.
Bytes OldLakeBody(const L_Lake& lake, const OldVersions& versions)
{
	Bytes out;
	// Starts the 13 words of the grid, 52 bytes in all. The damage tests address these words by
	// fixed byte offset, so adding or moving one shifts every offset they use.
	AppendU32(out, versions.body);
	AppendF32(out, lake.GetSpacing());
	AppendF32(out, 1.0f / lake.GetSpacing());
	AppendF32(out, lake.GetExtentX());
	AppendF32(out, lake.GetExtentY());
	AppendU32(out, lake.GetCellColumns());
	AppendU32(out, lake.GetCellRows());
	AppendU32(out, lake.GetVertexColumns());
	AppendU32(out, lake.GetVertexRows());
	AppendF32(out, lake.GetOriginX());
	AppendF32(out, lake.GetOriginY());
	AppendF32(out, lake.GetWaterHeight());
	AppendF32(out, lake.GetScale());
	Bytes raw;
	// The cast only gives access to GetVertex on a const lake; the vertices are read and not
	// changed.
	L_Lake& vertices = const_cast<L_Lake&>(lake);
	for (uint32_t n = 0; n < lake.GetVertexColumns() * lake.GetVertexRows(); ++n)
	{
		// Five fields of 4 bytes make 20 bytes per vertex, the figure the size checks multiply by
		// the vertex count.
		const L_LakeVertex& v = vertices.GetVertex(n);
		AppendF32(raw, v.heightOffset);
		AppendU32(raw, v.color);
		AppendU32(raw, v.specular);
		AppendU32(raw, v.flags);
		AppendU32(raw, v.extra);
	}
	// Packed size, then unpacked size. Writing the same number twice marks the block as stored
	// without packing; the checksum that follows covers the stored bytes.
	AppendU32(out, uint32_t(raw.size()));
	AppendU32(out, uint32_t(raw.size()));
	AppendU32(out, BlockCRC32(raw.data(), uint32_t(raw.size())));
	out.insert(out.end(), raw.begin(), raw.end());
	AppendU32(out, lake.GetLayerCount());
	AppendU32(out, lake.GetPerTileLayerCount());
	for (uint32_t n = 0; n < lake.GetLayerCount(); ++n)
	{
		const L_LakeLayer& layer = lake.GetLayer(n);
		AppendU32(out, versions.layer);
		AppendU32(out, layer.kind);
		AppendU32(out, layer.tileColumns);
		AppendU32(out, layer.tileRows);
		AppendByte(out, layer.uniform);
		// The flag byte comes before the enabled byte although it arrived in a later version. A
		// version 101 layer has only the enabled byte, a version 102 layer has both, and a version
		// 100 layer has neither.
		if (versions.layer >= 102)
			AppendByte(out, layer.flag);
		if (versions.layer >= 101)
			AppendByte(out, layer.enabled);
		// One 4-byte index per tile, then kind floats per vertex of the layer. A kind 3 layer with
		// 9 x 9 vertices writes 243 floats, or 972 bytes.
		AppendBytes(out, layer.textureIndices, size_t(layer.tilesAcross) * layer.tilesDown * 4);
		AppendBytes(out, layer.values, size_t(layer.vertexColumns) * layer.vertexRows * layer.kind * 4);
	}
	AppendU32(out, lake.GetWaveCount());
	AppendF32(out, lake.GetViscosity());
	for (uint32_t n = 0; n < lake.GetWaveCount(); ++n)
	{
		AppendU32(out, versions.wave);
		AppendF32(out, lake.GetWaveAmplitude(n));
		AppendByte(out, lake.GetWaveAffectedByWind(n));
		AppendByte(out, lake.GetWaveAffectedByDepth(n));
		AppendF32(out, lake.GetWavelength(n));
		const L_Vector d = lake.GetWaveDirection(n);
		for (float value : {d.x, d.y, d.z, d.w})
			AppendF32(out, value);
		// A version 100 wave ends after its direction, so a loader has to supply the speed itself.
		if (versions.wave >= 101)
			AppendF32(out, lake.GetWaveSpeed(n));
	}
	// A version 100 body has no ripple record at all, so versions.ripple has no effect there. In a
	// version 101 body, a version 100 ripple record holds only the enabled byte and the dampening.
	if (versions.body >= 101)
	{
		const L_LakeRipples& ripples = lake.GetRipples();
		AppendU32(out, versions.ripple);
		AppendByte(out, ripples.IsEnabled());
		AppendF32(out, ripples.GetDampening());
		if (versions.ripple >= 101)
		{
			AppendU32(out, ripples.GetUpdateInterval());
			AppendByte(out, ripples.GetRandomRipples());
			AppendF32(out, ripples.GetMinAmplitude());
			AppendF32(out, ripples.GetMaxAmplitude());
			AppendU32(out, ripples.GetRandomRippleInterval());
			AppendF32(out, ripples.GetFrequency());
		}
	}
	// Effects of the source lake are left out, so lakes loaded from this body have none.
	AppendU32(out, 0); // no effects
	// Ten words: block columns and rows, patch cells twice, patch vertices twice, vertices per
	// patch, and three zeros. The layer and surface size test finds them by counting back 40 bytes
	// from the material.
	for (uint32_t value : {lake.GetBlockColumns(), lake.GetBlockRows(), lake.GetPatchCells(), lake.GetPatchCells(),
			 lake.GetPatchCells() + 1, lake.GetPatchCells() + 1, lake.GetVerticesPerPatch(), 0u, 0u, 0u})
		AppendU32(out, value);
	// The material goes last and is written by its own writer, so its length is measured from the
	// result and not assumed.
	const Bytes material = WriteToBytes([&](L_File& file)
		{ return L_MaterialManager::GetMaterial(lake.GetMaterial())->WriteToFile(file); });
	out.insert(out.end(), material.begin(), material.end());
	return out;
}

// Shared setup for the lake body tests. It adds a fixed ripple clock to LakeTest and supplies the
// source lake and the records to load into.
class LakeBodyTest : public LakeTest
{
protected:
	void SetUp() override
	{
		LakeTest::SetUp();
		L_LakeRipples::SetTickSource(FixedTick);
	}

	void TearDown() override
	{
		// Cleared before the base teardown, the reverse of SetUp, so that FixedTick doesn't stay
		// installed for tests that run later.
		L_LakeRipples::SetTickSource(nullptr);
		LakeTest::TearDown();
	}

	// A free record to load into.
	static L_Lake& Empty()
	{
		// Each call allocates another record and nothing here gives it back. The sample test
		// relies on that when it counts the records in use.
		HLLAKE handle = L_LakeManager::AllocateLake();
		EXPECT_NE(handle, nullptr);
		return *L_LakeManager::GetLake(handle);
	}

	// A 20 x 12 lake with one layer of every kind, waves, an effect, and every saved value
	// moved off its default.
	L_Lake* RichLake()
	{
		LakeRectangle rectangle;
		rectangle.cellsX = 20;
		rectangle.cellsY = 12;
		rectangle.originX = -3.0f;
		rectangle.originY = 5.0f;
		rectangle.waterHeight = 1.5f;
		L_LakeDesc desc;
		// Later checks depend on these sizes. With patches of 8 cells, P + 1 is 9 and (P + 1)^2 is
		// 81, which is what makes the damaged words 8 and 80 wrong; the 16 returns as the block
		// columns.
		DescribeLakeRectangle(desc, rectangle, 8, 16);
		DescribeEveryLayerKind(desc, 8);
		// With layer 2 uniform, three of the four layers are per tile, the count the tests expect
		// after loading.
		desc.SetLayerUniform(2, 1);
		DescribeWavesAndEffects(desc);
		L_Lake* lake = MakeLake(desc);
		if (lake == nullptr)
			return nullptr;
		// 20 x 12 cells have 21 x 13 = 273 vertices. The colour, specular and extra values differ
		// for each vertex, so a vertex read from the wrong place shows up in the comparison.
		for (uint32_t n = 0; n < 21 * 13; ++n)
		{
			L_LakeVertex& v = lake->GetVertex(n);
			v.heightOffset = 0.01f * float(n % 17);
			v.color = 0x10203040u + n;
			v.specular = 0xFF000000u | n;
			// Dry takes precedence where both tests hold: vertex 7 is an edge, vertex 10 is dry,
			// and vertex 35, a multiple of both 5 and 7, is dry.
			v.flags = n % 5 == 0 ? uint32_t(LakeVertexDry) : (n % 7 == 0 ? uint32_t(LakeVertexEdge) : 0u);
			v.extra = n * 3;
		}
		for (uint32_t n = 0; n < 4; ++n)
			for (uint32_t c = 0; c <= 8; ++c)
				lake->SetLayerValue0(c, c / 2, n, 0.1f * float(c + n));
		// The test of older versions needs this layer disabled: a version 100 record has no
		// enabled byte, so the layer comes back enabled.
		lake->SetLayerEnabled(1, 0);
		L_LakeLayer& layer = const_cast<L_LakeLayer&>(lake->GetLayer(3));
		layer.textureIndices[1] = 12; // no texture table: the index is kept, the texture is none
		L_LakeRipples& ripples = lake->GetRipples();
		ripples.SetDampening(0.2f);
		ripples.SetUpdateInterval(120);
		ripples.SetRandomRipples(1);
		ripples.SetMinAmplitude(0.01f);
		ripples.SetMaxAmplitude(0.07f);
		ripples.SetRandomRippleInterval(250);
		ripples.SetFrequency(0.4f);
		lake->GetEffect(0).lightIndex = 3; // not in the record
		// Changes the lake's own material in place, so the new values are part of what Save
		// writes.
		L_Material* look = L_MaterialManager::GetMaterial(lake->GetMaterial());
		look->power = 12.5f;
		look->samplers[5].addressU = D3DTADDRESS_MIRROR;
		// Builds the draw list here so that its visible patch count can be compared with that of
		// the loaded lake.
		lake->ResetDrawList();
		lake->Animate(90000); // phases away from 0
		return lake;
	}
};
}

// Equal bytes alone would miss a field that Save leaves out, since both saves would lack it. The
// field comparisons cover that, and also the values Load has to rebuild or reset.
TEST_F(LakeBodyTest, SaveLoadSaveIsByteIdenticalAndTheLoadedLakeEqualsTheSaved)
{
	L_Lake* lake = RichLake();
	ASSERT_NE(lake, nullptr);
	// Makes the later check for phase 0 meaningful: the source phase must differ from 0, or a
	// copied phase would look the same as a reset one.
	ASSERT_NE(lake->GetWave(0).phase, 0.0f);
	const Bytes first = SaveToBytes(*lake);
	L_Lake& loaded = Empty();
	ASSERT_TRUE(LoadFromBytes(loaded, first));
	EXPECT_EQ(SaveToBytes(loaded), first);

	EXPECT_EQ(loaded.GetSpacing(), lake->GetSpacing());
	EXPECT_EQ(loaded.GetOriginX(), -3.0f);
	EXPECT_EQ(loaded.GetOriginY(), 5.0f);
	EXPECT_EQ(loaded.GetWaterHeight(), 1.5f);
	EXPECT_EQ(loaded.GetVertexColumns(), 21u);
	EXPECT_EQ(loaded.GetVertexRows(), 13u);
	EXPECT_EQ(loaded.GetPatchCells(), lake->GetPatchCells());
	EXPECT_EQ(loaded.GetBlockColumns(), lake->GetBlockColumns());
	EXPECT_EQ(loaded.GetFVF(), lake->GetFVF());
	EXPECT_EQ(loaded.GetVertexCapacity(), lake->GetVertexCapacity());
	EXPECT_EQ(loaded.GetIndexCapacity(), lake->GetIndexCapacity());
	for (uint32_t n = 0; n < 21 * 13; ++n)
	{
		const L_LakeVertex& a = lake->GetVertex(n);
		const L_LakeVertex& b = loaded.GetVertex(n);
		ASSERT_EQ(a.heightOffset, b.heightOffset);
		ASSERT_EQ(a.color, b.color);
		ASSERT_EQ(a.specular, b.specular);
		ASSERT_EQ(a.flags, b.flags);
		ASSERT_EQ(a.extra, b.extra);
	}
	ASSERT_EQ(loaded.GetLayerCount(), 4u);
	EXPECT_EQ(loaded.GetPerTileLayerCount(), 3u);
	for (uint32_t n = 0; n < 4; ++n)
	{
		const L_LakeLayer& a = lake->GetLayer(n);
		const L_LakeLayer& b = loaded.GetLayer(n);
		EXPECT_EQ(b.kind, n + 1);
		EXPECT_EQ(b.uniform, a.uniform);
		EXPECT_EQ(b.flag, a.flag);
		EXPECT_EQ(b.enabled, a.enabled);
		// Fatal on purpose, because the loop below uses the source's tile count to index the
		// loaded array.
		ASSERT_EQ(b.tilesAcross * b.tilesDown, a.tilesAcross * a.tilesDown);
		for (uint32_t t = 0; t < a.tilesAcross * a.tilesDown; ++t)
			EXPECT_EQ(b.textureIndices[t], a.textureIndices[t]);
		// A tile of 8 cells has 9 x 9 vertices, and each holds kind floats: 81 for the first layer
		// and 324 for the fourth.
		for (uint32_t v = 0; v < 9 * 9 * b.kind; ++v)
			ASSERT_EQ(b.values[v], a.values[v]);
	}
	EXPECT_EQ(loaded.GetLayer(3).textureIndices[1], 12);
	ASSERT_EQ(loaded.GetWaveCount(), 2u);
	for (uint32_t n = 0; n < 2; ++n)
	{
		const L_LakeWave& a = lake->GetWave(n);
		const L_LakeWave& b = loaded.GetWave(n);
		EXPECT_EQ(b.amplitude, a.amplitude);
		EXPECT_EQ(b.wavelength, a.wavelength);
		EXPECT_EQ(b.speed, a.speed);
		EXPECT_EQ(b.affectedByWind, a.affectedByWind);
		EXPECT_EQ(b.affectedByDepth, a.affectedByDepth);
		EXPECT_EQ(b.direction.x, a.direction.x);
		EXPECT_EQ(b.direction.y, a.direction.y);
		EXPECT_EQ(b.phase, 0.0f);
		// The back pointer must name the lake that was loaded, not the one that was saved.
		EXPECT_EQ(b.lake, &loaded);
	}
	EXPECT_EQ(loaded.GetViscosity(), 0.25f);
	const L_LakeRipples& ripples = loaded.GetRipples();
	EXPECT_EQ(ripples.IsEnabled(), 1);
	EXPECT_EQ(ripples.GetDampening(), 0.2f);
	EXPECT_EQ(ripples.GetUpdateInterval(), 120u);
	EXPECT_EQ(ripples.GetRandomRipples(), 1);
	EXPECT_EQ(ripples.GetMinAmplitude(), 0.01f);
	EXPECT_EQ(ripples.GetMaxAmplitude(), 0.07f);
	EXPECT_EQ(ripples.GetRandomRippleInterval(), 250u);
	EXPECT_EQ(ripples.GetFrequency(), 0.4f);
	ASSERT_EQ(loaded.GetEffectCount(), 1u);
	const L_LakeEffect& a = lake->GetEffect(0);
	const L_LakeEffect& b = loaded.GetEffect(0);
	EXPECT_EQ(b.resource, 7);
	EXPECT_EQ(b.density, a.density);
	EXPECT_EQ(b.frequency, a.frequency);
	EXPECT_EQ(b.rangeMinimum, a.rangeMinimum);
	EXPECT_EQ(b.rangeMaximum, a.rangeMaximum);
	EXPECT_EQ(b.minNormalAngle, a.minNormalAngle);
	EXPECT_EQ(b.maxNormalAngle, a.maxNormalAngle);
	EXPECT_EQ(b.tiedToWavePeak, 1);
	EXPECT_EQ(b.waveIndex, a.waveIndex);
	EXPECT_EQ(b.tiedToLightDirection, 1);
	EXPECT_EQ(b.coneAngle, 25.0f);
	EXPECT_EQ(b.lightIndex, 0); // lost on the round trip
	const L_Material* look = L_MaterialManager::GetMaterial(loaded.GetMaterial());
	ASSERT_NE(look, nullptr);
	// Load gives the lake a material of its own, so later edits to one lake's look don't reach the
	// other.
	EXPECT_NE(loaded.GetMaterial(), lake->GetMaterial());
	EXPECT_EQ(look->power, 12.5f);
	EXPECT_EQ(look->samplers[5].addressU, uint32_t(D3DTADDRESS_MIRROR));
	EXPECT_EQ(look->samplers[0].addressU, uint32_t(D3DTADDRESS_CLAMP));
	for (uint32_t n = 0; n < 4; ++n)
		EXPECT_EQ(look->samplers[n].texture, nullptr);

	// The loaded lake draws and animates like a created one.
	loaded.ResetDrawList();
	EXPECT_EQ(loaded.GetVisiblePatches().GetCount(), lake->GetVisiblePatches().GetCount());
	loaded.Animate(1000);
	loaded.Draw();
}

// A 1 x 1 lake written by hand: raw vertex block, one kind-1 layer, a wave, altered ripples and
// an effect; the per-tile count and the format code stored wrong, the material appended.
TEST_F(LakeBodyTest, HandWrittenBodyReadsFieldExactly)
{
	// Follows the field order of OldLakeBody, but with one effect record after the effect count.
	// Words are little-endian, so 65000000 is version 101. The vertex block is 4 vertices of 20
	// bytes, 80 in all, and its two equal sizes mark it as raw; changing a vertex byte means
	// updating the checksum too.
	Bytes body = FromHex(
		"65000000 0000803F 0000803F 0000803F 0000803F 01000000 01000000 02000000 02000000"
		"00002041 000080C0 00002040 0000803F"
		"50000000 50000000 CB53D073"
		"0000803E 33221180 000000FF 00000000 07000000"
		"000000BF FFFFFFFF 000000FF 02000000 00000000"
		"00000000 FFFFFFFF 000000FF 01000000 00000000"
		"00000000 FFFFFFFF 000000FF 00000000 00000000"
		"01000000 00000000"
		"66000000 01000000 01000000 01000000 00 03 00 FFFFFFFF 00000000 0000803F 0000003F 0000803E"
		"01000000 0000003F"
		"65000000 0000003F 01 00 00008040 0000803F 00000000 00000000 0000803F 00000040"
		"65000000 01 CDCCCC3D 64000000 01 0AD7233C 0AD7A33C C8000000 0000003F"
		"01000000"
		"64000000 09000000 0000803E 0000403F 0000803F 00000040 00002041 0000A041 01 00 01 00000000 01 00003442"
		"02000000 02000000 01000000 01000000 02000000 02000000 04000000 ADDE0000 01000000 01000000");
	L_Material look;
	look.SetDefaults();
	// A power set by hand shows at the end of the test that the appended material was the one
	// read.
	look.power = 7.0f;
	const Bytes material = WriteToBytes([&](L_File& file)
		{ return look.WriteToFile(file); });
	body.insert(body.end(), material.begin(), material.end());

	L_Lake& lake = Empty();
	ASSERT_TRUE(LoadFromBytes(lake, body));
	EXPECT_EQ(lake.GetSpacing(), 1.0f);
	EXPECT_EQ(lake.GetCellColumns(), 1u);
	EXPECT_EQ(lake.GetVertexRows(), 2u);
	EXPECT_EQ(lake.GetOriginX(), 10.0f);
	EXPECT_EQ(lake.GetOriginY(), -4.0f);
	EXPECT_EQ(lake.GetWaterHeight(), 2.5f);
	EXPECT_EQ(lake.GetScale(), 1.0f);
	const struct
	{
		float offset;
		uint32_t color, flags, extra;
	} vertices[] = {{0.25f, 0x80112233u, 0, 7}, {-0.5f, 0xFFFFFFFFu, 2, 0}, {0.0f, 0xFFFFFFFFu, 1, 0}, {0.0f, 0xFFFFFFFFu, 0, 0}};
	for (uint32_t n = 0; n < 4; ++n)
	{
		EXPECT_EQ(lake.GetVertex(n).heightOffset, vertices[n].offset) << n;
		EXPECT_EQ(lake.GetVertex(n).color, vertices[n].color) << n;
		EXPECT_EQ(lake.GetVertex(n).specular, 0xFF000000u) << n;
		EXPECT_EQ(lake.GetVertex(n).flags, vertices[n].flags) << n;
		EXPECT_EQ(lake.GetVertex(n).extra, vertices[n].extra) << n;
	}
	ASSERT_EQ(lake.GetLayerCount(), 1u);
	EXPECT_EQ(lake.GetPerTileLayerCount(), 1u); // stored as 0
	const L_LakeLayer& layer = lake.GetLayer(0);
	EXPECT_EQ(layer.kind, 1u);
	EXPECT_EQ(layer.tileColumns, 1u);
	EXPECT_EQ(layer.uniform, 0);
	EXPECT_EQ(layer.flag, 3);
	EXPECT_EQ(layer.enabled, 0);
	// The word with all bits set reads back as the signed index -1.
	EXPECT_EQ(layer.textureIndices[0], -1);
	const float values[] = {0.0f, 1.0f, 0.5f, 0.25f};
	// One tile of one cell has 2 x 2 vertices, and a kind 1 layer holds one float for each, hence
	// four values.
	for (uint32_t n = 0; n < 4; ++n)
		EXPECT_EQ(layer.values[n], values[n]);
	EXPECT_EQ(lake.GetViscosity(), 0.5f);
	ASSERT_EQ(lake.GetWaveCount(), 1u);
	EXPECT_EQ(lake.GetWaveAmplitude(0), 0.5f);
	EXPECT_EQ(lake.GetWaveAffectedByWind(0), 1);
	EXPECT_EQ(lake.GetWaveAffectedByDepth(0), 0);
	EXPECT_EQ(lake.GetWavelength(0), 4.0f);
	EXPECT_EQ(lake.GetWaveDirection(0).x, 1.0f);
	EXPECT_EQ(lake.GetWaveDirection(0).w, 1.0f);
	EXPECT_EQ(lake.GetWaveSpeed(0), 2.0f);
	const L_LakeRipples& ripples = lake.GetRipples();
	EXPECT_EQ(ripples.IsEnabled(), 1);
	EXPECT_EQ(ripples.GetDampening(), 0.1f);
	EXPECT_EQ(ripples.GetUpdateInterval(), 100u);
	EXPECT_EQ(ripples.GetRandomRipples(), 1);
	EXPECT_EQ(ripples.GetMinAmplitude(), 0.01f);
	EXPECT_EQ(ripples.GetMaxAmplitude(), 0.02f);
	EXPECT_EQ(ripples.GetRandomRippleInterval(), 200u);
	EXPECT_EQ(ripples.GetFrequency(), 0.5f);
	ASSERT_EQ(lake.GetEffectCount(), 1u);
	const L_LakeEffect& effect = lake.GetEffect(0);
	EXPECT_EQ(effect.resource, 9);
	EXPECT_EQ(effect.density, 0.25f);
	EXPECT_EQ(effect.frequency, 0.75f);
	EXPECT_EQ(effect.rangeMinimum, 1.0f);
	EXPECT_EQ(effect.rangeMaximum, 2.0f);
	EXPECT_EQ(effect.minNormalAngle, 10.0f);
	EXPECT_EQ(effect.maxNormalAngle, 20.0f);
	EXPECT_EQ(effect.tiedToWavePeak, 1);
	EXPECT_EQ(effect.tiedToWaveTrough, 0);
	EXPECT_EQ(effect.orientToWaveDirection, 1);
	EXPECT_EQ(effect.waveIndex, 0);
	EXPECT_EQ(effect.tiedToLightDirection, 1);
	EXPECT_EQ(effect.coneAngle, 45.0f);
	EXPECT_EQ(lake.GetPatchCells(), 1u);
	EXPECT_EQ(lake.GetBlockColumns(), 2u);
	EXPECT_EQ(lake.GetVerticesPerPatch(), 4u);
	// Position, normal, diffuse, specular and one set of three values, not the stored 0xDEAD.
	EXPECT_EQ(lake.GetFVF(), uint32_t(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | 0x100 | (3u << 16)));
	EXPECT_EQ(L_MaterialManager::GetMaterial(lake.GetMaterial())->power, 7.0f);
}

// Loads one lake through several mixes of record versions. Fields a version holds must come from
// the record, and the others must take their defaults.
TEST_F(LakeBodyTest, OlderRecordVersionsLoadWithTheirDefaults)
{
	L_Lake* lake = RichLake();
	ASSERT_NE(lake, nullptr);
	struct Case
	{
		OldVersions versions;
		// True only in the last case, because the interval, random ripple, amplitude and frequency
		// fields need both a version 101 body and a version 101 ripple record.
		bool rippleSettingsKept; // else the defaults
		// Present from layer version 102 on; below that it reads as 0.
		uint8_t layerFlag; // of layer 3, whose flag is 3
		// Present from layer version 101 on. A version 100 layer reads as 1 even though the source
		// layer is off.
		uint8_t layer1Enabled; // disabled in the lake
	};
	const Case cases[] = {
		{{100, 100, 100, 100}, false, 0, 1},
		{{100, 101, 101, 100}, false, 0, 0},
		{{101, 102, 100, 100}, false, 3, 0},
		{{101, 102, 101, 101}, true, 3, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.versions.body << " " << c.versions.layer << " " << c.versions.wave << " " << c.versions.ripple);
		L_Lake& loaded = Empty();
		ASSERT_TRUE(LoadFromBytes(loaded, OldLakeBody(*lake, c.versions)));
		EXPECT_EQ(loaded.GetLayer(3).flag, c.layerFlag);
		EXPECT_EQ(loaded.GetLayer(1).enabled, c.layer1Enabled);
		EXPECT_EQ(loaded.GetLayer(2).values[3], lake->GetLayer(2).values[3]);
		// The source waves have speeds 1.5 and 0.5, so the default of 1 can't be mistaken for a
		// value that was read.
		EXPECT_EQ(loaded.GetWaveSpeed(0), c.versions.wave == 100 ? 1.0f : 1.5f);
		EXPECT_EQ(loaded.GetWaveSpeed(1), c.versions.wave == 100 ? 1.0f : 0.5f);
		const L_LakeRipples& ripples = loaded.GetRipples();
		EXPECT_EQ(ripples.IsEnabled(), 1);
		EXPECT_EQ(ripples.GetDampening(), c.versions.body == 100 ? 0.05f : 0.2f); // a version 100 record holds it
		EXPECT_EQ(ripples.GetUpdateInterval(), c.rippleSettingsKept ? 120u : 66u);
		EXPECT_EQ(ripples.GetRandomRipples(), c.rippleSettingsKept ? 1 : 0);
		EXPECT_EQ(ripples.GetMaxAmplitude(), c.rippleSettingsKept ? 0.07f : 0.05f);
		EXPECT_EQ(ripples.GetFrequency(), c.rippleSettingsKept ? 0.4f : 0.95f);
		EXPECT_EQ(loaded.GetRippleHeightAt(2.0f, 9.0f), 0.0f);
	}
}

// Each case puts one record's version just outside its accepted range and keeps the others valid,
// so the failure can only come from that record. The ripple case needs a version 101 body, as the
// record isn't written otherwise.
TEST_F(LakeBodyTest, UnknownRecordVersionFailsTheWholeLoad)
{
	L_Lake* lake = RichLake();
	ASSERT_NE(lake, nullptr);
	const OldVersions cases[] = {{102, 102, 101, 101}, {99, 100, 100, 100}, {101, 103, 101, 101}, {101, 99, 101, 101},
		{101, 102, 102, 101}, {101, 102, 101, 102}};
	for (const OldVersions& versions : cases)
	{
		L_Lake& loaded = Empty();
		EXPECT_FALSE(LoadFromBytes(loaded, OldLakeBody(*lake, versions))) << versions.body << " " << versions.layer;
		EXPECT_FALSE(loaded.IsCreated());
		EXPECT_EQ(loaded.GetLayerCount(), 0u);
		// A height query on a lake that failed to load must still answer, and with 0.
		EXPECT_EQ(loaded.GetRippleHeightAt(2.0f, 9.0f), 0.0f);
	}
}

// Random vertex data gives the packer nothing to gain, so Save has to fall back to the raw form,
// recognised by its two equal sizes.
TEST_F(LakeBodyTest, PackingThatDoesNotShrinkStoresTheBlockRaw)
{
	LakeRectangle rectangle;
	rectangle.cellsX = rectangle.cellsY = 2;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 2, 4);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	// Nine vertices of random bytes.
	L_Random random;
	// A fixed seed repeats the same vertices on every run, so the outcome doesn't vary.
	random.Seed(5);
	for (uint32_t n = 0; n < 9; ++n)
	{
		L_LakeVertex& v = lake->GetVertex(n);
		// Copies the bit pattern instead of converting the number, which keeps all four bytes of
		// the float random.
		const uint32_t bits = random.Next();
		std::memcpy(&v.heightOffset, &bits, 4);
		v.color = random.Next();
		v.specular = random.Next();
		v.flags = random.Next();
		v.extra = random.Next();
	}
	const Bytes body = SaveToBytes(*lake);
	// The packed size follows the 13 grid words, at byte 52, and the unpacked size is at byte 56.
	// Nine vertices of 20 bytes give 180 for both.
	const size_t header = 13 * 4;
	uint32_t packed, unpacked;
	std::memcpy(&packed, body.data() + header, 4);
	std::memcpy(&unpacked, body.data() + header + 4, 4);
	EXPECT_EQ(unpacked, 9u * 20u);
	EXPECT_EQ(packed, unpacked);
}

// The same record is loaded again and again, starting from a successful load, so each failure must
// also clear whatever an earlier load left behind.
TEST_F(LakeBodyTest, DamagedOrInconsistentBodiesFailAndLeaveTheLakeEmpty)
{
	LakeRectangle rectangle;
	rectangle.cellsX = 6;
	rectangle.cellsY = 4;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 2, 4);
	DescribeEditorLayers(desc, 2);
	DescribeWavesAndEffects(desc);
	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	const Bytes whole = SaveToBytes(*lake);
	L_Lake& loaded = Empty();
	ASSERT_TRUE(LoadFromBytes(loaded, whole));

	// Covers every shorter length, from an empty file to one missing only its last byte. None may
	// load, so the body has to be read through to its end.
	for (size_t size = 0; size < whole.size(); ++size)
	{
		ASSERT_FALSE(LoadFromBytes(loaded, Bytes(whole.begin(), whole.begin() + long(size)))) << "cut at " << size;
		ASSERT_FALSE(loaded.IsCreated());
	}

	// Words of the grid and the block header (offsets in bytes).
	struct Damage
	{
		size_t offset;
		uint32_t value;
		const char* what;
	};
	// Float bit patterns: a quiet NaN, positive infinity, 0 and -1.0. The damage is written as raw
	// words, so floats need their bits here.
	uint32_t nanBits = 0x7FC00000u, infinityBits = 0x7F800000u, zeroBits = 0, negativeBits = 0xBF800000u;
	// Offset / 4 gives the word's place in the order OldLakeBody writes: 20 is word 5, the cell
	// columns. Offsets 52, 56 and 60 are the packed size, unpacked size and checksum, and 64 is
	// the first byte of the block. The 6 x 4 cells have 7 x 5 = 35 vertices.
	const Damage damages[] = {
		{4, zeroBits, "spacing 0"},
		{4, negativeBits, "negative spacing"},
		{4, nanBits, "spacing NaN"},
		{8, infinityBits, "inverse spacing infinite"},
		{8, 0x3F000000u, "inverse spacing that disagrees"},
		{12, nanBits, "extent NaN"},
		{20, 7, "W past the extent"},
		{20, 0, "W of 0"},
		{24, 3, "H below the extent"},
		{28, 8, "C not W + 1"},
		{32, 0xFFFFFFFFu, "R huge"},
		{36, nanBits, "origin NaN"},
		{52, 0, "packed size 0"},
		{52, 0x7FFFFFFFu, "packed size past the file"},
		{56, 35 * 20 + 1, "unpacked size not C x R x 20"},
		{56, 0xFFFFFFFFu, "unpacked size huge"},
		{60, 0x12345678u, "CRC"},
		{64, 0xA5A5A5A5u, "packed bytes"},
	};
	for (const Damage& damage : damages)
	{
		// Starts from the intact body each time, so a row tests its own damage alone.
		Bytes damaged = whole;
		std::memcpy(damaged.data() + damage.offset, &damage.value, 4);
		EXPECT_FALSE(LoadFromBytes(loaded, damaged)) << damage.what;
		EXPECT_FALSE(loaded.IsCreated()) << damage.what;
	}

	// Every word made huge or zero in turn: the load may pass or fail, but never reads or
	// allocates beyond the file (the sanitizer build stops on either).
	for (size_t offset = 0; offset + 4 <= whole.size(); ++offset)
		for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u, 0u})
		{
			Bytes damaged = whole;
			// The offset moves one byte at a time, so the four overwritten bytes also straddle
			// neighbouring fields.
			std::memcpy(damaged.data() + offset, &value, 4);
			const bool read = LoadFromBytes(loaded, damaged);
			// A body that still loads is accepted; what must not happen is a failed load that
			// leaves a created lake.
			ASSERT_TRUE(read || !loaded.IsCreated()) << offset;
		}
}

TEST_F(LakeBodyTest, LayerAndSurfaceSizesMustAgreeWithTheGrid)
{
	L_Lake* lake = RichLake();
	ASSERT_NE(lake, nullptr);
	// Uses the hand-written form because its vertex block is always raw. The offsets below can
	// then be computed, whereas the length of a packed block depends on its contents.
	const Bytes good = OldLakeBody(*lake, {101, 102, 101, 101});
	L_Lake& loaded = Empty();
	ASSERT_TRUE(LoadFromBytes(loaded, good));
	// The layer count, the first layer's kind and tile size, and the patch size sit at known
	// places of this body: after the 13 grid words and the raw block of 21 x 13 vertices.
	const size_t layers = 13 * 4 + 12 + 21 * 13 * 20;
	const Bytes material = WriteToBytes([&](L_File& file)
		{ return L_MaterialManager::GetMaterial(lake->GetMaterial())->WriteToFile(file); });
	// Counted back from the end, which avoids adding up the lengths of the layer and wave records
	// in between.
	const size_t sizes = good.size() - material.size() - 10 * 4;
	struct Damage
	{
		size_t offset;
		uint32_t value;
		const char* what;
	};
	// The first layer record starts at layers + 8, after the two counts; its kind is 4 bytes in
	// and its tile columns 8 bytes in. From sizes, the patch cells are at 8 and 12, the patch
	// vertex columns at 16 and the vertices per patch at 24.
	const Damage damages[] = {
		{layers, 17, "17 layers"},
		{layers + 8 + 4, 0, "kind 0"},
		{layers + 8 + 4, 5, "kind 5"},
		{layers + 8 + 8, 0, "tile of 0 cells"},
		{layers + 8 + 8, 4097, "tile of 4097 cells"},
		{sizes, 0, "blocks of 0"},
		{sizes + 8, 0, "patch of 0"},
		{sizes + 12, 4, "patch rows unlike columns"},
		{sizes + 16, 8, "patch vertices not P + 1"},
		{sizes + 24, 80, "vertices per patch not (P + 1)^2"},
	};
	for (const Damage& damage : damages)
	{
		Bytes damaged = good;
		std::memcpy(damaged.data() + damage.offset, &damage.value, 4);
		EXPECT_FALSE(LoadFromBytes(loaded, damaged)) << damage.what;
		EXPECT_FALSE(loaded.IsCreated()) << damage.what;
	}
	// A patch size of its own must divide the per-tile layers' tiles of 8 cells.
	auto withPatch = [&](uint32_t P)
	{
		// Rewrites all five patch words together so that they agree with each other. P = 3 gives
		// 3, 3, 4, 4, 16 and fails only because 8 isn't a multiple of 3; P = 4 gives 4, 4, 5, 5,
		// 25 and loads.
		Bytes changed = good;
		const uint32_t words[] = {P, P, P + 1, P + 1, (P + 1) * (P + 1)};
		std::memcpy(changed.data() + sizes + 8, words, sizeof words);
		return changed;
	};
	EXPECT_FALSE(LoadFromBytes(loaded, withPatch(3)));
	ASSERT_TRUE(LoadFromBytes(loaded, withPatch(4)));
	EXPECT_EQ(loaded.GetPatchCells(), 4u);
	// The block columns come before the rewritten words, so they keep their stored value.
	EXPECT_EQ(loaded.GetBlockColumns(), 16u);

	// The stored per-tile count is not trusted: the layers say 3.
	Bytes perTile = good;
	const uint32_t wrong = 16;
	std::memcpy(perTile.data() + layers + 4, &wrong, 4);
	ASSERT_TRUE(LoadFromBytes(loaded, perTile));
	EXPECT_EQ(loaded.GetPerTileLayerCount(), 3u);
}

// Checks the sample writer against Load and Save: each body must survive a load and a save without
// a byte changing.
TEST_F(LakeBodyTest, SampleLakeBodiesLoadAndSaveBackUnchanged)
{
	for (uint32_t sample = 0; sample < SampleLakeCount; ++sample)
	{
		bool written = false;
		const Bytes body = WriteToBytes([&](L_File& file)
			{ return WriteSampleLakeBody(file, sample); },
			&written);
		ASSERT_TRUE(written) << sample;
		L_Lake& loaded = Empty();
		ASSERT_TRUE(LoadFromBytes(loaded, body)) << sample;
		// Only sample 2 has random ripples switched on.
		EXPECT_EQ(loaded.GetRipples().GetRandomRipples(), sample == 2 ? 1 : 0);
		EXPECT_EQ(SaveToBytes(loaded), body) << sample;
	}
	// Each pass of the loop took one record through Empty, so the count equals the number of
	// samples only if the writer released its own.
	EXPECT_EQ(L_LakeManager::GetUsedCount(), SampleLakeCount); // the writer's own lakes are gone
	// Starts as true so that the false expected below has to come from the refused write.
	bool written = true;
	// The first index past the last sample must be refused.
	WriteToBytes([&](L_File& file)
		{ return WriteSampleLakeBody(file, SampleLakeCount); },
		&written);
	EXPECT_FALSE(written);
}
