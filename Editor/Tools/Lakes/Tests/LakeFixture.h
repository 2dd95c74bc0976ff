// What the lake tool's tests share: a New world in the program's document with hollows cut
// into flat ground, and brush footprints laid over rectangles of vertices.
#pragma once

#include "CLakeManager.h"
#include "TerrainDocument.h"

#include <gtest/gtest.h>

class LakeDocumentTest : public TerrainDocumentTest
{
protected:
	// A 16 x 16 world at height 5 with the vertices of [c0, c1] x [r0, r1] at depth.
	L_Terrain& Ground(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1, float depth)
	{
		L_Terrain& terrain = NewWorld(16);
		for (uint32_t r = 0; r <= terrain.GetCellRows(); ++r)
			for (uint32_t c = 0; c < terrain.GetWidth(); ++c)
				terrain.SetHeight(c, r, c >= c0 && c <= c1 && r >= r0 && r <= r1 ? depth : 5.0f);
		terrain.BuildCellPlanes();
		return terrain;
	}

	// The footprint over [c0, c1] x [r0, r1], its border marked as edge, weight 1.
	void Footprint(uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1)
	{
		CBrushFootprint& footprint = Document().GetFootprint();
		footprint.Clear();
		const uint32_t columns = Document().GetWorld().GetTerrain()->GetWidth();
		for (uint32_t r = r0; r <= r1; ++r)
			for (uint32_t c = c0; c <= c1; ++c)
			{
				const uint8_t edge = c == c0 || c == c1 || r == r0 || r == r1 ? 1 : 0;
				footprint.Append(FootprintVertex{1.0f, int32_t(r * columns + c), int32_t(c), int32_t(r), edge});
			}
		Document().GetBrush().width = c1 - c0 + 1;
		Document().GetBrush().height = r1 - r0 + 1;
		Document().GetBrush().rate = 0.0f;
	}

	uint32_t Word(uint32_t c, uint32_t r) { return Document().GetWorld().GetTerrain()->GetVertexWaterWord(c, r); }
	CLakeManager& Lakes() { return Document().GetLakes(); }
};
