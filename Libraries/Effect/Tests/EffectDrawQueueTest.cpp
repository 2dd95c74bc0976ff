// The effect draw queue on the recording device: how a frame's particles are sorted and packed
// into batches, what each batch draws, and that the rasterizer's states survive a frame.
#include "EffectPoolSizes.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectParticle.h"
#include "L_EffectSystem.h"
#include "L_IndexBuffer.h"
#include "L_VertexBuffer.h"
#include "RasterizerFixture.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// A particle of fixed geometry and state; its vertices carry its tag, so the buffer shows who
// wrote where.
class FakeParticle final : public L_EffectParticle
{
public:
	uint32_t GetKind() const override { return kind; }
	void Update(uint32_t) override {}
	// The base class fills the batch first, so that the fields set afterwards stand. Depth writes
	// follow the mesh flag: on for meshes, off for the rest.
	void GetRenderSetup(uint32_t, EffectBatch& out) override
	{
		L_EffectParticle::GetRenderSetup(0, out);
		out.mesh = mesh;
		out.additive = additive;
		out.texture = texture;
		out.depthWrite = mesh;
	}
	void GetTransform(EffectBatch& out) override { out.modelColor = tag; }
	// Indices count from the start of the shared buffer, so the base is added. A quad at base 4
	// gets 4, 5, 6, 7, 4, 5; the modulo keeps them inside the particle's own vertices for any
	// index count.
	void WriteVertices(EffectVertex* vertices, uint16_t* indices, uint32_t base) override
	{
		for (uint32_t i = 0; i < vertexCount; ++i)
			vertices[i] = {0.0f, 0.0f, 0.0f, tag, 0u, 0.0f, 0.0f};
		for (uint32_t i = 0; i < indexCount; ++i)
			indices[i] = uint16_t(base + i % vertexCount);
	}
	uint32_t GetVertexCount() const override { return vertexCount; }
	uint32_t GetIndexCount() const override { return indexCount; }
	uint32_t GetPrimitiveCount() const override { return indexCount / 3; }

	uint32_t kind = KindSprite, tag = 0, vertexCount = 4, indexCount = 6;
	uint8_t mesh = 0, additive = 0;
	HLTEXTURE texture = nullptr;
};

// Keeps the two values the tests compare. The defaulted equality lets whole vectors of calls be
// checked at once.
struct DrawCall
{
	uint32_t startIndex, primitiveCount;
	bool operator==(const DrawCall&) const = default;
};

class EffectDrawQueueTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		// The queue needs the started device for its vertex and index buffers, and TearDown frees
		// it before the device goes.
		EffectDrawQueue().Init(EffectPoolSizes::batches);
	}
	void TearDown() override
	{
		EffectDrawQueue().Free();
		RasterizerTest::TearDown();
	}

	// Queues the particle before returning it, so a test may still change its fields: they are
	// read in Draw. Each one is allocated separately because the system holds its address, which
	// must not move when the vector grows.
	FakeParticle& Add(float distance, uint32_t tag = 0)
	{
		m_particles.push_back(std::make_unique<FakeParticle>());
		FakeParticle& particle = *m_particles.back();
		particle.cameraDistanceSquared = distance;
		particle.tag = tag;
		m_system.QueueParticle(&particle);
		return particle;
	}

	// Runs one frame and rebuilds the draw calls from the device log. The log is cleared first, so
	// calls of set-up and earlier frames do not count.
	std::vector<DrawCall> Draw()
	{
		Log().Clear();
		m_system.Draw(0);
		std::vector<DrawCall> calls;
		for (const std::string& call : Log().CallsStartingWith("DrawIndexedPrimitive("))
		{
			uint32_t type, minIndex, vertexCount, start, count;
			int32_t base;
			// All six fields must parse, or the start and count would be used without a value.
			EXPECT_EQ(std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertexCount, &start, &count), 6);
			calls.push_back({start, count});
		}
		return calls;
	}

	// Looks behind the queue's handle at the memory of the recording buffer. Batches refill it
	// from the start, so it shows the latest fill, and the queue must be initialised.
	const EffectVertex* Vertices()
	{
		auto* buffer = dynamic_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(EffectDrawQueue().GetVertexBuffer())->buffer);
		return reinterpret_cast<const EffectVertex*>(buffer->Data().Bytes().data());
	}
	const std::vector<uint8_t>& IndexBytes()
	{
		auto* buffer = dynamic_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(EffectDrawQueue().GetIndexBuffer())->buffer);
		return buffer->Data().Bytes();
	}

	L_EffectSystem m_system;
	std::vector<std::unique_ptr<FakeParticle>> m_particles;
};

