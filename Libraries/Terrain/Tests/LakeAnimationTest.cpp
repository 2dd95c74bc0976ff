// Ripples and waves: the step and drop timing, the settings' clamps, disturbances, disabled
// ripples, patches leaving the view, the wave amplitude over shallow water, a ripple step
// against the damped wave equation written out here, and the faults mended in waves.
#include "LakeTestSupport.h"

#include "L_LakePatch.h"
#include "L_LakeRipples.h"
#include "L_SineTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
float g_depth = 100.0f;
float g_wind = 0.5f;
bool g_slopedDepth = false; // deep water one side, land the other

float Depth(float x, float y)
{
	return g_slopedDepth ? 3.5f - 0.2f * x + 0.05f * y : g_depth;
}

float Wind()
{
	return g_wind;
}

uint32_t FixedTick()
{
	return 777;
}

class LakeAnimationTest : public LakeTest
{
protected:
	void SetUp() override
	{
		LakeTest::SetUp();
		L_LakeRipples::SetTickSource(FixedTick);
		g_depth = 100.0f;
		g_wind = 0.5f;
		g_slopedDepth = false;
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), Depth, Wind));
	}

	void TearDown() override
	{
		L_LakeRipples::SetTickSource(nullptr);
		LakeTest::TearDown();
	}

	// A visible lake of cells x rows cells in 8-cell patches, without waves unless asked.
	L_Lake* VisibleLake(uint32_t cells, uint32_t rows, bool waves = false)
	{
		LakeRectangle rectangle;
		rectangle.cellsX = cells;
		rectangle.cellsY = rows;
		L_LakeDesc desc;
		DescribeLakeRectangle(desc, rectangle, 8, 16);
		if (waves)
			DescribeWavesAndEffects(desc);
		L_Lake* lake = MakeLake(desc);
		if (lake != nullptr)
			lake->ResetDrawList();
		return lake;
	}
};
}

TEST_F(LakeAnimationTest, StepsOnlyOnceTheIntervalHasPassedButTriesDropsEveryCall)
{
	L_Lake* lake = VisibleLake(16, 16);
	ASSERT_NE(lake, nullptr);
	L_LakeRipples& ripples = lake->GetRipples();
	ripples.SetRandomRipples(1);
	ripples.SetRandomRippleInterval(33);
	ripples.SetFrequency(1.0f);
	const uint32_t T = 5000;
	ripples.Update(T);
	ASSERT_EQ(ripples.GetLastStepTime(), T);
	struct Case
	{
		uint32_t time;
		uint32_t lastStep;
		bool drops;
	};
	const Case cases[] = {
		{T + 30, T, false}, // neither: 30 ms after the last drop too
		{T + 65, T, true}, // a drop interval has passed, a step interval not
		{T + 66, T + 66, false}, // steps; the drop waits for T + 98
		{T + 131, T + 66, true},
		{T + 132, T + 132, false},
	};
	for (const Case& c : cases)
	{
		const uint32_t draws = ripples.GetRandom().DrawCount();
		ripples.Update(c.time);
		EXPECT_EQ(ripples.GetLastStepTime(), c.lastStep) << c.time;
		EXPECT_EQ(ripples.GetRandom().DrawCount() != draws, c.drops) << c.time;
	}
}

