// A lake: a flat sheet of water over part of the terrain, a regular grid of water vertices
// with its own spacing, origin and water height. Each vertex says whether it is wet and
// carries a colour and a small height offset; the grid is drawn in patches of P x P cells
// with tiled texture layers, culled through a two-level quadtree of bounding spheres. Lakes
// live in L_LakeManager's pool and are built from an L_LakeDesc.
#pragma once

#include "L_LakeEffect.h"
#include "L_LakeLayer.h"
#include "L_LakeQuadtree.h"
#include "L_LakeRipples.h"
#include "L_LakeVertex.h"
#include "L_LakeWave.h"
#include "L_Plane.h"
#include "L_PointerList.h"
#include "L_ResourcePool.h"
#include "L_VertexFormat.h"

#include <cstdint>
#include <vector>

class L_File;
class L_LakeDesc;

// One draw call of a buffer fill: a run of patches with equal textures.
struct L_LakeBatch
{
	uint32_t firstIndex = 0;
	uint32_t primitiveCount = 0;
	HLTEXTURE* textures = nullptr; // one per layer
};

class L_Lake
{
public:
	static constexpr uint32_t MaxCellsPerAxis = 4096; // larger grids are refused
	static constexpr uint32_t MaxLayers = 16; // one material sampler each
	static constexpr uint32_t BatchCount = 100; // draw calls per buffer fill
	static constexpr uint32_t MaxPatchCells = 255; // keeps a patch's vertices within 16-bit indices
	static constexpr uint32_t VerticesPerFill = 1200;
	static constexpr uint32_t BodyVersion = 101; // written; 100 and 101 are read

	// Life.
	L_Lake();
	~L_Lake();
	L_Lake(const L_Lake&) = delete;
	L_Lake& operator=(const L_Lake&) = delete;
	bool Create(const L_LakeDesc& desc); // false leaves what was built until the next Kill
	void Kill();

	// File form: the lake body inside the world file. Save clears the material's layer
	// textures first (drawing puts them back). Load fails on a damaged or inconsistent body
	// and then leaves the lake killed; the loaded waves start at phase 0 and the effects at
	// light index 0, which the record does not hold.
	bool Save(L_File& file);
	bool Load(L_File& file);

	// Animation: ripples, then waves, on the visible patches; time in milliseconds.
	void Animate(uint32_t time);
	// Pushes the water down in a disc of the radius around (x, y), deepest (strength) at the
	// centre. The two outermost bands of vertices are never touched; a radius of 0 or less
	// does nothing.
	void DisturbWater(float x, float y, float radius, float strength);
	// The ripple height and velocity at the vertex under (x, y), clamped into the lake.
	float GetRippleHeightAt(float x, float y) const;
	float GetRippleVelocityAt(float x, float y) const;
	L_LakeRipples& GetRipples() { return ripples; }
	const L_LakeRipples& GetRipples() const { return ripples; }
	void SetRippleDampening(float value) { ripples.SetDampening(value); }
	void SetRippleMinAmplitude(float value) { ripples.SetMinAmplitude(value); }
	void SetRippleMaxAmplitude(float value) { ripples.SetMaxAmplitude(value); }
	void SetRippleFrequency(float value) { ripples.SetFrequency(value); }
	uint32_t GetAnimationTime() const { return animationTime; }

	// Vertices; col and row are vertex indices the caller keeps inside the grid.
	L_LakeVertex& GetVertex(uint32_t n) { return vertices[n]; }
	uint32_t GetVertexColor(uint32_t col, uint32_t row) const { return vertices[col + row * vertexColumns].color; }
	void SetVertexColor(uint32_t col, uint32_t row, uint32_t color) { vertices[col + row * vertexColumns].color = color; }
	uint32_t GetVertexFlags(uint32_t col, uint32_t row) const { return vertices[col + row * vertexColumns].flags; }
	void SetVertexFlags(uint32_t col, uint32_t row, uint32_t flags) { vertices[col + row * vertexColumns].flags = flags; }
	L_Vector GetVertexPosition(uint32_t col, uint32_t row) const; // at the water height, offset left out
	uint32_t GetVertexFlagsAt(float x, float y) const; // a point inside the lake rectangle
	float GetWaterHeight() const { return waterHeight; }

