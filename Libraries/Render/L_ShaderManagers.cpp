// The vertex- and pixel-shader slot managers.
#include "L_PixelShaderManager.h"
#include "L_Rasterizer.h"
#include "L_ShaderPrograms.h"
#include "L_VertexShaderManager.h"
#include "RasterizerState.h"

#include <cmath>

namespace
{
// A slot's declaration and shader are two separate device objects. Each may be null by itself,
// because LoadVertexShader creates and reports them independently.
struct VertexSlot
{
	RenderVertexDeclaration* declaration;
	RenderVertexShader* shader;
};

// Both tables are indexed directly by slot number and own the objects in them until Kill. Entry 0
// is never sent to the device: slot 0 selects null, so no program is bound.
VertexSlot g_vertexSlots[L_VertexShaderManager::SlotCount];
RenderPixelShader* g_pixelSlots[L_PixelShaderManager::SlotCount];

// The version as the device reports it, when it is one of known; 0 otherwise.
uint32_t KnownVersion(float version, const float* known, int count, uint32_t base)
{
	// The tolerance absorbs float rounding in the caller's number. A version outside the list,
	// such as 2.5, falls through to 0, which both CheckVersion methods treat as unsupported.
	for (int i = 0; i < count; ++i)
		if (std::fabs(version - known[i]) < 0.001f)
		{
			const uint32_t major = uint32_t(known[i] + 0.001f);
			// Rounding matters here: 1.3f - 1 is slightly below 0.3, so truncating ten times that
			// would give 2 instead of 3. With the vertex base, 1.1 becomes 0xFFFE0101 and 2.0
			// becomes 0xFFFE0200.
			const uint32_t minor = uint32_t(std::lround((known[i] - float(major)) * 10.0f));
			return base | (major << 8) | minor;
		}
	return 0;
}

// Version 1.1 is the lowest that CheckVersion knows, so this is the gate for every device call on
// vertex shaders below.
bool VertexShadersSupported()
{
	return L_VertexShaderManager::CheckVersion(1.1f);
}

bool PixelShadersSupported()
{
	return L_PixelShaderManager::CheckVersion(1.1f);
}

// Takes the pointer by reference so that it can be nulled after the release; a second Kill then
// finds nothing to release.
template <typename T>
void ReleaseQuietly(T*& object)
{
	if (object != nullptr)
		object->Release();
	object = nullptr;
}
}

// L_VertexShaderManager

bool L_VertexShaderManager::CheckVersion(float version)
{
	static const float known[] = {1.1f, 2.0f, 3.0f};
	const uint32_t wanted = KnownVersion(version, known, 3, 0xFFFE0000u);
	// Major sits above minor in the token, so a plain integer comparison orders versions. The test
	// against 0 is needed because any caps value would be >= 0 and an unknown version would pass.
	return wanted != 0 && L_Rasterizer::GetCaps().VertexShaderVersion >= wanted;
}

// Kill must come first, as loading writes over the slot pointers without releasing them. Slot 2
// holds the only vertex program of version 1.1; the other ten need 2.0, so a 1.1 device ends up
// with slot 2 alone.
void L_VertexShaderManager::Init()
{
	Kill();
	g_rasterizer.vertexShaderSlot = 0;
	if (CheckVersion(1.1f))
		LoadVertexShader(2, L_ShaderPrograms::VertexDeclaration(2), L_ShaderPrograms::VertexProgram(2));
	if (CheckVersion(2.0f))
		for (uint32_t slot : {1u, 6u, 4u, 5u, 3u, 7u, 8u, 9u, 10u, 11u})
			LoadVertexShader(slot, L_ShaderPrograms::VertexDeclaration(slot), L_ShaderPrograms::VertexProgram(slot));
}

void L_VertexShaderManager::Kill()
{
	for (VertexSlot& slot : g_vertexSlots)
	{
		ReleaseQuietly(slot.declaration);
		ReleaseQuietly(slot.shader);
	}
}

// Expects an empty slot. Null tokens, an out-of-range slot, missing support or no device leave the
// slot as it was, without an error report.
void L_VertexShaderManager::LoadVertexShader(uint32_t slot, const D3DVERTEXELEMENT9* elements, const uint32_t* tokens)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (tokens == nullptr || slot >= SlotCount || !VertexShadersSupported() || device == nullptr)
		return;
	HRESULT result = device->CreateVertexDeclaration(elements, &g_vertexSlots[slot].declaration);
	if (FAILED(result))
	{
		g_vertexSlots[slot].declaration = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerLoadVertexShader_CreateVertexDeclaration, result);
	}
	// Tried even when the declaration failed; each failure nulls its own pointer and is reported
	// under its own code.
	result = device->CreateVertexShader(tokens, &g_vertexSlots[slot].shader);
	if (FAILED(result))
	{
		g_vertexSlots[slot].shader = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerLoadVertexShader_CreateVertexShader, result);
	}
}

// Skips the device when the slot is already recorded as selected, so code that changes the shader
// behind this method's back must call ForgetSelection.
void L_VertexShaderManager::SetD3DVertexShader(uint32_t slot)
{
	RasterizerState& r = g_rasterizer;
	if (slot >= SlotCount || !VertexShadersSupported() || r.vertexShaderSlot == slot || r.device == nullptr)
		return;
	const VertexSlot& chosen = g_vertexSlots[slot];
	HRESULT result = r.device->SetVertexDeclaration(slot != 0 ? chosen.declaration : nullptr);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerSetD3DVertexShader_SetVertexDeclaration, result);
	result = r.device->SetVertexShader(slot != 0 ? chosen.shader : nullptr);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerSetD3DVertexShader_SetVertexShader, result);
	// A vertex declaration and an FVF replace one another on the device, so the cached values of
	// both are dropped here; otherwise a later comparison with them could skip a call that is
	// needed.
	r.fvf = UnsetRenderState;
	r.declaration = nullptr;
	// Recorded even if a device call failed: the same slot is not sent again until another is
	// selected or ForgetSelection runs.
	r.vertexShaderSlot = slot;
}

