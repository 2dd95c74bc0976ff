// A handle kept after its release, of each pooled kind, is refused once its record has been
// handed out again: the manager and the rasterizer answer null, and releasing it again leaves
// the new owner alone.
#include "L_IndexBuffer.h"
#include "L_Light.h"
#include "L_MaterialManager.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "L_VertexDeclaration.h"
#include "RasterizerFixture.h"

#include <vector>

namespace
{
class StaleHandleTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
	}

	// Creates, releases, then creates until the released record comes back (the pool hands
	// its records out in turn, so that takes up to a pool's worth).
	template <typename Handle, typename Create, typename Release, typename Get>
	void ExpectStaleRefused(const char* kind, uint32_t poolSize, Create create, Release release, Get get)
	{
		SCOPED_TRACE(kind);
		const Handle stale = create();
		ASSERT_NE(stale, nullptr);
		const auto* record = get(stale);
		ASSERT_NE(record, nullptr);
		release(stale);
		EXPECT_EQ(get(stale), nullptr);

		std::vector<Handle> made;
		Handle reused = nullptr;
		for (uint32_t i = 0; i <= poolSize && reused == nullptr; ++i)
		{
			const Handle handle = create();
			ASSERT_NE(handle, nullptr) << i;
			made.push_back(handle);
			if (get(handle) == record)
				reused = handle;
		}
		ASSERT_NE(reused, nullptr) << "the record never came back";
		EXPECT_NE(reused, stale);
		EXPECT_EQ(get(stale), nullptr);
		EXPECT_EQ(L_Rasterizer::GetHandleObject(stale), nullptr);
		release(stale); // ignored: the new owner keeps its record
		EXPECT_EQ(get(reused), record);
		EXPECT_EQ(L_Rasterizer::GetHandleObject(reused), record);
		for (Handle handle : made)
			release(handle);
		EXPECT_EQ(get(reused), nullptr);
	}
};
}

TEST_F(StaleHandleTest, EveryPooledKindRefusesAHandleKeptAfterItsRelease)
{
	ExpectStaleRefused<HLVERTEXBUFFER>(
		"vertex buffer", L_VertexBufferManager::PoolSize,
		[]
		{ return L_VertexBufferManager::CreateDynamic(0x002, 12, 1, true); },
		L_VertexBufferManager::Release,
		L_VertexBufferManager::GetObject);
	ExpectStaleRefused<HLINDEXBUFFER>(
		"index buffer", L_IndexBufferManager::PoolSize,
		[]
		{ return L_IndexBufferManager::CreateDynamic(3, true); },
		L_IndexBufferManager::Release,
		L_IndexBufferManager::GetObject);
	ExpectStaleRefused<HLVERTEXDECLARATION>(
		"vertex declaration", L_VertexDeclarationManager::PoolSize,
		[]
		{
			static const uint32_t streams[] = {0x152, 0x102, 0};
			return L_VertexDeclarationManager::CreateDeclaration(streams);
		},
		L_VertexDeclarationManager::ReleaseDeclaration, L_VertexDeclarationManager::GetObject);
	ExpectStaleRefused<HLTEXTURE>(
		"texture", L_TextureManager::PoolSize,
		[]
		{ return L_TextureManager::CreateTexture(1, 1, D3DFMT_A8R8G8B8, false); },
		L_TextureManager::ReleaseTexture,
		L_TextureManager::GetObject);
	ExpectStaleRefused<HLMATERIAL>("material", L_MaterialManager::PoolSize, L_MaterialManager::CreateMaterial,
		L_MaterialManager::ReleaseMaterial, L_MaterialManager::GetMaterial);
	ExpectStaleRefused<HLLIGHT>(
		"light", L_LightManager::PoolSize, []
		{ return L_LightManager::CreateLight(D3DLIGHT_POINT); },
		L_LightManager::ReleaseLight, L_LightManager::GetLight);
}
