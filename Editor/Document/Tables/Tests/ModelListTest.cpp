// The model list over the sample content: one record per "Models" row with its id and file
// name, models held by the records given back by Clear, and the variants of a model event.
#include "CModelList.h"
#include "DocumentTableRecords.h"
#include "EffectModelPool.h"
#include "L_Archive.h"
#include "L_ModelDefinition.h"
#include "L_Rasterizer.h"
#include "L_ResourceCache.h"
#include "TableDatabase.h"

#include <gtest/gtest.h>

namespace
{

class ModelListTest : public TableDatabaseTest
{
protected:
	// The sample database, and its Models archive in the Models slot of the archive set.
	void OpenSampleModels()
	{
		LoadSampleContent();
		ASSERT_TRUE(m_models.Open(L_String(TOVARA_SAMPLE_CONTENT "/Archives/Models.V3X"), false));
		m_archives[L_ModelSystem::ArchiveModels] = &m_models;
	}

	L_Archive m_models;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
};

TEST_F(ModelListTest, LoadReadsTheModelsTableAndClearGivesEverythingBack)
{
	ASSERT_NO_FATAL_FAILURE(OpenSampleModels());

	CModelList list(GetResourceDatabase());
	ASSERT_TRUE(list.Load(m_archives));
	EXPECT_EQ(list.GetArchive(L_ModelSystem::ArchiveModels), &m_models);
	ASSERT_EQ(list.GetRecordCount(), 10u);
	EXPECT_EQ(list.GetRecord(0)->rowId, 2000u);
	EXPECT_STREQ(list.GetRecord(0)->fileName.GetNarrow(), "MarkerCube.mdl");
	const CModelList::Record* deck = list.FindRecordByRowId(2004);
	ASSERT_NE(deck, nullptr);
	EXPECT_STREQ(deck->fileName.GetNarrow(), "Deck.mdl");
	EXPECT_EQ(list.FindRecordByRowId(1999), nullptr);

	// A record holding a model from the list's own cache, as placed objects leave it.
	CModelList::Record* unit = list.GetRecord(1);
	unit->model = list.GetModelCache().AcquireEntry(unit->rowId, &m_models);
	ASSERT_NE(unit->model, nullptr);
	int32_t drawn = -1;
	EXPECT_TRUE(list.RandomBelow(drawn, 10));
	EXPECT_TRUE(list.Load(m_archives)); // a second load clears the first
	EXPECT_EQ(list.GetRecordCount(), 10u);
	EXPECT_EQ(list.GetRecord(1)->model, nullptr);
	list.Clear();
	EXPECT_EQ(list.GetRecordCount(), 0u);
	EXPECT_FALSE(list.RandomBelow(drawn, 10)); // the model system is reset
}

TEST_F(ModelListTest, LoadSetsUpTheEffectModelSystemOverTheSameArchives)
{
	ASSERT_NO_FATAL_FAILURE(OpenSampleModels());

	CModelList list(GetResourceDatabase());
	ASSERT_TRUE(list.Load(m_archives));
	EXPECT_EQ(EffectModelSystem().GetArchive(L_ModelSystem::ArchiveModels), &m_models);
	EXPECT_EQ(EffectModelSystem().GetDrawList().GetVertexFormat().fvf, L_ModelSystem::EffectRuntimeParams.vertexFormat);
	InitEffectModelPool();
	// The list's first model, set up in the effect runtime's system rather than the list's.
	L_PointerListNode* node = AcquireEffectModel(int32_t(list.GetRecord(0)->rowId));
	EXPECT_NE(GetEffectModel(node), nullptr);
	EXPECT_EQ(list.GetModelCache().GetCount(), 0u);
	FreeEffectModelPool();
}

TEST_F(ModelListTest, WithoutAModelsTableTheListIsEmpty)
{
	CModelList list(GetResourceDatabase());
	EXPECT_TRUE(list.Load(nullptr)); // no database at all
	EXPECT_EQ(list.GetRecordCount(), 0u);
	LoadTables(Table("Textures", {"Filename:string"}, {R"({"id": 0, "name": "T"})"}));
	EXPECT_TRUE(list.Load(nullptr));
	EXPECT_EQ(list.GetRecordCount(), 0u);
}

TEST_F(ModelListTest, VariantsOneToTenNameTheEventsResources)
{
	ModelEventRecord event;
	for (int32_t i = 0; i < 10; ++i)
		event.resources[i] = 2000 + i;
	struct Case
	{
		int32_t variant;
		int32_t model;
	};
	for (const Case& c : {Case{0, -1}, Case{1, 2000}, Case{10, 2009}, Case{11, -1}, Case{-1, -1}})
		EXPECT_EQ(GetVariantModelId(event, c.variant), c.model) << c.variant;
}

TEST_F(ModelListTest, TheAlphaReferenceFractionIsTheRenderersReferenceOver255)
{
	const float before = L_Rasterizer::SetAlphaTestCompareValue(0.5f);
	EXPECT_FLOAT_EQ(GetAlphaReferenceFraction(), 127.0f / 255.0f); // truncated, as the setter stores it
	L_Rasterizer::SetAlphaTestCompareValue(1.0f);
	EXPECT_FLOAT_EQ(GetAlphaReferenceFraction(), 1.0f);
	L_Rasterizer::SetAlphaTestCompareValue(before);
}

} // namespace
