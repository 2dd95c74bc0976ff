// A textured, alpha-blended rectangle laid onto the terrain (scorch marks, paths, the spot
// shadows and bibs under buildings): its appearance, its time line (fade in, resize, fade out,
// expiry) and the window of terrain cells its mesh covers. Decals live in the array of a decal
// pool, which hands them out, updates them and takes expired ones back.
#pragma once

#include "L_DecalFields.h"

class L_DecalBatch;
class L_File;
class L_Material;

class L_Decal : public L_DecalFields
{
public:
	static constexpr uint32_t FileVersion = 3; // Save's; Load reads 1 to 3
	static constexpr uint32_t FileBytes = 284; // of version 3
	// Where the window's cell arithmetic is held, far past any terrain (4096 cells a side).
	static constexpr int32_t CellLimit = 1 << 24;

	// Life cycle. Reset gives back the library material and every owned stage texture and
	// restores every field; construction starts from the same values.
	L_Decal() = default;
	virtual ~L_Decal();
	L_Decal(const L_Decal&) = delete;
	L_Decal& operator=(const L_Decal&) = delete;
	virtual void Reset();

	// File form. Load resets first and leaves the decal reset when it fails (GetLoadError says
	// why). Materials, textures, generators, callbacks and the terrain are not stored.
	virtual bool Save(L_File& file);
	virtual bool Load(L_File& file);
	static const char* GetLoadError();

	// Time line, change detection, lake hiding and the cell window; now in milliseconds.
	virtual void Update(uint32_t now);

	// Builds the mesh over the part of the cell window inside the terrain's visible cells and
	// hands it to the batch; a window larger than the batch's empty buffers goes in bands of
	// whole rows. A decal whose room cannot be had is skipped this frame.
	void Draw(L_DecalBatch& batch);

	virtual void SetScale(float x, float y);
	virtual void SetPosition(const L_Vector& value);

	// Appearance.
	void SetMaterial(HLMATERIAL material); // not owned; gives back the library material
	void SetTexture(uint32_t materialIndex); // a use of a library material
	void SetStageTexture(HLTEXTURE texture, uint32_t stage); // not owned
	void SetStageTextureById(uint32_t textureIndex, uint32_t stage); // a use, owned
	void SetTexCoordGenerator(L_DecalTexCoordGenerator generator, uint32_t stage, uintptr_t userValue);

	// Settings with a random part from the effects' generator: clamped to 0..1 (alpha), at
	// least 0 (sizes and times).
	void SetAlpha(float value, float variation);
	void SetStartWidth(float value, float variation);
	void SetStartHeight(float value, float variation);
	void SetEndWidth(float value, float variation);
	void SetEndHeight(float value, float variation);
	void SetIntParameterA(uint32_t variation, int32_t value); // fade-in delay
	void SetIntParameterB(uint32_t variation, int32_t value); // fade-in time
	void SetIntParameterC(uint32_t variation, int32_t value); // resize delay
	void SetIntParameterD(uint32_t variation, int32_t value); // resize time

	// The lake test and water depth every decal consults (the last pool created sets them;
	// without them nothing lies over a lake).
	using LakeTest = bool (*)(float x, float y);
	using DepthFunction = float (*)(float x, float y);
	static void SetWaterCallbacks(LakeTest lakeTest, DepthFunction depth);
	static bool IsOverLake(float x, float y);
	static float GetWaterDepth(float x, float y);

	// The half extents of the window for a size: the rectangle's at angle 0 or a whole turn,
	// else the square enclosing it at any angle.
	void GetHalfExtents(float width, float height, float& halfX, float& halfY) const;

private:
	void ReleaseResources();
	bool ComputeDrawnWindow();
	void WriteBand(L_DecalBatch& batch, const L_Material* material, int32_t firstBandRow, int32_t bandRows);
	void AdvanceTimeLine(uint32_t elapsed);
	void DetectChanges();
	void ComputeCellWindow();
	void ComputeBounds(float halfX, float halfY);
	template <typename Io>
	bool Transfer(Io& io, uint32_t version);
};

// The decal's own generator: the image centred on the decal, one repeat over its width and
// height, turned by its angle without shearing; clipping at the map's edges never moves it.
void DecalTexCoordGenerator(L_Decal* decal, float column, float row, uint32_t stage, const L_VertexFormat& format,
	void* vertex, uintptr_t userValue);
// The terrain's own coordinates of the cloud layer (texture layer 1, coordinate set stage).
void CloudTexCoordGenerator(L_Decal* decal, float column, float row, uint32_t stage, const L_VertexFormat& format,
	void* vertex, uintptr_t userValue);
// Keeps the decal's stage-1 pan with the pan of the terrain's first material, so that its
// clouds move with the terrain's.
void CloudPanCallback(L_Decal* decal, uintptr_t userValue);
