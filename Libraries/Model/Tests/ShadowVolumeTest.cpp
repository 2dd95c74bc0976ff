// Shadow volumes from small hand-made meshes on the recording device: the edge data of closed
// and open meshes, the edge index against the plain search, the volume of a cube under a light,
// staleness, the pools' limits, and the two stencil passes with their batches, including the
// volumes too large for the buffers and a failed lock.
#include "L_Light.h"
#include "L_MeshData.h"
#include "L_ShadowEdgeData.h"
#include "L_ShadowLight.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"
#include "RasterizerFixture.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace ModelWriters;

std::unique_ptr<L_MeshData> LoadMesh(const MeshDescription& description)
{
	const Bytes bytes = WriteMesh(description, 2.0f);
	L_File file;
	OpenBytes(file, bytes);
	auto mesh = std::make_unique<L_MeshData>();
	EXPECT_TRUE(mesh->Load(file));
	return mesh;
}

MeshDescription CastingPlane()
{
	MeshDescription plane = ModelSamples::QuadGrid(1, 1);
	plane.flags = L_MeshData::FlagShadows;
	return plane;
}

class ShadowSystemTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		m_settings.depthFormat = D3DFMT_D24S8;
		ASSERT_TRUE(Start());
		ASSERT_TRUE(L_ShadowSystem::Init());
		m_cube = LoadMesh(ModelSamples::ClosedCube());
		m_sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
		L_LightManager::GetLight(m_sun)->SetDirection(L_Vector(0.0f, 0.0f, -1.0f));
		ASSERT_TRUE(L_LightManager::ActivateLight(m_sun));
	}

	void TearDown() override
	{
		L_ShadowSystem::Kill();
		RasterizerTest::TearDown();
	}

	// count volumes of the mesh, enabled and visible, on a light with room for them.
	L_ShadowLight* LightWith(const L_MeshData& mesh, uint32_t count)
	{
		L_ShadowLight* light = L_ShadowSystem::CreateShadowLight(m_sun, 500);
		for (uint32_t i = 0; i < count; ++i)
		{
			L_ShadowVolume* volume = light->AddVolume(L_ShadowSystem::AcquireEdgeData(mesh), nullptr, nullptr);
			EXPECT_NE(volume, nullptr);
			if (volume == nullptr)
				break;
			volume->enabled = volume->visible = 1;
		}
		return light;
	}

	std::unique_ptr<L_MeshData> m_cube;
	HLLIGHT m_sun = nullptr;
};
}

TEST(ShadowEdgeDataTest, ClosedMeshesLinkEveryEdgeAndOpenOnesFail)
{
	MeshDescription limb = ModelSamples::SkinnedLimb();
	struct Case
	{
		const char* what;
		MeshDescription mesh;
		bool builds;
		uint32_t positions;
	};
	const Case cases[] = {{"cube over split vertices", ModelSamples::ClosedCube(), true, 8}, {"two-sided diamond", limb, true, 4},
		{"two-triangle plane", CastingPlane(), false, 0}, {"torus with shared edges", ModelSamples::RandomClosedMesh(7, 4, 3, 5), true, 12}};
	for (const Case& c : cases)
	{
		const std::unique_ptr<L_MeshData> mesh = LoadMesh(c.mesh);
		L_ShadowEdgeData data;
		EXPECT_EQ(data.Build(*mesh), c.builds) << c.what;
		EXPECT_EQ(data.GetVertexCount(), c.positions) << c.what;
		if (!c.builds)
		{
			EXPECT_EQ(data.GetTriangleCount(), 0u) << c.what;
			continue;
		}
		EXPECT_EQ(data.GetTriangleCount(), mesh->GetTriangleCount()) << c.what;
		EXPECT_EQ(data.GetMesh(), mesh.get());
		// Every neighbour really shares the edge by position id.
		const auto& triangles = data.GetTriangles();
		for (const L_ShadowEdgeData::Triangle& t : triangles)
			for (uint32_t j = 0; j < 3; ++j)
			{
				ASSERT_GE(t.neighbours[j], 0) << c.what;
				const L_ShadowEdgeData::Triangle& other = triangles[uint32_t(t.neighbours[j])];
				const uint16_t a = t.corners[j], b = t.corners[(j + 1) % 3];
				bool shares = false;
				for (uint32_t k = 0; k < 3; ++k)
				{
					const uint16_t p = other.corners[k], q = other.corners[(k + 1) % 3];
					shares |= (p == a && q == b) || (p == b && q == a);
				}
				EXPECT_TRUE(shares) << c.what;
			}
	}
}

