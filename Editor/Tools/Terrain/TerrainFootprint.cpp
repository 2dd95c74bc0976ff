#include "TerrainFootprint.h"

#include "CWedDoc.h"
#include "L_Terrain.h"
#include "L_TerrainVertex.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The centre coordinate in grid units: snapped to the nearest tile corner, or rounded to the
// nearest vertex. The picked point is never negative, so the conversion's truncation rounds.
int32_t CentreOf(float grid, uint32_t tileSize)
{
	if (tileSize == 0)
		return int32_t(std::floor(grid + 0.5f));
	const float tile = float(tileSize);
	const float rest = std::fmod(grid, tile);
	return int32_t(rest < tile * 0.5f ? grid - rest : grid - rest + tile);
}

// One axis of the brush's rectangle cut to the grid: the first vertex, the offset into the
// brush and the count left; a count of 0 or less leaves nothing.
struct Span
{
	int32_t first = 0;
	int32_t offset = 0;
	int32_t count = 0;
};

Span CutSpan(int32_t centre, int32_t size, int32_t limit)
{
	Span span{centre - size / 2, 0, size};
	if (span.first < 0)
	{
		span.offset = -span.first;
		span.count = span.first + size;
		span.first = 0;
	}
	else if (span.first + size > limit)
		span.count = limit - span.first;
	return span;
}
} // namespace

void BuildBrushFootprint(const FootprintGrid& grid, const FootprintBrush& brush, float x, float y, uint32_t tileSize,
	CBrushFootprint& footprint)
{
	footprint.Clear();
	if (brush.weights == nullptr || grid.verticesPerRow == 0 || grid.vertexRows == 0)
		return;
	const int32_t width = int32_t(std::min(brush.width, grid.verticesPerRow));
	const int32_t height = int32_t(std::min(brush.height, grid.vertexRows));
	const int32_t cx = CentreOf(x * grid.inverseSpacing, tileSize);
	const int32_t cy = CentreOf(y * grid.inverseSpacing, tileSize);
	const Span columns = CutSpan(cx, width, int32_t(grid.verticesPerRow));
	const Span rows = CutSpan(cy, height, int32_t(grid.vertexRows));
	if (columns.count <= 0 || rows.count <= 0)
		return;

	// For each column of the rectangle, the record it got in the newest row and in the first
	// row that had any; 0 stands for none, record 0 being an edge as the first of its row.
	std::vector<uint32_t> lastOfColumn(size_t(columns.count), 0);
	std::vector<uint32_t> topOfColumn;
	for (int32_t r = 0; r < rows.count; ++r)
	{
		const uint32_t rowStart = footprint.GetCount();
		const size_t brushRow = size_t(r + rows.offset) * brush.width;
		for (int32_t c = 0; c < columns.count; ++c)
		{
			const float weight = brush.weights[brushRow + size_t(c + columns.offset)];
			if (!(weight > 0.0f))
				continue;
			const int32_t column = columns.first + c, row = rows.first + r;
			const FootprintVertex record{weight, row * int32_t(grid.verticesPerRow) + column, column, row,
				uint8_t(footprint.GetCount() == rowStart ? 1 : 0)};
			if (!footprint.Append(record))
				return;
			lastOfColumn[size_t(c)] = footprint.GetCount() - 1;
		}
		if (footprint.GetCount() == rowStart)
			continue;
		footprint[footprint.GetCount() - 1].edge = 1;
		if (topOfColumn.empty())
			topOfColumn = lastOfColumn;
	}
	for (size_t c = 0; c < lastOfColumn.size() && !topOfColumn.empty(); ++c)
	{
		if (lastOfColumn[c] != 0)
			footprint[lastOfColumn[c]].edge = 1;
		if (topOfColumn[c] != 0)
			footprint[topOfColumn[c]].edge = 1;
	}
}

void UpdateBrushFootprint(CWedDoc& document, const L_Vector& at)
{
	L_Terrain* terrain = document.GetWorld().GetTerrain();
	if (!document.IsWorldLoaded() || terrain == nullptr || !terrain->IsCreated())
		return;
	CEditBrush& brush = document.GetBrush();
	// Weights computed for another size would be read past their end.
	if (!brush.HasWeights() || brush.GetWeightWidth() != brush.width || brush.GetWeightHeight() != brush.height)
		brush.ComputeWeights();
	const bool snap = document.GetToolMode() == int32_t(ModeTerrain) && document.GetTerrainSubTool() == SubToolPaintTextures &&
		terrain->GetLayerCount() > 0;
	const FootprintGrid grid{terrain->GetWidth(), terrain->GetHeightInVertices(), terrain->GetInverseSpacing()};
	const FootprintBrush shape{brush.width, brush.height, brush.GetWeightData()};
	CBrushFootprint& footprint = document.GetFootprint();
	BuildBrushFootprint(grid, shape, at.x, at.y, snap ? terrain->GetTextureLayerWidth(0) : 0, footprint);

	std::vector<uint32_t>& lakes = document.GetTouchedLakes();
	lakes.clear();
	CTerrainEditContext& context = document.GetEditContext();
	context.ClearDirtyPatches();
	for (uint32_t index = 0; index < footprint.GetCount(); ++index)
	{
		const FootprintVertex& record = footprint[index];
		const uint32_t water = terrain->GetVertexWaterWord(uint32_t(record.column), uint32_t(record.row));
		if ((water & (TerrainWaterShore | TerrainWaterUnder)) != 0)
		{
			const uint32_t lake = water >> TerrainWaterLakeShift;
			if (std::find(lakes.begin(), lakes.end(), lake) == lakes.end())
				lakes.push_back(lake);
		}
		context.MarkPatchesDirty(uint32_t(record.column), uint32_t(record.row));
	}
}

void SelectFootprintVertices(CWedDoc& document, bool deselect)
{
	CBrushFootprint& footprint = document.GetFootprint();
	CVertexSelection& selection = document.GetVertexSelection();
	for (uint32_t index = 0; index < footprint.GetCount(); ++index)
	{
		FootprintVertex& record = footprint[index];
		record.weight = 1.0f;
		if (deselect)
			selection.Deselect(record.vertex);
		else
			selection.Select(record);
	}
}
