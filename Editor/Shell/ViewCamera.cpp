/*
 * Keeps one eye, target and up vector for the 3D view and hands them to the renderer. The moves
 * work out a new eye and target in m_camera and go through Commit, which sets the view matrix and
 * then sends the notice; resets and the game placement use Apply(true), as they change the
 * projection too. Reset also reads the view back from the renderer, so the renderer's state is an
 * input here. m_groundFollow carries the ground height under the target from one move along the
 * ground to the next.
 */
#include "ViewCamera.h"

#include "CLakeManager.h"
#include "CWedDoc.h"
#include "L_LakeManager.h"
#include "L_Matrix.h"
#include "L_SoundInstanceManager.h"
#include "L_Terrain.h"
#include "L_TerrainManager.h"
#include "UpdateHints.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t HintFamilyCamera = 1;
constexpr float DegreesPerRadian = 57.29578f;

const L_Terrain* TerrainOf(CWedDoc& document)
{
	// A terrain that exists but is not created counts as none, so callers need only test for null.
	const L_Terrain* terrain = document.GetWorld().GetTerrain();
	return terrain != nullptr && terrain->IsCreated() ? terrain : nullptr;
}

// What the target rests on: the ground, or the water's surface over it.
float GroundAt(const L_Terrain& terrain, float x, float y)
{
	return terrain.GetHeightAt(x, y) + CLakeManager::GetWaterDepthAt(x, y);
}

// The ground under the centre of the terrain.
L_Vector MapCentre(const L_Terrain& terrain)
{
	const float x = terrain.GetWorldWidth() * 0.5f;
	const float y = terrain.GetWorldHeight() * 0.5f;
	return L_Vector(x, y, terrain.GetHeightAt(x, y));
}

// Degrees above the horizontal of a direction.
float PitchOf(const L_Vector& direction)
{
	// The height over the length is the sine of the pitch: (0, 3, 4) has length 5, so 0.8 gives
	// about 53.1 degrees. The clamp keeps a ratio rounded just past 1 from turning asin into NaN,
	// and a zero vector gives 0.
	const float length = direction.Length();
	return length > 0.0f ? std::asin(std::clamp(direction.z / length, -1.0f, 1.0f)) * DegreesPerRadian : 0.0f;
}

// Rotates the vector in place. Its w is 1 for the transform and gets its old value back
// afterwards.
void Turn(L_Vector& vector, const L_Vector& axis, float degrees)
{
	L_Quaternion rotation;
	L_Quaternion::FromAxisAngleDegrees(axis, rotation, degrees);
	const float w = vector.w;
	vector.w = 1.0f;
	vector.TransformPoint(L_Matrix::FromQuaternion(rotation));
	vector.w = w;
}
}

// Either setting forces 4:3 whatever the size is; otherwise 800 by 400 gives 2. A height of 0
// gives 0, which the callers replace by 1.
float ViewCamera::AspectFor(const CWedDoc& document, uint32_t width, uint32_t height) const
{
	const CEditorSettings& settings = const_cast<CWedDoc&>(document).GetSettings();
	if (settings.force4To3 != 0 || settings.letterboxMode != 0)
		return 4.0f / 3.0f;
	return height > 0 ? float(width) / float(height) : 0.0f;
}

void ViewCamera::Reset(CWedDoc& document, bool keepCamera, uint32_t clientWidth, uint32_t clientHeight)
{
	const CEditorSettings& settings = document.GetSettings();
	const L_Terrain* terrain = TerrainOf(document);
	L_Projection projection = L_Rasterizer::GetProjection();
	if (terrain != nullptr)
	{
		// With keepCamera the renderer's view is taken over whole. Without it only the eye is left
		// from that view, and PlaceGameCamera below replaces it, working from the target set here.
		L_Vector eye, target, up;
		L_Rasterizer::GetViewMatrixParameters(eye, target, up);
		if (!keepCamera)
		{
			target = MapCentre(*terrain);
			up = L_Vector(0.0f, 0.0f, 1.0f);
		}
		m_camera.Set(eye, target, up);
		m_groundFollow = GroundAt(*terrain, target.x, target.y);
	}
	else
	{
		// Without a terrain the eye and target stay as they are, and the projection starts from
		// its defaults instead of the renderer's.
		projection = L_Projection();
		projection.fieldOfView = FieldOfView;
	}
	projection.zNear = NearPlane;
	projection.zFar = settings.backClipPlane;
	projection.aspect = AspectFor(document, clientWidth, clientHeight);
	if (projection.aspect == 0.0f)
		projection.aspect = 1.0f;
	m_camera.projection = projection;
	Apply(true);
	NotifyCameraMoved();
	if (!keepCamera && terrain != nullptr)
	{
		// Has to follow m_camera.Set, since the placement starts from the new target. It also
		// replaces the projection, with the aspect of the buffer instead of the client area, and
		// sends the notice a second time.
		uint32_t width = 0, height = 0;
		L_Rasterizer::GetBufferSize(width, height);
		PlaceGameCamera(document, width, height);
	}
}

