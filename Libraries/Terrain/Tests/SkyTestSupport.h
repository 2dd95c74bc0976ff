// Sky and cloud tests on a rasterizer started over a recording system, with the Textures and
// Materials archives in memory: the six labelled box faces, the dome's layers and the cloud
// source at their texture numbers, and the dome's material at its number.
#pragma once

#include "../../Render/Tests/MemoryArchive.h"
#include "../../Render/Tests/RasterizerFixture.h"

#include "L_IndexBuffer.h"
#include "L_MaterialManager.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "SkyDome.h"
#include "SkyImages.h"

#include <cstring>
#include <string>
#include <vector>

// Texture numbers of the fixture beside the engine's own defaults.
constexpr uint32_t FirstFaceTexture = 900; // six faces, 900 to 905
constexpr uint32_t SmallCloudTexture = 910; // 16 x 8 cloud source: not square
constexpr uint32_t LowColourTexture = 911; // 16-bit, square
constexpr uint32_t SquareXrgbTexture = 912; // 24-bit file, loaded as X8R8G8B8
constexpr uint32_t CloudSourceTexture = 197;
constexpr uint32_t SkyTextureCount = 1580;

class SkyArchives
{
public:
	// With lowColourClouds the cloud source is a 16-bit image.
	explicit SkyArchives(bool lowColourClouds = false)
	{
		std::vector<std::vector<uint8_t>> files(SkyTextureCount);
		std::vector<std::string> names(SkyTextureCount);
		auto put = [&](uint32_t index, const char* name, std::vector<uint8_t> bytes)
		{
			names[index] = name;
			files[index] = std::move(bytes);
		};
		for (uint32_t face = 0; face < 6; ++face)
			put(FirstFaceTexture + face, "Textures\\SkyFace.tga", TerrainWriters::SkyTga(TerrainWriters::SkyBoxFaceImage(face, 16)));
		put(877, "Textures\\SkyBoxDefault.tga", TerrainWriters::SkyTga(TerrainWriters::SkyBoxFaceImage(0, 16)));
		put(881, "Textures\\SkyBase.tga", TerrainWriters::SkyTga(TerrainWriters::SkyDomeLayerImage(0, 32)));
		put(1579, "Textures\\SkyClouds.tga", TerrainWriters::SkyTga(TerrainWriters::SkyDomeLayerImage(1, 32)));
		if (lowColourClouds)
			put(CloudSourceTexture, "Textures\\CloudSource.tga", TextureWriters::WriteTga(TerrainWriters::CloudSourceImage(32, 32, 7), 16, false));
		else
			put(CloudSourceTexture, "Textures\\CloudSource.tga", TerrainWriters::SkyTga(TerrainWriters::CloudSourceImage(32, 32, 7)));
		put(SmallCloudTexture, "Textures\\Narrow.tga", TerrainWriters::SkyTga(TerrainWriters::CloudSourceImage(16, 8, 3)));
		put(LowColourTexture, "Textures\\Low.tga", TextureWriters::WriteTga(TerrainWriters::CloudSourceImage(16, 16, 3), 16, false));
		put(SquareXrgbTexture, "Textures\\Xrgb.tga", TextureWriters::WriteTga(TerrainWriters::SkyBoxFaceImage(3, 16), 24, false));
		for (uint32_t n = 0; n < SkyTextureCount; ++n)
			textures.Add(names[n].c_str(), std::move(files[n]));
		for (uint32_t n = 0; n < SkyDome::MaterialIndex; ++n)
			materials.Add("", {});
		materials.Add("Materials\\SkyDome.matl", TerrainWriters::SkyDomeMaterialFile());
	}

	MemoryArchive textures;
	MemoryArchive materials;
};

class SkyTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		L_TextureManager::InitTextureTable(SkyTextureCount, &m_archives.textures);
		SkyDome::SetMaterialArchive(&m_archives.materials);
	}

	void TearDown() override
	{
		SkyDome::SetMaterialArchive(nullptr);
		L_TextureManager::FreeTextureTable();
		RasterizerTest::TearDown();
	}

	SkyArchives m_archives;
};

// What a drawing wrote into its recording buffers.
inline const std::vector<uint8_t>& RecordedVertexBytes(HLVERTEXBUFFER handle)
{
	return static_cast<RecordingVertexBuffer*>(L_VertexBufferManager::GetObject(handle)->buffer)->Data().Bytes();
}

inline std::vector<uint16_t> RecordedIndices(HLINDEXBUFFER handle)
{
	const std::vector<uint8_t>& bytes = static_cast<RecordingIndexBuffer*>(L_IndexBufferManager::GetObject(handle)->buffer)->Data().Bytes();
	std::vector<uint16_t> indices(bytes.size() / 2);
	std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
	return indices;
}

inline bool SameMatrix(const L_Matrix& a, const L_Matrix& b)
{
	return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

template <typename T>
T RecordedValue(const std::vector<uint8_t>& bytes, size_t offset)
{
	T value;
	std::memcpy(&value, bytes.data() + offset, sizeof(T));
	return value;
}

// The draws of the log as (start index, triangle count) of indexed triangle lists.
inline std::vector<std::pair<uint32_t, uint32_t>> RecordedTriangleListDraws(const RecordingLog& log)
{
	std::vector<std::pair<uint32_t, uint32_t>> draws;
	for (const std::string& call : log.CallsStartingWith("DrawIndexedPrimitive("))
	{
		unsigned type = 0, minIndex = 0, vertices = 0, start = 0, count = 0;
		int base = 0;
		if (std::sscanf(call.c_str(), "DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", &type, &base, &minIndex, &vertices, &start, &count) == 6 &&
			type == D3DPT_TRIANGLELIST)
			draws.emplace_back(start, count);
	}
	return draws;
}
