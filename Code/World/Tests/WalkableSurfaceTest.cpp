// Walkable surfaces built from hand-made meshes: triangles in world space with their planes and
// edges, flagged faces as segments, edge adjacency across split vertices, the triangle chosen
// under a ray for a reference height, one surface over several meshes, and the pool.
#include "L_File.h"
#include "L_MeshData.h"
#include "L_Ray.h"
#include "L_Startup.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "WalkableSurface.h"
#include "WalkableSurfacePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t Segment = WalkableSurface::SegmentFaceFlag;

void ExpectNear(const L_Vector& actual, const L_Vector& expected)
{
	EXPECT_NEAR(actual.x, expected.x, 1e-4f);
	EXPECT_NEAR(actual.y, expected.y, 1e-4f);
	EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A walkable mesh of the given distinct positions; each vertex names one of them (positionOf),
// so a corner shared across a seam can be two vertices. One face value per triangle.
std::unique_ptr<L_MeshData> Mesh(const std::vector<L_Vector>& positions, const std::vector<uint32_t>& positionOf,
	const std::vector<uint16_t>& indices, const std::vector<uint32_t>& faceValues)
{
	ModelWriters::MeshDescription d = ModelSamples::QuadGrid(1, 1);
	d.flags = L_MeshData::FlagWalkable;
	d.vertexCount = uint32_t(positionOf.size());
	d.positions = positions;
	d.valueIndices[L_MeshData::AttributePosition] = positionOf;
	d.valueIndices[L_MeshData::AttributeNormal].assign(positionOf.size(), 0);
	d.valueIndices[L_MeshData::AttributeTexture].assign(positionOf.size(), 0);
	d.texCoords[0] = {0.0f, 0.0f};
	d.indices = indices;
	d.triangleValues = faceValues;
	const Bytes bytes = ModelWriters::WriteMesh(d, 2.0f);
	L_File file;
	OpenBytes(file, bytes);
	auto mesh = std::make_unique<L_MeshData>();
	EXPECT_TRUE(mesh->Load(file));
	return mesh;
}

std::vector<uint32_t> Identity(uint32_t n)
{
	std::vector<uint32_t> v(n);
	for (uint32_t i = 0; i < n; ++i)
		v[i] = i;
	return v;
}

// A square deck from (0, 0) to (2, 2) at height z: two triangles sharing the diagonal.
std::unique_ptr<L_MeshData> Deck(float z)
{
	return Mesh({{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}}, Identity(4), {0, 1, 2, 0, 2, 3}, {0, 0});
}

L_Ray Down(float x, float y)
{
	return L_Ray(L_Vector(x, y, 100.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f));
}

class WalkableSurfaceTest : public testing::Test
{
protected:
	void SetUp() override { EngineStartup(); }
};

TEST_F(WalkableSurfaceTest, TrianglesAreInWorldSpaceWithPlaneEdgesAndCentroid)
{
	auto mesh = Mesh({{0, 0, 0}, {3, 0, 0}, {0, 3, 3}}, Identity(3), {0, 1, 2}, {0x40});
	L_Quaternion quarterTurn; // 90 degrees about z
	L_Quaternion::FromAxisAngleDegrees(L_Vector(0.0f, 0.0f, 1.0f, 0.0f), quarterTurn, 90.0f);
	WalkableSurface surface;
	ASSERT_TRUE(surface.Build(*mesh, nullptr, L_Vector(10.0f, 20.0f, 5.0f), quarterTurn));

	EXPECT_EQ(surface.GetId(), WalkableSurface::NoId);
	ASSERT_EQ(surface.GetVertexCount(), 3u);
	ExpectNear(surface.GetVertex(1), L_Vector(10.0f, 23.0f, 5.0f)); // (3, 0, 0) turned to +y
	ASSERT_EQ(surface.GetTriangleCount(), 1u);
	const WalkableTriangle& t = *surface.GetTriangle(0);
	EXPECT_EQ(t.index, 0u);
	EXPECT_EQ(t.surface, &surface);
	EXPECT_EQ(t.flags, 0x40u);
	EXPECT_EQ(t.neighbours[0], nullptr);
	ExpectNear(t.centroid, L_Vector(9.0f, 21.0f, 6.0f));
	EXPECT_EQ(t.centroid.w, 1.0f);
	ExpectNear(t.midpoints[1], L_Vector(8.5f, 21.5f, 6.5f));
	// The plane rises one unit per unit towards -x in the world.
	EXPECT_NEAR(t.GetHeight(9.0f, 21.0f), 6.0f, 1e-4f);
	EXPECT_NEAR(t.GetHeight(8.0f, 21.0f), 7.0f, 1e-4f);
	// Edge 0 runs along +y: its normal is (d.y, -d.x) = (1, 0).
	ExpectNear(t.edges[0].start, surface.GetVertex(0));
	ExpectNear(t.edges[0].end, surface.GetVertex(1));
	ExpectNear(t.edges[0].normal, L_Vector(1.0f, 0.0f, 0.0f));
	L_Vector hit;
	EXPECT_EQ(surface.GetHeightAt(Down(9.0f, 21.0f), hit, WalkableSurface::TopReferenceHeight), &t);
	ExpectNear(hit, L_Vector(9.0f, 21.0f, 6.0f));
}

TEST_F(WalkableSurfaceTest, FlaggedFacesBecomeSegments)
{
	struct Case
	{
		const char* name;
		std::vector<uint32_t> faceValues;
		uint32_t triangles;
		std::vector<L_Vector> secondPoints; // of the segments, in face order
	};
	// Positions 0 and 3 lie within 0.01 of each other; face 1 is (3, 0, 2).
	const Case cases[] = {{"none flagged", {0, 0}, 2, {}}, {"second flagged", {0, Segment | 1}, 1, {{2, 2, 0}}},
		{"other bits only", {1, 4}, 2, {}}, {"all flagged", {Segment, Segment}, 0, {{1, 0, 0}, {2, 2, 0}}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		auto mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {0.005f, -0.005f, 0.009f}}, Identity(4), {0, 1, 2, 3, 0, 2},
			c.faceValues);
		WalkableSurface surface;
		surface.Build(*mesh, nullptr, L_Vector(0.0f, 0.0f, 0.0f), L_Quaternion());
		EXPECT_EQ(surface.GetTriangleCount(), c.triangles);
		ASSERT_EQ(surface.GetSegmentCount(), c.secondPoints.size());
		for (uint32_t i = 0; i < surface.GetSegmentCount(); ++i)
		{
			ExpectNear(surface.GetSegment(i).second, c.secondPoints[i]);
			EXPECT_EQ(surface.GetSegment(i).flags, c.faceValues[c.faceValues.size() - c.secondPoints.size() + i]);
		}
		L_Vector hit;
		EXPECT_EQ(surface.GetHeightAt(Down(1.0f, 0.5f), hit, 0.0f) != nullptr, c.triangles != 0);
	}
	auto degenerate = Mesh({{0, 0, 0}, {1, 0, 0}, {2, 2, 0}, {0.005f, -0.005f, 0.009f}}, Identity(4), {0, 1, 2, 0, 3, 2},
		{0, Segment});
	WalkableSurface surface;
	surface.Build(*degenerate, nullptr, L_Vector(0.0f, 0.0f, 0.0f), L_Quaternion());
	ASSERT_EQ(surface.GetSegmentCount(), 1u);
	ExpectNear(surface.GetSegment(0).first, L_Vector(0, 0, 0));
	ExpectNear(surface.GetSegment(0).second, L_Vector(2, 2, 0)); // the third corner

	// The sample content's deck: its last face is the one segment.
	const Bytes deckBytes = ModelWriters::WriteMesh(ModelSamples::WalkableDeck(), 2.0f);
	L_File deckFile;
	OpenBytes(deckFile, deckBytes);
	L_MeshData deck;
	ASSERT_TRUE(deck.Load(deckFile));
	WalkableSurface deckSurface;
	deckSurface.Build(deck, nullptr, L_Vector(0.0f, 0.0f, 0.0f), L_Quaternion());
	EXPECT_EQ(deckSurface.GetTriangleCount(), deck.GetTriangles().size() - 1);
	ASSERT_EQ(deckSurface.GetSegmentCount(), 1u);
	EXPECT_EQ(deckSurface.GetSegment(0).flags, ModelSamples::DeckSegmentFace);
}

