/*
 * Takes five kinds of collision shape through reading and writing, point collision, scaling,
 * bounds tests, drawing and pooling. NewShape makes a default shape from its kind number, and
 * ReadShape and WriteShape pass it through bytes in memory, so several tests can simply loop over
 * the kinds. Most expected numbers follow from the default sizes and can be worked out by hand.
 * Two things live outside the shapes: the gathered candidates, which GatherCollisionShapes must
 * fill before CollideWithShapes can hit anything, and the pools, which must be set up before a
 * body can take a copy. The tests that fill them also clear or free them.
 */
#include "DamagedFiles.h"
#include "L_MaterialManager.h"
#include "L_OrientedBox.h"
#include "L_PointerList.h"
#include "L_RigidBody.h"
#include "L_RigidBodyBox.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodyCollision.h"
#include "L_RigidBodyPlane.h"
#include "L_RigidBodyShapePools.h"
#include "L_RigidBodySphere.h"
#include "RasterizerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// A number that matches none of the named cases gives a capsule, so the result is never null.
std::unique_ptr<L_RigidBodyShape> NewShape(int32_t kind)
{
	switch (kind)
	{
	case L_RigidBodyShape::KindSphere:
		return std::make_unique<L_RigidBodySphere>();
	case L_RigidBodyShape::KindBox:
		return std::make_unique<L_RigidBodyBox>();
	case L_RigidBodyShape::KindPlane:
		return std::make_unique<L_RigidBodyPlane>();
	case L_RigidBodyShape::KindCylinder:
		return std::make_unique<L_RigidBodyCylinder>();
	default:
		return std::make_unique<L_RigidBodyCapsule>();
	}
}

bool ReadShape(L_RigidBodyShape& shape, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return shape.Read(file);
}

Bytes WriteShape(const L_RigidBodyShape& shape)
{
	return WriteToBytes([&](L_File& file)
		{ return shape.Write(file); });
}

// Every field of a kind away from its default, so a field that is dropped shows.
void MakeUnusual(L_RigidBodyShape& shape)
{
	shape.bounce = 0.5f;
	shape.flag = 7;
	if (auto* sphere = dynamic_cast<L_RigidBodySphere*>(&shape))
	{
		sphere->centre = {1, 2, 3};
		sphere->radius = 4;
		sphere->squaredRadius = 9; // stored, not recomputed
	}
	else if (auto* box = dynamic_cast<L_RigidBodyBox*>(&shape))
	{
		box->box.extent = {1, 2, 3};
		box->box.centre = {4, 5, 6};
		// A unit quaternion, since 4 x 0.25 = 1, but not the identity.
		box->box.rotation = {0.5f, 0.5f, 0.5f, 0.5f};
		box->squaredBound = 11;
	}
	else if (auto* plane = dynamic_cast<L_RigidBodyPlane*>(&shape))
	{
		plane->normal = {0, 1, 0};
		plane->distance = 3;
		plane->kept = {7, 8, 9, 10};
	}
	else if (auto* cylinder = dynamic_cast<L_RigidBodyCylinder*>(&shape))
	{
		cylinder->centre = {1, 2, 3};
		cylinder->rotation = {0, 1, 0, 0};
		cylinder->radius = 2;
		cylinder->squaredRadius = 5; // stored, not recomputed
		cylinder->height = 6;
		// The half of 6 would be 3. Storing 7 means that a reader which recomputed it would change
		// the bytes and fail the comparison in EveryKindRoundTrips.
		cylinder->halfHeight = 7;
		cylinder->squaredBound = 8;
	}
}
}

