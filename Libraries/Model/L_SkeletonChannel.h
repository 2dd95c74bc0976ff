// One playback channel of a skeleton instance: its track, the first bone's pose after the last
// evaluation, the root motion since the evaluation before, the loop matrices of its animation,
// and what the instance remembers of the track between updates.
#pragma once

#include "L_AnimationTrack.h"
#include "L_Matrix.h"
#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>

struct L_SkeletonChannel
{
	L_AnimationTrack track;
	L_Vector rootPosition{0.0f, 0.0f, 0.0f};
	L_Vector motionTranslation{0.0f, 0.0f, 0.0f};
	L_Quaternion rootRotation;
	L_Quaternion motionRotation;
	L_Matrix loopMatrix;
	L_Matrix inverseLoopMatrix;
	int32_t animation = -1;
	float phaseBefore = 0.0f; // before the last change or update
	bool wasPlaying = true; // the track as seen at the previous update
	bool wasPaused = false;
};
