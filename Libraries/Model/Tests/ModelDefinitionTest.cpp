// Model definition files: hand-written minimal definitions of versions 1.0 and 1.7, the checks
// of counts, record versions and indices, damaged files, and the effect definitions that effect
// attachments take and give back.
#include "DamagedFiles.h"
#include "EffectCaches.h"
#include "EffectPoolSizes.h"
#include "FxGen.h"
#include "L_File.h"
#include "L_ModelDefinition.h"
#include "L_PointerList.h"
#include "L_Startup.h"
#include "MemoryArchive.h"
#include "MemoryFileSupport.h"
#include "MessagePresenter.h"
#include "ModelSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
bool LoadDefinition(L_ModelDefinition& definition, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return definition.Load(file);
}

// Version 1.0: skeleton 3 by index, one part (mesh 9, weights 10), a material list count of 1
// that the version does not store, one effect by archive index 2, no attachment points, no
// trailer.
Bytes Minimal10()
{
	return FromHex(
		"514D5244 304C4D44 0000803F" // header, 1.0
		"05000000 01 00" // animation set 5, references by index
		"00000000 01000000 01000000 01000000 00000000 00000000" // groups, skeletons, parts, material lists, textures, second lists
		"00000000 01000000 00000000 00000000 00000000 00000000" // attachments, effects, cloths, event data, pairs, events
		"00000000" // discarded below 1.7
		"03000000" // skeleton
		"66000000 01 01000000 01000000 00000000 09000000 00000000 00000000" // part's meshes
		"64000000 0A000000" // its weights
		"69000000 01 02000000 00000000 FFFFFFFF 00 00000000 00000000 00000000 00000000" // effect reference
		"64000000"
		"64000000 00000000"); // no attachment points
}

// Every version from 1.0 (tenths 10) to 1.7: skeleton 3 by index; a part whose variant 1 maps
// to mesh 5 of its one entry; one group whose variant fires events 0 and 3 of the one event;
// a group map sending animation 1 to group 4 of the one group; a cloth on bone list 2 (from
// 1.3 the file holds one bone list, before none). eventOffset damages the file.
Bytes Dangling(int tenths, const char* eventOffset = "00000000")
{
	static const char* const versions[8] = {"0000803F", "CDCC8C3F", "9A99993F", "6666A63F", "3333B33F", "0000C03F", "CDCCCC3F", "9A99D93F"};
	std::string hex = "514D5244 304C4D44" + std::string(versions[tenths - 10]);
	hex += "FFFFFFFF 01 00"; // no animation set, references by index
	hex += "01000000 01000000 01000000 00000000 00000000 00000000"; // groups, skeletons, parts, material lists, textures, second lists
	hex += "00000000 00000000 01000000 04000000 00000000 01000000"; // attachments, effects, cloths, event data, pairs, events
	if (tenths < 17)
		hex += "00000000"; // discarded
	if (tenths >= 13)
		hex += "01000000"; // bone lists
	if (tenths >= 14)
		hex += "00000000 00000000"; // rigid bodies, rigid-body sets
	if (tenths >= 15)
		hex += "00000000"; // vectors
	hex += "03000000"; // skeleton
	if (tenths >= 13)
		hex += "0000803F 01000000 00000000"; // bone list 0: bone 0
	hex += "66000000 01 02000000 01000000 00000000 05000000 09000000 00000000 00000000"; // meshes: variants 0 and 1 map to 0 and 5
	hex += "64000000 0A000000"; // weights
	hex += "64000000 00000000 01000000 01000000 01000000"; // group: identifier 0, weight 1, one variant, looping
	hex += "01000000 01000000 00000000 02000000 00000000 00000000 00000000 03000000"; // fires events 0 and 3
	hex += "00000000 00000000 00000000 00000000 00000000 00000000"; // three empty masks
	hex += "02000000 00000000 04000000"; // group map: 0 and 4
	hex += "69000000 01 01000000 00000000 02000000 00 00000000 00000000 00000000 00000000"; // cloth 1 on bone list 2
	hex += "65000000 FFFFFFFF"; // no rigid-body set
	hex += "64000000 00000000"; // no attachment points
	hex += "00000000 03000000 0000003F 04000000" + std::string(eventOffset) + "01 00"; // event 0
	hex += "07000000"; // its data: slot 7
	if (tenths > 11)
	{
		hex += "01 FFFFFFFF 00000000 FFFFFFFF"; // trailer
		if (tenths >= 16)
			hex += "00000000";
	}
	return FromHex(hex.c_str());
}