TEST(RigidBodyShapeFile, HandWrittenSphereReadsFieldByField)
{
	// Numbers are little-endian: 64 00 00 00 is 0x64 = 100, and 00 00 00 3F is 0x3F000000 = 0.5.
	// The whole is 13 + 4 + 16 + 8 = 41 bytes.
	const Bytes sphere = FromHex(
		"64000000 3333733F 00000000 01" // base: version 100, bounce 0.95, kind 0, flag 1
		"64000000 0000803F 00000040 00004040 0000803F" // record 100, centre (1, 2, 3, 1)
		"0000003F 0000803E"); // radius 0.5, squared radius 0.25
	L_RigidBodySphere shape;
	// The file holds no scale. Setting 3 first shows that Read puts the scale back to 1 and takes
	// the sizes as they are stored.
	shape.SetScale(3.0f);
	ASSERT_TRUE(ReadShape(shape, sphere));
	EXPECT_FLOAT_EQ(shape.bounce, 0.95f);
	EXPECT_EQ(shape.flag, 1);
	EXPECT_EQ(shape.GetScale(), 1.0f);
	EXPECT_TRUE(shape.centre.IsEqual({1, 2, 3, 1}));
	EXPECT_EQ(shape.radius, 0.5f);
	EXPECT_EQ(shape.squaredRadius, 0.25f);
	EXPECT_EQ(WriteShape(shape), sphere);

	ExpectEveryTruncationFails(sphere, [](const Bytes& bytes)
		{ L_RigidBodySphere s; return ReadShape(s, bytes); });
	struct Damage
	{
		// Offset 0 is the low byte of the base version, 13 that of the record version and 8 that
		// of the kind. The values make the versions 101 and 99 and the kinds 1 and 5, the last
		// being past the five that exist.
		size_t offset;
		uint8_t value;
	};
	// A base or record version other than 100, or another kind's record, fails and keeps the shape.
	for (const Damage& d : {Damage{0, 0x65}, Damage{13, 0x63}, Damage{8, 0x01}, Damage{8, 0x05}})
	{
		Bytes damaged = sphere;
		damaged[d.offset] = d.value;
		L_RigidBodySphere s;
		EXPECT_FALSE(ReadShape(s, damaged)) << d.offset;
		// 1 is the default radius. The 0.5 in the file must not have reached the shape.
		EXPECT_EQ(s.radius, 1.0f);
		EXPECT_EQ(s.bounce, 0.95f);
	}
}

TEST(RigidBodyShapeFile, EveryKindRoundTrips)
{
	// The base takes 4 + 4 + 4 + 1 = 13 bytes and the record version 4. Vectors and quaternions
	// are stored as four floats, 16 bytes. A sphere is then 16 + 2 x 4 = 24, a box 3 x 16 + 4 =
	// 52, a plane 16 + 4 + 16 = 36, and a cylinder or capsule 2 x 16 + 5 x 4 = 52.
	const size_t sizes[5] = {13 + 4 + 24, 13 + 4 + 52, 13 + 4 + 36, 13 + 4 + 52, 13 + 4 + 52};
	for (int32_t kind = 0; kind < 5; ++kind)
	{
		SCOPED_TRACE(kind);
		// The other shape is of the next kind, with 4 wrapping to 0. Kinds 3 and 4 have records of
		// equal size, so the length alone cannot be what turns the wrong one away.
		std::unique_ptr<L_RigidBodyShape> written = NewShape(kind), read = NewShape(kind), other = NewShape((kind + 1) % 5);
		MakeUnusual(*written);
		const Bytes bytes = WriteShape(*written);
		EXPECT_EQ(bytes.size(), sizes[kind]);
		ASSERT_TRUE(ReadShape(*read, bytes));
		EXPECT_EQ(WriteShape(*read), bytes);
		EXPECT_FALSE(ReadShape(*other, bytes));
		// Each cut is read into a new shape, so nothing left by an earlier attempt can help it.
		ExpectEveryTruncationFails(bytes, [&](const Bytes& cut)
			{ return ReadShape(*NewShape(kind), cut); });
	}
}

