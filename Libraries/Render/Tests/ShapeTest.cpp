/*
 * Checks the debug shapes the rasterizer draws: spheres, capsules, boxes, lines, splines,
 * cylinders and grids. Each shape is written into a predefined vertex buffer, known here by its
 * number, and the tests read the bytes back from the recording buffers. The log gives the
 * primitive counts, and the number of locks on a buffer tells whether a shape was rebuilt or drawn
 * from its cache. Several tests depend on the order of their draws, because a cached shape is
 * compared with what the same buffer was last given. In DrawPrimitive lines the first number is
 * the primitive type: 2 is a line list, 3 a line strip, 4 a triangle list, 5 a triangle strip.
 */
#include "RasterizerFixture.h"

#include "L_HermiteSpline.h"
#include "L_IndexBuffer.h"
#include "L_OrientedBox.h"
#include "L_VertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

class ShapeTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		// The buffers are created on the device, so this must follow Start.
		ASSERT_TRUE(L_Rasterizer::InitPredefinedBuffers());
		Log().Clear();
	}

	static std::vector<uint8_t>& VertexBytes(uint32_t number)
	{
		// The cast holds because the recording device made the buffer. The reference shows the
		// buffer's present content, so a later draw into it changes what is read.
		return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetPredefined(number)->buffer)->Data().Bytes();
	}

	// Reads from the start of the buffer as 16-bit indices. The count is not checked against the
	// buffer's size, so callers must ask for no more than it holds.
	static std::vector<uint16_t> Indices(uint32_t number, uint32_t count)
	{
		const std::vector<uint8_t>& bytes = static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetPredefined(number)->buffer)->Data().Bytes();
		std::vector<uint16_t> indices(count);
		std::memcpy(indices.data(), bytes.data(), count * 2);
		return indices;
	}

	// Position of vertex i of a buffer of the given stride.
	static L_Vector PositionAt(uint32_t buffer, uint32_t stride, uint32_t i)
	{
		// Relies on the position being the first 12 bytes of a vertex in each format used here.
		float p[3];
		std::memcpy(p, VertexBytes(buffer).data() + size_t(i) * stride, sizeof(p));
		return {p[0], p[1], p[2]};
	}

	size_t Locks(uint32_t buffer)
	{
		const std::string name = NameOf(L_VertexBufferManager::GetPredefined(buffer)->buffer);
		// The comma ends the name, so that a buffer whose name merely begins the same is not
		// counted.
		return Log().CountOf("Lock(" + name + ",");
	}
};

TEST_F(ShapeTest, SphereTablesHaveTheVertexCountsOfEachLevel)
{
	// Level 0 is empty. From level 1 on there are 20 triangles, times 4 for each further level:
	// level 4 has 20 x 64 = 1280 triangles, 3840 indices, and 10 x 64 + 2 = 642 shared vertices.
	const uint32_t counts[5][2] = {{0, 0}, {12, 60}, {42, 240}, {162, 960}, {642, 3840}};
	for (int32_t level = 0; level <= 4; ++level)
	{
		SCOPED_TRACE(level);
		const L_SphereMesh mesh = L_Rasterizer::GetSphereMesh(level);
		ASSERT_EQ(mesh.vertexCount, counts[level][0]);
		ASSERT_EQ(mesh.indexCount, counts[level][1]);
		for (uint32_t i = 0; i < mesh.vertexCount; ++i)
		{
			EXPECT_NEAR(mesh.vertices[i].Length(), 1.0f, 1e-4f);
			EXPECT_GE(mesh.u[i], 0.0f);
			EXPECT_LE(mesh.u[i], 0.5f + 1e-6f);
			// v runs from 0 at the top, z = 1, to 1 at the bottom, while u covers only half the
			// texture's width.
			EXPECT_NEAR(mesh.v[i], 1.0f - (mesh.vertices[i].z + 1.0f) * 0.5f, 1e-6f);
		}
		for (uint32_t i = 0; i < mesh.indexCount; ++i)
			EXPECT_LT(mesh.indices[i], mesh.vertexCount);
	}
	const L_SphereMesh first = L_Rasterizer::GetSphereMesh(1);
	EXPECT_NEAR(first.vertices[3].x, 0.8506508f, 1e-5f);
	EXPECT_NEAR(first.vertices[11].z, -1.0f, 1e-5f);
	EXPECT_EQ(std::vector<uint16_t>(first.indices, first.indices + 6), (std::vector<uint16_t>{0, 1, 2, 0, 5, 1}));
	// The level below's vertices keep their numbers.
	EXPECT_TRUE(L_Rasterizer::GetSphereMesh(4).vertices[5] == first.vertices[5]);
}

