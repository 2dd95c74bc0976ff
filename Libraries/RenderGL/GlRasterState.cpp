/*
 * Turns Direct3D render states into GL's blend, depth, stencil, cull and rasteriser state in two
 * steps. From reads the render state array, indexed by D3DRS number, into a value that already
 * holds GL's enums, and makes no GL calls. Apply then sends that value to the current context,
 * skipping what the previous state already set. This works only if the previous state is the one
 * GL really holds; after other code has touched these settings, Apply needs null, which sends
 * everything that is in use.
 */
#include "GlRasterState.h"

#include "GlFixedFunction.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// D3DCMP_ALWAYS and any value outside the enumeration end in the default, so an unset function
// lets everything pass.
GLenum CompareFunc(uint32_t func)
{
	switch (func)
	{
	case D3DCMP_NEVER: return GL_NEVER;
	case D3DCMP_LESS: return GL_LESS;
	case D3DCMP_EQUAL: return GL_EQUAL;
	case D3DCMP_LESSEQUAL: return GL_LEQUAL;
	case D3DCMP_GREATER: return GL_GREATER;
	case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
	case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
	default: return GL_ALWAYS;
	}
}

// D3DBLEND_ONE takes the default, as does any value not listed.
GLenum BlendFactor(uint32_t blend)
{
	switch (blend)
	{
	case D3DBLEND_ZERO: return GL_ZERO;
	case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
	case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
	case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
	case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
	case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
	case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
	case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
	case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
	case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
	case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
	case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
	default: return GL_ONE;
	}
}

// The "both" factors set the destination too: source alpha and its inverse.
void BlendPair(uint32_t source, uint32_t destination, GLenum& glSource, GLenum& glDestination)
{
	// Only the source factor is tested, and the destination passed in is then ignored:
	// BOTHSRCALPHA with ZERO still blends as source alpha and one minus source alpha.
	if (source == D3DBLEND_BOTHSRCALPHA || source == D3DBLEND_BOTHINVSRCALPHA)
	{
		const bool inverse = source == D3DBLEND_BOTHINVSRCALPHA;
		glSource = inverse ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
		glDestination = inverse ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
		return;
	}
	glSource = BlendFactor(source);
	glDestination = BlendFactor(destination);
}

// D3DBLENDOP_ADD and unknown values both add.
GLenum BlendEquation(uint32_t op)
{
	switch (op)
	{
	case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
	case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
	case D3DBLENDOP_MIN: return GL_MIN;
	case D3DBLENDOP_MAX: return GL_MAX;
	default: return GL_FUNC_ADD;
	}
}

// Direct3D's wrapping increment and decrement are GL's wrap operations; its saturating ones
// GL's plain ones.
GLenum StencilOp(uint32_t op)
{
	switch (op)
	{
	case D3DSTENCILOP_ZERO: return GL_ZERO;
	case D3DSTENCILOP_REPLACE: return GL_REPLACE;
	case D3DSTENCILOP_INCRSAT: return GL_INCR;
	case D3DSTENCILOP_DECRSAT: return GL_DECR;
	case D3DSTENCILOP_INVERT: return GL_INVERT;
	case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
	case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
	default: return GL_KEEP;
	}
}
}

