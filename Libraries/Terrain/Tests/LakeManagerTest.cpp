// The lake manager's pool, its callbacks, and picking across lakes; L_Lake::Create's refusals.
#include "LakeTestSupport.h"

#include "L_Material.h"

namespace
{
// The axes weigh differently so that swapped arguments show: (3, 4) gives 3 + 2 * 4 = 11, while
// (4, 3) would give 10.
float FakeDepth(float x, float y)
{
	return x + 2.0f * y;
}

// Differs from the manager's default of 0.5, so the test can tell which one answered.
float FakeWind()
{
	return 0.25f;
}

// Only the x origin and the height vary. With the default eight one-unit cells, a lake from x = 0
// ends at 8 and one from x = 4 ends at 12, which the picking test relies on.
void DescribeSquare(L_LakeDesc& desc, float originX, float height, uint32_t cells = 8)
{
	LakeRectangle rectangle;
	rectangle.cellsX = rectangle.cellsY = cells;
	rectangle.originX = originX;
	rectangle.waterHeight = height;
	DescribeLakeRectangle(desc, rectangle);
}
}

using LakeManagerTest = LakeTest;

TEST_F(LakeManagerTest, PoolHoldsOneHundredLakesAndInitDoesNotGrowIt)
{
	ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	EXPECT_EQ(L_LakeManager::GetFreeCount(), 100u);
	L_LakeDesc desc;
	// Two cells a side means nine vertices a lake, which keeps a hundred of them cheap.
	DescribeSquare(desc, 0.0f, 0.0f, 2);
	std::vector<HLLAKE> handles;
	for (int n = 0; n < 100; ++n)
	{
		handles.push_back(L_LakeManager::CreateLake(desc));
		ASSERT_NE(handles.back(), nullptr) << n;
	}
	// A full pool answers null to both ways of taking a record; it does not grow.
	EXPECT_EQ(L_LakeManager::CreateLake(desc), nullptr);
	EXPECT_EQ(L_LakeManager::AllocateLake(), nullptr);

	L_LakeManager::DeleteLake(handles[40]);
	// Deleting null is allowed and frees nothing: the two calls together take the used count from
	// 100 to 99.
	L_LakeManager::DeleteLake(nullptr);
	EXPECT_EQ(L_LakeManager::GetUsedCount(), 99u);
	// The pool was full, so this can only take the record just freed, and that record must hold a
	// working lake again.
	HLLAKE again = L_LakeManager::CreateLake(desc);
	EXPECT_NE(again, nullptr);
	EXPECT_TRUE(L_LakeManager::GetLake(again)->IsCreated());

	// Kill ends every lake and leaves nothing to create from until the next Init.
	L_LakeManager::Kill();
	EXPECT_EQ(L_LakeManager::CreateLake(desc), nullptr);
	ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	// A second Init with no Kill between must leave 100 free records, not 200.
	ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
	EXPECT_EQ(L_LakeManager::GetFreeCount(), 100u);
	EXPECT_EQ(L_LakeManager::GetUsedCount(), 0u);

	// An allocated record holds no lake until it is loaded.
	HLLAKE allocated = L_LakeManager::AllocateLake();
	ASSERT_NE(allocated, nullptr);
	EXPECT_FALSE(L_LakeManager::GetLake(allocated)->IsCreated());
}

TEST_F(LakeManagerTest, CallbacksDefaultToNoDepthAndHalfWind)
{
	EXPECT_EQ(L_LakeManager::GetWaterDepth(3.0f, 4.0f), 0.0f);
	EXPECT_EQ(L_LakeManager::GetWindStrength(), 0.5f);
	int archive = 0;
	L_LakeArchiveContext context;
	// The address of a local int serves as the archive pointer. It is only stored and compared,
	// and must not be read through, as no stream lives there.
	context.textures = reinterpret_cast<L_ArchiveStreamSource*>(&archive);
	ASSERT_TRUE(L_LakeManager::Init(context, FakeDepth, FakeWind));
	EXPECT_EQ(L_LakeManager::GetWaterDepth(3.0f, 4.0f), 11.0f);
	EXPECT_EQ(L_LakeManager::GetWindStrength(), 0.25f);
	EXPECT_EQ(L_LakeManager::GetArchiveContext().textures, context.textures);
	// Kill drops the wind callback and the archive pointer, so the manager does not keep the
	// address of the local after the test returns.
	L_LakeManager::Kill();
	EXPECT_EQ(L_LakeManager::GetWindStrength(), 0.5f);
	EXPECT_EQ(L_LakeManager::GetArchiveContext().textures, nullptr);
}

