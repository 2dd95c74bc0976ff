/*
 * Keeps a lake as two lists of terrain vertex indices, shore and members, with a water level, and
 * marks the same vertices in their water words. The shaping methods change lists, words and
 * heights together. RefreshSurface then derives a cell rectangle from the members and builds or
 * reuses the engine's water body, whose vertices are made wet or dry from the words. Look, ripple
 * and animation settings are stored here and handed to the body while there is one, so they
 * outlast its rebuilding. The detail level decides which layer slot holds the bump map.
 */
#include "CLake.h"

#include "CBrushFootprint.h"
#include "EffectCaches.h"
#include "L_Lake.h"
#include "L_LakeDesc.h"
#include "L_LakeManager.h"
#include "L_MaterialManager.h"
#include "L_PointerList.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_Texture.h"
#include "L_TextureAnimation.h"
#include "L_TextureAnimationInstance.h"
#include "L_TextureManager.h"
#include "L_UVAnimation.h"
#include "L_UVAnimationInstance.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr float Highest = 3.4028235e38f;

bool Contains(const std::vector<uint32_t>& list, uint32_t value)
{
	return std::find(list.begin(), list.end(), value) != list.end();
}

void Remove(std::vector<uint32_t>& list, uint32_t value)
{
	// A value that is not in the list changes nothing, and of equal values the first alone goes.
	auto at = std::find(list.begin(), list.end(), value);
	if (at != list.end())
		list.erase(at);
}

// The water word of the terrain vertex nearest to a world point.
uint32_t WordAt(const L_Terrain& terrain, float x, float y)
{
	uint32_t column = 0, row = 0;
	// The terrain takes coordinates relative to its own corner, so the origin comes off first.
	terrain.WorldToNearestVertex(x - terrain.GetOrigin().x, y - terrain.GetOrigin().y, column, row);
	return terrain.GetVertexWaterWord(column, row);
}

float TranslucencyAt(const L_Terrain& terrain, float x, float y)
{
	// The translucency is bits 8 to 15 of the word: a byte of 0x80 gives 128 / 255, about 0.5.
	return float((WordAt(terrain, x, y) >> 8) & 0xFFu) / 255.0f;
}

// The body's layers: the surface animation, the environment, the bump map and a spare, each
// marked in use.
constexpr uint32_t SurfaceLayerKinds[4] = {2, 3, 2, 2};
// Water vertices are closer together than terrain ones. With a terrain spacing of 1, the four-cell
// step of BuildSurface makes 4 / 0.5 = 8 water cells, one whole patch.
constexpr float SurfaceSpacing = 0.5f;
constexpr uint32_t SurfacePatchCells = 8, SurfaceBlockCells = 64;

// A ripple setting stored and, with a body, handed on; what the body stored after its clamp is
// kept.
template <typename T>
void HandOn(L_LakeHandleNode* surface, T& stored, T value, void (L_LakeRipples::*set)(T), T (L_LakeRipples::*get)() const)
{
	// With no body the value stays as it was asked for; BuildSurface sends it through the setter
	// again once there is a body to clamp it.
	stored = value;
	if (L_Lake* body = L_LakeManager::GetLake(surface))
	{
		(body->GetRipples().*set)(value);
		stored = (body->GetRipples().*get)();
	}
}

// The plain look every body starts with: the surface texture tinted by the vertex colour, whose
// alpha is the water's translucency; no reflections.
void SetPlainLook(const L_Lake& body)
{
	L_Material* look = L_MaterialManager::GetMaterial(body.GetMaterial());
	if (look == nullptr)
		return;
	look->ambient = L_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
	// The diffuse colour is read from the vertices, so the tint of SetSurfaceColor and the alpha
	// of UpdateTranslucency show without a change to the material.
	look->diffuseSource = D3DMCS_COLOR1;
	L_MaterialStage& first = look->stages[0];
	first.colorOp = D3DTOP_MODULATE;
	first.colorArg1 = D3DTA_TEXTURE;
	first.colorArg2 = D3DTA_DIFFUSE;
	first.alphaOp = D3DTOP_SELECTARG1;
	first.alphaArg1 = D3DTA_DIFFUSE;
	first.texCoordIndex = 0;
	look->stages[1].colorOp = look->stages[1].alphaOp = D3DTOP_DISABLE;
	L_MaterialSampler& sampler = look->samplers[0];
	sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
	sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
	look->coordinateSets[0].transformFlags = D3DTTFF_COUNT2;
}

// A stage that blends its texture over what the stages before made, by the texture factor's
// alpha (the lake's reflectivity).
void SetReflectionStage(L_Material& look, uint32_t stage)
{
	L_MaterialStage& s = look.stages[stage];
	// The result is texture * f + current * (1 - f), with f the factor's alpha: at 0.5 both count
	// the same, at 0 the reflection is gone.
	s.colorOp = D3DTOP_BLENDFACTORALPHA;
	s.colorArg1 = D3DTA_TEXTURE;
	s.colorArg2 = D3DTA_CURRENT;
	// Alpha is passed on from the stage before, so the water's translucency survives the
	// reflection.
	s.alphaOp = D3DTOP_SELECTARG1;
	s.alphaArg1 = D3DTA_CURRENT;
	s.texCoordIndex = stage;
}

void SetWrapLinear(L_Material& look, uint32_t stage)
{
	L_MaterialSampler& sampler = look.samplers[stage];
	sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_WRAP;
	sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
}

void SetClampLinear(L_Material& look, uint32_t stage)
{
	L_MaterialSampler& sampler = look.samplers[stage];
	sampler.addressU = sampler.addressV = sampler.addressW = D3DTADDRESS_CLAMP;
	sampler.magFilter = sampler.minFilter = D3DTEXF_LINEAR;
}

// In Direct3D a disabled colour operation ends the chain, so the stages after this one do not run
// either.
void Disable(L_Material& look, uint32_t stage)
{
	look.stages[stage].colorOp = look.stages[stage].alphaOp = D3DTOP_DISABLE;
}

// The facts are kept by pointer and not copied, so they must live as long as they are in force;
// null goes back to asking the device.
const LakeDeviceFacts* g_forcedFacts = nullptr;
// One set shared by the lakes. Storing new textures binds nothing by itself: SetLook binds them,
// and SetDetailLevel calls that only when a lake's level changes.
LakeWaterTextures g_waterTextures;

// The UV animation's rectangle as the bump layer spans it: the first corner's (u, v), then the
// opposite corner's.
void BumpRectangle(const L_UVAnimationInstance& instance, float r[4])
{
	r[0] = instance.corners[0].x;
	r[1] = instance.corners[0].y;
	r[2] = instance.corners[3].x;
	r[3] = instance.corners[3].y;
}
} // namespace

