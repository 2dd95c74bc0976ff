// The effect definition file: the empty definition (hand-written bytes), a description with
// every record kind and version branch read back field for field, truncated and corrupted
// files, the capped index lists, and the textures of the keys' UV animations.
#include "EffectSamples.h"
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_Startup.h"
#include "L_TextureAnimation.h"
#include "L_TextureManager.h"
#include "MemoryArchive.h"
#include "MemoryFileSupport.h"
#include "RasterizerFixture.h"
#include "TextureWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Failure is recorded with EXPECT rather than ASSERT, because ASSERT needs a function returning
// void. The bytes are returned even then, so the caller goes on with whatever was compiled.
Bytes Compile(const char* description)
{
	Bytes bytes;
	std::string error;
	EXPECT_TRUE(fxgen::CompileJson(description, bytes, error)) << error;
	return bytes;
}

// Returns the reader's own verdict without judging it, so the same helper serves the tests that
// expect a refusal. The file object lives just for the duration of the read.
bool ReadDefinition(const Bytes& bytes, L_EffectDefinition& definition)
{
	L_File file;
	OpenBytes(file, bytes);
	return definition.Read(file);
}

// Overwrites four bytes at an absolute file offset without a bounds check: offset + 4 must not
// exceed the size of the bytes.
void Patch(Bytes& bytes, size_t offset, uint32_t value)
{
	std::memcpy(bytes.data() + offset, &value, 4);
}

// Stores the float's bit pattern. Passing 0.99f to Patch instead would convert it to the integer 0
// and write a different word.
void PatchFloat(Bytes& bytes, size_t offset, float value)
{
	std::memcpy(bytes.data() + offset, &value, 4);
}

// Gives names as std::string, so that they compare with plain literals and print readably when a
// check fails.
std::string Narrow(const L_String& text)
{
	return text.GetNarrow();
}
}

TEST(EffectDefinition, TheEmptyDefinitionIs52Bytes)
{
	EngineStartup();
	// Duration 2000, range 100, looping, every count 0, reserved word set (ignored).
	const Bytes empty = FromHex("514D5244 45465444 0000803F D0070000 64000000 01000000"
								"00000000 00000000 00000000 00000000 00000000 00000000 EEEEEEEE");
	// Fatal on purpose: the patches below write at fixed offsets, and offset 48 is the last word
	// just when the size is 52.
	ASSERT_EQ(empty.size(), 52u);
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadDefinition(empty, definition));
	EXPECT_EQ(definition.duration, 2000u);
	EXPECT_EQ(definition.durationRange, 100u);
	EXPECT_EQ(definition.looping, 1);
	// A definition read straight from a file belongs to no archive entry and keeps -1; a
	// successful Load sets the index.
	EXPECT_EQ(definition.archiveIndex, -1);
	// With a count of 0 even index 0 is out of range, and the getter answers null instead of
	// pointing into an empty array.
	EXPECT_EQ(definition.GetSpriteRecord(0), nullptr);
	EXPECT_EQ(definition.GetEmitterRecord(0), nullptr);

	// The writer gives the same bytes, with the reserved word zero.
	Bytes written = fxgen::WriteEffectDefinition(definition);
	// The header takes 12 words before the reserved one, so that word sits at 12 * 4 = 48.
	// Everything else must already match.
	Patch(written, 48, 0xEEEEEEEE);
	EXPECT_EQ(written, empty);

	// Reset brings the defaults back.
	definition.Reset();
	// The defaults differ from the values read (1000 against 2000, 0 against 1), so a Reset that
	// left the fields alone would show here.
	EXPECT_EQ(definition.duration, 1000u);
	EXPECT_EQ(definition.looping, 0);

	L_EffectDefinition refused;
	// The second word differs from the one accepted above, and the data ends after 12 bytes.
	EXPECT_FALSE(ReadDefinition(FromHex("514D5244 55564144 0000803F"), refused));
	Bytes low = empty;
	// The version is the float at offset 8. The limit is inclusive: 1.0 was accepted above, while
	// 0.99 is refused.
	PatchFloat(low, 8, 0.99f);
	EXPECT_FALSE(ReadDefinition(low, refused));
}

