// The effect and decal lists on the sample content: new items' names and ids, the engine
// objects they take and give back, the previews, placement checks, the rubber band and the
// ground queries that loading the effect list installs.
#include "CDecalTypeList.h"
#include "CEffectTypeList.h"
#include "CItemSelection.h"
#include "CWedDoc.h"
#include "EffectCaches.h"
#include "EffectPools.h"
#include "ItemListById.h"
#include "L_ArchiveRegistry.h"
#include "L_Decal.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_LakeManager.h"
#include "L_MaterialManager.h"
#include "L_ResourceDatabase.h"
#include "L_TerrainManager.h"
#include "ParticleGround.h"
#include "ParticleWorldQueries.h"
#include "PlatformTime.h"
#include "RasterizerFixture.h"
#include "TerrainWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Sample rows: effects 1 "Smoke", 2 "Fire"; decals 1 "Scorch", 2 a second placeable decal.
constexpr int32_t Smoke = 1;
constexpr int32_t Fire = 2;
constexpr int32_t Scorch = 1;
constexpr uint32_t DecalVertexFormat = 722;

using Ids = std::vector<uint32_t>;

Ids IdsOf(const L_PointerList& list)
{
	Ids ids;
	for (const L_PointerList::Node* node = list.GetHead(); node != nullptr; node = node->next)
		ids.push_back(ItemOfNode(node)->GetId());
	return ids;
}

std::string NameOf(const CWorldItem* item)
{
	L_String name;
	item->GetName(name);
	return name.GetNarrow();
}

// The catalogue's selection as a rubber band sees it.
class RecordedSelection final : public CItemSelection
{
public:
	void SelectItem(CWorldItem* item) override { selected.push_back(item->GetId()); }
	void DeselectItem(CWorldItem* item) override { deselected.push_back(item->GetId()); }
	Ids selected, deselected;
};

// A document on the sample content with a flat 32 x 32 terrain, the effect pools built and a
// pool of placed decals; the camera stands at (16, -5, 1) looking along +y with z up, so the
// left half of the screen sees x below 16.
class EffectDecalListsTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		L_MaterialManager::Init();
		L_ArchiveStreamSource* archives[L_TerrainManager::ArchiveCount] = {};
		ASSERT_TRUE(L_TerrainManager::Init(archives));
		ASSERT_TRUE(L_LakeManager::Init(L_LakeArchiveContext(), nullptr, nullptr));
		CWedDocSetup setup;
		setup.programFolder.SetNarrow(TOVARA_SAMPLE_CONTENT);
		m_document = std::make_unique<CWedDoc>(setup);
		ASSERT_TRUE(InitEffectPools());
		GivePlacedDecals(3000);

		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = 32;
		TerrainWriters::TerrainField field;
		ASSERT_TRUE(TerrainWriters::BuildTerrainField(build, field));
		HLTERRAIN terrain = L_TerrainManager::AllocateTerrain();
		ASSERT_TRUE(TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *L_TerrainManager::GetTerrain(terrain)));
		m_document->GetWorld().SetTerrainHandle(terrain);
		L_Rasterizer::SetViewMatrix(L_Vector(16.0f, -5.0f, 1.0f), L_Vector(16.0f, 0.0f, 1.0f), L_Vector(0.0f, 0.0f, 1.0f));
	}

	void TearDown() override
	{
		m_effects.reset();
		m_decals.reset();
		FreeEffectPools();
		m_document.reset();
		L_LakeManager::Kill();
		L_TerrainManager::Kill();
		GetResourceDatabase().Clear();
		L_MaterialManager::Kill();
		RasterizerTest::TearDown();
		L_ArchiveRegistry::Instance().Clear();
		std::error_code ignored;
		fs::current_path(fs::temp_directory_path(), ignored);
	}

	void GivePlacedDecals(uint32_t count)
	{
		ASSERT_TRUE(m_document->GetDecalPool().Create(count, DecalVertexFormat, 10000, nullptr, nullptr, true, true));
	}

	CEffectTypeList& Effects()
	{
		if (!m_effects)
		{
			m_effects = std::make_unique<CEffectTypeList>();
			EXPECT_TRUE(m_effects->Load(m_document.get()));
		}
		return *m_effects;
	}

	CDecalTypeList& Decals()
	{
		if (!m_decals)
		{
			m_decals = std::make_unique<CDecalTypeList>();
			EXPECT_TRUE(m_decals->Load(m_document.get()));
		}
		return *m_decals;
	}

	// Effects stand at their position; decals are fitted to the terrain at the next update.
	CWorldItem* PlaceEffect(uint32_t id, float x, float y)
	{
		CEffectItem* item = Effects().CreateItem(Smoke, id);
		item->SetPosition(L_Vector(x, y, 0.0f));
		return item;
	}

	CDecalItem* PlaceDecal(uint32_t id, float x, float y)
	{
		CDecalItem* item = Decals().CreateItem(Scorch, id);
		item->SetPosition(L_Vector(x, y, 0.0f));
		// A fixed tick, well past any decal's fade-in from its time base of 0.
		m_document->GetDecalPool().Update(1000000);
		return item;
	}

	CWedDoc& Document() { return *m_document; }

	std::unique_ptr<CWedDoc> m_document;
	std::unique_ptr<CEffectTypeList> m_effects;
	std::unique_ptr<CDecalTypeList> m_decals;
};

