/*
 * Checks the generated terrain fields that other terrain tests can build on: heights for each
 * shape, the accepted sizes, and the packed shade and water words. Shaped supplies a common 16 x
 * 8-cell description with heights from 2 to 10, Make turns it into a field, and At reads a vertex
 * by column and row.
 */
#include "L_TerrainVertex.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

using TerrainWriters::TerrainBuild;
using TerrainWriters::TerrainField;
using TerrainWriters::TerrainShape;

namespace
{
TerrainField Make(TerrainBuild build)
{
	TerrainField field;
	// A non-fatal check, because a fatal one needs a function returning void; after a failure the
	// caller still goes on with the field.
	EXPECT_TRUE(TerrainWriters::BuildTerrainField(build, field));
	return field;
}

TerrainBuild Shaped(TerrainShape shape)
{
	TerrainBuild build;
	build.columns = 16;
	build.rows = 8;
	build.shape = shape;
	build.base = 2.0f;
	build.amplitude = 8.0f;
	return build;
}

float At(const TerrainField& field, uint32_t c, uint32_t r)
{
	// A row holds one vertex more than it has cells, so 16 columns make a stride of 17.
	return field.heights[c + r * (field.columns + 1)];
}
}

TEST(TerrainBuilderTest, ShapesGiveTheirHeights)
{
	const TerrainField flat = Make(Shaped(TerrainShape::Flat));
	EXPECT_EQ(flat.heights.size(), 17u * 9u);
	EXPECT_EQ(At(flat, 7, 3), 2.0f);
	const TerrainField tilted = Make(Shaped(TerrainShape::Tilted));
	EXPECT_EQ(At(tilted, 0, 5), 2.0f);
	EXPECT_EQ(At(tilted, 16, 5), 10.0f);
	const TerrainField ridge = Make(Shaped(TerrainShape::Ridge));
	EXPECT_EQ(At(ridge, 8, 0), 10.0f);
	EXPECT_EQ(At(ridge, 0, 0), 2.0f);
	const TerrainField bowl = Make(Shaped(TerrainShape::Bowl));
	EXPECT_EQ(At(bowl, 8, 4), 2.0f);
	EXPECT_GT(At(bowl, 0, 0), At(bowl, 4, 2));
	TerrainBuild noise = Shaped(TerrainShape::Noise);
	const TerrainField first = Make(noise);
	EXPECT_EQ(first.heights, Make(noise).heights) << "the same seed, the same terrain";
	noise.seed = 2;
	EXPECT_NE(first.heights, Make(noise).heights);
	for (float h : first.heights)
	{
		EXPECT_GE(h, 2.0f);
		EXPECT_LE(h, 10.0f);
	}
}

TEST(TerrainBuilderTest, SizesAreOneTo1024Cells)
{
	TerrainField field;
	TerrainBuild build;
	for (uint32_t columns : {0u, 1025u})
	{
		build.columns = columns;
		EXPECT_FALSE(TerrainWriters::BuildTerrainField(build, field)) << columns;
	}
	build.columns = 1024;
	build.rows = 1;
	EXPECT_TRUE(TerrainWriters::BuildTerrainField(build, field));
	// The size stays at the 1024 x 1 just accepted, so the zero spacing alone causes the refusal.
	build.spacing = 0.0f;
	EXPECT_FALSE(TerrainWriters::BuildTerrainField(build, field));
}

TEST(TerrainBuilderTest, HolesShadowsAndWater)
{
	TerrainBuild build = Shaped(TerrainShape::Tilted);
	build.holeOneIn = 4;
	build.shadows = true;
	build.lakeId = 9;
	build.waterLevel = 4.1f; // columns 0 to 4 lie below it
	const TerrainField field = Make(build);
	uint32_t holes = 0;
	for (uint32_t r = 0; r <= 8; ++r)
		for (uint32_t c = 0; c <= 16; ++c)
		{
			const uint32_t n = c + r * 17;
			const bool hole = (field.shade[n] & TerrainShadeHole) != 0;
			holes += hole;
			EXPECT_FALSE(hole && (c == 16 || r == 8)) << "only cells are holes";
			// The slope is 0.5 a cell: level 16 wherever a next vertex exists.
			EXPECT_EQ((field.shade[n] & TerrainShadowMask) >> TerrainShadowShift, c < 16 ? 16u : 0u);
			// Heights are 2 + c / 2: column 4 stands at 4.0, under the water, and column 5 at 4.5
			// is dry but next to it, so it is shore. The middle byte is 127 at every submerged
			// column, whatever its depth.
			const uint32_t water = field.water[n];
			if (c <= 4)
				EXPECT_EQ(water, 9u << 16 | 127u << 8 | TerrainWaterUnder) << c;
			else if (c == 5)
				EXPECT_EQ(water, 9u << 16 | TerrainWaterShore);
			else
				EXPECT_EQ(water, 0u);
		}
	// One in four of the 128 cells would be 32 holes; the wide bounds leave room for the scatter.
	EXPECT_GT(holes, 10u);
	EXPECT_LT(holes, 60u);
}
