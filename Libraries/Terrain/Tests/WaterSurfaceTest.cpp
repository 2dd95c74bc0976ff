// The water reflection map on the recording device: the unwrapping mesh, the cube faces and
// their order, the flat pass, and still images copied into the cube map.
#include "SkyBox.h"
#include "SkyTestSupport.h"
#include "WaterSurface.h"

#include <cmath>

namespace
{
struct MeshVertexRead
{
	float x, y, z, u, v, w;
};

MeshVertexRead MeshVertexAt(const WaterSurface& surface, uint32_t n)
{
	return RecordedValue<MeshVertexRead>(RecordedVertexBytes(surface.GetVertexBuffer()), size_t(n) * WaterSurface::Stride);
}

// The cube faces a pass drew into, in order, from the log's surface requests.
std::vector<uint32_t> CubeFacesDrawn(const RecordingLog& log)
{
	std::vector<uint32_t> faces;
	for (const std::string& call : log.CallsStartingWith("GetCubeMapSurface("))
	{
		const size_t comma = call.find(", ");
		faces.push_back(uint32_t(std::stoul(call.substr(comma + 2))));
	}
	return faces;
}
}

using WaterSurfaceTest = SkyTest;

TEST_F(WaterSurfaceTest, MeshUnwrapsTheSphereIntoTheSquare)
{
	WaterSurface surface;
	ASSERT_TRUE(surface.CreateBuffers());
	ASSERT_TRUE(surface.CreateTextures(64));
	EXPECT_EQ(surface.GetSize(), 64u);
	EXPECT_EQ(surface.GetVertexCount(), 450u);
	EXPECT_EQ(surface.GetIndexCount(), 2436u);
	const std::vector<uint16_t> indices = RecordedIndices(surface.GetIndexBuffer());
	ASSERT_EQ(indices.size(), 2436u);
	// The first quad of row 1 and the last of the last row.
	const uint16_t first[6] = {0, 30, 1, 1, 30, 31};
	for (uint32_t n = 0; n < 6; ++n)
		EXPECT_EQ(indices[n], first[n]);
	EXPECT_EQ(indices[2435], 449);
	for (uint32_t j = 0; j < 30; ++j)
	{
		SCOPED_TRACE(j);
		const MeshVertexRead row0 = MeshVertexAt(surface, j), row1 = MeshVertexAt(surface, 30 + j);
		// Row 0 looks the same way as row 1, pushed out from the centre by the root of two.
		EXPECT_FLOAT_EQ(row0.u, row1.u);
		EXPECT_FLOAT_EQ(row0.v, row1.v);
		EXPECT_FLOAT_EQ(row0.w, row1.w);
		EXPECT_NEAR(row0.x - 32.0f, (row1.x - 32.0f) * 1.4142136f, 1e-3f);
		EXPECT_NEAR(row0.z - 32.0f, (row1.z - 32.0f) * 1.4142136f, 1e-3f);
		EXPECT_EQ(row0.y, 0.0f);
	}
	// Every vertex: coordinates are a unit direction (u, 1 - v, w) and the position stays
	// within the disc of the texture (row 0 a little past it).
	for (uint32_t n = 30; n < 450; ++n)
	{
		const MeshVertexRead v = MeshVertexAt(surface, n);
		const float dy = 1.0f - v.v;
		EXPECT_NEAR(v.u * v.u + dy * dy + v.w * v.w, 1.0f, 2e-3f) << n;
		EXPECT_GE(v.x, -1.0f);
		EXPECT_LE(v.x, 65.0f);
	}
}