// Three new items of one type take "<type> 0" to "2" and are filed by id; the number of a
// deleted one is given to the next new item.
template <typename List>
void ExpectNumberedNames(List& list, CWedDoc& document, int32_t type, const std::string& typeName)
{
	list.CreateItem(type, 7);
	list.CreateItem(type, 3);
	list.CreateItem(type, 5);
	EXPECT_EQ(IdsOf(list.GetAllItems()), Ids({3, 5, 7}));
	EXPECT_EQ(NameOf(list.FindItem(7)), typeName + " 0");
	EXPECT_EQ(NameOf(list.FindItem(3)), typeName + " 1");
	EXPECT_EQ(NameOf(list.FindItem(5)), typeName + " 2");

	list.DeleteItem(list.FindItem(3));
	EXPECT_FALSE(document.GetScriptNames().IsInUse(L_String((typeName + " 1").c_str())));
	CWorldItem* next = list.CreateItem(type, 9);
	EXPECT_EQ(NameOf(next), typeName + " 1");
	EXPECT_EQ(next->GetTypeIndex(), type);
	EXPECT_EQ(IdsOf(list.GetAllItems()), Ids({5, 7, 9}));

	// -1 and an index past the records make nothing and name nothing.
	const uint32_t names = document.GetScriptNames().GetNames().GetCount();
	EXPECT_EQ(list.CreateItem(-1, 11), nullptr);
	EXPECT_EQ(list.CreateItem(int32_t(list.GetTypeCount()), 11), nullptr);
	EXPECT_EQ(document.GetScriptNames().GetNames().GetCount(), names);
	EXPECT_FALSE(list.SetPreview(-1));
	EXPECT_FALSE(list.SetPreview(int32_t(list.GetTypeCount())));
	EXPECT_EQ(list.GetPreview(), nullptr);
}

TEST_F(EffectDecalListsTest, NewItemsAreNumberedPerTypeAndFiledById)
{
	{
		SCOPED_TRACE("effects");
		ExpectNumberedNames(Effects(), Document(), Smoke, "Smoke");
		EXPECT_EQ(Effects().FindItem(5)->GetKind(), int32_t(PlaceableEffect));
	}
	{
		SCOPED_TRACE("decals");
		ExpectNumberedNames(Decals(), Document(), Scorch, "Scorch");
		EXPECT_EQ(Decals().FindItem(5)->GetKind(), int32_t(PlaceableDecal));
	}
}