// The array must reach every D3DRS index read here. Without a depth-stencil surface both tests
// stay off, whatever the states ask for. The settings of a disabled blend, stencil or bias group
// are not filled in, so they mean nothing to a later comparison.
GlRasterState GlRasterState::From(const uint32_t* rs, bool hasDepthStencil)
{
	GlRasterState state;
	state.depthTest = hasDepthStencil && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
	// With the test off the function is a fixed value, so states that differ only in an unused
	// function come out alike. The cull face below is treated the same way.
	state.depthFunc = state.depthTest ? CompareFunc(rs[D3DRS_ZFUNC]) : GL_LESS;
	state.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;

	// Direct3D's front faces wind clockwise on the screen; GL's front is set to match, so each
	// cull mode removes the faces that wind its way.
	state.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
	state.cullFace = state.cull ? (rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK) : GL_BACK;
	const uint32_t fill = rs[D3DRS_FILLMODE];
	state.polygonMode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE
																					 : GL_FILL;

	state.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
	if (state.blend)
	{
		GLenum source, destination, sourceAlpha, destinationAlpha;
		BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], source, destination);
		state.blendEquation = BlendEquation(rs[D3DRS_BLENDOP]);
		if (rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0)
		{
			BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], sourceAlpha, destinationAlpha);
			state.blendEquationAlpha = BlendEquation(rs[D3DRS_BLENDOPALPHA]);
		}
		else
		{
			// Without separate alpha blending, alpha follows the colour factors and equation, so
			// Apply can always use GL's separate calls.
			sourceAlpha = source;
			destinationAlpha = destination;
			state.blendEquationAlpha = state.blendEquation;
		}
		state.blendSource = source;
		state.blendDestination = destination;
		state.blendSourceAlpha = sourceAlpha;
		state.blendDestinationAlpha = destinationAlpha;
		UnpackColor(rs[D3DRS_BLENDFACTOR], state.blendColor);
	}

	state.stencil = hasDepthStencil && rs[D3DRS_STENCILENABLE] != 0;
	if (state.stencil)
	{
		state.stencilReference = GLint(rs[D3DRS_STENCILREF]);
		state.stencilMask = rs[D3DRS_STENCILMASK];
		state.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
		state.stencilFunc[0] = CompareFunc(rs[D3DRS_STENCILFUNC]);
		state.stencilFail[0] = StencilOp(rs[D3DRS_STENCILFAIL]);
		state.stencilDepthFail[0] = StencilOp(rs[D3DRS_STENCILZFAIL]);
		state.stencilPass[0] = StencilOp(rs[D3DRS_STENCILPASS]);
		// Two-sided mode gives the counter-clockwise (back) faces their own function and operations.
		const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
		// In one-sided mode the back face gets a copy of the front's settings, because Apply sets
		// each face by itself. The reference and masks are shared by both faces in either mode.
		state.stencilFunc[1] = CompareFunc(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]);
		state.stencilFail[1] = StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]);
		state.stencilDepthFail[1] = StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]);
		state.stencilPass[1] = StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]);
	}

	const uint32_t write = rs[D3DRS_COLORWRITEENABLE];
	// Bits 0 to 3 are red, green, blue and alpha, the order glColorMask takes: a value of 7 writes
	// colour and leaves alpha alone.
	for (uint32_t channel = 0; channel < 4; ++channel)
		state.colorWrite[channel] = (write & (1u << channel)) != 0;
	// Float states are stored as raw bits in the integer array, so they are reinterpreted, not
	// converted: 0x3F800000 is 1.0, where a cast would give 1065353216.
	const float bias = std::bit_cast<float>(rs[D3DRS_DEPTHBIAS]);
	const float slope = std::bit_cast<float>(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
	state.depthBias = bias != 0.0f || slope != 0.0f;
	if (state.depthBias)
	{
		// Direct3D's bias is in depth units; GL's unit is one step of the 24-bit buffer.
		state.biasSlope = slope;
		// 16777216 is 2 to the 24th, so a bias of 1/65536 becomes 256 units.
		state.biasUnits = bias * 16777216.0f;
	}
	// glPointSize rejects zero and negative sizes with an error, so the size is held to at least
	// one pixel.
	state.pointSize = std::max(std::bit_cast<float>(rs[D3DRS_POINTSIZE]), 1.0f);
	return state;
}

