// The 3D view's camera: its reset when the view starts or a world replaces the last one (the
// projection from the document's near and far planes, the target on the centre of the map),
// the game's standard placement of the eye above the target, and the notice every move sends.
#pragma once

#include "L_Camera.h"

#include <cstdint>

class CWedDoc;
class UpdateHints;

class ViewCamera
{
public:
	// The game's camera: 34.5 units from its target, 40 degrees from the vertical, looking
	// along +y.
	static constexpr float GameCameraDistance = 34.5f;
	static constexpr float GameCameraAzimuth = -1.5707964f;
	static constexpr float GameCameraPolar = 0.6981317f;
	static constexpr float FieldOfView = 0.7853982f;
	static constexpr int32_t HintCameraMoved = 57;

	explicit ViewCamera(UpdateHints& hints) : m_hints(hints) {}

	// The projection again for the client size and, unless keepCamera, the camera on the map's
	// centre with the game's placement.
	void Reset(CWedDoc& document, bool keepCamera, uint32_t clientWidth, uint32_t clientHeight);
	// The eye placed as the game places it over the current target.
	void PlaceGameCamera(CWedDoc& document, uint32_t bufferWidth, uint32_t bufferHeight);
	// The target on the map's centre, the eye keeping its offset.
	void GoToMapCenter(CWedDoc& document);
	// What every change of the camera is followed by: the terrain's draw lists, the sound
	// listener and hint 57 to the panels.
	void NotifyCameraMoved();

	const L_Camera& Get() const { return m_camera; }
	L_Camera& Get() { return m_camera; }

private:
	float AspectFor(const CWedDoc& document, uint32_t width, uint32_t height) const;

	UpdateHints& m_hints;
	L_Camera m_camera;
};
