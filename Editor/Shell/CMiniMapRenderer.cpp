#include "CMiniMapRenderer.h"

#include "CMapObjectTypeList.h"
#include "CWedDoc.h"
#include "L_LakeManager.h"
#include "L_Light.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"
#include "OffscreenTarget.h"
#include "ViewFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr D3DFORMAT PictureFormat = D3DFMT_X8R8G8B8;
constexpr L_Color Black{0xFF000000u};

// The renderer's states a picture changes, and the camera it looks through.
struct KeptView
{
	bool blending = false, alphaTest = false, lighting = false;
	float alphaReference = 0.0f;
	L_Color clearColor;
	L_Vector eye, target, up;
	L_Projection projection;

	void Save()
	{
		blending = L_Rasterizer::EnableAlphaBlend(true);
		alphaTest = L_Rasterizer::EnableAlphaTest(false);
		alphaReference = L_Rasterizer::GetAlphaTestCompareValue();
		lighting = L_Rasterizer::EnableLighting(false);
		clearColor = L_Rasterizer::SetClearColor(Black);
		L_Rasterizer::GetViewMatrixParameters(eye, target, up);
		projection = L_Rasterizer::GetProjection();
	}

	void Restore() const
	{
		L_Rasterizer::EnableAlphaBlend(blending);
		L_Rasterizer::EnableAlphaTest(alphaTest);
		L_Rasterizer::SetAlphaTestCompareValue(alphaReference);
		L_Rasterizer::EnableLighting(lighting);
		L_Rasterizer::SetClearColor(clearColor);
		// The projection first: the view matrix brings the frustum up to date with both.
		L_Rasterizer::SetProjectionMatrix(projection);
		L_Rasterizer::SetViewMatrix(eye, target, up);
	}
};
}

bool CMiniMapRenderer::Create(L_Terrain* terrain, CWedDoc* document)
{
	return CreateForArea(terrain, Margins(), document);
}

bool CMiniMapRenderer::CreateForArea(L_Terrain* terrain, const Margins& margins, CWedDoc* document)
{
	Release();
	if (terrain == nullptr)
		return false;
	m_terrain = terrain;
	m_document = document;
	m_margins = margins;
	m_mapHeight = terrain->GetWorldHeight();
	m_mapWidth = terrain->GetWorldWidth();
	m_areaHeight = m_mapHeight - margins.top - margins.bottom;
	m_areaWidth = m_mapWidth - margins.left - margins.right;
	m_created = true;
	// Margins that leave nothing would divide by zero below.
	if (!(m_areaHeight > 0.0f) || !(m_areaWidth > 0.0f))
		return false;
	m_size = uint32_t(std::lround(std::max(m_areaHeight, m_areaWidth)));

	// The picture rectangle first: a renderer whose picture could not be made still maps
	// points, and draws nothing.
	const float a = m_areaHeight, b = m_areaWidth;
	m_uLeft = 0.0f, m_uRight = 1.0f, m_vBottom = 0.0f, m_vTop = 1.0f;
	if (a > b)
	{
		m_uLeft = (1.0f - b / a) * 0.5f;
		m_uRight = m_uLeft + b / a;
	}
	else if (a < b)
	{
		m_vBottom = (1.0f - a / b) * 0.5f;
		m_vTop = m_vBottom + a / b;
	}
	return CreatePicture();
}

bool CMiniMapRenderer::CreatePicture()
{
	m_work = L_TextureManager::CreateDynamicTexture(PictureSize, PictureSize, PictureFormat);
	if (m_work == nullptr || !Render(true))
		return false;
	m_image = L_TextureManager::CreateDynamicTexture(PictureSize, PictureSize, PictureFormat);
	if (m_image == nullptr)
		return false;
	CopyWorkToImage();
	return true;
}

void CMiniMapRenderer::Release()
{
	for (HLTEXTURE* texture : {&m_image, &m_work})
	{
		if (*texture != nullptr)
			L_TextureManager::ReleaseTexture(*texture);
		*texture = nullptr;
	}
	m_target.Release();
	m_created = false;
	m_terrain = nullptr;
	m_document = nullptr;
	m_mapHeight = m_mapWidth = m_areaHeight = m_areaWidth = 0.0f;
	m_margins = Margins();
	m_size = 0;
	m_uLeft = 0.0f, m_uRight = 1.0f, m_vBottom = 0.0f, m_vTop = 1.0f;
}

