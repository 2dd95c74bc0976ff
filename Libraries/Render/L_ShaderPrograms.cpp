/*
 * Keeps constant tables of five-word token streams, one per shader slot, and three vertex layouts
 * that the slots share. The lookup functions return pointers into these tables, so callers neither
 * free nor copy them, and null means the slot has no program. ProgramOf goes the other way: it
 * recognises such a stream and recovers its kind, version and slot. SetFixedFunctionStages uses
 * none of the tables; it writes texture-stage operations into a material according to the slot
 * number.
 */
#include "L_ShaderPrograms.h"

#include "L_Material.h"

#include <algorithm>
#include <array>

namespace
{
using L_ShaderPrograms::CommentToken;
using L_ShaderPrograms::EndToken;
using L_ShaderPrograms::NameTag;

// The length counts the two words after this token, the tag and the slot number, giving
// 0x0002FFFE. ProgramOf compares against this exact value, so a change to the stream layout has to
// be made in both places.
constexpr uint32_t NameComment = CommentToken | (2u << 16);

using Stream = std::array<uint32_t, 5>;

// One stream per slot: version, the comment naming the slot, end.
constexpr Stream Program(uint32_t version, uint32_t slot)
{
	return {version, NameComment, NameTag, slot, EndToken};
}

// Entry 0 is a zero-filled placeholder, so that the slot number can be the index. The versions
// must agree with the checks in the managers' Init: a program listed here as 2.0 but loaded under
// the 1.1 check would reach devices that cannot run it.
const Stream g_vertexPrograms[L_ShaderPrograms::SlotCount] = {
	{},
	Program(D3DVS_VERSION(2, 0), 1),
	Program(D3DVS_VERSION(1, 1), 2),
	Program(D3DVS_VERSION(2, 0), 3),
	Program(D3DVS_VERSION(2, 0), 4),
	Program(D3DVS_VERSION(2, 0), 5),
	Program(D3DVS_VERSION(2, 0), 6),
	Program(D3DVS_VERSION(2, 0), 7),
	Program(D3DVS_VERSION(2, 0), 8),
	Program(D3DVS_VERSION(2, 0), 9),
	Program(D3DVS_VERSION(2, 0), 10),
	Program(D3DVS_VERSION(2, 0), 11),
};

const Stream g_pixelPrograms[L_ShaderPrograms::SlotCount] = {
	{},
	Program(D3DPS_VERSION(1, 1), 1),
	Program(D3DPS_VERSION(2, 0), 2),
	Program(D3DPS_VERSION(2, 0), 3),
	Program(D3DPS_VERSION(2, 0), 4),
	Program(D3DPS_VERSION(2, 0), 5),
	Program(D3DPS_VERSION(2, 0), 6),
	Program(D3DPS_VERSION(2, 0), 7),
	Program(D3DPS_VERSION(2, 0), 8),
	Program(D3DPS_VERSION(2, 0), 9),
	Program(D3DPS_VERSION(2, 0), 10),
	Program(D3DPS_VERSION(2, 0), 11),
};

// Position, normal, colour and one texture set: the layout of FVF 0x152.
const D3DVERTEXELEMENT9 g_d1[] = {
	{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
	{0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
	{0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
	{0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
	D3DDECL_END,
};
// Two colours and four texture sets, 64 bytes.
const D3DVERTEXELEMENT9 g_d2[] = {
	{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
	{0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
	{0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
	{0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
	{0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
	{0, 40, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
	{0, 48, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
	{0, 56, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
	D3DDECL_END,
};
// Two colours and three texture sets, 56 bytes.
const D3DVERTEXELEMENT9 g_d3[] = {
	{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
	{0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
	{0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
	{0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
	{0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
	{0, 40, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
	{0, 48, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
	D3DDECL_END,
};
}

const uint32_t* L_ShaderPrograms::VertexProgram(uint32_t slot)
{
	return slot == 0 || slot >= SlotCount ? nullptr : g_vertexPrograms[slot].data();
}

const D3DVERTEXELEMENT9* L_ShaderPrograms::VertexDeclaration(uint32_t slot)
{
	if (slot == 0 || slot >= SlotCount)
		return nullptr;
	if (slot == 2)
		return g_d2;
	// Slots 1 and 3 to 6 share the one-texture layout, slots 7 to 11 the layout with two colours
	// and three texture sets.
	return slot <= 6 ? g_d1 : g_d3;
}

const uint32_t* L_ShaderPrograms::PixelProgram(uint32_t slot)
{
	return slot == 0 || slot >= SlotCount ? nullptr : g_pixelPrograms[slot].data();
}

// The outputs are written only on success; on false they keep the caller's values.
bool L_ShaderPrograms::ProgramOf(const uint32_t* tokens, Kind& kind, uint32_t& version, uint32_t& slot)
{
	if (tokens == nullptr)
		return false;
	// The upper half of a version token tells the kind: 0xFFFE for vertex, 0xFFFF for pixel. The
	// lower half is not checked, only passed back in version.
	const uint32_t high = tokens[0] & 0xFFFF0000u;
	if (high != 0xFFFE0000u && high != 0xFFFF0000u)
		return false;
	// The chain stops at the first mismatch, so words beyond it are not read.
	if (tokens[1] != NameComment || tokens[2] != NameTag || tokens[3] == 0 || tokens[3] >= SlotCount || tokens[4] != EndToken)
		return false;
	kind = high == 0xFFFE0000u ? Kind::Vertex : Kind::Pixel;
	version = tokens[0];
	slot = tokens[3];
	return true;
}

void L_ShaderPrograms::SetFixedFunctionStages(uint32_t slot, uint32_t stages, L_Material& material)
{
	stages = std::min(stages, uint32_t(L_Material::Stages));
	for (uint32_t stage = 0; stage < stages; ++stage)
	{
		L_MaterialStage& s = material.stages[stage];
		// SELECTARG2 with CURRENT hands on the previous stage's result; in stage 0, CURRENT is the
		// diffuse colour. Argument 1 is already set to the texture, so switching a stage to
		// MODULATE takes a change of colorOp alone.
		s.colorOp = D3DTOP_SELECTARG2;
		s.colorArg1 = D3DTA_TEXTURE;
		s.colorArg2 = D3DTA_CURRENT;
		s.alphaOp = D3DTOP_SELECTARG2;
		s.alphaArg2 = D3DTA_CURRENT;
	}
	const auto modulate = [&](uint32_t stage)
	{
		// A stage beyond the clamped count is skipped: slot 5 with one stage modulates nothing.
		if (stage < stages)
			material.stages[stage].colorOp = D3DTOP_MODULATE;
	};
	modulate(slot <= 2 || slot == 11 ? 0 : 1);
	if (slot == 11)
		modulate(1);
	// Needs all four stages, since stage 3 reads what stage 2 leaves in TEMP; with fewer, stage 2
	// stays a pass-through.
	if (slot >= 7 && slot <= 10 && stages >= 4)
	{
		material.stages[2].colorOp = D3DTOP_MODULATE;
		// Writing to TEMP leaves CURRENT holding the undarkened result of stage 1, so stage 3 has
		// both colours to blend.
		material.stages[2].resultArg = D3DTA_TEMP;
		L_MaterialStage& mask = material.stages[3];
		// LERP gives arg0 * arg1 + (1 - arg0) * arg2. With a current colour of 0.8 and a cloud
		// texel of 0.5, TEMP is 0.4; a mask of 0.25 then yields 0.25 * 0.4 + 0.75 * 0.8 = 0.7.
		mask.colorOp = D3DTOP_LERP;
		mask.colorArg0 = D3DTA_TEXTURE;
		mask.colorArg1 = D3DTA_TEMP;
		mask.colorArg2 = D3DTA_CURRENT;
	}
}