TEST_F(LakeAnimationTest, SettingsAreClampedAndKeepMinimumBelowMaximum)
{
	L_LakeRipples ripples;
	EXPECT_EQ(ripples.IsEnabled(), 1);
	EXPECT_EQ(ripples.GetRandomRipples(), 0);
	EXPECT_FLOAT_EQ(ripples.GetDampening(), 0.05f);
	EXPECT_EQ(ripples.GetUpdateInterval(), 66u);
	EXPECT_EQ(ripples.GetRandomRippleInterval(), 500u);
	EXPECT_FLOAT_EQ(ripples.GetMinAmplitude(), 0.006f);
	EXPECT_FLOAT_EQ(ripples.GetMaxAmplitude(), 0.05f);
	EXPECT_FLOAT_EQ(ripples.GetFrequency(), 0.95f);

	ripples.SetMinAmplitude(0.2f); // above the maximum 0.05
	EXPECT_FLOAT_EQ(ripples.GetMinAmplitude(), 0.05f);
	ripples.SetMinAmplitude(0.03f);
	ripples.SetMaxAmplitude(0.01f); // below the minimum 0.03
	EXPECT_FLOAT_EQ(ripples.GetMaxAmplitude(), 0.03f);
	ripples.SetMaxAmplitude(0.5f);
	EXPECT_FLOAT_EQ(ripples.GetMaxAmplitude(), 0.1f);

	const uint32_t intervals[][2] = {{0, 33}, {32, 33}, {33, 33}, {500, 500}, {1000, 1000}, {1001, 1000}};
	for (const auto& interval : intervals)
	{
		ripples.SetUpdateInterval(interval[0]);
		ripples.SetRandomRippleInterval(interval[0]);
		EXPECT_EQ(ripples.GetUpdateInterval(), interval[1]);
		EXPECT_EQ(ripples.GetRandomRippleInterval(), interval[1]);
	}
	const float dampenings[][2] = {{0.0f, 0.001f}, {0.2f, 0.2f}, {0.9f, 0.5f}, {NAN, 0.001f}};
	for (const auto& d : dampenings)
	{
		ripples.SetDampening(d[0]);
		EXPECT_FLOAT_EQ(ripples.GetDampening(), d[1]);
	}
	ripples.SetFrequency(-1.0f);
	EXPECT_FLOAT_EQ(ripples.GetFrequency(), 0.0f);
	ripples.SetFrequency(2.0f);
	EXPECT_FLOAT_EQ(ripples.GetFrequency(), 1.0f);
}

TEST_F(LakeAnimationTest, DisturbanceNeverMovesTheTwoOuterBands)
{
	L_Lake* lake = VisibleLake(16, 12);
	ASSERT_NE(lake, nullptr);
	// Discs over every corner and side, and one that covers the whole lake.
	const float discs[][3] = {{0, 0, 3}, {16, 0, 3}, {0, 12, 3}, {16, 12, 3}, {8, 0, 2.5f}, {0, 6, 2.5f}, {8, 6, 30}};
	for (const auto& disc : discs)
		lake->DisturbWater(disc[0], disc[1], disc[2], 0.5f);
	const uint32_t C = lake->GetVertexColumns(), R = lake->GetVertexRows();
	uint32_t moved = 0;
	for (uint32_t r = 0; r < R; ++r)
		for (uint32_t c = 0; c < C; ++c)
		{
			const bool outer = c <= 1 || c >= C - 2 || r <= 1 || r >= R - 2;
			const float h = lake->GetRipples().GetHeight(c, r);
			EXPECT_TRUE(!outer || h == 0.0f) << c << ", " << r;
			moved += h < 0.0f ? 1 : 0;
		}
	EXPECT_GT(moved, 0u);

	// The depth falls off linearly from the strength at the centre to 0 at the radius.
	lake->DisturbWater(8.0f, 6.0f, 2.0f, 0.4f);
	EXPECT_FLOAT_EQ(lake->GetRippleHeightAt(8.0f, 6.0f), -0.4f);
	EXPECT_FLOAT_EQ(lake->GetRippleHeightAt(7.0f, 6.0f), -0.2f);
	// A radius of 0 leaves the water as it was (no 0 / 0 at the centre).
	lake->DisturbWater(8.0f, 6.0f, 0.0f, 1.0f);
	EXPECT_FLOAT_EQ(lake->GetRippleHeightAt(8.0f, 6.0f), -0.4f);
}

TEST_F(LakeAnimationTest, DisabledRipplesGiveFlatWater)
{
	L_Lake* lake = VisibleLake(16, 16);
	ASSERT_NE(lake, nullptr);
	lake->DisturbWater(8.0f, 8.0f, 3.0f, 0.5f);
	lake->Animate(100);
	ASSERT_NE(lake->GetRippleHeightAt(8.0f, 8.0f), 0.0f);
	ASSERT_NE(lake->GetVertex(8 + 8 * 17).heightOffset, 0.0f);

	lake->GetRipples().SetEnabled(0);
	lake->Animate(200);
	for (uint32_t n = 0; n < 17 * 17; ++n)
		ASSERT_EQ(lake->GetVertex(n).heightOffset, 0.0f) << n;
	for (float x = -1.0f; x <= 17.0f; x += 0.5f)
		for (float y = -1.0f; y <= 17.0f; y += 0.5f)
		{
			ASSERT_EQ(lake->GetRippleHeightAt(x, y), 0.0f);
			ASSERT_EQ(lake->GetRippleVelocityAt(x, y), 0.0f);
		}
	lake->DisturbWater(8.0f, 8.0f, 3.0f, 0.5f);
	EXPECT_EQ(lake->GetRippleHeightAt(8.0f, 8.0f), 0.0f);

	// Switched on again, the water starts flat.
	lake->GetRipples().SetEnabled(1);
	EXPECT_EQ(lake->GetRippleHeightAt(8.0f, 8.0f), 0.0f);
}

