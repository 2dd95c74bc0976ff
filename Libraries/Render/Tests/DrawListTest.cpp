/*
 * Checks how queued draw items become device calls. SetUp starts the rasterizer, sizes the list,
 * creates the buffers and clears the log last, so a test counts only its own calls. Add queues ten
 * primitives over the same buffers, which leaves distance, factor, material and kind as the only
 * differences between items. The tests then read the log and the device's states after Flush, or
 * after an Add that finds the list full.
 */
#include "RasterizerFixture.h"

#include "L_DrawList.h"
#include "L_IndexBuffer.h"
#include "L_VertexBuffer.h"

#include <cstring>

class DrawListTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		m_list.Init(0x152, 4, false);
		// One buffer per element of the format: position, normal, colour, coordinates.
		const uint32_t strides[4] = {12, 12, 4, 8};
		for (int i = 0; i < 4; ++i)
			m_streams[i] = L_VertexBufferManager::CreateStatic(0x152, strides[i], 30, false);
		m_indices = L_IndexBufferManager::CreateStatic(90, false);
		Log().Clear();
	}

	void TearDown() override
	{
		m_list.Clear();
		RasterizerTest::TearDown();
	}

	void Add(float distance, const L_Material* material, uint32_t factor = 0xFFFFFFFF, uint32_t kind = L_DrawList::TriangleList)
	{
		// AddItem hands out the item's stream set through this reference; the buffers must be
		// filled in before the list is drawn.
		L_StreamSet* streams = nullptr;
		ASSERT_NE(m_list.AddItem(10, distance, factor, material, L_Matrix(), m_indices, streams, kind), nullptr);
		ASSERT_NE(streams, nullptr);
		for (int i = 0; i < 4; ++i)
			streams->streams[i] = m_streams[i];
	}

	L_DrawList m_list;
	HLVERTEXBUFFER m_streams[4] = {};
	HLINDEXBUFFER m_indices = nullptr;
};

TEST_F(DrawListTest, EqualMaterialsShareOneIndexAndOneChange)
{
	L_Material red, blue;
	red.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
	blue.diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
	L_Material red2 = red;
	Add(1.0f, &red);
	Add(1.0f, &red2);
	Add(1.0f, &red);
	EXPECT_EQ(m_list.GetMaterialCount(), 1u);
	// blue takes the index after red's 0.
	EXPECT_EQ(m_list.FindOrAddMaterial(&blue), 1);
	EXPECT_EQ(m_list.FindOrAddMaterial(nullptr), -1);
	m_list.Flush();
	EXPECT_EQ(Log().CountOf("SetMaterial()"), 1u);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4, 0, 0, 30, 0, 10)"), 3u);
	// The second and third items reuse what the first one set: one declaration and four streams,
	// not three and twelve.
	EXPECT_EQ(Log().CountOf("SetVertexDeclaration"), 1u);
	EXPECT_EQ(Log().CountOf("SetStreamSource"), 4u);
	EXPECT_EQ(m_list.GetCount(), 0u);
	EXPECT_EQ(m_list.GetMaterialCount(), 0u);

	// Nothing queued: nothing changes.
	Log().Clear();
	m_list.Flush();
	EXPECT_TRUE(Log().Calls().empty());
	EXPECT_TRUE(PresentedMessages().empty());
}

TEST_F(DrawListTest, AFullListIsDrawnBeforeTheNextItemAndDistancesSetTheFog)
{
	for (int i = 0; i < 4; ++i)
		Add(1.0f, nullptr);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
	Add(2.0f, nullptr, 0xFFFFFFFF, L_DrawList::TriangleStrip);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(4,"), 4u);
	EXPECT_EQ(m_list.GetCount(), 1u);
	// Distance 1 fogged from 0 to 5000.
	float value;
	uint32_t bits = Device().RenderState(D3DRS_FOGEND);
	// Render states hold floats as raw bits, so the bits are copied, not converted.
	std::memcpy(&value, &bits, 4);
	EXPECT_EQ(value, 5000.0f);
	m_list.Flush();
	// Distance 2 gets the next band, 5000 to 10000, where distance 1 ended.
	bits = Device().RenderState(D3DRS_FOGSTART);
	std::memcpy(&value, &bits, 4);
	EXPECT_EQ(value, 5000.0f);
	bits = Device().RenderState(D3DRS_FOGEND);
	std::memcpy(&value, &bits, 4);
	EXPECT_EQ(value, 10000.0f);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive(5,"), 1u);
	// A null material draws with the default one.
	EXPECT_EQ(Device().Material().Diffuse.r, 1.0f);
}

TEST_F(DrawListTest, ItemsAreOrderedOnlyWhenAllThreeKeysAgree)
{
	L_Material a, b;
	b.power = 2.0f;
	// Larger on every key sorts after; the default material (-1) compares as the largest.
	Add(3.0f, nullptr, 3);
	// Queued second but smaller on all three keys, so its factor 1 is sent before 3.
	Add(1.0f, &a, 1);
	m_list.Flush();
	std::vector<std::string> factors = Log().CallsStartingWith("SetRenderState(60,");
	EXPECT_EQ(factors, (std::vector<std::string>{"SetRenderState(60, 1)", "SetRenderState(60, 3)"}));

	// Smaller material but larger factor: neither sorts first, the queue order stays.
	Log().Clear();
	// Flush emptied the material table, so b gets index 0 and a index 1.
	Add(3.0f, &b, 5);
	Add(1.0f, &a, 2);
	m_list.Flush();
	factors = Log().CallsStartingWith("SetRenderState(60,");
	EXPECT_EQ(factors, (std::vector<std::string>{"SetRenderState(60, 5)", "SetRenderState(60, 2)"}));
}
