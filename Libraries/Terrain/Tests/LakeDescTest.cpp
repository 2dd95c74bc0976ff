// The lake description: its defaults, the clamping setters and the patch and block sizes.
#include "L_LakeDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Extents are world lengths rather than cell counts, so the count is multiplied by the spacing: 40
// cells at 1.5 make an extent of 60. The spacings used here, 1, 1.5 and 2, give exact float
// products, so dividing back yields whole cells.
void SetGrid(L_LakeDesc& desc, float spacing, uint32_t cellsX, uint32_t cellsY)
{
	desc.SetSpacing(spacing);
	desc.SetExtents(spacing * float(cellsX), spacing * float(cellsY));
}
}

TEST(LakeDesc, ClearRestoresTheDefaults)
{
	L_LakeDesc desc;
	EXPECT_EQ(desc.GetScale(), 1.0f);
	// Each value checked after Clear is first moved off its default, so one that Clear left alone
	// would show.
	SetGrid(desc, 2.0f, 10, 10);
	desc.SetLayerCount(3);
	desc.SetWaveCount(2);
	desc.SetEffectCount(1);
	desc.SetPatchSize(4, 4);
	desc.SetBlockSize(8, 8);
	desc.Clear();
	EXPECT_EQ(desc.GetSpacing(), 0.0f);
	EXPECT_EQ(desc.GetExtentX(), 0.0f);
	// Blocks return to a real size, 32, while the patch returns to the marker LakeSizeUnset; code
	// that reads the patch size has to allow for that marker.
	EXPECT_EQ(desc.GetBlockColumns(), 32u);
	EXPECT_EQ(desc.GetBlockRows(), 32u);
	EXPECT_EQ(desc.GetPatchColumns(), LakeSizeUnset);
	EXPECT_EQ(desc.GetPatchRows(), LakeSizeUnset);
	EXPECT_EQ(desc.GetLayerCount(), 0u);
	EXPECT_EQ(desc.GetWaveCount(), 0u);
	EXPECT_EQ(desc.GetEffectCount(), 0u);
}

TEST(LakeDesc, PatchAndBlockSizesFollowTheGrid)
{
	struct Case
	{
		// patchIn and blockIn are used for both axes, so a difference between the expected columns
		// and rows comes from the grid alone.
		uint32_t cellsX, cellsY;
		uint32_t patchIn, blockIn;
		uint32_t patchColumns, patchRows, blockColumns, blockRows;
	};
	// The expected blocks are square powers of two, at least twice the longer patch side, while
	// the patch is cut to each axis separately. On 10 x 6 with patch 8 the patch becomes 8 x 6,
	// and the 16-cell blocks fit twice 8. On 3 x 200 the patch becomes 3 x 8 and the blocks are 16
	// both ways, though twice 3 is only 6.
	const Case cases[] = {
		{40, 100, 8, 64, 8, 8, 64, 64}, // 40 is at least 16 and rounds up to 64; 100 becomes 64
		{10, 10, 8, 64, 8, 8, 16, 16}, // 10 is raised to twice the patch, 16
		{10, 6, 8, 16, 8, 6, 16, 16}, // the editor's settings on a 10 x 6 lake
		{5, 5, 0, 0, 1, 1, 2, 2}, // 0 becomes 1; blocks at least twice the patch
		{100, 100, 30, 64, 30, 30, 64, 64},
		{3, 200, 8, 8, 3, 8, 16, 16}, // a patch never wider than the lake
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.cellsX << " x " << c.cellsY << " patch " << c.patchIn << " block " << c.blockIn);
		L_LakeDesc desc;
		SetGrid(desc, 1.5f, c.cellsX, c.cellsY);
		// The patch size goes in first because the blocks' lower limit comes from it. With no
		// patch set, as at the end of this test, 40 columns stay 40 instead of becoming 64.
		desc.SetPatchSize(c.patchIn, c.patchIn);
		desc.SetBlockSize(c.blockIn, c.blockIn);
		EXPECT_EQ(desc.GetPatchColumns(), c.patchColumns);
		EXPECT_EQ(desc.GetPatchRows(), c.patchRows);
		EXPECT_EQ(desc.GetBlockColumns(), c.blockColumns);
		EXPECT_EQ(desc.GetBlockRows(), c.blockRows);
	}

	// Without a patch size the blocks are only reduced to the grid: an unset patch has no twice.
	L_LakeDesc desc;
	SetGrid(desc, 1.0f, 40, 20);
	// 64 is cut to the 40 columns and 12 already fits in 20 rows. Neither is rounded up to a power
	// of two, which would give 64 and 16.
	desc.SetBlockSize(64, 12);
	EXPECT_EQ(desc.GetBlockColumns(), 40u);
	EXPECT_EQ(desc.GetBlockRows(), 12u);
}

