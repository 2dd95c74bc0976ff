// The state of a fresh Direct3D 9 device, which a reset returns it to: render, texture-stage and
// sampler states. Every backend of the device interface starts from these values.
#pragma once

#include "RenderTypes.h"

void SetDefaultDeviceStates(uint32_t (&renderStates)[RenderStateCount], uint32_t (&stageStates)[TextureStageCount][TextureStageStateCount],
	uint32_t (&samplerStates)[SamplerCount][SamplerStateCount], bool autoDepthStencil);