TEST_F(EffectDrawQueueTest, FullBuffersFlushIntoBatchesOfOneState)
{
	// 600 quads split into 255 + 255 + 90, at two triangles each: 510, 510 and 180. Every call
	// starts at index 0 because a flush begins the buffers again.
	for (uint32_t i = 0; i < 600; ++i)
		Add(1.0f);
	// 255 quads fill 1020 vertices; the next would reach 1024 and flushes.
	EXPECT_EQ(Draw(), (std::vector<DrawCall>{{0, 510}, {0, 510}, {0, 180}}));
	EXPECT_EQ(m_system.GetQueuedCount(), 0u);
	EXPECT_EQ(EffectDrawQueue().GetFreeCount(), EffectPoolSizes::batches);
	EXPECT_EQ(EffectDrawQueue().GetQueuedCount(), 0u);
}

TEST_F(EffectDrawQueueTest, StateChangesAndKindsSplitBatches)
{
	int textureObject = 0;
	// A local's address serves as a non-null handle. All three particles share it, so texture
	// never splits a batch here.
	const HLTEXTURE texture = reinterpret_cast<HLTEXTURE>(&textureObject);
	struct Case
	{
		const char* name;
		std::vector<DrawCall> calls;
		void (*set)(FakeParticle& near, FakeParticle& middle, FakeParticle& far);
	};
	// A quad takes 6 indices and 2 triangles. In the mesh case the near sprite starts at 6, not
	// 12, so the mesh uses no index space; in the additive case the middle quad does, and the near
	// one starts at 12.
	const Case cases[] = {
		{"one state", {{0, 6}}, [](FakeParticle&, FakeParticle&, FakeParticle&) {}},
		// The mesh takes a batch of its own; without a model it draws nothing.
		{"mesh between sprites", {{0, 2}, {6, 2}}, [](FakeParticle&, FakeParticle& middle, FakeParticle&)
			{ middle.mesh = 1; }},
		{"light draws nothing and breaks no run", {{0, 4}}, [](FakeParticle&, FakeParticle& middle, FakeParticle&)
			{ middle.kind = L_EffectParticle::KindLight; }},
		{"additive apart from alpha", {{0, 2}, {6, 2}, {12, 2}}, [](FakeParticle&, FakeParticle& middle, FakeParticle&)
			{ middle.additive = 1; }}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		m_particles.clear();
		FakeParticle& near = Add(1.0f, 1);
		FakeParticle& far = Add(9.0f, 3);
		// Queued last although its distance lies between the others. Without sorting, near and far
		// would be neighbours and the mesh case would give a single run of 4 triangles.
		FakeParticle& middle = Add(4.0f, 2);
		near.texture = middle.texture = far.texture = texture;
		c.set(near, middle, far);
		EXPECT_EQ(Draw(), c.calls);
		EXPECT_EQ(EffectDrawQueue().GetFreeCount(), EffectPoolSizes::batches);
	}
}

TEST_F(EffectDrawQueueTest, FarthestParticleIsWrittenFirst)
{
	Add(2.0f, 2);
	Add(8.0f, 8);
	Add(0.5f, 1);
	Add(4.0f, 4);
	Draw();
	const EffectVertex* vertices = Vertices();
	const uint32_t expected[] = {8, 4, 2, 1};
	// Four vertices per quad, so i * 4 is the first vertex of the i-th particle written.
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(vertices[i * 4].color, expected[i]) << i;
	const uint16_t* indices = reinterpret_cast<const uint16_t*>(IndexBytes().data());
	EXPECT_EQ(indices[6], 4); // the second quad's base vertex
}