TEST_F(LakeAnimationTest, PatchLeavingTheViewLosesItsRipples)
{
	L_Lake* lake = VisibleLake(64, 16);
	ASSERT_NE(lake, nullptr);
	LookDownAt(32.0f, 8.0f, 1000.0f);
	lake->ResetDrawList();
	lake->DisturbWater(44.0f, 8.0f, 3.0f, 0.5f);
	lake->DisturbWater(4.0f, 8.0f, 3.0f, 0.5f);
	lake->Animate(100);
	ASSERT_NE(lake->GetRippleHeightAt(44.0f, 8.0f), 0.0f);

	// Only the first patches stay in view.
	LookDownAt(6.0f, 8.0f, 12.0f);
	lake->ResetDrawList();
	ASSERT_LT(lake->GetVisiblePatches().GetCount(), 8u);
	lake->Animate(200);
	for (float x = 32.0f; x <= 56.0f; x += 1.0f)
		for (float y = 0.0f; y <= 16.0f; y += 1.0f)
			ASSERT_EQ(lake->GetRippleHeightAt(x, y), 0.0f) << x << ", " << y;
	EXPECT_NE(lake->GetRippleHeightAt(4.0f, 8.0f), 0.0f);
}

TEST_F(LakeAnimationTest, DepthAffectedWaveOverShallowWater)
{
	L_LakeWave wave;
	wave.amplitude = 6.0f;
	wave.affectedByDepth = 1;
	struct Case
	{
		float depth;
		uint8_t wind;
		float windFactor;
		float amplitude;
	};
	const Case cases[] = {
		{1.0f, 0, 0.5f, 1.0f}, // 6 x 1 / 3 = 2, then no more than the depth
		{0.3f, 0, 0.5f, 0.3f},
		{3.0f, 0, 0.5f, 3.0f}, // deep enough: the amplitude, no more than the depth
		{10.0f, 0, 0.5f, 6.0f},
		{1.0f, 1, 0.25f, 0.5f}, // 2 x 0.25
		{-1.0f, 0, 0.5f, 0.0f}, // over land
	};
	for (const Case& c : cases)
	{
		wave.affectedByWind = c.wind;
		EXPECT_FLOAT_EQ(wave.AmplitudeAt(c.depth, c.windFactor), c.amplitude) << c.depth;
	}
	wave.affectedByDepth = 0;
	wave.affectedByWind = 1;
	EXPECT_FLOAT_EQ(wave.AmplitudeAt(0.0f, 0.25f), 1.5f);
}

TEST_F(LakeAnimationTest, WaveDisplacesVerticesByTheTableSine)
{
	// The visible list is in the texture sort's order, which may put a patch before the one
	// to its left or below it: the vertices the two share must get their waves either way.
	for (const bool reversed : {false, true})
	{
		SCOPED_TRACE(reversed ? "list reversed" : "list as built");
		L_Lake* lake = VisibleLake(16, 16, true);
		ASSERT_NE(lake, nullptr);
		ASSERT_EQ(lake->GetVisiblePatches().GetCount(), 4u);
		if (reversed)
		{
			L_PointerList& list = const_cast<L_PointerList&>(lake->GetVisiblePatches());
			std::vector<void*> patches;
			while (!list.IsEmpty())
				patches.push_back(list.PopFront());
			for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch)
				list.PushBack(*patch);
		}
		g_depth = 1.0f;
		lake->GetRipples().SetEnabled(0);
		const uint32_t t = 1234;
		lake->Animate(t);
		// Wave 0 is across the wind: a = wind x (1 - viscosity) x A; wave 1 over 1 unit of water.
		auto expected = [&](uint32_t c, uint32_t r)
		{
			float offset = 0.0f;
			for (uint32_t n = 0; n < 2; ++n)
			{
				const L_LakeWave& wave = lake->GetWave(n);
				const float phase = float(std::fmod(double(wave.speed) * t * 0.001, 6.283185307179586));
				const float k = wave.speed / wave.wavelength;
				const float a = n == 0 ? 0.5f * 0.75f * 0.2f : 1.0f * 0.33333334f * 0.1f;
				offset += FastSinNearest((float(r) * wave.direction.y + float(c) * wave.direction.x) * k - phase) * a;
			}
			// Over 1 unit of water the surface keeps 0.9 above the bottom.
			return offset < -0.9f ? 0.01f - 0.9f : offset;
		};
		for (uint32_t r = 1; r < 16; ++r)
			for (uint32_t c = 1; c < 16; ++c)
				ASSERT_NEAR(lake->GetVertex(c + r * 17).heightOffset, expected(c, r), 1e-6f) << c << ", " << r;
		// The border is left alone.
		EXPECT_EQ(lake->GetVertex(0).heightOffset, 0.0f);
	}
}