TEST_F(ShapeTest, WireSphereLineCountsAndCache)
{
	struct Case
	{
		uint32_t bands, meridians, segments, lines;
	};
	// There are two circles fewer than bands. The last case has 38 circles of 40 lines and 20
	// meridians of 20: 1520 + 400 = 1920.
	const Case cases[] = {
		{6, 5, 10, 70}, // 4 circles of 10, 5 meridians of 6
		{8, 6, 12, 108}, // 6 x 12 + 6 x 6
		{3, 1, 1, 1}, // one circle of 1 line; meridians of 1 / 2 = 0 lines
		{40, 20, 40, 512}, // asks for 1920: cut at the buffer's 512
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lines);
		Log().Clear();
		L_Rasterizer::DrawWireSphere(c.bands, 1.0f, L_Color(0xFF00FF00), c.meridians, c.segments);
		EXPECT_EQ(Log().CountOf("DrawPrimitive(2, 0, " + std::to_string(c.lines) + ")"), 1u);
	}
	// Two bands leave no circle, and zero meridians or segments are refused as well; not even a
	// state is set.
	for (const Case& c : {Case{2, 5, 10, 0}, Case{6, 0, 10, 0}, Case{6, 5, 0, 0}})
	{
		Log().Clear();
		L_Rasterizer::DrawWireSphere(c.bands, 1.0f, L_Color(0xFF00FF00), c.meridians, c.segments);
		EXPECT_TRUE(Log().Calls().empty());
	}

	Log().Clear();
	L_Rasterizer::DrawWireSphere(8, 1.0f, L_Color(0xFFFFFFFF), 6, 12);
	L_Rasterizer::DrawWireSphere(8, 1.0f, L_Color(0xFFFFFFFF), 6, 12);
	EXPECT_EQ(Locks(15), 1u);
	EXPECT_EQ(Log().CountOf("DrawPrimitive(2, 0, 108)"), 2u);
	// The colour is written into each vertex, so a new colour means a rebuild. Clearing the cache
	// forces the third lock although the arguments are the same.
	L_Rasterizer::DrawWireSphere(8, 1.0f, L_Color(0xFF000000), 6, 12); // another colour
	L_Rasterizer::ResetShapeCache();
	L_Rasterizer::DrawWireSphere(8, 1.0f, L_Color(0xFF000000), 6, 12);
	EXPECT_EQ(Locks(15), 3u);
	// Every point lies on the sphere.
	for (uint32_t i = 0; i < 216; ++i)
		EXPECT_NEAR(PositionAt(15, 16, i).Length(), 1.0f, 1e-5f);

	// A capped sphere is rebuilt each time rather than trusted.
	Log().Clear();
	L_Rasterizer::DrawWireSphere(40, 1.0f, L_Color(0xFF00FF00), 20, 40);
	L_Rasterizer::DrawWireSphere(40, 1.0f, L_Color(0xFF00FF00), 20, 40);
	EXPECT_EQ(Locks(15), 2u);
}

