// What the 3D view's preview reads of a camera path while it flies the camera along it: the
// number of nodes, the flight time, whether the camera turns with the path, the camera's place
// and orientation at a share of the flight and the last node's. The camera paths answer it.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

class CameraPathFlight
{
public:
	virtual ~CameraPathFlight() = default;

	virtual uint32_t GetNodeCount() const = 0;
	virtual uint32_t GetDuration() const = 0; // milliseconds
	// The camera looks where the path's orientation points; otherwise it keeps its target.
	virtual bool InterpolatesRotation() const = 0;
	// The place and orientation at t in 0..1 of the flight; only asked with two nodes or more.
	virtual void Evaluate(float t, L_Vector& position, L_Quaternion& orientation) const = 0;
	// The last node's; only asked with one node or more.
	virtual void GetLastNode(L_Vector& position, L_Quaternion& orientation) const = 0;
};
