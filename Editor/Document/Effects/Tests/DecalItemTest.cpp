// Placed decals: defaults, what the setters and overrides store and hand to the engine decal,
// the copy for undo (which keeps the target's decal flag, orientation and lock), and the set-up
// of an engine decal from a decal type for placed, preview and shadow decals.
#include "CDecalItem.h"
#include "DecalSetup.h"
#include "L_Decal.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "L_Startup.h"
#include "RenderTypes.h"

#include <gtest/gtest.h>

namespace
{
constexpr L_Color Black{0xFF000000u};

// Gives every test a fresh engine decal wrapped in a list node, because CDecalItem reaches its
// decal through a node. No decal pool takes part.
class DecalItemTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		L_MaterialManager::Init(); // the default materials come from its pool
		m_node.value = &m_decal;
	}
	// Runs before m_decal is destroyed, so a test that makes materials releases them in its own
	// body, while the manager is still up.
	void TearDown() override { L_MaterialManager::Kill(); }

	L_Decal m_decal;
	L_PointerListNode m_node{}; // what the pool hands out
};

L_Vector PositionOf(const CWorldItem& item)
{
	L_Vector position;
	item.GetPosition(position);
	return position;
}

TEST_F(DecalItemTest, NewItemHasTheDefaults)
{
	CDecalItem item;
	EXPECT_EQ(item.GetPriority(), 50);
	EXPECT_EQ(item.GetColor().value, 0xFFFFFFFFu);
	// Stays 0 until SetOpacity is called; the shadow cases of the set-up test rely on this value.
	EXPECT_EQ(item.GetOpacity(), 0.0f);
	EXPECT_EQ(item.GetDecalFlag(), 0);
	EXPECT_EQ(item.GetDecal(), nullptr);
}

// The same calls run twice. The item must store the same values both times, and only the pass with
// a decal may change m_decal.
TEST_F(DecalItemTest, SettersStoreAndPassOnToTheDecal)
{
	for (bool withDecal : {true, false})
	{
		SCOPED_TRACE(withDecal ? "with a decal" : "without a decal");
		// Clears what the first pass wrote. Without this the priority would still be 7 in the
		// second pass and the check for 0 would fail.
		m_decal.Reset();
		CDecalItem item;
		if (withDecal)
			item.SetDecal(&m_node);
		item.SetHeightOffset(3.0f); // not absolute any more: decals still ignore the offset
		item.SetPosition(L_Vector(4.0f, 5.0f, 6.0f, 0.5f));
		// With the offset of 3 applied, z would be 9 instead of 6.
		EXPECT_EQ(PositionOf(item), L_Vector(4.0f, 5.0f, 6.0f));
		// w needs its own check because the vector comparison leaves it out: the same
		// three-argument form has to equal a position with w 0.5 here and one with w 0.25 in the
		// copy test.
		EXPECT_EQ(PositionOf(item).w, 0.5f);
		item.Translate(L_Vector(1.0f, 1.0f, 1.0f));
		EXPECT_EQ(PositionOf(item), L_Vector(5.0f, 6.0f, 7.0f)); // no offset on translation either
		item.SetAngles(10.0f, 20.0f, 90.0f);
		EXPECT_EQ(item.GetAngleZ(), 90.0f);
		item.SetScale(L_Vector(2.0f, 3.0f, 4.0f));
		item.SetColor(L_Color(0x80402010u));
		item.SetPriority(7);
		item.SetOpacity(1.5f);
		item.SetDecalFlag(1);
		EXPECT_EQ(item.GetColor().value, 0x80402010u);
		EXPECT_EQ(item.GetPriority(), 7);
		EXPECT_EQ(item.GetOpacity(), 1.5f); // the item keeps what it was given
		EXPECT_EQ(item.GetDecalFlag(), 1);
		if (!withDecal)
		{
			EXPECT_EQ(m_decal.priority, 0);
			continue;
		}
		EXPECT_EQ(m_decal.position, L_Vector(5.0f, 6.0f, 7.0f));
		// The z angle in radians: 90 * pi / 180. The x and y angles of 10 and 20 degrees would
		// give about 0.17 and 0.35, so a mixed-up axis shows.
		EXPECT_FLOAT_EQ(m_decal.angle, 1.5707963f); // positive, unlike an object's shadow
		EXPECT_EQ(m_decal.scale.x, 2.0f);
		EXPECT_EQ(m_decal.scale.y, 3.0f);
		EXPECT_EQ(m_decal.diffuseColor.value, 0x80402010u);
		EXPECT_EQ(m_decal.priority, 7);
		EXPECT_EQ(m_decal.targetAlpha, 1.0f); // the engine clamps
		// The decal flag of the item arrives in this field.
		EXPECT_EQ(m_decal.spare, 1);
	}
}

