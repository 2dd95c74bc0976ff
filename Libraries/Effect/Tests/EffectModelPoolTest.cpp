// The models mesh sprites show, on the recording device: the effect model pool (set-up with
// every part shown, exhaustion, release on a definition's reset) and the mesh batch that draws
// one through the effect model system.
#include "EffectCaches.h"
#include "EffectModelSupport.h"
#include "EffectRunSupport.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectSystem.h"
#include "RasterizerFixture.h"

#include <algorithm>
#include <set>
#include <string>

namespace
{
constexpr int32_t CubeModel = CubeModelArchives::CubeModel;

// A sprite of one mesh key showing the cube: depth 2, green, unrotated (facing mode 9).
const char* const MeshSprite = R"({ "format": "EFTD", "sprites": [ { "life": 1000,
	"motion": { "keys": [ { "facingMode": 9 } ] },
	"keys": [ { "drawMode": 1, "modelIndex": 1, "size": [1, 1, 2], "color": 4278255360 } ] } ] })";

class EffectModelPoolTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		m_cube.Build(0); // the definition hides the cube's one part
		ASSERT_TRUE(InitEffectModelSystem(m_cube.archives, &L_ModelSystem::EffectRuntimeParams, false));
		InitEffectPools();
	}
	void TearDown() override
	{
		FreeEffectPools();
		FreeEffectDefinitionTable();
		RasterizerTest::TearDown();
	}

	CubeModelArchives m_cube;
};
} // namespace

TEST_F(EffectModelPoolTest, AcquiredModelIsSetUpWithEveryPartShown)
{
	L_PointerListNode* node = AcquireEffectModel(CubeModel);
	ASSERT_NE(node, nullptr);
	L_ModelInstance* model = GetEffectModel(node);
	ASSERT_NE(model, nullptr);
	EXPECT_TRUE(model->IsSetUp());
	EXPECT_TRUE(model->IsPartShown(0)); // hidden by the definition
	EXPECT_EQ(static_cast<EffectModelEntry*>(node->value)->modelIndex, CubeModel);
	EXPECT_FLOAT_EQ(GetEffectModelClearance(node), 0.5f); // the unit cube's half side
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount - 1);

	// A model that cannot be set up takes nothing.
	EXPECT_EQ(AcquireEffectModel(7), nullptr);
	EXPECT_EQ(AcquireEffectModel(-1), nullptr);
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount - 1);

	ReleaseEffectModel(node);
	EXPECT_EQ(GetEffectModel(node), nullptr);
	EXPECT_EQ(GetEffectModelClearance(node), 0.0f);
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
	ReleaseEffectModel(node); // a second release finds nothing to give back
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
}

TEST_F(EffectModelPoolTest, ModelSystemNeedsBothSettings)
{
	EXPECT_FALSE(InitEffectModelSystem(nullptr, &L_ModelSystem::EffectRuntimeParams, false));
	EXPECT_FALSE(InitEffectModelSystem(m_cube.archives, nullptr, false));
	// Initialising again gives back the models set up from the old caches and keeps the pool.
	ASSERT_NE(AcquireEffectModel(CubeModel), nullptr);
	ASSERT_TRUE(InitEffectModelSystem(m_cube.archives, &L_ModelSystem::EffectRuntimeParams, false));
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
	EXPECT_NE(AcquireEffectModel(CubeModel), nullptr);
}

TEST_F(EffectModelPoolTest, ModelBeyondThePoolLeavesItsKeyWithout)
{
	std::set<L_PointerListNode*> nodes;
	for (uint32_t i = 0; i < EffectModelCount; ++i)
		nodes.insert(AcquireEffectModel(CubeModel));
	EXPECT_EQ(nodes.size(), size_t(EffectModelCount));
	EXPECT_EQ(nodes.count(nullptr), 0u);
	EXPECT_EQ(AcquireEffectModel(CubeModel), nullptr);

	// The 257th model: the definition still reads, its mesh key shows nothing.
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadEffect(MeshSprite, definition));
	EXPECT_EQ(definition.GetSpriteRecord(0)->keys.keys[0].model, nullptr);

	ReleaseEffectModels();
	EXPECT_EQ(GetFreeEffectModelCount(), 0u);
	InitEffectModelPool();
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
	for (L_PointerListNode* node : nodes)
		EXPECT_EQ(GetEffectModel(node), nullptr);
}

