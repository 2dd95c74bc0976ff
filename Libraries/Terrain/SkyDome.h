// The sky drawn when the world has no sky box: a dome of bands of vertices around the eye with
// two texture layers, a base sky and clouds, whose opacity is the cloud coverage and which
// drift with the wind. The dome is drawn with its own projection and an eye that sits just
// inside it, so that it always fills the view behind the world.
#pragma once

#include "L_Color.h"
#include "L_ResourcePool.h"
#include "L_Vector.h"

#include <cstdint>

class L_ArchiveStreamSource;

class SkyDome
{
public:
	static constexpr uint32_t FVF = 0x242; // position, diffuse, two sets of (u, v)
	static constexpr uint32_t Stride = 32;
	static constexpr int32_t BaseTextureIndex = 881;
	static constexpr int32_t CloudTextureIndex = 1579;
	static constexpr uint32_t MaterialIndex = 18; // of the Materials archive
	static constexpr uint32_t MaxBands = 127; // vertices a 16-bit index reaches

	// Life cycle. Create builds the mesh, takes the two default textures and loads the
	// material; false when the buffers or the material cannot be made.
	SkyDome();
	~SkyDome();
	SkyDome(const SkyDome&) = delete;
	SkyDome& operator=(const SkyDome&) = delete;
	bool Create();
	void Kill();
	void Release() { Kill(); }
	bool Build();
	bool CreateMaterial();
	// The archive the dome's material is read from (not owned); set by whoever opens it.
	static void SetMaterialArchive(L_ArchiveStreamSource* archive);

	// Settings.
	void SetTexture(int32_t index); // stage 0, -1 = none
	void SetSecondTexture(int32_t index); // stage 1
	void SetWrap(float u, float v); // rebuilds the mesh when either changes
	void SetColor(L_Color color); // rewrites every vertex's diffuse

	// Per frame: the wind scrolls the clouds; Render draws around eyePosition.
	void Update(uint32_t time);
	void Render();

	// Queries.
	uint32_t GetVertexCount() const { return m_vertexCount; }
	uint32_t GetIndexCount() const { return m_indexCount; }
	HLVERTEXBUFFER GetVertexBuffer() const { return m_vertexBuffer; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }
	HLMATERIAL GetMaterial() const { return m_material; }
	HLTEXTURE GetStageTexture(uint32_t stage) const { return m_textures[stage & 1]; }
	int32_t GetStageTextureIndex(uint32_t stage) const { return m_textureIndices[stage & 1]; }

	// State, in the order the engine keeps it. The owner writes the eye before each update and
	// draw, and the coverage and wind from the world.
	bool created = false;
	bool visible = true;
	float angle = 90.0f; // degrees from the zenith to the lowest band
	uint32_t bands = 10;
	float scrollSpeed = 0.05f;
	float wrapU = 16.0f, wrapV = 16.0f;
	uint32_t lastTime = 0;
	L_Vector eyePosition{0.0f, 0.0f, 0.0f};
	L_Color tint{0xFFFFFFFF};
	float panU = 0.0f, panV = 0.0f; // shared by both stages
	float cloudCoverage = 0.0f; // percent
	float windStrength = 0.0f; // percent
	L_Vector windDirection{0.0f, 0.0f, 0.0f}; // x and y used

private:
	void ReleaseBuffers();
	void ReleaseStageTexture(uint32_t stage);
	void SetStageTexture(uint32_t stage, int32_t index);

	HLVERTEXBUFFER m_vertexBuffer = nullptr;
	HLINDEXBUFFER m_indexBuffer = nullptr;
	uint32_t m_vertexCount = 0, m_indexCount = 0;
	HLMATERIAL m_material = nullptr;
	int32_t m_textureIndices[2] = {-1, -1};
	HLTEXTURE m_textures[2] = {nullptr, nullptr};
};
