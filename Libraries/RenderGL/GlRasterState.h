// The GL side of the render states that shape rasterisation (depth, culling, fill, blending,
// stencil, colour mask, depth bias, point size), worked out from Direct3D's render states. The
// device keeps the one it last gave GL and sends only the calls whose values differ, since a
// software driver revalidates its whole pipeline after every state call.
#pragma once

#include "RenderTypes.h"

#include <cstdint>

struct GlRasterState
{
	// From Direct3D's render states (RenderStateCount entries); without a depth-stencil buffer
	// the depth and stencil tests are off.
	static GlRasterState From(const uint32_t* renderStates, bool hasDepthStencil);

	// Sends GL the calls that make it this state: all of them without a previous state, else
	// only those whose values differ from the previous.
	void Apply(const GlRasterState* previous) const;

	bool depthTest = false;
	uint32_t depthFunc = 0;
	bool depthWrite = true;
	bool cull = false;
	uint32_t cullFace = 0;
	uint32_t polygonMode = 0;
	bool blend = false;
	uint32_t blendSource = 0, blendDestination = 0, blendSourceAlpha = 0, blendDestinationAlpha = 0;
	uint32_t blendEquation = 0, blendEquationAlpha = 0;
	float blendColor[4] = {};
	bool stencil = false;
	int32_t stencilReference = 0;
	uint32_t stencilMask = 0, stencilWriteMask = 0;
	uint32_t stencilFunc[2] = {}; // front, back
	uint32_t stencilFail[2] = {}, stencilDepthFail[2] = {}, stencilPass[2] = {};
	bool colorWrite[4] = {};
	bool depthBias = false;
	float biasSlope = 0.0f, biasUnits = 0.0f;
	float pointSize = 1.0f;
};
