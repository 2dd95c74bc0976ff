// The decal: its time line (across the tick wrap too), the clamps of its settings, the uses of
// materials and textures it holds, its cell window and bounds on flat and sloped 8 x 8 terrains
// of spacing 1 and 2, and hiding over a lake.
#include "EffectRandom.h"
#include "L_Decal.h"
#include "L_File.h"
#include "L_MaterialLibrary.h"
#include "L_Random.h"
#include "L_Startup.h"
#include "MemoryArchive.h"
#include "MemoryFileSupport.h"
#include "TerrainTestSupport.h"
#include "TextureWriters.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float Pi = 3.1415927f;
constexpr float WholeTurn = 6.2831855f;
constexpr uint32_t NoFadeOut = L_Decal::FadeOutNotStarted;

// The fake water of the tests: the lake is where the terrain's water words say "under water",
// and it is 3 units deep everywhere.
const L_Terrain* g_ground = nullptr;

// The callback gets nothing but a position, so the terrain comes from g_ground. Ground sets that
// pointer, and it must be set before a decal asks, because it is dereferenced without a test.
bool FakeLakeTest(float x, float y)
{
	return (g_ground->GetWaterFlagsAt(x, y) & TerrainWaterUnder) != 0;
}

// The depth is the same on dry ground too, so it is the lake test that must decide whether a
// vertex is raised. The dry shore column in the bounds test relies on this.
float FakeDepth(float, float)
{
	return 3.0f;
}

// One update at time now and the state expected right after it. The steps of a case run on the
// same decal, so a fade-out begun in one step carries on in the next.
struct TimeLineStep
{
	uint32_t now;
	float alpha; // negative: not checked
	float width;
	bool expired;
	bool startFadeOut = false; // set start pending before this update
};

// The times up to resizeTime are copied into the decal as they stand. All but timeBase are
// durations or offsets counted from timeBase, so a fadeOutStart of 500 on a base of 1000 means
// tick 1500.
struct TimeLineCase
{
	const char* name;
	uint32_t timeBase, fadeInDelay, fadeInTime, fadeOutStart, fadeOutTime, resizeDelay, resizeTime;
	std::vector<TimeLineStep> steps;
};
}

