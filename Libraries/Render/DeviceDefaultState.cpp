/*
 * Fills a device's state arrays and its default light with the values a fresh Direct3D 9 device
 * starts with. Each array is cleared first and then only the entries that need a value are
 * written, so the clearing must stay ahead of the writes. Render states come from a table, while
 * texture stages and samplers are filled in loops, as their entries differ little or not at all
 * from one index to the next.
 */
#include "DeviceDefaultState.h"

#include <cstring>

namespace
{
// Render states are 32-bit integers, so a float state is stored as its bit pattern: 1.0f becomes
// 0x3F800000. memcpy copies the bits without breaking the aliasing rules, where a cast to uint32_t
// would convert the value to 1.
uint32_t FloatBits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

// The render states of a fresh device that are not zero.
struct StateDefault
{
	// Used directly as an index into the render state array, so it must be below RenderStateCount.
	D3DRENDERSTATETYPE state;
	uint32_t value;
};

// A state missing here starts at zero, so a nonzero default has to be listed. Each state appears
// once, which makes the order free. D3DRS_ZENABLE is left out because its default depends on how
// the device was created.
const StateDefault g_renderStateDefaults[] = {
	{D3DRS_FILLMODE, D3DFILL_SOLID},
	{D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
	{D3DRS_ZWRITEENABLE, 1},
	{D3DRS_LASTPIXEL, 1},
	{D3DRS_SRCBLEND, D3DBLEND_ONE},
	{D3DRS_DESTBLEND, D3DBLEND_ZERO},
	{D3DRS_CULLMODE, D3DCULL_CCW},
	{D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
	{D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
	{D3DRS_FOGEND, FloatBits(1.0f)},
	{D3DRS_FOGDENSITY, FloatBits(1.0f)},
	{D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
	{D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
	{D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
	{D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
	{D3DRS_STENCILMASK, 0xFFFFFFFF},
	{D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
	{D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
	{D3DRS_CLIPPING, 1},
	{D3DRS_LIGHTING, 1},
	{D3DRS_COLORVERTEX, 1},
	{D3DRS_LOCALVIEWER, 1},
	{D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
	{D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
	{D3DRS_POINTSIZE, FloatBits(1.0f)},
	{D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
	{D3DRS_POINTSCALE_A, FloatBits(1.0f)},
	{D3DRS_MULTISAMPLEANTIALIAS, 1},
	{D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
	{D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
	{D3DRS_COLORWRITEENABLE, 0xF},
	{D3DRS_BLENDOP, D3DBLENDOP_ADD},
	{D3DRS_POSITIONDEGREE, 3},
	{D3DRS_NORMALDEGREE, 1},
	{D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.0f)},
	{D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.0f)},
	{D3DRS_ADAPTIVETESS_Z, FloatBits(1.0f)},
	{D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
	{D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
	{D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
	{D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
	{D3DRS_COLORWRITEENABLE1, 0xF},
	{D3DRS_COLORWRITEENABLE2, 0xF},
	{D3DRS_COLORWRITEENABLE3, 0xF},
	{D3DRS_BLENDFACTOR, 0xFFFFFFFF},
	{D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
	{D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
	{D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD}};
} // namespace

void SetDefaultDeviceStates(uint32_t (&renderStates)[RenderStateCount], uint32_t (&stageStates)[TextureStageCount][TextureStageStateCount],
	uint32_t (&samplerStates)[SamplerCount][SamplerStateCount], bool autoDepthStencil)
{
	// The parameters are references to arrays, so sizeof gives the size of the whole array; with
	// plain pointers it would give only the size of a pointer.
	std::memset(renderStates, 0, sizeof(renderStates));
	for (const StateDefault& entry : g_renderStateDefaults)
		renderStates[entry.state] = entry.value;
	// Depth testing starts enabled only for a device that was created with its own depth buffer.
	renderStates[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

	std::memset(stageStates, 0, sizeof(stageStates));
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
	{
		uint32_t* states = stageStates[stage];
		// Only stage 0 is active: it multiplies the texture by the current colour, which at the
		// first stage is the diffuse colour. The first disabled stage ends the chain, so stage 1
		// stops it here.
		states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
		states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
		states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
		// Alpha is not multiplied as colour is; stage 0 takes it from argument 1, the texture.
		states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
		states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
		states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
		// Each stage reads the texture coordinate set of its own number: stage 2 uses set 2.
		states[D3DTSS_TEXCOORDINDEX] = stage;
		states[D3DTSS_COLORARG0] = D3DTA_CURRENT;
		states[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
		states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
	}
	std::memset(samplerStates, 0, sizeof(samplerStates));
	for (uint32_t sampler = 0; sampler < SamplerCount; ++sampler)
	{
		uint32_t* states = samplerStates[sampler];
		states[D3DSAMP_ADDRESSU] = states[D3DSAMP_ADDRESSV] = states[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
		states[D3DSAMP_MAGFILTER] = states[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
		// With no mip filter, only the largest level of a texture is sampled, even when it has
		// more.
		states[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
		states[D3DSAMP_MAXANISOTROPY] = 1;
	}
}

D3DLIGHT9 DefaultDeviceLight()
{
	// The braces zero every field, so ambient, specular, position, range and the rest stay 0
	// unless set below.
	D3DLIGHT9 light{};
	light.Type = D3DLIGHT_DIRECTIONAL;
	// White, but with an alpha of 0 rather than 1.
	light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
	light.Direction = {0.0f, 0.0f, 1.0f};
	return light;
}
