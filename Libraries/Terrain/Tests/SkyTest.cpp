// The sky dome and sky box on the recording device: their meshes, textures, scrolling and
// draws.
#include "SkyBox.h"
#include "SkyTestSupport.h"

#include <cmath>

namespace
{
// RecordedValue copies sizeof(DomeVertexRead), 32 bytes, straight out of the recorded buffer, so
// the order and sizes here must match the dome's vertex: position at 0, colour at 12, texture
// pairs at 16 and 24.
struct DomeVertexRead
{
	float x, y, z;
	uint32_t diffuse;
	float u0, v0, u1, v1;
};

DomeVertexRead DomeVertexAt(const SkyDome& dome, uint32_t n)
{
	return RecordedValue<DomeVertexRead>(RecordedVertexBytes(dome.GetVertexBuffer()), size_t(n) * SkyDome::Stride);
}
}

using SkyDomeTest = SkyTest;
using SkyBoxTest = SkyTest;

// The expected sizes follow from an apex plus one ring of 4 x bands vertices per band. Ten bands
// give 1 + 10 x 40 = 401 vertices; a fan of 40 triangles and nine strips of 80 make 760 triangles,
// or 2280 indices. One band is the fan alone: 5 vertices and 12 indices.
TEST_F(SkyDomeTest, MeshSizesAndShapeByBands)
{
	struct Case
	{
		uint32_t bands;
		float angle;
		uint32_t vertices, indices;
	};
	const Case cases[] = {{10, 90.0f, 401, 2280}, {1, 90.0f, 5, 12}, {3, 60.0f, 37, 180}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.bands);
		SkyDome dome;
		ASSERT_TRUE(dome.Create());
		// Create has already built a mesh at the default settings; the new band count and angle
		// take effect through the explicit Build.
		dome.bands = c.bands;
		dome.angle = c.angle;
		ASSERT_TRUE(dome.Build());
		EXPECT_EQ(dome.GetVertexCount(), c.vertices);
		EXPECT_EQ(dome.GetIndexCount(), c.indices);
		const std::vector<uint16_t> indices = RecordedIndices(dome.GetIndexBuffer());
		ASSERT_EQ(indices.size(), c.indices);
		std::vector<uint32_t> uses(c.vertices, 0);
		for (uint16_t index : indices)
		{
			// This check has to be fatal: the index is used to write into uses on the next line,
			// and one out of range would write past the vector.
			ASSERT_LT(index, c.vertices);
			++uses[index];
		}
		for (uint32_t n = 0; n < c.vertices; ++n)
			EXPECT_GT(uses[n], 0u) << "vertex " << n << " unused";
		// The apex, then bands down to the dome's angle, every vertex on the unit sphere.
		const DomeVertexRead apex = DomeVertexAt(dome, 0);
		EXPECT_EQ(apex.z, 1.0f);
		EXPECT_FLOAT_EQ(apex.u0, 0.5f);
		for (uint32_t n = 0; n < c.vertices; ++n)
		{
			const DomeVertexRead v = DomeVertexAt(dome, n);
			EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-4f);
			EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
			// Both texture stages get the same coordinates in the mesh, so what moves one layer
			// against the other is the stage's pan and not the vertices.
			EXPECT_EQ(v.u0, v.u1);
			EXPECT_EQ(v.v0, v.v1);
		}
		// The last vertex lies on the lowest ring, so its height is the cosine of the dome's
		// angle: 0.5 for 60 degrees, and about 0 for 90, hence the tolerance.
		EXPECT_NEAR(DomeVertexAt(dome, c.vertices - 1).z, std::cos(c.angle * 0.017453292f), 1e-4f);
		// The fan's first triangle: (2, 0, 1), or (1, 0, 1)'s neighbour on a ring of four.
		EXPECT_EQ(indices[0], 2);
		EXPECT_EQ(indices[1], 0);
		EXPECT_EQ(indices[2], 1);
	}
}

TEST_F(SkyDomeTest, TextureCoordinatesFollowTheWrap)
{
	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	// Vertex 1 is band 0's first: polar 9 degrees, azimuth 0, so d = (sin 9, 0, cos 9).
	const DomeVertexRead first = DomeVertexAt(dome, 1);
	// With a wrap of 16, asin(sin 9) is pi / 20, which gives 16 / 20 + 0.5 = 1.3. The second
	// coordinate stays at 0.5 because y is 0 at azimuth 0.
	EXPECT_NEAR(first.u0, std::asin(first.x) * 16.0f / 3.1415927f + 0.5f, 1e-5f);
	EXPECT_NEAR(first.v0, 0.5f, 1e-5f);
	// A rebuild shows in the log as buffer locks, so the log is emptied after Create, whose own
	// locks would otherwise be counted.
	Log().Clear();
	dome.SetWrap(16.0f, 16.0f); // unchanged: no rebuild
	EXPECT_EQ(Log().CountOf("Lock("), 0u);
	dome.SetWrap(4.0f, 2.0f);
	EXPECT_GT(Log().CountOf("Lock("), 0u);
	const DomeVertexRead rebuilt = DomeVertexAt(dome, 1);
	// The same vertex at a wrap of 4 lands at 4 / 20 + 0.5 = 0.7, which shows that the new wrap
	// reached the buffer.
	EXPECT_NEAR(rebuilt.u0, std::asin(rebuilt.x) * 4.0f / 3.1415927f + 0.5f, 1e-5f);
}