// The message presenter's texts while a test runs.
class RecordedMessages
{
public:
	RecordedMessages()
	{
		Texts().clear();
		m_previous = SetMessagePresenter([](const char16_t* text, const char16_t* caption, uint32_t)
			{ Texts().push_back(std::u16string(caption) + u": " + text); });
	}
	~RecordedMessages() { SetMessagePresenter(m_previous); }
	static std::vector<std::u16string>& Texts()
	{
		static std::vector<std::u16string> texts;
		return texts;
	}

private:
	MessagePresenterFn m_previous = nullptr;
};

// The fields of the 1.7 fixture that cases change, as hex.
struct Fields
{
	const char* version = "9A99D93F"; // 1.7
	const char* partMap = "00000000";
	const char* groupMap = "00000000";
	const char* animationEvent = "00000000";
	const char* effectVersion = "6A000000"; // 106
	const char* textureVersion = "65000000"; // 101
	const char* rigidKind = "FFFFFFFF";
	const char* eventDataSize = "08000000";
	const char* eventSize = "08000000";
	const char* eventOffset = "00000000";
	const char* pointVersion = "65000000";
};

// Version 1.7: names throughout, one part ("m", weights "w"), a material list of entry 5, a
// texture entry of texture 7 with two flags, one group of one version-1 variant firing event 0,
// an effect "fx" by name, attachment point 2 with a box of half extent (1 2 3), a rigid body
// of no shape, event 0 (identifier 3 at phase 0.5, slot 7 and one parameter word), and the
// trailer with its slot values.
Bytes Minimal17(const Fields& f = {})
{
	std::string hex = "514D5244 304C4D44" + std::string(f.version);
	hex += "FFFFFFFF 00 01"; // no animation set, names, second flag
	hex += "01000000 01000000 01000000 01000000 01000000 00000000"; // groups .. second lists
	hex += "00000000 01000000 00000000" + std::string(f.eventDataSize) + "00000000 01000000"; // .. events
	hex += "00000000 01000000 00000000 00000000"; // bone lists, rigid bodies, sets, vectors
	hex += "00 03000000 7300 6B00 0000"; // skeleton "sk"
	hex += "66000000 00 01000000 01000000" + std::string(f.partMap) + "00 02000000 6D00 0000 00000000 00000000";
	hex += "64000000 00 02000000 7700 0000"; // weights "w"
	hex += "66000000 01 01000000 01000000 00000000 05000000 00000000 00000000 64000000"; // material list
	hex += "66000000 01 00000000 01000000 07000000 00000000 00000000" + std::string(f.textureVersion) + "02000000 01 02";
	hex += "64000000 00000000 01000000 01000000 01000000"; // group: identifier 0, weight 1, one variant, looping
	hex += "01000000 01000000 00000000 01000000 00000000 00000000" + std::string(f.animationEvent);
	hex += "00000000 00000000 00000000 00000000 00000000 00000000"; // three empty masks
	hex += "01000000" + std::string(f.groupMap); // group index map
	hex += std::string(f.effectVersion) + "00 00 03000000 6600 7800 0000 00000000 FFFFFFFF 00 00000000 00000000 00000000 00000000";
	hex += "0000803F 00000000 00000000 00000000 00000000 00000000 00000000 0000803F 64000000"; // rotation, offset, record
	hex += "64000000 03000000 00000000 00000000 01000000"; // three points, the third with one alternative
	hex += std::string(f.pointVersion) + "FFFFFFFF FFFFFFFF 00";
	hex += "0000803F 00000040 00004040 0000803F 00000000 00000000 0000C03F 0000803F 0000803F 00000000 00000000 00000000";
	hex += "0000803F" + std::string(f.rigidKind) + "00 03000000 7200 6200 0000"; // rigid body "rb"
	hex += "00000000 00000000 00000000 0000803F 0000803F 00000000 00000000 00000000 FFFFFFFF FFFFFFFF";
	hex += "01000000 03000000 0000003F" + std::string(f.eventSize) + std::string(f.eventOffset) + "01 00"; // event
	if (std::string(f.eventDataSize) != "00000000")
		hex += "07000000 2A000000"; // slot 7, parameter 42
	hex += "01 00000000 01000000 00000000 0B000000 01000000 01000000"; // trailer
	return FromHex(hex.c_str());
}
}