// Target alpha 0.8, sizes from 2 to 4; times in milliseconds.
TEST(DecalTimeLineTest, AlphaSizeAndExpiryFollowTheTimes)
{
	EngineStartup();
	// Expected values are linear in the elapsed time. Fade-in: at 1200, 100 of 200 ms have passed
	// after the delay, so alpha is 0.8 / 2 = 0.4. Across the wrap, 0xFFFFFFF0 - 0xFFFFFF00 is 240
	// ms: alpha is 0.8 * 240 / 512 = 0.375, and width is 2 + 2 * (240 - 64) / 256 = 3.375.
	// Unsigned subtraction keeps this right when now is smaller than the base. A time of 0 gives
	// the end value at once.
	const TimeLineCase cases[] = {
		{"fade-in after its delay", 1000, 100, 200, NoFadeOut, 0, 0, 0,
			{{1050, 0.0f, 4.0f, false}, {1100, 0.0f, 4.0f, false}, {1200, 0.4f, 4.0f, false}, {1300, 0.8f, 4.0f, false}, {90000, 0.8f, 4.0f, false}}},
		{"resize after its delay", 1000, 0, 0, NoFadeOut, 0, 50, 100,
			{{1040, 0.8f, 2.0f, false}, {1100, 0.8f, 3.0f, false}, {1150, 0.8f, 4.0f, false}}},
		{"fade-out from its start", 1000, 0, 0, 500, 200, 0, 0,
			{{1499, 0.8f, 4.0f, false}, {1500, 0.8f, 4.0f, false}, {1600, 0.4f, 4.0f, false}, {1699, 0.004f, 4.0f, false}, {1700, -1.0f, 4.0f, true}}},
		{"start pending begins the fade-out at the next update", 1000, 0, 0, NoFadeOut, 100, 0, 0,
			{{1200, 0.8f, 4.0f, false}, {1300, 0.8f, 4.0f, false, true}, {1350, 0.4f, 4.0f, false}, {1400, -1.0f, 4.0f, true}}},
		{"a fade-out of no time expires at once", 0, 0, 0, NoFadeOut, 0, 0, 0,
			{{400, 0.8f, 4.0f, false}, {500, -1.0f, 4.0f, true, true}}},
		{"the editor's decal: all times 0", 0, 0, 0, NoFadeOut, 0, 0, 0,
			{{123456, 0.8f, 4.0f, false}, {0xF0000000u, 0.8f, 4.0f, false}}},
		{"fade-in and resize across the tick wrap", 0xFFFFFF00u, 0, 0x200, NoFadeOut, 0, 0x40, 0x100,
			{{0xFFFFFFF0u, 0.375f, 3.375f, false}, {0x50, 0.525f, 4.0f, false}, {0x100, 0.8f, 4.0f, false}}},
		{"fade-out across the tick wrap", 0xFFFFFF00u, 0, 0, 0x80, 0x100, 0, 0,
			{{0xFFFFFFFFu, 0.403125f, 4.0f, false}, {0x7F, 0.003125f, 4.0f, false}, {0x80, -1.0f, 4.0f, true}}}};
	for (const TimeLineCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Decal decal;
		// A random part of 0 keeps the settings exact, so the expected values can be written as
		// plain numbers.
		decal.SetAlpha(0.8f, 0.0f);
		decal.SetStartWidth(2.0f, 0.0f);
		decal.SetEndWidth(4.0f, 0.0f);
		decal.timeBase = c.timeBase;
		decal.fadeInDelay = c.fadeInDelay;
		decal.fadeInTime = c.fadeInTime;
		decal.fadeOutStart = c.fadeOutStart;
		decal.fadeOutTime = c.fadeOutTime;
		decal.resizeDelay = c.resizeDelay;
		decal.resizeTime = c.resizeTime;
		for (const TimeLineStep& step : c.steps)
		{
			SCOPED_TRACE(step.now);
			// The flag is written before every update, but the update that sees it stores the
			// start in the decal. Later steps therefore keep fading with the flag at 0.
			decal.startPending = step.startFadeOut ? 1 : 0;
			decal.Update(step.now);
			EXPECT_EQ(decal.expired != 0, step.expired);
			// Steps on which the decal expires leave alpha unchecked; what counts there is the
			// expired flag.
			if (step.alpha >= 0.0f)
			{
				EXPECT_NEAR(decal.currentAlpha, step.alpha, 1e-5f);
			}
			EXPECT_FLOAT_EQ(decal.currentWidth, step.width);
		}
	}
}

// The stored start is relative: 1300 - 1000 = 300. An inactive decal must ignore the update
// entirely, so its pending start is still waiting and its alpha is still the initial 0, not the
// target 1.
TEST(DecalTimeLineTest, StartPendingStoresTheStartFromTheTimeBaseAndInactiveDecalsStandStill)
{
	EngineStartup();
	L_Decal decal;
	decal.SetAlpha(1.0f, 0.0f);
	decal.timeBase = 1000;
	decal.fadeOutTime = 50;
	decal.startPending = 1;
	decal.Update(1300);
	EXPECT_EQ(decal.fadeOutStart, 300u);
	EXPECT_EQ(decal.startPending, 0);

	L_Decal still;
	still.SetAlpha(1.0f, 0.0f);
	still.active = 0;
	still.startPending = 1;
	still.Update(5000);
	EXPECT_EQ(still.currentAlpha, 0.0f);
	EXPECT_EQ(still.startPending, 1);
	EXPECT_EQ(still.fadeOutStart, NoFadeOut);
}

