/*
 * Checks a track of rotation keys from three sides: evaluation between keys, the tangents it
 * depends on, and its saved bytes. Paths are built by adding keys, adjusting them in place and
 * then computing tangents, an order the helpers and most tests follow before they evaluate. The
 * file tests save a path to memory, damage or cut the bytes, and load them into another path. All
 * of them run with the engine started, because building a rotation from an angle uses its sine
 * table.
 */
#include "L_KeyframePath.h"
#include "MathTestSupport.h"
#include "MemoryFileSupport.h"

#include <cmath>

namespace
{
L_Quaternion AboutZ(float radians)
{
	L_Quaternion q;
	L_Quaternion::FromAxisAngle(EngineAxisZ, q, radians);
	return q;
}

// The angle about z of a rotation that turns only about z.
float AngleAboutZ(const L_Quaternion& q)
{
	// Turns the x axis and measures where it lands, so the answer lies between -pi and pi. The z
	// check fails if the rotation tilts the axis out of the plane, where the angle would mean
	// nothing.
	L_Vector x = EngineAxisX;
	L_Quaternion::Rotate(q, x);
	EXPECT_NEAR(x.z, 0.0f, 1e-4f);
	return std::atan2(x.y, x.x);
}

Bytes Saved(const L_KeyframePath& path)
{
	return WriteToBytes([&](L_File& file)
		{ return path.Save(file); });
}

L_KeyframePath Turning(int keys, uint32_t mode)
{
	// Each key gets its own axis, angle and tension, so a field that is lost or swapped between
	// keys changes the bytes. Tangents come last, once all keys are final.
	L_KeyframePath path;
	path.SetType(mode);
	path.SetDuration(2500);
	for (int i = 0; i < keys; ++i)
	{
		L_Quaternion q;
		L_Quaternion::FromAxisAngle(L_Vector(1, float(i), 2), q, 0.4f + 0.3f * float(i));
		path.AddKey(q);
		path.FindKey(i)->tension = 0.1f * float(i);
		path.FindKey(i)->bias = -0.2f;
	}
	path.ComputeTangents();
	return path;
}

// Mode 2, duration 500, two keys (the identity, then a half turn about z with tension 0.5),
// tangents not yet computed; written out by hand.
const char* const TwoKeyFixture =
	"65000000 02000000 F4010000 02000000"
	"00000000 0000803F 00000000 00000000 00000000" // id, rotation w x y z
	"00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
	"00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
	"00000000 00000000 00000000"
	"01000000 00000000 00000000 00000000 0000803F"
	"00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
	"00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
	"0000003F 00000000 00000000";
}

using KeyframePath = EngineMathTest;

TEST_F(KeyframePath, InterpolatesBetweenKeysAboutTheirAxis)
{
	L_KeyframePath path;
	path.AddKey(AboutZ(L_HalfPi));
	path.AddKey(AboutZ(L_Pi));
	path.ComputeTangents();
	for (uint32_t mode : {0u, 2u})
	{
		path.SetType(mode);
		L_Quaternion q;
		ASSERT_TRUE(path.Evaluate(0.0f, q));
		// q and -q are the same rotation, so only the size of the dot product counts.
		EXPECT_NEAR(std::fabs(q.Dot(AboutZ(L_HalfPi))), 1.0f, 1e-4f);
		ASSERT_TRUE(path.Evaluate(1.0f, q));
		EXPECT_NEAR(std::fabs(q.Dot(AboutZ(L_Pi))), 1.0f, 1e-4f);
		ASSERT_TRUE(path.Evaluate(0.5f, q));
		const float angle = AngleAboutZ(q);
		// An even turn would give 2.356 here; the bounds accept about 2.071 to 2.642, since a mode
		// need not pass exactly through the middle.
		EXPECT_GT(angle, L_HalfPi + 0.5f);
		EXPECT_LT(angle, L_Pi - 0.5f);
		// Even steps of u give steadily growing angles.
		float previous = L_HalfPi - 1e-3f;
		for (float u = 0.0f; u <= 1.0f; u += 0.05f)
		{
			path.Evaluate(u, q);
			// Near the half turn atan2 may give about -3.14 instead of 3.14; without fabs the
			// growing sequence would seem to drop.
			const float a = std::fabs(AngleAboutZ(q));
			EXPECT_GT(a, previous) << u;
			previous = a;
		}
	}
}