	// Layers (n the layer index).
	void SetLayerKind(uint32_t n, uint32_t kind); // a kind outside 1 to 4 is ignored
	void SetLayerValue0(uint32_t col, uint32_t row, uint32_t n, float value);
	void SetLayerValue1(uint32_t col, uint32_t row, uint32_t n, float value);
	uint32_t GetLayerTileColumns(uint32_t n) const { return n < layerCount ? layers[n].tileColumns : 0; }
	uint32_t GetLayerTileRows(uint32_t n) const { return n < layerCount ? layers[n].tileRows : 0; }
	void SetLayerEnabled(uint32_t n, uint8_t enabled);
	void SetLayerTextureObject(uint32_t n, HLTEXTURE texture);
	void SwapLayers(uint32_t a, uint32_t b);
	uint32_t GetLayerCount() const { return layerCount; }
	uint32_t GetPerTileLayerCount() const { return perTileLayerCount; }
	const L_LakeLayer& GetLayer(uint32_t n) const { return layers[n]; }

	// Waves, for copying a lake back into the editor.
	uint32_t GetWaveCount() const { return waveCount; }
	L_Vector GetWaveDirection(uint32_t n) const { return waves[n].direction; }
	float GetWaveAmplitude(uint32_t n) const { return waves[n].amplitude; }
	float GetWavelength(uint32_t n) const { return waves[n].wavelength; }
	float GetWaveSpeed(uint32_t n) const { return waves[n].speed; }
	uint8_t GetWaveAffectedByWind(uint32_t n) const { return waves[n].affectedByWind; }
	uint8_t GetWaveAffectedByDepth(uint32_t n) const { return waves[n].affectedByDepth; }
	L_LakeWave& GetWave(uint32_t n) { return waves[n]; }

	// Water effects.
	uint32_t GetEffectCount() const { return effectCount; }
	L_LakeEffect& GetEffect(uint32_t n) { return effects[n]; }

	void SetViscosity(float value); // 0 to 1
	float GetViscosity() const { return viscosity; }

	// Surface: culling, normals, mesh and drawing.
	void Refresh(); // spheres and dry flags again, then ResetDrawList; after the vertex flags change
	void ResetDrawList(); // the visible patches for the current frustum, sorted by texture
	void ClearDrawState(); // empties the visible list and the batches
	bool RebuildSurfaceMesh();
	void Draw();
	void ComputeVertexNormals();
	void UpdateVisibleNormals();

	// Picking against the flat water (offsets left out); the plane is the water plane.
	bool IntersectSegment(const L_Vector& p0, const L_Vector& p1, L_Vector& hit, L_Plane& plane) const;
	bool IntersectRay(const L_Vector& origin, const L_Vector& direction, L_Vector& hit, L_Plane& plane) const;
	bool FindSurfacePoint(const L_Vector& centre, float radius, L_Vector& contact, L_Plane& plane) const;

	// Grid facts.
	bool IsCreated() const { return vertices != nullptr; }
	float GetSpacing() const { return spacing; }
	float GetExtentX() const { return extentX; }
	float GetExtentY() const { return extentY; }
	float GetOriginX() const { return originX; }
	float GetOriginY() const { return originY; }
	float GetScale() const { return scale; }
	uint32_t GetCellColumns() const { return cellsX; }
	uint32_t GetCellRows() const { return cellsY; }
	uint32_t GetVertexColumns() const { return vertexColumns; }
	uint32_t GetVertexRows() const { return vertexRows; }
	uint32_t GetBlockColumns() const { return blockColumns; }
	uint32_t GetBlockRows() const { return blockRows; }
	uint32_t GetPatchCells() const { return patchCells; }
	uint32_t GetVerticesPerPatch() const { return verticesPerPatch; }
	const L_LakeQuadtree& GetQuadtree() const { return quadtree; }
	L_LakeQuadtree& GetQuadtree() { return quadtree; }
	const L_PointerList& GetVisiblePatches() const { return visible; }
	HLMATERIAL GetMaterial() const { return material; }
	HLVERTEXBUFFER GetVertexBuffer() const { return vertexBuffer; }
	HLINDEXBUFFER GetIndexBuffer() const { return indexBuffer; }
	uint32_t GetFVF() const { return fvf; }
	uint32_t GetVertexCapacity() const { return vertexCapacity; }
	uint32_t GetIndexCapacity() const { return indexCapacity; }
	uint32_t GetBatchesInUse() const { return batchesInUse; }
	const L_Plane& GetWaterPlane() const { return waterPlane; }

