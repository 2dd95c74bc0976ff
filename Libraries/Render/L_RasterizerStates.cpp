// The render-state cache and the fog settings of L_Rasterizer.
#include "L_Rasterizer.h"
#include "L_Material.h"
#include "L_PixelShaderManager.h"
#include "L_VertexShaderManager.h"
#include "RasterizerState.h"

#include <cstring>

namespace
{
// The setters below reach the cache of the one global rasterizer through this call, so every one
// of them reads and changes the same state.
RenderStateCache& Cache()
{
	return g_rasterizer.cache;
}

// Gives a float's bit pattern as a 32-bit word, because the device takes fog distances as raw bits
// in an integer argument: 1.0f becomes 0x3F800000. The bytes are copied with memcpy since reading
// a float through an integer pointer would break the aliasing rules.
uint32_t FloatBits(float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

// Reverses FloatBits for a 64-bit cache slot. Only the low 32 bits carry the float, so the upper
// half is dropped before the copy.
float BitsFloat(uint64_t bits)
{
	const uint32_t low = uint32_t(bits);
	float value;
	std::memcpy(&value, &low, sizeof(value));
	return value;
}

// Sends one state; false (after the report) when the device refuses it.
__attribute__((noinline)) bool Send(D3DRENDERSTATETYPE state, uint32_t value, L_RasterizerError code)
{
	RenderDevice* device = g_rasterizer.device;
	// Having no device counts as success. The callers have already stored the value in the cache
	// by then, so it is not sent later unless the slot is reset or the value changes.
	if (device == nullptr)
		return true;
	const HRESULT result = device->SetRenderState(state, value);
	if (FAILED(result))
	{
		L_Rasterizer::ReportError(code, result);
		return false;
	}
	return true;
}

// The cache keeps the new value even when the device refuses it, so a refused value is not
// retried until it changes.
inline uint64_t SetCached(CachedRenderState slot, D3DRENDERSTATETYPE state, uint32_t value, L_RasterizerError code)
{
	// The slot is held by reference and its old content is copied out first, because the
	// assignment below overwrites it and callers need the former value to restore it later. Slots
	// are 64 bits wide while states are 32 bits.
	uint64_t& cached = Cache().values[slot];
	const uint64_t previous = cached;
	if (previous != value)
	{
		cached = value;
		Send(state, value, code);
	}
	return previous;
}

// Stores the switch as 1 or 0 and returns whether the slot was non-zero before the call, so a
// caller can pass the result back in to restore the earlier setting.
inline bool SetCachedBool(CachedRenderState slot, D3DRENDERSTATETYPE state, bool enable, L_RasterizerError code)
{
	return SetCached(slot, state, enable ? 1 : 0, code) != 0;
}

// Alpha 255 and each colour channel scaled by the intensity, truncated.
void ApplyAmbient()
{
	// Both the colour and the intensity must be in the cache before this runs, since it takes no
	// arguments and builds the device word from those two fields. The stored colour itself stays
	// unscaled, so repeated intensity changes do not lose precision.
	RenderStateCache& cache = Cache();
	const uint32_t color = cache.ambientColor;
	uint32_t value = 0xFF000000;
	// Walks red, green and blue at shifts 16, 8 and 0; the alpha byte of the stored colour is
	// never read. With colour 0x00FF0000 and intensity 0.5, red becomes 127.5, is cut to 127, and
	// the word is 0xFF7F0000.
	for (int shift = 16; shift >= 0; shift -= 8)
	{
		const float channel = float((color >> shift) & 0xFF) * 0.003921569f;
		value |= uint32_t(channel * cache.ambientIntensity * 255.0f) << shift;
	}
	// Different pairs can give the same word: at intensity 0 every colour ends as 0xFF000000.
	// Comparing the finished word avoids sending it again.
	if (cache.ambientSent == value)
		return;
	cache.ambientSent = value;
	Send(D3DRS_AMBIENT, value, L_RasterizerError::SetAmbientLightColor_SetRenderState);
}
}

bool L_Rasterizer::EnableZBuffer(bool enable)
{
	// The two directions report different error codes, so a failure shows whether switching on or
	// off was refused.
	return SetCachedBool(CachedZEnable, D3DRS_ZENABLE, enable, enable ? L_RasterizerError::EnableZBufferOn_SetRenderState : L_RasterizerError::EnableZBufferOff_SetRenderState);
}

bool L_Rasterizer::EnableZWrites(bool enable)
{
	return SetCachedBool(CachedZWrites, D3DRS_ZWRITEENABLE, enable, L_RasterizerError::EnableZWrites_SetRenderState);
}

uint32_t L_Rasterizer::SetZCompare(uint32_t compare)
{
	return uint32_t(SetCached(CachedZCompare, D3DRS_ZFUNC, compare, L_RasterizerError::SetZCompare_SetRenderState));
}

uint32_t L_Rasterizer::SetZBias(uint32_t bias)
{
	// The cache holds the level 0..16 and the device gets the same word; the engine only
	// ever sets 0.
	return uint32_t(SetCached(CachedZBias, D3DRS_DEPTHBIAS, bias > 16 ? 16 : bias, L_RasterizerError::SetZBias_SetRenderState));
}

bool L_Rasterizer::EnableAlphaBlend(bool enable)
{
	return SetCachedBool(CachedAlphaBlend, D3DRS_ALPHABLENDENABLE, enable, L_RasterizerError::EnableAlphaBlend_SetRenderState);
}

bool L_Rasterizer::EnableAlphaTest(bool enable)
{
	return SetCachedBool(CachedAlphaTest, D3DRS_ALPHATESTENABLE, enable, L_RasterizerError::EnableAlphaTest_SetRenderState);
}

uint32_t L_Rasterizer::SetAlphaCompare(uint32_t compare)
{
	return uint32_t(SetCached(CachedAlphaCompare, D3DRS_ALPHAFUNC, compare, L_RasterizerError::SetAlphaCompare_SetRenderState));
}

float L_Rasterizer::SetAlphaTestCompareValue(float fraction)
{
	// The negated comparison also catches NaN, which fails every ordered comparison. It becomes 0
	// here, and so never reaches the integer conversion below, where it would be undefined.
	if (!(fraction >= 0.0f))
		fraction = 0.0f;
	else if (fraction > 1.0f)
		fraction = 1.0f;
	// Truncated, as the engine's float-to-integer conversions are: 0.1 gives 25.
	const uint32_t reference = uint32_t(fraction * 255.0f);
	const uint64_t previous = SetCached(CachedAlphaReference, D3DRS_ALPHAREF, reference, L_RasterizerError::SetAlphaTestCompareValue_SetRenderState);
	// The earlier reference is scaled back to a fraction. Truncation makes the round trip inexact:
	// setting 0.1 stores 25, and the next call returns about 0.098.
	return float(uint32_t(previous)) * 0.003921569f;
}

float L_Rasterizer::GetAlphaTestCompareValue()
{
	const uint64_t reference = Cache().values[CachedAlphaReference];
	// The setter stores at most 255, so a larger value means the slot holds no reference that was
	// set, and 0 is returned for it.
	return reference > 255 ? 0.0f : float(uint32_t(reference)) * 0.003921569f;
}

uint32_t L_Rasterizer::SetFillMode(uint32_t mode)
{
	return uint32_t(SetCached(CachedFillMode, D3DRS_FILLMODE, mode, L_RasterizerError::SetFillMode_SetRenderState));
}

uint32_t L_Rasterizer::SetShadeMode(uint32_t mode)
{
	return uint32_t(SetCached(CachedShadeMode, D3DRS_SHADEMODE, mode, L_RasterizerError::SetShadeMode_SetRenderState));
}

uint32_t L_Rasterizer::SetCullMode(uint32_t mode)
{
	return uint32_t(SetCached(CachedCullMode, D3DRS_CULLMODE, mode, L_RasterizerError::SetCullMode_SetRenderState));
}

bool L_Rasterizer::EnableNormalizingNormals(bool enable)
{
	return SetCachedBool(CachedNormalizeNormals, D3DRS_NORMALIZENORMALS, enable, L_RasterizerError::EnableNormalizingNormals_SetRenderState);
}

uint32_t L_Rasterizer::SetDiffuseSource(uint32_t source)
{
	return uint32_t(SetCached(CachedDiffuseSource, D3DRS_DIFFUSEMATERIALSOURCE, source, L_RasterizerError::SetDiffuseSource_SetRenderState));
}

uint32_t L_Rasterizer::SetSpecularSource(uint32_t source)
{
	return uint32_t(SetCached(CachedSpecularSource, D3DRS_SPECULARMATERIALSOURCE, source, L_RasterizerError::SetSpecularSource_SetRenderState));
}

uint32_t L_Rasterizer::SetAmbientSource(uint32_t source)
{
	return uint32_t(SetCached(CachedAmbientSource, D3DRS_AMBIENTMATERIALSOURCE, source, L_RasterizerError::SetAmbientSource_SetRenderState));
}

uint32_t L_Rasterizer::SetEmissiveSource(uint32_t source)
{
	return uint32_t(SetCached(CachedEmissiveSource, D3DRS_EMISSIVEMATERIALSOURCE, source, L_RasterizerError::SetEmissiveSource_SetRenderState));
}

void L_Rasterizer::SetBlendModes(uint32_t source, uint32_t destination)
{
	SetCached(CachedSourceBlend, D3DRS_SRCBLEND, source, L_RasterizerError::SetBlendModes_SetSourceBlend);
	SetCached(CachedDestinationBlend, D3DRS_DESTBLEND, destination, L_RasterizerError::SetBlendModes_SetDestinationBlend);
}

void L_Rasterizer::SetBlendModes(uint32_t source, uint32_t destination, uint32_t& previousSource, uint32_t& previousDestination)
{
	// The same two cached sends as the shorter overload, but the former pair is handed back so the
	// caller can restore both blend factors. The outputs are written even when nothing changes.
	previousSource = uint32_t(SetCached(CachedSourceBlend, D3DRS_SRCBLEND, source, L_RasterizerError::SetBlendModes_SetSourceBlend));
	previousDestination = uint32_t(SetCached(CachedDestinationBlend, D3DRS_DESTBLEND, destination, L_RasterizerError::SetBlendModes_SetDestinationBlend));
}

bool L_Rasterizer::EnableDithering(bool enable)
{
	return SetCachedBool(CachedDithering, D3DRS_DITHERENABLE, enable, L_RasterizerError::EnableDithering_SetRenderState);
}

bool L_Rasterizer::EnableSpecular(bool enable)
{
	return SetCachedBool(CachedSpecular, D3DRS_SPECULARENABLE, enable, L_RasterizerError::EnableSpecular_SetRenderState);
}

bool L_Rasterizer::EnableLineAntialiasing(bool enable)
{
	return SetCachedBool(CachedLineAntialiasing, D3DRS_ANTIALIASEDLINEENABLE, enable, L_RasterizerError::EnableLineAntialiasing_SetRenderState);
}

bool L_Rasterizer::EnableClipping(bool enable)
{
	return SetCachedBool(CachedClipping, D3DRS_CLIPPING, enable, L_RasterizerError::EnableClipping_SetRenderState);
}

bool L_Rasterizer::EnableVertexColoring(bool enable)
{
	return SetCachedBool(CachedVertexColoring, D3DRS_COLORVERTEX, enable, L_RasterizerError::EnableVertexColoring_SetRenderState);
}

uint32_t L_Rasterizer::SetTextureFactor(uint32_t factor)
{
	return uint32_t(SetCached(CachedTextureFactor, D3DRS_TEXTUREFACTOR, factor, L_RasterizerError::SetTextureFactor_SetRenderState));
}

bool L_Rasterizer::EnableAntialiasing(bool enable)
{
	return SetCachedBool(CachedAntialiasing, D3DRS_MULTISAMPLEANTIALIAS, enable, L_RasterizerError::EnableAntialiasing_SetRenderState);
}

bool L_Rasterizer::EnableLighting(bool enable)
{
	return SetCachedBool(CachedLighting, D3DRS_LIGHTING, enable, L_RasterizerError::EnableLighting_SetRenderState);
}

bool L_Rasterizer::EnableColorWrites(bool enable)
{
	// Does not go through SetCached because the cached and the sent values differ: the slot holds
	// 1 or 0, while the device gets a mask with a bit for each of the four colour channels, 0xF or
	// 0.
	uint64_t& cached = Cache().values[CachedColorWrites];
	const uint64_t previous = cached;
	if (previous != uint64_t(enable))
	{
		cached = enable;
		Send(D3DRS_COLORWRITEENABLE, enable ? 0xF : 0, L_RasterizerError::EnableColorWrites_SetRenderState);
	}
	return previous != 0;
}

L_Color L_Rasterizer::SetAmbientLightColor(L_Color color)
{
	RenderStateCache& cache = Cache();
	const L_Color previous = cache.ambientColor;
	// The whole word is compared, alpha included. A change in alpha alone passes this check and is
	// stored, but ApplyAmbient then builds the same word as before and sends nothing.
	if (color.value == previous.value)
		return previous;
	cache.ambientColor = color.value;
	ApplyAmbient();
	return previous;
}

float L_Rasterizer::SetAmbientLightIntensity(float intensity)
{
	RenderStateCache& cache = Cache();
	// Clamps to 0..1, with NaN becoming 0. The upper limit keeps each scaled channel within its
	// own byte; a larger factor could spill into the neighbouring channel when the word is put
	// together.
	if (!(intensity >= 0.0f))
		intensity = 0.0f;
	else if (intensity > 1.0f)
		intensity = 1.0f;
	const float previous = cache.ambientIntensity;
	if (intensity == previous)
		return previous;
	cache.ambientIntensity = intensity;
	ApplyAmbient();
	return previous;
}

bool L_Rasterizer::EnableStencilBuffer(bool enable)
{
	return SetCachedBool(CachedStencilEnable, D3DRS_STENCILENABLE, enable, L_RasterizerError::EnableStencilBuffer_SetRenderState);
}

uint32_t L_Rasterizer::SetStencilCompare(uint32_t compare)
{
	return uint32_t(SetCached(CachedStencilCompare, D3DRS_STENCILFUNC, compare, L_RasterizerError::SetStencilCompare_SetRenderState));
}

uint32_t L_Rasterizer::SetStencilRef(uint32_t reference)
{
	return uint32_t(SetCached(CachedStencilReference, D3DRS_STENCILREF, reference, L_RasterizerError::SetStencilRef_SetRenderState));
}

uint32_t L_Rasterizer::SetOnStencilFailMode(uint32_t operation)
{
	return uint32_t(SetCached(CachedStencilFail, D3DRS_STENCILFAIL, operation, L_RasterizerError::SetOnStencilFailMode_SetRenderState));
}

uint32_t L_Rasterizer::SetOnStencilZFailMode(uint32_t operation)
{
	return uint32_t(SetCached(CachedStencilZFail, D3DRS_STENCILZFAIL, operation, L_RasterizerError::SetOnStencilZFailMode_SetRenderState));
}

uint32_t L_Rasterizer::SetOnStencilPassMode(uint32_t operation)
{
	return uint32_t(SetCached(CachedStencilPass, D3DRS_STENCILPASS, operation, L_RasterizerError::SetOnStencilPassMode_SetRenderState));
}

void L_Rasterizer::SetTexturePan(uint32_t stage, float u, float v)
{
	// The stage indexes the cached pan table and is added to the first texture transform state, so
	// it has to be checked before either use.
	if (stage >= TextureStageCount)
		return;
	float* cached = Cache().texturePan[stage];
	if (u == cached[0] && v == cached[1])
		return;
	// Translates two-component coordinates: u and v sit in the third row.
	D3DMATRIX transform{};
	// Starts from the identity so that only the offset acts. With a pan of (0.25, 0), the
	// coordinate (0.5, 0.5) is sampled at (0.75, 0.5).
	for (int i = 0; i < 4; ++i)
		transform.m[i][i] = 1.0f;
	transform.m[2][0] = u;
	transform.m[2][1] = v;
	// Recorded before the device is checked or called, so a pan that was refused, or set while
	// there was no device, is not sent again until it changes or the cache is reset.
	cached[0] = u;
	cached[1] = v;
	RenderDevice* device = g_rasterizer.device;
	if (device == nullptr)
		return;
	const HRESULT result = device->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + stage), &transform);
	if (FAILED(result))
		ReportError(L_RasterizerError::SetTexturePan_SetTransform, result);
}