void CMiniMapRenderer::CopyWorkToImage()
{
	L_Texture* work = L_TextureManager::GetObject(m_work);
	L_Texture* image = L_TextureManager::GetObject(m_image);
	if (work == nullptr || image == nullptr || work->width != image->width || work->height != image->height)
		return;
	D3DLOCKED_RECT from{}, to{};
	if (!work->Lock(from, true))
		return;
	if (image->Lock(to, false))
	{
		for (uint32_t row = 0; row < image->height; ++row)
			std::memcpy(static_cast<uint8_t*>(to.pBits) + size_t(row) * uint32_t(to.Pitch),
				static_cast<const uint8_t*>(from.pBits) + size_t(row) * uint32_t(from.Pitch), size_t(image->width) * 4);
		image->Unlock();
		image->UpdateDynamic();
	}
	work->Unlock();
}

bool CMiniMapRenderer::Render(bool fullSize)
{
	L_Texture* work = L_TextureManager::GetObject(m_work);
	if (!m_created || m_terrain == nullptr || work == nullptr || !L_Rasterizer::IsReady())
		return false;
	const uint32_t side = fullSize ? FullSize : PictureSize;
	if (!m_target.Create(side, side))
		return false;

	KeptView kept;
	kept.Save();
	// The light list gives the world its lights; without its part the picture is drawn unlit,
	// as the 3D view's lit steps are.
	const ViewFramePart lights = GetViewFramePart(ViewFrameStep::LightVisibility);
	L_Rasterizer::EnableLighting(lights != nullptr);

	// No cloud shadow reaches the picture.
	uint8_t showClouds = 0;
	bool cloudsVisible = false;
	if (m_document != nullptr)
	{
		showClouds = m_document->GetSettings().showClouds;
		cloudsVisible = m_document->GetEditContext().HideClouds();
		m_document->GetSettings().showClouds = 0;
		m_document->GetEditContext().RefreshCloudCoverage(*m_document, false);
	}

	if (m_target.Begin())
	{
		DrawScene(side);
		m_target.End();
	}

	kept.Restore();
	if (m_document != nullptr)
	{
		// The coverage first: shown again, the map is rewritten at once at the view's coverage.
		m_document->GetSettings().showClouds = showClouds;
		m_document->GetEditContext().RefreshCloudCoverage(*m_document, false);
		m_document->GetEditContext().GetCloudLayer().SetVisible(cloudsVisible);
	}

	if (side == PictureSize)
		work->Copy(m_target.GetTexture());
	else
		work->CopyFiltered(m_target.GetTexture(), DownFilter);
	work->UpdateDynamic();
	CopyWorkToImage();

	// The real camera's draw lists, lakes and lights again.
	m_terrain->ResetDrawLists();
	L_LakeManager::UpdateAll();
	if (lights != nullptr && m_document != nullptr)
		lights(*m_document);
	return true;
}