TEST(RigidBodyShapeCollision, PointsAgainstEachKind)
{
	// Radius 1 about the origin. A point at 0.5 is pushed out by the missing 0.5, while one
	// exactly on the surface counts as a miss.
	L_RigidBodySphere sphere;
	// Stands along z with radius 1 and caps at z = 1 and -1. The push takes the shorter way out:
	// at x = 0.9 the side is 0.1 away and the cap 1, so the point leaves through the side.
	L_RigidBodyCylinder cylinder;
	// Its ends are spheres of radius 1 about z = 1 and -1. The point (0.3, 0, 1.4) lies (0.3, 0,
	// 0.4) from the upper centre, a length of 0.5, so it moves 0.5 further the same way. (0.8, 0,
	// 1.8) lies about 1.13 away and misses. Between the centres the push is radial only: at z =
	// 0.9 there is no cap to leave by.
	L_RigidBodyCapsule capsule;
	// The half extent is 0.5, so a point at x = 0.4 is 0.1 from the nearest face.
	L_RigidBodyBox box;
	L_RigidBodyPlane plane;
	// Both outputs start with this value, and the rows that miss expect it back: a miss must leave
	// push and response untouched.
	const L_Vector none(99, 99, 99);
	struct Case
	{
		const char* what;
		const L_RigidBodyShape* shape;
		// The rows that have a velocity move along the line of the push, and their response is the
		// push minus 0.05 of the velocity. Moving in at 1 gives 0.5 + 0.05 = 0.55; moving out at 2
		// gives 0.5 - 0.1 = 0.4.
		L_Vector point, velocity;
		bool hit;
		L_Vector push, response;
	};
	// Directions are normalised to about 5e-6, hence the tolerance.
	const Case cases[] = {
		{"sphere surface", &sphere, {1, 0, 0}, {0, 0, 0}, false, none, none},
		{"sphere inside", &sphere, {0.5f, 0, 0}, {-1, 0, 0}, true, {0.5f, 0, 0}, {0.55f, 0, 0}},
		{"sphere moving away", &sphere, {0, 0.5f, 0}, {0, 2, 0}, true, {0, 0.5f, 0}, {0, 0.4f, 0}},
		{"cylinder radial", &cylinder, {0.9f, 0, 0}, {-1, 0, 0}, true, {0.1f, 0, 0}, {0.15f, 0, 0}},
		{"cylinder top cap", &cylinder, {0, 0, 0.9f}, {0, 0, 0}, true, {0, 0, 0.1f}, {0, 0, 0.1f}},
		{"cylinder bottom cap", &cylinder, {0, 0, -0.9f}, {0, 0, 0}, true, {0, 0, -0.1f}, {0, 0, -0.1f}},
		{"cylinder beyond the side", &cylinder, {1.1f, 0, 0}, {0, 0, 0}, false, none, none},
		{"cylinder above the cap", &cylinder, {0, 0, 1.1f}, {0, 0, 0}, false, none, none},
		{"capsule end", &capsule, {0.3f, 0, 1.4f}, {0, 0, 0}, true, {0.3f, 0, 0.4f}, {0.3f, 0, 0.4f}},
		{"capsule below", &capsule, {0, 0, -1.5f}, {0, 0, 0}, true, {0, 0, -0.5f}, {0, 0, -0.5f}},
		{"capsule corner outside the end", &capsule, {0.8f, 0, 1.8f}, {0, 0, 0}, false, none, none},
		{"capsule body", &capsule, {0, 0.5f, 0.9f}, {0, 0, 0}, true, {0, 0.5f, 0}, {0, 0.5f, 0}},
		{"box", &box, {0.4f, 0, 0}, {0, 0, 0}, true, {0.1f, 0, 0}, {0.1f, 0, 0}},
		{"box outside", &box, {0.6f, 0, 0}, {0, 0, 0}, false, none, none},
		{"plane below", &plane, {0, 0, -0.5f}, {0, 0, -1}, true, {0, 0, 0.5f}, {0, 0, 0.55f}},
		{"plane above", &plane, {0, 0, 0.5f}, {0, 0, 0}, false, none, none}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		L_Vector push = none, response = none;
		ASSERT_EQ(c.shape->Collide(c.point, c.velocity, push, response), c.hit);
		EXPECT_TRUE(push.IsNear(c.push, 1e-4f)) << push.x << " " << push.y << " " << push.z;
		EXPECT_TRUE(response.IsNear(c.response, 1e-4f)) << response.x << " " << response.y << " " << response.z;
	}

	// A cylinder lying along y: the cap push comes back in world axes.
	L_RigidBodyCylinder lying;
	lying.centre = {5, 0, 0};
	// A quarter turn about x lays the cylinder's z axis along y. The point at y = 0.9 is then 0.1
	// short of the cap, and the push must carry it to a distance of exactly 1.
	L_Quaternion::FromAxisAngle(EngineAxisX, lying.rotation, 1.5707964f);
	L_Vector push, response;
	ASSERT_TRUE(lying.Collide({5, 0.9f, 0}, {0, 0, 0}, push, response));
	EXPECT_NEAR(push.Length(), 0.1f, 1e-5f);
	EXPECT_NEAR(std::fabs(0.9f + push.y), 1.0f, 1e-5f);
	// Along z the point is now 1.1 from the axis, beyond the radius of 1.
	EXPECT_FALSE(lying.Collide({5, 0, 0.9f + 0.2f}, {0, 0, 0}, push, response));
}

