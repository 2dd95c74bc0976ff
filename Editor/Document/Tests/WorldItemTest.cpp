// The placed-item base: defaults, height handling, id order, the pick sphere and the rotation
// built from three angles; and the player slot record.
#include "CPlayerSettings.h"
#include "CWorldItem.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// EngineStartup runs before the body of each TEST_F below, so it is called many times in one
// process and has to bear that. The player slot test at the end is a plain TEST and gets no
// startup.
class WorldItemTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
};

L_Vector PositionOf(const CWorldItem& item)
{
	L_Vector position;
	item.GetPosition(position);
	return position;
}

TEST_F(WorldItemTest, NewItemHasTheDefaults)
{
	CWorldItem item;
	// The largest 32-bit number, so an item without an id compares above an item with any other
	// id.
	EXPECT_EQ(item.GetId(), 4294967295u);
	EXPECT_EQ(item.GetKind(), -1);
	EXPECT_EQ(item.GetTypeIndex(), -1);
	EXPECT_FALSE(item.IsVisible());
	EXPECT_FALSE(item.IsSelected());
	EXPECT_FALSE(item.IsHighlighted());
	EXPECT_FALSE(item.IsLocked());
	EXPECT_TRUE(item.IsPlacementValid());
	EXPECT_TRUE(item.IsAbsoluteHeight());
	EXPECT_EQ(item.GetHeightOffset(), 0.0f);
	// The string starts non-empty, so an empty result proves that GetName wrote to it.
	L_String name("x");
	item.GetName(name);
	EXPECT_TRUE(name.IsEmpty());

	L_Quaternion orientation;
	item.GetOrientation(orientation);
	// A new item is not at the identity rotation: w 0 with z 1 is a half turn about z.
	EXPECT_EQ(orientation.w, 0.0f);
	EXPECT_EQ(orientation.x, 0.0f);
	EXPECT_EQ(orientation.y, 0.0f);
	EXPECT_EQ(orientation.z, 1.0f);
	L_Vector scale;
	item.GetScale(scale);
	EXPECT_TRUE(scale.IsEqual({1.0f, 1.0f, 1.0f, 1.0f}));
	EXPECT_TRUE(PositionOf(item).IsEqual({0.0f, 0.0f, 0.0f, 1.0f}));

	// The base shows no model.
	EXPECT_FALSE(item.CreateModel(7, nullptr));
	// The refused CreateModel must leave nothing behind: no instance, and the model id still -1.
	EXPECT_EQ(item.GetModelInstance(), nullptr);
	EXPECT_EQ(item.GetModelId(), -1);
	EXPECT_EQ(item.GetVariant(), 1);
	EXPECT_EQ(item.GetVariantCount(), 1);
	EXPECT_EQ(item.GetWalkableSurface(), nullptr);

	// With absolute height the position is stored as given.
	item.SetPosition({3.0f, 4.0f, 5.0f, 1.0f});
	EXPECT_TRUE(PositionOf(item).IsEqual({3.0f, 4.0f, 5.0f, 1.0f}));
}

TEST_F(WorldItemTest, ResetKeepsTheOrientationAndTheFourthComponents)
{
	CWorldItem item;
	item.SetId(12);
	item.SetName("Gate");
	item.SetKind(2);
	item.SetTypeIndex(4);
	// The fourth components, 7 here and 5 in the scale, differ from the 1 of a new item, so the
	// checks after Reset can tell a kept value from a restored one.
	item.SetPosition({1.0f, 2.0f, 3.0f, 7.0f});
	item.SetScale({2.0f, 2.0f, 2.0f, 5.0f});
	item.SetOrientation({1.0f, 0.0f, 0.0f, 0.0f});
	item.SetAngles(10.0f, 20.0f, 30.0f);
	item.SetHeightOffset(4.0f);
	item.SetVisible(1);
	item.SetSelected(1);
	item.SetHighlighted(1);
	item.SetPlacementValid(0);
	item.SetLocked(1);

	item.Reset();
	EXPECT_EQ(item.GetId(), CWorldItem::NoId);
	L_String name;
	item.GetName(name);
	EXPECT_TRUE(name.IsEmpty());
	EXPECT_EQ(item.GetKind(), -1);
	EXPECT_EQ(item.GetTypeIndex(), -1);
	EXPECT_TRUE(PositionOf(item).IsEqual({0.0f, 0.0f, 0.0f, 7.0f}));
	L_Vector scale;
	item.GetScale(scale);
	EXPECT_TRUE(scale.IsEqual({1.0f, 1.0f, 1.0f, 5.0f}));
	L_Quaternion orientation;
	item.GetOrientation(orientation);
	// Still the w given above. Had Reset put back a new item's orientation, this would be 0.
	EXPECT_EQ(orientation.w, 1.0f);
	float x, y, z;
	item.GetAngles(x, y, z);
	EXPECT_EQ(x + y + z, 0.0f);
	EXPECT_EQ(item.GetHeightOffset(), 0.0f);
	// The offset of 4 had cleared this flag, so Reset has to set it again, not just zero the
	// offset.
	EXPECT_TRUE(item.IsAbsoluteHeight());
	EXPECT_TRUE(item.IsPlacementValid());
	EXPECT_FALSE(item.IsVisible() || item.IsSelected() || item.IsHighlighted() || item.IsLocked());
}