TEST(DecalSettingsTest, SettingsAreClampedAndTheirRandomPartsComeFromTheEffectGenerator)
{
	EngineStartup();
	L_Decal decal;
	decal.SetAlpha(1.2f, 0.0f);
	EXPECT_EQ(decal.targetAlpha, 1.0f);
	decal.SetAlpha(-0.3f, 0.0f);
	EXPECT_EQ(decal.targetAlpha, 0.0f);
	decal.SetStartWidth(-3.0f, 0.0f);
	decal.SetStartHeight(-1.0f, 0.0f);
	decal.SetEndWidth(5.0f, 0.0f);
	decal.SetEndHeight(-0.5f, 0.0f);
	EXPECT_EQ(decal.startWidth, 0.0f);
	EXPECT_EQ(decal.startHeight, 0.0f);
	EXPECT_EQ(decal.endWidth, 5.0f);
	EXPECT_EQ(decal.endHeight, 0.0f);
	// The first argument is the random spread and the second the base value. Negative times must
	// become 0: stored unsigned as it is, -1 would be a fade-in of about 49 days.
	decal.SetIntParameterA(0, -5);
	decal.SetIntParameterB(0, -1);
	// The smallest int is written as a subtraction because the literal 2147483648 does not fit an
	// int. It is the one value whose negation overflows, so the clamp has to compare and not
	// negate.
	decal.SetIntParameterC(0, -2147483647 - 1);
	decal.SetIntParameterD(0, 250);
	EXPECT_EQ(decal.fadeInDelay, 0u);
	EXPECT_EQ(decal.fadeInTime, 0u);
	EXPECT_EQ(decal.resizeDelay, 0u);
	EXPECT_EQ(decal.resizeTime, 250u);

	// The random parts are the effects' own draws, in the order the setters make them.
	EffectRandom().Seed(77);
	// Each draw moves the generator on, so these three must stay in the order of the setter calls
	// below. The results lie in 0.4 to 0.6, 98 to 106 and 2.5 to 3.5, clear of the clamps, so the
	// setters must return them unchanged.
	const float alpha = 0.5f + RandomEffectFloatCentered(0.2f);
	const int32_t delay = 100 + RandomEffectIntSpread(8);
	const float width = 3.0f + RandomEffectFloatCentered(1.0f);
	// Seeding again rewinds the generator, so the setters meet the same draws as the expected
	// values above.
	EffectRandom().Seed(77);
	decal.SetAlpha(0.5f, 0.2f);
	decal.SetIntParameterA(8, 100);
	decal.SetEndWidth(3.0f, 1.0f);
	EXPECT_EQ(decal.targetAlpha, alpha);
	EXPECT_EQ(decal.fadeInDelay, uint32_t(delay));
	EXPECT_EQ(decal.endWidth, width);
	// Without this, the comparisons above would also pass if randomness were off, since both sides
	// would then be the bare base values.
	EXPECT_NE(decal.targetAlpha, 0.5f);

	EffectRandomness = 0;
	decal.SetAlpha(0.5f, 0.2f);
	decal.SetIntParameterA(8, 100);
	// The switch is global, so it is turned on again for the tests that follow.
	EffectRandomness = 1;
	EXPECT_EQ(decal.targetAlpha, 0.5f);
	EXPECT_EQ(decal.fadeInDelay, 100u);
}

// Gives the decal tests small texture and material tables read from memory, so that the use counts
// of single entries can be followed.
class DecalResourceTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		// A fatal failure here ends SetUp and keeps the test body from running, but gtest still
		// calls TearDown.
		ASSERT_TRUE(Start());
		m_textures.Add("Textures\\A.tga", TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false));
		m_textures.Add("Textures\\B.tga", TextureWriters::WriteTga(TextureWriters::TestPattern(8, 8), 32, false));
		L_TextureManager::InitTextureTable(4, &m_textures);
		// A default material is written out by its own writer, so the library has a valid file to
		// read back.
		L_Material stored;
		m_materials.Add("Materials\\m.mat", WriteToBytes([&](L_File& file)
												{ return stored.WriteToFile(file); }));
		L_MaterialLibrary::InitMaterialTable(2, &m_materials, false);
	}
	void TearDown() override
	{
		L_MaterialLibrary::FreeMaterialTable();
		L_TextureManager::FreeTextureTable();
		RasterizerTest::TearDown();
	}

	// The tables are given pointers to these archives. As members they outlive TearDown, where the
	// tables are freed.
	MemoryArchive m_textures;
	MemoryArchive m_materials;
};