// A null previous means GL's state is unknown. Otherwise each setting is sent only when it
// differs, and the details of a feature only while that feature is on.
void GlRasterState::Apply(const GlRasterState* previous) const
{
	const GlRasterState* p = previous;
	auto enable = [](GLenum capability, bool on)
	{ on ? glEnable(capability) : glDisable(capability); };
	if (p == nullptr || depthTest != p->depthTest)
		enable(GL_DEPTH_TEST, depthTest);
	// If the previous state had the test off, its function was never sent, so it can't be compared
	// and the function goes out again.
	if (depthTest && (p == nullptr || !p->depthTest || depthFunc != p->depthFunc))
		glDepthFunc(depthFunc);
	if (p == nullptr || depthWrite != p->depthWrite)
		glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);

	// No state changes the winding, so it is sent only when the previous state is unknown. Code
	// that sets another winding must pass null next time, or culling and the stencil faces swap
	// sides.
	if (p == nullptr)
		glFrontFace(GL_CW);
	if (p == nullptr || cull != p->cull)
		enable(GL_CULL_FACE, cull);
	if (cull && (p == nullptr || !p->cull || cullFace != p->cullFace))
		glCullFace(cullFace);
	if (p == nullptr || polygonMode != p->polygonMode)
		glPolygonMode(GL_FRONT_AND_BACK, polygonMode);

	if (p == nullptr || blend != p->blend)
		enable(GL_BLEND, blend);
	if (blend)
	{
		// The previous blend values count only if that state blended. Going from blended to opaque
		// and back sends them all again, since the opaque state in between doesn't record what GL
		// still holds.
		const bool known = p != nullptr && p->blend;
		if (!known || blendEquation != p->blendEquation || blendEquationAlpha != p->blendEquationAlpha)
			glBlendEquationSeparate(blendEquation, blendEquationAlpha);
		if (!known || blendSource != p->blendSource || blendDestination != p->blendDestination || blendSourceAlpha != p->blendSourceAlpha ||
			blendDestinationAlpha != p->blendDestinationAlpha)
			glBlendFuncSeparate(blendSource, blendDestination, blendSourceAlpha, blendDestinationAlpha);
		if (!known || std::memcmp(blendColor, p->blendColor, sizeof(blendColor)) != 0)
			glBlendColor(blendColor[0], blendColor[1], blendColor[2], blendColor[3]);
	}

	if (p == nullptr || stencil != p->stencil)
		enable(GL_STENCIL_TEST, stencil);
	if (stencil)
	{
		const bool known = p != nullptr && p->stencil;
		const GLenum faces[2] = {GL_FRONT, GL_BACK};
		for (uint32_t side = 0; side < 2; ++side)
		{
			// The reference and mask travel in the same call as the function, so a change to
			// either resends both faces, while a changed function resends only its own.
			if (!known || stencilFunc[side] != p->stencilFunc[side] || stencilReference != p->stencilReference || stencilMask != p->stencilMask)
				glStencilFuncSeparate(faces[side], stencilFunc[side], stencilReference, stencilMask);
			if (!known || stencilFail[side] != p->stencilFail[side] || stencilDepthFail[side] != p->stencilDepthFail[side] ||
				stencilPass[side] != p->stencilPass[side])
				glStencilOpSeparate(faces[side], stencilFail[side], stencilDepthFail[side], stencilPass[side]);
		}
		if (!known || stencilWriteMask != p->stencilWriteMask)
			glStencilMask(stencilWriteMask);
	}

	if (p == nullptr || std::memcmp(colorWrite, p->colorWrite, sizeof(colorWrite)) != 0)
		glColorMask(colorWrite[0], colorWrite[1], colorWrite[2], colorWrite[3]);
	if (p == nullptr || depthBias != p->depthBias)
		enable(GL_POLYGON_OFFSET_FILL, depthBias);
	// The offset is left as it was when the bias is switched off, and sent again when it comes
	// back on.
	if (depthBias && (p == nullptr || !p->depthBias || biasSlope != p->biasSlope || biasUnits != p->biasUnits))
		glPolygonOffset(biasSlope, biasUnits);
	if (p == nullptr || pointSize != p->pointSize)
		glPointSize(pointSize);
}
