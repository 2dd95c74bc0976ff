// A light that casts stencil shadows: the volumes registered with it, rebuilt when the light,
// a placement or a pose changed (Update), and drawn into the stencil buffer by the depth-fail
// method (Draw): back faces count up where the depth test fails, front faces count down, and
// the colour buffer is left as it was. The caller then shades where the stencil is not zero.
// Its volumes come from and return to the shadow system's pool.
#pragma once

#include "L_ResourcePool.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_Light;
class L_MeshAttachment;
class L_ModelInstance;
class L_ShadowVolume;
struct L_ShadowEdgeSlot;

class L_ShadowLight
{
public:
	// Volumes. AddVolume gives null when the light holds its capacity, no volume is free or
	// the edge data is missing. RemoveVolume does nothing for a volume the light does not hold.
	L_ShadowVolume* AddVolume(L_ShadowEdgeSlot* edgeData, L_ModelInstance* instance, L_MeshAttachment* mesh);
	void RemoveVolume(L_ShadowVolume* volume);
	void Reset(); // every volume back to the pool, the light and its caches cleared
	const std::vector<L_ShadowVolume*>& GetVolumes() const { return m_volumes; }

	// Per frame, with the stencil buffer on: Update, then Draw.
	void Update();
	void Draw();
	// Caches the light's position (point and spot) or direction (directional); when it moved,
	// every volume is stale. True when it moved.
	bool CheckLightMoved(const L_Light& source);

	HLLIGHT light = nullptr;
	uint32_t capacity = 0;
	bool clearVisibleAfterDraw = false; // the editor shows only the volumes drawn this frame
	L_Vector lastPosition{0.0f, 0.0f, 0.0f};
	L_Vector lastDirection{0.0f, 0.0f, 0.0f};

private:
	// Fills the buffers with the enabled, visible volumes and draws them batch by batch. False
	// when a lock fails; overflowed tells whether more than one batch was needed.
	bool DrawVolumes(bool countSkipped, bool& overflowed, uint32_t& lastBatch);

	std::vector<L_ShadowVolume*> m_volumes;
};