TEST_F(EffectDecalListsTest, AnEffectTakesAnInstanceThatStartsWhereItIsPlaced)
{
	L_EffectSystem& system = Document().GetEffectSystem();
	CEffectItem* item = Effects().CreateItem(Fire, 4);
	ASSERT_NE(item->GetInstance(), nullptr);
	EXPECT_EQ(item->GetEffectTypeIndex(), Fire);
	EXPECT_EQ(item->GetSecondTypeIndex(), Fire);
	EXPECT_EQ(item->GetInstance()->running, 0); // not before it stands somewhere
	EXPECT_EQ(system.GetInstanceCount(), 1u);
	item->SetPosition(L_Vector(3.0f, 4.0f, 0.0f));
	EXPECT_EQ(item->GetInstance()->running, 1);

	// Deleting gives the instance back; emptying the list gives back every one.
	Effects().DeleteItem(item);
	EXPECT_EQ(system.GetInstanceCount(), 0u);
	Effects().CreateItem(Fire, 5);
	Effects().CreateItem(Smoke, 6);
	EXPECT_EQ(system.GetInstanceCount(), 2u);
	Effects().DeleteAllItems();
	EXPECT_EQ(system.GetInstanceCount(), 0u);
	EXPECT_TRUE(Effects().GetAllItems().IsEmpty());

	// A definition that cannot be read still places the effect, without an instance, so its
	// values are kept; the preview of such a type is refused.
	SetEffectDefinitionTable(0, nullptr);
	CEffectItem* unread = Effects().CreateItem(Smoke, 8);
	ASSERT_NE(unread, nullptr);
	EXPECT_EQ(unread->GetInstance(), nullptr);
	EXPECT_FALSE(Effects().SetPreview(Smoke));
	EXPECT_EQ(Effects().GetPreview(), nullptr);
}

TEST_F(EffectDecalListsTest, TheEffectPreviewRunsInTheViewsSystemUntilReplaced)
{
	L_EffectSystem view;
	Effects().SetPreviewEffectSystem(&view);
	ASSERT_TRUE(Effects().SetPreview(Smoke));
	const CEffectItem* preview = Effects().GetPreview();
	ASSERT_NE(preview, nullptr);
	EXPECT_EQ(preview->GetId(), CEffectTypeList::PreviewId);
	EXPECT_TRUE(preview->IsVisible());
	EXPECT_TRUE(preview->IsHighlighted());
	EXPECT_EQ(preview->GetKind(), int32_t(PlaceableEffect));
	EXPECT_EQ(preview->GetEffectTypeIndex(), Smoke);
	ASSERT_NE(preview->GetInstance(), nullptr);
	EXPECT_EQ(preview->GetInstance()->running, 1);
	EXPECT_EQ(view.GetInstanceCount(), 1u);
	EXPECT_EQ(Document().GetEffectSystem().GetInstanceCount(), 0u);
	EXPECT_TRUE(Effects().GetAllItems().IsEmpty()); // not a placed item

	// The next preview replaces it; -1 leaves none.
	ASSERT_TRUE(Effects().SetPreview(Fire));
	EXPECT_EQ(Effects().GetPreview()->GetEffectTypeIndex(), Fire);
	EXPECT_EQ(view.GetInstanceCount(), 1u);
	EXPECT_FALSE(Effects().SetPreview(-1));
	EXPECT_EQ(Effects().GetPreview(), nullptr);
	EXPECT_EQ(view.GetInstanceCount(), 0u);

	// Emptying the list takes the preview too.
	ASSERT_TRUE(Effects().SetPreview(Fire));
	Effects().DeleteAllItems();
	EXPECT_EQ(Effects().GetPreview(), nullptr);
	EXPECT_EQ(view.GetInstanceCount(), 0u);
}

