// The byte layout of every key and block of the effect definition file, pinned with hand-written
// bytes: the reader and the writer walk the same field lists, so only fixtures written apart
// from both can show a field out of place. Floats are numbered in file order (1.0 = 0000803F,
// 2.0 = 00000040, ...), so each field names the place it came from.
#include "L_EffectFileReader.h"
#include "L_Startup.h"
#include "L_SubEmitterRecord.h"
#include "L_TrailRecord.h"
#include "LightKey.h"
#include "MemoryFileSupport.h"
#include "PathKey.h"
#include "ProjectileKey.h"
#include "SpriteKey.h"
#include "TrailKey.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The floats 1.0 to 36.0 as little-endian hex.
const char* const Number[] = {
	"",
	"0000803F",
	"00000040",
	"00004040",
	"00008040",
	"0000A040",
	"0000C040",
	"0000E040",
	"00000041",
	"00001041",
	"00002041",
	"00003041",
	"00004041",
	"00005041",
	"00006041",
	"00007041",
	"00008041",
	"00008841",
	"00009041",
	"00009841",
	"0000A041",
	"0000A841",
	"0000B041",
	"0000B841",
	"0000C041",
	"0000C841",
	"0000D041",
	"0000D841",
	"0000E041",
	"0000E841",
	"0000F041",
	"0000F841",
	"00000042",
};

// Floats first to last, in file order.
std::string Floats(int first, int last)
{
	// Both ends are included, so Floats(1, 3) gives the hex of 1.0, 2.0 and 3.0. The empty entry 0
	// of Number makes the index equal the value. Nothing checks the range, so first and last must
	// be entries of that table.
	std::string hex;
	// The space after each number keeps the fields of a fixture readable apart once the pieces are
	// joined.
	for (int n = first; n <= last; ++n)
		hex += std::string(Number[n]) + " ";
	return hex;
}

// A 64-byte name field holding one letter.
std::string Name(char letter)
{
	const char* digits = "0123456789ABCDEF";
	// The field is one two-byte character, low byte first, and 62 zero bytes: 2 + 2 + 124 hex
	// digits make 64 bytes. 'P' is 0x50, so its field begins 5000. The shift and the mask need a
	// plain ASCII letter, since a negative char would index before digits.
	return std::string{digits[letter >> 4], digits[letter & 15]} + "00" + std::string(124, '0') + " ";
}

// Reads the fixture through transfer(reader); true when it read and used every byte.
template <typename Transfer>
bool ReadAll(const std::string& hex, Transfer transfer)
{
	const Bytes bytes = FromHex(hex.c_str());
	L_File file;
	OpenBytes(file, bytes);
	L_EffectFileReader reader(file);
	// Starts at 1 so that the check below passes only if GetRemaining really writes a zero.
	uint64_t left = 1;
	// The remainder is asked for after the transfer, so a fixture with bytes left over fails as
	// surely as a transfer that reports failure. This is what pins the total size of a record,
	// including bytes no test compares.
	return transfer(reader) && file.GetRemaining(left) && left == 0;
}

// Each float member holds its number in file order.
template <typename Record, size_t Count>
void ExpectNumbered(const Record& record, float Record::*const (&members)[Count], int first)
{
	// Exact comparison is sound because small whole numbers have exact float forms. A failure does
	// not stop the loop, and the index it prints counts from the start of members: index 2 with
	// first = 15 is the field expected to hold 17.0.
	for (size_t i = 0; i < Count; ++i)
		EXPECT_EQ(record.*members[i], float(first + int(i))) << "field " << i;
}
}