TEST_F(SkyDomeTest, CreateTakesDefaultsAndFailsWithoutItsMaterial)
{
	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	EXPECT_TRUE(dome.created);
	EXPECT_EQ(dome.GetStageTextureIndex(0), 881);
	EXPECT_EQ(dome.GetStageTextureIndex(1), 1579);
	EXPECT_NE(dome.GetStageTexture(0), nullptr);
	EXPECT_NE(dome.GetStageTexture(1), nullptr);
	EXPECT_EQ(dome.cloudCoverage, 0.5f);
	EXPECT_EQ(dome.windStrength, 0.5f);
	const L_Material* look = L_MaterialManager::GetMaterial(dome.GetMaterial());
	ASSERT_NE(look, nullptr);
	EXPECT_EQ(look->stages[1].colorOp, uint32_t(D3DTOP_BLENDFACTORALPHA));
	EXPECT_EQ(L_TextureManager::GetUseCount(881), 1u);

	// Texture changes give back what came from an index.
	dome.SetTexture(-1);
	// Only stage 0's texture has been given up here; the use of 1579 lasts until Kill.
	EXPECT_EQ(L_TextureManager::GetUseCount(881), 0u);
	EXPECT_EQ(dome.GetStageTexture(0), nullptr);
	dome.Kill();
	EXPECT_EQ(L_TextureManager::GetUseCount(1579), 0u);
	EXPECT_FALSE(dome.created);

	// The archive is static and shared by all domes, but it need not be put back here: SetUp
	// installs it again for each test.
	SkyDome::SetMaterialArchive(nullptr);
	SkyDome orphan;
	EXPECT_FALSE(orphan.Create());
	EXPECT_FALSE(orphan.created);
	orphan.Render(); // draws nothing, touches nothing
}

TEST_F(SkyDomeTest, UpdateScrollsAgainstTheWind)
{
	struct Step
	{
		uint32_t time;
		float panU, panV;
	};
	struct Case
	{
		const char* name;
		float windX, windY, strength;
		// The steps run in turn on one dome, and their times are absolute: what moves the pan is
		// the difference from the previous step's time.
		std::vector<Step> steps;
	};
	// step = 0.05 x strength x 0.01 x dt x 0.001 along the normalised wind, subtracted.
	const Case cases[] = {
		{"east wind drifts below zero", 3.0f, 0.0f, 100.0f, {{5000, -0.25f, 0.0f}, {25000, -0.25f, 0.0f}}},
		{"the same time twice changes nothing", 0.0f, 2.0f, 100.0f, {{4000, 0.0f, -0.2f}, {4000, 0.0f, -0.2f}}},
		{"no wind strength", 1.0f, 1.0f, 0.0f, {{9000, 0.0f, 0.0f}}},
		{"no wind direction", 0.0f, 0.0f, 100.0f, {{9000, 0.0f, 0.0f}}},
		{"a diagonal wind", -1.0f, 1.0f, 50.0f, {{8000, 0.1414214f, -0.1414214f}}}};
	// At strength 100 a second moves the pan by 0.05. The east wind's first 5 seconds give -0.25;
	// the next 20 would take it to -1.25, and the whole unit is dropped, leaving -0.25 again. The
	// diagonal wind at strength 50 moves 0.025 x 8 = 0.2, or 0.1414 along each axis.
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		SkyDome dome;
		// The height component must not count in the normalising: with the 7 included, the east
		// wind would move by far less than 0.25. It also leaves the "no wind direction" case with
		// a horizontal length of zero, which must yield no step rather than a division by zero.
		dome.windDirection = L_Vector(c.windX, c.windY, 7.0f);
		dome.windStrength = c.strength;
		for (const Step& step : c.steps)
		{
			dome.Update(step.time);
			EXPECT_NEAR(dome.panU, step.panU, 1e-5f) << step.time;
			EXPECT_NEAR(dome.panV, step.panV, 1e-5f) << step.time;
			// The time is taken over even when nothing moves; otherwise a wind that rises later
			// would be applied to the whole calm period at once.
			EXPECT_EQ(dome.lastTime, step.time);
		}
	}
}