// Two kinds of check complement each other. The byte comparison covers the whole file but would
// miss a mistake that reader and writer share, such as two swapped fields; the field checks
// compare with values known from the description.
TEST(EffectDefinition, EveryRecordKindAndVersionBranchReadsBack)
{
	EngineStartup();
	const Bytes bytes = Compile(EveryBranchEffect);
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadDefinition(bytes, definition));
	// Field for field: writing what was read gives the same bytes.
	EXPECT_EQ(fxgen::WriteEffectDefinition(definition), bytes);

	EXPECT_EQ(definition.version, 1.25f);
	EXPECT_EQ(definition.duration, 1500u);
	EXPECT_EQ(definition.durationRange, 250u);
	EXPECT_EQ(definition.looping, 1);
	// The counts are asserted because the code below dereferences the record getters without
	// testing for null, and they return null past the last record.
	ASSERT_EQ(definition.sprites.GetCount(), 3u);
	ASSERT_EQ(definition.trails.GetCount(), 1u);
	ASSERT_EQ(definition.projectiles.GetCount(), 3u);
	ASSERT_EQ(definition.lights.GetCount(), 1u);
	ASSERT_EQ(definition.emitters.GetCount(), 1u);
	ASSERT_EQ(definition.subEmitters.GetCount(), 1u);

	// Sprite heads 1.0 (no flags), 1.5 (the loop byte) and 2.01 (all three).
	const L_SpriteRecord& old = *definition.GetSpriteRecord(0);
	EXPECT_EQ(Narrow(old.name), "Old");
	EXPECT_EQ(old.life, 700u);
	EXPECT_EQ(old.lifeRange, 30u);
	EXPECT_EQ(old.loop, 0);
	EXPECT_EQ(old.motion.attachMode, 1u);
	EXPECT_EQ(old.motion.maximumBounces, 3u);
	EXPECT_EQ(old.motion.inheritVelocity, 1);
	const MotionKey& oldMotion = old.motion.keys.keys[0];
	EXPECT_EQ(oldMotion.gravityFactor, 2.0f);
	EXPECT_EQ(oldMotion.thrust.z, 3.0f);
	EXPECT_EQ(oldMotion.facingMode, 6u);
	EXPECT_EQ(oldMotion.attractionPath, 1);
	EXPECT_EQ(oldMotion.waveRoll, 0.5f);
	EXPECT_EQ(oldMotion.wanderInterval, 250u); // not in a 1.0 key
	const SpriteKey& mesh = old.keys.keys[0];
	EXPECT_EQ(mesh.drawMode, 1u);
	EXPECT_EQ(mesh.modelIndex, 12u);
	EXPECT_EQ(mesh.size.y, 2.0f);
	EXPECT_EQ(mesh.color, 0xFF00FF00u);

	const L_SpriteRecord& mid = *definition.GetSpriteRecord(1);
	EXPECT_EQ(mid.version, 1.5f);
	EXPECT_EQ(mid.loop, 1);
	EXPECT_EQ(mid.perKeyRandom, 0);
	EXPECT_EQ(mid.reactionAction, 4u);
	EXPECT_EQ(mid.resetVelocity, 1);
	// 0 is a valid record index, as entry 2 shows, so an entry naming no record has to hold -1.
	EXPECT_EQ(mid.reactionTargets[0], 2);
	EXPECT_EQ(mid.reactionTargets[2], 0);
	EXPECT_EQ(mid.reactionTargets[15], -1);
	// A 1.02 motion key is its 4 version bytes: the 1.01 key right after it reads whole.
	ASSERT_EQ(mid.motion.keys.GetCount(), 2u);
	EXPECT_EQ(mid.motion.keys.keys[0].version, 1.02f);
	EXPECT_EQ(mid.motion.keys.keys[0].orbitRadius, 0.5f);
	// Key 1 also proves where key 0 ended. Had the reader taken more than four bytes for key 0,
	// the time, radius and interval here would come from shifted positions.
	EXPECT_EQ(mid.motion.keys.keys[1].time, 0.5f);
	EXPECT_EQ(mid.motion.keys.keys[1].wanderRadius, 3.0f);
	EXPECT_EQ(mid.motion.keys.keys[1].wanderInterval, 40u);
	const SpriteKey& textured = mid.keys.keys[0];
	EXPECT_EQ(textured.uv.version, 1.0f);
	EXPECT_EQ(textured.uv.textureIndex, 3u);
	EXPECT_EQ(textured.uv.frameCount, 4u);
	EXPECT_EQ(textured.uv.option, 1);
	EXPECT_EQ(mid.keys.keys[1].drawMode, 2u); // neither a mesh nor a UV animation follows
	EXPECT_EQ(mid.keys.keys[1].keyByte, 0);
	EXPECT_EQ(mid.keys.keys[1].blendMode, 1);

	L_SpriteRecord& nouveau = *definition.GetSpriteRecord(2);
	EXPECT_EQ(Narrow(nouveau.name), "Nouveau sprite");
	EXPECT_EQ(nouveau.loop, 1);
	EXPECT_EQ(nouveau.perKeyRandom, 1);
	EXPECT_EQ(nouveau.square, 1);
	EXPECT_EQ(nouveau.keys.keys[0].sizeRange.z, 0.125f);
	EXPECT_EQ(nouveau.keys.keys[0].uv.gutter, 1);
	EXPECT_EQ(nouveau.keys.keys[0].uv.option, 0);
	EXPECT_EQ(nouveau.keys.keys[0].uv.scrollU, 0.5f);
	EXPECT_EQ(nouveau.keys.keys[1].uv.version, 4.0f);
	// The second key of time 0.25 stays in the array but not in the track.
	EXPECT_EQ(nouveau.keys.track.GetCount(), 1u);
	// Find gives the last key at or before the time asked for. Comparing addresses rather than
	// values tells which of the two keys at 0.25 the track kept: the first.
	EXPECT_EQ(nouveau.keys.track.Find<SpriteKey>(0.3f), &nouveau.keys.keys[0]);

	// Trail: versions read and not judged; 1.5 and 1.2 both stored as 1.0, 1.2 first.
	L_TrailRecord& trail = definition.trails[0];
	EXPECT_EQ(trail.version, 7.5f);
	EXPECT_EQ(trail.motion.inheritVelocity, 1);
	EXPECT_EQ(trail.keys.keys[0].version, 0.5f);
	EXPECT_EQ(trail.keys.keys[0].width, 0.75f);
	EXPECT_EQ(trail.keys.keys[0].color, 0xFF0000FFu);
	EXPECT_EQ(trail.keys.keys[0].useInstanceColor, 1);
	// Times that become equal by being limited to 1.0 both stay in the track, unlike the repeated
	// 0.25 of the sprite above. At 1.0 the later entry wins; at 0.99 neither is reached yet, so
	// key 0 still holds.
	EXPECT_EQ(trail.keys.track.GetKeyTime(1), 1.0f);
	EXPECT_EQ(trail.keys.track.GetKeyTime(2), 1.0f);
	EXPECT_EQ(trail.keys.track.Find<TrailKey>(1.0f), &trail.keys.keys[2]); // 1.5, the later of the two
	EXPECT_EQ(trail.keys.track.Find<TrailKey>(0.99f), &trail.keys.keys[0]);

	// Projectile heads 0.02 (own rotation), 0.03 (own rotation, tail blend), 1.0 (neither).
	const L_ProjectileRecord& p002 = definition.projectiles[0];
	// Fields absent from a head keep a default, which is 0 for the own rotation and 1 for the tail
	// blend, as the 1.0 head shows. The stored values are the opposite ones, 1 here and 0 in the
	// 0.03 head, so a skipped read would be noticed.
	EXPECT_EQ(p002.ownRotation, 1);
	EXPECT_EQ(p002.tailBlend, 1);
	EXPECT_EQ(p002.flightMode, 2u);
	// 65540 is 65536 + 4, so a reader that kept just 16 bits would give 4.
	EXPECT_EQ(p002.ribbonSides, 65540u);
	EXPECT_EQ(p002.keys.keys[0].version, 0.1f);
	EXPECT_EQ(p002.keys.keys[0].trailCount, 1u);
	EXPECT_EQ(p002.keys.keys[0].trails[0], 0);
	EXPECT_EQ(p002.keys.keys[0].trails[1], -1);
	EXPECT_EQ(p002.keys.keys[0].trailSpeed, 12.5f);
	EXPECT_EQ(p002.keys.keys[0].uv.option, 3);
	const L_ProjectileRecord& p003 = definition.projectiles[1];
	EXPECT_EQ(p003.ownRotation, 1);
	EXPECT_EQ(p003.tailBlend, 0);
	EXPECT_EQ(p003.trailMode, 3u);
	EXPECT_EQ(p003.keepEmitting, 1);
	EXPECT_EQ(p003.textureAlongAge, 1);
	EXPECT_EQ(p003.cameraFacing, 0);
	EXPECT_EQ(p003.keys.keys[0].trailCount, 8u);
	const L_ProjectileRecord& p100 = definition.projectiles[2];
	EXPECT_EQ(p100.ownRotation, 0);
	EXPECT_EQ(p100.tailBlend, 1);
	EXPECT_EQ(p100.keys.keys[0].randomTrail, 0);
	EXPECT_EQ(p100.keys.keys[0].uv.textureIndex, 1u);

	const L_LightRecord& light = definition.lights[0];
	EXPECT_EQ(light.lightType, 3u);
	EXPECT_EQ(light.loop, 0);
	EXPECT_EQ(light.keys.keys[0].intensity, 2.5f);
	// The two colours are checked on different components, so reading them in swapped order would
	// not go unnoticed.
	EXPECT_EQ(light.keys.keys[0].color2.y, 0.25f);
	EXPECT_EQ(light.keys.keys[0].color1.x, 1.0f);
	EXPECT_EQ(light.keys.keys[0].spotFalloff, 2.0f);
	EXPECT_EQ(light.keys.keys[1].on, 0);

	L_EmitterRecord& emitter = *definition.GetEmitterRecord(0);
	EXPECT_TRUE(emitter.IsTopLevel());
	EXPECT_EQ(emitter.GetSpinDirection(), 2u);
	EXPECT_EQ(Narrow(emitter.name), "Burst");
	EXPECT_EQ(emitter.childKind, uint32_t(L_EmitterRecordBase::ChildSprites));
	EXPECT_EQ(emitter.emissionMode, 3u);
	EXPECT_EQ(emitter.maximumChildren, 40u);
	const EmissionKey& emission = emitter.keys.keys[0];
	// Three children fill entries 0 to 2, and the first entry past the count holds -1.
	EXPECT_EQ(emission.childCount, 3u);
	EXPECT_EQ(emission.children[2], 2);
	EXPECT_EQ(emission.children[3], -1);
	EXPECT_EQ(emission.box.z, 3.0f);
	EXPECT_EQ(emission.spinAxis.y, 1.0f);
	EXPECT_EQ(emission.spinAxis.z, 0.0f);
	EXPECT_EQ(emission.pathIndex, 0);
	EXPECT_EQ(emitter.keys.keys[1].emits, 0);
	EXPECT_EQ(emitter.path.version, 1.5f);
	L_Vector position;
	// The position comes from a lookup by time rather than straight from a stored field, so it is
	// compared with a small rounding tolerance. It is asserted because the vector is meaningful
	// just on success.
	ASSERT_TRUE(emitter.path.GetPosition(0.25f, position));
	EXPECT_FLOAT_EQ(position.x, 0.5f);
	EXPECT_EQ(emitter.path.keys.keys[1].rotation.z, 1.0f);

	L_SubEmitterRecord& sub = *definition.GetSubEmitterRecord(0);
	EXPECT_FALSE(sub.IsTopLevel());
	EXPECT_EQ(sub.GetSpinDirection(), 0u);
	EXPECT_EQ(sub.childKind, uint32_t(L_EmitterRecordBase::ChildLights));
	EXPECT_EQ(sub.spinComposition, 1);
	EXPECT_EQ(sub.motion.groundMode, 3u);
	EXPECT_EQ(sub.keys.keys[0].childCount, 1u);

	// One record of each of these kinds was read, so index 1 is the first one past the end.
	EXPECT_EQ(definition.GetSubEmitterRecord(1), nullptr);
	EXPECT_EQ(definition.GetLightRecord(1), nullptr);
}

