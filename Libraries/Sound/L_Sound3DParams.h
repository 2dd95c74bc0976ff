// The sound request record: what the emitters and instances ask of a voice (format, priority,
// looping, volume, pan, and the 3-D placement), filled in further by the voice pool's probe.
#pragma once

#include "L_Vector.h"

#include <cstdint>
#include <vector>

struct L_Sound3DParams
{
	uint32_t formatKey = 0; // caller's bits (3-D, global focus); the probe adds the rest
	int32_t sourceKind = -1; // set by the probe
	uint32_t priority = 0;
	uint8_t looping = 0;
	float volume = 1.0f; // linear 0 .. 1, as sent to the voice
	float baseVolume = 1.0f; // kept by the instance layer
	float pan = 0.0f; // -1 left .. 1 right
	uint32_t pointCount = 0; // a sound along a line of points, for the listener callback
	const L_Vector* points = nullptr;
	L_Vector position;
	L_Vector velocity;
	L_Vector coneOrientation;
	float minimumDistance = 0.0f;
	float maximumDistance = 0.0f;
	uint32_t coneInsideAngle = 0; // degrees
	uint32_t coneOutsideAngle = 0; // degrees
	float coneOutsideVolume = 0.0f; // linear
};

// Copies the request's points into storage and points the request at the copy.
inline void KeepOwnPoints(std::vector<L_Vector>& storage, L_Sound3DParams& request)
{
	if (request.points == nullptr || request.pointCount == 0)
	{
		storage.clear();
		request.points = nullptr;
		request.pointCount = 0;
		return;
	}
	storage.assign(request.points, request.points + request.pointCount);
	request.points = storage.data();
}