TEST_F(DecalResourceTest, TheDecalHoldsOneUseOfEachOwnedTextureAndGivesEveryUseBack)
{
	// Taken before the counts are read, so before1 already includes this use and the checks see
	// nothing but what the decal takes or gives back.
	HLTEXTURE elsewhere = L_TextureManager::GetTexture(1); // a use the test holds
	const uint32_t before0 = L_TextureManager::GetUseCount(0);
	const uint32_t before1 = L_TextureManager::GetUseCount(1);
	{
		// The inner scope makes the destructor run before the final counts are checked.
		L_Decal decal;
		decal.SetStageTextureById(0, 0);
		// Setting the same texture on the same stage again must leave one use, not two.
		decal.SetStageTextureById(0, 0);
		EXPECT_EQ(L_TextureManager::GetUseCount(0), before0 + 1);
		EXPECT_EQ(decal.stageOwned[0], 1);
		decal.SetStageTextureById(1, 0); // gives texture 0 back
		EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
		EXPECT_EQ(L_TextureManager::GetUseCount(1), before1 + 1);
		decal.SetStageTextureById(0, 3);
		decal.SetStageTexture(elsewhere, 3); // not owned: texture 0 goes back
		EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
		EXPECT_EQ(decal.stageTextures[3], elsewhere);
		EXPECT_EQ(decal.stageOwned[3], 0);
		decal.SetStageTextureById(0, 15);
		// StageCount is one past the last stage. A use taken before the stage is checked would
		// have no slot to be given back from, and the count below would be one too high.
		decal.SetStageTextureById(0, L_Decal::StageCount); // no such stage: nothing taken
		EXPECT_EQ(L_TextureManager::GetUseCount(0), before0 + 1);

		// The number is an index into the material library: this call takes a use of a library
		// material, and repeating it still leaves one.
		decal.SetTexture(0);
		decal.SetTexture(0);
		EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 1u);
		// The count goes to 2 here, the decal's use and the test's. SetMaterial then drops the
		// decal's library use and takes none for the handle passed in, which leaves 1.
		HLMATERIAL own = L_MaterialLibrary::GetMaterial(0);
		decal.SetMaterial(own);
		EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 1u); // the test's own use
		EXPECT_EQ(decal.libraryMaterial, nullptr);
		EXPECT_EQ(decal.ownMaterial, own);
		// Going back to the library material forgets the caller's handle without releasing it, so
		// the count is the test's use plus a new one of the decal's.
		decal.SetTexture(0);
		EXPECT_EQ(decal.ownMaterial, nullptr);
		EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 2u);

		decal.Reset();
		EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
		EXPECT_EQ(L_TextureManager::GetUseCount(1), before1);
		EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 1u);
		EXPECT_EQ(decal.stageTextures[15], nullptr);
		EXPECT_EQ(decal.stageTextures[3], nullptr);

		// What the destructor finds it gives back as well.
		decal.SetStageTextureById(1, 7);
		decal.SetTexture(0);
		// The decal still holds its own use at this point, so the count reaches 0 when the
		// destructor gives that back.
		L_MaterialLibrary::ReleaseMaterial(own);
	}
	EXPECT_EQ(L_TextureManager::GetUseCount(0), before0);
	EXPECT_EQ(L_TextureManager::GetUseCount(1), before1);
	EXPECT_EQ(L_MaterialLibrary::GetUseCount(0), 0u);
	L_TextureManager::ReleaseTexture(elsewhere);
}

class DecalTerrainTest : public TerrainTest
{
protected:
	void SetUp() override
	{
		TerrainTest::SetUp();
		// The callbacks are static and shared by all decals, so TearDown has to clear them or they
		// would reach into later tests.
		L_Decal::SetWaterCallbacks(FakeLakeTest, FakeDepth);
	}
	void TearDown() override
	{
		// Cleared before g_ground, so that FakeLakeTest can no longer be called once its terrain
		// pointer is null.
		L_Decal::SetWaterCallbacks(nullptr, nullptr);
		g_ground = nullptr;
		TerrainTest::TearDown();
	}

	// An 8 x 8 ground, flat at 0 or tilted so that vertex column c stands at height c; with a
	// lake, columns 0 to 2 are under water.
	void Ground(float spacing, bool tilted, bool lake = false)
	{
		// Cases call this repeatedly with another spacing or slope, so each call starts from a new
		// terrain.
		m_terrain = std::make_unique<L_Terrain>();
		TerrainWriters::TerrainBuild build = Shape(8, 8, tilted ? TerrainWriters::TerrainShape::Tilted : TerrainWriters::TerrainShape::Flat, spacing);
		build.amplitude = 8.0f;
		build.base = 0.0f;
		if (lake)
		{
			build.lakeId = 1;
			// On the tilted ground the level lies between column 2 at height 2 and column 3 at
			// height 3, which puts exactly columns 0 to 2 under water.
			build.waterLevel = 2.5f;
		}
		Build(build);
		g_ground = m_terrain.get();
	}