TEST_F(WorldItemTest, HeightOffsetKeepsTheGroundHeight)
{
	// One item through a sequence of steps: what z and the absolute flag are after each.
	struct Step
	{
		const char* what;
		bool setOffset; // else SetPosition at (0, 0, value)
		float value;
		float z;
		bool absolute;
	};
	// SetPosition stores ground plus offset, while SetHeightOffset moves z by the new offset minus
	// the old. From ground 7, offset 2 gives 7 + 2 = 9; giving ground 7 again must store 9, not
	// 11. At the end, ground 6 with the offset going from 0 to -1.5 gives 4.5.
	const Step steps[] = {
		{"placed on the ground at 7", false, 7.0f, 7.0f, true},
		{"offset 2 from 0 raises by 2", true, 2.0f, 9.0f, false},
		{"the ground height again gives ground + 2", false, 7.0f, 9.0f, false},
		{"the same offset changes nothing", true, 2.0f, 9.0f, false},
		{"ground 3 gives 5", false, 3.0f, 5.0f, false},
		{"offset 0 lowers by 2 and leaves the flag clear", true, 0.0f, 3.0f, false},
		{"with offset 0 the ground height is stored", false, 6.0f, 6.0f, false},
		{"a negative offset lowers", true, -1.5f, 4.5f, false},
	};
	// Declared outside the loop because each step starts from the z, offset and flag the previous
	// one left; reordering the steps changes the expected values.
	CWorldItem item;
	for (const Step& step : steps)
	{
		if (step.setOffset)
			item.SetHeightOffset(step.value);
		else
			item.SetPosition({0.0f, 0.0f, step.value, 1.0f});
		// Exact comparison works because every height here is a multiple of one half, which a
		// float holds without rounding.
		EXPECT_EQ(PositionOf(item).z, step.z) << step.what;
		EXPECT_EQ(item.IsAbsoluteHeight(), step.absolute) << step.what;
	}

	// A zero offset on an item of absolute height leaves it absolute.
	CWorldItem absolute;
	absolute.SetHeightOffset(0.0f);
	EXPECT_TRUE(absolute.IsAbsoluteHeight());
	// Translate moves x, y and z and keeps w.
	absolute.SetPosition({1.0f, 1.0f, 1.0f, 1.0f});
	absolute.Translate({1.0f, 2.0f, 3.0f, 9.0f});
	EXPECT_TRUE(PositionOf(absolute).IsEqual({2.0f, 3.0f, 4.0f, 1.0f}));
}

TEST_F(WorldItemTest, IdComparisonsAreUnsigned)
{
	struct Case
	{
		uint32_t a, b;
		bool equals, less, greater;
	};
	// A signed comparison would turn round the first, third and last rows: 4294967295 would read
	// as -1 and fall below 0, for example.
	const Case cases[] = {
		{4294967295u, 0u, false, false, true},
		{4294967295u, 2147483648u, false, false, true}, // negative as a signed number
		{2147483648u, 2147483647u, false, false, true},
		{4294967295u, 4294967295u, true, false, false},
		{3u, 5u, false, true, false},
		{0u, 4294967294u, false, true, false},
	};
	for (const Case& c : cases)
	{
		CWorldItem a, b;
		a.SetId(c.a);
		b.SetId(c.b);
		SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
		EXPECT_EQ(a.IdEquals(b), c.equals);
		EXPECT_EQ(a.IdDiffers(b), !c.equals);
		EXPECT_EQ(a.IdLess(b), c.less);
		EXPECT_EQ(a.IdGreater(b), c.greater);
		// Not above and not below both include equality, so they are the plain negations of
		// greater and less.
		EXPECT_EQ(a.IdNotAbove(b), !c.greater);
		EXPECT_EQ(a.IdNotBelow(b), !c.less);
	}
}