TEST(EffectLayout, MotionKeyOfVersion101)
{
	EngineStartup();
	MotionKey key;
	// The fixture is 152 bytes: version, flag word, time, 14 floats, the axisFollowsVelocity word,
	// 16 floats, two integers and the two wander values. ASSERT stops the test when the read
	// fails, so the checks below never run on a half-filled key.
	ASSERT_TRUE(ReadAll("AE47813F 00000000 0000003F" + Floats(1, 14) + "00000000" + Floats(15, 30) +
			"07000000 06000000" + Floats(31, 31) + "28000000",
		[&](L_EffectFileReader& io)
		{ return key.Transfer(io); }));
	EXPECT_EQ(key.blend, 0);
	EXPECT_EQ(key.time, 0.5f);
	// These arrays must follow the order of the file, not that of the class. The first one ends at
	// 9.0 because thrust, a vector and no float member, takes 10.0 to 12.0 and is checked by
	// component.
	float MotionKey::*const first[] = {&MotionKey::spinRate1, &MotionKey::spinRate1Range,
		&MotionKey::facingHeading, &MotionKey::facingHeadingRange,
		&MotionKey::facingPitch, &MotionKey::facingPitchRange,
		&MotionKey::gravityFactor, &MotionKey::globalForce1Factor,
		&MotionKey::globalForce2Factor};
	ExpectNumbered(key, first, 1);
	EXPECT_EQ(key.thrust.x, 10.0f);
	EXPECT_EQ(key.thrust.y, 11.0f);
	EXPECT_EQ(key.thrust.z, 12.0f);
	EXPECT_EQ(key.selfAcceleration, 13.0f);
	EXPECT_EQ(key.drag, 14.0f);
	EXPECT_EQ(key.axisFollowsVelocity, 0);
	// The numbering goes on at 15 after the flag word that splits the floats, and the sixteen
	// members here end with arrivalDistance at 30.0.
	float MotionKey::*const second[] = {
		&MotionKey::axisHeading, &MotionKey::axisHeadingRange, &MotionKey::axisPitch, &MotionKey::axisPitchRange,
		&MotionKey::orbitRadius, &MotionKey::orbitRadiusRange, &MotionKey::spinRate2, &MotionKey::spinRate2Range,
		&MotionKey::wavePeriod, &MotionKey::wavePeriodRange, &MotionKey::waveAmplitude, &MotionKey::waveAmplitudeRange,
		&MotionKey::waveRoll, &MotionKey::waveRollRange, &MotionKey::attractionStrength,
		&MotionKey::arrivalDistance};
	ExpectNumbered(key, second, 15);
	EXPECT_EQ(key.attractionPath, 7);
	EXPECT_EQ(key.facingMode, 6u);
	EXPECT_EQ(key.wanderRadius, 31.0f);
	EXPECT_EQ(key.wanderInterval, 40u);

	// Version 1.0 stops before the wander values; 1.02 is its version alone.
	MotionKey old;
	EXPECT_TRUE(ReadAll("0000803F 01000000 00000000" + Floats(1, 14) + "01000000" + Floats(15, 30) + "FFFFFFFF 00000000",
		[&](L_EffectFileReader& io)
		{ return old.Transfer(io); }));
	// The bytes hold no interval for this version, so 250 is the value a key has when the file
	// gives none.
	EXPECT_EQ(old.wanderInterval, 250u);
	MotionKey bare;
	// 1.02 is above 1.01 and still no field follows. A reader that took every version from 1.01 up
	// as having the full field list would want bytes that are not there.
	EXPECT_TRUE(ReadAll("5C8F823F", [&](L_EffectFileReader& io)
		{ return bare.Transfer(io); }));
	EXPECT_EQ(bare.version, 1.02f);
}

TEST(EffectLayout, EmissionKey)
{
	EngineStartup();
	EmissionKey key;
	// Flags are single bytes sharing a four-byte word: 00010000 gives emits 0 and blend 1, and the
	// last two bytes fill the word. The different values show a swap of the two.
	ASSERT_TRUE(ReadAll("0000803F 00010000 0000003F 00000000 C8000000" + Floats(1, 2) +
			"03000000 04000000 01010000" + Floats(3, 13) + "FEFFFFFF" + Floats(14, 17) +
			"02000000 05000000 06000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF",
		[&](L_EffectFileReader& io)
		{ return key.Transfer(io); }));
	EXPECT_EQ(key.emits, 0);
	EXPECT_EQ(key.blend, 1);
	EXPECT_EQ(key.time, 0.5f);
	EXPECT_EQ(key.randomChild, 0);
	EXPECT_EQ(key.interval, 200u);
	EXPECT_EQ(key.speed, 1.0f);
	EXPECT_EQ(key.speedRange, 2.0f);
	EXPECT_EQ(key.shape, 3u);
	EXPECT_EQ(key.directionMode, 4u);
	EXPECT_EQ(key.edgeOnly, 1);
	EXPECT_EQ(key.evenlySpaced, 1);
	float EmissionKey::*const sizes[] = {&EmissionKey::lineLength, &EmissionKey::radius, &EmissionKey::height};
	ExpectNumbered(key, sizes, 3);
	EXPECT_EQ(key.box.x, 6.0f);
	EXPECT_EQ(key.box.z, 8.0f);
	float EmissionKey::*const shapes[] = {&EmissionKey::coneSpread1, &EmissionKey::coneSpread2, &EmissionKey::ringRadius,
		&EmissionKey::discRadius, &EmissionKey::discHeight};
	ExpectNumbered(key, shapes, 9);
	// FEFFFFFF is -2 in a signed field, which sits between discHeight at 13.0 and spinRate at
	// 14.0.
	EXPECT_EQ(key.pathIndex, -2);
	EXPECT_EQ(key.spinRate, 14.0f);
	EXPECT_EQ(key.spinAxis.x, 15.0f);
	EXPECT_EQ(key.spinAxis.z, 17.0f);
	EXPECT_EQ(key.childCount, 2u);
	EXPECT_EQ(key.children[0], 5);
	EXPECT_EQ(key.children[1], 6);
	// All eight child slots are in the file whatever childCount says. Here two are used and the
	// other six hold -1, so reading only childCount entries would leave 24 bytes over.
	EXPECT_EQ(key.children[7], -1);
}