// Cuts the file at each length from 0 to one byte short of whole, so any read whose failure is
// ignored lets some prefix through. A new definition is used per length, so nothing carries over
// from the one before.
TEST(EffectDefinition, EveryTruncatedPrefixFails)
{
	EngineStartup();
	const Bytes bytes = Compile(EveryBranchEffect);
	for (size_t size = 0; size < bytes.size(); ++size)
	{
		L_EffectDefinition definition;
		EXPECT_FALSE(ReadDefinition(Bytes(bytes.begin(), bytes.begin() + long(size)), definition)) << size;
	}
}

TEST(EffectDefinition, CorruptedCountsAndVersionsFail)
{
	EngineStartup();
	const Bytes bytes = Compile(EveryBranchEffect);
	// The six counts of the definition block, and the first sprite's key count, each far too
	// large for the file: refused before anything of that size is made.
	const size_t counts[] = {24, 28, 32, 36, 40, 44, 56};
	// The values run from the largest 32-bit number, which would overflow when multiplied by a
	// record size, down to 64, which looks plausible and is refused just because the file is too
	// short for it.
	for (const size_t offset : counts)
		for (const uint32_t value : {0xFFFFFFFFu, 0x00100000u, 0x00000040u})
		{
			// Starting from the intact bytes each time keeps one wrong word per case, so a refusal
			// can be put down to that word.
			Bytes corrupted = bytes;
			Patch(corrupted, offset, value);
			L_EffectDefinition definition;
			EXPECT_FALSE(ReadDefinition(corrupted, definition)) << offset << " " << value;
		}

	// Versions below 1.0 where the version is judged.
	const Bytes sprite = Compile(OneSpriteEffect);
	// These offsets hold for the layout of this one-sprite sample. A change to its records or key
	// counts moves them, and the patch would then hit some other field.
	const size_t versions[] = {8, 52, 63, 211, 267};
	for (const size_t offset : versions)
	{
		Bytes corrupted = sprite;
		PatchFloat(corrupted, offset, 0.75f);
		L_EffectDefinition definition;
		EXPECT_FALSE(ReadDefinition(corrupted, definition)) << offset;
	}
	// The unpatched sample must load; otherwise the refusals above could have had another cause
	// than the patched versions.
	L_EffectDefinition intact;
	EXPECT_TRUE(ReadDefinition(sprite, intact));
}