TEST_F(WorldItemTest, HitTestUsesASphereOfRadiusOne)
{
	CWorldItem item;
	const L_Vector position(10.0f, 20.0f, 5.0f);
	item.SetPosition(position);
	// Makes the diagonal direction unit length: 0.5 + 0.5 = 1.
	const float diagonal = std::sqrt(0.5f);
	struct Case
	{
		const char* what;
		L_Vector origin, direction;
		bool hit;
	};
	// The sideways distances 0.99 and 1.01 bracket the radius. The diagonal rays start 50 short of
	// the item in both x and y, so they pass exactly over or under its centre and only the height
	// difference counts, 5.99 - 5 = 0.99 for the hit.
	const Case cases[] = {
		{"along y, 0.99 to the side", {10.99f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, true},
		{"along y, 1.01 to the side", {11.01f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, false},
		{"diagonal, 0.99 above", {-40.0f, -30.0f, 5.99f}, {diagonal, diagonal, 0.0f}, true},
		{"diagonal, 1.01 above", {-40.0f, -30.0f, 6.01f}, {diagonal, diagonal, 0.0f}, false},
		{"straight down through it", {10.0f, 20.0f, 100.0f}, {0.0f, 0.0f, -1.0f}, true},
	};
	for (const Case& c : cases)
		EXPECT_EQ(item.HitTest(c.origin, c.direction), c.hit) << c.what;
}

// The rotation matrix (column vectors) about one axis.
using Matrix3 = double[3][3];

// Starts from the identity and fills in the two axes that follow the given one cyclically. For
// axis 1 these are 2 and 0, so the sine lands at [0][2] and its negative at [2][0], which keeps
// the turn right-handed for y too.
void AxisMatrix(int axis, double degrees, Matrix3& m)
{
	const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
	const int i = (axis + 1) % 3, j = (axis + 2) % 3;
	for (int r = 0; r < 3; ++r)
		for (int k = 0; k < 3; ++k)
			m[r][k] = r == k ? 1.0 : 0.0;
	m[i][i] = c;
	m[i][j] = -s;
	m[j][i] = s;
	m[j][j] = c;
}

// The result is written while a and b are still being read, so out must be a different array from
// both.
void Multiply(const Matrix3& a, const Matrix3& b, Matrix3& out)
{
	for (int r = 0; r < 3; ++r)
		for (int k = 0; k < 3; ++k)
			out[r][k] = a[r][0] * b[0][k] + a[r][1] * b[1][k] + a[r][2] * b[2][k];
}

// Shared by the two rotation tests. The triples with 90 in the middle are the poles, where the x
// and z turns act about the same line and many triples give one rotation.
const float AngleTriples[][3] = {
	{0.0f, 0.0f, 0.0f},
	{90.0f, 0.0f, 0.0f},
	{0.0f, 90.0f, 0.0f},
	{0.0f, 0.0f, 90.0f},
	{90.0f, 90.0f, 0.0f},
	{30.0f, -45.0f, 60.0f},
	{-120.0f, 15.0f, 200.0f},
	{10.0f, 80.0f, -170.0f},
	{359.0f, 1.0f, 45.5f},
};

TEST_F(WorldItemTest, OrientationFromAnglesTurnsAboutXThenYThenZ)
{
	const L_Vector probes[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.3f, -0.5f, 0.8f}};
	for (const auto& angles : AngleTriples)
	{
		CWorldItem item;
		item.SetAngles(angles[0], angles[1], angles[2]);
		L_Quaternion q;
		item.GetOrientationFromAngles(q);

		Matrix3 rx, ry, rz, zy, expected;
		AxisMatrix(0, angles[0], rx);
		AxisMatrix(1, angles[1], ry);
		AxisMatrix(2, angles[2], rz);
		// With column vectors the rightmost matrix acts first, so rz * ry * rx turns about x
		// first. For (90, 90, 0) the y axis goes to z and then to x; the opposite order would
		// leave it at z.
		Multiply(rz, ry, zy);
		Multiply(zy, rx, expected);
		for (const L_Vector& probe : probes)
		{
			// Rotate changes the vector in place, so a copy is turned and the probe stays usable
			// for the expected value.
			L_Vector turned = probe;
			L_Quaternion::Rotate(q, turned);
			const double want[3] = {
				expected[0][0] * probe.x + expected[0][1] * probe.y + expected[0][2] * probe.z,
				expected[1][0] * probe.x + expected[1][1] * probe.y + expected[1][2] * probe.z,
				expected[2][0] * probe.x + expected[2][1] * probe.y + expected[2][2] * probe.z};
			SCOPED_TRACE(testing::Message() << angles[0] << ", " << angles[1] << ", " << angles[2]);
			EXPECT_NEAR(turned.x, want[0], 1e-4);
			EXPECT_NEAR(turned.y, want[1], 1e-4);
			EXPECT_NEAR(turned.z, want[2], 1e-4);
		}
	}
}

TEST_F(WorldItemTest, AnglesFromOrientationGiveTheSameRotationBack)
{
	for (const auto& angles : AngleTriples)
	{
		CWorldItem item, copy;
		item.SetAngles(angles[0], angles[1], angles[2]);
		L_Quaternion q, back;
		item.GetOrientationFromAngles(q);
		// Only the rotation is compared, not the angles: 200 and -160 about z are the same turn,
		// and at the poles the split between x and z is not unique.
		copy.SetAnglesFromOrientation(q);
		copy.GetOrientationFromAngles(back);
		// q and -q are the same rotation.
		SCOPED_TRACE(testing::Message() << angles[0] << ", " << angles[1] << ", " << angles[2]);
		EXPECT_NEAR(std::fabs(q.Dot(back)), 1.0f, 1e-4);
	}
	// Away from the poles the angles themselves come back.
	CWorldItem item;
	L_Quaternion q;
	// The middle angle, -45, is well inside -90 to 90, so this rotation has one natural triple to
	// return.
	item.SetAngles(30.0f, -45.0f, 60.0f);
	item.GetOrientationFromAngles(q);
	item.SetAnglesFromOrientation(q);
	EXPECT_NEAR(item.GetAngleX(), 30.0f, 0.01f);
	EXPECT_NEAR(item.GetAngleY(), -45.0f, 0.01f);
	EXPECT_NEAR(item.GetAngleZ(), 60.0f, 0.01f);
}

TEST(PlayerSettings, ResetRestoresTheSlotDefaults)
{
	// Never modified, so the loop below holds the constructor and Reset to the same defaults.
	CPlayerSettings fresh;
	CPlayerSettings slot;
	slot.startPosition = {5.0f, 6.0f, 7.0f, 3.0f};
	slot.playerIndex = 4;
	slot.clan = 2;
	slot.name.SetNarrow("Red");
	slot.teamColor = 3;
	slot.secondWord = 9;
	slot.control = CPlayerSettings::ControlHuman;
	for (int32_t& stance : slot.stances)
		stance = CPlayerSettings::StanceAllied;
	slot.inUse = 1;
	slot.Reset();
	for (const CPlayerSettings* settings : {&fresh, &slot})
	{
		EXPECT_EQ(settings->playerIndex, -1);
		EXPECT_EQ(settings->clan, 0);
		EXPECT_EQ(settings->teamColor, 0);
		EXPECT_EQ(settings->secondWord, 0);
		EXPECT_EQ(settings->control, 1);
		EXPECT_TRUE(settings->name.IsEmpty());
		EXPECT_EQ(settings->inUse, 0);
		for (int32_t stance : settings->stances)
			EXPECT_EQ(stance, 2);
		// This has to hold for slot, whose w is 3, and for fresh, whose w is 1, so the comparison
		// cannot depend on w; the two checks after the loop cover it.
		EXPECT_TRUE(settings->startPosition == L_Vector(0.0f, 0.0f, 0.0f));
	}
	EXPECT_EQ(slot.startPosition.w, 3.0f); // Reset clears x, y and z only
	EXPECT_EQ(fresh.startPosition.w, 1.0f);
}
}