TEST(RigidBodyShapeCollision, ScalingToTwoAndBack)
{
	L_RigidBodySphere sphere;
	sphere.SetScale(2.0f);
	EXPECT_EQ(sphere.radius, 2.0f);
	EXPECT_EQ(sphere.squaredRadius, 4.0f);
	// The scale is absolute, not a further factor: going from 2 to 1 halves the radius and brings
	// back the first sizes.
	sphere.SetScale(1.0f);
	EXPECT_EQ(sphere.radius, 1.0f);
	EXPECT_EQ(sphere.squaredRadius, 1.0f);
	// A scale of nothing is ignored rather than poisoning every later scaling.
	for (float bad : {0.0f, -1.0f, NAN, INFINITY})
		sphere.SetScale(bad);
	// NAN is among the values tried because it fails every ordered comparison, so a plain test for
	// "zero or less" would let it through.
	EXPECT_EQ(sphere.GetScale(), 1.0f);
	EXPECT_EQ(sphere.radius, 1.0f);

	L_RigidBodyCapsule capsule;
	capsule.SetScale(2.0f);
	EXPECT_EQ(capsule.radius, 2.0f);
	EXPECT_EQ(capsule.height, 4.0f);
	EXPECT_EQ(capsule.halfHeight, 2.0f);
	EXPECT_EQ(capsule.squaredRadius, 4.0f);
	// Lengths double and squares grow fourfold. The bound of 20 equals 2 x 2 + 4 x 4, the squares
	// of the scaled radius and height.
	EXPECT_EQ(capsule.squaredBound, 20.0f);
	L_RigidBodyBox box;
	box.SetScale(2.0f);
	// Doubling and halving are exact in binary floating point, hence the tolerance of zero.
	EXPECT_TRUE(box.box.extent.IsNear({1, 1, 1}, 0.0f));
	box.SetScale(1.0f);
	EXPECT_TRUE(box.box.extent.IsNear({0.5f, 0.5f, 0.5f}, 0.0f));
}

TEST(RigidBodyShapeCollision, CandidatesAddPushesAndAverageVelocities)
{
	L_RigidBodySphere near, nearer, far;
	// The point tested below is x = 0.5. It lies 0.5 from the first centre and 0.3 from this one,
	// so the pushes are 0.5 and 0.7.
	nearer.centre = {0.2f, 0, 0};
	far.centre = {10, 0, 0};
	L_PointerList shapes;
	for (L_RigidBodyShape* shape : std::initializer_list<L_RigidBodyShape*>{&near, &far, &nearer})
		shapes.PushBack(shape);
	L_OrientedBox bounds;
	bounds.centre = {0.5f, 0, 0};
	bounds.extent = {0.1f, 0.1f, 0.1f};
	// The bounds lie within reach of the first two spheres. The far one is 9.5 away and is left
	// out.
	ASSERT_TRUE(GatherCollisionShapes(bounds, shapes));

	L_Vector push, response;
	ASSERT_TRUE(CollideWithShapes({0.5f, 0, 0}, {0, 0, 0}, push, response));
	EXPECT_TRUE(push.IsNear({1.2f, 0, 0}, 1e-5f)); // 0.5 + 0.7
	EXPECT_TRUE(response.IsNear({0.6f, 0, 0}, 1e-5f)); // (0.5 + 0.7) / 2
	// Only the far sphere would reach this point, and it was not gathered.
	push = response = L_Vector(3, 3, 3);
	EXPECT_FALSE(CollideWithShapes({10, 0, 0}, {0, 0, 0}, push, response));
	EXPECT_TRUE(push.IsNear({3, 3, 3}, 0.0f));

	// With no candidates at all both outputs are set to zero, unlike the miss above, which left
	// the push as it was.
	ClearCollisionShapes();
	EXPECT_FALSE(CollideWithShapes({0.5f, 0, 0}, {0, 0, 0}, push, response));
	EXPECT_TRUE(push.IsNear({0, 0, 0}, 0.0f));
	EXPECT_TRUE(response.IsNear({0, 0, 0}, 0.0f));
	// At x = 50 even the far sphere is 40 away, so nothing is gathered and the call says so.
	bounds.centre = {50, 0, 0};
	EXPECT_FALSE(GatherCollisionShapes(bounds, shapes));
}