LakeDeviceFacts LakeDeviceFacts::FromDevice()
{
	const D3DCAPS9& caps = L_Rasterizer::GetCaps();
	LakeDeviceFacts facts;
	facts.vertexShader11 = caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
	facts.fourTextures = caps.MaxSimultaneousTextures >= 4;
	facts.eightStages = caps.MaxTextureBlendStages >= 8;
	facts.cubeTextures = (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
	facts.x8r8g8b8Targets = L_Rasterizer::SupportsRenderTargetFormat(D3DFMT_X8R8G8B8);
	facts.x8l8v8u8Textures = L_Rasterizer::SupportsTextureFormat(D3DFMT_X8L8V8U8);
	return facts;
}

// Gives the highest level, up to the one requested, whose needs are all met. A request for 2
// without a bump texture falls to 1 if the device has cube textures and the render target format,
// else to 0; a negative request also gives 0.
int32_t LakeDeviceFacts::UsableLevel(int32_t requested, bool hasBumpTexture) const
{
	const bool reflects = cubeTextures && x8r8g8b8Targets;
	if (requested >= 2 && reflects && vertexShader11 && fourTextures && eightStages && x8l8v8u8Textures && hasBumpTexture)
		return 2;
	if (requested >= 1 && reflects)
		return 1;
	return 0;
}

void CLake::ForceDeviceFacts(const LakeDeviceFacts* facts)
{
	g_forcedFacts = facts;
}

LakeDeviceFacts CLake::CurrentDeviceFacts()
{
	return g_forcedFacts != nullptr ? *g_forcedFacts : LakeDeviceFacts::FromDevice();
}

void CLake::SetWaterTextures(const LakeWaterTextures& textures)
{
	g_waterTextures = textures;
}

const LakeWaterTextures& CLake::GetWaterTextures()
{
	return g_waterTextures;
}

// Takes a copy of the whole vertex as it is now, so it must be called before the caller writes the
// word or the height. The same vertex may be recorded more than once.
void LakeVertexRecord::Record(const L_Terrain& terrain, uint32_t index)
{
	copies.push_back(*terrain.GetVertex(index));
	indices.push_back(index);
}

bool LakeVertexRecord::WriteBack(L_Terrain& terrain) const
{
	if (copies.size() != indices.size())
		return false;
	const uint32_t count = terrain.GetVertexCount();
	// Walks from the last record to the first, so that the oldest copy of a vertex is written last
	// and wins: recorded at height 5 and later at 3, it ends at 5. Indices past the terrain's
	// vertices are passed over.
	for (size_t n = indices.size(); n-- > 0;)
		if (indices[n] < count)
			terrain.SetVertex(indices[n], copies[n]);
	return true;
}

// Columns and rows count vertices, one more row than there are cells, and a vertex index is row *
// columns + column. The origin's height is read once here, so a grid must not be kept across a
// change of the terrain's origin.
LakeGrid::LakeGrid(L_Terrain& t) : terrain(t), columns(t.GetWidth()), rows(t.GetCellRows() + 1), originZ(t.GetOrigin().z) {}

L_TerrainVertex& LakeGrid::Vertex(uint32_t index) const
{
	return *terrain.GetVertex(index);
}

float LakeGrid::Height(uint32_t index) const
{
	return terrain.GetVertexHeight(index) + originZ;
}

void LakeGrid::SetHeight(uint32_t index, float height) const
{
	// Heights are stored relative to the origin, while the lake works in world heights like its
	// level: with the origin at -10, a world height of 3 is stored as 13.
	terrain.GetVertex(index)->height = height - originZ;
}

void LakeGrid::Neighbours(uint32_t index, std::vector<uint32_t>& out) const
{
	out.clear();
	const int32_t column = int32_t(index % columns), row = int32_t(index / columns);
	for (int32_t dr = -1; dr <= 1; ++dr)
		for (int32_t dc = -1; dc <= 1; ++dc)
		{
			if (dr == 0 && dc == 0)
				continue;
			// Signed arithmetic lets a step off the left or top edge become -1 and fail the test,
			// instead of wrapping into another row. A corner vertex so gets 3 neighbours and an
			// inner one 8.
			const int32_t c = column + dc, r = row + dr;
			if (c >= 0 && r >= 0 && c < int32_t(columns) && r < int32_t(rows))
				out.push_back(uint32_t(r) * columns + uint32_t(c));
		}
}

CLake::CLake()
{
	Reset();
}

CLake::~CLake()
{
	Reset();
}

// The copy starts without a water body; RefreshSurface has to run on it before it shows any water.
CLake::CLake(const CLake& other)
{
	CopyProperties(other);
}

CLake& CLake::operator=(const CLake& other)
{
	if (this != &other)
		CopyProperties(other);
	return *this;
}

void CLake::Reset()
{
	// The body goes before the animations, so releasing the bump texture finds no layer left to
	// clear. The id is not reset, which Activate relies on.
	DeleteSurface();
	ReleaseSurfaceAnimation();
	ReleaseBumpAnimation();
	// Stands for no layout yet; BuildSurface puts 0 here before it asks for a level.
	m_detailLevel = -1;
	m_shore.clear();
	m_members.clear();
	m_candidates.clear();
	m_recheck.clear();
	m_level = 0.0f;
	m_name = L_String();
	m_look = LakeRecord();
	m_look.SurfaceColor = L_Color(0xFFFFFFFFu);
	m_look.Reflectivity = 0.5f;
	m_look.RipplesEnabled = 1;
	m_look.LakeValue116 = 1;
	m_look.LakeValue120 = 1;
	m_bottomStart = L_Color(0xFFFFFFFFu);
	m_bottomEnd = L_Color(0xFF26805Fu);
	m_bottomStartDepth = 0.0f;
	m_bottomEndDepth = 4.0f;
	m_fog = DepthFog();
	m_ripples = LakeRippleSettings();
	m_tableEntries.clear();
	std::fill(std::begin(m_rect), std::end(m_rect), 0u);
}

// The id must be set beforehand, since the name is made from it: id 3 gives "Lake 3".
void CLake::Activate()
{
	Reset();
	m_name.Format("Lake %u", m_id);
}

void CLake::CopyProperties(const CLake& source)
{
	Reset();
	m_shore = source.m_shore;
	m_members = source.m_members;
	m_candidates = source.m_candidates;
	m_recheck = source.m_recheck;
	m_id = source.m_id;
	m_level = source.m_level;
	m_name = source.m_name;
	m_look = source.m_look;
	// The body and animation pointers in the record belong to the source, so they are cleared here
	// and below and not shared.
	m_look.Body = nullptr;
	m_bottomStart = source.m_bottomStart;
	m_bottomEnd = source.m_bottomEnd;
	m_bottomStartDepth = source.m_bottomStartDepth;
	m_bottomEndDepth = source.m_bottomEndDepth;
	m_fog = source.m_fog;
	m_ripples = source.m_ripples;
	m_tableEntries = source.m_tableEntries;
	m_detailLevel = source.m_detailLevel;
	// The copy runs animations of its own.
	m_look.SurfaceTextureAnimation = m_look.BumpMapAnimation = -1;
	m_look.SurfaceAnimation = nullptr;
	m_look.SurfaceAnimationNode = nullptr;
	// The indices are read from the source because this lake's own were just set to -1. Each call
	// acquires the animation anew, so either lake can release its own without touching the
	// other's.
	SetSurfaceTextureAnimation(source.m_look.SurfaceTextureAnimation);
	SetBumpMapAnimation(source.m_look.BumpMapAnimation);
}

void CLake::SetWaterLevel(float level)
{
	// A body gets its height only when it is built. Clearing the remembered rectangle makes the
	// next RefreshSurface see a difference and build it again at the new level.
	m_level = level;
	std::fill(std::begin(m_rect), std::end(m_rect), 0u);
}

void CLake::SetSurface(L_LakeHandleNode* surface)
{
	// The lake takes over the handle and deletes the one it had. Handing in the present handle
	// again must not delete it, hence the test.
	if (surface != m_surface)
		DeleteSurface();
	m_surface = surface;
}

void CLake::DeleteSurface()
{
	L_LakeManager::DeleteLake(m_surface);
	m_surface = nullptr;
}

void CLake::SetRipplesEnabled(uint8_t enabled)
{
	m_look.RipplesEnabled = enabled;
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
		body->GetRipples().SetEnabled(enabled);
}

void CLake::SetRandomRipples(uint8_t random)
{
	m_ripples.randomRipples = random;
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
		body->GetRipples().SetRandomRipples(random);
}

void CLake::SetDampening(float value)
{
	HandOn(m_surface, m_ripples.dampening, value, &L_LakeRipples::SetDampening, &L_LakeRipples::GetDampening);
}

void CLake::SetUpdateInterval(uint32_t milliseconds)
{
	HandOn(m_surface, m_ripples.updateInterval, milliseconds, &L_LakeRipples::SetUpdateInterval, &L_LakeRipples::GetUpdateInterval);
}

void CLake::SetMinAmplitude(float value)
{
	HandOn(m_surface, m_ripples.minAmplitude, value, &L_LakeRipples::SetMinAmplitude, &L_LakeRipples::GetMinAmplitude);
}

void CLake::SetMaxAmplitude(float value)
{
	HandOn(m_surface, m_ripples.maxAmplitude, value, &L_LakeRipples::SetMaxAmplitude, &L_LakeRipples::GetMaxAmplitude);
}

void CLake::SetFrequency(float value)
{
	HandOn(m_surface, m_ripples.frequency, value, &L_LakeRipples::SetFrequency, &L_LakeRipples::GetFrequency);
}

void CLake::SetRandomRippleInterval(uint32_t milliseconds)
{
	HandOn(m_surface, m_ripples.randomInterval, milliseconds, &L_LakeRipples::SetRandomRippleInterval, &L_LakeRipples::GetRandomRippleInterval);
}

// Does what HandOn does, but by hand, because the viscosity belongs to the body itself and not to
// its ripples.
void CLake::SetViscosity(float value)
{
	m_ripples.viscosity = value;
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
	{
		body->SetViscosity(value);
		m_ripples.viscosity = body->GetViscosity();
	}
}

void CLake::SetSurfaceColor(L_Color colour)
{
	m_look.SurfaceColor = colour;
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	const uint32_t count = body->GetVertexColumns() * body->GetVertexRows();
	for (uint32_t n = 0; n < count; ++n)
	{
		uint32_t& vertexColour = body->GetVertex(n).color;
		// Only the colour bytes are exchanged; the alpha is UpdateTranslucency's. A vertex
		// 0x80112233 given 0xFFFFCC00 becomes 0x80FFCC00.
		vertexColour = (vertexColour & 0xFF000000u) | (colour.value & 0x00FFFFFFu);
	}
}

// Reads the ripples, viscosity and waves out of the given body, which need not be this lake's own:
// the handle is not stored. The flag that enables ripples is not taken over, and without a body
// the settings stay as they were.
void CLake::TakeBodySettings(L_LakeHandleNode* handle)
{
	const L_Lake* body = L_LakeManager::GetLake(handle);
	if (body == nullptr)
		return;
	const L_LakeRipples& ripples = body->GetRipples();
	m_ripples.randomRipples = ripples.GetRandomRipples();
	m_ripples.dampening = ripples.GetDampening();
	m_ripples.updateInterval = ripples.GetUpdateInterval();
	m_ripples.minAmplitude = ripples.GetMinAmplitude();
	m_ripples.maxAmplitude = ripples.GetMaxAmplitude();
	m_ripples.frequency = ripples.GetFrequency();
	m_ripples.randomInterval = ripples.GetRandomRippleInterval();
	m_ripples.viscosity = body->GetViscosity();
	m_tableEntries.clear();
	for (uint32_t n = 0; n < body->GetWaveCount(); ++n)
	{
		// BuildSurface pairs these fields with the same wave properties when it fills the
		// description, so the two must be changed together.
		LakeTableEntry entry;
		entry.valueA = body->GetWaveAmplitude(n);
		entry.flagA = body->GetWaveAffectedByWind(n);
		entry.flagB = body->GetWaveAffectedByDepth(n);
		entry.valueB = body->GetWavelength(n);
		entry.valueC = body->GetWaveSpeed(n);
		entry.direction = body->GetWaveDirection(n);
		m_tableEntries.push_back(entry);
	}
}

void CLake::SetBottomColors(L_Color start, L_Color end, float startDepth, float endDepth)
{
	m_bottomStart = start;
	m_bottomEnd = end;
	m_bottomStartDepth = startDepth;
	m_bottomEndDepth = endDepth;
}

// Slots 0 to 3 hold the bottom colours and their depths, 4 to 7 the same for the fog. Depths
// travel as the bit pattern of a float: 0x40800000 in slot 3 is a depth of 4.
void CLake::ReadLakeValues(const uint32_t (&values)[LakeRecord::SettingCount])
{
	SetBottomColors(L_Color(values[0]), L_Color(values[1]), std::bit_cast<float>(values[2]), std::bit_cast<float>(values[3]));
	m_fog.start = L_Color(values[4]);
	m_fog.end = L_Color(values[5]);
	m_fog.startDepth = std::bit_cast<float>(values[6]);
	m_fog.endDepth = std::bit_cast<float>(values[7]);
}

// Must match ReadLakeValues slot for slot. The bit casts keep depths exact, where a plain
// conversion to an integer would turn 0.5 into 0.
void CLake::WriteLakeValues(uint32_t (&values)[LakeRecord::SettingCount]) const
{
	values[0] = m_bottomStart.value;
	values[1] = m_bottomEnd.value;
	values[2] = std::bit_cast<uint32_t>(m_bottomStartDepth);
	values[3] = std::bit_cast<uint32_t>(m_bottomEndDepth);
	values[4] = m_fog.start.value;
	values[5] = m_fog.end.value;
	values[6] = std::bit_cast<uint32_t>(m_fog.startDepth);
	values[7] = std::bit_cast<uint32_t>(m_fog.endDepth);
}

float CLake::GetMaxDepth(const LakeGrid& grid) const
{
	if (m_shore.empty())
		return 0.0f;
	// Starting at the level keeps members above the water from counting, so the depth does not go
	// below zero: level 10 with a lowest member at 6.5 gives 3.5.
	float lowest = m_level;
	for (uint32_t member : m_members)
		lowest = std::min(lowest, grid.Height(member));
	return m_level - lowest;
}

// Takes the middle of the rectangle RefreshSurface left behind, so that must have run since the
// last SetWaterLevel, which clears it. Columns 4 and 10 put the centre 7 cells from the origin.
L_Vector CLake::GetCentre(const L_Terrain& terrain) const
{
	const float spacing = terrain.GetSpacing();
	const L_Vector& origin = terrain.GetOrigin();
	const float x = origin.x + 0.5f * float(m_rect[0] + m_rect[1]) * spacing;
	const float y = origin.y + 0.5f * float(m_rect[2] + m_rect[3]) * spacing;
	return L_Vector(x, y, m_level, 1.0f);
}

// Brings the body in line with the lists: removes it when the lake has no shore or no members,
// updates its flags when the rectangle is the same, and builds it anew otherwise. Returns false
// only when the engine made no body.
bool CLake::RefreshSurface(const L_Terrain& terrain)
{
	if (m_shore.empty() || m_members.empty())
	{
		DeleteSurface();
		return true;
	}
	const uint32_t columns = terrain.GetWidth();
	// Order is first column, last column, first row, last row. The starting values are inside out,
	// so the first member sets all four.
	uint32_t rect[4] = {UINT32_MAX, 0, UINT32_MAX, 0};
	for (uint32_t member : m_members)
	{
		const uint32_t c = member % columns, r = member / columns;
		rect[0] = std::min(rect[0], c);
		rect[1] = std::max(rect[1], c);
		rect[2] = std::min(rect[2], r);
		rect[3] = std::max(rect[3], r);
	}
	const uint32_t cellColumns = terrain.GetCellColumns(), cellRows = terrain.GetCellRows();
	// The rectangle grows by a cell on each side where the terrain allows it, so that the water
	// reaches the shore around the members: columns 5 to 8 become 4 to 9.
	if (rect[0] > 0)
		--rect[0];
	if (rect[2] > 0)
		--rect[2];
	if (rect[1] + 1 < cellColumns)
		++rect[1];
	if (rect[3] + 1 < cellRows)
		++rect[3];
	rect[0] = std::min(rect[0], cellColumns);
	rect[1] = std::min(rect[1], cellColumns);
	rect[2] = std::min(rect[2], cellRows);
	rect[3] = std::min(rect[3], cellRows);
	// A lake the engine had no body for tries again at the next refresh.
	if (std::equal(std::begin(rect), std::end(rect), std::begin(m_rect)) && m_surface != nullptr)
	{
		// The rectangle can stay the same while vertices inside it join or leave the lake, so wet
		// and dry are worked out again.
		UpdateSurfaceFlags(terrain);
		return true;
	}
	std::copy(std::begin(rect), std::end(rect), std::begin(m_rect));
	return BuildSurface(terrain);
}

bool CLake::BuildSurface(const L_Terrain& terrain)
{
	DeleteSurface();
	// A rectangle without width or height has no surface.
	if (m_rect[1] <= m_rect[0] || m_rect[3] <= m_rect[2])
		return true;
	const uint32_t dc = m_rect[1] - m_rect[0], dr = m_rect[3] - m_rect[2];
	const float spacing = terrain.GetSpacing();
	const L_Vector& origin = terrain.GetOrigin();
	// The body's sides are whole multiples of 4 cells; one that would pass the terrain's far
	// edge grows towards the near one instead.
	const uint32_t px = (4 - dc % 4) % 4, py = (4 - dr % 4) % 4;
	// A side of 6 cells gets (4 - 2) % 4 = 2 more and becomes 8. The outer remainder turns the 4
	// that a side of 8 would get into 0.
	const float sizeX = float(dc + px) * spacing, sizeY = float(dr + py) * spacing;
	float x = origin.x + float(m_rect[0]) * spacing, y = origin.y + float(m_rect[2]) * spacing;
	if (x + sizeX > origin.x + terrain.GetWorldWidth())
		x -= float(px) * spacing;
	if (y + sizeY > origin.y + terrain.GetWorldHeight())
		y -= float(py) * spacing;

	L_LakeDesc desc;
	desc.SetSpacing(SurfaceSpacing);
	desc.SetExtents(sizeX, sizeY);
	desc.SetOrigin(x, y);
	// The level is a world height already (the terrain's origin is in it).
	desc.SetWaterHeight(m_level);
	desc.SetPatchSize(SurfacePatchCells, SurfacePatchCells);
	desc.SetBlockSize(SurfaceBlockCells, SurfaceBlockCells);
	desc.SetLayerCount(4);
	for (uint32_t n = 0; n < 4; ++n)
	{
		desc.SetLayerKind(n, SurfaceLayerKinds[n]);
		// Only the layers of the surface animation and the bump map follow the texture grid
		// factors: a factor of 2 makes their tile size 16, while the other two keep 8.
		const bool factored = n == 0 || n == 2;
		desc.SetLayerTileSize(n, factored ? 8 * GetTextureGridFactorU() : 8, factored ? 8 * GetTextureGridFactorV() : 8);
		desc.SetLayerFlag(n, 1);
	}
	desc.SetViscosity(m_ripples.viscosity);
	desc.SetWaveCount(uint32_t(m_tableEntries.size()));
	for (uint32_t n = 0; n < m_tableEntries.size(); ++n)
	{
		const LakeTableEntry& entry = m_tableEntries[n];
		desc.SetWaveAmplitude(n, entry.valueA);
		desc.SetWaveAffectedByWind(n, entry.flagA);
		desc.SetWaveAffectedByDepth(n, entry.flagB);
		desc.SetWavelength(n, entry.valueB);
		desc.SetWaveSpeed(n, entry.valueC);
		desc.SetWaveDirection(n, entry.direction);
	}
	m_surface = L_LakeManager::CreateLake(desc);
	if (m_surface == nullptr)
		return false;

	// The setters write back what the body made of each value, so the wanted values are read from
	// a copy taken before the first call.
	const LakeRippleSettings ripples = m_ripples;
	SetRipplesEnabled(m_look.RipplesEnabled);
	SetDampening(ripples.dampening);
	SetUpdateInterval(ripples.updateInterval);
	SetRandomRipples(ripples.randomRipples);
	SetMinAmplitude(ripples.minAmplitude);
	SetMaxAmplitude(ripples.maxAmplitude);
	SetFrequency(ripples.frequency);
	SetRandomRippleInterval(ripples.randomInterval);
	// A new body has the plain layout whatever the lake showed before.
	m_detailLevel = 0;
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
	{
		m_ripples.viscosity = body->GetViscosity();
		// The surface animation spans layer 0 once; the bump map follows the UV animation.
		body->SetLayerTextureObject(0, m_textureAnimation != nullptr ? m_textureAnimation->GetTexture() : nullptr);
		if (m_textureAnimation != nullptr)
			WriteSurfaceCoordinates(*body);
		if (m_uvAnimation != nullptr && BuildBumpTexture(m_uvAnimation->GetTexture()))
		{
			body->SetLayerTextureObject(2, m_bumpTexture);
			WriteBumpCoordinates(*body, 2);
		}
		else
			body->SetLayerTextureObject(2, nullptr);
		// The other layers stay off until SetDetailLevel, at the end, turns on those its level
		// draws.
		for (uint32_t n = 1; n < 4; ++n)
			body->SetLayerEnabled(n, 0);
		SetPlainLook(*body);
	}

	// Flags, tint and translucency are kept in the body's vertices and went with the old body, so
	// all three are written again.
	UpdateSurfaceFlags(terrain);
	SetSurfaceColor(m_look.SurfaceColor);
	UpdateTranslucency(terrain);
	// Asks for the best level and lets SetDetailLevel bring it down to what works. This has to
	// follow the making of the bump texture, without which level 2 is refused.
	SetDetailLevel(2);
	return true;
}

void CLake::ReleaseSurfaceAnimation()
{
	// The instance is bound to the node, so it is destroyed before the node is given back.
	m_textureAnimation.reset();
	ReleaseTextureAnimation(m_textureAnimationNode);
	m_textureAnimationNode = nullptr;
}

void CLake::ReleaseBumpAnimation()
{
	m_uvAnimation.reset();
	ReleaseUVAnimation(m_uvAnimationNode);
	m_uvAnimationNode = nullptr;
	// The bump texture was made from this animation's picture, so it goes with it.
	ReleaseBumpTexture();
}

void CLake::ReleaseBumpTexture()
{
	if (m_bumpTexture == nullptr)
		return;
	// The body's layer lets go of it first.
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
		body->SetLayerTextureObject(m_detailLevel == 2 ? 1 : 2, nullptr);
	L_TextureManager::ReleaseTexture(m_bumpTexture);
	m_bumpTexture = nullptr;
}

void CLake::SetSurfaceTextureAnimation(int32_t index)
{
	ReleaseSurfaceAnimation();
	// The index is stored before the animation is looked for, so the record keeps it even when
	// none is found; -1 means no animation.
	m_look.SurfaceTextureAnimation = index;
	if (index != -1)
		if (L_PointerListNode* node = AcquireTextureAnimation(uint32_t(index)))
		{
			m_textureAnimationNode = node;
			m_textureAnimation = std::make_unique<L_TextureAnimationInstance>();
			m_textureAnimation->Bind(node);
			m_textureAnimation->SetStartTime(0);
		}
	if (L_Lake* body = L_LakeManager::GetLake(m_surface))
	{
		body->SetLayerTextureObject(0, m_textureAnimation != nullptr ? m_textureAnimation->GetTexture() : nullptr);
		// BuildSurface writes these coordinates only if there is an animation at that time, so a
		// body that gets its first one later needs them now.
		if (m_textureAnimation != nullptr)
			WriteSurfaceCoordinates(*body);
	}
}

void CLake::SetBumpMapAnimation(int32_t index)
{
	ReleaseBumpAnimation();
	m_look.BumpMapAnimation = index;
	if (index != -1)
		if (L_PointerListNode* node = AcquireUVAnimation(uint32_t(index)))
		{
			m_uvAnimationNode = node;
			m_uvAnimation = std::make_unique<L_UVAnimationInstance>();
			m_uvAnimation->Bind(node);
			m_uvAnimation->SetStartTime(0);
		}
	// Also needed when no animation was found: it then clears the layer and lets the detail level
	// drop.
	AttachBumpAnimation();
}

// Binds a definition directly, with no cache node to give back. The index in the look record is
// left alone, so CopyProperties, which goes by the index, does not carry this animation over.
void CLake::UseBumpAnimation(const L_UVAnimation& definition)
{
	ReleaseBumpAnimation();
	m_uvAnimation = std::make_unique<L_UVAnimationInstance>();
	m_uvAnimation->BindDefinition(&definition);
	m_uvAnimation->SetStartTime(0);
	AttachBumpAnimation();
}

void CLake::AttachBumpAnimation()
{
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	// At level 2 layers 1 and 2 have changed places, so the bump map is in slot 1; at the other
	// levels it is in slot 2.
	const uint32_t layer = m_detailLevel == 2 ? 1 : 2;
	if (m_uvAnimation != nullptr && BuildBumpTexture(m_uvAnimation->GetTexture()))
	{
		body->SetLayerTextureObject(layer, m_bumpTexture);
		WriteBumpCoordinates(*body, layer);
		return;
	}
	// Without a bump map the level in force may no longer hold.
	body->SetLayerTextureObject(layer, nullptr);
	// Asking for the same level again tests it anew: a lake at level 2 that has lost its bump
	// texture falls to 1, or to 0 without a cube map, and its layers are swapped back.
	SetDetailLevel(m_detailLevel);
}

// Reads the source picture as a height map and writes the slopes between neighbouring texels into
// a new bump texture of the same size. False leaves the lake without a bump texture, since the old
// one is released first.
bool CLake::BuildBumpTexture(HLTEXTURE source)
{
	ReleaseBumpTexture();
	if (!CurrentDeviceFacts().x8l8v8u8Textures)
		return false;
	L_Texture* from = L_TextureManager::GetObject(source);
	if (from == nullptr || from->kind != L_Texture::KindTexture || from->width == 0 || from->height == 0 ||
		(from->format != D3DFMT_A8R8G8B8 && from->format != D3DFMT_X8R8G8B8))
		return false;
	const uint32_t width = from->width, height = from->height;
	HLTEXTURE bump = L_TextureManager::CreateTexture(width, height, D3DFMT_X8L8V8U8, false);
	L_Texture* to = L_TextureManager::GetObject(bump);
	D3DLOCKED_RECT in{}, out{};
	if (to == nullptr || !from->Lock(in, true))
	{
		L_TextureManager::ReleaseTexture(bump);
		return false;
	}
	if (!to->Lock(out, false))
	{
		// The source is locked by now, so this way out has to unlock it as well as release the new
		// texture.
		from->Unlock();
		L_TextureManager::ReleaseTexture(bump);
		return false;
	}
	// The height is the first byte of a four-byte texel, which is blue in both accepted formats.
	const auto height8 = [&](uint32_t x, uint32_t y)
	{ return int32_t(static_cast<const uint8_t*>(in.pBits)[size_t(y) * size_t(in.Pitch) + size_t(x) * 4]); };
	for (uint32_t y = 0; y < height; ++y)
	{
		// Beyond the first and last row or column the edge texel stands in for its neighbour.
		const uint32_t up = y > 0 ? y - 1 : y, down = y + 1 < height ? y + 1 : y;
		uint8_t* row = static_cast<uint8_t*>(out.pBits) + size_t(y) * size_t(out.Pitch);
		for (uint32_t x = 0; x < width; ++x)
		{
			const int32_t c = height8(x, y), l = height8(x > 0 ? x - 1 : x, y), r = height8(x + 1 < width ? x + 1 : x, y);
			// The slope is left minus right, except in a dip lower than both sides, where that
			// could cancel out: with 90, 40, 90 it would be 0, while left minus centre gives 50.
			const int32_t du = c < l && c < r ? l - c : l - r;
			const int32_t dv = height8(x, up) - height8(x, down);
			// The format holds signed slopes, and the cast keeps the two's complement byte: -20 is
			// stored as 236.
			row[x * 4 + 0] = uint8_t(du);
			row[x * 4 + 1] = uint8_t(dv);
			row[x * 4 + 2] = c <= 1 ? 127 : 63;
			row[x * 4 + 3] = 0;
		}
	}
	to->Unlock();
	from->Unlock();
	m_bumpTexture = bump;
	return true;
}

void CLake::SetDetailLevel(int32_t level)
{
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	// Reflections need the water surface's textures: without its cube map (or its bump target
	// for level 2) a level would blend in nothing.
	int32_t usable = CurrentDeviceFacts().UsableLevel(level, m_bumpTexture != nullptr);
	// This test comes before the one for the cube map, so that a level 2 brought down to 1 still
	// has to pass that one.
	if (usable == 2 && g_waterTextures.bumpTarget == nullptr)
		usable = 1;
	if (usable >= 1 && g_waterTextures.cubeMap == nullptr)
		usable = 0;
	// Swapping the layers a second time would undo the first, so nothing is touched unless the
	// level really changes.
	if (usable == m_detailLevel)
		return;
	// Level 2 draws the bump map from slot 1 and the reflection, two coordinates a vertex, from
	// slot 2; the others reflect through slot 1 with three.
	if (usable == 2)
	{
		// After the swap slot 2 holds the former environment layer. Its kind goes from 3 to 2
		// coordinates, which changes the vertices, so the mesh has to be rebuilt.
		body->SwapLayers(1, 2);
		body->SetLayerKind(2, 2);
		body->RebuildSurfaceMesh();
	}
	else if (m_detailLevel == 2)
	{
		// Puts the environment layer back into slot 1 and gives it its three coordinates again.
		// From here on the bump map is in slot 2.
		body->SwapLayers(1, 2);
		body->SetLayerKind(1, 3);
		body->RebuildSurfaceMesh();
		// The bump layer goes back to the animation's first rectangle: below level 2 it shows
		// nothing, and a save, which writes the bodies at level 0, then writes no time of the
		// animation, so that a world saved twice is saved alike.
		if (m_uvAnimation != nullptr)
		{
			// A fresh instance that was not updated still has the first rectangle, so the lake's
			// own running animation need not be rewound.
			L_UVAnimationInstance first;
			if (first.BindDefinition(m_uvAnimation->GetDefinition()))
				WriteBumpCoordinates(*body, 2, first);
		}
	}
	body->SetLayerEnabled(1, usable >= 1 ? 1 : 0);
	body->SetLayerEnabled(2, usable == 2 ? 1 : 0);
	m_detailLevel = usable;
	SetLook(*body, usable);
}

void CLake::SetLook(L_Lake& body, int32_t level) const
{
	// Beginning from the plain look clears what a former level left in stage 1, so the levels can
	// follow each other in any order.
	SetPlainLook(body);
	L_Material* look = L_MaterialManager::GetMaterial(body.GetMaterial());
	if (look == nullptr)
		return;
	// The plain look switches off stage 1 only, and both reflecting levels turn that on again, so
	// stage 2 must be closed separately or level 1 would run on into it.
	Disable(*look, 2);
	body.SetLayerTextureObject(0, m_textureAnimation != nullptr ? m_textureAnimation->GetTexture() : nullptr);
	if (level == 1)
	{
		SetReflectionStage(*look, 1);
		SetWrapLinear(*look, 1);
		// Direct3D works out the look-up vector for each vertex from the view and the normal, so
		// the layer's own coordinates are not used.
		look->coordinateSets[1].generation = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
		body.SetLayerTextureObject(1, g_waterTextures.cubeMap);
	}
	else if (level == 2)
	{
		L_MaterialStage& bump = look->stages[1];
		// This stage draws nothing of its own: its texels shift the coordinates of the next stage,
		// so the reflection has to sit directly after it.
		bump.colorOp = D3DTOP_BUMPENVMAP;
		bump.colorArg1 = D3DTA_TEXTURE;
		bump.colorArg2 = D3DTA_CURRENT;
		bump.texCoordIndex = 1;
		// The identity matrix passes the slopes on without turning or scaling them.
		bump.bump00 = bump.bump11 = 1.0f;
		bump.bump01 = bump.bump10 = 0.0f;
		bump.bumpScale = 4.0f;
		bump.bumpOffset = 0.0f;
		SetWrapLinear(*look, 1);
		// Undoes the generated reflection vectors level 1 may have left here; the bump map needs
		// the coordinates written into the layer.
		look->coordinateSets[1].generation = D3DTSS_TCI_PASSTHRU;
		SetReflectionStage(*look, 2);
		// The reflection is read as a sphere map, whose edge is the rim of the sky seen from
		// the water: a look-up the ripples push past it stays at the rim instead of wrapping to
		// the far side of the sky.
		SetClampLinear(*look, 2);
		Disable(*look, 3);
		body.SetLayerTextureObject(1, m_bumpTexture);
		body.SetLayerTextureObject(2, g_waterTextures.bumpTarget);
	}
}

void CLake::Animate(uint32_t time)
{
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	body->Animate(time);
	if (m_textureAnimation != nullptr)
	{
		// The texture is bound again only when the update moved on to another frame.
		const uint32_t frame = m_textureAnimation->GetFrame();
		m_textureAnimation->Update(time);
		if (m_textureAnimation->GetFrame() != frame)
			body->SetLayerTextureObject(0, m_textureAnimation->GetTexture());
	}
	// Below level 2 the bump layer is not drawn, so its animation stands still and keeps the first
	// rectangle SetDetailLevel wrote.
	if (m_detailLevel >= 2 && m_uvAnimation != nullptr)
	{
		m_uvAnimation->Update(time);
		WriteBumpCoordinates(*body, 1);
	}
}

void CLake::WriteSurfaceCoordinates(L_Lake& body) const
{
	const uint32_t columns = body.GetLayer(0).tileColumns, rows = body.GetLayer(0).tileRows;
	// A layer of n tiles has n + 1 points a side, hence the inclusive bounds. The v coordinate
	// runs downwards: with 4 rows, row 0 gets 1, row 1 gets 0.75 and row 4 gets 0.
	for (uint32_t j = 0; j <= rows; ++j)
		for (uint32_t i = 0; i <= columns; ++i)
		{
			body.SetLayerValue0(i, j, 0, float(i) / float(columns));
			body.SetLayerValue1(i, j, 0, 1.0f - float(j) / float(rows));
		}
}

void CLake::WriteBumpCoordinates(L_Lake& body, uint32_t layer) const
{
	WriteBumpCoordinates(body, layer, *m_uvAnimation);
}

void CLake::WriteBumpCoordinates(L_Lake& body, uint32_t layer, const L_UVAnimationInstance& animation)
{
	float r[4];
	BumpRectangle(animation, r);
	const uint32_t columns = body.GetLayer(layer).tileColumns, rows = body.GetLayer(layer).tileRows;
	for (uint32_t j = 0; j <= rows; ++j)
		for (uint32_t i = 0; i <= columns; ++i)
		{
			// Blends between the two corners: u goes from r[2] in the first column to r[0] in the
			// last, v from r[1] in the first row to r[3] in the last.
			body.SetLayerValue0(i, j, layer, r[2] + (r[0] - r[2]) * float(i) / float(columns));
			body.SetLayerValue1(i, j, layer, r[3] + (r[1] - r[3]) * (1.0f - float(j) / float(rows)));
		}
}

// Works in two passes over the water vertices. The first marks as dry what does not lie on this
// lake's ground, the second marks the wet vertices that touch a dry one.
void CLake::UpdateSurfaceFlags(const L_Terrain& terrain)
{
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	const float s = terrain.GetSpacing();
	const uint32_t columns = body->GetVertexColumns(), rows = body->GetVertexRows();
	const auto member = [this](uint32_t word)
	{ return LakeWord::Id(word) == m_id && (word & LakeWord::Member) != 0; };
	for (uint32_t row = 0; row < rows; ++row)
		for (uint32_t col = 0; col < columns; ++col)
		{
			const L_Vector at = body->GetVertexPosition(col, row);
			const uint32_t word = WordAt(terrain, at.x, at.y);
			bool wet = false;
			// A member is wet. A shore vertex is wet only if a member of this lake lies one
			// terrain step towards +x, +y or both, so water covers the cells between the two.
			if (LakeWord::Id(word) == m_id)
				wet = (word & LakeWord::Member) != 0 ||
					((word & LakeWord::Shore) != 0 &&
						(member(WordAt(terrain, at.x + s, at.y)) || member(WordAt(terrain, at.x, at.y + s)) ||
							member(WordAt(terrain, at.x + s, at.y + s))));
			// Only the two bits decided here are cleared; the vertex's other flags stay.
			uint32_t flags = body->GetVertexFlags(col, row) & ~(LakeVertexDry | LakeVertexEdge);
			body->SetVertexFlags(col, row, wet ? flags : flags | LakeVertexDry);
		}
	const auto dry = [&](uint32_t col, uint32_t row)
	{ return (body->GetVertexFlags(col, row) & LakeVertexDry) != 0; };
	// The edge test looks at all eight neighbours, some of them later in the walk, so the dry bits
	// must be complete first. Positions outside the body do not count as dry.
	for (uint32_t row = 0; row < rows; ++row)
		for (uint32_t col = 0; col < columns; ++col)
		{
			if (dry(col, row))
				continue;
			bool edge = (col > 0 && dry(col - 1, row)) || (col + 1 < columns && dry(col + 1, row));
			for (int32_t dr = -1; dr <= 1 && !edge; dr += 2)
			{
				const int32_t r = int32_t(row) + dr;
				if (r < 0 || r >= int32_t(rows))
					continue;
				for (int32_t dc = -1; dc <= 1 && !edge; ++dc)
				{
					const int32_t c = int32_t(col) + dc;
					edge = c >= 0 && c < int32_t(columns) && dry(uint32_t(c), uint32_t(r));
				}
			}
			if (edge)
				body->SetVertexFlags(col, row, body->GetVertexFlags(col, row) | LakeVertexEdge);
		}
	// The culling spheres and dry patches follow the flags; the visible list is made again.
	body->Refresh();
}

void CLake::UpdateTranslucency(const L_Terrain& terrain)
{
	L_Lake* body = L_LakeManager::GetLake(m_surface);
	if (body == nullptr)
		return;
	const L_Vector& origin = terrain.GetOrigin();
	for (uint32_t row = 0; row < body->GetVertexRows(); ++row)
		for (uint32_t col = 0; col < body->GetVertexColumns(); ++col)
		{
			const L_Vector at = body->GetVertexPosition(col, row);
			// Between two terrain vertices the value is their mean.
			const float gx = at.x - origin.x, gy = at.y - origin.y;
			// Water vertices are 0.5 apart, so offsets such as 3.0 and 3.5 take turns; a fraction
			// marks one between terrain vertices. The test and the 0.5 steps below go by a terrain
			// spacing of 1.
			const bool betweenX = gx != std::trunc(gx), betweenY = gy != std::trunc(gy);
			const float a = TranslucencyAt(terrain, at.x, at.y);
			float value = a;
			if (betweenX && !betweenY)
				value = (a + TranslucencyAt(terrain, at.x + 0.5f, at.y)) * 0.5f;
			else if (betweenY && !betweenX)
				value = (a + TranslucencyAt(terrain, at.x, at.y + 0.5f)) * 0.5f;
			else if (betweenX && betweenY)
				value = (a + TranslucencyAt(terrain, at.x + 0.5f, at.y) + TranslucencyAt(terrain, at.x, at.y + 0.5f)) * 0.33333334f;
			// The conversion cuts off the fraction, so 0.5 becomes 127. Only the top byte is
			// replaced below, which keeps the tint.
			const uint32_t alpha = uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
			const uint32_t colour = body->GetVertexColor(col, row);
			body->SetVertexColor(col, row, (colour & 0x00FFFFFFu) | (alpha << 24));
		}
}

// Tints the terrain under the lake by depth: white at or above the level, the end colour below the
// end depth, and a blend in between. It writes the vertices' diffuse colour and records nothing
// for undo.
void CLake::ColorBottom(const LakeGrid& grid) const
{
	const float span = std::fabs(m_bottomEndDepth - m_bottomStartDepth);
	for (uint32_t member : m_members)
	{
		const float h = grid.Height(member);
		L_Color colour(0xFFFFFFFFu);
		if (h < m_level)
		{
			if (h >= m_level - m_bottomEndDepth)
			{
				// With level 10 and depths 0 to 4, a bed at 8 gives (10 - 0 - 8) / 4 = 0.5. Equal
				// depths would divide by zero and take the end colour instead; shallower than the
				// start depth, the clamp gives the start colour.
				float t = span > 0.0f ? (m_level - m_bottomStartDepth - h) / span : 1.0f;
				t = std::clamp(t, 0.0f, 1.0f);
				uint32_t packed = 0;
				for (uint32_t shift = 0; shift < 32; shift += 8)
				{
					// Each byte is blended separately, alpha included: halfway from 0xFF to 0x26
					// is 146.
					const float a = float((m_bottomStart.value >> shift) & 0xFF), b = float((m_bottomEnd.value >> shift) & 0xFF);
					packed |= uint32_t(a + (b - a) * t) << shift;
				}
				colour = L_Color(packed);
			}
			else
				colour = m_bottomEnd;
		}
		grid.Vertex(member).diffuse = colour;
	}
}

// Brings members that stand above the water down to its level and leaves deeper ones alone. With a
// null record nothing is kept for undo, so the caller must have recorded what it needs.
void CLake::LowerMembers(const LakeGrid& grid, LakeVertexRecord* undo)
{
	for (uint32_t member : m_members)
		if (grid.Height(member) > m_level)
		{
			if (undo != nullptr)
				undo->Record(grid.terrain, member);
			grid.SetHeight(member, m_level);
		}
}

// Edge records become shore, the others members, and the level is set just under the lowest shore
// vertex: shore heights 12, 9 and 11 give 9 less DrainDepth. The footprint needs at least one edge
// record, or there is no shore height to take the level from.
void CLake::CreateFromFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo)
{
	float lowest = Highest;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		// Recorded before the word is written, so that undo brings back the earlier state.
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		if (records[n].edge != 0)
		{
			word = LakeWord::With(word, m_id, LakeWord::Shore);
			m_shore.push_back(index);
			lowest = std::min(lowest, grid.Height(index));
		}
		else
		{
			word = LakeWord::With(word, m_id, LakeWord::Member);
			m_members.push_back(index);
		}
	}
	// Closing the diagonals can add a shore vertex lower than those of the footprint, so the level
	// is set only afterwards.
	SetWaterLevel(CloseShoreDiagonals(grid, lowest, undo) - DrainDepth);
	LowerMembers(grid, nullptr);
}

