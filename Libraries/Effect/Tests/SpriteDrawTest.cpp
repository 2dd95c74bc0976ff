// What a sprite gives the draw queue: the facing rotation of every mode, the quad's corners and
// colours, and its render description.
#include "EffectRunSupport.h"
#include "L_EffectDrawQueue.h"
#include "L_Rasterizer.h"
#include "L_SpriteParticle.h"

#include <gtest/gtest.h>

namespace
{
// Takes the first three of the four floats in a row of the flat 4x4 matrix; the fourth column
// plays no part in the facing checks.
L_Vector Row(const L_Matrix& m, int row)
{
	return {m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]};
}

void ExpectNear(const L_Vector& a, const L_Vector& b)
{
	EXPECT_NEAR(a.x, b.x, 1e-5f);
	EXPECT_NEAR(a.y, b.y, 1e-5f);
	EXPECT_NEAR(a.z, b.z, 1e-5f);
}

class SpriteDrawTest : public EffectRunTest
{
protected:
	void SetUp() override
	{
		EffectRunTest::SetUp();
		// The camera has to be placed before a test reads the billboard rotation, which modes 0
		// and 1 are compared with.
		L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -10.0f, 3.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	}
};
} // namespace

TEST_F(SpriteDrawTest, EveryFacingModeGivesAnOrthonormalRotationWithItsAxes)
{
	L_EffectInstance instance;
	instance.position = L_Vector(0.0f, 0.0f, 0.0f);
	const L_Vector velocity(3.0f, 0.0f, 4.0f);
	// The velocity (3, 0, 4) has length 5, so its unit direction is (0.6, 0, 0.8).
	const L_Vector travel(0.6f, 0.0f, 0.8f);
	const L_Vector normal(0.0f, 0.6f, 0.8f);
	const L_Matrix& billboard = L_Rasterizer::GetBillboardRotation();
	struct Case
	{
		uint32_t mode;
		int row; // the row that must equal the axis; -1 compares the whole rotation
		L_Vector axis;
	};
	// Mode 8 expects the direction from the instance at the origin to the sprite: (0, 4, 3) / 5 =
	// (0, 0.8, 0.6).
	const Case cases[] = {{0, 0, Row(billboard, 0)}, {1, 2, Row(billboard, 2)}, {2, 0, travel}, {3, 0, EngineAxisY},
		{4, 1, normal}, {5, 1, normal}, {6, 0, travel}, {7, 0, EngineAxisY}, {8, 1, L_Vector(0.0f, 0.8f, 0.6f)},
		{9, -1, L_Vector()}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.mode);
		L_SpriteParticle sprite;
		sprite.instance = &instance;
		sprite.facingMode = c.mode;
		sprite.planeNormal = normal;
		sprite.motion.velocity = velocity;
		sprite.motion.worldPosition = L_Vector(0.0f, 4.0f, 3.0f) + L_Vector(c.mode == 3 ? 2.0f : 0.0f, 0.0f, 0.0f);
		L_Matrix m;
		sprite.GetFacingMatrix(m);
		for (int i = 0; i < 3; ++i)
		{
			// Unit length for each row, and the pairs 0-1, 1-2 and 2-0 at right angles. Handedness
			// is not checked.
			EXPECT_NEAR(Row(m, i).Length(), 1.0f, 1e-5f);
			EXPECT_NEAR(Row(m, i).Dot(Row(m, (i + 1) % 3)), 0.0f, 1e-5f);
		}
		if (c.row >= 0)
			ExpectNear(Row(m, c.row), c.axis);
		else
			for (int i = 0; i < 16; ++i)
				EXPECT_EQ(m.m[i], L_Matrix().m[i]) << i;
		// The instance is a local of the test, so the pointer is taken back before the sprite is
		// destroyed.
		sprite.instance = nullptr;
	}
	// A stopped sprite of mode 2 keeps the direction of its last travel.
	L_SpriteParticle sprite;
	// The order of the two calls matters: the first stores the direction, the second has a zero
	// velocity with no direction of its own and must reuse the stored one.
	sprite.facingMode = 2;
	sprite.motion.velocity = velocity;
	L_Matrix m;
	sprite.GetFacingMatrix(m);
	sprite.motion.velocity = L_Vector(0.0f, 0.0f, 0.0f);
	sprite.GetFacingMatrix(m);
	ExpectNear(Row(m, 0), travel);
}

