// The state of a fresh Direct3D 9 device, which a reset returns it to: render, texture-stage and
// sampler states, and the light a slot holds when it is enabled before it was set. Every backend
// of the device interface starts from these values.
#pragma once

#include "RenderTypes.h"

void SetDefaultDeviceStates(uint32_t (&renderStates)[RenderStateCount], uint32_t (&stageStates)[TextureStageCount][TextureStageStateCount],
	uint32_t (&samplerStates)[SamplerCount][SamplerStateCount], bool autoDepthStencil);

// White, directional, shining along +z.
D3DLIGHT9 DefaultDeviceLight();