TEST_F(DecalItemTest, CopyFromKeepsTheTargetsDecalFlagOrientationAndLock)
{
	// A decal separate from the fixture's, so that the target can only have got its pointer from
	// the source.
	L_Decal other;
	L_PointerListNode otherNode{};
	otherNode.value = &other;
	CDecalItem source;
	source.SetId(12);
	source.SetName(L_String("Crater 3"));
	source.SetKind(4);
	source.SetTypeIndex(8);
	source.SetHeightOffset(2.0f);
	source.SetPosition(L_Vector(1.0f, 2.0f, 3.0f, 0.25f));
	source.SetAngles(1.0f, 2.0f, 3.0f);
	source.SetScale(L_Vector(2.0f, 2.0f, 2.0f, 0.5f));
	source.SetVisible(1);
	source.SetSelected(1);
	source.SetHighlighted(1);
	source.SetPlacementValid(0);
	source.SetOrientation(L_Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
	source.SetLocked(1);
	source.SetDecal(&otherNode);
	source.SetColor(L_Color(0xFF102030u));
	source.SetOpacity(0.25f);
	source.SetPriority(9);
	source.SetDecalFlag(1);

	CDecalItem target;
	// Set to the opposite of the source's 1, so that a copied flag would show.
	target.SetDecalFlag(0);
	target.CopyFrom(source);
	EXPECT_EQ(target.GetId(), 12u);
	L_String name;
	target.GetName(name);
	EXPECT_STREQ(name.GetNarrow(), "Crater 3");
	EXPECT_EQ(target.GetKind(), 4);
	EXPECT_EQ(target.GetTypeIndex(), 8);
	EXPECT_EQ(PositionOf(target), L_Vector(1.0f, 2.0f, 3.0f));
	EXPECT_EQ(PositionOf(target).w, 0.25f);
	EXPECT_EQ(target.GetAngleY(), 2.0f);
	L_Vector scale;
	target.GetScale(scale);
	EXPECT_EQ(scale.w, 0.5f);
	EXPECT_TRUE(target.IsVisible() && target.IsSelected() && target.IsHighlighted());
	EXPECT_FALSE(target.IsPlacementValid());
	EXPECT_FALSE(target.IsAbsoluteHeight());
	EXPECT_EQ(target.GetHeightOffset(), 2.0f);
	// The copy refers to the source's decal; no second one is made.
	EXPECT_EQ(target.GetDecal(), &other);
	EXPECT_EQ(target.GetColor().value, 0xFF102030u);
	EXPECT_EQ(target.GetOpacity(), 0.25f);
	EXPECT_EQ(target.GetPriority(), 9);
	EXPECT_EQ(target.GetDecalFlag(), 0);
	EXPECT_FALSE(target.IsLocked());
	L_Quaternion orientation;
	target.GetOrientation(orientation);
	// The source's quaternion has z 0, so a copied orientation would fail here.
	EXPECT_EQ(orientation.z, 1.0f) << "the stored default orientation stays";
}

// A type whose four sizes all differ, so that swapped widths and heights or start and end values
// are caught. The alpha of 0.75 also differs from PreviewDecalAlpha, which keeps the two apart.
CDecalType Type(uint32_t material, uint8_t clouds)
{
	CDecalType type;
	type.material = material;
	type.firstStageTexture = 0;
	type.alpha = 0.75f;
	type.priority = 12;
	type.blendsWithTerrainDiffuse = 0;
	type.blendsWithClouds = clouds;
	type.canBePlacedOnWater = 1;
	type.mature = 1;
	type.startWidth = 1.0f;
	type.startHeight = 2.0f;
	type.endWidth = 3.0f;
	type.endHeight = 4.0f;
	return type;
}

TEST_F(DecalItemTest, SetUpFollowsTheTypeForEachUse)
{
	// One row per use: the inputs first, then what the engine decal must hold afterwards.
	struct Case
	{
		const char* name;
		DecalUse use;
		uint8_t clouds;
		float spotHeight, spotWidth;
		// 1 for shadows is the value of a fresh decal, which SetUpDecal leaves as it is; the other
		// uses set it to 0.
		uint8_t alwaysDraw;
		float alpha; // of the engine decal
		float endWidth, endHeight;
		uint32_t colour;
	};
	// The first row gives spot sizes of 9 that a placed decal must ignore, keeping the type's 3
	// and 4. With height 5 and width 6 a shadow takes both; with width 0 it takes the height of 5
	// and keeps the type's width of 3.
	const Case cases[] = {{"placed", DecalUse::Placed, 0, 9.0f, 9.0f, 0, 0.75f, 3.0f, 4.0f, 0xFFFFFFFFu},
		{"placed under clouds", DecalUse::Placed, 1, 0.0f, 0.0f, 0, 0.75f, 3.0f, 4.0f, 0xFFFFFFFFu},
		// The preview starts at half opacity, and its item's opacity then sets the type's.
		{"preview", DecalUse::Preview, 0, 0.0f, 0.0f, 0, 0.75f, 3.0f, 4.0f, 0xFFFFFFFFu},
		{"shadow with spot sizes", DecalUse::Shadow, 0, 5.0f, 6.0f, 1, 0.75f, 6.0f, 5.0f, Black.value},
		{"shadow with its own width", DecalUse::Shadow, 0, 5.0f, 0.0f, 1, 0.75f, 3.0f, 5.0f, Black.value}};
	int cloudTextureMark = 0;
	// The address of a local serves as a distinct, non-null handle, since the test only compares
	// it.
	const HLTEXTURE cloudTexture = reinterpret_cast<HLTEXTURE>(&cloudTextureMark);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_Decal decal;
		L_PointerListNode node{};
		node.value = &decal;
		CDecalItem item;
		// Attached before the set-up, so that the SetOpacity call inside SetUpDecal reaches the
		// decal. Without it the preview row would end with an alpha of 0.5 instead of 0.75.
		item.SetDecal(&node);
		CPlaceableType object;
		object.spotShadowHeight = c.spotHeight;
		object.spotShadowWidth = c.spotWidth;
		int terrainMark = 0;
		DecalSetupContext context;
		context.terrain = reinterpret_cast<L_Terrain*>(&terrainMark); // only stored
		context.cloudTexture = cloudTexture;
		const HLMATERIAL made = SetUpDecal(decal, Type(DecalDefaultMaterial, c.clouds), c.use, context,
			c.use == DecalUse::Shadow ? nullptr : &item, &object);
		EXPECT_EQ(decal.terrain, context.terrain);
		EXPECT_EQ(decal.alwaysDraw, c.alwaysDraw);
		// Fatal, because the checks that follow look the material up by this handle.
		ASSERT_NE(made, nullptr);
		EXPECT_EQ(decal.ownMaterial, made);
		const L_Material* material = L_MaterialManager::GetMaterial(made);
		ASSERT_NE(material, nullptr);
		EXPECT_EQ(material->samplers[0].addressU, uint32_t(D3DTADDRESS_CLAMP));
		EXPECT_EQ(material->samplers[0].addressV, uint32_t(D3DTADDRESS_CLAMP));
		EXPECT_EQ(material->samplers[0].addressW, uint32_t(D3DTADDRESS_CLAMP));
		EXPECT_EQ(decal.generators[0], &DecalTexCoordGenerator);
		EXPECT_EQ(decal.generators[1], c.clouds ? &CloudTexCoordGenerator : nullptr);
		EXPECT_EQ(decal.drawCallback, c.clouds ? &CloudPanCallback : nullptr);
		EXPECT_EQ(decal.stageTextures[1], c.clouds ? cloudTexture : nullptr);
		EXPECT_EQ(decal.fadeInDelay + decal.fadeInTime + decal.resizeDelay + decal.resizeTime, 0u);
		EXPECT_EQ(decal.fadeOutStart, L_Decal::FadeOutNotStarted);
		EXPECT_EQ(decal.startWidth, 1.0f);
		EXPECT_EQ(decal.startHeight, 2.0f);
		EXPECT_EQ(decal.endWidth, c.endWidth);
		EXPECT_EQ(decal.endHeight, c.endHeight);
		EXPECT_EQ(decal.diffuseColor.value, c.colour);
		EXPECT_EQ(decal.specularColor.value, c.colour);
		EXPECT_EQ(decal.priority, 12);
		EXPECT_EQ(decal.blendsTerrainDiffuse, 0);
		EXPECT_EQ(decal.canBeOnWater, 1);
		EXPECT_EQ(decal.mature, 1);
		EXPECT_FLOAT_EQ(decal.targetAlpha, c.alpha);
		// Shadows are set up without an item, so this one keeps its default opacity.
		EXPECT_EQ(item.GetOpacity(), c.use == DecalUse::Shadow ? 0.0f : 0.75f);
		// The decal lets go of the material before its release, the same order that
		// ReleaseSetUpDecal follows.
		decal.Reset();
		L_MaterialManager::ReleaseMaterial(made);
	}
}

TEST_F(DecalItemTest, SetUpWithALibraryMaterialMakesNone)
{
	L_Decal decal;
	// Material 0 is not DecalDefaultMaterial, so the set-up takes the SetTexture branch and
	// returns null. The call also shows that a placed decal needs neither an item nor an object
	// type; the empty context is enough because the type does not blend with clouds.
	EXPECT_EQ(SetUpDecal(decal, Type(0, 0), DecalUse::Placed, DecalSetupContext(), nullptr, nullptr), nullptr);
	EXPECT_EQ(decal.ownMaterial, nullptr);
	decal.Reset();
}

} // namespace
