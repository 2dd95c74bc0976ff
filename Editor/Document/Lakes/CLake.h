// One lake of the document: which terrain vertices lie under its water and which form its
// shore (kept as vertex indices, mirroring the vertices' water words exactly), its level, its
// name and the look values that the world file carries. The membership steps that the water
// fill is built from record every vertex they change, before changing it, in the undo record.
#pragma once

#include "L_ResourcePool.h"
#include "L_String.h"
#include "L_TerrainVertex.h"
#include "L_Vector.h"
#include "WorldRecords.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class L_Lake;
class L_Terrain;
class L_TextureAnimationInstance;
class L_UVAnimation;
class L_UVAnimationInstance;
struct L_PointerListNode;
struct FootprintVertex;
struct L_LakeHandleNode;

// The water word: bit 0 shore, bit 1 member, bits 8-15 translucency, bits 16-31 the lake id.
namespace LakeWord
{
constexpr uint32_t Shore = TerrainWaterShore;
constexpr uint32_t Member = TerrainWaterUnder;
constexpr uint32_t TranslucencyMask = 0xFF00u;
constexpr uint32_t DefaultTranslucency = 127;
inline uint32_t Id(uint32_t word) { return word >> TerrainWaterLakeShift; }
// Flags and id cleared, translucency kept.
inline uint32_t Cleared(uint32_t word) { return word & TranslucencyMask; }
inline uint32_t With(uint32_t word, uint32_t id, uint32_t flag) { return Cleared(word) | (id << TerrainWaterLakeShift) | flag; }
} // namespace LakeWord

// Vertex records as they were before a change, with their indices, in the order recorded.
struct LakeVertexRecord
{
	std::vector<L_TerrainVertex> copies;
	std::vector<uint32_t> indices;

	void Clear()
	{
		copies.clear();
		indices.clear();
	}
	void Record(const L_Terrain& terrain, uint32_t index);
	// Puts the records back newest first, so that a vertex recorded twice ends as it was
	// before the first change. False, with nothing written, when the lists differ in length.
	bool WriteBack(L_Terrain& terrain) const;
};

// The terrain as the water fill sees it: heights in world units (origin included), the grid
// size for neighbours.
class LakeGrid
{
public:
	explicit LakeGrid(L_Terrain& terrain);
	L_Terrain& terrain;
	uint32_t columns, rows; // vertices
	float originZ;

	L_TerrainVertex& Vertex(uint32_t index) const;
	float Height(uint32_t index) const;
	void SetHeight(uint32_t index, float height) const;
	uint32_t& Word(uint32_t index) const { return Vertex(index).water; }
	// The eight neighbours in the order up-left, up, up-right, left, right, down-left, down,
	// down-right ("up" the previous row), those outside the grid left out.
	void Neighbours(uint32_t index, std::vector<uint32_t>& out) const;
};

// One wave of the lake body, carried from a loaded body into every rebuilt one.
struct LakeTableEntry
{
	float valueA = 2.0f; // amplitude, 0 to 10 in the body
	uint8_t flagA = 0; // follows the wind
	uint8_t flagB = 0; // follows the depth
	float valueB = 5.0f; // wavelength
	float valueC = 1.0f; // speed, 0.01 to 10 in the body
	L_Vector direction{1.0f, 0.0f, 0.0f, 1.0f};
};

// The ripple settings a lake hands its body; the setters keep what the body stored.
struct LakeRippleSettings
{
	uint8_t randomRipples = 0;
	float dampening = 0.05f;
	uint32_t updateInterval = 66;
	float minAmplitude = 0.006f;
	float maxAmplitude = 0.05f;
	float frequency = 0.95f;
	uint32_t randomInterval = 500;
	float viscosity = 0.0f;
};

// What the device offers the water's looks. Level 1 reflects a cube map; level 2 adds a bump
// map that ripples the reflection, drawn by a vertex program.
struct LakeDeviceFacts
{
	bool vertexShader11 = false;
	bool fourTextures = false; // simultaneous
	bool eightStages = false; // blend stages
	bool cubeTextures = false;
	bool x8r8g8b8Targets = false;
	bool x8l8v8u8Textures = false;

