// The description a lake is built from: grid, block and patch sizes, texture layers, waves and
// water effects. The lake tool fills one and hands it to L_LakeManager::CreateLake; the lake
// copies what it needs, so the caller may free the description afterwards. Setters clamp as
// the lake expects; an index at or past its array's count is ignored (getters answer 0).
#pragma once

#include "L_Vector.h"

#include <cstdint>

// Patch and block sizes of 0xFFFFFFFF are unset.
constexpr uint32_t LakeSizeUnset = 0xFFFFFFFF;

struct L_LakeLayerDesc
{
	uint32_t kind; // values per layer vertex, 1 to 4
	uint32_t tileColumns; // in cells
	uint32_t tileRows;
	uint8_t uniform; // every tile shows the same texture
	uint8_t flag; // kept and saved
};

struct L_LakeWaveDesc
{
	float amplitude; // 0 to 10
	uint8_t affectedByWind;
	uint8_t affectedByDepth;
	float wavelength; // 0 and up
	float speed; // 0.01 to 10
	float directionX, directionY;
};

struct L_LakeEffectDesc
{
	int32_t resource;
	float density; // 0 to 1
	float frequency; // 0 to 1
	float rangeMinimum, rangeMaximum;
	float minNormalAngle, maxNormalAngle; // degrees, 0 to 90
	int32_t waveIndex;
	uint8_t tiedToWavePeak, tiedToWaveTrough, orientToWaveDirection, tiedToLightDirection;
	int32_t lightIndex;
	float coneAngle;
};

class L_LakeDesc
{
public:
	L_LakeDesc();
	~L_LakeDesc();
	L_LakeDesc(const L_LakeDesc&) = delete;
	L_LakeDesc& operator=(const L_LakeDesc&) = delete;
	void Clear(); // sizes zero, blocks 32 x 32, patches unset, no layers, waves or effects

	// Grid.
	void SetSpacing(float value) { spacing = value; }
	void SetExtents(float x, float y)
	{
		extentX = x;
		extentY = y;
	}
	void SetOrigin(float x, float y)
	{
		originX = x;
		originY = y;
	}
	void SetWaterHeight(float value) { waterHeight = value; }
	void SetScale(float value) { scale = value; }
	// Each value: 0 becomes 1, else at most the cells of its axis. Needs spacing and extents.
	void SetPatchSize(uint32_t columns, uint32_t rows);
	// As SetPatchSize; then, with a patch size set, each at least twice the patch value of its
	// axis, rounded up to a power of two, and both the larger of the two. Call it after
	// SetPatchSize.
	void SetBlockSize(uint32_t columns, uint32_t rows);
	float GetSpacing() const { return spacing; }
	float GetExtentX() const { return extentX; }
	float GetExtentY() const { return extentY; }
	float GetOriginX() const { return originX; }
	float GetOriginY() const { return originY; }
	float GetWaterHeight() const { return waterHeight; }
	float GetScale() const { return scale; }
	uint32_t GetBlockColumns() const { return blockColumns; }
	uint32_t GetBlockRows() const { return blockRows; }
	uint32_t GetPatchColumns() const { return patchColumns; }
	uint32_t GetPatchRows() const { return patchRows; }

	// Layers; tile columns and rows are written into the entry directly.
	void SetLayerCount(uint32_t count); // count zeroed entries
	void SetLayerKind(uint32_t index, uint32_t kind);
	void SetLayerUniform(uint32_t index, uint8_t uniform);
	void SetLayerTileSize(uint32_t index, uint32_t columns, uint32_t rows);
	void SetLayerFlag(uint32_t index, uint8_t flag);
	uint32_t GetLayerCount() const { return layerCount; }
	L_LakeLayerDesc* GetLayer(uint32_t index) { return index < layerCount ? &layers[index] : nullptr; }
	const L_LakeLayerDesc* GetLayer(uint32_t index) const { return index < layerCount ? &layers[index] : nullptr; }
	uint32_t GetLayerKind(uint32_t index) const;
	uint32_t GetLayerTileColumns(uint32_t index) const;
	uint32_t GetLayerTileRows(uint32_t index) const;
	uint8_t GetLayerUniform(uint32_t index) const;
	uint8_t GetLayerFlag(uint32_t index) const;