	// The patch size rule: the greatest common divisor of the per-tile layers' tile columns;
	// without per-tile layers the description's patch columns, or, when its patch size is unset,
	// the larger block side. Kept to at most MaxPatchCells by taking the largest divisor that
	// fits, so patches still lie inside one tile of every per-tile layer.
	static uint32_t ChoosePatchCells(const L_LakeDesc& desc);
	// P itself when it is at most MaxPatchCells, else its largest divisor that is.
	static uint32_t FitPatchCells(uint32_t P);
	// trunc(extent x inverse spacing) as a cell count; 0 when it is not a count the lake takes.
	static uint32_t CellCount(float extent, float inverseSpacing);
	// The block side the lake uses: a power-of-two multiple (at least 2) of P covering the
	// description's larger block side, so the leaves of a block's patch quadtree are exactly
	// P x P cells.
	static uint32_t ChooseBlockSide(uint32_t blockColumns, uint32_t blockRows, uint32_t P);

private:
	const L_LakeVertex& VertexAt(uint32_t col, uint32_t row) const { return vertices[col + row * vertexColumns]; }
	bool CellIsWet(uint32_t col, uint32_t row) const { return (VertexAt(col, row).flags & LakeVertexDry) == 0; }
	bool IntersectCell(uint32_t col, uint32_t row, const L_Vector& p0, const L_Vector& p1, bool reverse, L_Vector& hit) const;
	void CellCorners(uint32_t col, uint32_t row, L_Vector corners[4]) const;
	// One buffer fill from the visible list's node on; returns the node after the last patch
	// written. vertexData and indexData are the locked buffers.
	L_PointerListNode* FillBuffers(L_PointerListNode* node, uint8_t* vertexData, uint16_t* indexData);
	void WritePatchVertices(const L_LakePatch& patch, uint8_t* vertexData, uint32_t base) const;
	uint32_t WritePatchIndices(const L_LakePatch& patch, uint16_t* indexData, uint32_t base, bool first) const;
	// The vertex under a point taken relative to the origin and clamped into the lake.
	void RippleVertexAt(float x, float y, uint32_t& col, uint32_t& row) const;
	// Each vertex of the visible patches' (P + 1)^2 windows once: visit(row, first, end, own)
	// for runs of columns [first, end) of a vertex row, own when the run lies in the P x P
	// vertices from the patch's first cell. A vertex on a window's last row or column belongs
	// to the patch that starts there, and is visited with it when that patch is visible.
	template <typename Visit>
	void ForEachVisibleRun(Visit visit);
	template <typename TakesWaves>
	bool HeightsOfFour(uint32_t c, float y, TakesWaves takesWaves, const float* depths, float* offsets) const;
	// Load's steps after the version; false leaves the caller to kill the lake.
	bool LoadBody(L_File& file, uint32_t version);
	bool ReadGrid(L_File& file);
	bool ReadVertexBlock(L_File& file);
	bool ReadLayers(L_File& file);
	bool ReadSurfaceSizes(L_File& file);
	void AllocateDrawScratch();
	void AllocateBatches();

	L_PointerList visible;
	float spacing = 0.0f, inverseSpacing = 0.0f;
	float extentX = 0.0f, extentY = 0.0f;
	uint32_t cellsX = 0, cellsY = 0;
	uint32_t vertexColumns = 0, vertexRows = 0;
	uint32_t blockColumns = 0, blockRows = 0;
	float originX = 0.0f, originY = 0.0f;
	float waterHeight = 0.0f;
	float scale = 1.0f;
	uint32_t layerCount = 0;
	uint32_t perTileLayerCount = 0;
	L_LakeLayer* layers = nullptr;
	L_LakeQuadtree quadtree;
	uint32_t patchCells = 0, patchVertices = 0, verticesPerPatch = 0;
	uint32_t waveCount = 0;
	L_LakeWave* waves = nullptr;
	float viscosity = 0.0f;
	uint32_t animationTime = 0;
	// Per patch of the grid (P cells apart), the walk at which it was last visible, so that a
	// walk over the visible vertices knows which patch a shared vertex goes with.
	std::vector<uint32_t> patchWalks;
	uint32_t visibleWalk = 0;
	L_LakeRipples ripples;
	uint32_t effectCount = 0;
	L_LakeEffect* effects = nullptr;
	HLMATERIAL material = nullptr;
	HLVERTEXBUFFER vertexBuffer = nullptr;
	HLINDEXBUFFER indexBuffer = nullptr;
	uint32_t fvf = 0;
	L_VertexFormat* vertexFormat = nullptr;
	uint32_t vertexCapacity = 0, indexCapacity = 0;
	L_LakeBatch* batches = nullptr;
	uint32_t batchCount = 0, batchesInUse = 0;
	L_LakeVertex* vertices = nullptr;
	L_Plane waterPlane;
	uint32_t* tileOffsetColumns = nullptr; // per layer, while drawing
	uint32_t* tileOffsetRows = nullptr;
	int32_t* coordinateSets = nullptr; // per layer, its texture-coordinate set or -1
};