	static LakeDeviceFacts FromDevice();
	// The highest level not above the request (above 2 counts as 2) that the device, and the
	// lake's bump texture for level 2, allow.
	int32_t UsableLevel(int32_t requested, bool hasBumpTexture) const;
};

// The water surface's textures every lake shares: the environment cube map and the bump
// render target. Either may be missing.
struct LakeWaterTextures
{
	HLTEXTURE cubeMap = nullptr;
	HLTEXTURE bumpTarget = nullptr;
};

class CLake
{
public:
	static constexpr float DrainDepth = 0.5f; // the water stands this far below its lowest shore

	CLake();
	~CLake();
	// Copies carry everything but the surface: they are the saved lake lists of the undo.
	CLake(const CLake& other);
	CLake& operator=(const CLake& other);

	// Deletes the surface and restores every default, the id kept.
	void Reset();
	// Reset and named "Lake %u" after the id: a lake taken into use.
	void Activate();
	// Everything but the surface and its rectangle.
	void CopyProperties(const CLake& source);

	uint32_t GetId() const { return m_id; }
	void SetId(uint32_t id) { m_id = id; }
	float GetWaterLevel() const { return m_level; }
	// The next refresh rebuilds the surface.
	void SetWaterLevel(float level);
	const L_String& GetName() const { return m_name; }
	void SetName(const L_String& name) { m_name = name; }

	std::vector<uint32_t>& Shore() { return m_shore; }
	const std::vector<uint32_t>& Shore() const { return m_shore; }
	std::vector<uint32_t>& Members() { return m_members; }
	const std::vector<uint32_t>& Members() const { return m_members; }
	std::vector<uint32_t>& Candidates() { return m_candidates; }
	std::vector<uint32_t>& Recheck() { return m_recheck; }

	// The values the world file carries for the lake besides id, name and level (its body
	// handle and animation pointers are never kept here).
	LakeRecord& Look() { return m_look; }
	const LakeRecord& Look() const { return m_look; }

	// Ripples, viscosity and the surface colour: each setter hands the value to the body, when
	// there is one, and keeps what the body stored after its clamps.
	const LakeRippleSettings& GetRipples() const { return m_ripples; }
	void SetRipplesEnabled(uint8_t enabled);
	void SetRandomRipples(uint8_t random);
	void SetDampening(float value);
	void SetUpdateInterval(uint32_t milliseconds);
	void SetMinAmplitude(float value);
	void SetMaxAmplitude(float value);
	void SetFrequency(float value);
	void SetRandomRippleInterval(uint32_t milliseconds);
	void SetViscosity(float value);
	void SetDirectionDegrees(float degrees) { m_look.Direction = std::clamp(degrees, 0.0f, 360.0f); }
	void SetReflectivity(float value) { m_look.Reflectivity = std::clamp(value, 0.0f, 1.0f); }
	// Every body vertex takes its red, green and blue; its alpha stays.
	void SetSurfaceColor(L_Color colour);
	// The surface's texture layers 0 and 2 get 8 x factor cells a side; 1 to 10.
	uint32_t GetTextureGridFactorU() const { return std::clamp<uint32_t>(m_look.LakeValue116, 1, 10); }
	uint32_t GetTextureGridFactorV() const { return std::clamp<uint32_t>(m_look.LakeValue120, 1, 10); }

	void AddTableEntry() { m_tableEntries.emplace_back(); }
	uint32_t GetTableEntryCount() const { return uint32_t(m_tableEntries.size()); }
	LakeTableEntry& GetTableEntry(uint32_t n) { return m_tableEntries[n]; }
	const LakeTableEntry& GetTableEntry(uint32_t n) const { return m_tableEntries[n]; }
	// The settings and waves of a body, as a loaded world stored them.
	void TakeBodySettings(L_LakeHandleNode* body);