TEST_F(LakeManagerTest, CreateRefusesDescriptionsItCannotBuild)
{
	struct Case
	{
		const char* name;
		float spacing, extentX, extentY;
		uint32_t layerKind, tileColumns, tileRows;
	};
	// Each row has one reason to be refused. An extent of 1.5 at spacing 2 is less than one cell,
	// and 100 units at 0.001 make about 100000 cells a side, ten billion in all, more than 32 bits
	// can count.
	const Case cases[] = {
		{"zero spacing", 0.0f, 8.0f, 8.0f, 2, 8, 8},
		{"negative spacing", -1.0f, 8.0f, 8.0f, 2, 8, 8},
		{"zero extent x", 1.0f, 0.0f, 8.0f, 2, 8, 8},
		{"zero extent y", 1.0f, 8.0f, 0.0f, 2, 8, 8},
		{"extent below one spacing", 2.0f, 1.5f, 8.0f, 2, 8, 8},
		{"grid too large", 0.001f, 100.0f, 100.0f, 2, 8, 8},
		{"tile of no columns", 1.0f, 8.0f, 8.0f, 2, 0, 8},
		{"tile of no rows", 1.0f, 8.0f, 8.0f, 2, 8, 0},
		{"kind 0", 1.0f, 8.0f, 8.0f, 0, 8, 8},
		{"kind 5", 1.0f, 8.0f, 8.0f, 5, 8, 8},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_LakeDesc desc;
		desc.SetSpacing(c.spacing);
		desc.SetExtents(c.extentX, c.extentY);
		desc.SetLayerCount(2);
		// Layer 0 is valid, so in the tile and kind rows the refusal must come from layer 1:
		// checking only the first layer would not be enough.
		desc.SetLayerKind(0, 2);
		desc.SetLayerTileSize(0, 8, 8);
		desc.SetLayerKind(1, c.layerKind);
		desc.SetLayerTileSize(1, c.tileColumns, c.tileRows);
		EXPECT_EQ(L_LakeManager::CreateLake(desc), nullptr);
		// A refused creation gives its record back; otherwise each row would cost the pool one.
		EXPECT_EQ(L_LakeManager::GetFreeCount(), 100u); // the record stays free
		// A lake outside the pool must refuse too, which places the check in L_Lake::Create and
		// not only in the manager.
		L_Lake lake;
		EXPECT_FALSE(lake.Create(desc));
	}
}

TEST_F(LakeManagerTest, PickingAsksTheLakesInListOrder)
{
	// Two overlapping lakes at different heights: the first taken answers first.
	L_LakeDesc low, high;
	// The low lake covers x from 0 to 8 at height 1 and the high one 4 to 12 at height 3, so both
	// lie under x = 6.
	DescribeSquare(low, 0.0f, 1.0f);
	DescribeSquare(high, 4.0f, 3.0f);
	HLLAKE first = L_LakeManager::CreateLake(low);
	HLLAKE second = L_LakeManager::CreateLake(high);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	L_Vector hit;
	L_Plane plane;
	// Going down, the segment meets the water at 3 before the water at 1, yet the answer is 1:
	// list order decides, not distance.
	ASSERT_TRUE(L_LakeManager::IntersectSegment(L_Vector(6.0f, 2.0f, 10.0f), L_Vector(6.0f, 2.0f, -10.0f), hit, plane));
	EXPECT_EQ(hit.z, 1.0f);
	EXPECT_NEAR(plane.normal.z, 1.0f, 1e-5f);
	ASSERT_TRUE(L_LakeManager::IntersectRay(L_Vector(10.0f, 2.0f, 10.0f), L_Vector(0.0f, 0.0f, -1.0f), hit, plane));
	EXPECT_EQ(hit.z, 3.0f); // only the second lake reaches x = 10
	// The point at 3.5 is 0.5 above the second lake, within the distance of 1, so a lake that
	// finds nothing passes the question on to the next.
	ASSERT_TRUE(L_LakeManager::FindSurfacePoint(L_Vector(6.0f, 2.0f, 3.5f), 1.0f, hit, plane));
	EXPECT_EQ(hit.z, 3.0f); // the first lake's water is 2.5 below
	EXPECT_FALSE(L_LakeManager::IntersectSegment(L_Vector(30.0f, 2.0f, 10.0f), L_Vector(30.0f, 2.0f, -10.0f), hit, plane));

	// Deleting a lake also takes it out of picking, so the same segment now reaches the second
	// one.
	L_LakeManager::DeleteLake(first);
	ASSERT_TRUE(L_LakeManager::IntersectSegment(L_Vector(6.0f, 2.0f, 10.0f), L_Vector(6.0f, 2.0f, -10.0f), hit, plane));
	EXPECT_EQ(hit.z, 3.0f);
}