TEST_F(SkyDomeTest, ColourReachesEveryVertex)
{
	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	dome.SetColor(L_Color(0x80102030));
	for (uint32_t n = 0; n < dome.GetVertexCount(); ++n)
		ASSERT_EQ(DomeVertexAt(dome, n).diffuse, 0x80102030u) << n;
}

TEST_F(SkyDomeTest, RenderDrawsTheDomeAndPutsTheCameraBack)
{
	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	// Coverage is a percentage: 40 becomes alpha 101, or 0x65, over white, and 0x65FFFFFF is the
	// 1711276031 looked for in the log.
	dome.cloudCoverage = 40.0f;
	dome.eyePosition = L_Vector(10.0f, 20.0f, 30.0f);
	dome.panU = -0.25f;
	L_Projection projection;
	projection.Set(0.9f, 1.25f, 1.0f, 500.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(10.0f, 20.0f, 30.0f), L_Vector(10.0f, 60.0f, 30.0f), L_Vector(0.0f, 0.0f, 1.0f));
	const L_Matrix view = L_Rasterizer::GetViewMatrix(), projected = L_Rasterizer::GetProjectionMatrix();
	// A recognisable factor, set before the log is cleared, so that the end of the test can tell
	// whether Render put the caller's value back.
	L_Rasterizer::SetTextureFactor(0xFF123456);
	Log().Clear();
	dome.Render();
	const auto draws = RecordedTriangleListDraws(Log());
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].second, 760u);
	// The coverage was the factor's alpha during the draw (0.4 x 255 in float, truncated to 101).
	EXPECT_EQ(Log().CountOf("SetRenderState(60, 1711276031)"), 1u);
	const L_Material* look = L_MaterialManager::GetMaterial(dome.GetMaterial());
	float u = 0.0f, v = 0.0f;
	look->GetStageTexturePan(1, u, v);
	EXPECT_EQ(u, -0.25f);
	// SameMatrix compares bytes, so even a rounding difference in the restored camera fails.
	EXPECT_TRUE(SameMatrix(L_Rasterizer::GetViewMatrix(), view));
	EXPECT_TRUE(SameMatrix(L_Rasterizer::GetProjectionMatrix(), projected));
	EXPECT_EQ(L_Rasterizer::GetProjection().fieldOfView, 0.9f);
	// SetTextureFactor returns the factor it replaces, which is how the current one is read here.
	EXPECT_EQ(L_Rasterizer::SetTextureFactor(0), 0xFF123456u);

	dome.visible = false;
	Log().Clear();
	dome.Render();
	EXPECT_TRUE(RecordedTriangleListDraws(Log()).empty());
}

TEST_F(SkyBoxTest, MeshHoldsTheSixFacesAroundTheEye)
{
	SkyBox box;
	ASSERT_TRUE(box.Create());
	EXPECT_TRUE(box.IsCreated());
	EXPECT_FALSE(box.IsEnabled());
	EXPECT_EQ(box.GetSize(), 20.0f);
	const std::vector<uint8_t>& bytes = RecordedVertexBytes(box.GetVertexBuffer());
	const std::vector<uint16_t> indices = RecordedIndices(box.GetIndexBuffer());
	// Each face's first vertex and the axis it lies on, and its texture corners.
	const float s = 20.0f;
	const float firstCorner[6][3] = {{-s, s, s}, {s, s, s}, {s, -s, s}, {-s, -s, s}, {-s, -s, s}, {-s, s, -s}};
	const float lastCorner[6][3] = {{s, s, -s}, {s, -s, -s}, {-s, -s, -s}, {-s, s, -s}, {s, s, s}, {s, -s, -s}};
	for (uint32_t face = 0; face < 6; ++face)
	{
		SCOPED_TRACE(face);
		for (uint32_t k = 0; k < 3; ++k)
		{
			// A box vertex takes 24 bytes: position at 0, colour at 12 and the texture pair at 16
			// and 20. Face 2's last corner is vertex 11, at byte 264.
			EXPECT_EQ(RecordedValue<float>(bytes, (face * 4) * 24 + k * 4), firstCorner[face][k]);
			EXPECT_EQ(RecordedValue<float>(bytes, (face * 4 + 3) * 24 + k * 4), lastCorner[face][k]);
		}
		const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
		for (uint32_t corner = 0; corner < 4; ++corner)
		{
			EXPECT_EQ(RecordedValue<uint32_t>(bytes, (face * 4 + corner) * 24 + 12), 0xFFFFFFFFu);
			EXPECT_EQ(RecordedValue<float>(bytes, (face * 4 + corner) * 24 + 16), uv[corner][0]);
			EXPECT_EQ(RecordedValue<float>(bytes, (face * 4 + corner) * 24 + 20), uv[corner][1]);
		}
		// Two triangles share the edge between corners 1 and 2. The indices are absolute, so face
		// 5 uses vertices 20 to 23.
		const uint16_t expected[6] = {0, 2, 1, 2, 3, 1};
		for (uint32_t n = 0; n < 6; ++n)
			EXPECT_EQ(indices[face * 6 + n], face * 4 + expected[n]);
	}
	EXPECT_EQ(indices.size(), 36u);
	for (uint32_t face = 0; face < 6; ++face)
		EXPECT_EQ(box.GetFaceTextureIndex(face), 877);
	// Each face holds its own use of the shared default texture, so six must be given back before
	// the count reaches zero.
	EXPECT_EQ(L_TextureManager::GetUseCount(877), 6u);

	box.SetColor(L_Color(0xFF336699));
	// Vertex 23 is the last of the mesh, so finding the colour there shows that the rewrite ran to
	// the end.
	EXPECT_EQ(RecordedValue<uint32_t>(RecordedVertexBytes(box.GetVertexBuffer()), 23 * 24 + 12), 0xFF336699u);
	box.Kill();
	EXPECT_EQ(L_TextureManager::GetUseCount(877), 0u);
	EXPECT_EQ(box.GetSize(), 1.0f);
}