TEST_F(SpriteDrawTest, QuadCornersColoursAndIndices)
{
	L_EffectInstance instance;
	// 255 * 0.5 = 127.5 is cut to 127, the 0x7F expected below. The second colour is passed on
	// unscaled.
	instance.blend = 0.5f;
	instance.secondColor = 0xFF102030u;
	L_SpriteParticle sprite;
	sprite.instance = &instance;
	// Mode 9 leaves the quad unrotated, so its corners can be worked out by hand: x = 10 ± 2/2 and
	// z = 0 ± 4/2.
	sprite.facingMode = 9;
	sprite.size = L_Vector(2.0f, 4.0f, 1.0f);
	sprite.color = 0xFF336699u;
	sprite.motion.worldPosition = L_Vector(10.0f, 0.0f, 0.0f);
	EffectVertex vertices[4];
	uint16_t indices[6];
	ASSERT_EQ(sprite.GetVertexCount(), 4u);
	// The 8 is the quad's first vertex in a shared buffer, and it is added to every index.
	sprite.WriteVertices(vertices, indices, 8);
	const float corners[4][3] = {{9.0f, 0.0f, -2.0f}, {11.0f, 0.0f, -2.0f}, {9.0f, 0.0f, 2.0f}, {11.0f, 0.0f, 2.0f}};
	for (int i = 0; i < 4; ++i)
	{
		EXPECT_FLOAT_EQ(vertices[i].x, corners[i][0]) << i;
		EXPECT_FLOAT_EQ(vertices[i].y, corners[i][1]) << i;
		EXPECT_FLOAT_EQ(vertices[i].z, corners[i][2]) << i;
		EXPECT_EQ(vertices[i].color, 0x7F336699u) << i; // blend 0.5 halves the alpha
		EXPECT_EQ(vertices[i].secondColor, 0xFF102030u) << i;
	}
	// Two triangles, 0-1-2 and 1-3-2 before the offset of 8, sharing the edge 1-2 and wound the
	// same way.
	const uint16_t expected[6] = {8, 9, 10, 9, 11, 10};
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(indices[i], expected[i]) << i;
	sprite.instance = nullptr;
}

TEST_F(SpriteDrawTest, RenderSetupFollowsTheKeyInForce)
{
	// Key 0 textured, additive, mirror addressing; key 1 (from half its life) a mesh.
	Run(R"({ "format": "EFTD", "sprites": [ { "life": 1000, "keys": [
	      { "drawMode": 0, "time": 0.0, "blendMode": 1, "uv": { "version": 3.0, "texture": 3, "option": 2 } },
	      { "drawMode": 1, "time": 0.5 } ] } ] })",
		1000);
	L_SpriteParticle* sprite = AcquireSpriteParticle();
	// A pooled particle can still hold the state of its last use, so it is cleared before it
	// starts.
	sprite->Clear();
	sprite->Start(m_definition.GetSpriteRecord(0), 1000, m_instance, nullptr, true);
	EffectBatch batch;
	// Started at 1000 with a life of 1000, the sprite is at 0.1 of its life here, before key 1 at
	// 0.5.
	sprite->GetRenderSetup(1100, batch);
	EXPECT_EQ(batch.mesh, 0);
	EXPECT_EQ(batch.depthWrite, 0);
	EXPECT_EQ(batch.additive, 1);
	EXPECT_EQ(batch.addressing, 2u);
	EXPECT_EQ(batch.secondColor, m_instance->secondColor.value);
	// At 0.7 of its life key 1 rules. The same batch is passed again, so the additive flag set by
	// the first call must be overwritten.
	sprite->GetRenderSetup(1700, batch);
	EXPECT_EQ(batch.mesh, 1);
	EXPECT_EQ(batch.depthWrite, 1);
	EXPECT_EQ(batch.texture, nullptr);
	EXPECT_EQ(batch.additive, 0);
	ReleaseParticle(sprite);
}