	// The engine body; the lake owns it.
	L_LakeHandleNode* GetSurface() const { return m_surface; }
	void SetSurface(L_LakeHandleNode* surface);
	void DeleteSurface();
	const uint32_t* GetSurfaceRect() const { return m_rect; }

	// Level less the lowest member height; 0 without shore.
	float GetMaxDepth(const LakeGrid& grid) const;
	// The middle of the surface rectangle at the water level.
	L_Vector GetCentre(const L_Terrain& terrain) const;
	// The rectangle of the members, widened by one within the grid; without shore or members
	// the surface goes. A new rectangle, or a lake still without a body, builds the body again;
	// otherwise only its wet flags are refreshed. False when a body was wanted and the engine
	// could not make it.
	bool RefreshSurface(const L_Terrain& terrain);
	// The body over the stored rectangle: its sides grown to multiples of 4 cells (moved left or
	// down at the terrain's far edges), a 0.5 grid at the water level, the ripple settings and
	// waves. False when the engine refused it (its pool of bodies is smaller than ours); the
	// lake then has no surface.
	bool BuildSurface(const L_Terrain& terrain);
	// Each body vertex is wet where the nearest terrain vertex is this lake's member, or its
	// shore with a member of it one step right, down or diagonally; wet vertices beside a dry
	// one are its edge.
	void UpdateSurfaceFlags(const L_Terrain& terrain);
	// The body's alpha from the terrain's water translucency, averaged between vertices.
	void UpdateTranslucency(const L_Terrain& terrain);
	// Tints the members' diffuse colours from the bottom start to end colour by depth.
	void ColorBottom(const LakeGrid& grid) const;
	L_Color GetBottomStartColor() const { return m_bottomStart; }
	L_Color GetBottomEndColor() const { return m_bottomEnd; }
	float GetBottomStartDepth() const { return m_bottomStartDepth; }
	float GetBottomEndDepth() const { return m_bottomEndDepth; }
	void SetBottomColors(L_Color start, L_Color end, float startDepth, float endDepth);
	// The depth fog's colours and ranges: kept, copied and edited, drawn by nothing yet.
	struct DepthFog
	{
		L_Color start{0xFFFFFFFFu}, end{0xFFFFFFFFu};
		float startDepth = 0.0f, endDepth = 4.0f;
	};
	const DepthFog& GetFog() const { return m_fog; }
	void SetFog(const DepthFog& fog) { m_fog = fog; }
	// The bottom's and the fog's colours and depths are what the world's eight lake values
	// carry, in this order: bottom start and end colour, bottom start and end depth, fog start
	// and end colour, fog start and end depth (a depth as the bits of its float).
	void ReadLakeValues(const uint32_t (&values)[LakeRecord::SettingCount]);
	void WriteLakeValues(uint32_t (&values)[LakeRecord::SettingCount]) const;

	// The surface animation (a row of "TextureAnimations") and the bump-map animation (a row of
	// "UVAs"), -1 for none. Each releases what it held, starts the new one at time 0 and, with a
	// body, puts its texture into the body's layer. The bump texture is made from the UV
	// animation's texture when the lake has a body (a body built later makes it then).
	int32_t GetSurfaceTextureAnimation() const { return m_look.SurfaceTextureAnimation; }
	int32_t GetBumpMapAnimation() const { return m_look.BumpMapAnimation; }
	void SetSurfaceTextureAnimation(int32_t index);
	// The surface animation's index named an animation that loaded and runs.
	bool HasSurfaceAnimation() const { return m_textureAnimation != nullptr; }
	void SetBumpMapAnimation(int32_t index);
	// The animation caches' uses let go, as the view's end frees the caches; the indices stay,
	// so a save still names the animations.
	void ReleaseAnimations()
	{
		ReleaseSurfaceAnimation();
		ReleaseBumpAnimation();
	}
	// A bump-map animation from a definition outside the cache (its index stays as it is); the
	// caller keeps the definition alive while the lake uses it.
	void UseBumpAnimation(const L_UVAnimation& definition);
	// The source's first byte per 32-bit texel as a height: the slopes to the neighbours and a
	// luminance (127 on the flat, 63 elsewhere) as X8L8V8U8 texels. False, with no bump texture,
	// when the device has no such format, the source is not 32-bit or a texture cannot be made
	// or locked.
	bool BuildBumpTexture(HLTEXTURE source);
	HLTEXTURE GetBumpTexture() const { return m_bumpTexture; }
	// The look in force: 0 plain, 1 reflecting, 2 bumped reflections; -1 before the first. The
	// request falls back to what the device and the lake allow; nothing happens without a body
	// or when the level in force stays.
	void SetDetailLevel(int32_t level);
	int32_t GetDetailLevel() const { return m_detailLevel; }
	// One tick: the body's ripples and waves, the surface animation's frame and, at level 2, the
	// bump layer's coordinates from the UV animation.
	void Animate(uint32_t time);
	// Tests pin the device facts; null returns to the device's own.
	static void ForceDeviceFacts(const LakeDeviceFacts* facts);
	static LakeDeviceFacts CurrentDeviceFacts();
	// The manager hands every lake the water surface's textures.
	static void SetWaterTextures(const LakeWaterTextures& textures);
	static const LakeWaterTextures& GetWaterTextures();