TEST(ShadowEdgeDataTest, RefusesPositionIdsItCannotHold)
{
	L_ShadowEdgeData data;
	// A closed pair of triangles over ids the 16-bit corners can hold, then the limit passed.
	const std::vector<uint16_t> pair = {0, 1, 2, 0, 2, 1};
	EXPECT_TRUE(data.Build(pair, 3));
	EXPECT_FALSE(data.Build(pair, L_ShadowEdgeData::MaxPositions + 1));
	EXPECT_FALSE(data.Build(pair, 2)); // an id at the position count
	EXPECT_FALSE(data.Build({}, 3)); // nothing to cast
	EXPECT_EQ(data.GetTriangleCount(), 0u);
}

TEST(ShadowEdgeDataTest, EdgeIndexGivesTheNeighboursOfTheOrderedSearch)
{
	std::mt19937 random(38);
	for (uint32_t round = 0; round < 1000; ++round)
	{
		const MeshDescription description =
			ModelSamples::RandomClosedMesh(uint32_t(random()), 3 + random() % 6, 3 + random() % 6, random() % 2 == 0 ? 0 : random() % 12);
		std::vector<L_ShadowEdgeData::Triangle> indexed(description.indices.size() / 3), searched;
		for (size_t i = 0; i < indexed.size(); ++i)
			for (uint32_t j = 0; j < 3; ++j)
			{
				indexed[i].corners[j] = uint16_t(description.valueIndices[L_MeshData::AttributePosition][description.indices[i * 3 + j]]);
				indexed[i].neighbours[j] = -1;
			}
		searched = indexed;
		L_ShadowEdgeData::LinkByEdgeIndex(indexed);
		L_ShadowEdgeData::LinkBySearch(searched);
		for (size_t i = 0; i < indexed.size(); ++i)
			for (uint32_t j = 0; j < 3; ++j)
				ASSERT_EQ(indexed[i].neighbours[j], searched[i].neighbours[j]) << "round " << round << " triangle " << i << " edge " << j;
	}
}

TEST_F(ShadowSystemTest, CubeUnderALightStraightDown)
{
	L_ShadowLight* light = LightWith(*m_cube, 1);
	L_ShadowVolume& volume = *light->GetVolumes()[0];
	light->Update();
	ASSERT_TRUE(volume.built);
	EXPECT_EQ(volume.GetMeshVertexCount(), 8u);

	// Facing: the top and the four sides (edge-on counts), not the bottom.
	uint32_t facing = 0;
	for (const L_ShadowVolume::Face& face : volume.GetFaces())
	{
		const bool bottom = face.normal.z < 0.0f;
		EXPECT_EQ(face.facing, bottom ? 0 : 1);
		facing += face.facing;
	}
	EXPECT_EQ(facing, 10u);

	// The silhouette is the ring around the bottom: four edges between bottom corners.
	const std::vector<L_Vector>& positions = volume.GetMeshPositions();
	ASSERT_EQ(volume.GetSilhouetteEdgeCount(), 4u);
	for (uint32_t e = 0; e < 4; ++e)
	{
		const L_ShadowVolume::Edge edge = volume.GetSilhouetteEdges()[e];
		EXPECT_EQ(positions[edge.from].z, -0.5f);
		EXPECT_EQ(positions[edge.to].z, -0.5f);
		EXPECT_NE(edge.from, edge.to);
	}
	EXPECT_EQ(volume.GetVertexCount(), 16u);
	EXPECT_EQ(volume.GetIndexCount(), 12u * 3 + 4 * 6);
	for (uint32_t i = 0; i < 8; ++i)
	{
		EXPECT_TRUE(volume.GetVertices()[i] == positions[i]);
		EXPECT_NEAR(volume.GetVertices()[8 + i].z, positions[i].z - 30.0f, 1e-3f); // the light keeps a fast unit vector
	}
	// The far cap is the bottom pushed 30 units down; every index stays inside the volume.
	for (uint32_t i = 0; i < volume.GetIndexCount(); ++i)
		EXPECT_LT(volume.GetIndices()[i], 16u);
}