TEST(RigidBodyShapeCollision, OverlapWithTheClothBounds)
{
	L_OrientedBox bounds;
	// Apart from the plane, the kinds compare squared distance between centres with their own
	// squared bound plus this 3. A sphere has 1 + 3 = 4, so 1.9 (3.61) overlaps and 2.1 (4.41)
	// does not. The test is coarse: the cylinder at x = 2.8 reaches only to 1.8 while the box ends
	// at 1, yet it counts as an overlap.
	bounds.extent = {1, 1, 1}; // |e|^2 = 3
	struct Case
	{
		const char* what;
		std::function<bool()> overlaps;
		bool expected;
	};
	// Each lambda builds its shape when it is called in the loop below. The planes face up z and
	// the box's lowest corners are at z = -1: a plane at -0.9 has corners behind it, one at -1.1
	// has none.
	const Case cases[] = {
		{"box near", [&]
			{ L_RigidBodyBox b; b.box.centre = {1.9f, 0, 0}; return b.OverlapsBounds(bounds); },
			true}, // 3.61 < 3.75
		{"box far", [&]
			{ L_RigidBodyBox b; b.box.centre = {2.0f, 0.3f, 0}; return b.OverlapsBounds(bounds); },
			false},
		{"cylinder", [&]
			{ L_RigidBodyCylinder c; c.centre = {2.8f, 0, 0}; return c.OverlapsBounds(bounds); },
			true}, // 7.84 < 8
		{"cylinder far", [&]
			{ L_RigidBodyCylinder c; c.centre = {2.9f, 0, 0}; return c.OverlapsBounds(bounds); },
			false},
		{"capsule", [&]
			{ L_RigidBodyCapsule c; c.centre = {3.4f, 0, 0}; return c.OverlapsBounds(bounds); },
			true}, // 11.56 < 12
		{"sphere", [&]
			{ L_RigidBodySphere s; s.centre = {1.9f, 0, 0}; return s.OverlapsBounds(bounds); },
			true},
		{"sphere far", [&]
			{ L_RigidBodySphere s; s.centre = {2.1f, 0, 0}; return s.OverlapsBounds(bounds); },
			false},
		{"plane under a corner", [&]
			{ L_RigidBodyPlane p; p.distance = -0.9f; return p.OverlapsBounds(bounds); },
			true},
		{"plane under the box", [&]
			{ L_RigidBodyPlane p; p.distance = -1.1f; return p.OverlapsBounds(bounds); },
			false}};
	for (const Case& c : cases)
		EXPECT_EQ(c.overlaps(), c.expected) << c.what;
}

// The order of the set-up matters: the base fixture first, then the rasterizer's start, then the
// predefined buffers. If an ASSERT in SetUp fails, GoogleTest skips the test body.
class RigidBodyShapeDrawing : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
	}
};