	// A decal of the editor's kind (all times 0) laid at (x, y), updated once.
	void Lay(L_Decal& decal, float x, float y, float width, float height, float angle)
	{
		decal.terrain = &Terrain();
		// Bounds are worked out just for decals that take the frustum test, so this must be off
		// before the update.
		decal.alwaysDraw = 0;
		decal.SetEndWidth(width, 0.0f);
		decal.SetEndHeight(height, 0.0f);
		decal.angle = angle;
		decal.SetPosition(L_Vector(x, y, 0.0f, 1.0f));
		decal.Update(0);
	}
};

TEST_F(DecalTerrainTest, CellWindowFitsTheRectangleOrTheEnclosingSquare)
{
	struct Case
	{
		const char* name;
		float spacing, x, y, width, height, angle;
		int32_t firstColumn, firstRow, columns, rows, clippedLeft, clippedTop;
		float spanU, spanV, stepU, stepV, offsetU, offsetV, halfX, halfY;
	};
	// Angle 0: x 3 to 6 covers columns 3 to 5, y 2.5 to 4.5 rows 2 to 4; spanV is 3 rows / height
	// 2 = 1.5. Turned: the half side is 1.5 * sqrt(2) = 2.1213, so x 2.38 to 6.62 needs 5 columns.
	// The 4 x 1 case needs 2 rows but gets 4, to match its columns. Clipping lowers the counts but
	// not the spans: 3 columns plus 1 clipped, at a step of 1/3, give 4/3.
	const Case cases[] = {
		{"a rectangle at angle 0", 1, 4.5f, 3.5f, 3, 2, 0.0f, 3, 2, 3, 3, 0, 0, 1.0f, 1.5f, 1.0f / 3, 0.5f, 0, 0, 1.5f, 1.0f},
		{"a whole turn is not turned", 1, 4.5f, 3.5f, 3, 2, WholeTurn, 3, 2, 3, 3, 0, 0, 1.0f, 1.5f, 1.0f / 3, 0.5f, 0, 0, 1.5f, 1.0f},
		{"a half turn takes the enclosing square", 1, 4.5f, 3.5f, 3, 2, Pi, 2, 1, 5, 5, 0, 0, 5.0f / 3, 2.5f, 1.0f / 3, 0.5f, 0, 0, 2.1213203f, 2.1213203f},
		{"a wide rectangle grows its rows", 1, 2, 2, 4, 1, 0.0f, 0, 1, 4, 4, 0, 0, 1.0f, 4.0f, 0.25f, 1.0f, 0, 1.0f, 2.0f, 0.5f},
		{"low columns clipped on spacing 2", 2, 1, 8, 6, 6, 0.0f, 0, 2, 3, 4, 1, 0, 4.0f / 3, 4.0f / 3, 1.0f / 3, 1.0f / 3, -1.0f / 6, 0, 3.0f, 3.0f},
		{"high rows clipped on spacing 2", 2, 8, 15, 4, 4, 0.0f, 3, 6, 3, 2, 0, 1, 1.5f, 1.5f, 0.5f, 0.5f, -0.25f, 0, 2.0f, 2.0f},
		{"a corner at a half turn on spacing 2", 2, 0.5f, 15.5f, 2, 2, Pi, 0, 7, 1, 1, 1, 1, 2.0f, 2.0f, 1.0f, 1.0f, 0.25f, 0.25f, 1.4142135f, 1.4142135f}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Ground(c.spacing, false);
		L_Decal decal;
		Lay(decal, c.x, c.y, c.width, c.height, c.angle);
		EXPECT_EQ(decal.dirty, 0);
		EXPECT_EQ(decal.visible, 1);
		EXPECT_EQ(decal.firstColumn, c.firstColumn);
		EXPECT_EQ(decal.firstRow, c.firstRow);
		EXPECT_EQ(decal.columnCount, c.columns);
		EXPECT_EQ(decal.rowCount, c.rows);
		EXPECT_EQ(decal.clippedLeftColumns, c.clippedLeft);
		EXPECT_EQ(decal.clippedTopRows, c.clippedTop);
		EXPECT_FLOAT_EQ(decal.spanU, c.spanU);
		EXPECT_FLOAT_EQ(decal.spanV, c.spanV);
		EXPECT_FLOAT_EQ(decal.stepU, c.stepU);
		EXPECT_FLOAT_EQ(decal.stepV, c.stepV);
		// An absolute tolerance is used because several offsets are 0, where a relative comparison
		// allows almost no rounding error.
		EXPECT_NEAR(decal.offsetU, c.offsetU, 1e-6f);
		EXPECT_NEAR(decal.offsetV, c.offsetV, 1e-6f);
		// On flat ground at 0 the bounds sit 0.01 above it and have no height.
		EXPECT_FLOAT_EQ(decal.bounds.min.x, c.halfX);
		// In these bounds min holds the half sizes and max the centre, not two opposite corners.
		EXPECT_FLOAT_EQ(decal.bounds.min.y, c.halfY);
		EXPECT_EQ(decal.bounds.min.z, 0.0f);
		EXPECT_EQ(decal.halfHeight, 0.0f);
		EXPECT_EQ(decal.bounds.max, L_Vector(c.x, c.y, 0.01f));
		EXPECT_EQ(decal.position.z, 0.01f);
		EXPECT_FLOAT_EQ(decal.rotation.cosine, FastCos(c.angle));
	}
}