TEST(EffectDefinition, IndexListsAndNamesAreCappedToTheirFields)
{
	EngineStartup();
	// Child-record and trail-record counts above 8 are taken as 8.
	Bytes emitter = Compile(OneEmitterEffect);
	// The read still succeeds with 20 in place of the count although the file has not grown, so
	// the count does not decide how many entries are stored in the key.
	Patch(emitter, 260, 20);
	L_EffectDefinition one;
	ASSERT_TRUE(ReadDefinition(emitter, one));
	EXPECT_EQ(one.emitters[0].keys.keys[0].childCount, 8u);
	EXPECT_EQ(one.emitters[0].keys.keys[0].children[0], 1);

	Bytes projectile = Compile(OneProjectileEffect);
	// 9 is the smallest count above the limit.
	Patch(projectile, 312, 9);
	L_EffectDefinition two;
	ASSERT_TRUE(ReadDefinition(projectile, two));
	EXPECT_EQ(two.projectiles[0].keys.keys[0].trailCount, 8u);

	// 32 units with no terminator keep their first 31.
	Bytes sprite = Compile(OneSpriteEffect);
	// Each unit is two bytes, low byte first, so the loop fills bytes 67 to 130 and leaves no
	// terminator. Unit 31 is 'a' + 31 % 26 = 'f'; the expected name stops at unit 30, 'e'.
	for (size_t unit = 0; unit < 32; ++unit)
	{
		sprite[67 + 2 * unit] = uint8_t('a' + unit % 26);
		sprite[68 + 2 * unit] = 0;
	}
	L_EffectDefinition three;
	ASSERT_TRUE(ReadDefinition(sprite, three));
	EXPECT_EQ(Narrow(three.sprites[0].name), "abcdefghijklmnopqrstuvwxyzabcde");
}