TEST_F(LakeAnimationTest, WavelengthZeroAddsNoWave)
{
	L_Lake* lake = VisibleLake(16, 16, true);
	ASSERT_NE(lake, nullptr);
	lake->GetRipples().SetEnabled(0);
	for (uint32_t n = 0; n < lake->GetWaveCount(); ++n)
		lake->GetWave(n).wavelength = 0.0f;
	lake->GetWave(1).wavelength = NAN; // clamped to 0 as well
	lake->Animate(500);
	for (uint32_t n = 0; n < 17 * 17; ++n)
		ASSERT_EQ(lake->GetVertex(n).heightOffset, 0.0f) << n;
	EXPECT_EQ(lake->GetWave(1).wavelength, 0.0f);
}

TEST_F(LakeAnimationTest, PhaseWrapsSoTheFirstStepKeepsItsPrecision)
{
	L_Lake* lake = VisibleLake(16, 16, true);
	ASSERT_NE(lake, nullptr);
	// The first step after creation adds the whole tick count: 46 days of milliseconds.
	const uint32_t t = 4000000000u;
	lake->Animate(t);
	for (uint32_t n = 0; n < 2; ++n)
	{
		const L_LakeWave& wave = lake->GetWave(n);
		const double whole = std::fmod(double(wave.speed) * double(t) * 0.001, 6.283185307179586);
		EXPECT_GE(wave.phase, 0.0f);
		EXPECT_LT(wave.phase, 6.2831855f);
		EXPECT_NEAR(wave.phase, whole, 1e-5) << n;
	}
	// Later steps add only what passed, across the 32-bit wrap too.
	const float before = lake->GetWave(0).phase;
	lake->Animate(t + 400000000u); // wraps to 104967296
	const double step = std::fmod(double(lake->GetWave(0).speed) * 400000000.0 * 0.001 + before, 6.283185307179586);
	EXPECT_NEAR(lake->GetWave(0).phase, step, 1e-5);
}