// An update that finds no area must leave the old window alone and keep dirty set, so that a later
// update tries again. A fresh decal therefore still shows its initial window, column -1 with no
// columns.
TEST_F(DecalTerrainTest, AnEmptySizeKeepsThePreviousWindow)
{
	Ground(1, false);
	struct Case
	{
		const char* name;
		float width, height, scaleX, scaleY;
	};
	const Case cases[] = {{"no width", 0, 2, 1, 1}, {"no height", 3, 0, 1, 1}, {"scaled to nothing", 3, 2, 0, 1}, {"negative scale", 3, 2, 1, -1}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Decal fresh;
		fresh.SetScale(c.scaleX, c.scaleY);
		Lay(fresh, 4.5f, 3.5f, c.width, c.height, 0.0f);
		EXPECT_EQ(fresh.firstColumn, -1);
		EXPECT_EQ(fresh.columnCount, 0);
		EXPECT_EQ(fresh.dirty, 1);

		L_Decal shrunk;
		Lay(shrunk, 4.5f, 3.5f, 3, 2, 0.0f);
		shrunk.SetEndWidth(c.width, 0.0f);
		shrunk.SetEndHeight(c.height, 0.0f);
		shrunk.SetScale(c.scaleX, c.scaleY);
		// At 6.5 a width of 3 would start at column 5, so finding column 3 below proves the old
		// window was kept and not worked out again.
		shrunk.SetPosition(L_Vector(6.5f, 6.5f, 0.0f, 1.0f));
		shrunk.Update(10);
		EXPECT_EQ(shrunk.firstColumn, 3);
		EXPECT_EQ(shrunk.firstRow, 2);
		EXPECT_EQ(shrunk.columnCount, 3);
		EXPECT_EQ(shrunk.spanV, 1.5f);
		EXPECT_EQ(shrunk.dirty, 1);
		EXPECT_EQ(shrunk.visible, 1);
	}
}