TEST_F(WalkableSurfaceTest, EdgesSharedAcrossSplitVerticesLinkBothWays)
{
	// Vertices 3 and 4 stand on positions 2 and 0: the second triangle runs the diagonal the
	// other way round through vertices of its own.
	auto mesh = Mesh({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {5, 5, 5}}, {0, 1, 2, 2, 0, 3, 4}, {0, 1, 2, 4, 3, 5, 1, 0, 6},
		{0, 0, 0});
	WalkableSurface surface;
	surface.Build(*mesh, nullptr, L_Vector(0.0f, 0.0f, 0.0f), L_Quaternion());
	ASSERT_EQ(surface.GetTriangleCount(), 3u);
	const WalkableTriangle* t0 = surface.GetTriangle(0);
	const WalkableTriangle* t1 = surface.GetTriangle(1);
	const WalkableTriangle* t2 = surface.GetTriangle(2);
	EXPECT_EQ(t0->neighbours[2], t1); // C-A of the first is A-B of the second, reversed
	EXPECT_EQ(t1->neighbours[0], t0);
	EXPECT_EQ(t0->neighbours[1], nullptr);
	EXPECT_EQ(t1->neighbours[1], nullptr);
	EXPECT_EQ(t1->neighbours[2], nullptr);
	// The third triangle shares the first's A-B edge, still open when that pair comes.
	EXPECT_EQ(t0->neighbours[0], t2);
	EXPECT_EQ(t2->neighbours[0], t0);
}