TEST_F(ShadowSystemTest, APlacedVolumeExtrudesAlongTheLightInTheWorld)
{
	L_ShadowLight* light = LightWith(*m_cube, 1);
	L_ShadowVolume& volume = *light->GetVolumes()[0];
	L_Quaternion turn = ModelSamples::AxisRotation(1.0f, 0.0f, 0.0f, 1.2f);
	volume.SetRotation(turn);
	volume.SetPosition(L_Vector(5.0f, -3.0f, 2.0f));
	light->Update();
	const L_Matrix world = L_Matrix::FromTranslationRotation(volume.GetPosition(), volume.GetRotation());
	for (uint32_t i = 0; i < 8; ++i)
	{
		L_Vector near = volume.GetVertices()[i], far = volume.GetVertices()[8 + i];
		near.TransformPoint(world);
		far.TransformPoint(world);
		EXPECT_NEAR(far.x - near.x, 0.0f, 1e-3f);
		EXPECT_NEAR(far.y - near.y, 0.0f, 1e-3f);
		EXPECT_NEAR(far.z - near.z, -30.0f, 1e-3f);
	}
}

TEST_F(ShadowSystemTest, OnlyStaleVolumesAreRebuilt)
{
	L_ShadowLight* light = LightWith(*m_cube, 2);
	L_ShadowVolume& first = *light->GetVolumes()[0];
	L_ShadowVolume& second = *light->GetVolumes()[1];
	auto builds = [&]
	{ return std::vector<uint32_t>{first.GetBuildCount(), second.GetBuildCount()}; };
	light->Update();
	light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{1, 1}));
	first.SetPosition(L_Vector(1.0f, 0.0f, 0.0f));
	second.SetPosition(L_Vector(0.0f, 0.0f, 0.0f)); // where it was
	light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{2, 1}));
	L_LightManager::GetLight(m_sun)->SetDirection(L_Vector(0.0f, 1.0f, -1.0f));
	light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{3, 2}));
	// Hidden or disabled volumes wait; an inactive light builds nothing.
	second.visible = 0;
	first.SetScale(L_Vector(2.0f, 2.0f, 2.0f));
	second.SetScale(L_Vector(2.0f, 2.0f, 2.0f));
	L_LightManager::DeactivateLight(m_sun);
	light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{3, 2}));
	ASSERT_TRUE(L_LightManager::ActivateLight(m_sun));
	light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{4, 2}));
}

TEST_F(ShadowSystemTest, PoolsAndCapacitiesRefuseCleanly)
{
	EXPECT_EQ(L_ShadowSystem::CreateShadowLight(m_sun, 0), nullptr);
	std::vector<L_ShadowLight*> lights;
	for (uint32_t i = 0; i < L_ShadowSystem::LightCount; ++i)
		lights.push_back(L_ShadowSystem::CreateShadowLight(m_sun, 2));
	EXPECT_EQ(L_ShadowSystem::CreateShadowLight(m_sun, 2), nullptr);

	// A light at its capacity refuses, and so does an empty volume pool; each volume holds one
	// reference to the cube's shared edge data, and a refused one takes none.
	L_ShadowEdgeSlot* edges = L_ShadowSystem::AcquireEdgeData(*m_cube);
	ASSERT_NE(edges, nullptr);
	auto add = [&](L_ShadowLight* light)
	{
		L_ShadowVolume* volume = light->AddVolume(L_ShadowSystem::AcquireEdgeData(*m_cube), nullptr, nullptr);
		if (volume == nullptr)
			L_ShadowSystem::ReleaseEdgeData(edges);
		return volume;
	};
	EXPECT_NE(add(lights[0]), nullptr);
	EXPECT_NE(add(lights[0]), nullptr);
	EXPECT_EQ(add(lights[0]), nullptr);
	EXPECT_EQ(lights[0]->AddVolume(nullptr, nullptr, nullptr), nullptr);
	EXPECT_EQ(edges->references, 3u);
	L_ShadowSystem::ReleaseShadowLight(lights[1]);
	L_ShadowLight* wide = L_ShadowSystem::CreateShadowLight(m_sun, 600);
	uint32_t taken = 0;
	while (add(wide) != nullptr)
		++taken;
	EXPECT_EQ(taken, L_ShadowSystem::VolumeCount - 2);
	EXPECT_EQ(L_ShadowSystem::GetFreeVolumeCount(), 0u);
	EXPECT_EQ(edges->references, 1u + L_ShadowSystem::VolumeCount);
	L_ShadowSystem::ResetLights();
	EXPECT_EQ(L_ShadowSystem::GetFreeVolumeCount(), L_ShadowSystem::VolumeCount);
	EXPECT_EQ(edges->references, 1u);

	// Edge data: one slot per mesh, shared; the slots run out at 1,024.
	EXPECT_EQ(L_ShadowSystem::AcquireEdgeData(*m_cube), edges);
	EXPECT_EQ(edges->references, 2u);
	std::vector<L_ShadowEdgeSlot*> slots;
	while (L_ShadowEdgeSlot* slot = L_ShadowSystem::CreateEdgeData())
		slots.push_back(slot);
	EXPECT_EQ(slots.size(), L_ShadowSystem::EdgeDataCount - 1);
	const std::unique_ptr<L_MeshData> other = LoadMesh(ModelSamples::RandomClosedMesh(1, 3, 3, 0));
	EXPECT_EQ(L_ShadowSystem::AcquireEdgeData(*other), nullptr);
	for (L_ShadowEdgeSlot* slot : slots)
		L_ShadowSystem::ReleaseEdgeData(slot);
	L_ShadowSystem::ReleaseEdgeData(edges);
	L_ShadowSystem::ReleaseEdgeData(edges);
	L_ShadowSystem::ReleaseEdgeData(edges); // past zero: nothing
	EXPECT_EQ(L_ShadowSystem::GetUsedEdgeDataCount(), 0u);
	// An open mesh takes no slot.
	const std::unique_ptr<L_MeshData> plane = LoadMesh(CastingPlane());
	EXPECT_EQ(L_ShadowSystem::AcquireEdgeData(*plane), nullptr);
	EXPECT_EQ(L_ShadowSystem::GetUsedEdgeDataCount(), 0u);
}