TEST_F(EffectDrawQueueTest, EveryStateIsBackAfterAFrame)
{
	uint32_t source = 0, destination = 0;
	// The starting values are chosen to be recognised at the end, where each setter hands back the
	// value it replaces.
	L_Rasterizer::SetBlendModes(9, 3, source, destination);
	L_Rasterizer::SetCullMode(3);
	L_Rasterizer::EnableLighting(true);
	L_Rasterizer::EnableAlphaBlend(false);
	L_Rasterizer::EnableAlphaTest(true);
	L_Rasterizer::EnableNormalizingNormals(true);
	L_Rasterizer::EnableZWrites(true);
	Add(1.0f).additive = 1;
	Add(2.0f).mesh = 1;
	Add(3.0f);
	// The mesh has no model and draws nothing, leaving one call for the far sprite and one for the
	// additive one.
	ASSERT_EQ(Draw().size(), 2u);
	L_Rasterizer::SetBlendModes(1, 1, source, destination);
	EXPECT_EQ(source, 9u);
	EXPECT_EQ(destination, 3u);
	EXPECT_EQ(L_Rasterizer::SetCullMode(1), 3u);
	EXPECT_TRUE(L_Rasterizer::EnableLighting(false));
	EXPECT_FALSE(L_Rasterizer::EnableAlphaBlend(true));
	EXPECT_TRUE(L_Rasterizer::EnableAlphaTest(false));
	EXPECT_TRUE(L_Rasterizer::EnableNormalizingNormals(false));
	EXPECT_TRUE(L_Rasterizer::EnableZWrites(false));
}

TEST_F(EffectDrawQueueTest, FailedLockDrawsNothingAndEmptiesTheList)
{
	Add(1.0f);
	Add(2.0f);
	// A failure in mid-frame must still empty the list, return the batches and leave neither
	// buffer marked as locked.
	Log().FailCall("Lock(VertexBuffer", D3DERR_INVALIDCALL);
	EXPECT_TRUE(Draw().empty());
	EXPECT_EQ(m_system.GetQueuedCount(), 0u);
	EXPECT_EQ(EffectDrawQueue().GetFreeCount(), EffectPoolSizes::batches);
	EXPECT_FALSE(L_VertexBufferManager::GetObject(EffectDrawQueue().GetVertexBuffer())->locked);
	EXPECT_FALSE(L_IndexBufferManager::GetObject(EffectDrawQueue().GetIndexBuffer())->locked);
	// The next frame draws as usual.
	Add(1.0f);
	// Two triangles are the new particle alone; had the two from the failed frame stayed queued,
	// there would be 6.
	EXPECT_EQ(Draw(), (std::vector<DrawCall>{{0, 2}}));
}

TEST_F(EffectDrawQueueTest, ParticleLargerThanTheBuffersIsLeftOut)
{
	struct Case
	{
		uint32_t vertices, indices;
	};
	// The cases exceed the vertex limit, the index limit and both. The big particle is farther and
	// comes first, yet the small one is still written at vertex 0 and index 0.
	for (const Case c : {Case{1024, 6}, Case{4, 2048}, Case{2000, 6000}})
	{
		m_particles.clear();
		FakeParticle& big = Add(5.0f, 7);
		big.vertexCount = c.vertices;
		big.indexCount = c.indices;
		Add(1.0f, 1);
		EXPECT_EQ(Draw(), (std::vector<DrawCall>{{0, 2}})) << c.vertices << " " << c.indices;
		EXPECT_EQ(Vertices()[0].color, 1u);
	}
	// The largest that fits is drawn.
	m_particles.clear();
	FakeParticle& largest = Add(1.0f, 5);
	// 1023 vertices stay below the refused 1024, and 2046 is the largest multiple of 3 below the
	// refused 2048, giving 682 triangles.
	largest.vertexCount = 1023;
	largest.indexCount = 2046;
	EXPECT_EQ(Draw(), (std::vector<DrawCall>{{0, 682}}));
}

TEST_F(EffectDrawQueueTest, EmptyListOrUnbuiltQueueDrawsNothing)
{
	EXPECT_TRUE(Draw().empty());
	// An empty frame makes no device call at all, state changes included.
	EXPECT_TRUE(Log().Calls().empty());
	// TearDown frees the queue a second time, so Free has to accept a queue that is already freed.
	// Draw must also empty the list without one.
	EffectDrawQueue().Free();
	Add(1.0f);
	EXPECT_TRUE(Draw().empty());
	EXPECT_EQ(m_system.GetQueuedCount(), 0u);
}
} // namespace