	// Waves.
	void SetWaveCount(uint32_t count);
	void SetWaveAmplitude(uint32_t index, float value); // 0 to 10
	void SetWavelength(uint32_t index, float value); // 0 to 3.4028235e38
	void SetWaveSpeed(uint32_t index, float value); // 0.01 to 10
	void SetWaveDirection(uint32_t index, const L_Vector& direction); // normalised, x and y kept
	void SetWaveAffectedByWind(uint32_t index, uint8_t value);
	void SetWaveAffectedByDepth(uint32_t index, uint8_t value);
	uint32_t GetWaveCount() const { return waveCount; }
	L_LakeWaveDesc* GetWave(uint32_t index) { return index < waveCount ? &waves[index] : nullptr; }
	const L_LakeWaveDesc* GetWave(uint32_t index) const { return index < waveCount ? &waves[index] : nullptr; }
	float GetWaveAmplitude(uint32_t index) const;
	float GetWavelength(uint32_t index) const;
	float GetWaveSpeed(uint32_t index) const;
	float GetWaveDirectionX(uint32_t index) const;
	float GetWaveDirectionY(uint32_t index) const;
	uint8_t GetWaveAffectedByWind(uint32_t index) const;
	uint8_t GetWaveAffectedByDepth(uint32_t index) const;

	void SetViscosity(float value); // 0 to 1
	float GetViscosity() const { return viscosity; }

	// Water effects.
	void SetEffectCount(uint32_t count);
	void SetEffectResource(uint32_t index, int32_t resource);
	void SetEffectDensity(uint32_t index, float value); // 0 to 1
	void SetEffectFrequency(uint32_t index, float value); // 0 to 1
	void SetEffectRangeMinimum(uint32_t index, float value); // stored unchanged
	void SetEffectRangeMaximum(uint32_t index, float value);
	void SetEffectMinNormalAngle(uint32_t index, float value); // 0 to 90
	void SetEffectMaxNormalAngle(uint32_t index, float value);
	// Peak and trough exclude each other: setting one clears the other.
	void SetEffectTiedToWavePeak(uint32_t index, int32_t waveIndex, uint8_t flag);
	void SetEffectTiedToWaveTrough(uint32_t index, int32_t waveIndex, uint8_t flag);
	void SetEffectOrientToWaveDirection(uint32_t index, int32_t waveIndex, uint8_t flag);
	void SetEffectTiedToLightDirection(uint32_t index, int32_t lightIndex, float coneAngle, uint8_t flag);
	uint32_t GetEffectCount() const { return effectCount; }
	L_LakeEffectDesc* GetEffect(uint32_t index) { return index < effectCount ? &effects[index] : nullptr; }
	const L_LakeEffectDesc* GetEffect(uint32_t index) const { return index < effectCount ? &effects[index] : nullptr; }
	int32_t GetEffectResource(uint32_t index) const;
	float GetEffectDensity(uint32_t index) const;
	float GetEffectFrequency(uint32_t index) const;
	float GetEffectRangeMinimum(uint32_t index) const;
	float GetEffectRangeMaximum(uint32_t index) const;
	float GetEffectMinNormalAngle(uint32_t index) const;
	float GetEffectMaxNormalAngle(uint32_t index) const;
	int32_t GetEffectWaveIndex(uint32_t index) const;
	uint8_t GetEffectTiedToWavePeak(uint32_t index) const;
	uint8_t GetEffectTiedToWaveTrough(uint32_t index) const;
	uint8_t GetEffectOrientToWaveDirection(uint32_t index) const;
	uint8_t GetEffectTiedToLightDirection(uint32_t index) const;
	int32_t GetEffectLightIndex(uint32_t index) const;
	float GetEffectConeAngle(uint32_t index) const;

private:
	uint32_t CellsAlong(float extent) const; // trunc(extent / spacing), 0 without a spacing

	float spacing = 0.0f;
	float extentX = 0.0f, extentY = 0.0f;
	float originX = 0.0f, originY = 0.0f;
	float waterHeight = 0.0f;
	float scale = 1.0f;
	uint32_t blockColumns = 32, blockRows = 32;
	uint32_t patchColumns = LakeSizeUnset, patchRows = LakeSizeUnset;
	uint32_t layerCount = 0;
	L_LakeLayerDesc* layers = nullptr;
	uint32_t waveCount = 0;
	L_LakeWaveDesc* waves = nullptr;
	float viscosity = 0.0f;
	uint32_t effectCount = 0;
	L_LakeEffectDesc* effects = nullptr;
};

// v clamped to [low, high]; a NaN becomes low.
inline float ClampLakeValue(float v, float low, float high)
{
	return !(v >= low) ? low : (v > high ? high : v);
}
