/*
 * Draws the terrain area inside a camera boundary set and stores it as 16-bit pixels in the
 * caller's buffer. A CMiniMapRenderer that lives for one call makes the picture, whose texture is
 * then locked and copied row by row. The installer gives the boundary manager a callback that does
 * this for the set it is handed.
 */
#include "BoundaryMinimaps.h"

#include "CCameraBoundaryManager.h"
#include "CMiniMapRenderer.h"
#include "CWedDoc.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureManager.h"

#include <algorithm>
#include <cstring>

bool RenderBoundaryMinimap(L_Terrain* terrain, CWedDoc* document, const CCameraBoundarySet& set, uint16_t* pixels)
{
	if (terrain == nullptr || !terrain->IsCreated())
		return false;
	// The set's margins count cells; the renderer measures in world units.
	const float spacing = terrain->GetSpacing();
	CMiniMapRenderer::Margins margins;
	margins.left = set.GetMargin(CCameraBoundarySet::Left) * spacing;
	margins.top = set.GetMargin(CCameraBoundarySet::Top) * spacing;
	margins.right = set.GetMargin(CCameraBoundarySet::Right) * spacing;
	margins.bottom = set.GetMargin(CCameraBoundarySet::Bottom) * spacing;
	CMiniMapRenderer renderer;
	if (!renderer.CreateForArea(terrain, margins, document))
		return false;
	L_Texture* picture = L_TextureManager::GetObject(renderer.GetPicture());
	constexpr uint32_t Side = CMiniMapRenderer::PictureSize;
	if (picture == nullptr || picture->width != Side || picture->height != Side)
		return false;
	D3DLOCKED_RECT locked{};
	if (!picture->Lock(locked, true))
		return false;
	for (uint32_t row = 0; row < Side; ++row)
	{
		// Source rows are stepped by the texture's pitch, which may exceed the bytes of a row's
		// pixels, while the output rows are packed: row 2 starts at pixel 256.
		const uint8_t* line = static_cast<const uint8_t*>(locked.pBits) + size_t(row) * uint32_t(locked.Pitch);
		uint16_t* out = pixels + size_t(row) * Side;
		if (picture->format == D3DFMT_X8R8G8B8 || picture->format == D3DFMT_A8R8G8B8)
			for (uint32_t column = 0; column < Side; ++column)
			{
				uint32_t pixel = 0;
				std::memcpy(&pixel, line + size_t(column) * 4, 4);
				out[column] = MinimapPixel565(pixel);
			}
		else
			std::memcpy(out, line, size_t(Side) * 2); // a 16-bit picture goes as it is
	}
	picture->Unlock();
	return true;
}

void InstallBoundaryMinimaps(CWedDoc& document)
{
	CWedDoc* target = &document;
	// The terrain is looked up at each call, so a replaced terrain is followed. The captured
	// pointer requires the document to outlive the callback.
	document.GetBoundarySets().SetMinimapRenderer([target](const CCameraBoundarySet& set, uint16_t* pixels)
		{ return RenderBoundaryMinimap(target->GetWorld().GetTerrain(), target, set, pixels); });
}
