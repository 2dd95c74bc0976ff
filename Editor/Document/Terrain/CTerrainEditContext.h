// The document's companion between the editing tools and the terrain of the world being
// edited. It owns the cloud layer, whose shadow map is the terrain's second texture layer and
// drifts with the world's wind, and the kept geometry of the 3D view's passability overlays.
// The document attaches it when it makes or opens a world and detaches it when it lets the
// world go; the terrain tools add the marking and rebuilding of what an edit touched.
#pragma once

#include "CPassabilityOverlay.h"
#include "CloudLayer.h"
#include "L_BitArray.h"
#include "L_PointerList.h"
#include "L_ResourcePool.h"
#include "L_Terrain.h"
#include "L_Timer.h"
#include "L_ValueList.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class CTerrainTileSet;
class ItemHost;
class L_TerrainPatch;
class World;

// What an edit left dirty, kept by an undo action so that its Undo rebuilds exactly what its
// Do touched. Only the lists are kept: the bits follow from them when they are put back. An
// edit of the whole grid keeps no lists, only their lengths.
struct CTerrainDirtySnapshot
{
	std::vector<uint32_t> patches; // indices in the terrain's quadtree
	std::vector<uint32_t> cells;
	std::vector<uint32_t> vertices;
	uint32_t patchWords = 0, vertexWords = 0; // the words of the bit arrays they came from
	bool wholeGrid = false; // every patch, cell and vertex, the lists left empty
	uint32_t gridPatches = 0, gridVertices = 0; // the grid's counts, for the whole grid

	uint32_t PatchCount() const { return wholeGrid ? gridPatches : uint32_t(patches.size()); }
	uint32_t CellCount() const { return wholeGrid ? gridVertices : uint32_t(cells.size()); }
	uint32_t VertexCount() const { return wholeGrid ? gridVertices : uint32_t(vertices.size()); }
};

class CTerrainEditContext
{
public:
	// The falloff the cloud layer is made with: nearly all of the source's brightness above
	// the coverage shades the ground.
	static constexpr float CloudFalloff = 0.99f;
	static constexpr uint32_t CloudLayerIndex = 1; // the terrain's texture layer of the clouds
	static constexpr uint32_t CloudCoordinateSet = 1;

	CTerrainEditContext();
	~CTerrainEditContext();
	CTerrainEditContext(const CTerrainEditContext&) = delete;
	CTerrainEditContext& operator=(const CTerrainEditContext&) = delete;

	// Binds a terrain (detaching first): the cloud layer is made and its map spread over the
	// terrain's texture layer 1, and material 0 draws the ground texture and then the clouds;
	// when its slot was set up otherwise, the terrain's render data is made again for it. A
	// terrain without a second layer and coordinate set keeps its material and shows no clouds.
	void Attach(L_Terrain* terrain);
	// Forgets the terrain; the cloud layer and the overlay give back their textures and buffers.
	void Detach();
	L_Terrain* GetTerrain() const { return m_terrain; }
	// Every vertex's water translucency back to 127, its lake and flags kept (a new world).
	void ResetWaterTranslucency();

	// The clouds once a frame: with Show Clouds on, the layer is advanced
	// to the timer's time at the world's humidity and the world's wind moves the clouds; with it
	// off, the layer stands at no coverage. force rewrites the map now.
	void UpdateClouds(ItemHost& document, bool force);
	void UpdateClouds(World& world, bool showClouds, uint32_t time, bool force);
	// The layer at the coverage Show Clouds gives, the wind not blowing: a picture drawn
	// between frames (the minimap, a save's boundary pictures) must not move the clouds,
	// whose place the world writes.
	void RefreshCloudCoverage(ItemHost& document, bool force);
	// Hides the cloud layer; returns whether it was visible.
	bool HideClouds();
	CloudLayer& GetCloudLayer() { return m_clouds; }
	// The shadow map: the terrain's layer 1 and the second stage of objects and decals that
	// show clouds. Null while nothing is attached or when the layer could not be made.
	HLTEXTURE GetCloudTexture() const { return m_cloudTexture; }

	CPassabilityOverlay& GetOverlay() { return m_overlay; }