	// Membership steps of the water fill.
	void CreateFromFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo);
	void ExtendByFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo);
	// Turns dry corners diagonal to members, between two shore corners, into shore; returns
	// the lowest shore height met, at most lowest.
	float CloseShoreDiagonals(const LakeGrid& grid, float lowest, LakeVertexRecord& undo);
	float CloseShoreCell(const LakeGrid& grid, uint32_t member, int32_t dc, int32_t dr, float lowest, LakeVertexRecord& undo);
	// Deepens members under the brush by weight x rate, no deeper than the level + 0.5 less
	// maxDepth.
	void CarveBed(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, float rate, float maxDepth, LakeVertexRecord& undo);
	// Takes the other lake's vertices; the level becomes the lower one. The caller releases
	// the other lake.
	void Absorb(const LakeGrid& grid, CLake& other, LakeVertexRecord& undo);
	// Every member above the level is lowered to it.
	void LowerMembers(const LakeGrid& grid, LakeVertexRecord* undo);

private:
	std::vector<uint32_t> m_shore, m_members, m_candidates, m_recheck;
	uint32_t m_id = 0;
	float m_level = 0.0f;
	L_String m_name;
	LakeRecord m_look;
	L_Color m_bottomStart{0xFFFFFFFFu};
	L_Color m_bottomEnd{0xFF26805Fu};
	float m_bottomStartDepth = 0.0f;
	float m_bottomEndDepth = 4.0f;
	DepthFog m_fog;
	LakeRippleSettings m_ripples;
	std::vector<LakeTableEntry> m_tableEntries;
	L_LakeHandleNode* m_surface = nullptr;
	uint32_t m_rect[4] = {};
	L_PointerListNode* m_textureAnimationNode = nullptr;
	std::unique_ptr<L_TextureAnimationInstance> m_textureAnimation;
	L_PointerListNode* m_uvAnimationNode = nullptr;
	std::unique_ptr<L_UVAnimationInstance> m_uvAnimation;
	HLTEXTURE m_bumpTexture = nullptr;
	int32_t m_detailLevel = -1;

	void ReleaseSurfaceAnimation();
	void ReleaseBumpAnimation();
	void ReleaseBumpTexture();
	// With a body: the bump texture from the UV animation into the bump layer, or the level
	// in force applied again without one.
	void AttachBumpAnimation();
	// The body's layer n: texture coordinates from the UV animation's rectangle.
	void WriteBumpCoordinates(L_Lake& body, uint32_t layer) const;
	static void WriteBumpCoordinates(L_Lake& body, uint32_t layer, const L_UVAnimationInstance& animation);
	void WriteSurfaceCoordinates(L_Lake& body) const;
	// The material's stages for the level, the layer textures with them.
	void SetLook(L_Lake& body, int32_t level) const;
};
