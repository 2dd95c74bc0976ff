/*
 * Draws a textured cube around the camera, one texture per face. Create takes the material and
 * both buffers, assigns the face textures and builds the mesh; SetEnabled calls it the first time
 * the box is switched on. Render moves the cube to the eye and draws the faces in turn. Kill gives
 * everything back and also runs at the start of Create and in the destructor.
 */
#include "SkyBox.h"

#include "L_IndexBuffer.h"
#include "L_MaterialManager.h"
#include "L_Rasterizer.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"

namespace
{
struct BoxVertex
{
	float x, y, z;
	uint32_t diffuse;
	float u, v;
};
static_assert(sizeof(BoxVertex) == SkyBox::Stride);

// Each face's corners as signs of the half edge, in the order of the texture corners
// (0, 0), (1, 0), (0, 1), (1, 1): seen from inside, u runs left to right and v top to bottom.
constexpr float FaceCorners[SkyBox::Faces][4][3] = {
	{{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}},
	{{1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, -1, -1}},
	{{1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
	{{-1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}, {-1, 1, -1}},
	{{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
	{{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}};
constexpr float CornerUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Two triangles, 0-2-1 and 2-3-1, that share the diagonal between corners 1 and 2 and wind the
// same way.
constexpr uint16_t FaceIndices[6] = {0, 2, 1, 2, 3, 1};
}

SkyBox::~SkyBox()
{
	Kill();
}

void SkyBox::Kill()
{
	// Each handle is tested and then set to null, so Kill can run twice or after a Create that
	// stopped halfway.
	if (m_material != nullptr)
		L_MaterialManager::ReleaseMaterial(m_material);
	m_material = nullptr;
	if (m_vertexBuffer != nullptr)
		L_VertexBufferManager::Release(m_vertexBuffer);
	if (m_indexBuffer != nullptr)
		L_IndexBufferManager::Release(m_indexBuffer);
	m_vertexBuffer = nullptr;
	m_indexBuffer = nullptr;
	ReleaseFaceTextures();
	m_size = 1.0f;
	m_enabled = false;
	m_created = false;
	m_color = L_Color(0xFFFFFFFF);
}

bool SkyBox::Create()
{
	Kill();
	m_material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (look == nullptr)
		return false;
	look->diffuse = L_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
	look->diffuseSource = D3DMCS_COLOR1;
	// Texture times vertex colour is what lets SetColor tint the box; white leaves the texture
	// unchanged.
	look->stages[0].colorOp = D3DTOP_MODULATE;
	look->stages[0].colorArg1 = D3DTA_TEXTURE;
	look->stages[0].colorArg2 = D3DTA_DIFFUSE;
	look->stages[0].alphaOp = D3DTOP_DISABLE;
	// Clamping keeps filtering at a face's border from blending in texels of the opposite edge,
	// which would show as seams.
	look->samplers[0].addressU = D3DTADDRESS_CLAMP;
	look->samplers[0].addressV = D3DTADDRESS_CLAMP;
	m_color = L_Color(0xFFFFFFFF);
	m_vertexBuffer = L_VertexBufferManager::CreateDynamic(FVF, Stride, VertexCapacity, true);
	m_indexBuffer = L_IndexBufferManager::CreateDynamic(IndexCount, true);
	if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
	{
		Kill();
		return false;
	}
	SetAllFaceTextures(DefaultTextureIndex);
	// BuildMesh reads m_size, which Kill has just reset to 1, so it is set before the mesh is
	// built.
	m_size = CreatedSize;
	BuildMesh();
	m_created = true;
	return true;
}

void SkyBox::SetEnabled(bool enable)
{
	if (enable && !m_created)
		Create();
	// Set after Create, whose call to Kill clears the flag. If Create failed, m_created is still
	// false and the next enable tries again.
	m_enabled = enable;
}

void SkyBox::ReleaseFaceTextures()
{
	for (uint32_t face = 0; face < Faces; ++face)
	{
		if (m_faceTextures[face] != nullptr)
			L_TextureManager::ReleaseTexture(m_faceTextures[face]);
		m_faceTextures[face] = nullptr;
	}
}

void SkyBox::SetFaceTextures(const int32_t (&indices)[Faces])
{
	ReleaseFaceTextures();
	for (uint32_t face = 0; face < Faces; ++face)
		m_faceIndices[face] = indices[face];
	for (uint32_t face = 0; face < Faces; ++face)
	{
		// An index of -1 leaves the face without a texture. The first texture that cannot be had
		// ends the loop, and the faces after it stay null from the release above.
		if (indices[face] == -1)
			continue;
		m_faceTextures[face] = L_TextureManager::GetTexture(uint32_t(indices[face]));
		if (m_faceTextures[face] == nullptr)
			break;
	}
}

void SkyBox::SetAllFaceTextures(int32_t index)
{
	const int32_t indices[Faces] = {index, index, index, index, index, index};
	SetFaceTextures(indices);
}

void SkyBox::SetColor(L_Color color)
{
	m_color = color;
	// The colour is stored in each vertex, so a change means writing the mesh again. Create resets
	// the colour to white, so a tint has to be set after it.
	if (m_vertexBuffer != nullptr && m_indexBuffer != nullptr)
		BuildMesh();
}

bool SkyBox::BuildMesh()
{
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(m_vertexBuffer);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(m_indexBuffer);
	if (vertexObject == nullptr || indexObject == nullptr)
		return false;
	// Discarding drops the old contents, so every vertex and index is written again below.
	BoxVertex* vertices = static_cast<BoxVertex*>(vertexObject->Lock(D3DLOCK_DISCARD));
	uint16_t* indices = indexObject->Lock(D3DLOCK_DISCARD);
	const bool locked = vertices != nullptr && indices != nullptr;
	if (locked)
		for (uint32_t face = 0; face < Faces; ++face)
		{
			for (uint32_t corner = 0; corner < 4; ++corner)
			{
				const float* sign = FaceCorners[face][corner];
				vertices[face * 4 + corner] = {sign[0] * m_size, sign[1] * m_size, sign[2] * m_size, m_color.value, CornerUV[corner][0], CornerUV[corner][1]};
			}
			// Each face has four vertices of its own, as shared corners need different texture
			// coordinates. Face 2 starts at vertex 8 and fills indices 12 to 17 with 8, 10, 9, 10,
			// 11, 9.
			for (uint32_t n = 0; n < 6; ++n)
				indices[face * 6 + n] = uint16_t(face * 4 + FaceIndices[n]);
		}
	vertexObject->Unlock();
	indexObject->Unlock();
	return locked;
}

void SkyBox::Render()
{
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (!m_enabled || look == nullptr)
		return;
	// Following the eye's position keeps the camera at the centre, so the faces never come nearer;
	// there is no rotation, so turning the camera still shows different faces.
	L_Rasterizer::SetWorldMatrix(L_Matrix::FromTranslation(L_Rasterizer::GetCameraEye()));
	L_Rasterizer::SetMaterial(m_material);
	for (uint32_t face = 0; face < Faces; ++face)
	{
		// The faces share one material, so its stage 0 texture is replaced before each draw.
		look->SetStageTexture(0, m_faceTextures[face]);
		L_Rasterizer::SetAsCurrentMaterialTextureOnly(0, *look);
		L_Rasterizer::DrawIndexedTriangleList(m_vertexBuffer, m_indexBuffer, face * 6, 2);
	}
}
