// The lakes' reflection of the sky: the sky dome and sky box rendered into the six faces of a
// cube map (or a still image copied into them), then unwrapped through a fixed mesh into one
// square texture that the water layers sample.
#pragma once

#include "L_ResourcePool.h"

#include <cstdint>

class SkyBox;
class SkyDome;

class WaterSurface
{
public:
	static constexpr uint32_t FVF = 0x10102; // position, one set of (u, v, w)
	static constexpr uint32_t Stride = 24;
	static constexpr uint32_t MeshColumns = 30;
	static constexpr uint32_t MeshRows = 15;
	static constexpr uint32_t MeshVertices = MeshColumns * MeshRows;
	static constexpr uint32_t MeshIndices = (MeshColumns - 1) * (MeshRows - 1) * 6;

	// Life cycle.
	WaterSurface() = default;
	~WaterSurface();
	WaterSurface(const WaterSurface&) = delete;
	WaterSurface& operator=(const WaterSurface&) = delete;
	void Clear(); // forgets the textures, buffers and material without releasing them
	void Kill();
	void Release() { Kill(); }
	bool CreateBuffers();
	bool CreateTextures(uint32_t size); // a render-target cube map and flat texture; builds the mesh
	// A still sky: the square 32-bit texture of the index copied into every cube face, then
	// unwrapped. -1 only releases; another image is refused.
	bool SetTexture(int32_t index);

	// Per frame.
	void UpdateEnvironmentMap();
	void RenderToTexture();
	bool BuildMesh();

	// What the lake layers bind, and what the mesh holds.
	HLTEXTURE GetCubeMap() const { return m_cubeMap; }
	HLTEXTURE GetFlatTexture() const { return m_flatTexture; }
	HLVERTEXBUFFER GetVertexBuffer() const { return m_vertexBuffer; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }
	HLMATERIAL GetMaterial() const { return m_material; }
	uint32_t GetSize() const { return m_size; }
	uint32_t GetVertexCount() const { return m_vertexCount; }
	uint32_t GetIndexCount() const { return m_indexCount; }

	// The sky drawn into the cube map, set by the owner (not owned).
	SkyBox* skyBox = nullptr;
	SkyDome* skyDome = nullptr;

private:
	void ReleaseTextures();
	void FlatPass();

	HLTEXTURE m_cubeMap = nullptr;
	HLTEXTURE m_flatTexture = nullptr;
	HLVERTEXBUFFER m_vertexBuffer = nullptr;
	HLINDEXBUFFER m_indexBuffer = nullptr;
	HLMATERIAL m_material = nullptr;
	uint32_t m_columns = MeshColumns, m_rows = MeshRows;
	uint32_t m_vertexCount = MeshVertices, m_indexCount = MeshIndices;
	uint32_t m_size = 0;
};
