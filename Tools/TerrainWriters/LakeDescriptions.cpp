/*
 * Fills lake descriptions step by step and marks dry vertices on a lake already built.
 * DescribeLakeRectangle comes first, because it clears the description; layers, waves and effects
 * are then added in separate calls. MarkDryIsland works on the lake made from the description, not
 * on the description itself.
 */
#include "LakeDescriptions.h"

#include "L_Lake.h"
#include "L_LakeDesc.h"

void DescribeLakeRectangle(L_LakeDesc& desc, const LakeRectangle& rectangle, uint32_t patchCells, uint32_t blockCells)
{
	desc.Clear();
	desc.SetSpacing(rectangle.spacing);
	// Extents are lengths, not cell counts: 12 cells at a spacing of 2 give 24.
	desc.SetExtents(rectangle.spacing * float(rectangle.cellsX), rectangle.spacing * float(rectangle.cellsY));
	desc.SetOrigin(rectangle.originX, rectangle.originY);
	desc.SetWaterHeight(rectangle.waterHeight);
	desc.SetPatchSize(patchCells, patchCells);
	desc.SetBlockSize(blockCells, blockCells);
}

void DescribeEditorLayers(L_LakeDesc& desc, uint32_t tileCells)
{
	const uint32_t kinds[] = {2, 3, 2, 2};
	desc.SetLayerCount(4);
	for (uint32_t n = 0; n < 4; ++n)
	{
		desc.SetLayerKind(n, kinds[n]);
		desc.SetLayerTileSize(n, tileCells, tileCells);
		desc.SetLayerUniform(n, n == 1 ? 1 : 0);
	}
}

void DescribeEveryLayerKind(L_LakeDesc& desc, uint32_t tileCells)
{
	desc.SetLayerCount(4);
	for (uint32_t n = 0; n < 4; ++n)
	{
		// Kinds count from 1 and layers from 0, so layer 0 gets kind 1 and layer 3 kind 4.
		desc.SetLayerKind(n, n + 1);
		desc.SetLayerTileSize(n, tileCells, tileCells);
		desc.SetLayerFlag(n, uint8_t(n));
	}
}

void DescribeWavesAndEffects(L_LakeDesc& desc)
{
	desc.SetWaveCount(2);
	desc.SetWaveAmplitude(0, 0.2f);
	desc.SetWavelength(0, 4.0f);
	desc.SetWaveSpeed(0, 1.5f);
	desc.SetWaveDirection(0, L_Vector(1.0f, 1.0f, 0.0f));
	desc.SetWaveAffectedByWind(0, 1);
	desc.SetWaveAmplitude(1, 0.1f);
	desc.SetWavelength(1, 7.0f);
	desc.SetWaveSpeed(1, 0.5f);
	desc.SetWaveDirection(1, L_Vector(0.0f, -1.0f, 0.0f));
	desc.SetWaveAffectedByDepth(1, 1);
	desc.SetViscosity(0.25f);
	desc.SetEffectCount(1);
	desc.SetEffectResource(0, 7);
	desc.SetEffectDensity(0, 0.4f);
	desc.SetEffectFrequency(0, 0.6f);
	desc.SetEffectRangeMinimum(0, 1.0f);
	desc.SetEffectRangeMaximum(0, 20.0f);
	desc.SetEffectMinNormalAngle(0, 10.0f);
	desc.SetEffectMaxNormalAngle(0, 45.0f);
	desc.SetEffectTiedToWavePeak(0, 0, 1);
	desc.SetEffectTiedToLightDirection(0, 2, 25.0f, 1);
}

void MarkDryIsland(L_Lake& lake, uint32_t col0, uint32_t row0, uint32_t col1, uint32_t row1)
{
	// An island reaching past the lake is cut off at its last row and column. The dry bit is added
	// to the flags a vertex already has, and one refresh follows after all are set.
	for (uint32_t row = row0; row < row1 && row < lake.GetVertexRows(); ++row)
		for (uint32_t col = col0; col < col1 && col < lake.GetVertexColumns(); ++col)
			lake.SetVertexFlags(col, row, lake.GetVertexFlags(col, row) | LakeVertexDry);
	lake.Refresh();
}