// Many spheres at once: each the sphere DrawWireSphere draws, scaled and moved to its centre, in
// the colour; as many spheres as the batch's 65,536 vertices hold go into each fill and draw.
TEST_F(ShapeTest, WireSpheresAreTheOneSphereMovedToEachCentreInFillsOfTheBatch)
{
	// Leaves the reference sphere in buffer 15, which the batch does not use; it is copied out
	// here to compare with.
	L_Rasterizer::DrawWireSphere(6, 1.0f, L_Color(0xFFFF0000), 10, 10);
	std::vector<L_Vector> sphere;
	for (uint32_t i = 0; i < 200; ++i) // 100 lines
		sphere.push_back(PositionAt(15, 16, i));
	// The three coordinates change in different ways, so a sphere placed at the wrong centre
	// cannot match by chance.
	std::vector<L_Vector> centres;
	for (uint32_t n = 0; n < 700; ++n)
		centres.emplace_back(float(n) * 0.5f, float(n % 7) * 3.0f, -float(n) * 0.25f);
	Log().Clear();
	L_Rasterizer::DrawWireSpheres(6, 1.0f, L_Color(0xFFFF0000), 10, 10, 0.3f, centres);
	// 327 spheres of 200 points fill 65,400 of the vertices: 327, 327 and the last 46.
	EXPECT_EQ(Locks(25), 3u);
	EXPECT_EQ(Log().CountOf("DrawPrimitive(2, 0, 32700)"), 2u);
	EXPECT_EQ(Log().CountOf("DrawPrimitive(2, 0, 4600)"), 1u);
	EXPECT_EQ(Log().CallsStartingWith("DrawPrimitive").size(), 3u);
	// The buffer now holds only the third fill, whose first sphere has centre 2 x 327 = 654.
	for (uint32_t k = 0; k < 46; ++k)
		for (uint32_t i = 0; i < 200; ++i)
		{
			const uint32_t vertex = k * 200 + i;
			const L_Vector expected = sphere[i] * 0.3f + centres[654 + k];
			const L_Vector written = PositionAt(25, 16, vertex);
			// The comparison is exact: the expected point is scaled first and then moved, and the
			// drawing code must round the same way.
			ASSERT_TRUE(written.x == expected.x && written.y == expected.y && written.z == expected.z) << "sphere " << 654 + k << " point " << i;
			uint32_t colour = 0;
			std::memcpy(&colour, VertexBytes(25).data() + size_t(vertex) * 16 + 12, 4);
			ASSERT_EQ(colour, 0xFFFF0000u);
		}

	Log().Clear();
	L_Rasterizer::DrawWireSpheres(6, 1.0f, L_Color(0xFFFF0000), 10, 10, 0.3f, {});
	L_Rasterizer::DrawWireSpheres(2, 1.0f, L_Color(0xFFFF0000), 10, 10, 0.3f, centres);
	EXPECT_TRUE(Log().Calls().empty());
}

TEST_F(ShapeTest, SolidSphereDrawsItsLevelAndRebuildsOnlyOnChange)
{
	L_Rasterizer::DrawSolidSphere(4, 2.0f, L_Color(0xFF808080), nullptr);
	// 642 vertices and 3840 / 3 = 1280 triangles.
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 642, 0, 1280)"), 1u);
	EXPECT_EQ(Log().CountOf("SetMaterial()"), 1u);
	EXPECT_NEAR(PositionAt(16, 40, 641).Length(), 2.0f, 1e-4f);
	// Taken as a base instead of a fixed number, as only the change from here on matters.
	const size_t locks = Locks(16);
	L_Rasterizer::DrawSolidSphere(4, 2.0f, L_Color(0xFF808080), nullptr);
	EXPECT_EQ(Locks(16), locks);
	L_Rasterizer::DrawSolidSphere(1, 2.0f, L_Color(0xFF808080), nullptr);
	EXPECT_EQ(Locks(16), locks + 1);
	// The vertex range stays at 642 for a smaller level; only the triangle count falls to 20.
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 642, 0, 20)"), 1u);
	EXPECT_EQ(Indices(3, 3), (std::vector<uint16_t>{0, 1, 2}));

	Log().Clear();
	// Levels above 4 or below 0 and a radius of 0 draw nothing.
	L_Rasterizer::DrawSolidSphere(5, 2.0f, L_Color(0xFF808080), nullptr);
	L_Rasterizer::DrawSolidSphere(2, 0.0f, L_Color(0xFF808080), nullptr);
	L_Rasterizer::DrawSolidSphere(-1, 1.0f, L_Color(0xFF808080), nullptr);
	EXPECT_TRUE(Log().Calls().empty());
}

