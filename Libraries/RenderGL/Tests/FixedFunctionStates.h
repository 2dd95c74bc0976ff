// Device states as a fresh device holds them, wired into the program generator's inputs, with
// vertices that carry a normal and one set of two coordinates.
#pragma once

#include "DeviceDefaultState.h"
#include "GlFixedFunction.h"

#include <cstring>

struct FixedFunctionStates
{
	uint32_t render[RenderStateCount];
	uint32_t stages[TextureStageCount][TextureStageStateCount];
	uint32_t samplers[SamplerCount][SamplerStateCount];
	GlFixedFunctionInputs inputs{};

	FixedFunctionStates()
	{
		SetDefaultDeviceStates(render, stages, samplers, true);
		inputs.layout.normal = true;
		inputs.layout.texCoordCount = 1;
		inputs.layout.texCoordSize[0] = 2;
		Wire();
	}

	FixedFunctionStates(const FixedFunctionStates& other)
		: inputs(other.inputs)
	{
		std::memcpy(render, other.render, sizeof(render));
		std::memcpy(stages, other.stages, sizeof(stages));
		std::memcpy(samplers, other.samplers, sizeof(samplers));
		Wire();
	}
	FixedFunctionStates& operator=(const FixedFunctionStates&) = delete;

	GlFixedFunctionKey Key() const { return MakeFixedFunctionKey(inputs); }

private:
	void Wire()
	{
		inputs.renderStates = render;
		inputs.stageStates = stages;
	}
};
