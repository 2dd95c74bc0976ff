// The document's companion between the editing tools and the terrain of the world being
// edited. It owns the cloud layer, whose shadow map is the terrain's second texture layer and
// drifts with the world's wind, and the kept geometry of the 3D view's passability overlays.
// The document attaches it when it makes or opens a world and detaches it when it lets the
// world go; the terrain tools add the marking and rebuilding of what an edit touched.
#pragma once

#include "CPassabilityOverlay.h"
#include "CloudLayer.h"
#include "L_ResourcePool.h"
#include "L_Timer.h"

#include <cstdint>

class CWedDoc;
class L_Terrain;
class World;

class CTerrainEditContext
{
public:
	// The falloff the cloud layer is made with: nearly all of the source's brightness above
	// the coverage shades the ground.
	static constexpr float CloudFalloff = 0.99f;
	static constexpr uint32_t CloudLayerIndex = 1; // the terrain's texture layer of the clouds
	static constexpr uint32_t CloudCoordinateSet = 1;

	CTerrainEditContext();
	~CTerrainEditContext();
	CTerrainEditContext(const CTerrainEditContext&) = delete;
	CTerrainEditContext& operator=(const CTerrainEditContext&) = delete;

	// Binds a terrain (detaching first): the cloud layer is made and its map spread over the
	// terrain's texture layer 1, material 0 draws the ground texture and then the clouds, and
	// the terrain's render data is made again for it. A terrain without a second layer and
	// coordinate set keeps its material and shows no clouds.
	void Attach(L_Terrain* terrain);
	// Forgets the terrain; the cloud layer and the overlay give back their textures and buffers.
	void Detach();
	L_Terrain* GetTerrain() const { return m_terrain; }

	// The clouds once a frame (and by the minimap): with Show Clouds on, the layer is advanced
	// to the timer's time at the world's humidity and the world's wind moves the clouds; with it
	// off, the layer stands at no coverage. force rewrites the map now.
	void UpdateClouds(CWedDoc& document, bool force);
	void UpdateClouds(World& world, bool showClouds, uint32_t time, bool force);
	// Hides the cloud layer; returns whether it was visible.
	bool HideClouds();
	CloudLayer& GetCloudLayer() { return m_clouds; }
	// The shadow map: the terrain's layer 1 and the second stage of objects and decals that
	// show clouds. Null while nothing is attached or when the layer could not be made.
	HLTEXTURE GetCloudTexture() const { return m_cloudTexture; }

	CPassabilityOverlay& GetOverlay() { return m_overlay; }

private:
	void SpreadCloudTexture();
	void ConfigureTerrainMaterial();

	L_Terrain* m_terrain = nullptr;
	CloudLayer m_clouds;
	HLTEXTURE m_cloudTexture = nullptr;
	L_Timer m_cloudTimer;
	CPassabilityOverlay m_overlay;
};