void CLake::ExtendByFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo)
{
	// This is the shore height that belongs to the present level, so new shore above it has no
	// effect on the result.
	float lowest = m_level + DrainDepth;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		if (LakeWord::Id(word) != m_id)
		{
			if (records[n].edge != 0)
			{
				word = LakeWord::With(word, m_id, LakeWord::Shore);
				m_shore.push_back(index);
				lowest = std::min(lowest, grid.Height(index));
			}
			else
			{
				word = LakeWord::With(word, m_id, LakeWord::Member);
				m_members.push_back(index);
			}
		}
		else if (records[n].edge == 0 && (word & LakeWord::Shore) != 0 && Contains(m_shore, index))
		{
			Remove(m_shore, index);
			word = LakeWord::With(word, m_id, LakeWord::Member);
			m_members.push_back(index);
		}
	}
	const float closed = CloseShoreDiagonals(grid, lowest, undo);
	// Extending can lower the water but not raise it: at level 9 a result of 9.5 leaves 9, while 8
	// gives 8.
	SetWaterLevel(std::min(closed, m_level));
	LowerMembers(grid, nullptr);
	// Shows the new wet area on the present body at once; the next RefreshSurface builds it anew,
	// as SetWaterLevel cleared the rectangle.
	UpdateSurfaceFlags(grid.terrain);
}