TEST(EffectLayout, SpriteProjectileTrailLightAndPathKeys)
{
	EngineStartup();
	// The UV block that ends the sprite and projectile fixtures, twelve bytes long. Its last four
	// are the float 4.0, checked below as uv.version.
	const std::string uvad4 = "514D5244 55564144 00008040";
	SpriteKey sprite;
	ASSERT_TRUE(ReadAll("0000803F 00000000 0000403F 00000000 09000000" + Floats(1, 6) + "33221180 01010000" + uvad4,
		[&](L_EffectFileReader& io)
		{ return sprite.Transfer(io); }));
	EXPECT_EQ(sprite.keyByte, 0);
	EXPECT_EQ(sprite.time, 0.75f);
	EXPECT_EQ(sprite.modelIndex, 9u);
	EXPECT_EQ(sprite.size.x, 1.0f);
	EXPECT_EQ(sprite.size.z, 3.0f);
	EXPECT_EQ(sprite.sizeRange.x, 4.0f);
	EXPECT_EQ(sprite.sizeRange.z, 6.0f);
	// The colour is a little-endian integer, so the bytes 33 22 11 80 read as 0x80112233.
	EXPECT_EQ(sprite.color, 0x80112233u);
	EXPECT_EQ(sprite.useInstanceColor, 1);
	EXPECT_EQ(sprite.blendMode, 1);
	EXPECT_EQ(sprite.uv.version, 4.0f);
	// A mesh key has no UV animation after it.
	SpriteKey mesh;
	// The fixture ends right after the flag word, so a reader that expected a UV block for each
	// key would fail here.
	EXPECT_TRUE(ReadAll("0000803F 01010000 00000000 01000000 0C000000" + Floats(1, 6) + "FFFFFFFF 00000000",
		[&](L_EffectFileReader& io)
		{ return mesh.Transfer(io); }));
	EXPECT_EQ(mesh.modelIndex, 12u);

	ProjectileKey projectile;
	// Three trails are counted, but as with the children of an emission key all eight slots are
	// stored, the spare ones as -1. The UV block comes after the last slot.
	ASSERT_TRUE(ReadAll("00002040 00000000 0000003F 00000000 32000000" + Floats(1, 2) +
			"03000000 04000000 05000000 06000000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF" + uvad4,
		[&](L_EffectFileReader& io)
		{ return projectile.Transfer(io); }));
	EXPECT_EQ(projectile.version, 2.5f);
	EXPECT_EQ(projectile.blend, 0);
	EXPECT_EQ(projectile.time, 0.5f);
	EXPECT_EQ(projectile.randomTrail, 0);
	EXPECT_EQ(projectile.trailInterval, 50u);
	EXPECT_EQ(projectile.trailSpeed, 1.0f);
	EXPECT_EQ(projectile.trailSpeedRange, 2.0f);
	EXPECT_EQ(projectile.trailCount, 3u);
	EXPECT_EQ(projectile.trails[2], 6);
	EXPECT_EQ(projectile.trails[3], -1);

	TrailKey trail;
	// The flag bytes 01 and 02 differ, which pins useInstanceColor before blendMode. The sprite
	// fixture has 1 in both and cannot show that order.
	ASSERT_TRUE(ReadAll("0000003F 00000000 0000803E" + Floats(1, 2) + "44332211 01020000",
		[&](L_EffectFileReader& io)
		{ return trail.Transfer(io); }));
	EXPECT_EQ(trail.version, 0.5f);
	EXPECT_EQ(trail.time, 0.25f);
	EXPECT_EQ(trail.width, 1.0f);
	EXPECT_EQ(trail.widthRange, 2.0f);
	EXPECT_EQ(trail.color, 0x11223344u);
	EXPECT_EQ(trail.useInstanceColor, 1);
	EXPECT_EQ(trail.blendMode, 2);

	LightKey light;
	ASSERT_TRUE(ReadAll("0000803F 00000000 0000803E" + Floats(1, 17),
		[&](L_EffectFileReader& io)
		{ return light.Transfer(io); }));
	EXPECT_EQ(light.on, 0);
	EXPECT_EQ(light.time, 0.25f);
	EXPECT_EQ(light.intensity, 1.0f);
	EXPECT_EQ(light.color1.x, 2.0f);
	EXPECT_EQ(light.color2.y, 6.0f);
	EXPECT_EQ(light.color3.z, 10.0f);
	// Each colour takes three floats from the file and w is not among them. Reading four would
	// shift all that follows, and range would no longer be 11.0.
	EXPECT_EQ(light.color3.w, 0.0f);
	float LightKey::*const rest[] = {&LightKey::range, &LightKey::constantAttenuation, &LightKey::linearAttenuation,
		&LightKey::quadraticAttenuation, &LightKey::spotInner, &LightKey::spotOuter,
		&LightKey::spotFalloff};
	ExpectNumbered(light, rest, 11);

	PathKey path;
	ASSERT_TRUE(ReadAll("0000803F 00000000 0000003F" + Floats(1, 7),
		[&](L_EffectFileReader& io)
		{ return path.Transfer(io); }));
	EXPECT_EQ(path.blend, 0);
	EXPECT_EQ(path.position.y, 2.0f);
	// The quaternion is stored with w first: w, x, y, z are 4.0 to 7.0, straight after the three
	// floats of the position.
	EXPECT_EQ(path.rotation.w, 4.0f);
	EXPECT_EQ(path.rotation.z, 7.0f);
}