TEST_F(SkyBoxTest, FaceTexturesStopAtTheFirstFailure)
{
	struct Case
	{
		const char* name;
		int32_t indices[6];
		bool textured[6];
	};
	const int32_t f = int32_t(FirstFaceTexture);
	const Case cases[] = {
		{"six faces", {f, f + 1, f + 2, f + 3, f + 4, f + 5}, {true, true, true, true, true, true}},
		{"a gap of -1 is skipped", {f, -1, f + 2, f + 3, f + 4, f + 5}, {true, false, true, true, true, true}},
		{"a missing texture ends the run", {f, f + 1, 3, f + 3, f + 4, f + 5}, {true, true, false, false, false, false}},
		{"all -1", {-1, -1, -1, -1, -1, -1}, {false, false, false, false, false, false}}};
	SkyBox box;
	ASSERT_TRUE(box.Create());
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// One box goes through all the cases, so each call also has to let go of the textures the
		// case before it loaded.
		box.SetFaceTextures(c.indices);
		for (uint32_t face = 0; face < 6; ++face)
		{
			EXPECT_EQ(box.GetFaceTexture(face) != nullptr, c.textured[face]) << face;
			// The indices are kept as requested even where no texture was loaded: after the
			// missing 3, faces 3 to 5 still report theirs.
			EXPECT_EQ(box.GetFaceTextureIndex(face), c.indices[face]);
		}
	}
	// The last case was all -1, so by now the defaults from Create and every face loaded since
	// must have been released.
	EXPECT_EQ(L_TextureManager::GetUseCount(877), 0u);
	for (uint32_t face = 0; face < 6; ++face)
		EXPECT_EQ(L_TextureManager::GetUseCount(FirstFaceTexture + face), 0u);
	box.SetAllFaceTextures(-1);
	for (uint32_t face = 0; face < 6; ++face)
		EXPECT_EQ(box.GetFaceTexture(face), nullptr);
}

TEST_F(SkyBoxTest, EnablingCreatesAndRenderDrawsEachFace)
{
	SkyBox box;
	box.Render(); // never created: nothing
	EXPECT_TRUE(RecordedTriangleListDraws(Log()).empty());
	box.SetEnabled(true);
	EXPECT_TRUE(box.IsCreated());
	EXPECT_TRUE(box.IsEnabled());
	L_Rasterizer::SetViewMatrix(L_Vector(5.0f, 6.0f, 7.0f), L_Vector(5.0f, 60.0f, 7.0f), L_Vector(0.0f, 0.0f, 1.0f));
	Log().Clear();
	box.Render();
	const auto draws = RecordedTriangleListDraws(Log());
	ASSERT_EQ(draws.size(), 6u);
	for (uint32_t face = 0; face < 6; ++face)
		EXPECT_EQ(draws[face], std::make_pair(face * 6, 2u));
	// The box is centred on the eye by its world matrix, which Render leaves set; only a
	// translation is expected, as the view does the turning.
	EXPECT_TRUE(SameMatrix(L_Rasterizer::GetWorldMatrix(), L_Matrix::FromTranslation(L_Vector(5.0f, 6.0f, 7.0f))));
	box.SetEnabled(false);
	Log().Clear();
	box.Render();
	EXPECT_TRUE(RecordedTriangleListDraws(Log()).empty());
	// Disabling just stops the drawing and keeps the buffers.
	EXPECT_TRUE(box.IsCreated());
}