// Looks at the four cells around each member and makes shore of open corners. Returns the lowest
// height given or added, from which the callers set the level.
float CLake::CloseShoreDiagonals(const LakeGrid& grid, float lowest, LakeVertexRecord& undo)
{
	// The list grows only by shore vertices, so members are walked by index.
	for (size_t n = 0; n < m_members.size(); ++n)
	{
		const uint32_t member = m_members[n];
		if ((grid.Word(member) & LakeWord::Member) == 0)
			continue;
		const uint32_t column = member % grid.columns, row = member / grid.columns;
		// CloseShoreCell does no bounds checks of its own, so a diagonal is tried only where both
		// of its directions stay on the grid.
		const bool left = column > 0, right = column + 1 < grid.columns, up = row > 0, down = row + 1 < grid.rows;
		if (up && left)
			lowest = CloseShoreCell(grid, member, -1, -1, lowest, undo);
		if (up && right)
			lowest = CloseShoreCell(grid, member, 1, -1, lowest, undo);
		if (down && left)
			lowest = CloseShoreCell(grid, member, -1, 1, lowest, undo);
		if (down && right)
			lowest = CloseShoreCell(grid, member, 1, 1, lowest, undo);
	}
	return lowest;
}

// Makes the vertex diagonal to a member shore when the two vertices between them already are. For
// a member at (5, 5) with shore at (6, 5) and (5, 6), an unmarked (6, 6) would leave the corner of
// the cell open.
float CLake::CloseShoreCell(const LakeGrid& grid, uint32_t member, int32_t dc, int32_t dr, float lowest, LakeVertexRecord& undo)
{
	const uint32_t diagonal = uint32_t(int32_t(member) + dr * int32_t(grid.columns) + dc);
	const uint32_t beside = uint32_t(int32_t(member) + dc), across = uint32_t(int32_t(member) + dr * int32_t(grid.columns));
	uint32_t& word = grid.Word(diagonal);
	// A diagonal that is already shore or member is left as it is, whichever lake it belongs to.
	if ((word & (LakeWord::Shore | LakeWord::Member)) != 0)
		return lowest;
	if ((grid.Word(beside) & LakeWord::Shore) == 0 || (grid.Word(across) & LakeWord::Shore) == 0)
		return lowest;
	if (Contains(m_shore, diagonal))
		return lowest;
	undo.Record(grid.terrain, diagonal);
	word = LakeWord::With(word, m_id, LakeWord::Shore);
	m_shore.push_back(diagonal);
	return std::min(lowest, grid.Height(diagonal));
}