// The damped wave equation over the visible wet vertices, with random drops, written out
// from its definition: the lake's step must agree vertex by vertex.
TEST_F(LakeAnimationTest, RippleStepFollowsTheDampedWaveEquation)
{
	g_wind = 0.3f;
	L_Lake* lake = VisibleLake(24, 16);
	ASSERT_NE(lake, nullptr);
	MarkDryIsland(*lake, 10, 6, 13, 9);
	lake->SetVertexFlags(14, 7, LakeVertexEdge);
	lake->SetViscosity(0.2f);
	LookDownAt(6.0f, 8.0f, 14.0f); // the last column of patches out of view
	lake->ResetDrawList();
	ASSERT_LT(lake->GetVisiblePatches().GetCount(), 6u);
	L_LakeRipples& ripples = lake->GetRipples();
	ripples.SetRandomRipples(1);
	ripples.SetRandomRippleInterval(33);
	ripples.SetFrequency(0.7f);
	ripples.SetDampening(0.03f);
	ripples.GetRandom().Seed(99);
	L_Random random;
	random.Seed(99);
	lake->DisturbWater(6.0f, 6.0f, 3.0f, 0.3f);

	const uint32_t C = 25, R = 17, P = 8;
	std::vector<float> previous(C * R, 0.0f), current(C * R, 0.0f);
	for (uint32_t r = 0; r < R; ++r)
		for (uint32_t c = 0; c < C; ++c)
			current[c + r * C] = ripples.GetHeight(c, r);
	std::vector<std::pair<uint32_t, uint32_t>> firstCells;
	for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
	{
		const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
		firstCells.push_back({patch.FirstColumn(), patch.FirstRow()});
	}
	auto wet = [&](uint32_t c, uint32_t r)
	{
		return c > 0 && c < C - 1 && r > 0 && r < R - 1 && (lake->GetVertexFlags(c, r) & 3) == 0;
	};
	const float k = (0.5f - 0.03f) * 0.2f + 0.03f;
	const float range = 0.3f * (0.05f - 0.006f) + 0.006f;
	const uint32_t n = (P + 1) * (P + 1), skip = uint32_t(float(n) - 0.7f * float(n));

	for (uint32_t step = 1; step <= 12; ++step)
	{
		const uint32_t time = 1000 + step * 66;
		std::vector<float> next(C * R, 0.0f);
		for (auto [c0, r0] : firstCells)
			for (uint32_t r = r0; r <= r0 + P; ++r)
				for (uint32_t c = c0; c <= c0 + P; ++c)
					if (wet(c, r))
					{
						const float u = (current[c + 1 + r * C] + current[c - 1 + r * C] + current[c + (r - 1) * C] + current[c + (r + 1) * C]) * 0.5f -
							previous[c + r * C];
						next[c + r * C] = u - u * k;
					}
		previous = current;
		current = next;
		uint32_t counter = 0;
		for (auto [c0, r0] : firstCells)
			for (uint32_t r = r0; r <= r0 + P; ++r)
				for (uint32_t c = c0; c <= c0 + P; ++c)
				{
					if (!wet(c, r))
						continue;
					if (counter < skip)
					{
						++counter;
						continue;
					}
					counter = 0;
					current[c + r * C] += random.RangeFloat(-range, range);
				}

		lake->Animate(time);
		for (uint32_t r = 0; r < R; ++r)
			for (uint32_t c = 0; c < C; ++c)
			{
				ASSERT_NEAR(ripples.GetHeight(c, r), current[c + r * C], 1e-6f) << step << ": " << c << ", " << r;
				ASSERT_NEAR(ripples.GetVelocity(c, r), current[c + r * C] - previous[c + r * C], 1e-6f);
			}
	}
	EXPECT_EQ(ripples.GetRandom().DrawCount(), random.DrawCount());
	EXPECT_GT(random.DrawCount(), 12u);
}

TEST_F(LakeAnimationTest, RippleQueriesClampThePointIntoTheLake)
{
	L_Lake* lake = VisibleLake(16, 16);
	ASSERT_NE(lake, nullptr);
	L_LakeRipples& ripples = lake->GetRipples();
	ripples.SetHeight(16, 16, 0.5f);
	ripples.SetHeight(0, 0, 0.25f);
	ripples.SetHeight(3, 5, 0.125f);
	EXPECT_EQ(lake->GetRippleHeightAt(100.0f, 100.0f), 0.0f); // 15.99 is cell 15
	EXPECT_EQ(lake->GetRippleHeightAt(-5.0f, -5.0f), 0.25f);
	EXPECT_EQ(lake->GetRippleHeightAt(3.9f, 5.2f), 0.125f);
	EXPECT_EQ(lake->GetRippleVelocityAt(3.9f, 5.2f), 0.125f);
}

