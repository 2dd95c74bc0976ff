// The markers that make ripples on the water: those of the ripple marker type, each with its
// first value as the radius and its second as the amplitude.
#pragma once

#include "CLakeManager.h"

#include <vector>

class CMarkerTypeList;

inline constexpr int32_t RippleMarkerType = 5;

std::vector<LakeRippleMaker> CollectRippleMarkers(const CMarkerTypeList& markers);