TEST(ModelDefinitionTest, MinimalDefinitionsLoad)
{
	L_ModelDefinition old;
	ASSERT_TRUE(LoadDefinition(old, Minimal10())) << old.GetLoadError();
	EXPECT_EQ(old.animationSetIdentifier, 5);
	EXPECT_TRUE(old.referencesByIndex);
	ASSERT_EQ(old.skeletons.size(), 1u);
	EXPECT_EQ(old.skeletons[0].index, 3u);
	ASSERT_EQ(old.parts.size(), 1u);
	EXPECT_EQ(old.parts[0].meshes.GetEntry(0)->index, 9u);
	EXPECT_EQ(old.parts[0].weights[0].index, 10u);
	EXPECT_TRUE(old.materialLists.empty()); // the count said 1
	ASSERT_EQ(old.effects.size(), 1u);
	EXPECT_EQ(old.effects[0].resource.index, 2u);
	EXPECT_EQ(old.effects[0].bone, -1);
	EXPECT_EQ(old.attachmentPoints.GetRowCount(), 0u);
	EXPECT_EQ(old.GetAttachmentPoint(L_ModelDefinition::PreviewPoint, 0), nullptr);
	EXPECT_EQ(old.defaultMaterialList, -1);
	EXPECT_EQ(old.defaultTextures[0], -1);
	EXPECT_EQ(old.trailerValue, -1);

	L_ModelDefinition current;
	ASSERT_TRUE(LoadDefinition(current, Minimal17())) << current.GetLoadError();
	EXPECT_EQ(current.animationSetIdentifier, -1);
	EXPECT_TRUE(current.secondFlag);
	EXPECT_EQ(std::string(current.skeletons[0].name.GetNarrow()), "sk");
	EXPECT_EQ(std::string(current.parts[0].meshes.GetEntry(0)->name.GetNarrow()), "m");
	EXPECT_EQ(current.parts[0].meshes.GetEntry(1), nullptr);
	EXPECT_EQ(std::string(current.parts[0].weights[0].name.GetNarrow()), "w");
	ASSERT_EQ(current.materialLists.size(), 1u);
	EXPECT_EQ(current.materialLists[0].entries[0].index, 5u);
	EXPECT_EQ(current.textures[0].textures.entries[0].index, 7u);
	EXPECT_EQ(current.textures[0].flags[1], 2u);
	EXPECT_EQ(current.textures[0].flags[2], 0u);
	const L_AnimationGroup* group = current.GetAnimationGroup(0);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->GetAnimation(0)->GetEventIndex(0), 0u);
	EXPECT_EQ(current.GetAnimationGroup(1), nullptr);
	EXPECT_EQ(std::string(current.effects[0].resource.name.GetNarrow()), "fx");
	EXPECT_EQ(current.effects[0].offset.w, 1.0f);
	EXPECT_EQ(current.attachmentPoints.GetRowLength(2), 1u);
	const L_AttachmentPoint* preview = current.GetAttachmentPoint(L_ModelDefinition::PreviewPoint, 0);
	ASSERT_NE(preview, nullptr);
	EXPECT_EQ(preview->box.extent.z, 3.0f);
	EXPECT_EQ(preview->box.centre.z, 1.5f);
	EXPECT_EQ(current.GetAttachmentPoint(L_ModelDefinition::PreviewPoint, 1), nullptr);
	EXPECT_EQ(current.GetAttachmentPoint(0, 0), nullptr);
	ASSERT_EQ(current.rigidBodies.size(), 1u);
	EXPECT_EQ(current.rigidBodies[0].kind, -1);
	EXPECT_EQ(current.rigidBodies[0].shape, nullptr);
	EXPECT_EQ(std::string(current.rigidBodies[0].name.GetNarrow()), "rb");
	ASSERT_EQ(current.events.size(), 1u);
	const L_AnimationEvent& event = current.events[0];
	EXPECT_EQ(event.identifier, 3);
	EXPECT_EQ(event.phase, 0.5f);
	EXPECT_EQ(event.flagA, 1u);
	EXPECT_EQ(event.flagB, 0u);
	EXPECT_EQ(current.GetEventData(event)[0], 7u);
	EXPECT_EQ(current.GetEventData(event)[4], 42u);
	EXPECT_EQ(current.partVisibility[0], 1u);
	EXPECT_EQ(current.defaultMaterialList, 0);
	EXPECT_EQ(current.defaultTextures[0], 0);
	EXPECT_EQ(current.defaultTextures[1], -1);
	EXPECT_EQ(current.trailerValue, 11);
	EXPECT_EQ(current.slotValues[0], 1u);
}