TEST(EffectLayout, ParticleMotionAndEmitterBlocks)
{
	EngineStartup();
	std::string targets;
	// Builds sixteen little-endian integers, 0 to 15, so each reaction target holds its own index
	// and a shifted slot shows in the loop below.
	for (int i = 0; i < 16; ++i)
		targets += "0" + std::string(1, "0123456789ABCDEF"[i]) + "000000 ";
	L_TrailRecord trail;
	// One call reads both the particle fields and the motion block, which starts with its own
	// version after the sixteen targets. The final zero word is the key count, so no motion keys
	// follow.
	ASSERT_TRUE(ReadAll("0000803F" + Name('P') + "84030000 0A000000 02000000 01010000" + targets +
			"0000803F 01000000 02000000 03000000 04000000" + Floats(1, 6) + "07000000 01000000 00000000",
		[&](L_EffectFileReader& io)
		{ return trail.TransferParticleBlocks(io); }));
	EXPECT_EQ(std::string(trail.name.GetNarrow()), "P");
	EXPECT_EQ(trail.life, 900u);
	EXPECT_EQ(trail.lifeRange, 10u);
	EXPECT_EQ(trail.reactionAction, 2u);
	EXPECT_EQ(trail.resetVelocity, 1);
	EXPECT_EQ(trail.resetOrientation, 1);
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(trail.reactionTargets[i], i);
	const MotionBlock& motion = trail.motion;
	EXPECT_EQ(motion.attachMode, 1u);
	EXPECT_EQ(motion.offsetMode, 2u);
	EXPECT_EQ(motion.attractionMode, 3u);
	EXPECT_EQ(motion.groundMode, 4u);
	float MotionBlock::*const angles[] = {&MotionBlock::startHeading, &MotionBlock::startHeadingRange,
		&MotionBlock::startPitch, &MotionBlock::startPitchRange,
		&MotionBlock::restitution, &MotionBlock::groundFriction};
	ExpectNumbered(motion, angles, 1);
	EXPECT_EQ(motion.maximumBounces, 7u);
	EXPECT_EQ(motion.randomSpin, 1);
	EXPECT_EQ(motion.inheritVelocity, 0);
	EXPECT_EQ(motion.keys.GetCount(), 0u);

	L_SubEmitterRecord emitter;
	// The last word has no check of its own, yet ReadAll returns true only if the transfer
	// consumes it too.
	ASSERT_TRUE(ReadAll("0000803F" + Name('E') + "02000000 03000000 F4010000 07000000 1E000000 01000000 00000000",
		[&](L_EffectFileReader& io)
		{ return emitter.TransferEmitterBlock(io); }));
	EXPECT_EQ(std::string(emitter.name.GetNarrow()), "E");
	EXPECT_EQ(emitter.childKind, 2u);
	EXPECT_EQ(emitter.emissionMode, 3u);
	EXPECT_EQ(emitter.life, 500u);
	EXPECT_EQ(emitter.lifeRange, 7u);
	EXPECT_EQ(emitter.maximumChildren, 30u);
	EXPECT_EQ(emitter.spinComposition, 1);
}