TEST_F(EffectDecalListsTest, ADecalPreviewComesFromThePlacedPoolAndOutlivesTheItems)
{
	L_DecalPool& pool = Document().GetDecalPool();
	ASSERT_TRUE(Decals().SetPreview(Scorch));
	const CDecalItem* preview = Decals().GetPreview();
	ASSERT_NE(preview, nullptr);
	ASSERT_NE(preview->GetDecal(), nullptr);
	EXPECT_EQ(preview->GetId(), CWorldItem::NoId);
	EXPECT_EQ(preview->GetKind(), int32_t(PlaceableDecal));
	EXPECT_EQ(preview->GetTypeIndex(), Scorch);
	EXPECT_EQ(preview->GetOpacity(), Decals().GetType(Scorch)->alpha);
	EXPECT_EQ(pool.GetActiveCount(), 1u);

	ASSERT_TRUE(Decals().SetPreview(2));
	EXPECT_EQ(pool.GetActiveCount(), 1u); // the first one's decal went back
	Decals().CreateItem(Scorch, 4);
	EXPECT_EQ(pool.GetActiveCount(), 2u);
	Decals().DeleteAllItems();
	EXPECT_EQ(pool.GetActiveCount(), 1u);
	ASSERT_NE(Decals().GetPreview(), nullptr);

	EXPECT_TRUE(Decals().Shutdown());
	EXPECT_EQ(pool.GetActiveCount(), 0u);
	EXPECT_FALSE(Decals().Shutdown());
}

TEST_F(EffectDecalListsTest, ADeletedDecalsEngineDecalServesTheNextOne)
{
	GivePlacedDecals(2);
	CDecalItem* first = Decals().CreateItem(Scorch, 1);
	CDecalItem* second = Decals().CreateItem(Scorch, 2);
	ASSERT_NE(first->GetDecal(), nullptr);
	ASSERT_NE(second->GetDecal(), nullptr);
	EXPECT_EQ(Decals().CreateItem(Scorch, 3)->GetDecal(), nullptr); // a full pool: placed all the same

	L_Decal* freed = first->GetDecal();
	Decals().DeleteItem(first);
	CDecalItem* next = Decals().CreateItem(Scorch, 4);
	EXPECT_EQ(next->GetDecal(), freed);
	EXPECT_EQ(Document().GetDecalPool().GetActiveCount(), 2u);
}