TEST(ModelDefinitionTest, BadVersionsKindsAndEventDataFail)
{
	struct Case
	{
		const char* what;
		Fields fields;
	};
	auto with = [](auto change)
	{
		Fields fields;
		change(fields);
		return fields;
	};
	const Case cases[] = {
		{"version 1.8", with([](Fields& f)
							{ f.version = "6666E63F"; })},
		{"version 0.9", with([](Fields& f)
							{ f.version = "6666663F"; })},
		{"reference record 107", with([](Fields& f)
									 { f.effectVersion = "6B000000"; })},
		{"texture record 102", with([](Fields& f)
								   { f.textureVersion = "66000000"; })},
		{"attachment point record 100", with([](Fields& f)
											{ f.pointVersion = "64000000"; })},
		{"rigid body of kind 2", with([](Fields& f)
									 { f.rigidKind = "02000000"; })},
		{"rigid body of kind 5", with([](Fields& f)
									 { f.rigidKind = "05000000"; })},
		{"events with no event data", with([](Fields& f)
										  { f.eventDataSize = "00000000"; })},
		{"event data past the block", with([](Fields& f)
										  { f.eventOffset = "01000000"; })},
		{"event data of 3 bytes", with([](Fields& f)
									  { f.eventSize = "03000000"; })},
		{"event offset near 2^32", with([](Fields& f)
									   { f.eventOffset = "FCFFFFFF"; })}};
	for (const Case& c : cases)
	{
		L_ModelDefinition definition;
		EXPECT_FALSE(LoadDefinition(definition, Minimal17(c.fields))) << c.what;
		EXPECT_STRNE(definition.GetLoadError(), "") << c.what;
	}
	// A variant with no mesh and a group map entry of -1 are fine, and no warning.
	Fields none;
	none.partMap = "FFFFFFFF";
	none.groupMap = "FFFFFFFF";
	L_ModelDefinition definition;
	ASSERT_TRUE(LoadDefinition(definition, Minimal17(none))) << definition.GetLoadError();
	EXPECT_EQ(definition.parts[0].meshes.GetEntry(0), nullptr);
	EXPECT_EQ(definition.GetAnimationGroup(0), nullptr);
	EXPECT_TRUE(definition.GetLoadWarnings().empty());
}

