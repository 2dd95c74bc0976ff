/*
 * Checks L_HermiteSpline from its keys to its saved bytes. Keys are added or inserted,
 * ComputeTangents derives tangents and, when asked, arc length tables, and the spline is then
 * evaluated by parameter, by distance or by a fraction of the whole. Changes to a key's tension
 * and the like take effect through the next ComputeTangents, so the tests call it after setting
 * them. Saved files are compared byte by byte, then damaged or cut to see what Load refuses and
 * what it leaves in the spline.
 */
#include "L_HermiteSpline.h"
#include "MathTestSupport.h"
#include "MemoryFileSupport.h"

#include <cmath>

namespace
{
// Leaves w out, which the first test checks by itself. A tolerance of 0 asks for equal values.
void ExpectVectorNear(const L_Vector& v, float x, float y, float z, float tolerance)
{
	EXPECT_NEAR(v.x, x, tolerance);
	EXPECT_NEAR(v.y, y, tolerance);
	EXPECT_NEAR(v.z, z, tolerance);
}

// The simplest curve with a known answer: the tangents equal the distance between the keys, so x
// is 10 times the parameter.
L_HermiteSpline TwoKeyLine()
{
	L_HermiteSpline spline;
	spline.AddKey(L_Vector(0, 0, 0));
	spline.AddKey(L_Vector(10, 0, 0));
	spline.ComputeTangents(false);
	return spline;
}

// A winding Kochanek-Bartels curve with tables.
L_HermiteSpline Winding(int keys)
{
	L_HermiteSpline spline;
	spline.SetTangentMode(L_HermiteSpline::KochanekBartels);
	spline.SetArcLength(true);
	// Differs from the 1000 that a fresh spline has, so the load tests can tell a duration read
	// from the file from one that was reset.
	spline.SetDuration(4000);
	for (int i = 0; i < keys; ++i)
	{
		spline.AddKey(L_Vector(float(i) * 3.0f, std::sin(float(i)) * 4.0f, float(i % 3)));
		L_SplineKey* key = spline.FindKey(i);
		// Tension runs through 0, 0.1, 0.2 and 0.3, so neighbouring keys differ. These must be set
		// before ComputeTangents, which turns them into tangents.
		key->tension = 0.1f * float(i % 4);
		key->continuity = -0.2f;
		key->bias = 0.3f;
	}
	spline.ComputeTangents(true);
	return spline;
}

Bytes Saved(const L_HermiteSpline& spline)
{
	return WriteToBytes([&](L_File& file)
		{ return spline.Save(file); });
}

// Two keys on the x axis, plain tangents (10, 0, 0), no tables; written out by hand.
const char* const TwoKeyFixture =
	"65000000 00000000 E8030000 00000000 00 00 02000000"
	// key 0: index, arc length, position, tangent, incoming, outgoing, tension, continuity, bias
	"00000000 00000000 00000000 00000000 00000000 0000803F 00002041 00000000 00000000 0000803F"
	"00000000 00000000 00000000 0000803F 00000000 00000000 00000000 0000803F 00000000 00000000 00000000"
	// key 1
	"01000000 00000000 00002041 00000000 00000000 0000803F 00002041 00000000 00000000 0000803F"
	"00000000 00000000 00000000 0000803F 00000000 00000000 00000000 0000803F 00000000 00000000 00000000";
}

using HermiteSpline = EngineMathTest;

TEST_F(HermiteSpline, PlainTangentsAndEvaluation)
{
	const L_HermiteSpline spline = TwoKeyLine();
	ExpectVectorNear(spline.FindKey(0)->tangent, 10, 0, 0, 0);
	ExpectVectorNear(spline.FindKey(1)->tangent, 10, 0, 0, 0);
	struct Case
	{
		// Parameters outside 0 to 1 give the nearer end, and NaN gives the first key instead of
		// spreading into the point.
		float u, x;
	} cases[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {0.25f, 2.5f}, {1.0f, 10.0f}, {7.0f, 10.0f}, {-3.0f, 0.0f}, {NAN, 0.0f}};
	for (const Case& c : cases)
	{
		// The 7 in w is a marker: Evaluate must write x, y and z and leave it alone.
		L_Vector point(0, 0, 0, 7);
		ASSERT_TRUE(spline.Evaluate(point, c.u));
		ExpectVectorNear(point, c.x, 0, 0, 1e-5f);
		EXPECT_EQ(point.w, 7.0f);
	}

	L_HermiteSpline eased = TwoKeyLine();
	eased.FindKey(0)->tension = 1.0f;
	eased.FindKey(1)->tension = 1.0f;
	eased.ComputeTangents(false);
	EXPECT_TRUE(eased.FindKey(0)->tangent.IsZero());
	L_Vector point;
	// With both tangents zero the end key's weight is 3u² - 2u³: 0.1875 - 0.03125 = 0.15625 at a
	// quarter, so x is 1.5625 where the plain line gives 2.5.
	eased.Evaluate(point, 0.25f);
	EXPECT_NEAR(point.x, 1.5625f, 1e-5f); // h2(0.25) times 10: slow out of the key
}