TEST_F(ShapeTest, CapsuleLineCounts)
{
	struct Case
	{
		uint32_t segments, lines, vertices;
	};
	// Segments are held to 3..32. With n segments the figures follow n(2n - 1) lines and 2(n -
	// 1)(n - 1) vertices: 12 gives 12 x 23 = 276 and 2 x 121 = 242. So 40 draws the same as 32,
	// and 1 the same as 3.
	for (const Case& c : {Case{40, 2016, 1922}, Case{32, 2016, 1922}, Case{12, 276, 242}, Case{3, 15, 8}, Case{1, 15, 8}})
	{
		SCOPED_TRACE(c.segments);
		// Without this, 32 after 40 and 1 after 3 could be answered from the cache and would not
		// test their own build.
		L_Rasterizer::ResetShapeCache();
		Log().Clear();
		L_Rasterizer::DrawWireCapsule(0.5f, 3.0f, c.segments, L_Color(0xFFFFFF00));
		ASSERT_EQ(Log().CountOf("DrawIndexedPrimitive(2, 0, 0, 1922, 0, " + std::to_string(c.lines) + ")"), 1u);
		const std::vector<uint16_t> indices = Indices(8, 2 * c.lines);
		// The highest index must be the last vertex, so no index points past the points written.
		EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), c.vertices - 1);
		// Every used point lies on the capsule's surface: its distance from the core segment
		// is the radius.
		for (uint32_t i = 0; i < c.vertices; ++i)
		{
			const L_Vector p = PositionAt(23, 16, i);
			// The length of 3 includes both caps, so the core segment runs from -1 to 1 along x.
			// Between those ends only the distance from the axis counts.
			const float along = std::fabs(p.x) > 1.0f ? std::fabs(p.x) - 1.0f : 0.0f;
			EXPECT_NEAR(std::sqrt(along * along + p.y * p.y + p.z * p.z), 0.5f, 1e-4f);
		}
	}
	Log().Clear();
	L_Rasterizer::DrawWireCapsule(0.5f, 3.0f, 1, L_Color(0xFFFFFF00)); // cached: segments taken as 3
	EXPECT_EQ(Locks(23), 0u);
	// A length of twice the radius leaves no straight part and is refused, as is a radius of 0.
	// The one draw counted is the cached one above.
	L_Rasterizer::DrawWireCapsule(0.5f, 1.0f, 12, L_Color(0xFFFFFF00)); // length = twice the radius
	L_Rasterizer::DrawWireCapsule(0.0f, 1.0f, 12, L_Color(0xFFFFFF00));
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 1u);
}

TEST_F(ShapeTest, BoxesPlaceTheirCornersAndEdges)
{
	L_OrientedBox box;
	// Extents are half sizes, so x runs from 10 - 1 to 10 + 1. Corner 0 has the lowest coordinates
	// and corner 7 the highest.
	box.extent = {1.0f, 2.0f, 3.0f};
	box.centre = {10.0f, 0.0f, 0.0f};
	L_Rasterizer::DrawBox(box, L_Color(0xFFFF0000));
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(2, 0, 0, 8, 0, 12)"), 1u);
	EXPECT_TRUE(PositionAt(7, 16, 0).IsNear({9.0f, -2.0f, -3.0f}, 1e-5f));
	EXPECT_TRUE(PositionAt(7, 16, 7).IsNear({11.0f, 2.0f, 3.0f}, 1e-5f));
	EXPECT_EQ(Indices(0, 4), (std::vector<uint16_t>{0, 1, 1, 3}));

	L_Rasterizer::DrawSolidBox(box, L_Color(0xFFFF0000), nullptr);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 8, 0, 12)"), 1u);
	float normal[3];
	// Vertices here are 28 bytes with the normal at 12. The 8 corners are shared by the faces, so
	// corner 7's normal points out along (1, 2, 3), of length the square root of 14.
	std::memcpy(normal, VertexBytes(9).data() + 7 * 28 + 12, sizeof(normal));
	EXPECT_NEAR(normal[2], 3.0f / std::sqrt(14.0f), 1e-4f);
}