TEST_F(KeyframePath, OppositeSignKeysTakeTheShortWay)
{
	L_KeyframePath path;
	path.AddKey(AboutZ(1.2f));
	// Negated, this key has w = -cos(0.8), about -0.697, yet is still a turn of 1.6. Blended as it
	// stands it would lead the long way round instead of through 1.4.
	L_Quaternion far = AboutZ(1.6f);
	far.Negate();
	path.AddKey(far);
	path.ComputeTangents();
	EXPECT_GT(path.FindKey(1)->rotation.w, 0.0f); // aligned to the first key's hemisphere
	L_Quaternion q;
	path.Evaluate(0.5f, q);
	EXPECT_NEAR(AngleAboutZ(q), 1.4f, 0.02f);
}

// The identity has no half-angle direction of its own; it borrows its neighbour's axis, so the
// track from it stays a turn about that axis and nothing is divided by zero.
TEST_F(KeyframePath, IdentityKeysBorrowTheirNeighboursAxis)
{
	L_KeyframePath path;
	path.AddKey(L_Quaternion());
	L_Quaternion aboutX;
	L_Quaternion::FromAxisAngle(EngineAxisX, aboutX, 1.0f);
	path.AddKey(aboutX);
	path.AddKey(L_Quaternion());
	path.ComputeTangents();
	for (int i = 0; i < 3; ++i)
		for (float value : path.FindKey(i)->halfAngle)
			EXPECT_TRUE(std::isfinite(value)) << i;
	// Three keys span u from 0 to 2, one unit for each gap, so this walks from the identity to the
	// x turn and back.
	for (float u = 0.0f; u <= 2.0f; u += 0.1f)
	{
		L_Quaternion q;
		ASSERT_TRUE(path.Evaluate(u, q));
		EXPECT_TRUE(std::isfinite(q.w));
		EXPECT_NEAR(q.y, 0.0f, 1e-5f) << u;
		EXPECT_NEAR(q.z, 0.0f, 1e-5f) << u;
	}
	L_Quaternion start;
	path.Evaluate(0.0f, start);
	EXPECT_NEAR(start.w, 1.0f, 1e-5f);

	// With two identities neither neighbour has an axis to lend, and the track must still evaluate
	// to the identity.
	L_KeyframePath still;
	still.AddKey(L_Quaternion());
	still.AddKey(L_Quaternion());
	still.ComputeTangents();
	L_Quaternion q;
	ASSERT_TRUE(still.Evaluate(0.5f, q));
	EXPECT_NEAR(q.w, 1.0f, 1e-5f);
}

TEST_F(KeyframePath, NormalizedEvaluationNeedsTwoKeys)
{
	L_KeyframePath path;
	path.AddKey(AboutZ(0.3f));
	// A recognisable value: a refused evaluation must leave the caller's quaternion untouched.
	L_Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(path.EvaluateNormalized(0.5f, q));
	EXPECT_FALSE(path.Evaluate(0.5f, q));
	EXPECT_EQ(q.w, 0.5f);
	path.AddKey(AboutZ(0.5f));
	path.AddKey(AboutZ(0.9f));
	path.ComputeTangents();
	// With three keys the normalized 0.5 is u = 1, exactly the second key, hence the angle 0.5.
	ASSERT_TRUE(path.EvaluateNormalized(0.5f, q));
	EXPECT_NEAR(AngleAboutZ(q), 0.5f, 1e-3f);
}

