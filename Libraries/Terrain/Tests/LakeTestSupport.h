// Lake tests on a rasterizer started over a recording system, with the lake manager started,
// a camera above the water, and readers of what a lake wrote into its recording buffers.
#pragma once

// The rasterizer fixture of the render tests, shared rather than copied.
#include "../../Render/Tests/RasterizerFixture.h"

#include "L_IndexBuffer.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_Rasterizer.h"
#include "L_VertexBuffer.h"
#include "LakeDescriptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class LakeTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		LookDownAt(0.0f, 0.0f, 1000.0f);
	}

	void TearDown() override
	{
		L_LakeManager::Kill();
		RasterizerTest::TearDown();
	}

	// The camera straight above (x, y) at the height, looking down with y up the screen.
	static void LookDownAt(float x, float y, float height)
	{
		L_Projection projection;
		projection.Set(0.7853982f, 1.25f, 1.0f, height * 2.0f);
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(L_Vector(x, y, height), L_Vector(x, y, 0.0f), L_Vector(0.0f, 1.0f, 0.0f));
	}

	// A lake from the description, built by the manager; the test fails when it is refused.
	L_Lake* MakeLake(const L_LakeDesc& desc)
	{
		HLLAKE handle = L_LakeManager::CreateLake(desc);
		EXPECT_NE(handle, nullptr);
		return L_LakeManager::GetLake(handle);
	}
};

// One draw call as the recording log shows it.
struct RecordedDraw
{
	uint32_t startIndex = 0, primitiveCount = 0;
};

inline std::vector<RecordedDraw> RecordedStripDraws(const RecordingLog& log)
{
	std::vector<RecordedDraw> draws;
	for (const std::string& call : log.CallsStartingWith("DrawIndexedPrimitive("))
	{
		unsigned type = 0, minIndex = 0, vertices = 0, start = 0, count = 0;
		int base = 0;
		if (std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertices, &start, &count) == 6 &&
			type == D3DPT_TRIANGLESTRIP)
			draws.push_back({start, count});
	}
	return draws;
}

// The bytes last written into a lake's buffers.
inline const std::vector<uint8_t>& VertexBytes(const L_Lake& lake)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(lake.GetVertexBuffer())->buffer)->Data().Bytes();
}

inline std::vector<uint16_t> IndexValues(const L_Lake& lake)
{
	const std::vector<uint8_t>& bytes =
		static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(lake.GetIndexBuffer())->buffer)->Data().Bytes();
	std::vector<uint16_t> indices(bytes.size() / 2);
	std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
	return indices;
}

inline float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
	float value;
	std::memcpy(&value, bytes.data() + offset, 4);
	return value;
}