TEST_F(ShapeTest, LinesTrianglesAndRectangles)
{
	L_Rasterizer::DrawLine3DTwoColors({0, 0, 0}, {1, 2, 3}, L_Color(0xFF0000FF), L_Color(0xFFFF0000));
	EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 1)"), 1u);
	uint32_t color;
	// The colour of the second vertex: one vertex of 16 bytes, then 12 bytes of position.
	std::memcpy(&color, VertexBytes(2).data() + 16 + 12, 4);
	EXPECT_EQ(color, 0xFFFF0000u);

	L_Rasterizer::DrawTriangle3D({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, L_Color(0xFFFFFFFF));
	EXPECT_EQ(Log().CountOf("DrawPrimitive(5, 0, 1)"), 1u);
	float normal[3];
	// The normal follows the order of the corners: x edge cross y edge gives +z.
	std::memcpy(normal, VertexBytes(13).data() + 12, sizeof(normal));
	EXPECT_NEAR(normal[2], 1.0f, 1e-5f);

	Log().Clear();
	// A width of 0 draws nothing.
	L_Rasterizer::DrawScreenRectangle(L_Color(0x80FFFFFF), 10.0f, 20.0f, 0.0f, 5.0f, nullptr);
	EXPECT_TRUE(Log().Calls().empty());
	L_Rasterizer::DrawScreenRectangle(L_Color(0x80FFFFFF), 10.0f, 20.0f, 30.0f, 5.0f, nullptr);
	EXPECT_EQ(Log().CountOf("DrawPrimitive(5, 0, 2)"), 1u);
	float first[5];
	std::memcpy(first, VertexBytes(1).data(), sizeof(first));
	EXPECT_EQ(first[0], 10.0f);
	// The strip begins at the bottom left corner: y is 20 plus the height of 5.
	EXPECT_EQ(first[1], 25.0f);
	EXPECT_EQ(first[2], 0.0001f);
	EXPECT_EQ(first[3], 1.0000010f);
}

TEST_F(ShapeTest, SplinesDrawAsStripsThatGoOnAcrossFullBuffers)
{
	L_HermiteSpline spline;
	// No keys, then a single key, then zero steps: none of these leaves a curve to draw.
	L_Rasterizer::DrawSpline(4, spline, L_Color(0xFFFFFFFF));
	spline.AddKey({0, 0, 0});
	L_Rasterizer::DrawSpline(4, spline, L_Color(0xFFFFFFFF));
	spline.AddKey({10, 0, 0});
	spline.AddKey({10, 10, 0});
	spline.ComputeTangents(false);
	L_Rasterizer::DrawSpline(0, spline, L_Color(0xFFFFFFFF));
	EXPECT_TRUE(Log().Calls().empty());

	// The first key, then per segment 4 curve points and the next key: 11 points.
	L_Rasterizer::DrawSpline(4, spline, L_Color(0xFFFFFFFF));
	EXPECT_EQ(Log().CountOf("DrawPrimitive(3, 0, 10)"), 1u);
	EXPECT_TRUE(PositionAt(14, 16, 10).IsNear({10, 10, 0}, 1e-5f));

	// 2 segments of 600 steps: 1 + 2 x 601 = 1203 points, drawn as 1024 and then 180 from the
	// last point of the first strip.
	Log().Clear();
	L_Rasterizer::DrawSpline(600, spline, L_Color(0xFFFFFFFF));
	// The repeated point joins the strips without a gap: 1023 + 179 = 1202 lines, just what 1203
	// points need.
	EXPECT_EQ(Log().CallsStartingWith("DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive(3, 0, 1023)", "DrawPrimitive(3, 0, 179)"}));
}

TEST_F(ShapeTest, DeviceResetForgetsCachedShapes)
{
	L_Rasterizer::DrawWireCapsule(0.5f, 3.0f, 8, L_Color(0xFFFFFF00));
	Device().LoseDevice();
	// The first PresentScene runs into the loss; the second, once a reset is allowed, brings the
	// device back.
	L_Rasterizer::PresentScene();
	Device().MakeResettable();
	L_Rasterizer::PresentScene();
	ASSERT_FALSE(L_Rasterizer::IsDeviceLost());
	Log().Clear();
	L_Rasterizer::DrawWireCapsule(0.5f, 3.0f, 8, L_Color(0xFFFFFF00));
	EXPECT_EQ(Locks(23), 1u);
}