TEST_F(KeyframePath, SaveMatchesTheHandWrittenFixtureAndRoundTrips)
{
	L_KeyframePath path;
	path.SetType(2);
	path.SetDuration(500);
	path.AddKey(L_Quaternion());
	path.AddKey(AboutZ(L_Pi));
	path.FindKey(1)->rotation = L_Quaternion(0, 0, 0, 1); // exactly, not through the sine table
	path.FindKey(1)->tension = 0.5f;
	EXPECT_EQ(Saved(path), FromHex(TwoKeyFixture));

	for (uint32_t mode : {0u, 2u})
	{
		const L_KeyframePath turning = Turning(5, mode);
		const Bytes first = Saved(turning);
		// A header of four 32-bit words, then 96 bytes for each key: 496 bytes for five keys.
		ASSERT_EQ(first.size(), 16u + 5 * 96);
		L_File file;
		OpenBytes(file, first);
		L_KeyframePath loaded;
		ASSERT_TRUE(loaded.Load(file));
		EXPECT_EQ(Saved(loaded), first);
		EXPECT_EQ(loaded.GetType(), mode);
		EXPECT_EQ(loaded.GetDuration(), 2500u);
		L_Quaternion a, b;
		// u = 2.3 lies between the third and fourth keys. The results must match exactly although
		// ComputeTangents is not called after Load, so the tangents have to come from the file.
		turning.Evaluate(2.3f, a);
		loaded.Evaluate(2.3f, b);
		EXPECT_EQ(a.w, b.w);
		EXPECT_EQ(a.z, b.z);
	}
}

TEST_F(KeyframePath, BadFilesFail)
{
	const Bytes good = Saved(Turning(3, 2));
	struct Case
	{
		const char* name;
		// Offsets count from the start of the file: 0 is the version, 16 the first key's id, and
		// 16 + 96 the second key's id, which should be 1.
		size_t offset;
		uint32_t value;
	} cases[] = {
		{"an older version", 0, 100},
		{"a gap in the ids", 16 + 96, 2},
		{"a negative id", 16, 0x80000000}};
	for (const Case& c : cases)
	{
		Bytes bad = good;
		// Overwrites one 32-bit word, lowest byte first, as the format stores it.
		for (int i = 0; i < 4; ++i)
			bad[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
		L_File file;
		OpenBytes(file, bad);
		// Loading into a path that already has keys, a type and a duration of 2500 shows that a
		// refused file resets it to the defaults.
		L_KeyframePath loaded = Turning(2, 2);
		EXPECT_FALSE(loaded.Load(file)) << c.name;
		EXPECT_EQ(loaded.GetKeyCount(), 0u) << c.name;
		EXPECT_EQ(loaded.GetType(), 0u) << c.name;
		EXPECT_EQ(loaded.GetDuration(), 1000u) << c.name;
	}
	// Tries every cut from 0 to 303 bytes. Whatever keys are left, evaluating and computing
	// tangents must still return; their results are not checked.
	for (size_t length = 0; length < good.size(); ++length)
	{
		const Bytes cut(good.begin(), good.begin() + long(length));
		L_File file;
		OpenBytes(file, cut);
		L_KeyframePath loaded;
		ASSERT_FALSE(loaded.Load(file)) << length;
		L_Quaternion q;
		loaded.Evaluate(0.5f, q);
		loaded.ComputeTangents();
	}
}

TEST_F(KeyframePath, AFileCutInsideItsKeysKeepsTheWholeKeysBeforeTheCut)
{
	const Bytes good = Saved(Turning(3, 2));
	ASSERT_EQ(good.size(), 16u + 3 * 96);
	// 258 bytes: the header, two whole keys and 50 of the third key's 96 bytes.
	Bytes cutInThird(good.begin(), good.begin() + 16 + 2 * 96 + 50);
	Bytes hugeCount = good; // every key there, but a count no file could hold
	for (int i = 0; i < 4; ++i)
		hugeCount[12 + size_t(i)] = 0xFF;
	const struct
	{
		const char* name;
		const Bytes* bytes;
		uint32_t keys;
	} cases[] = {{"cut inside the third key", &cutInThird, 2}, {"a key count of 0xFFFFFFFF", &hugeCount, 3}};
	for (const auto& c : cases)
	{
		L_File file;
		OpenBytes(file, *c.bytes);
		L_KeyframePath loaded;
		// Load reports failure but, unlike with a bad version or id, keeps the header values and
		// the keys it read whole.
		EXPECT_FALSE(loaded.Load(file)) << c.name;
		ASSERT_EQ(loaded.GetKeyCount(), c.keys) << c.name;
		EXPECT_EQ(loaded.GetType(), 2u) << c.name;
		EXPECT_EQ(loaded.GetDuration(), 2500u) << c.name;
		L_Quaternion q;
		EXPECT_TRUE(loaded.Evaluate(0.5f, q)) << c.name;
	}
}