TEST_F(ShadowSystemTest, DrawCountsUpOnBackFacesThenDownOnFrontFaces)
{
	L_ShadowLight* light = LightWith(*m_cube, 2);
	light->GetVolumes()[1]->SetScale(L_Vector(2.0f, 3.0f, 4.0f));
	light->GetVolumes()[1]->SetPosition(L_Vector(7.0f, 0.0f, 0.0f));
	light->clearVisibleAfterDraw = true;
	light->Update();
	// States other than the ones the passes need, so that each must be set and then restored.
	L_Rasterizer::SetCullMode(D3DCULL_NONE);
	L_Rasterizer::EnableLighting(true);
	L_Rasterizer::EnableAlphaBlend(false);
	L_Rasterizer::SetStencilCompare(D3DCMP_NEVER);
	L_Rasterizer::SetShadeMode(D3DSHADE_GOURAUD);
	const RecordingDevice& device = Device();
	const D3DRENDERSTATETYPE saved[] = {D3DRS_LIGHTING, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE,
		D3DRS_ZWRITEENABLE, D3DRS_SPECULARENABLE, D3DRS_SHADEMODE, D3DRS_ZFUNC, D3DRS_STENCILENABLE, D3DRS_STENCILFUNC, D3DRS_STENCILZFAIL,
		D3DRS_CULLMODE};
	std::vector<uint32_t> before;
	for (D3DRENDERSTATETYPE state : saved)
		before.push_back(device.RenderState(state));
	Log().Clear();
	light->Draw();

	// Pass one: INCR with CULL_CW; pass two: DECR with CULL_CCW; each pass draws both volumes.
	const std::vector<std::string>& calls = Log().Calls();
	auto at = [&](const std::string& text)
	{
		for (size_t i = 0; i < calls.size(); ++i)
			if (calls[i] == text)
				return i;
		return calls.size();
	};
	const std::string draw = "DrawIndexedPrimitive(4, 0, 0, 5460, 0, 20)";
	const std::string drawSecond = "DrawIndexedPrimitive(4, 0, 0, 5460, 60, 20)";
	std::vector<size_t> draws;
	for (size_t i = 0; i < calls.size(); ++i)
		if (calls[i].rfind("DrawIndexedPrimitive", 0) == 0)
			draws.push_back(i);
	ASSERT_EQ(draws.size(), 4u);
	EXPECT_EQ(calls[draws[0]], draw);
	EXPECT_EQ(calls[draws[1]], drawSecond);
	EXPECT_EQ(calls[draws[2]], draw);
	EXPECT_EQ(calls[draws[3]], drawSecond);
	const size_t incr = at("SetRenderState(54, 7)"), cw = at("SetRenderState(22, 2)");
	const size_t decr = at("SetRenderState(54, 8)"), ccw = at("SetRenderState(22, 3)");
	EXPECT_LT(incr, draws[0]);
	EXPECT_LT(cw, draws[0]);
	EXPECT_GT(decr, draws[1]);
	EXPECT_LT(decr, draws[2]);
	EXPECT_GT(ccw, draws[1]);
	EXPECT_LT(ccw, draws[2]);
	for (const char* state : {"SetRenderState(137, 0)", "SetRenderState(27, 1)", "SetRenderState(19, 1)", "SetRenderState(20, 2)",
			 "SetRenderState(9, 1)", "SetRenderState(23, 2)", "SetRenderState(52, 1)", "SetRenderState(56, 8)"})
		EXPECT_LT(at(state), draws[0]) << state;
	EXPECT_EQ(Log().CountOf("Lock("), 2u); // one fill serves both passes

	// The batch entries: placement, scale less 0.01, first index and triangles.
	const L_ShadowBatchEntry& entry = L_ShadowSystem::GetBatchEntry(1);
	EXPECT_TRUE(entry.position == L_Vector(7.0f, 0.0f, 0.0f));
	EXPECT_FLOAT_EQ(entry.scale.x, 1.99f);
	EXPECT_FLOAT_EQ(entry.scale.y, 2.99f);
	EXPECT_FLOAT_EQ(entry.scale.z, 3.99f);
	EXPECT_EQ(entry.firstIndex, 60u);
	EXPECT_EQ(entry.triangleCount, 20u);
	EXPECT_FLOAT_EQ(L_ShadowSystem::GetBatchEntry(0).scale.x, 0.99f);

	// Everything set back, and the volumes wait to be shown again.
	for (size_t i = 0; i < std::size(saved); ++i)
		EXPECT_EQ(device.RenderState(saved[i]), before[i]) << saved[i];
	EXPECT_EQ(light->GetVolumes()[0]->visible, 0);
	Log().Clear();
	light->Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
}