void L_Rasterizer::ResetStateCache()
{
	// Forgets what the device holds without sending anything; each state goes out again when its
	// setter is next called. The ambient colour and intensity are kept, and only the record of the
	// last word sent is dropped.
	RenderStateCache& cache = Cache();
	for (uint64_t& value : cache.values)
		value = UnsetRenderState;
	cache.fogTableModeSent = false;
	cache.ambientSent = UnsetRenderState;
	// The largest finite float serves as the unset mark, so any ordinary pan, including (0, 0),
	// differs from it and reaches the device.
	for (auto& pan : cache.texturePan)
		pan[0] = pan[1] = 3.4028235e38f;
	// Textures, streams and shaders too: the next set of each reaches the device.
	L_Material::ResetDeviceState();
	for (uint32_t& index : g_rasterizer.coordinateIndexMirror)
		index = 0xFFFFFFFF;
	ForgetBindings();
	L_VertexShaderManager::ForgetSelection();
	L_PixelShaderManager::ForgetSelection();
}

void L_Rasterizer::SetDefaultRenderStates()
{
	// Unlike ResetStateCache, this seeds the cache and then sends the defaults through the
	// ordinary setters. The seeding must come first, because a setter skips a value its slot
	// already holds.
	RenderStateCache& cache = Cache();
	// Every slot starts unset so that each default below reaches the device, except that
	// normalizing stays on (it is never sent again) and black ambient light is not sent.
	for (uint64_t& value : cache.values)
		value = UnsetRenderState;
	cache.values[CachedNormalizeNormals] = 1;
	// Must be 0 before the SetAmbientLightColor call at the end, which finds the same colour and
	// returns early.
	cache.ambientColor = 0;
	cache.ambientSent = UnsetRenderState;
	// Fog starts "on" with mode 0, so the fog set-up that follows sends every fog state.
	cache.values[CachedFogEnable] = 1;
	cache.values[CachedRangeFog] = 1;
	cache.values[CachedFogColor] = 0;
	cache.values[CachedFogMode] = D3DFOG_NONE;
	cache.values[CachedFogStart] = FloatBits(0.0f);
	cache.values[CachedFogEnd] = FloatBits(0.0f);
	cache.fogTableModeSent = false;
	// Written straight to the field, since going through SetAmbientLightIntensity could send an
	// ambient word at this point.
	cache.ambientIntensity = 1.0f;
	// Drops the remembered vertex format and declaration along with the render states.
	g_rasterizer.fvf = UnsetRenderState;
	g_rasterizer.declaration = nullptr;

	EnableZBuffer(true);
	EnableZWrites(true);
	SetZCompare(D3DCMP_LESSEQUAL);
	SetZBias(0);
	EnableAlphaBlend(true);
	EnableAlphaTest(true);
	SetAlphaCompare(D3DCMP_GREATEREQUAL);
	SetAlphaTestCompareValue(0.1f);
	SetFillMode(D3DFILL_SOLID);
	SetShadeMode(D3DSHADE_GOURAUD);
	SetCullMode(D3DCULL_CW);
	// Matches the 1 seeded above, so this call sends nothing.
	EnableNormalizingNormals(true);
	SetDiffuseSource(D3DMCS_COLOR1);
	SetSpecularSource(D3DMCS_COLOR2);
	SetAmbientSource(D3DMCS_MATERIAL);
	SetEmissiveSource(D3DMCS_MATERIAL);
	SetBlendModes(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
	EnableDithering(false);
	EnableSpecular(false);
	EnableLineAntialiasing(false);
	EnableClipping(true);
	EnableVertexColoring(true);
	SetTextureFactor(0xFFFFFFFF);
	EnableAntialiasing(false);
	EnableLighting(false);
	EnableColorWrites(true);
	EnableStencilBuffer(false);
	SetStencilCompare(D3DCMP_ALWAYS);
	SetStencilRef(0);
	SetOnStencilFailMode(D3DSTENCILOP_KEEP);
	SetOnStencilZFailMode(D3DSTENCILOP_KEEP);
	SetOnStencilPassMode(D3DSTENCILOP_KEEP);
	SetAmbientLightColor(L_Color(0));
}

// Fog

bool L_Rasterizer::EnableFog(bool enable)
{
	uint64_t& cached = Cache().values[CachedFogEnable];
	// Only a slot holding exactly 1 counts as on, so an unset slot reports off. It still differs
	// from both 0 and 1, which makes the next call send whichever is asked for.
	const bool previous = cached == 1;
	if (cached == uint64_t(enable))
		return previous;
	cached = enable;
	// A refusal returns false whatever the earlier setting was, so false can mean either "was off"
	// or "failed". The slot keeps the new value in both cases.
	if (!Send(D3DRS_FOGENABLE, enable ? 1 : 0, L_RasterizerError::EnableFog_SetRenderState))
		return false;
	return previous;
}

bool L_Rasterizer::EnableRangeFog(bool enable)
{
	// Without range fog support nothing is sent and the slot is left alone, so the cache does not
	// record a setting the device never got.
	if ((g_rasterizer.caps.RasterCaps & D3DPRASTERCAPS_FOGRANGE) == 0)
		return false;
	uint64_t& cached = Cache().values[CachedRangeFog];
	const bool previous = cached == 1;
	if (cached == uint64_t(enable))
		return previous;
	cached = enable;
	if (!Send(D3DRS_RANGEFOGENABLE, enable ? 1 : 0, L_RasterizerError::EnableRangeFog_SetRenderState))
		return false;
	return previous;
}

void L_Rasterizer::SetFogColor(L_Color color, L_Color* previous)
{
	// The old colour comes from the cache, not from the device, and is only written out when the
	// caller passes a place for it.
	const uint64_t old = SetCached(CachedFogColor, D3DRS_FOGCOLOR, color.value, L_RasterizerError::SetFogColor_SetRenderState);
	if (previous != nullptr)
		previous->value = uint32_t(old);
}

uint32_t L_Rasterizer::SetFogMode(uint32_t mode)
{
	RenderStateCache& cache = Cache();
	uint64_t& cached = cache.values[CachedFogMode];
	const uint32_t previous = uint32_t(cached);
	if (cached == mode)
		return previous;
	cached = mode;
	// A refused vertex mode returns 0 before the table mode is tried, so the flag stays false and
	// table fog is still to be switched off by a later change.
	if (!Send(D3DRS_FOGVERTEXMODE, mode, L_RasterizerError::SetFogMode_SetRenderState))
		return 0;
	// Fog is always per vertex: table fog goes off with the first mode that reaches the
	// device, and is tried again with the next change when the device refuses.
	if (!cache.fogTableModeSent)
	{
		if (!Send(D3DRS_FOGTABLEMODE, D3DFOG_NONE, L_RasterizerError::SetFogMode_SetRenderStateAgain))
			return 0;
		cache.fogTableModeSent = true;
	}
	return previous;
}

void L_Rasterizer::SetFogDistances(float start, float end, float* previousStart, float* previousEnd)
{
	RenderStateCache& cache = Cache();
	// The previous distances are read out first, because the slots are overwritten below.
	if (previousStart != nullptr)
		*previousStart = BitsFloat(cache.values[CachedFogStart]);
	if (previousEnd != nullptr)
		*previousEnd = BitsFloat(cache.values[CachedFogEnd]);
	// Distances are compared as bit patterns, matching how the slots store them. So 0.0 and -0.0
	// count as different and are sent again, while a NaN with the same bits counts as unchanged.
	if (cache.values[CachedFogStart] != FloatBits(start))
	{
		cache.values[CachedFogStart] = FloatBits(start);
		// When the start is refused, the end is neither cached nor sent, so a later call with the
		// same distances skips the start but still sends the end.
		if (!Send(D3DRS_FOGSTART, FloatBits(start), L_RasterizerError::SetFogDistances_SetRenderState))
			return;
	}
	if (cache.values[CachedFogEnd] != FloatBits(end))
	{
		cache.values[CachedFogEnd] = FloatBits(end);
		Send(D3DRS_FOGEND, FloatBits(end), L_RasterizerError::SetFogDistances_SetRenderStateAgain);
	}
}

void L_Rasterizer::InitFog()
{
	// Relies on the fog slots seeded by SetDefaultRenderStates. Each value here differs from its
	// seed (on to off, mode none to linear, 0 to 10 and 0 to 100), so none is skipped as already
	// set; range fog still depends on the device capability.
	EnableFog(false);
	EnableRangeFog(false);
	SetFogColor(L_Color(0xFF0000FF));
	SetFogMode(D3DFOG_LINEAR);
	SetFogDistances(10.0f, 100.0f);
}

// Sends the fog settings in kept to the device again. kept has to be a copy taken before the cache
// was cleared, not the live cache: its colour, mode and distances are read after the matching live
// slots have been marked unset.
void RestoreFogAfterReset(const RenderStateCache& kept)
{
	RenderStateCache& cache = Cache();
	const uint64_t fogEnable = kept.values[CachedFogEnable];
	const uint64_t rangeFog = kept.values[CachedRangeFog];
	// Each slot is unset just before its setter runs; otherwise a slot that still held the kept
	// value would make the setter return without sending.
	cache.values[CachedFogEnable] = UnsetRenderState;
	L_Rasterizer::EnableFog(fogEnable == 1);
	cache.values[CachedRangeFog] = UnsetRenderState;
	L_Rasterizer::EnableRangeFog(rangeFog == 1);
	cache.values[CachedFogColor] = UnsetRenderState;
	L_Rasterizer::SetFogColor(L_Color(uint32_t(kept.values[CachedFogColor])));
	cache.values[CachedFogMode] = UnsetRenderState;
	// Cleared so that SetFogMode also sends the table mode again, which it otherwise does only
	// once.
	cache.fogTableModeSent = false;
	L_Rasterizer::SetFogMode(uint32_t(kept.values[CachedFogMode]));
	// Both distances are unset together because one call sends them both. The kept words turn into
	// floats and back without a change of bits for ordinary distances.
	cache.values[CachedFogStart] = cache.values[CachedFogEnd] = UnsetRenderState;
	L_Rasterizer::SetFogDistances(BitsFloat(kept.values[CachedFogStart]), BitsFloat(kept.values[CachedFogEnd]));
}