// Provides a table of 8 rows of which two have a texture behind them: row 0 is 8 x 4 texels and
// row 1 is 4 x 4. The other rows are valid but empty.
class EffectDefinitionTextureTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		// The rasterizer has to run before the texture table is built, since textures are made on
		// its device.
		ASSERT_TRUE(Start());
		m_archive.Add("Textures\\A.tga", TextureWriters::WriteTga(TextureWriters::TestPattern(8, 4), 32, false));
		m_archive.Add("Textures\\B.tga", TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false));
		L_TextureManager::InitTextureTable(8, &m_archive);
	}
	void TearDown() override
	{
		// Released in the reverse order of SetUp, so the textures go while the device still
		// exists.
		L_TextureManager::FreeTextureTable();
		RasterizerTest::TearDown();
	}

	// The table is given this archive's address, so the archive is a member that outlives it.
	MemoryArchive m_archive;
};

TEST_F(EffectDefinitionTextureTest, ResetGivesBackTheTexturesOfTheKeysUVAnimations)
{
	const Bytes bytes = Compile(R"({ "format": "EFTD",
	  "sprites": [ { "keys": [ { "time": 0.0, "uv": { "texture": 0 } }, { "time": 0.5, "uv": { "texture": 0 } } ] } ],
	  "projectiles": [ { "keys": [ { "uv": { "texture": 1 } } ] } ] })");
	// Later counts are compared with these, so the test does not depend on uses that existed
	// before.
	const uint32_t before0 = L_TextureManager::GetUseCount(0);
	const uint32_t before1 = L_TextureManager::GetUseCount(1);
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadDefinition(bytes, definition));
	// A use is counted per key, not per record: two sprite keys name texture 0 and one projectile
	// key names texture 1.
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0 + 2);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), before1 + 1);
	const L_UVAnimation& uv = definition.sprites[0].keys.keys[0].uv;
	EXPECT_NE(uv.texture, nullptr);
	// One texel of the 8 x 4 texture is 1/8 wide and 1/4 high in texture coordinates.
	EXPECT_EQ(uv.texelWidth, 0.125f);
	EXPECT_EQ(uv.texelHeight, 0.25f);
	// Reading again over the records gives their textures back first.
	ASSERT_TRUE(ReadDefinition(bytes, definition));
	// Without the release the second read would leave before0 + 4.
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0 + 2);
	definition.Reset();
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), before1);

	// A read that fails part way keeps what it bound until the reset.
	L_EffectDefinition cut;
	// Dropping four bytes cuts into the projectile at the end, after both sprite keys have bound
	// texture 0. A caller has to Reset after a failed read to give these uses back.
	EXPECT_FALSE(ReadDefinition(Bytes(bytes.begin(), bytes.end() - 4), cut));
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0 + 2);
	cut.Reset();
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), before1);
}