TEST_F(ShadowSystemTest, BothPassesDrawEveryVolumeWhenTheyNeedMoreThanOneBatch)
{
	// 16 vertices a cube: 341 fit the vertex buffer, so 400 take two batches.
	L_ShadowLight* light = LightWith(*m_cube, 400);
	light->Update();
	Log().Clear();
	light->Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 800u);
	EXPECT_EQ(Log().CountOf("Lock("), 8u); // two buffers, two batches, two passes
	EXPECT_EQ(L_ShadowSystem::GetSkippedVolumeCount(), 0u);
}

TEST_F(ShadowSystemTest, VolumesTooLargeForTheBuffersAreSkippedAndCounted)
{
	struct Case
	{
		const char* what;
		MeshDescription mesh;
	};
	// 2,760 positions make 5,520 vertices; 14,000 triangles make more than 32,768 indices.
	const Case cases[] = {{"too many vertices", ModelSamples::RandomClosedMesh(3, 60, 46, 0)},
		{"too many indices", ModelSamples::RandomClosedMesh(4, 50, 50, 9000)}};
	for (const Case& c : cases)
	{
		L_ShadowSystem::ResetLights();
		const std::unique_ptr<L_MeshData> large = LoadMesh(c.mesh);
		L_ShadowLight* light = LightWith(*m_cube, 1);
		L_ShadowVolume* big = light->AddVolume(L_ShadowSystem::AcquireEdgeData(*large), nullptr, nullptr);
		ASSERT_NE(big, nullptr) << c.what;
		big->enabled = big->visible = 1;
		light->AddVolume(L_ShadowSystem::AcquireEdgeData(*m_cube), nullptr, nullptr)->enabled = 1;
		light->GetVolumes()[2]->visible = 1;
		light->Update();
		ASSERT_TRUE(big->GetVertexCount() > L_ShadowSystem::VertexCapacity || big->GetIndexCount() > L_ShadowSystem::IndexCapacity) << c.what;
		const uint32_t skipped = L_ShadowSystem::GetSkippedVolumeCount();
		Log().Clear();
		light->Draw();
		EXPECT_EQ(L_ShadowSystem::GetSkippedVolumeCount(), skipped + 1) << c.what;
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 4u) << c.what; // the two cubes, twice
		EXPECT_EQ(L_ShadowSystem::GetBatchEntry(1).firstIndex, 60u) << c.what;
	}
}

TEST_F(ShadowSystemTest, AFailedLockDrawsNoVolumeThatFrame)
{
	L_ShadowLight* light = LightWith(*m_cube, 3);
	light->Update();
	const uint32_t cull = Device().RenderState(D3DRS_CULLMODE);
	for (const char* failing : {"Lock(VertexBuffer", "Lock(IndexBuffer"})
	{
		Log().Clear();
		Log().FailCall(failing, D3DERR_INVALIDCALL);
		light->Draw();
		EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u) << failing;
		EXPECT_EQ(Device().RenderState(D3DRS_CULLMODE), cull) << failing;
		Log().ClearFailures();
	}
	Log().Clear();
	light->Draw();
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 6u);
}
