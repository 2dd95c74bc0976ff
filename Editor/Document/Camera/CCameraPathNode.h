// One node of a camera path: where the camera stands, what it looks at, and the curve
// parameters of the path's key there. The document owns every node; paths only refer to them.
#pragma once

#include "L_Color.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_Vector.h"

#include <cstdint>

class CCameraPathNode
{
public:
	static constexpr float DefaultRadius = 0.5f;

	CCameraPathNode() = default;
	CCameraPathNode(const CCameraPathNode&) = default;
	CCameraPathNode& operator=(const CCameraPathNode&) = default;

	// The name emptied, both points at the origin, no rotation, yellow, no flags: a node about
	// to be freed.
	void Reset();
	// Both points moved; the orientation follows them (the camera at position looking at
	// target, +z up).
	void SetPlace(const L_Vector& position, const L_Vector& target);
	// Kept within -1..1.
	void SetTension(float value);
	void SetContinuity(float value);
	void SetBias(float value);

	// Two spheres (target, then position) and the white line between them; white when selected.
	void Draw() const;
	// In view when a sphere of the radius at the position, or else at the target, is in the
	// view's frustum.
	void UpdateVisibility();

	// The camera's orientation at position looking at target: rows right, forward, up.
	static L_Quaternion OrientationOf(const L_Vector& position, const L_Vector& target);

	L_Vector position{0.0f, 0.0f, 0.0f, 1.0f};
	L_Vector target{0.0f, 0.0f, 0.0f, 1.0f};
	L_Quaternion orientation{1.0f, 0.0f, 0.0f, 0.0f};
	L_Color color = L_Color::Yellow;
	L_String name;
	float radius = DefaultRadius;
	uint32_t id = 0;
	uint8_t inView = 0;
	uint8_t selected = 0;
	float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
};