void ViewCamera::ResetProjection(CWedDoc& document)
{
	// Field of view and aspect stay as the renderer has them; only the two clip planes are
	// replaced.
	L_Projection projection = L_Rasterizer::GetProjection();
	projection.zNear = NearPlane;
	projection.zFar = document.GetSettings().backClipPlane;
	m_camera.projection = projection;
	Apply(true);
	NotifyCameraMoved();
}

void ViewCamera::PlaceGameCamera(CWedDoc& document, uint32_t bufferWidth, uint32_t bufferHeight)
{
	L_Projection projection = L_Rasterizer::GetProjection();
	projection.fieldOfView = FieldOfView;
	projection.aspect = AspectFor(document, bufferWidth, bufferHeight);
	if (projection.aspect == 0.0f)
		projection.aspect = 1.0f;
	projection.zNear = NearPlane;
	projection.zFar = document.GetSettings().backClipPlane;
	m_camera.projection = projection;

	// Spherical coordinates about the target: 34.5 * sin(40°) is about 22.2 along the ground and
	// 34.5 * cos(40°) about 26.4 up. The azimuth of -90 degrees turns this into an offset of (0,
	// -22.2, 26.4), so the eye looks along +y.
	const float along = GameCameraDistance * std::sin(GameCameraPolar);
	const L_Vector offset(along * std::cos(GameCameraAzimuth), along * std::sin(GameCameraAzimuth),
		GameCameraDistance * std::cos(GameCameraPolar));
	const L_Vector target = m_camera.target;
	m_camera.Set(target + offset, target, L_Vector(0.0f, 0.0f, 1.0f));
	Apply(true);
	NotifyCameraMoved();
}

void ViewCamera::GoToMapCenter(CWedDoc& document)
{
	const L_Terrain* terrain = TerrainOf(document);
	if (terrain == nullptr)
		return;
	// Taken before the target changes, so that the eye shifts by the same amount and the view
	// keeps its angle and distance.
	const L_Vector offset = m_camera.position - m_camera.target;
	L_Vector target = MapCentre(*terrain);
	// MapCentre gives the bare ground, so the water is added here. The same height is stored, and
	// the next move along the ground measures its rise from it.
	target.z = GroundAt(*terrain, target.x, target.y);
	m_groundFollow = target.z;
	m_camera.Set(target + offset, target, m_camera.up);
	Commit();
}

void ViewCamera::Place(const L_Vector& eye, const L_Vector& target)
{
	m_camera.position = eye;
	m_camera.target = target;
	m_camera.up = L_Vector(0.0f, 0.0f, 1.0f);
	Commit();
}

void ViewCamera::MoveTargetTo(const L_Vector& target)
{
	const L_Vector offset = m_camera.position - m_camera.target;
	m_camera.Set(target + offset, target, m_camera.up);
	Commit();
}

void ViewCamera::Apply(bool withProjection)
{
	L_Rasterizer::SetViewMatrix(m_camera.position, m_camera.target, m_camera.up);
	if (withProjection)
		L_Rasterizer::SetProjectionMatrix(m_camera.projection);
}

void ViewCamera::Commit()
{
	Apply(false);
	NotifyCameraMoved();
}

void ViewCamera::NotifyCameraMoved()
{
	// The view is read back from the renderer below, so Apply must have run first or the listener
	// would get the former view. The hint goes out with a null sender, so neither the view nor the
	// panel is skipped.
	L_TerrainManager::ResetAllDrawLists();
	L_LakeManager::UpdateAll();
	L_Vector eye, target, up;
	L_Rasterizer::GetViewMatrixParameters(eye, target, up);
	if (L_SoundInstanceManager::IsRunning())
	{
		L_Vector front = target - eye;
		front.Normalize();
		L_SoundInstanceManager::SetListenerPosition(target);
		L_SoundInstanceManager::SetListenerOrientation(front, up);
	}
	m_hints.UpdateAllViews(nullptr, HintFamilyCamera, HintCameraMoved);
}

// Moves.