// Deepens the lake under the brush by weight times rate: weight 0.5 at rate 2 takes off 1. Shore
// and dry ground are passed over, so the rim keeps its height.
void CLake::CarveBed(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, float rate, float maxDepth, LakeVertexRecord& undo)
{
	// The depth limit is measured from the shore height the level was derived from, not from the
	// water itself.
	const float floor = m_level + DrainDepth - maxDepth;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		if ((grid.Word(index) & LakeWord::Member) == 0)
			continue;
		const float height = std::max(grid.Height(index) - records[n].weight * rate, floor);
		undo.Record(grid.terrain, index);
		grid.SetHeight(index, height);
	}
}

// Takes over the other lake's vertices and leaves it empty, so that its next RefreshSurface
// deletes its body. The lower of the two levels holds for both, which keeps the water under either
// shore.
void CLake::Absorb(const LakeGrid& grid, CLake& other, LakeVertexRecord& undo)
{
	const float level = std::min(m_level, other.m_level);
	for (uint32_t index : other.m_shore)
	{
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		// Only the owner changes; whether the vertex is shore or member is carried over from its
		// old word.
		word = LakeWord::With(word, m_id, word & (LakeWord::Shore | LakeWord::Member));
		m_shore.push_back(index);
	}
	for (uint32_t index : other.m_members)
	{
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		word = LakeWord::With(word, m_id, word & (LakeWord::Shore | LakeWord::Member));
		m_members.push_back(index);
	}
	other.m_shore.clear();
	other.m_members.clear();
	SetWaterLevel(level);
	// The undo record is passed on here because this lake's own members were not recorded above
	// and may now be lowered.
	LowerMembers(grid, &undo);
}