TEST(ModelDefinitionTest, ReferencesToEntriesTheFileLacksAreDroppedWithAWarningEach)
{
	const std::vector<std::string> expected = {
		"part 0 maps variant 1 to mesh 5, which it does not hold; the variant has none",
		"animation 1 names group 4, which the file does not hold; the animation has no group",
		"group 0, variant 0 fires event 3, which the file does not hold",
		"cloth 0 names bone list 2, which the file does not hold; the cloth is not pinned",
	};
	for (int tenths = 10; tenths <= 17; ++tenths)
	{
		SCOPED_TRACE(tenths);
		RecordedMessages messages;
		L_ModelDefinition definition;
		ASSERT_TRUE(LoadDefinition(definition, Dangling(tenths))) << definition.GetLoadError();
		EXPECT_EQ(definition.GetLoadWarnings(), expected);
		// One message for the file, a line for each reference.
		std::u16string text = u"L_ModelDefinition: A model definition names what it does not hold; these references were left out:";
		for (const std::string& line : expected)
			text += u"\n" + std::u16string(line.begin(), line.end());
		EXPECT_EQ(RecordedMessages::Texts(), std::vector<std::u16string>{text});

		// The references are gone; the rest is as the file says.
		EXPECT_EQ(definition.parts[0].meshes.variantMap, (std::vector<uint32_t>{0, L_ResourceList::NoEntry}));
		EXPECT_EQ(definition.parts[0].meshes.GetEntry(0)->index, 9u);
		EXPECT_EQ(definition.parts[0].weights[0].index, 10u);
		EXPECT_EQ(definition.groupMap, (std::vector<int32_t>{0, -1}));
		const L_AnimationGroup* group = definition.GetAnimationGroup(0);
		ASSERT_NE(group, nullptr);
		ASSERT_EQ(group->GetAnimation(0)->GetEventCount(), 1u);
		EXPECT_EQ(group->GetAnimation(0)->GetEventIndex(0), 0u);
		EXPECT_EQ(definition.GetAnimationGroup(1), nullptr);
		ASSERT_EQ(definition.cloths.size(), 1u);
		EXPECT_EQ(definition.cloths[0].bone, -1);
		EXPECT_EQ(definition.cloths[0].resource.index, 1u);
		EXPECT_EQ(definition.boneLists.size(), tenths >= 13 ? 1u : 0u);
		EXPECT_EQ(definition.skeletons[0].index, 3u);
		EXPECT_EQ(definition.GetEventData(definition.events[0])[0], 7u);
	}
}

TEST(ModelDefinitionTest, ManyDanglingReferencesAreCountedAfterTheFirstLines)
{
	// The sample's five (its group has two variants), and twenty more variants of its first part
	// on a mesh it lacks.
	ModelWriters::ModelDefinitionDescription d = ModelSamples::DanglingDefinition(1.7f);
	d.parts[0].meshes.variantMap.insert(d.parts[0].meshes.variantMap.end(), 20, 9);
	RecordedMessages messages;
	L_ModelDefinition definition;
	ASSERT_TRUE(LoadDefinition(definition, ModelWriters::WriteModelDefinition(d, 1.7f))) << definition.GetLoadError();
	EXPECT_EQ(definition.GetDroppedReferenceCount(), 25u);
	ASSERT_EQ(definition.GetLoadWarnings().size(), size_t(L_ModelDefinition::MaxWarningLines));
	EXPECT_EQ(definition.GetLoadWarnings()[1], "part 0 maps variant 3 to mesh 9, which it does not hold; the variant has none");
	ASSERT_EQ(RecordedMessages::Texts().size(), 1u);
	const std::u16string& text = RecordedMessages::Texts()[0];
	EXPECT_EQ(text.substr(text.size() - 11), u"\nand 9 more");
	EXPECT_EQ(std::count(definition.parts[0].meshes.variantMap.begin(), definition.parts[0].meshes.variantMap.end(), L_ResourceList::NoEntry), 21);
}

TEST(ModelDefinitionTest, DamagedOlderFilesWithDanglingReferencesAreStillRefused)
{
	RecordedMessages messages;
	for (int tenths = 10; tenths <= 17; ++tenths)
	{
		SCOPED_TRACE(tenths);
		L_ModelDefinition definition;
		ExpectEveryTruncationFails(Dangling(tenths), [&](const Bytes& bytes)
			{ return LoadDefinition(definition, bytes); });
		// An event whose data lies past the event data contradicts the file's own sizes.
		EXPECT_FALSE(LoadDefinition(definition, Dangling(tenths, "01000000")));
		EXPECT_STREQ(definition.GetLoadError(), "an event's data lies outside the event data");
		EXPECT_TRUE(definition.GetLoadWarnings().empty());
	}
	EXPECT_TRUE(RecordedMessages::Texts().empty());
}