	// What an edit touched. Marking a vertex dirties the cells whose planes it shapes and the
	// vertices whose normals it bends; marking patches dirties every patch that holds the
	// vertex, border vertices belonging to all their patches. Each entry is listed once, in
	// the order it was first marked; a mark outside the grid does nothing.
	void MarkVertexDirty(uint32_t column, uint32_t row);
	void MarkPatchesDirty(uint32_t column, uint32_t row);
	// MarkPatchesDirty and MarkVertexDirty of every listed vertex index, in order. A list of
	// every vertex of the grid (a whole-map edit) marks the whole grid at once, its lists in
	// ascending order: the same entries, and the rebuild does not depend on their order.
	void MarkVerticesDirty(std::span<const uint32_t> indices);
	// Every vertex, cell and patch of the grid, in place of what was marked: what an edit
	// that knows it reached the whole map marks, with no list of its vertices.
	void MarkWholeGridDirty();
	void ClearDirtyVertices();
	void ClearDirtyPatches();
	// The rebuild after an edit: the listed patches' bounds and the draw lists, the listed
	// cells' planes and vertices' normals (of the whole grid a row at a time, as a load builds
	// them; every patch holding a listed vertex then joins the listed patches, since its
	// stream carries that normal), and the listed patches' vertex buffers, every stream of them.
	void RebuildDirtyPatches();
	void RecomputeNormals();
	void RefillDirtyPatchBuffers();
	// A walk through many edits at once (the ticks of a stroke undone or redone as one entry):
	// while held, the refills only gather their patches, each once, and the last release
	// refills them, so a patch every tick touched is filled once, from the final heights (and
	// whole when any of the edits asked for the whole). The planes and normals are still
	// rebuilt at every edit: what follows the ground reads them between the edits.
	void HoldRefills();
	void ReleaseRefills();
	// The rebuild after an edit of heights alone: the bounds, planes and normals as above (the
	// whole grid in one sweep when all of it is dirty; an edit of every row's heights is made
	// in that sweep, or before the rebuild when less is dirty), then only the patches'
	// positions and normals are written again: a height changes nothing else of a vertex.
	void RebuildDirty(const L_Terrain::RowHeightEdit& edit = {});
	void SaveDirtySets(CTerrainDirtySnapshot& snapshot) const;
	void RestoreDirtySets(const CTerrainDirtySnapshot& snapshot);
	const L_PointerList& GetDirtyPatches() const { return m_dirtyPatches; }
	const L_ValueList<uint32_t>& GetDirtyCells() const;
	const L_ValueList<uint32_t>& GetDirtyVertices() const;
	// A new world's tiles: every tile corner takes the letter and every tile the primary type's
	// texture or one of its variants (drawn from the C library's generator, which nothing
	// seeds). Nothing happens when the set has no primary type of the letter.
	void RandomizeTileVariants(const CTerrainTileSet& tileSet, uint8_t letter);
	// Switched tilesets: every corner letter goes through the mapping (a letter it lacks becomes
	// 0), every tile takes the new set's texture for its key (-1 without one), and the terrain
	// takes the set's name and number.
	void RemapTileset(const CTerrainTileSet& tileSet, const std::vector<std::pair<uint8_t, uint8_t>>& mapping);

	// The tile corners texture painting has written during its stroke.
	L_BitArray& GetPaintedMarks() { return m_paintedMarks; }

private:
	void SpreadCloudTexture();
	void ConfigureTerrainMaterial();
	void SizeDirtySets();
	void MarkWholeGrid();
	bool IsWholeGridDirty() const;
	void MarkPatch(uint32_t patchColumn, uint32_t patchRow);
	static void MarkIndex(uint32_t index, L_BitArray& bits, L_ValueList<uint32_t>& list);

	L_PointerList m_dirtyPatches;
	L_BitArray m_dirtyPatchBits; // patch columns x patch rows
	L_BitArray m_paintedMarks; // one bit per vertex
	L_BitArray m_dirtyCellBits;
	mutable L_ValueList<uint32_t> m_dirtyCells;
	L_BitArray m_dirtyVertexBits;
	mutable L_ValueList<uint32_t> m_dirtyVertices;
	// Every cell and vertex is dirty: their bits are all set and their lists are written only
	// when asked for, since a whole-map edit would spend longer writing them than rebuilding.
	bool m_wholeGrid = false;
	void ListWholeGrid() const;
	// What a held patch is to be refilled with; a larger one covers a smaller.
	enum class HeldRefill : uint8_t
	{
		None,
		Shapes,
		Whole
	};
	void RefillDirty(HeldRefill refill);

	L_Terrain* m_terrain = nullptr;
	uint32_t m_refillHolds = 0;
	L_PointerList m_heldPatches;
	std::vector<HeldRefill> m_heldPatchRefills; // by index in the quadtree
	CloudLayer m_clouds;
	HLTEXTURE m_cloudTexture = nullptr;
	L_Timer m_cloudTimer;
	CPassabilityOverlay m_overlay;
};