TEST(LakeDesc, SettersClampTheirValues)
{
	// The largest finite float shows that a range end has no upper limit of its own.
	const float huge = 3.4028235e38f;
	// Comparisons with NaN are false, so a clamp written carelessly can let it through; viscosity
	// must come out as 0.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Case
	{
		const char* name;
		// Setter and getter take the description as an argument, so one row can run on a fresh
		// object and hold no state.
		std::function<void(L_LakeDesc&, float)> set;
		std::function<float(const L_LakeDesc&)> get;
		float in, out;
	};
	// The rows fix the limits: amplitude 0 to 10, speed 0.01 to 10, viscosity 0 to 1, normal
	// angles 0 to 90. Speed never reaches 0. A wavelength is only kept from going negative, and an
	// effect's range may start below 0.
	const Case cases[] = {
		{"wave amplitude", [](L_LakeDesc& d, float v)
			{ d.SetWaveAmplitude(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWaveAmplitude(0); },
			12.0f, 10.0f},
		{"wave amplitude", [](L_LakeDesc& d, float v)
			{ d.SetWaveAmplitude(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWaveAmplitude(0); },
			-1.0f, 0.0f},
		{"wavelength", [](L_LakeDesc& d, float v)
			{ d.SetWavelength(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWavelength(0); },
			-3.0f, 0.0f},
		{"wavelength", [](L_LakeDesc& d, float v)
			{ d.SetWavelength(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWavelength(0); },
			1e30f, 1e30f},
		{"wave speed", [](L_LakeDesc& d, float v)
			{ d.SetWaveSpeed(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWaveSpeed(0); },
			0.0f, 0.01f},
		{"wave speed", [](L_LakeDesc& d, float v)
			{ d.SetWaveSpeed(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetWaveSpeed(0); },
			11.0f, 10.0f},
		{"viscosity", [](L_LakeDesc& d, float v)
			{ d.SetViscosity(v); },
			[](const L_LakeDesc& d)
			{ return d.GetViscosity(); },
			1.5f, 1.0f},
		{"viscosity", [](L_LakeDesc& d, float v)
			{ d.SetViscosity(v); },
			[](const L_LakeDesc& d)
			{ return d.GetViscosity(); },
			nan, 0.0f},
		{"density", [](L_LakeDesc& d, float v)
			{ d.SetEffectDensity(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectDensity(0); },
			-0.5f, 0.0f},
		{"frequency", [](L_LakeDesc& d, float v)
			{ d.SetEffectFrequency(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectFrequency(0); },
			2.0f, 1.0f},
		{"range minimum", [](L_LakeDesc& d, float v)
			{ d.SetEffectRangeMinimum(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectRangeMinimum(0); },
			-5.0f, -5.0f},
		{"range maximum", [](L_LakeDesc& d, float v)
			{ d.SetEffectRangeMaximum(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectRangeMaximum(0); },
			huge, huge},
		{"min normal angle", [](L_LakeDesc& d, float v)
			{ d.SetEffectMinNormalAngle(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectMinNormalAngle(0); },
			120.0f, 90.0f},
		{"max normal angle", [](L_LakeDesc& d, float v)
			{ d.SetEffectMaxNormalAngle(0, v); },
			[](const L_LakeDesc& d)
			{ return d.GetEffectMaxNormalAngle(0); },
			-10.0f, 0.0f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.name << " " << c.in);
		L_LakeDesc desc;
		// Entry 0 of both arrays must exist before the setter runs. Without it the write would be
		// ignored and the getter would read 0, so the rows that expect 0 would pass without
		// testing a clamp.
		desc.SetWaveCount(1);
		desc.SetEffectCount(1);
		c.set(desc, c.in);
		EXPECT_EQ(c.get(desc), c.out);
	}
}

TEST(LakeDesc, WaveDirectionIsNormalisedAndEntriesStartZeroed)
{
	L_LakeDesc desc;
	desc.SetWaveCount(2);
	// The vector has length 5, so it is stored as 3/5 and 4/5; the tolerance allows for rounding
	// in the division.
	desc.SetWaveDirection(0, L_Vector(3.0f, 4.0f, 0.0f));
	EXPECT_NEAR(desc.GetWaveDirectionX(0), 0.6f, 1e-5f);
	EXPECT_NEAR(desc.GetWaveDirectionY(0), 0.8f, 1e-5f);
	EXPECT_EQ(desc.GetWaveAmplitude(1), 0.0f);
	EXPECT_EQ(desc.GetWaveAffectedByWind(1), 0);
	// An index past the count is ignored and reads 0.
	desc.SetWaveAmplitude(2, 5.0f);
	EXPECT_EQ(desc.GetWaveAmplitude(2), 0.0f);
	desc.SetLayerCount(1);
	desc.SetLayerKind(0, 4);
	desc.SetLayerTileSize(0, 8, 16);
	desc.SetLayerUniform(0, 1);
	EXPECT_EQ(desc.GetLayerKind(0), 4u);
	EXPECT_EQ(desc.GetLayerTileColumns(0), 8u);
	EXPECT_EQ(desc.GetLayerTileRows(0), 16u);
	EXPECT_EQ(desc.GetLayerUniform(0), 1);
	// Going from one layer to two drops the kind 4 stored above, so set the count first and fill
	// the entries after.
	desc.SetLayerCount(2);
	EXPECT_EQ(desc.GetLayerKind(0), 0u); // a new count makes new zeroed entries
}

TEST(LakeDesc, WavePeakAndTroughExcludeEachOther)
{
	L_LakeDesc desc;
	desc.SetEffectCount(1);
	desc.SetEffectTiedToWavePeak(0, 2, 1);
	// Tying to the trough clears the peak flag and replaces wave 2 with 3, because both ties share
	// one wave index.
	desc.SetEffectTiedToWaveTrough(0, 3, 1);
	EXPECT_EQ(desc.GetEffectTiedToWavePeak(0), 0);
	EXPECT_EQ(desc.GetEffectTiedToWaveTrough(0), 1);
	EXPECT_EQ(desc.GetEffectWaveIndex(0), 3);
	desc.SetEffectTiedToWavePeak(0, 4, 1);
	EXPECT_EQ(desc.GetEffectTiedToWavePeak(0), 1);
	EXPECT_EQ(desc.GetEffectTiedToWaveTrough(0), 0);
	EXPECT_EQ(desc.GetEffectWaveIndex(0), 4);
	// Clearing a flag keeps the other flags and the wave index.
	desc.SetEffectTiedToWavePeak(0, 9, 0);
	EXPECT_EQ(desc.GetEffectWaveIndex(0), 4);

	// Orientation writes the same wave index as the peak and trough ties, so the last one switched
	// on decides the wave for all of them.
	desc.SetEffectOrientToWaveDirection(0, 5, 1);
	EXPECT_EQ(desc.GetEffectWaveIndex(0), 5);
	// With the flag at 0 the light index 2 is not taken; the same call with 1 stores both the
	// index and the cone angle.
	desc.SetEffectTiedToLightDirection(0, 2, 40.0f, 0);
	EXPECT_EQ(desc.GetEffectLightIndex(0), 0);
	desc.SetEffectTiedToLightDirection(0, 2, 40.0f, 1);
	EXPECT_EQ(desc.GetEffectLightIndex(0), 2);
	EXPECT_EQ(desc.GetEffectConeAngle(0), 40.0f);
}
