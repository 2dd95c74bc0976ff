/*
 * Keeps a sky cube map and a square texture into which a fixed mesh unwraps it. CreateBuffers
 * comes first, since both CreateTextures and SetTexture end in BuildMesh, which writes into its
 * buffers. CreateTextures leads to the live path, where UpdateEnvironmentMap draws the dome and
 * box into the cube faces; SetTexture instead copies one still image into them. Both paths finish
 * in RenderToTexture, whose FlatPass draws the mesh with the cube map bound. m_size ties the
 * textures, vertex positions and flat projection together, so the mesh is rebuilt whenever the
 * textures change size.
 */
#include "WaterSurface.h"

#include "L_IndexBuffer.h"
#include "L_MaterialManager.h"
#include "L_PixelShaderManager.h"
#include "L_Rasterizer.h"
#include "L_SineBatch.h"
#include "L_TextureManager.h"
#include "L_VertexBuffer.h"
#include "L_VertexShaderManager.h"
#include "D3DXMath.h"
#include "L_ScalarMath.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "SkySavedView.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Written straight into the locked vertex buffer, so field order and the 24-byte size must match
// FVF and Stride.
struct MeshVertex
{
	float x, y, z;
	float u, v, w;
};
static_assert(sizeof(MeshVertex) == WaterSurface::Stride);

// Where each cube face looks from the origin, in engine coordinates (z up): the device's face
// +z holds the view along +y, its +y face the view up.
struct CubeFaceView
{
	L_CUBE_MAP_SIDE side;
	L_Vector direction, up;
};
// Up is engine z except for the last two faces, which look along z themselves and need another
// axis to fix their roll.
constexpr CubeFaceView FaceViews[6] = {
	{L_CUBE_MAP_POSITIVE_Z, {0, 1, 0}, {0, 0, 1}},
	{L_CUBE_MAP_POSITIVE_X, {1, 0, 0}, {0, 0, 1}},
	{L_CUBE_MAP_NEGATIVE_Z, {0, -1, 0}, {0, 0, 1}},
	{L_CUBE_MAP_NEGATIVE_X, {-1, 0, 0}, {0, 0, 1}},
	{L_CUBE_MAP_POSITIVE_Y, {0, 0, 1}, {0, -1, 0}},
	{L_CUBE_MAP_NEGATIVE_Y, {0, 0, -1}, {0, 1, 0}}};

// Both formats take four bytes a texel with colour in the same places, so rows can be copied
// unchanged into an X8R8G8B8 cube map, where the alpha byte is ignored.
bool IsThirtyTwoBit(D3DFORMAT format)
{
	return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// The render states a sky pass turns off, kept and put back.
class SkyPassStates
{
public:
	// Each setter returns the previous value, which the member keeps. Depth writes are off so that
	// the dome leaves nothing in the depth buffer to hide the box drawn after it.
	explicit SkyPassStates(uint32_t cullMode)
		: m_cull(L_Rasterizer::SetCullMode(cullMode)), m_zWrites(L_Rasterizer::EnableZWrites(false)),
		  m_lighting(L_Rasterizer::EnableLighting(false)), m_blend(L_Rasterizer::EnableAlphaBlend(false)),
		  m_test(L_Rasterizer::EnableAlphaTest(false))
	{
	}
	~SkyPassStates()
	{
		L_Rasterizer::EnableAlphaTest(m_test);
		L_Rasterizer::EnableAlphaBlend(m_blend);
		L_Rasterizer::EnableLighting(m_lighting);
		L_Rasterizer::EnableZWrites(m_zWrites);
		L_Rasterizer::SetCullMode(m_cull);
	}
	// A copy would put the old states back a second time, at the wrong moment.
	SkyPassStates(const SkyPassStates&) = delete;
	SkyPassStates& operator=(const SkyPassStates&) = delete;

private:
	uint32_t m_cull;
	bool m_zWrites, m_lighting, m_blend, m_test;
};
}

WaterSurface::~WaterSurface()
{
	Kill();
}

// Called alone, this drops handles the object still owns; Kill calls it once they have been
// released.
void WaterSurface::Clear()
{
	m_cubeMap = m_flatTexture = nullptr;
	m_vertexBuffer = nullptr;
	m_indexBuffer = nullptr;
	m_material = nullptr;
}