TEST_F(DecalTerrainTest, BoundsSpanTheCoveredHeightsAndTheWaterSurface)
{
	struct Case
	{
		const char* name;
		float spacing;
		bool lake;
		float x, y, width, height;
		uint8_t onWaterSurface;
		float centreZ, halfHeight;
	};
	// Centre and half height come from the lowest and highest covered vertex column, with the
	// centre lifted by 0.01. Columns 3 to 5 give (3 + 5) / 2 + 0.01 = 4.01 and 1. On the water
	// surface the heights 0, 1, 2, 3 become 3, 4, 5, 3, so again 4.01 and 1; on the lake bed they
	// span 0 to 3, giving 1.51 and 1.5.
	const Case cases[] = {
		{"columns 3 to 5 of a slope", 1, false, 4.5f, 3.5f, 3, 2, 0, 4.01f, 1.0f},
		{"columns 0 to 2 of a slope of spacing 2", 2, false, 1, 8, 6, 6, 0, 1.01f, 1.0f},
		{"over the lake bed", 1, true, 2, 4, 4, 4, 0, 1.51f, 1.5f},
		// Columns 0 to 2 are raised by the 3 units of water, column 3 is the dry shore.
		{"on the water surface", 1, true, 2, 4, 4, 4, 1, 4.01f, 1.0f}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Ground(c.spacing, true, c.lake);
		L_Decal decal;
		// Needed for the lake cases, as the decal would otherwise hide and get no bounds.
		decal.canBeOnWater = 1;
		decal.drawnOnWaterSurface = c.onWaterSurface;
		Lay(decal, c.x, c.y, c.width, c.height, 0.0f);
		EXPECT_EQ(decal.visible, 1);
		EXPECT_NEAR(decal.position.z, c.centreZ, 1e-5f);
		EXPECT_NEAR(decal.halfHeight, c.halfHeight, 1e-5f);
		EXPECT_NEAR(decal.bounds.min.z, c.halfHeight, 1e-5f);
		EXPECT_EQ(decal.bounds.min.w, 1.0f);
		EXPECT_EQ(decal.bounds.max.x, c.x);
		EXPECT_EQ(decal.bounds.max.y, c.y);
		EXPECT_EQ(decal.bounds.max.z, decal.position.z);
	}

	// A decal drawn without the frustum test gets no bounds and keeps its height.
	Ground(1, true);
	// Lay is not used here because it turns alwaysDraw off; this decal keeps the default. The
	// window is still worked out, but the height of 7 it was given stays.
	L_Decal always;
	always.terrain = &Terrain();
	always.SetEndWidth(3, 0);
	always.SetEndHeight(2, 0);
	always.SetPosition(L_Vector(4.5f, 3.5f, 7.0f, 1.0f));
	always.Update(0);
	EXPECT_EQ(always.dirty, 0);
	EXPECT_EQ(always.columnCount, 3);
	EXPECT_EQ(always.position.z, 7.0f);
	EXPECT_EQ(always.halfHeight, 0.0f);
	EXPECT_EQ(always.bounds.max, L_Vector(0, 0, 0));
}

TEST_F(DecalTerrainTest, ADecalThatCannotBeOnWaterHidesOverTheLake)
{
	Ground(1, true, true);
	L_Decal decal;
	// The centre at x 1.5 is in the lake. The decal hides before a window is made, and it stays
	// dirty so that each update tests again.
	Lay(decal, 1.5f, 4.0f, 2, 2, 0.0f);
	EXPECT_EQ(decal.visible, 0);
	EXPECT_EQ(decal.dirty, 1);
	EXPECT_EQ(decal.firstColumn, -1);
	decal.Update(1);
	EXPECT_EQ(decal.visible, 0);

	decal.SetPosition(L_Vector(6.0f, 4.0f, 0.0f, 1.0f));
	decal.Update(2);
	EXPECT_EQ(decal.visible, 1);
	EXPECT_EQ(decal.dirty, 0);
	// Width 2 around x 6 reaches from 5 to 7, which is columns 5 and 6.
	EXPECT_EQ(decal.firstColumn, 5);
	EXPECT_EQ(decal.columnCount, 2);

	decal.SetPosition(L_Vector(0.5f, 4.0f, 0.0f, 1.0f));
	decal.Update(3);
	EXPECT_EQ(decal.visible, 0);
	EXPECT_EQ(decal.firstColumn, 5); // the window it had

	// One that may be on water shows there; without a lake test nothing is a lake.
	L_Decal swimmer;
	swimmer.canBeOnWater = 1;
	Lay(swimmer, 1.5f, 4.0f, 2, 2, 0.0f);
	EXPECT_EQ(swimmer.visible, 1);
	// With no callbacks the same spot counts as dry land, so a decal that may not be on water is
	// laid there: x 0.5 to 2.5 starts at column 0.
	L_Decal::SetWaterCallbacks(nullptr, nullptr);
	L_Decal dry;
	Lay(dry, 1.5f, 4.0f, 2, 2, 0.0f);
	EXPECT_EQ(dry.visible, 1);
	EXPECT_EQ(dry.firstColumn, 0);
}
