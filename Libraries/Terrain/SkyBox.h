// The sky as six textured faces of a cube around the eye, drawn first and without depth so
// that the world covers it. Faces: 0 +y, 1 +x, 2 -y, 3 -x, 4 +z (top), 5 -z (bottom).
#pragma once

#include "L_Color.h"
#include "L_ResourcePool.h"

#include <cstdint>

class SkyBox
{
public:
	static constexpr uint32_t Faces = 6;
	static constexpr uint32_t FVF = 0x142; // position, diffuse, one set of (u, v)
	static constexpr uint32_t Stride = 24;
	static constexpr uint32_t VertexCapacity = 36;
	static constexpr uint32_t VertexCount = 24;
	static constexpr uint32_t IndexCount = 36;
	static constexpr int32_t DefaultTextureIndex = 877;
	static constexpr float CreatedSize = 20.0f;

	// Life cycle.
	SkyBox() = default;
	~SkyBox();
	SkyBox(const SkyBox&) = delete;
	SkyBox& operator=(const SkyBox&) = delete;
	bool Create(); // false when the material or a buffer cannot be made
	void Kill();
	void Release() { Kill(); }

	// Settings.
	void SetEnabled(bool enable); // creates a box that was never created
	bool IsEnabled() const { return m_enabled; }
	bool IsCreated() const { return m_created; }
	// Releases every face texture, then takes each index that is not -1 in face order; the
	// first that fails leaves it and the later faces without texture.
	void SetFaceTextures(const int32_t (&indices)[Faces]);
	void SetAllFaceTextures(int32_t index);
	void SetColor(L_Color color); // rebuilds the mesh when the buffers exist
	L_Color GetColor() const { return m_color; }
	float GetSize() const { return m_size; }
	HLTEXTURE GetFaceTexture(uint32_t face) const { return m_faceTextures[face]; }
	int32_t GetFaceTextureIndex(uint32_t face) const { return m_faceIndices[face]; }
	HLMATERIAL GetMaterial() const { return m_material; }
	HLVERTEXBUFFER GetVertexBuffer() const { return m_vertexBuffer; }
	HLINDEXBUFFER GetIndexBuffer() const { return m_indexBuffer; }

	// Drawing, around the rasterizer's eye.
	bool BuildMesh();
	void Render();

private:
	void ReleaseFaceTextures();

	bool m_enabled = false;
	float m_size = 1.0f; // half the cube's edge
	L_Color m_color{0xFFFFFFFF};
	HLMATERIAL m_material = nullptr;
	HLTEXTURE m_faceTextures[Faces] = {};
	int32_t m_faceIndices[Faces] = {-1, -1, -1, -1, -1, -1};
	HLVERTEXBUFFER m_vertexBuffer = nullptr;
	HLINDEXBUFFER m_indexBuffer = nullptr;
	bool m_created = false;
};