void WaterSurface::ReleaseTextures()
{
	if (m_cubeMap != nullptr)
		L_TextureManager::ReleaseTexture(m_cubeMap);
	if (m_flatTexture != nullptr)
		L_TextureManager::ReleaseTexture(m_flatTexture);
	m_cubeMap = m_flatTexture = nullptr;
	m_size = 0;
}

// Null checks make this harmless on an empty or half-built object, so CreateBuffers and the
// destructor can both call it at any point.
void WaterSurface::Kill()
{
	ReleaseTextures();
	if (m_vertexBuffer != nullptr)
		L_VertexBufferManager::Release(m_vertexBuffer);
	if (m_indexBuffer != nullptr)
		L_IndexBufferManager::Release(m_indexBuffer);
	if (m_material != nullptr)
		L_MaterialManager::ReleaseMaterial(m_material);
	Clear();
	m_columns = MeshColumns;
	m_rows = MeshRows;
	m_vertexCount = MeshVertices;
	m_indexCount = MeshIndices;
}

// Starts from Kill, so textures made earlier are lost too and must be created again afterwards. On
// failure, whatever was created stays held until the next Kill.
bool WaterSurface::CreateBuffers()
{
	Kill();
	m_vertexBuffer = L_VertexBufferManager::CreateDynamic(FVF, Stride, m_vertexCount, true);
	m_indexBuffer = L_IndexBufferManager::CreateDynamic(m_indexCount, true);
	m_material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (look == nullptr || m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
		return false;
	look->stages[0].colorOp = D3DTOP_SELECTARG1;
	look->stages[0].colorArg1 = D3DTA_TEXTURE;
	look->stages[0].alphaOp = D3DTOP_DISABLE;
	return true;
}

// A failed texture leaves neither texture and size 0. If only the mesh fails, the result is false
// but the textures and size remain.
bool WaterSurface::CreateTextures(uint32_t size)
{
	ReleaseTextures();
	m_cubeMap = L_TextureManager::CreateCubeMap(size, D3DFMT_X8R8G8B8, true);
	m_flatTexture = L_TextureManager::CreateTexture(size, size, D3DFMT_X8R8G8B8, true);
	if (m_cubeMap == nullptr || m_flatTexture == nullptr)
	{
		ReleaseTextures();
		return false;
	}
	m_size = size;
	return BuildMesh();
}

// The old textures go first, so a refused image leaves the surface without any. The source is held
// only for the copy and released on every path.
bool WaterSurface::SetTexture(int32_t index)
{
	ReleaseTextures();
	if (index == -1)
		return true;
	HLTEXTURE source = L_TextureManager::GetTexture(uint32_t(index));
	L_Texture* image = L_TextureManager::GetObject(source);
	// The faces are copied texel for texel: a source of another shape or texel size would be
	// read past its rows or into the wrong bytes.
	if (image == nullptr || image->kind != L_Texture::KindTexture || image->width != image->height || !IsThirtyTwoBit(image->format))
	{
		if (source != nullptr)
			L_TextureManager::ReleaseTexture(source);
		return false;
	}
	const uint32_t size = image->width;
	m_cubeMap = L_TextureManager::CreateCubeMap(size, D3DFMT_X8R8G8B8, false);
	m_flatTexture = L_TextureManager::CreateTexture(size, size, D3DFMT_X8R8G8B8, true);
	L_Texture* cube = L_TextureManager::GetObject(m_cubeMap);
	if (cube == nullptr || m_flatTexture == nullptr)
	{
		L_TextureManager::ReleaseTexture(source);
		ReleaseTextures();
		return false;
	}
	m_size = size;
	D3DLOCKED_RECT from{};
	bool filled = image->Lock(from, true);
	if (filled)
	{
		// Only the texels are copied, 64 bytes a row for a 16-texel image, while each side
		// advances by its own pitch, which may be larger.
		const size_t rowBytes = size_t(size) * 4;
		for (uint32_t face = 0; face < 6 && filled; ++face)
		{
			const L_CUBE_MAP_SIDE side = L_CUBE_MAP_SIDE(face);
			D3DLOCKED_RECT to{};
			filled = cube->Lock(side, to, false);
			if (!filled)
				break;
			for (uint32_t row = 0; row < size; ++row)
				std::memcpy(static_cast<uint8_t*>(to.pBits) + size_t(row) * uint32_t(to.Pitch),
					static_cast<const uint8_t*>(from.pBits) + size_t(row) * uint32_t(from.Pitch), rowBytes);
			cube->Unlock(side);
		}
		image->Unlock();
	}
	L_TextureManager::ReleaseTexture(source);
	// A failed lock leaves the cube map as far as it got and the flat texture unrendered.
	if (!filled)
		return false;
	if (!BuildMesh())
		return false;
	RenderToTexture();
	return true;
}

// Needs m_size set beforehand, as positions are scaled by it. If either lock fails, nothing is
// written and the result is false.
bool WaterSurface::BuildMesh()
{
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(m_vertexBuffer);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(m_indexBuffer);
	if (vertexObject == nullptr || indexObject == nullptr)
		return false;
	MeshVertex* vertices = static_cast<MeshVertex*>(vertexObject->Lock(D3DLOCK_DISCARD));
	uint16_t* indices = indexObject->Lock(D3DLOCK_DISCARD);
	const bool locked = vertices != nullptr && indices != nullptr;
	if (locked)
	{
		const uint32_t C = m_columns, R = m_rows;
		const float S = float(m_size);
		std::memset(static_cast<void*>(vertices), 0, size_t(m_vertexCount) * Stride);
		// Every row goes round the same longitudes: their sines and cosines once, in batches,
		// and each row's latitude likewise.
		std::vector<float> longitudes(C), cosL(C), sinL(C);
		// The first and last columns are both on the seam, at 0 and 2 pi, so the strip closes
		// without indices wrapping round.
		for (uint32_t j = 0; j < C; ++j)
			longitudes[j] = float(j) / float(C - 1) * 2.0f * L_Pi;
		FastCosBatch(longitudes.data(), cosL.data(), C);
		FastSinBatch(longitudes.data(), sinL.data(), C);
		// Row 0 repeats row 1's directions, pushed out by the square root of two, so that the
		// unwrapped disc's rim reaches past the texture's edge.
		std::vector<float> latitudes(R), cosLatitude(R), sinLatitude(R);
		// Using 1 for row 0 also avoids latitude -90 degrees, where dz is 1, dx and dy are 0, and
		// the division below would be zero by zero.
		for (uint32_t i = 0; i < R; ++i)
			latitudes[i] = (float(i == 0 ? 1 : i) / float(R - 1) - 0.5f) * L_Pi;
		FastCosBatch(latitudes.data(), cosLatitude.data(), R);
		FastSinBatch(latitudes.data(), sinLatitude.data(), R);
		for (uint32_t i = 0; i < R; ++i)
		{
			const float cosB = cosLatitude[i], sinB = sinLatitude[i];
			for (uint32_t j = 0; j < C; ++j)
			{
				const float dx = cosL[j] * cosB, dy = sinL[j] * cosB, dz = -sinB;
				const float k = i == 0 ? 0.70710678f : 0.5f;
				// Distance from the centre grows as dz nears 1. The last row, dz = -1, falls on
				// the centre; row 1, dz about 0.975, lands about 0.502 of the size away, and row 0
				// about 0.71.
				const float f = k / std::sqrt((1.0f - dz) * (1.0f - dz) + dx * dx + dy * dy);
				vertices[j + i * C] = {(dx * f * 1.01f + 0.5f) * S, 0.0f, (dy * f * 1.01f + 0.5f) * S, dx, 1.0f - dy, dz};
			}
		}
		uint16_t* out = indices;
		for (uint32_t i = 1; i < R; ++i)
			for (uint32_t j = 1; j < C; ++j)
			{
				// Two triangles per cell, sharing the edge from below - 1 to above. For i = 1, j =
				// 1 and 30 columns, above is 1 and below 31, giving 0, 30, 1 and 1, 30, 31. The
				// highest index, 449, fits 16 bits.
				const uint16_t above = uint16_t((i - 1) * C + j), below = uint16_t(i * C + j);
				*out++ = uint16_t(above - 1);
				*out++ = uint16_t(below - 1);
				*out++ = above;
				*out++ = above;
				*out++ = uint16_t(below - 1);
				*out++ = below;
			}
	}
	vertexObject->Unlock();
	indexObject->Unlock();
	return locked;
}

// Does nothing without a flat texture or when the target is refused. The clear colour is swapped
// for opaque black and put back.
void WaterSurface::RenderToTexture()
{
	if (m_flatTexture == nullptr || !L_Rasterizer::SetRenderTarget(m_flatTexture))
		return;
	L_Rasterizer::BeginScene();
	const L_Color clear = L_Rasterizer::SetClearColor(L_Color(0xFF000000));
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
	FlatPass();
	L_Rasterizer::EndScene();
	L_Rasterizer::SetClearColor(clear);
	L_Rasterizer::RestoreRenderTarget();
}

void WaterSurface::FlatPass()
{
	L_Material* look = L_MaterialManager::GetMaterial(m_material);
	if (look == nullptr)
		return;
	const L_Matrix world = L_Rasterizer::GetWorldMatrix();
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	const bool depth = L_Rasterizer::EnableZBuffer(false);
	// The projection below flips the picture vertically, which reverses the triangles' winding, so
	// culling must not depend on it.
	const uint32_t cull = L_Rasterizer::SetCullMode(D3DCULL_NONE);
	const SkySavedView saved;
	// The mesh lies in the plane y = 0, x and z from 0 to the size: seen from -y, an
	// orthographic view of exactly that square, z = 0 at the texture's top row.
	L_Projection projection;
	projection.aspect = 1.0f;
	projection.orthoWidth = projection.orthoHeight = float(m_size);
	projection.zNear = 0.0f;
	projection.zFar = 1000.0f;
	L_Rasterizer::SetViewMatrix(L_Vector(0.0f, -100.0f, 0.0f), L_Vector(0.0f, 0.0f, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	L_Matrix offCentre;
	// Runs from 0 to the size, with bottom and top swapped so that z = 0 is at the top. A centred
	// view of size 64 would span -32 to 32 and miss most of the mesh. It goes directly to the
	// device, so it must follow the rasterizer's own projection call or be overwritten.
	D3DXMatrixOrthoOffCenterRH(&offCentre, 0.0f, float(m_size), float(m_size), 0.0f, 0.0f, 1000.0f);
	D3DMATRIX sent;
	std::memcpy(sent.m, offCentre.m, sizeof(sent.m));
	if (RenderDevice* device = L_Rasterizer::GetDevice())
		device->SetTransform(D3DTS_PROJECTION, &sent);

	// Bound on every pass because the cube map's handle changes when textures are recreated. A
	// cube lookup needs all three coordinates, hence COUNT3.
	look->SetStageTexture(0, m_cubeMap);
	look->stages[0].texCoordIndex = 0;
	look->coordinateSets[0].generation = 0;
	look->coordinateSets[0].transformFlags = D3DTTFF_COUNT3;
	look->samplers[0].addressU = look->samplers[0].addressV = look->samplers[0].addressW = D3DTADDRESS_CLAMP;
	look->stages[0].colorOp = D3DTOP_SELECTARG1;
	L_Rasterizer::SetMaterial(m_material);
	L_VertexShaderManager::ClearVertexShader();
	L_PixelShaderManager::ClearPixelShader();
	L_Rasterizer::DrawIndexedTriangleList(m_vertexBuffer, m_indexBuffer, 0, m_indexCount / 3);

	L_Rasterizer::EnableZBuffer(depth);
	L_Rasterizer::SetCullMode(cull);
	saved.Restore();
	L_Rasterizer::SetWorldMatrix(world);
}

// Saves the camera before changing the view, and restores it before unwrapping, because FlatPass
// saves and restores the view again for itself.
void WaterSurface::UpdateEnvironmentMap()
{
	if (m_cubeMap == nullptr)
		return;
	const SkySavedView camera;
	SetSkyProjection();
	const L_Color clear = L_Rasterizer::SetClearColor(L_Color(0xFF000000));
	for (const CubeFaceView& face : FaceViews)
	{
		// A face whose target is refused keeps its former contents, and the others are still
		// drawn.
		if (!L_Rasterizer::SetRenderTarget(m_cubeMap, face.side))
			continue;
		L_Rasterizer::SetViewMatrixFromDirection(L_Vector(0.0f, 0.0f, 0.0f), face.direction, face.up);
		L_Rasterizer::BeginScene();
		L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
		if (skyDome != nullptr)
		{
			const SkyPassStates states(D3DCULL_CCW);
			// The view sits at the origin for every face, so the dome is given the real camera's
			// position separately.
			skyDome->eyePosition = camera.GetEye();
			skyDome->Render();
		}
		if (skyBox != nullptr)
		{
			// The dome's states were put back at the end of its block, so this saves the original
			// values again, not the dome's.
			const SkyPassStates states(D3DCULL_NONE);
			skyBox->Render();
		}
		L_Rasterizer::EndScene();
	}
	L_Rasterizer::SetClearColor(clear);
	L_Rasterizer::RestoreRenderTarget();
	camera.Restore();
	RenderToTexture();
}