TEST_F(HermiteSpline, KeysStayNumberedThroughInsertAndRemove)
{
	L_HermiteSpline spline;
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(spline.AddKey(L_Vector(float(i), 0, 0)), i);
	// The key goes in before the old key 1, and the keys from there on each move up by one number.
	EXPECT_EQ(spline.InsertKey(L_Vector(0.5f, 9, 0), 1), 1);
	const float expectedX[] = {0.0f, 0.5f, 1.0f, 2.0f};
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(spline.FindKey(i)->position.x, expectedX[i]);
	// The list itself is kept in index order: the file lists the keys 0, 1, 2, 3.
	const Bytes saved = Saved(spline);
	// Without tables the keys start at byte 22: 16 of header, 2 flag bytes and 4 of key count. A
	// key takes 21 fields of 4 bytes, 84 in all, and its index comes first, low byte leading.
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(saved[22 + i * 84], i);
	EXPECT_EQ(spline.InsertKey(L_Vector(3, 0, 0), 4), 4); // at the count: appended
	// An index beyond the count is brought down to it: with five keys, 17 becomes 5 and the key is
	// appended.
	EXPECT_EQ(spline.InsertKey(L_Vector(4, 0, 0), 17), 5);
	EXPECT_FALSE(spline.RemoveKey(9));
	EXPECT_EQ(spline.GetKeyCount(), 6u);
	// Removing key 1 closes the gap: the keys after it move down by one, so the last of the five
	// left is number 4.
	EXPECT_TRUE(spline.RemoveKey(1));
	EXPECT_EQ(spline.FindKey(1)->position.x, 1.0f);
	EXPECT_EQ(spline.FindKey(4)->position.x, 4.0f);
	EXPECT_EQ(spline.FindKey(5), nullptr);
}

TEST_F(HermiteSpline, ArcLengthTablesGiveAMonotonicEvenSpeed)
{
	L_HermiteSpline line = TwoKeyLine();
	line.SetArcLength(true);
	line.ComputeTangents(true);
	ASSERT_TRUE(line.HasArcLengthTables());
	EXPECT_LT(line.GetTotalLength(), 10.0f); // the last 0.0001 step is not counted
	EXPECT_GT(line.GetTotalLength(), 9.99f);
	// The measured length falls a little short of the curve's, yet asking for all of it must still
	// reach the end of the curve.
	EXPECT_FLOAT_EQ(line.ParameterAtDistance(line.GetTotalLength()), 1.0f);
	EXPECT_EQ(line.ParameterAtDistance(-5.0f), 0.0f);

	const L_HermiteSpline winding = Winding(6);
	float previous = -1.0f;
	for (float f = 0.0f; f <= 1.0f; f += 0.001f)
	{
		const float u = winding.ParameterAtFraction(f);
		EXPECT_GE(u, previous) << f;
		previous = u;
	}
	// Six keys make five segments, and the parameter counts segments, so it ends at 5.
	EXPECT_NEAR(previous, 5.0f, 1e-3f);
	// Equal steps of distance give equal steps along the curve.
	L_Vector a, b, c;
	ASSERT_TRUE(winding.EvaluateNormalized(0.30f, a));
	ASSERT_TRUE(winding.EvaluateNormalized(0.31f, b));
	ASSERT_TRUE(winding.EvaluateNormalized(0.32f, c));
	// The step should be a hundredth of the length, and the allowance is 5 % of that step, because
	// straight distances are compared with lengths along a curve.
	EXPECT_NEAR(a.Distance(b), b.Distance(c), 0.01f * winding.GetTotalLength() * 0.05f);
	EXPECT_NEAR(a.Distance(b), 0.01f * winding.GetTotalLength(), 0.01f * winding.GetTotalLength() * 0.05f);
}

