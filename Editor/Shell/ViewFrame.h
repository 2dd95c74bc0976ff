// One frame of the 3D view into its swap chain: cleared, the terrain drawn, presented.
#pragma once

#include "L_ResourcePool.h"

class CWedDoc;

// False when nothing could be drawn (no swap chain, no device).
bool DrawViewFrame(CWedDoc& document, HLSWAPCHAIN swapChain);