TEST_F(WalkableSurfaceTest, StackedDecksFromTwoMeshesAnswerByReferenceHeight)
{
	auto upper = Deck(5.0f);
	auto lower = Deck(1.0f);
	const L_MeshData* meshes[] = {upper.get(), lower.get()};
	WalkableSurface surface;
	surface.Build(meshes, nullptr, L_Vector(0.0f, 0.0f, 0.0f), L_Quaternion());
	ASSERT_EQ(surface.GetTriangleCount(), 4u);
	ASSERT_EQ(surface.GetVertexCount(), 8u);
	EXPECT_EQ(surface.GetTriangle(3)->index, 3u);
	EXPECT_EQ(surface.GetTriangle(3)->vertices[2], 7u); // the second mesh's corners follow the first's
	// Each deck links its own diagonal; the decks' outer edges stay open.
	EXPECT_EQ(surface.GetTriangle(0)->neighbours[2], surface.GetTriangle(1));
	EXPECT_EQ(surface.GetTriangle(2)->neighbours[2], surface.GetTriangle(3));
	EXPECT_EQ(surface.GetTriangle(0)->neighbours[0], nullptr);
	struct Case
	{
		float reference;
		int32_t triangle; // -1: none
		float height;
	};
	// At (1.5, 0.5) the ray meets the first triangle of each deck; at 3 both are 2 away and the
	// first in triangle order stays.
	for (const Case& c : {Case{WalkableSurface::TopReferenceHeight, 0, 5.0f}, Case{1.2f, 2, 1.0f}, Case{3.0f, 0, 5.0f},
			 Case{-50.0f, 2, 1.0f}})
	{
		L_Vector hit;
		const WalkableTriangle* t = surface.GetHeightAt(Down(1.5f, 0.5f), hit, c.reference);
		ASSERT_NE(t, nullptr) << c.reference;
		EXPECT_EQ(t, surface.GetTriangle(uint32_t(c.triangle))) << c.reference;
		EXPECT_FLOAT_EQ(hit.z, c.height);
	}
	L_Vector hit;
	EXPECT_EQ(surface.GetHeightAt(Down(3.0f, 0.5f), hit, 0.0f), nullptr); // beside the decks
	EXPECT_EQ(surface.GetHeightAt(L_Ray(L_Vector(1.5f, 0.5f, 0.0f), L_Vector(0.0f, 0.0f, -1.0f, 0.0f)), hit, 0.0f), nullptr)
		<< "the decks lie behind the ray";
	surface.Release();
	EXPECT_EQ(surface.GetTriangleCount(), 0u);
	EXPECT_EQ(surface.GetVertexCount(), 0u);
}

TEST_F(WalkableSurfaceTest, PoolHoldsTwentyFreeSurfacesAndReleasesOnlyThoseInUse)
{
	WalkableSurfacePool pool;
	for (int round = 0; round < 2; ++round)
	{
		pool.Init();
		ASSERT_EQ(pool.GetFreeList().GetCount(), WalkableSurfacePool::SurfaceCount);
		int32_t id = 0;
		for (auto* node = pool.GetFreeList().GetHead(); node != nullptr; node = node->next, ++id)
			EXPECT_EQ(static_cast<WalkableSurface*>(node->value)->GetId(), id);
		EXPECT_EQ(pool.GetInUseList().GetCount(), 0u);
		EXPECT_EQ(pool.GetSpareList().GetCount(), 0u);
	}
	for (int32_t id : {-1, 0, 19, 20})
		EXPECT_EQ(pool.ReleaseById(id), nullptr) << id;
	EXPECT_EQ(pool.GetFreeList().GetCount(), WalkableSurfacePool::SurfaceCount);
}

} // namespace
