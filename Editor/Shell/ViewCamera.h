// The 3D view's camera: its reset when the view starts or a world replaces the last one (the
// projection from the document's near and far planes, the target on the centre of the map),
// the game's standard placement of the eye above the target, the moves the keyboard, the mouse,
// the wheel and the scroll messages make, and the notice every change sends. Every move sets
// the renderer's view matrix and ends with NotifyCameraMoved.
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
	static constexpr float NearPlane = 1.0f;
	static constexpr int32_t HintCameraMoved = 57;
	// The eye never comes nearer its target than this.
	static constexpr float NearestZoom = 5.0f;
	// Pitch limits in degrees above the horizontal: the keyboard and the middle button may look
	// up, the wheel only ever down.
	static constexpr float HighestPitch = 89.0f;
	static constexpr float LowestPitch = -89.0f;
	static constexpr float WheelHighestPitch = -1.0f;
	static constexpr int32_t WheelNotch = 120;
	static constexpr float WheelStep = 5.0f; // units or degrees per notch
	static constexpr float WheelRaise = 0.2f; // Shift and Ctrl: the share of a step both rise by

	explicit ViewCamera(UpdateHints& hints) : m_hints(hints) {}

	// Placement. Reset: the projection again for the client size and, unless keepCamera, the
	// camera on the map's centre with the game's placement.
	void Reset(CWedDoc& document, bool keepCamera, uint32_t clientWidth, uint32_t clientHeight);
	// The renderer's projection with the document's near and far planes, applied again.
	void ResetProjection(CWedDoc& document);
	// The eye placed as the game places it over the current target.
	void PlaceGameCamera(CWedDoc& document, uint32_t bufferWidth, uint32_t bufferHeight);
	// The target on the map's centre at the ground or water there, the eye keeping its offset.
	void GoToMapCenter(CWedDoc& document);
	// The eye and the target put where given, up along +z.
	void Place(const L_Vector& eye, const L_Vector& target);
	// The target put on a point, the eye keeping its direction and distance to it.
	void MoveTargetTo(const L_Vector& target);
	// The camera handed to the renderer again (view matrix, and projection when asked).
	void Apply(bool withProjection);
	// What every change of the camera is followed by: the terrain's draw lists, the lakes, the
	// sound listener at the target and hint 57 to the views.
	void NotifyCameraMoved();

	// Moves. Along the ground: eye and target move by right and forward units along the
	// camera's horizontal right and forward directions; the target stays on the map and its
	// height follows the ground, the eye keeping its offset.
	void MoveAlongGround(CWedDoc& document, float right, float forward);
	// About the target, within -89 to 89 degrees of pitch.
	void Orbit(float pitchDegrees, float yawDegrees);
	// The eye stays and the target turns about it: yaw about the vertical, then pitch about the
	// horizontal across the view, within -89 to 89 degrees.
	void LookAround(float yawDegrees, float pitchDegrees);
	// The eye along the view line: negative distances come nearer, never nearer than 5 units.
	void Zoom(float distance);
	// A turn of the wheel (delta in 120ths of a notch): zoom; with Shift and Ctrl, eye and target
	// rise; with Shift or Ctrl alone, pitch about the target within -89 to -1 degrees.
	void Wheel(int32_t delta, bool shift, bool ctrl);

	// The camera's distance to its target per "Scroll Speed" share of the view's depth: what
	// the moves along the ground scale by.
	float ScaledDistance(const CWedDoc& document) const;
	// The ground under the target (terrain height plus water depth) after the last move.
	float GetGroundFollowHeight() const { return m_groundFollow; }

	const L_Camera& Get() const { return m_camera; }
	L_Camera& Get() { return m_camera; }

private:
	float AspectFor(const CWedDoc& document, uint32_t width, uint32_t height) const;
	void Commit(); // view matrix set, then the notice

	UpdateHints& m_hints;
	L_Camera m_camera;
	float m_groundFollow = 0.0f;
};