// The tables are built with each segment's keys found once; they must equal the tables built
// from the public evaluation, which looks the keys up for every sample.
TEST_F(HermiteSpline, TablesEqualThoseOfKeyLookupPerSample)
{
	L_HermiteSpline spline = Winding(7);
	float length = 0.0f;
	for (int s = 0; s < 6; ++s)
	{
		// Lengths run on from segment to segment: a key holds the sum of all the segments before
		// it.
		EXPECT_EQ(spline.FindKey(s)->arcLength, length);
		// Restarting at the key leaves out the piece from the last sample, at 0.9999, to this key,
		// just as the tables do.
		L_Vector previous = spline.FindKey(s)->position;
		const float* table = spline.GetArcLengthTable(s);
		ASSERT_NE(table, nullptr);
		for (int j = 0; j < 100; ++j)
		{
			for (int k = 0; k < 100; ++k)
			{
				L_Vector point;
				// The comparisons are exact, so the parameter has to be summed in this grouping;
				// another order of the additions could round differently.
				spline.Evaluate(point, float(s) + (float(j) * 0.01f + float(k) * 0.0001f));
				length += previous.Distance(point);
				previous = point;
			}
			// Entry j is the length after its hundred samples, so entry 0 already reaches
			// parameter 0.0099 and not 0.
			ASSERT_EQ(table[j], length) << s << " " << j;
		}
	}
	EXPECT_EQ(spline.GetTotalLength(), length);
	EXPECT_EQ(spline.FindKey(6)->arcLength, length);
	// Seven keys make six segments, numbered 0 to 5, so the last key has no table.
	EXPECT_EQ(spline.GetArcLengthTable(6), nullptr);
}

TEST_F(HermiteSpline, NormalizedEvaluationWithoutTables)
{
	L_HermiteSpline spline;
	spline.AddKey(L_Vector(1, 2, 3));
	L_Vector point(5, 5, 5);
	// One key makes no curve. Both calls report false and leave the point as it was.
	EXPECT_FALSE(spline.EvaluateNormalized(0.5f, point));
	EXPECT_FALSE(spline.Evaluate(point, 0.0f));
	EXPECT_TRUE(point == L_Vector(5, 5, 5));
	spline.AddKey(L_Vector(11, 2, 3));
	spline.AddKey(L_Vector(21, 2, 3));
	spline.ComputeTangents(false);
	// Half of two segments is parameter 1, which is the middle key at x = 11.
	ASSERT_TRUE(spline.EvaluateNormalized(0.5f, point));
	ExpectVectorNear(point, 11, 2, 3, 1e-5f);
	ASSERT_TRUE(spline.EvaluateNormalized(1.0f, point));
	ExpectVectorNear(point, 21, 2, 3, 1e-5f);
	spline.SetArcLength(true); // asked for even speed but no tables yet
	// Asking for even speed without tables fails instead of falling back to the uneven parameter;
	// ComputeTangents(true) has to come first.
	EXPECT_FALSE(spline.EvaluateNormalized(0.5f, point));
}

TEST_F(HermiteSpline, CopyBringsTablesOnlyWithTheFlag)
{
	const L_HermiteSpline source = Winding(4);
	L_HermiteSpline copy;
	copy = source;
	EXPECT_EQ(Saved(copy), Saved(source));
	L_HermiteSpline plain = source;
	plain.SetArcLength(false);
	L_HermiteSpline copyOfPlain;
	copyOfPlain = plain;
	EXPECT_FALSE(copyOfPlain.HasArcLengthTables());
	// The total length is copied even when the tables are not.
	EXPECT_EQ(copyOfPlain.GetTotalLength(), source.GetTotalLength());
}

TEST_F(HermiteSpline, SaveMatchesTheHandWrittenFixtureAndLoadsIt)
{
	L_HermiteSpline line = TwoKeyLine();
	EXPECT_EQ(Saved(line), FromHex(TwoKeyFixture));

	const Bytes fixture = FromHex(TwoKeyFixture);
	L_File file;
	// Loading the hand-written bytes, not the spline's own output, would catch a mistake that Save
	// and Load share.
	OpenBytes(file, fixture);
	L_HermiteSpline loaded;
	ASSERT_TRUE(loaded.Load(file));
	EXPECT_EQ(loaded.GetKeyCount(), 2u);
	EXPECT_EQ(loaded.GetDuration(), 1000u);
	L_Vector point;
	ASSERT_TRUE(loaded.Evaluate(point, 0.5f));
	ExpectVectorNear(point, 5, 0, 0, 1e-5f);
}

TEST_F(HermiteSpline, SaveLoadSaveIsByteIdenticalWithAndWithoutTables)
{
	L_HermiteSpline withTables = Winding(5);
	L_HermiteSpline withoutTables = Winding(5);
	withoutTables.SetArcLength(false);
	// Clearing the flag and freeing the tables are separate steps, and both are needed for a
	// spline that saves without tables.
	withoutTables.FreeArcLengthTables();
	for (const L_HermiteSpline* spline : {&withTables, &withoutTables})
	{
		const Bytes first = Saved(*spline);
		L_File file;
		OpenBytes(file, first);
		L_HermiteSpline loaded;
		ASSERT_TRUE(loaded.Load(file));
		EXPECT_EQ(Saved(loaded), first);
		EXPECT_EQ(loaded.HasArcLengthTables(), spline->HasArcLengthTables());
		EXPECT_EQ(loaded.ParameterAtFraction(0.4f), spline->ParameterAtFraction(0.4f));
	}
	// Four segments of 100 samples take 1600 bytes and five keys 420. With 16 of header, 2 flag
	// bytes, 8 for segment and sample counts and 4 for the key count that is 2050.
	EXPECT_EQ(Saved(withTables).size(), 4u * 4 + 2 + 8 + 4 * 4 * 100 + 4 + 5 * 84);
}