TEST_F(EffectDecalListsTest, PlacementChecksStopAtTheNearestVisibleNeighbour)
{
	struct Case
	{
		const char* name;
		float y; // of both: behind the camera at -20
		float x; // of the checked effect; the placed one stands at 10
		uint32_t id;
		bool expected;
	};
	const Case cases[] = {{"1.9 apart", 20.0f, 11.9f, 2, false}, {"2.0 apart", 20.0f, 12.0f, 2, true},
		{"the item itself", 20.0f, 10.0f, 1, true}, {"a hidden neighbour", -20.0f, 10.0f, 2, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Effects().DeleteAllItems();
		PlaceEffect(1, 10.0f, c.y);
		Effects().UpdateVisibleItems();
		ASSERT_EQ(Effects().GetVisibleItems().GetCount(), c.y > 0.0f ? 1u : 0u);
		CEffectItem checked;
		checked.SetId(c.id);
		checked.SetKind(PlaceableEffect);
		checked.SetPosition(L_Vector(c.x, c.y, 0.0f));
		EXPECT_EQ(Effects().CheckPlacement(checked), c.expected);
	}
	// Other kinds pass each list at once.
	CDecalItem decal;
	decal.SetKind(PlaceableDecal);
	decal.SetPosition(L_Vector(10.0f, 20.0f, 0.0f));
	EXPECT_TRUE(Effects().CheckPlacement(decal));
}

TEST_F(EffectDecalListsTest, DecalBoxesThatOverlapRefuseThePlacement)
{
	// Scorch decals are 4 units across: boxes 3 apart overlap, 5 apart do not.
	PlaceDecal(1, 10.0f, 20.0f);
	Decals().UpdateVisibleItems();
	ASSERT_EQ(Decals().GetVisibleItems().GetCount(), 1u);
	struct Case
	{
		const char* name;
		float x;
		uint32_t id;
		bool expected;
	};
	const Case cases[] = {{"3 apart", 13.0f, 2, false}, {"5 apart", 15.0f, 2, true}, {"the item itself", 10.0f, 1, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		CDecalItem* checked = PlaceDecal(c.id + 10, c.x, 20.0f);
		checked->SetId(c.id);
		EXPECT_EQ(Decals().CheckPlacement(*checked), c.expected);
		checked->SetId(c.id + 10);
		Decals().DeleteItem(checked);
	}
	CEffectItem effect;
	effect.SetKind(PlaceableEffect);
	effect.SetPosition(L_Vector(10.0f, 20.0f, 0.0f));
	EXPECT_TRUE(Decals().CheckPlacement(effect));
}

TEST_F(EffectDecalListsTest, TheRubberBandAddsOrReplacesAndSkipsLockedItems)
{
	const L_ScreenRect leftHalf{0, 0, int(HeadlessDisplayWidth / 2), int(HeadlessDisplayHeight)};
	struct Case
	{
		const char* name;
		bool add;
		Ids selected, deselected;
	};
	// Item 1 left of the middle, 2 right of it, 3 left but locked.
	const Case cases[] = {{"replacing", false, {1}, {2}}, {"adding", true, {1}, {}}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		Effects().DeleteAllItems();
		Decals().DeleteAllItems();
		PlaceEffect(1, 12.0f, 20.0f);
		PlaceEffect(2, 20.0f, 20.0f);
		PlaceEffect(3, 12.0f, 20.0f)->SetLocked(1);
		PlaceDecal(1, 11.0f, 20.0f);
		PlaceDecal(2, 21.0f, 20.0f);
		PlaceDecal(3, 11.0f, 20.0f)->SetLocked(1);
		Effects().UpdateVisibleItems();
		Decals().UpdateVisibleItems();
		ASSERT_EQ(Effects().GetVisibleItems().GetCount(), 3u);
		ASSERT_EQ(Decals().GetVisibleItems().GetCount(), 3u);

		// Into the catalogue's selection.
		RecordedSelection effects, decals;
		Effects().SetSelection(&effects);
		Decals().SetSelection(&decals);
		Effects().SelectInVolume(leftHalf, c.add);
		Decals().SelectInVolume(leftHalf, c.add);
		EXPECT_EQ(effects.selected, c.selected);
		EXPECT_EQ(effects.deselected, c.deselected);
		EXPECT_EQ(decals.selected, c.selected);
		EXPECT_EQ(decals.deselected, c.deselected);
		EXPECT_TRUE(Effects().FindItem(1)->IsSelected());
		EXPECT_FALSE(Effects().FindItem(3)->IsSelected());

		// Without one, into the list's own.
		Effects().SetSelection(nullptr);
		Effects().SelectItem(Effects().FindItem(2));
		Effects().SelectInVolume(leftHalf, c.add);
		EXPECT_EQ(IdsOf(Effects().GetSelectedItems()), c.add ? Ids({1, 2}) : Ids({1}));
	}
}

TEST_F(EffectDecalListsTest, LoadingTheEffectsInstallsGroundQueriesOnTheDocumentsWorld)
{
	SetParticleGroundCallbacks(nullptr, nullptr, nullptr);
	Effects();
	EXPECT_NE(GetParticleCollisionTest(), nullptr);
	EXPECT_NE(GetParticleGroundHeight(), nullptr);
	EXPECT_NE(GetParticleGroundNormal(), nullptr);
	EXPECT_EQ(GetBoundParticleWorld().terrain, Document().GetWorld().GetTerrain());
	// The flat sample terrain lies at 0: a point 3 up with clearance 0.5.
	EXPECT_FLOAT_EQ(GetParticleGroundHeight()(L_Vector(5.0f, 5.0f, 3.0f), 0.5f), 2.49f);

	// Shut down, the list leaves the queries installed with no world to read.
	EXPECT_TRUE(Effects().Shutdown());
	EXPECT_FALSE(Effects().Shutdown());
	EXPECT_NE(GetParticleGroundHeight(), nullptr);
	EXPECT_EQ(GetBoundParticleWorld().terrain, nullptr);

	// The decal list loads once.
	EXPECT_TRUE(Decals().Load(m_document.get()));
	EXPECT_GT(Decals().GetTypeCount(), uint32_t(Scorch));
}
}