TEST(ModelDefinitionTest, DamagedFilesFailCleanly)
{
	// Damage that only names a missing entry loads with a warning, not shown here.
	RecordedMessages messages;
	for (const Bytes& whole : {Minimal10(), Minimal17()})
	{
		L_ModelDefinition definition;
		ExpectEveryTruncationFails(whole, [&](const Bytes& bytes)
			{ return LoadDefinition(definition, bytes); });
		LoadWithEveryWordMadeHuge(whole, 12, [&](const Bytes& bytes)
			{ return LoadDefinition(definition, bytes); });
	}
}

namespace
{
class ModelDefinitionEffectTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		InitEffectDefinitionPool();
		for (int i = 0; i < 4; ++i)
		{
			std::vector<uint8_t> bytes;
			std::string error;
			ASSERT_TRUE(fxgen::CompileJson(R"({ "format": "EFTD", "duration": 500 })", bytes, error)) << error;
			m_archive.Add(std::to_string(i).c_str(), bytes);
		}
		SetEffectDefinitionTable(4, &m_archive);
	}
	void TearDown() override
	{
		FreeEffectDefinitionPool();
		FreeEffectDefinitionTable();
	}

	MemoryArchive m_archive;
};
}

TEST_F(ModelDefinitionEffectTest, EffectsByIndexAndByNameTakeAndGiveBackDefinitions)
{
	const uint32_t poolSize = EffectPoolSizes::definitions;
	{
		L_ModelDefinition byIndex, byName, again;
		ASSERT_TRUE(LoadDefinition(byIndex, Minimal10()));
		ASSERT_TRUE(LoadDefinition(again, Minimal10()));
		ASSERT_TRUE(LoadDefinition(byName, Minimal17()));
		L_PointerListNode* shared = byIndex.GetEffectDefinition(0);
		ASSERT_NE(shared, nullptr);
		EXPECT_EQ(again.GetEffectDefinition(0), shared);
		EXPECT_EQ(GetEffectDefinitionCounts(2).references, 2u);
		L_PointerListNode* blank = byName.GetEffectDefinition(0);
		ASSERT_NE(blank, nullptr);
		EXPECT_NE(blank, shared);
		EXPECT_EQ(GetEffectDefinitionCounts(2).used, 2u);

		byIndex.Reset();
		EXPECT_EQ(byIndex.GetEffectCount(), 0u);
		EXPECT_EQ(GetEffectDefinitionCounts(2).references, 1u);
		byName.Reset();
		EXPECT_EQ(GetEffectDefinitionCounts(2).used, 1u);
		// The last holder gives its definition back on destruction.
	}
	EXPECT_EQ(GetEffectDefinitionCounts(2).free, poolSize);
	EXPECT_FALSE(GetEffectDefinitionCounts(2).loaded);

	// An index past the table gets a null definition and the load still succeeds.
	SetEffectDefinitionTable(2, &m_archive);
	L_ModelDefinition missing;
	ASSERT_TRUE(LoadDefinition(missing, Minimal10()));
	EXPECT_EQ(missing.GetEffectCount(), 1u);
	EXPECT_EQ(missing.GetEffectDefinition(0), nullptr);
	// A failed load through an entry point holds nothing and leaves the definition empty.
	MemoryArchive archive;
	Bytes cut = Minimal17();
	cut.resize(cut.size() - 1);
	archive.Add("cut", cut);
	EXPECT_FALSE(missing.LoadFromArchive(&archive, 0));
	EXPECT_EQ(missing.GetEffectCount(), 0u);
	EXPECT_TRUE(missing.parts.empty());
	EXPECT_EQ(missing.attachmentPoints.GetRowCount(), 0u);
	EXPECT_EQ(GetEffectDefinitionCounts(0).free, poolSize);
}
