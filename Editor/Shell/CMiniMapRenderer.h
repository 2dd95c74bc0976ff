// A top-down picture of a terrain with its map-visible objects and its water, 128 x 128: of
// the whole map for the minimap window, or of the area inside four margins for a camera
// boundary set. The area is fitted centred into the square with black bars along its longer
// sides, and points of the picture map back to the world. The picture is drawn at 512 x 512
// and filtered down, so that it is smooth; it is drawn only on request.
#pragma once

#include "L_ResourcePool.h"
#include "OffscreenTarget.h"

#include <cstdint>

class CWedDoc;
class L_Terrain;

class CMiniMapRenderer
{
public:
	static constexpr uint32_t PictureSize = 128;
	static constexpr uint32_t FullSize = 512;
	static constexpr uint32_t DownFilter = 4; // the filtered copy's triangle (tent) filter
	static constexpr float EyeHeight = 200.0f;
	static constexpr float EyeBackOffset = 0.01f; // keeps the look-at off the up axis
	static constexpr float NearPlane = 1.0f;
	static constexpr float FarPlane = 1000.0f;

	// Terrain cells' world units measured inward from the map's edges: left low x, right high
	// x, top high y, bottom low y.
	struct Margins
	{
		float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
	};

	CMiniMapRenderer() = default;
	~CMiniMapRenderer() { Release(); }
	CMiniMapRenderer(const CMiniMapRenderer&) = delete;
	CMiniMapRenderer& operator=(const CMiniMapRenderer&) = delete;

	// The picture of the whole terrain, or of the area inside the margins; drawn at once. The
	// document (may be null) gives the objects, the water and the clouds kept off the picture.
	// False without a terrain, for an area with no extent, or when a texture cannot be made.
	bool Create(L_Terrain* terrain, CWedDoc* document);
	bool CreateForArea(L_Terrain* terrain, const Margins& margins, CWedDoc* document);
	// Draws the picture again from the world as it is now: at 512 filtered to 128 with
	// fullSize, else at 128. Every state, the camera, the projection, the viewport, the target,
	// the clouds and Show Clouds are as they were before. False when nothing could be drawn.
	bool Render(bool fullSize);
	// A point of the picture (u and v 0 to 1 from its left and top) as world x and y. A point
	// on a bar or outside the picture is clamped to the area's nearest edge and answers false.
	bool PointToWorld(float u, float v, float& x, float& y) const;
	void Release();

	bool IsCreated() const { return m_created; }
	L_Terrain* GetTerrain() const { return m_terrain; }
	HLTEXTURE GetPicture() const { return m_image; }
	float GetAreaWidth() const { return m_areaWidth; } // B
	float GetAreaHeight() const { return m_areaHeight; } // A
	// The area inside the square: u from left to right, v (from the bottom) from bottom to top.
	float GetPictureLeft() const { return m_uLeft; }
	float GetPictureRight() const { return m_uRight; }
	float GetPictureBottom() const { return m_vBottom; }
	float GetPictureTop() const { return m_vTop; }

private:
	bool CreatePicture();
	void DrawScene(uint32_t side);
	void DrawObjects();
	void DrawBars(uint32_t side) const;
	void CopyWorkToImage();

	bool m_created = false;
	L_Terrain* m_terrain = nullptr;
	CWedDoc* m_document = nullptr;
	float m_mapHeight = 0.0f, m_mapWidth = 0.0f; // H and W
	float m_areaHeight = 0.0f, m_areaWidth = 0.0f; // A and B
	Margins m_margins;
	HLTEXTURE m_image = nullptr;
	HLTEXTURE m_work = nullptr;
	// The 512 x 512 target and depth buffer, kept between pictures: made anew, each picture
	// also paid for the driver's fresh storage.
	OffscreenTarget m_target;
	uint32_t m_size = 0; // max(A, B), nearest integer: the side of the world square drawn
	float m_uLeft = 0.0f, m_uRight = 1.0f, m_vBottom = 0.0f, m_vTop = 1.0f;
};