// Every vertex Animate touches, bit for bit against the step written out one vertex at a time
// with the waves' own Displacement and L_Vector::Normalize, over frames of a seeded lake with
// ripples, drops, both waves, water from deep to none, dry and edge vertices and a patch column
// out of view; the vertices of hidden patches keep what they had.
TEST_F(LakeAnimationTest, StepMatchesTheOneVertexFormBitForBit)
{
	g_slopedDepth = true;
	g_wind = 0.7f;
	// Without ripples the heights take the four-wide steps even where eight-wide ones exist. A
	// lake 23 cells wide, seen at its east side, ends on a full run of eight vertices whose last
	// is the grid's last column.
	struct Case
	{
		bool rippling;
		uint32_t cells;
		float lookX;
	};
	for (const Case& test : {Case{true, 24, 6.0f}, Case{false, 24, 6.0f}, Case{true, 23, 17.0f}, Case{false, 23, 17.0f}})
	{
		const bool rippling = test.rippling;
		SCOPED_TRACE(std::string(rippling ? "ripples, " : "no ripples, ") + std::to_string(test.cells) + " cells");
		L_Lake* lake = VisibleLake(test.cells, 16, true);
		ASSERT_NE(lake, nullptr);
		MarkDryIsland(*lake, 10, 6, 13, 9);
		lake->SetVertexFlags(14, 7, LakeVertexEdge);
		LookDownAt(test.lookX, 8.0f, 14.0f);
		lake->ResetDrawList();
		ASSERT_LT(lake->GetVisiblePatches().GetCount(), 6u);
		L_LakeRipples& ripples = lake->GetRipples();
		ripples.SetRandomRipples(1);
		ripples.SetRandomRippleInterval(33);
		ripples.GetRandom().Seed(5);
		lake->DisturbWater(6.0f, 6.0f, 3.0f, 0.4f);
		ripples.SetEnabled(rippling ? 1 : 0);

		const uint32_t C = test.cells + 1, R = 17, P = 8;
		std::vector<std::pair<uint32_t, uint32_t>> firstCells;
		for (L_PointerListNode* node = lake->GetVisiblePatches().GetHead(); node != nullptr; node = node->next)
		{
			const L_LakePatch& patch = *static_cast<const L_LakePatch*>(node->value);
			firstCells.push_back({patch.FirstColumn(), patch.FirstRow()});
		}
		ASSERT_GE(firstCells.size(), 2u);
		// The short patch at the east side is among those animated.
		const bool shortPatchSeen = std::any_of(firstCells.begin(), firstCells.end(), [&](const auto& cell)
			{ return cell.first == test.cells / P * P; });
		ASSERT_TRUE(test.cells % P == 0 || shortPatchSeen);
		auto inWindow = [&](uint32_t c, uint32_t r, uint32_t side)
		{
			for (auto [c0, r0] : firstCells)
				if (c >= c0 && c < c0 + side && r >= r0 && r < r0 + side)
					return true;
			return false;
		};
		const auto bits = [](float v)
		{ return std::bit_cast<uint32_t>(v); };
		const float spacing = lake->GetSpacing(), water = lake->GetWaterHeight();
		for (uint32_t step = 1; step <= 6; ++step)
		{
			std::vector<L_LakeVertex> before(C * R);
			for (uint32_t n = 0; n < C * R; ++n)
				before[n] = lake->GetVertex(n);
			lake->Animate(1000 + step * 50);

			std::vector<float> heights(C * R);
			for (uint32_t r = 0; r < R; ++r)
				for (uint32_t c = 0; c < C; ++c)
				{
					heights[c + r * C] = before[c + r * C].heightOffset;
					if (!inWindow(c, r, P + 1))
						continue;
					const float x = lake->GetOriginX() + spacing * float(c), y = lake->GetOriginY() + spacing * float(r);
					const float depth = Depth(x, y);
					float offset = ripples.GetHeight(c, r);
					if (inWindow(c, r, P) && c > 0 && c + 1 < C && r > 0 && r + 1 < R && (lake->GetVertexFlags(c, r) & 3) == 0)
						for (uint32_t n = 0; n < lake->GetWaveCount(); ++n)
							if (lake->GetWave(n).wavelength != 0.0f)
								offset += lake->GetWave(n).Displacement(x, y, depth);
					offset = std::fmin(std::fmax(offset, -2.0f), 2.0f);
					const float bottom = std::fmax(depth - 0.1f, 0.0f);
					heights[c + r * C] = offset < -bottom ? 0.01f - bottom : offset;
				}
			const float up = 0.75f * (float(C) / float(R) + 1.0f);
			for (uint32_t r = 0; r < R; ++r)
				for (uint32_t c = 0; c < C; ++c)
				{
					const L_LakeVertex& v = lake->GetVertex(c + r * C);
					L_Vector normal = before[c + r * C].normal;
					if (inWindow(c, r, P + 1))
					{
						auto h = [&](uint32_t cc, uint32_t rr)
						{ return water + heights[cc + rr * C]; };
						normal = L_Vector(h(c > 0 ? c - 1 : 0, r) - h(std::min(c + 1, C - 1), r), h(c, r > 0 ? r - 1 : 0) - h(c, std::min(r + 1, R - 1)), up);
						normal.Normalize();
					}
					ASSERT_EQ(bits(v.heightOffset), bits(heights[c + r * C])) << step << ": " << c << ", " << r;
					ASSERT_EQ(bits(v.normal.x), bits(normal.x)) << step << ": " << c << ", " << r;
					ASSERT_EQ(bits(v.normal.y), bits(normal.y)) << step << ": " << c << ", " << r;
					ASSERT_EQ(bits(v.normal.z), bits(normal.z)) << step << ": " << c << ", " << r;
				}
		}
	}
}