TEST_F(LakeManagerTest, CreateKeepsWavesEffectsAndTheGrid)
{
	LakeRectangle rectangle;
	rectangle.spacing = 2.0f;
	rectangle.cellsX = 10;
	rectangle.cellsY = 6;
	rectangle.originX = -4.0f;
	rectangle.originY = 3.0f;
	rectangle.waterHeight = 1.5f;
	L_LakeDesc desc;
	DescribeLakeRectangle(desc, rectangle, 8, 16);
	DescribeEveryLayerKind(desc);
	DescribeWavesAndEffects(desc);
	desc.SetScale(2.5f);
	// Entries written directly, past what the setters allow: the lake clamps them itself.
	L_LakeEffectDesc& effect = *desc.GetEffect(0);
	effect.tiedToWaveTrough = 1; // both flags: the trough, set last, wins
	effect.coneAngle = 400.0f;
	effect.rangeMinimum = -3.0f;
	L_LakeWaveDesc& wave = *desc.GetWave(1);
	// The lake takes the size of a negative amplitude or wavelength, where the description's
	// setters turn it into 0. So -7 becomes 7 here, and -12 becomes 12 and then 10.
	wave.amplitude = -12.0f;
	wave.wavelength = -7.0f;
	wave.speed = 0.0f;

	L_Lake* lake = MakeLake(desc);
	ASSERT_NE(lake, nullptr);
	EXPECT_EQ(lake->GetCellColumns(), 10u);
	EXPECT_EQ(lake->GetCellRows(), 6u);
	EXPECT_EQ(lake->GetVertexColumns(), 11u);
	EXPECT_EQ(lake->GetScale(), 2.5f);
	// Column 2 and row 1 at spacing 2 from (-4, 3) give x = -4 + 4 = 0 and y = 3 + 2 = 5.
	EXPECT_EQ(lake->GetVertexPosition(2, 1), L_Vector(0.0f, 5.0f, 1.5f));
	EXPECT_EQ(lake->GetVertexColor(3, 3), 0xFFFFFFFFu);
	EXPECT_EQ(lake->GetVertex(0).specular, 0xFF000000u);
	lake->SetVertexFlags(3, 2, LakeVertexDry);
	// The offsets 7.9 and 5.1 are 3.95 and 2.55 cells. Rounding down gives vertex (3, 2), the
	// cell's lower-left corner; the nearest vertex would be (4, 3), which is not dry.
	EXPECT_EQ(lake->GetVertexFlagsAt(-4.0f + 7.9f, 3.0f + 5.1f), uint32_t(LakeVertexDry));
	EXPECT_EQ(lake->GetPerTileLayerCount(), 4u);
	EXPECT_EQ(lake->GetLayerTileColumns(2), 8u);

	ASSERT_EQ(lake->GetWaveCount(), 2u);
	EXPECT_TRUE(lake->GetWaveDirection(0).IsNear(L_Vector(0.70710677f, 0.70710677f, 0.0f), 1e-5f));
	EXPECT_EQ(lake->GetWaveAmplitude(0), 0.2f);
	EXPECT_EQ(lake->GetWaveSpeed(0), 1.5f);
	EXPECT_EQ(lake->GetWaveAffectedByWind(0), 1);
	EXPECT_EQ(lake->GetWaveAffectedByDepth(1), 1);
	EXPECT_EQ(lake->GetWaveAmplitude(1), 10.0f); // |-12| kept to 10
	EXPECT_EQ(lake->GetWavelength(1), 7.0f);
	EXPECT_EQ(lake->GetWaveSpeed(1), 0.01f);
	EXPECT_EQ(lake->GetViscosity(), 0.25f);
	// The lake's own setter clamps as well, so a change after creation keeps to the same 0 to 1.
	lake->SetViscosity(3.0f);
	EXPECT_EQ(lake->GetViscosity(), 1.0f);

	ASSERT_EQ(lake->GetEffectCount(), 1u);
	const L_LakeEffect& kept = lake->GetEffect(0);
	// The lake's copy of an effect points back at its lake, and right after creation it has no
	// instance yet.
	EXPECT_EQ(kept.lake, lake);
	EXPECT_EQ(kept.resource, 7);
	EXPECT_EQ(kept.tiedToWavePeak, 0);
	EXPECT_EQ(kept.tiedToWaveTrough, 1);
	EXPECT_EQ(kept.coneAngle, 180.0f);
	EXPECT_EQ(kept.rangeMinimum, 0.0f);
	EXPECT_EQ(kept.rangeMaximum, 20.0f);
	EXPECT_EQ(kept.maxNormalAngle, 45.0f);
	EXPECT_EQ(kept.lightIndex, 2);
	EXPECT_EQ(kept.instance, nullptr);

	// The material takes the vertex colour and clamps and filters every layer's sampler.
	const L_Material& look = *L_Rasterizer::GetHandleObject(lake->GetMaterial());
	EXPECT_EQ(look.diffuseSource, uint32_t(D3DMCS_COLOR1));
	for (uint32_t n = 0; n < 4; ++n)
	{
		EXPECT_EQ(look.samplers[n].addressU, uint32_t(D3DTADDRESS_CLAMP));
		EXPECT_EQ(look.samplers[n].minFilter, uint32_t(D3DTEXF_LINEAR));
	}
}