TEST_F(EffectModelPoolTest, LoadAndReleaseCyclesLeaveThePoolFull)
{
	Bytes bytes;
	std::string error;
	ASSERT_TRUE(fxgen::CompileJson(MeshSprite, bytes, error)) << error;
	MemoryArchive effects;
	effects.Add("mesh.eft", bytes);
	SetEffectDefinitionTable(1, &effects);
	for (int cycle = 0; cycle < 300; ++cycle)
	{
		L_PointerListNode* node = AcquireEffectDefinition(0);
		ASSERT_NE(node, nullptr) << cycle;
		const L_EffectDefinition* definition = static_cast<L_EffectDefinition*>(node->value);
		ASSERT_NE(GetEffectModel(definition->sprites[0].keys.keys[0].model), nullptr) << cycle;
		ASSERT_EQ(GetFreeEffectModelCount(), EffectModelCount - 1);
		ReleaseEffectDefinitionNode(node);
	}
	EXPECT_EQ(GetFreeEffectModelCount(), EffectModelCount);
}

TEST_F(EffectModelPoolTest, MeshBatchDrawsTheModelLitColouredAndPlaced)
{
	L_EffectDefinition definition;
	ASSERT_TRUE(ReadEffect(MeshSprite, definition));
	L_PointerListNode* node = definition.GetSpriteRecord(0)->keys.keys[0].model;
	L_ModelInstance* model = GetEffectModel(node);
	ASSERT_NE(model, nullptr);
	StartedMeshSprite started;
	ASSERT_NO_FATAL_FAILURE(started.Start(definition, L_Vector(3.0f, 4.0f, 5.0f)));

	L_EffectSystem system;
	uint32_t source = 0, destination = 0;
	L_Rasterizer::SetBlendModes(9, 3, source, destination);
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableNormalizingNormals(false);
	system.QueueParticle(started.sprite);
	Log().Clear();
	system.Draw(1100);

	// Lighting and normalisation (scale 2) on, the world placed, the cube drawn, all before
	// the states come back.
	const std::vector<std::string>& calls = Log().Calls();
	auto at = [&](const std::string& call, size_t from = 0)
	{ return size_t(std::find(calls.begin() + long(from), calls.end(), call) - calls.begin()); };
	const size_t lit = at("SetRenderState(137, 1)");
	const size_t normalised = at("SetRenderState(143, 1)");
	const size_t drawn = at("DrawIndexedPrimitive(4, 0, 0, 24, 0, 12)");
	const size_t unlit = at("SetRenderState(137, 0)", lit);
	ASSERT_LT(drawn, calls.size());
	EXPECT_LT(lit, drawn);
	EXPECT_LT(normalised, drawn);
	EXPECT_LT(drawn, unlit);
	EXPECT_LT(unlit, calls.size());
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive("), 1u);
	EXPECT_FALSE(L_Rasterizer::EnableLighting(false));
	EXPECT_FALSE(L_Rasterizer::EnableNormalizingNormals(false));
	L_Rasterizer::SetBlendModes(1, 1, source, destination);
	EXPECT_EQ(source, 9u);
	EXPECT_EQ(destination, 3u);

	// The sprite's colour on every part; its place scaled by depth 2, unrotated.
	const L_ColorFloat& colour = model->GetPartColours(0)->diffuse;
	EXPECT_FLOAT_EQ(colour.r, 0.0f);
	EXPECT_FLOAT_EQ(colour.g, 1.0f);
	EXPECT_FLOAT_EQ(colour.a, 1.0f);
	const L_Matrix& world = model->GetWorldMatrix();
	const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1};
	for (int i = 0; i < 16; ++i)
		EXPECT_NEAR(world.m[i], expected[i], 1e-5f) << i;

	started.Release();
}