void CMiniMapRenderer::DrawScene(uint32_t side)
{
	L_Projection projection;
	projection.aspect = 1.0f;
	projection.zNear = NearPlane;
	projection.zFar = FarPlane;
	projection.orthoWidth = projection.orthoHeight = float(m_size);
	L_Rasterizer::SetOrthographicProjectionMatrix(projection);
	const float x = (m_margins.left + m_mapWidth - m_margins.right) * 0.5f;
	const float y = (m_margins.bottom + m_mapHeight - m_margins.top) * 0.5f;
	L_Rasterizer::SetViewMatrix(L_Vector(x, y - EyeBackOffset, EyeHeight), L_Vector(x, y, 0.0f), L_Vector(0.0f, 0.0f, 1.0f));
	L_Rasterizer::UpdateFrustum();
	// The lights are chosen under the picture's own camera, not the view's: a save's picture
	// must not change with where the view looks. The picture can also be drawn before the
	// view's first frame has switched the sun and the lights on (Open draws it): they are
	// switched on as a frame does, or the lit ground is black.
	if (m_document != nullptr)
		if (const ViewFramePart lights = GetViewFramePart(ViewFrameStep::LightVisibility))
		{
			lights(*m_document);
			L_LightManager::ActivateEnabledLights();
		}
	L_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);

	m_terrain->ResetDrawLists();
	L_LakeManager::UpdateAll();
	L_Rasterizer::BeginScene();
	L_Rasterizer::EnableZBuffer(true);
	L_Rasterizer::EnableZWrites(true);
	L_Rasterizer::SetCullMode(D3DCULL_CW);
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	L_Rasterizer::SetDefaultMaterial();
	m_terrain->Render();
	if (m_document != nullptr)
	{
		// The model list's draw queue is shared: the picture draws only the objects it queues
		// itself, so nothing another picture left (a marker's spin) reaches the picture a save
		// stores. The view's frame draws all it queues and leaves nothing here to drop.
		m_document->GetModelList().DiscardDrawList();
		DrawObjects();
		m_document->GetModelList().FlushDrawList();
		if (const ViewFramePart water = GetViewFramePart(ViewFrameStep::Water))
		{
			L_Rasterizer::EnableZWrites(false);
			L_Rasterizer::SetDefaultMaterial();
			water(*m_document);
		}
	}
	DrawBars(side);
	L_Rasterizer::EndScene();
}

void CMiniMapRenderer::DrawObjects()
{
	for (int32_t kind = 0; kind < 3; ++kind)
	{
		CMapObjectTypeList* list = m_document->GetCatalog().GetMapObjectList(kind);
		if (list == nullptr)
			continue;
		for (L_PointerListNode* node = list->GetAllItems().GetHead(); node != nullptr; node = node->next)
		{
			CMapObject* object = static_cast<CMapObject*>(node->value);
			if (object != nullptr && object->GetType() != nullptr && object->GetType()->shownInMinimap != 0)
				object->DrawHandle(m_document, true);
		}
	}
}

void CMiniMapRenderer::DrawBars(uint32_t side) const
{
	const float a = m_areaHeight, b = m_areaWidth;
	if (a == b)
		return;
	const float whole = float(side);
	const float bar = whole * (1.0f - std::min(a, b) / std::max(a, b)) * 0.5f;
	L_Rasterizer::EnableLighting(false);
	L_Rasterizer::EnableAlphaBlend(false);
	L_Rasterizer::EnableZBuffer(false);
	if (a > b)
	{
		L_Rasterizer::DrawScreenRectangle(Black, 0.0f, 0.0f, bar, whole, nullptr);
		L_Rasterizer::DrawScreenRectangle(Black, whole - bar, 0.0f, bar, whole, nullptr);
	}
	else
	{
		L_Rasterizer::DrawScreenRectangle(Black, 0.0f, 0.0f, whole, bar, nullptr);
		L_Rasterizer::DrawScreenRectangle(Black, 0.0f, whole - bar, whole, bar, nullptr);
	}
	L_Rasterizer::EnableZBuffer(true);
}

bool CMiniMapRenderer::PointToWorld(float u, float v, float& x, float& y) const
{
	// Outside the picture (a drag that left the window) counts as its nearest edge.
	bool inside = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
	u = std::clamp(u, 0.0f, 1.0f);
	v = std::clamp(v, 0.0f, 1.0f);
	const float e = 1.0f - v; // the picture's top is the world's high y
	const float a = m_areaHeight, b = m_areaWidth;
	x = m_margins.left + u * b;
	y = m_margins.bottom + e * a;
	if (a > b)
	{
		if (u < m_uLeft)
		{
			x = m_margins.left;
			inside = false;
		}
		else if (u > m_uRight)
		{
			x = m_margins.left + b;
			inside = false;
		}
		else
			x = m_margins.left + a * (u - m_uLeft);
	}
	else if (a < b)
	{
		if (e < m_vBottom)
		{
			y = m_margins.bottom;
			inside = false;
		}
		else if (e > m_vTop)
		{
			y = m_margins.bottom + a;
			inside = false;
		}
		else
			y = m_margins.bottom + b * (e - m_vBottom);
	}
	return inside;
}