void L_VertexShaderManager::SetConstant(uint32_t startRegister, const L_Matrix& matrix)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr || !VertexShadersSupported())
		return;
	// A matrix fills four consecutive registers of four floats, from startRegister to
	// startRegister + 3, in the order matrix.m stores them.
	const HRESULT result = device->SetVertexShaderConstantF(startRegister, matrix.m, 4);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerSetConstantMatrix_SetVertexShaderConstantAgain, result);
}

void L_VertexShaderManager::SetConstant(uint32_t startRegister, const L_Vector& vector)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (device == nullptr || !VertexShadersSupported())
		return;
	// Registers are four floats wide, so the three components are padded with w = 1.
	const float values[4] = {vector.x, vector.y, vector.z, 1.0f};
	const HRESULT result = device->SetVertexShaderConstantF(startRegister, values, 1);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::VertexShaderManagerSetConstantColor_SetVertexShaderConstantAgain, result);
}

// Tests the shader only, not the declaration. False for a slot whose load was skipped or whose
// shader creation failed.
bool L_VertexShaderManager::HasSlot(uint32_t slot)
{
	return slot < SlotCount && g_vertexSlots[slot].shader != nullptr;
}

void L_VertexShaderManager::ForgetSelection()
{
	// No slot counts as selected: the next selection of any slot, 0 included, is sent.
	g_rasterizer.vertexShaderSlot = SlotCount;
}

// L_PixelShaderManager

bool L_PixelShaderManager::CheckVersion(float version)
{
	static const float known[] = {1.1f, 1.2f, 1.3f, 1.4f, 2.0f, 3.0f};
	const uint32_t wanted = KnownVersion(version, known, 6, 0xFFFF0000u);
	return wanted != 0 && L_Rasterizer::GetCaps().PixelShaderVersion >= wanted;
}

// Same order as the vertex side: release, reset the record, then load. Slot 1 is the only pixel
// program of version 1.1, whereas on the vertex side it is slot 2.
void L_PixelShaderManager::Init()
{
	Kill();
	g_rasterizer.pixelShaderSlot = 0;
	if (CheckVersion(1.1f))
		LoadPixelShader(1, L_ShaderPrograms::PixelProgram(1));
	if (CheckVersion(2.0f))
		for (uint32_t slot : {2u, 6u, 5u, 4u, 3u, 7u, 8u, 9u, 10u, 11u})
			LoadPixelShader(slot, L_ShaderPrograms::PixelProgram(slot));
}

void L_PixelShaderManager::Kill()
{
	for (RenderPixelShader*& shader : g_pixelSlots)
		ReleaseQuietly(shader);
}

void L_PixelShaderManager::LoadPixelShader(uint32_t slot, const uint32_t* tokens)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (tokens == nullptr || slot >= SlotCount || !PixelShadersSupported() || device == nullptr)
		return;
	const HRESULT result = device->CreatePixelShader(tokens, &g_pixelSlots[slot]);
	if (FAILED(result))
	{
		g_pixelSlots[slot] = nullptr;
		L_Rasterizer::ReportError(L_RasterizerError::PixelShaderManagerLoadPixelShader_CreatePixelShader, result);
	}
}

// Sends unconditionally and leaves pixelShaderSlot alone; SelectPixelShader is the filtered way in
// that keeps the record. Slot 0, an out-of-range slot and an empty slot all unbind the pixel
// shader.
void L_PixelShaderManager::SetD3DPixelShader(uint32_t slot)
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (!PixelShadersSupported() || device == nullptr)
		return;
	const HRESULT result = device->SetPixelShader(slot != 0 && slot < SlotCount ? g_pixelSlots[slot] : nullptr);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::PixelShaderManagerSetD3DPixelShader_SetPixelShader, result);
}

void L_PixelShaderManager::SelectPixelShader(uint32_t slot)
{
	// The record is signed so that -1 can mean "unknown"; hence the casts.
	if (int32_t(slot) == g_rasterizer.pixelShaderSlot)
		return;
	SetD3DPixelShader(slot);
	g_rasterizer.pixelShaderSlot = int32_t(slot);
}

// Does nothing when slot 0 is already recorded. After ForgetSelection the record is -1, so the
// clear is sent.
void L_PixelShaderManager::ClearPixelShader()
{
	RenderDevice* device = L_Rasterizer::GetDevice();
	if (g_rasterizer.pixelShaderSlot == 0 || !PixelShadersSupported() || device == nullptr)
		return;
	const HRESULT result = device->SetPixelShader(nullptr);
	if (FAILED(result))
		L_Rasterizer::ReportError(L_RasterizerError::PixelShaderManagerClearPixelShader_ClearPixelShader, result);
	g_rasterizer.pixelShaderSlot = 0;
}

bool L_PixelShaderManager::HasSlot(uint32_t slot)
{
	return slot < SlotCount && g_pixelSlots[slot] != nullptr;
}

void L_PixelShaderManager::ForgetSelection()
{
	// -1 equals no slot, so the next SelectPixelShader or ClearPixelShader gets past its
	// comparison with the record.
	g_rasterizer.pixelShaderSlot = -1;
}