TEST_F(EffectDefinitionTextureTest, LoadReadsAnArchiveEntry)
{
	MemoryArchive effects;
	effects.Add("Effects\\Empty.eft", Compile(R"({ "format": "EFTD", "duration": 300 })"));
	effects.Add("Effects\\Broken.eft", FromHex("514D5244 45465444"));
	L_EffectDefinition definition;
	// Three refusals are covered: no archive, an entry that ends after 8 bytes, and an index past
	// the two entries. The archive index stays -1 after the first two.
	EXPECT_FALSE(definition.Load(0, nullptr));
	EXPECT_FALSE(definition.Load(1, &effects));
	EXPECT_EQ(definition.archiveIndex, -1);
	definition.Reset();
	EXPECT_FALSE(definition.Load(2, &effects)); // no such entry
	ASSERT_TRUE(definition.Load(0, &effects));
	EXPECT_EQ(definition.archiveIndex, 0);
	EXPECT_EQ(definition.duration, 300u);

	L_UVAnimation uv;
	MemoryArchive uvas;
	uvas.Add("UVAs\\A.uva", Compile(R"({ "format": "UVAD", "texture": 1 })"));
	ASSERT_TRUE(uv.Load(0, &uvas));
	EXPECT_EQ(uv.archiveIndex, 0);
	// The fixture builds a new table for this test, so absolute counts can be used here.
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 1u);
	uv.ReleaseTexture();
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 0u);

	L_TextureAnimation animation;
	MemoryArchive animations;
	animations.Add("TextureAnimations\\A.tan", Compile(R"({ "format": "TANM", "frames": [ 1, 0, 1, 7 ] })"));
	ASSERT_TRUE(animation.Load(0, &animations));
	EXPECT_EQ(animation.archiveIndex, 0);
	// Uses are counted per frame: frames 0 and 2 both name row 1, and frame 1 names row 0. The
	// empty row 7 does not make the load fail.
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 2u);
	EXPECT_EQ(L_TextureManager::GetUseCount(0), 1u);
	EXPECT_NE(animation.GetFrameTexture(0), nullptr);
	EXPECT_EQ(animation.GetFrameTexture(3), nullptr); // row 7 holds no texture
	// Replacing a frame gives up its former texture, so row 1 drops from 2 uses to 1, the one
	// still held by frame 0.
	animation.SetFrameTexture(2, 0);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 1u);
	animation.Clear();
	EXPECT_EQ(L_TextureManager::GetUseCount(0), 0u);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), 0u);
}