TEST_F(WaterSurfaceTest, EnvironmentMapDrawsEachFaceThenUnwraps)
{
	SkyBox box;
	SkyDome dome;
	ASSERT_TRUE(dome.Create());
	box.SetEnabled(true);
	WaterSurface surface;
	surface.skyBox = &box;
	surface.skyDome = &dome;
	surface.UpdateEnvironmentMap(); // no cube map yet: nothing
	ASSERT_TRUE(surface.CreateBuffers());
	ASSERT_TRUE(surface.CreateTextures(64));
	L_Projection projection;
	projection.Set(0.9f, 1.25f, 1.0f, 500.0f);
	L_Rasterizer::SetProjectionMatrix(projection);
	L_Rasterizer::SetViewMatrix(L_Vector(1.0f, 2.0f, 3.0f), L_Vector(1.0f, 50.0f, 3.0f), L_Vector(0.0f, 0.0f, 1.0f));
	const L_Matrix view = L_Rasterizer::GetViewMatrix(), projected = L_Rasterizer::GetProjectionMatrix();
	const uint32_t cull = L_Rasterizer::SetCullMode(D3DCULL_CW);
	Log().Clear();
	surface.UpdateEnvironmentMap();

	EXPECT_EQ(CubeFacesDrawn(Log()), (std::vector<uint32_t>{4, 0, 5, 1, 2, 3}));
	// Per face one dome and six box faces; then the flat pass's one draw of 812 triangles.
	const auto draws = RecordedTriangleListDraws(Log());
	ASSERT_EQ(draws.size(), 6u * 7u + 1u);
	EXPECT_EQ(draws[0].second, 760u);
	EXPECT_EQ(draws.back(), std::make_pair(0u, 812u));
	EXPECT_EQ(Log().CountOf("BeginScene("), 7u);
	EXPECT_EQ(dome.eyePosition, L_Vector(1.0f, 2.0f, 3.0f));
	// Everything the passes changed is back.
	EXPECT_TRUE(SameMatrix(L_Rasterizer::GetViewMatrix(), view));
	EXPECT_TRUE(SameMatrix(L_Rasterizer::GetProjectionMatrix(), projected));
	EXPECT_EQ(L_Rasterizer::SetCullMode(cull), uint32_t(D3DCULL_CW));
	EXPECT_TRUE(L_Rasterizer::EnableZWrites(true)); // on again, as before
	const L_Material* look = L_MaterialManager::GetMaterial(surface.GetMaterial());
	EXPECT_EQ(look->samplers[0].texture, surface.GetCubeMap());
	EXPECT_EQ(look->coordinateSets[0].transformFlags, uint32_t(D3DTTFF_COUNT3));
}

TEST_F(WaterSurfaceTest, StillImagesFillEveryFaceOrAreRefused)
{
	struct Case
	{
		const char* name;
		int32_t index;
		bool accepted;
		uint32_t size;
	};
	const Case cases[] = {
		{"a square 32-bit image", int32_t(FirstFaceTexture + 2), true, 16},
		{"a 24-bit file held as X8R8G8B8", int32_t(SquareXrgbTexture), true, 16},
		{"not square", int32_t(SmallCloudTexture), false, 0},
		{"16-bit texels", int32_t(LowColourTexture), false, 0},
		{"no such texture", 5, false, 0},
		{"none", -1, true, 0}};
	WaterSurface surface;
	ASSERT_TRUE(surface.CreateBuffers());
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Log().Clear();
		EXPECT_EQ(surface.SetTexture(c.index), c.accepted);
		EXPECT_EQ(surface.GetSize(), c.size);
		EXPECT_EQ(surface.GetCubeMap() != nullptr, c.size != 0);
		if (c.index >= 0)
		{
			EXPECT_EQ(L_TextureManager::GetUseCount(uint32_t(c.index)), 0u); // the source went back
		}
		if (c.size == 0)
			continue;
		// Each face holds the source's rows; then the flat texture was rendered.
		L_Texture* cube = L_TextureManager::GetObject(surface.GetCubeMap());
		HLTEXTURE sourceHandle = L_TextureManager::GetTexture(uint32_t(c.index));
		L_Texture* source = L_TextureManager::GetObject(sourceHandle);
		D3DLOCKED_RECT from{};
		ASSERT_TRUE(source->Lock(from, true));
		for (uint32_t face = 0; face < 6; ++face)
		{
			D3DLOCKED_RECT to{};
			ASSERT_TRUE(cube->Lock(L_CUBE_MAP_SIDE(face), to, true));
			for (uint32_t row = 0; row < c.size; ++row)
				EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(to.pBits) + row * uint32_t(to.Pitch), static_cast<uint8_t*>(from.pBits) + row * uint32_t(from.Pitch), c.size * 4), 0)
					<< face << " " << row;
			cube->Unlock(L_CUBE_MAP_SIDE(face));
		}
		source->Unlock();
		L_TextureManager::ReleaseTexture(sourceHandle);
		EXPECT_EQ(RecordedTriangleListDraws(Log()), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 812}}));
	}
}

TEST_F(WaterSurfaceTest, FailedFaceLockLeavesTheFlatTextureUnrendered)
{
	WaterSurface surface;
	ASSERT_TRUE(surface.CreateBuffers());
	Log().FailCall("LockRect(CubeTexture", D3DERR_INVALIDCALL);
	Log().Clear();
	EXPECT_FALSE(surface.SetTexture(int32_t(FirstFaceTexture)));
	EXPECT_EQ(Log().CountOf("LockRect(CubeTexture"), 1u);
	EXPECT_TRUE(RecordedTriangleListDraws(Log()).empty());
	EXPECT_EQ(L_TextureManager::GetUseCount(FirstFaceTexture), 0u);
}