TEST_F(HermiteSpline, BadFilesFailWithoutEndingTheProgram)
{
	const Bytes good = Saved(Winding(3));
	struct Case
	{
		// Offsets for three keys with tables: segment count at 18, samples per segment at 22,
		// tables from 26, key count at 826, first key at 830 and second key at 914.
		const char* name;
		size_t offset;
		uint32_t value;
	} cases[] = {
		{"an older version", 0, 100},
		{"a newer version", 0, 102},
		{"a short table", 22, 99}, // samples per segment
		{"tables for other keys", 18, 5}, // segment count
		{"no segments", 18, 0},
		{"more keys than bytes", 22 + 4 + 800, 0x40000000},
		{"a gap in the numbering", 22 + 4 + 800 + 4 + 84, 2},
		{"a repeated index", 22 + 4 + 800 + 4 + 84, 0},
		{"a negative index", 22 + 4 + 800 + 4, 0xFFFFFFFF}};
	for (const Case& c : cases)
	{
		Bytes bad = good;
		// Overwrites one 32-bit field, low byte first, and leaves every other byte good, so the
		// refusal must come from that field.
		for (int i = 0; i < 4; ++i)
			bad[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
		L_File file;
		OpenBytes(file, bad);
		// Starts with keys and tables of its own, so the checks below show that a failed load
		// clears what was there before.
		L_HermiteSpline loaded = Winding(2);
		EXPECT_FALSE(loaded.Load(file)) << c.name;
		EXPECT_EQ(loaded.GetKeyCount(), 0u) << c.name;
		EXPECT_FALSE(loaded.HasArcLengthTables()) << c.name;
		EXPECT_EQ(loaded.GetDuration(), 1000u) << c.name;
		L_Vector point;
		EXPECT_FALSE(loaded.Evaluate(point, 0.5f));
		loaded.ComputeTangents(true);
	}
	// Cut short anywhere: false, and whatever was read is safe to use.
	for (size_t length = 0; length < good.size(); ++length)
	{
		const Bytes cut(good.begin(), good.begin() + long(length));
		L_File file;
		OpenBytes(file, cut);
		L_HermiteSpline loaded;
		ASSERT_FALSE(loaded.Load(file)) << length;
		L_Vector point;
		// Results are ignored on purpose: how much was loaded depends on the cut, and these calls
		// just have to return whatever it was.
		loaded.Evaluate(point, 0.7f);
		loaded.EvaluateNormalized(0.7f, point);
		loaded.ParameterAtFraction(0.5f);
		L_HermiteSpline copy;
		copy = loaded;
	}
}

TEST_F(HermiteSpline, AFileCutInsideItsKeysKeepsTheWholeKeysBeforeTheCut)
{
	L_HermiteSpline plain = Winding(3);
	plain.SetArcLength(false);
	plain.FreeArcLengthTables();
	const Bytes good = Saved(plain);
	const size_t keysAt = 4 * 4 + 2 + 4;
	ASSERT_EQ(good.size(), keysAt + 3 * 84);
	// Keeps 22 + 168 + 40 = 230 of the 274 bytes: two whole keys and part of the third.
	Bytes cutInThird(good.begin(), good.begin() + long(keysAt + 2 * 84 + 40));
	Bytes hugeCount = good; // every key there, but a count no file could hold
	// The key count fills the 4 bytes just before the first key. All three keys follow it, so
	// reading stops at the end of the file with three whole keys.
	for (int i = 0; i < 4; ++i)
		hugeCount[keysAt - 4 + size_t(i)] = 0xFF;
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
		L_HermiteSpline loaded;
		EXPECT_FALSE(loaded.Load(file)) << c.name;
		ASSERT_EQ(loaded.GetKeyCount(), c.keys) << c.name;
		EXPECT_EQ(loaded.GetDuration(), 4000u) << c.name;
		L_Vector point, expected;
		// Parameter 0.5 lies between keys 0 and 1, which both cases keep with their saved
		// tangents, so the point must equal the undamaged spline's exactly.
		ASSERT_TRUE(loaded.Evaluate(point, 0.5f)) << c.name;
		plain.Evaluate(expected, 0.5f);
		EXPECT_EQ(point.x, expected.x) << c.name;
		EXPECT_EQ(point.y, expected.y) << c.name;
	}
}