float ViewCamera::ScaledDistance(const CWedDoc& document) const
{
	// Equals distance * speed / depth: 40 units from the target, a depth of 400 and a speed of 100
	// give 10. A depth or speed of 0 gives 0 instead of a division by zero.
	const float depth = m_camera.projection.zFar - m_camera.projection.zNear;
	const float speed = const_cast<CWedDoc&>(document).GetSettings().scrollSpeed;
	const float distance = (m_camera.position - m_camera.target).Length();
	return depth != 0.0f && speed != 0.0f ? distance / (depth / speed) : 0.0f;
}

void ViewCamera::MoveAlongGround(CWedDoc& document, float right, float forward)
{
	// The height is dropped before normalising, so a steep view moves as far per unit as a flat
	// one.
	L_Vector ahead = m_camera.target - m_camera.position;
	ahead.z = 0.0f;
	ahead.Normalize();
	// Right of the view, on the ground: the forward direction turned a quarter clockwise.
	const L_Vector across(ahead.y, -ahead.x, 0.0f);
	const L_Vector offset = m_camera.position - m_camera.target;
	L_Vector target = m_camera.target + across * right + ahead * forward;
	target.w = m_camera.target.w;
	if (const L_Terrain* terrain = TerrainOf(document))
	{
		// Clamped first, so that the ground is read on the map. The target then rises by the
		// change of the ground and is not set down on it: from ground 10 to 12, a target at 15
		// goes to 17 and keeps its 5 units above.
		target.x = std::clamp(target.x, 0.0f, terrain->GetWorldWidth());
		target.y = std::clamp(target.y, 0.0f, terrain->GetWorldHeight());
		const float ground = GroundAt(*terrain, target.x, target.y);
		target.z += ground - m_groundFollow;
		m_groundFollow = ground;
	}
	L_Vector eye = target + offset;
	eye.w = m_camera.position.w;
	m_camera.Set(eye, target, m_camera.up);
	Commit();
}

void ViewCamera::Orbit(float pitchDegrees, float yawDegrees)
{
	// Set on each call, because Wheel leaves its own upper limit of -1 in the same camera.
	m_camera.lowestPitch = LowestPitch;
	m_camera.highestPitch = HighestPitch;
	m_camera.Pitch(pitchDegrees);
	m_camera.Yaw(yawDegrees);
	Commit();
}

void ViewCamera::LookAround(float yawDegrees, float pitchDegrees)
{
	m_camera.lowestPitch = LowestPitch;
	m_camera.highestPitch = HighestPitch;
	L_Vector sight = m_camera.target - m_camera.position;
	// Yaw comes first, as the axis for the pitch is worked out from the sight already turned.
	Turn(sight, L_Vector(0.0f, 0.0f, 1.0f), yawDegrees);
	const float pitch = PitchOf(sight);
	// Cuts the turn to what the limits leave: at a pitch of 80, a turn of 20 becomes 89 - 80 = 9.
	pitchDegrees = std::clamp(pitch + pitchDegrees, LowestPitch, HighestPitch) - pitch;
	L_Vector level(sight.x, sight.y, 0.0f);
	level.Normalize();
	// The camera's right: turning the sight about it by a positive angle raises it, as the
	// camera's own Pitch raises its view.
	const L_Vector across(level.y, -level.x, 0.0f);
	Turn(sight, across, pitchDegrees);
	L_Vector target = m_camera.position + sight;
	target.w = m_camera.target.w;
	m_camera.target = target;
	Commit();
}

void ViewCamera::Zoom(float distance)
{
	// At 12 units a move of -10 becomes max(-10, 5 - 12) = -7 and ends at 5; at 3 units the limit
	// is 3 - 3 = 0.
	const float current = (m_camera.target - m_camera.position).Length();
	// Never nearer than 5: a move inward stops there, and an eye already nearer stays put.
	if (distance < 0.0f)
		distance = std::max(distance, std::min(NearestZoom, current) - current);
	m_camera.Zoom(distance);
	Commit();
}

void ViewCamera::Wheel(int32_t delta, bool shift, bool ctrl)
{
	// A positive delta gives a negative step: 120 gives -5, which zooms 5 units nearer, lowers eye
	// and target by 1 with both keys, or pitches by -5 degrees with one.
	const float step = -(float(delta) / float(WheelNotch)) * WheelStep;
	if (!shift && !ctrl)
	{
		Zoom(step);
		return;
	}
	if (shift && ctrl)
	{
		const L_Vector rise(0.0f, 0.0f, step * WheelRaise);
		m_camera.Move(rise);
		Commit();
		return;
	}
	m_camera.lowestPitch = LowestPitch;
	m_camera.highestPitch = WheelHighestPitch;
	m_camera.Pitch(step);
	Commit();
}