TEST_F(RigidBodyShapeDrawing, EachKindDrawsItsLinesAndTriangles)
{
	// Wire sphere (10, r, 8, 20): 8 circles of 20 lines and 8 meridians of 10; solid level 2:
	// 80 triangles; cylinder of 10 segments: 50 lines or 40 triangles; plane: a 100 x 100 wire
	// grid (202 lines) and a 64 x 64 solid one.
	const std::string wireSphere = "DrawPrimitive(2, 0, 240)", solidSphere = "DrawIndexedPrimitive(4, 0, 0, 642, 0, 80)";
	// In these Direct3D calls the first argument is the primitive type, 2 for a line list and 4
	// for a triangle list, and the last is the number of primitives. The wire sphere has 8 x 20 +
	// 8 x 10 = 240 lines, the wire grid 2 x 101 = 202, and the solid grid 64 x 64 x 2 = 8192
	// triangles.
	const std::string wireCylinder = "DrawIndexedPrimitive(2, 0, 0, 256, 0, 50)", solidCylinder = "DrawIndexedPrimitive(4, 0, 0, 512, 0, 40)";
	struct Case
	{
		int32_t kind;
		std::vector<std::string> wire, solid;
	};
	// The lists are compared in order, so a capsule must draw its cylinder before its two end
	// spheres.
	const Case cases[] = {{L_RigidBodyShape::KindSphere, {wireSphere}, {solidSphere}},
		{L_RigidBodyShape::KindBox, {"DrawIndexedPrimitive(2, 0, 0, 8, 0, 12)"}, {"DrawIndexedPrimitive(4, 0, 0, 8, 0, 12)"}},
		{L_RigidBodyShape::KindPlane, {"DrawPrimitive(2, 0, 202)"}, {"DrawPrimitive(4, 0, 8192)"}},
		{L_RigidBodyShape::KindCylinder, {wireCylinder}, {solidCylinder}},
		{L_RigidBodyShape::KindCapsule, {wireCylinder, wireSphere, wireSphere}, {solidCylinder, solidSphere, solidSphere}}};
	const uint32_t materials = L_MaterialManager::GetUsedCount();
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.kind);
		const std::unique_ptr<L_RigidBodyShape> shape = NewShape(c.kind);
		// The log is cleared before each drawing, so each comparison sees the calls of that
		// drawing alone.
		Log().Clear();
		shape->DrawWire();
		EXPECT_EQ(Log().CallsStartingWith("Draw"), c.wire);
		Log().Clear();
		shape->DrawSolid();
		EXPECT_EQ(Log().CallsStartingWith("Draw"), c.solid);
		EXPECT_EQ(L_MaterialManager::GetUsedCount(), materials); // the colour material went back
	}
}

TEST(RigidBodyShapePools, CopiesComeFromFixedPools)
{
	L_RigidBodySphere definition;
	definition.centre = {1, 2, 3};
	definition.radius = 0.25f;
	L_RigidBody before;
	before.Create(definition);
	EXPECT_EQ(before.shape, nullptr); // no pools yet

	L_RigidBodyShapePools::Init();
	// One more body than the sphere pool has places. Create returns true even for the body that
	// gets no shape, so only the shape pointer tells whether a place was found.
	std::vector<L_RigidBody> bodies(61);
	for (L_RigidBody& body : bodies)
		EXPECT_TRUE(body.Create(definition));
	for (size_t i = 0; i < 60; ++i)
		ASSERT_NE(bodies[i].shape, nullptr) << i;
	EXPECT_EQ(bodies[60].shape, nullptr); // the 61st sphere
	EXPECT_EQ(L_RigidBodyShapePools::GetUsedCount(L_RigidBodyShape::KindSphere), 60u);
	const auto* copy = static_cast<const L_RigidBodySphere*>(bodies[0].shape);
	EXPECT_TRUE(copy->centre.IsNear({1, 2, 3}, 0.0f));
	EXPECT_EQ(copy->radius, 0.25f);

	// A shape given back keeps no scale; giving it back twice frees one place only.
	bodies[0].shape->SetScale(2.0f);
	// The pointer is kept because the body gives its shape up in Destroy. It serves for the second
	// release and for recognising the place when it is handed out again.
	L_RigidBodyShape* returned = bodies[0].shape;
	bodies[0].Destroy();
	L_RigidBodyShapePools::Release(returned);
	EXPECT_EQ(returned->GetScale(), 1.0f);
	// The freed place goes to body 60, at the same address. Had the double release freed two
	// places, body 0 would find one in the next Create; it must come away with none.
	EXPECT_TRUE(bodies[60].Create(definition));
	EXPECT_EQ(bodies[60].shape, returned);
	EXPECT_TRUE(bodies[0].Create(definition));
	EXPECT_EQ(bodies[0].shape, nullptr);

	// Planes have a pool but model instances take none; a shape of no pool is ignored.
	L_RigidBody plane;
	plane.Create(L_RigidBodyPlane());
	EXPECT_EQ(plane.shape, nullptr);
	L_RigidBodyCapsule loose;
	L_RigidBodyShapePools::Release(&loose);
	EXPECT_EQ(L_RigidBodyShapePools::GetUsedCount(L_RigidBodyShape::KindCapsule), 0u);
	// Body 0 holds no shape at this point, and Destroy must accept that. The pools are freed only
	// after the bodies have given everything back.
	for (L_RigidBody& body : bodies)
		body.Destroy();
	EXPECT_EQ(L_RigidBodyShapePools::GetUsedCount(L_RigidBodyShape::KindSphere), 0u);
	L_RigidBodyShapePools::Free();
}