TEST_F(ShapeTest, CylinderAndGridPrimitiveCountsWithTheirClamps)
{
	const L_Color green(0xFF00FF00);
	struct Case
	{
		uint32_t asked, wireLines, solidTriangles;
	};
	// 5 lines and 4 triangles per segment; wire 3..126, solid 3..254.
	for (const Case& c : {Case{0, 15, 12}, Case{10, 50, 40}, Case{126, 630, 504}, Case{127, 630, 508}, Case{300, 630, 1016}})
	{
		SCOPED_TRACE(c.asked);
		Log().Clear();
		// The vertex ranges in the log stay at 256 and 512 whatever is asked; only the primitive
		// count follows the clamped segments, as 300 gives 126 x 5 = 630 lines and 254 x 4 = 1016
		// triangles.
		L_Rasterizer::DrawWireCylinder(c.asked, 1.0f, 2.0f, green, false);
		L_Rasterizer::DrawSolidCylinder(c.asked, 1.0f, 2.0f, green, false, nullptr);
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(2, 0, 0, 256, 0, " + std::to_string(c.wireLines) + ")"), 1u);
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 512, 0, " + std::to_string(c.solidTriangles) + ")"), 1u);
	}
	struct GridCase
	{
		uint32_t columns, rows, wireLines, solidTriangles;
	};
	// Wire: rows + 1 and columns + 1 lines (1..255 a side); solid: 2 per cell, 1..64 a side.
	for (const GridCase& c : {GridCase{100, 100, 202, 8192}, GridCase{0, 3, 6, 6}, GridCase{2, 1, 5, 4}, GridCase{400, 1, 258, 128}})
	{
		SCOPED_TRACE(c.columns);
		Log().Clear();
		// For 400 x 1 the wire grid is cut to 255 columns, 256 + 2 = 258 lines, and the solid one
		// to 64, 64 x 2 = 128 triangles. Zero columns count as 1.
		L_Rasterizer::DrawWireGrid(c.columns, c.rows, 5.0f, L_Color(0xFFFFFFFF));
		// Unlike the wire grid, the colour stands between columns and rows here; swapping them is
		// easy to miss.
		L_Rasterizer::DrawSolidGrid(c.columns, L_Color(0xFF0000FF), c.rows, 5.0f, nullptr);
		EXPECT_EQ(Log().CountOf("DrawPrimitive(2, 0, " + std::to_string(c.wireLines) + ")"), 1u);
		EXPECT_EQ(Log().CountOf("DrawPrimitive(4, 0, " + std::to_string(c.solidTriangles) + ")"), 1u);
	}

	// Centred: caps at +-h/2; from the base: at 0 and h. Ring points lie on the radius.
	L_Rasterizer::DrawWireCylinder(10, 0.5f, 2.0f, green, false);
	// Vertices 0 and 1 are the cap centres; the two rings of 10 points follow from 2 to 21.
	EXPECT_TRUE(PositionAt(19, 16, 0).IsNear({0, 0, 1}, 1e-6f));
	EXPECT_TRUE(PositionAt(19, 16, 1).IsNear({0, 0, -1}, 1e-6f));
	L_Rasterizer::DrawWireCylinder(10, 0.5f, 2.0f, green, true);
	EXPECT_TRUE(PositionAt(19, 16, 0).IsNear({0, 0, 2}, 1e-6f));
	EXPECT_TRUE(PositionAt(19, 16, 1).IsNear({0, 0, 0}, 1e-6f));
	for (uint32_t i = 2; i < 22; ++i)
		EXPECT_NEAR(std::hypot(PositionAt(19, 16, i).x, PositionAt(19, 16, i).y), 0.5f, 1e-6f);
	// The wire grid of 2 x 1 cells of 5 spans x -5..5 and y -2.5..2.5.
	L_Rasterizer::DrawWireGrid(2, 1, 5.0f, L_Color(0xFFFFFFFF));
	EXPECT_TRUE(PositionAt(11, 16, 0).IsNear({-5, -2.5f, 0}, 1e-6f));
	// 5 lines make 10 points, so point 9 is the last one.
	EXPECT_TRUE(PositionAt(11, 16, 9).IsNear({5, 2.5f, 0}, 1e-6f));

	// The same shape again is drawn from its cache; a reset of the caches rebuilds it.
	Log().Clear();
	// Both calls repeat the last cylinder and the last grid drawn above; a draw of another size in
	// between would make them rebuild.
	L_Rasterizer::DrawWireCylinder(10, 0.5f, 2.0f, green, true);
	L_Rasterizer::DrawWireGrid(2, 1, 5.0f, L_Color(0xFFFFFFFF));
	EXPECT_EQ(Locks(19) + Locks(11), 0u);
	L_Rasterizer::ResetShapeCache();
	L_Rasterizer::DrawWireCylinder(10, 0.5f, 2.0f, green, true);
	L_Rasterizer::DrawWireGrid(2, 1, 5.0f, L_Color(0xFFFFFFFF));
	EXPECT_EQ(Locks(19) + Locks(11), 2u);
}
