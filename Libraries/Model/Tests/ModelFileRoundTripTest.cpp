// The mesh and model definition writers against the readers: the sample meshes in every layout
// and the sample definition in every version written, read and written again to the same bytes;
// what each version keeps and drops; the older record forms.
#include "DamagedFiles.h"
#include "L_File.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "MemoryFileSupport.h"
#include "ModelSamples.h"

#include <gtest/gtest.h>

using namespace ModelWriters;

namespace
{
// Both loaders fill an object passed in by reference and return what the reader's Load returned.
// Several tests below hand in an object that already holds an earlier load, or one a failed load
// has touched, so they also depend on Load starting afresh instead of adding to old contents.
bool LoadMesh(L_MeshData& mesh, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return mesh.Load(file);
}

bool LoadDefinition(L_ModelDefinition& definition, const Bytes& bytes)
{
	L_File file;
	OpenBytes(file, bytes);
	return definition.Load(file);
}

// These are float literals because the checks compare against the same literals, as in version >
// 1.1f or version >= 1.4f. A value reached by adding 0.1f repeatedly could land beside the literal
// and take the wrong branch.
const float DefinitionVersions[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f};
}

TEST(ModelFileRoundTripTest, SampleMeshesRoundTripInEveryLayout)
{
	struct Sample
	{
		const char* name;
		MeshDescription mesh;
	};
	const Sample samples[] = {{"cube", ModelSamples::ClosedCube()}, {"limb", ModelSamples::SkinnedLimb()}, {"flag", ModelSamples::WavingFlag()}, {"deck", ModelSamples::WalkableDeck()}, {"grid", ModelSamples::QuadGrid(4, 3)}};
	for (const Sample& sample : samples)
	{
		for (float version : {1.0f, 1.1f, 1.5f, 2.0f})
		{
			SCOPED_TRACE(std::string(sample.name) + " " + std::to_string(version));
			const Bytes written = WriteMesh(sample.mesh, version);
			L_MeshData mesh;
			ASSERT_TRUE(LoadMesh(mesh, written));
			// The loaded mesh is described again and written in the same layout, so anything the
			// reader changes or loses shows as a byte difference. A field that writer and reader
			// both ignored would still pass, which is why the flags and the triangle table are
			// checked apart from the bytes.
			EXPECT_EQ(WriteMesh(DescribeMesh(mesh), version), written);
			EXPECT_EQ(mesh.GetFlags(), sample.mesh.flags);
			// The triangle table must be empty in two cases: the sample has no adjacency, or the
			// layout is 1.0. A sample with adjacency therefore loads with an empty table from 1.0
			// and a filled one from 1.1, 1.5 and 2.0.
			EXPECT_EQ(mesh.GetTriangles().empty(), !sample.mesh.adjacency || version < 1.1f);
		}
	}
}

TEST(ModelFileRoundTripTest, SampleMeshesHoldWhatTheyDescribe)
{
	L_MeshData cube;
	ASSERT_TRUE(LoadMesh(cube, WriteMesh(ModelSamples::ClosedCube(), 2.0f)));
	EXPECT_EQ(cube.GetTriangleCount(), 12u);
	// A cube has 8 corners, but each of its 6 faces has 4 vertices of its own, giving 24 vertices
	// over 8 positions, and 2 triangles a face give the 12 above.
	EXPECT_EQ(cube.GetValueCount(L_MeshData::AttributePosition), 8u);
	EXPECT_EQ(cube.GetVertexCount(), 24u);
	EXPECT_EQ(cube.GetFlags(), uint32_t(L_MeshData::FlagShadows));
	for (const L_MeshTriangle& triangle : cube.GetTriangles())
		EXPECT_EQ(triangle.linkedEdges, 3u) << triangle.number; // closed across the split vertices

	L_MeshData deck;
	ASSERT_TRUE(LoadMesh(deck, WriteMesh(ModelSamples::WalkableDeck(), 2.0f)));
	EXPECT_TRUE(deck.GetFlags() & L_MeshData::FlagWalkable);
	// This stops the test on a wrong size, because the lines after it index the table up to entry
	// 3.
	ASSERT_EQ(deck.GetTriangles().size(), 4u);
	EXPECT_EQ(deck.GetTriangles()[3].value, ModelSamples::DeckSegmentFace);
	EXPECT_EQ(deck.GetTriangles()[0].value, 0u);
	EXPECT_EQ(deck.GetTriangles()[0].centroid.z, 1.0f);

	// The flag: from 2.0 each animation has its counts, before that the first one's apply to all.
	L_MeshData flag;
	ASSERT_TRUE(LoadMesh(flag, WriteMesh(ModelSamples::WavingFlag(), 2.0f)));
	const L_MeshAnimation* wave = flag.GetAnimation(0);
	const L_MeshAnimation* fade = flag.GetAnimation(1);
	EXPECT_EQ(wave->GetKeyCount(), 3u);
	// This compares addresses, not values: key 0 of the animation must point at the mesh's own
	// position array and not at a copy of it.
	EXPECT_EQ(wave->GetPositions(0), flag.GetPositions().data());
	// The expected height repeats the sample's arithmetic in floats, about 0.42, so that exact
	// equality can hold. Rewriting it as a rounded constant would break the comparison.
	EXPECT_EQ(wave->GetPositions(1)[2].y, 0.25f * 2.0f * std::sin(1.0f));
	EXPECT_EQ(fade->GetDiffuse(0)[0], 0xFFFF0000u);
	EXPECT_EQ(fade->GetDiffuse(1)[0], 0x00FF0000u);
	// The same object is loaded again from the 1.5 layout. The wave and fade pointers belong to
	// the first load and must not be used from here on, so the animation is fetched anew. It now
	// reports 6 animated positions and no diffuse values, although it is the one that fades.
	ASSERT_TRUE(LoadMesh(flag, WriteMesh(ModelSamples::WavingFlag(), 1.5f)));
	EXPECT_EQ(flag.GetAnimation(1)->GetAnimatedCount(L_MeshData::AttributePosition), 6u);
	EXPECT_EQ(flag.GetAnimation(1)->GetAnimatedCount(L_MeshData::AttributeDiffuse), 0u);

	L_MeshData limb;
	ASSERT_TRUE(LoadMesh(limb, WriteMesh(ModelSamples::SkinnedLimb(), 2.0f)));
	// The weights hold one range per position, so the two samples have to be changed together.
	EXPECT_EQ(limb.GetValueCount(L_MeshData::AttributePosition), uint32_t(ModelSamples::LimbWeights().ranges.size()));
}

TEST(ModelFileRoundTripTest, SampleDefinitionRoundTripsInEveryVersion)
{
	for (float version : DefinitionVersions)
	{
		SCOPED_TRACE(version);
		const Bytes written = WriteModelDefinition(ModelSamples::SampleDefinition(version), version);
		L_ModelDefinition definition;
		ASSERT_TRUE(LoadDefinition(definition, written)) << definition.GetLoadError();
		EXPECT_EQ(WriteModelDefinition(DescribeModelDefinition(definition), version), written);

		// What the version carries.
		EXPECT_EQ(definition.materialLists.size(), version >= 1.1f ? 1u : 0u);
		EXPECT_EQ(definition.boneLists.size(), version >= 1.3f ? 1u : 0u);
		EXPECT_EQ(definition.rigidBodies.size(), version >= 1.4f ? 2u : 0u);
		EXPECT_EQ(definition.vectors.size(), version >= 1.5f ? 2u : 0u);
		// The test is "greater than 1.1", not "from 1.1": versions 1.0 and 1.1 leave the value at
		// -1, and 1.2 is the first to bring the 9.
		EXPECT_EQ(definition.trailerValue, version > 1.1f ? 9 : -1);
		EXPECT_EQ(definition.slotValues[1], version >= 1.6f ? 1u : 0u);
		EXPECT_EQ(definition.parts.size(), 2u);
		EXPECT_EQ(std::string(definition.parts[1].meshes.GetEntry(0)->name.GetNarrow()), "Deck.msh");
		EXPECT_EQ(definition.GetAnimationGroup(0)->GetVariantCount(), 2u);
		EXPECT_EQ(definition.GetAnimationGroup(1), nullptr);
		EXPECT_TRUE(definition.attachments[0].sharesSkeleton);
		EXPECT_EQ(definition.GetAttachmentPoint(L_ModelDefinition::PreviewPoint, 1)->box.extent.z, 1.5f);
		EXPECT_EQ(definition.GetAttachmentPoint(L_ModelDefinition::FootprintPoint, 0)->box.extent.x, 0.5f);
		EXPECT_EQ(definition.events[1].dataOffset, 8u);
		// Before 1.4 the list of bodies is empty, as checked above, so indexing it has to stay
		// inside this branch.
		if (version >= 1.4f)
		{
			ASSERT_NE(definition.rigidBodies[0].shape, nullptr);
			EXPECT_EQ(definition.rigidBodies[0].shape->GetKind(), L_RigidBodyShape::KindSphere);
			EXPECT_EQ(definition.rigidBodies[1].shape, nullptr);
		}
	}
	// The discarded word goes before 1.7, the slot values come from 1.6.
	const size_t size15 = WriteModelDefinition(ModelSamples::SampleDefinition(1.5f), 1.5f).size();
	const size_t size16 = WriteModelDefinition(ModelSamples::SampleDefinition(1.6f), 1.6f).size();
	const size_t size17 = WriteModelDefinition(ModelSamples::SampleDefinition(1.7f), 1.7f).size();
	// The 16 slot values take 64 bytes and one more word takes 4, so 1.6 is 68 bytes longer than
	// 1.5. Version 1.7 loses that word again and ends 64 bytes above 1.5.
	EXPECT_EQ(size16, size15 + 4 + 16 * 4);
	EXPECT_EQ(size17, size16 - 4);
}

TEST(ModelFileRoundTripTest, VersionsKeepWhatTheyStoreAndDropTheRest)
{
	ModelDefinitionDescription many = ModelSamples::SampleDefinition(1.7f);
	// A striking non-zero value, so that a reader which failed to step over the word would put
	// something recognisable into a field.
	many.discardedWord = 0xDEADBEEFu;
	// The part is copied out first, so the fill value is not a reference into the vector that
	// resize may reallocate.
	const PartDescription part = many.parts[0];
	many.parts.resize(14, part);
	many.partVisibility.assign(14, 0);
	many.partVisibility[11] = 1;
	many.partVisibility[12] = 1;
	// Twenty entries, each holding its own index, make a shifted read visible: slot 15 must come
	// back as exactly 15. The slot values and texture flags are likewise made longer than the 16
	// entries that are checked.
	many.defaultTextures.resize(20);
	for (int32_t i = 0; i < 20; ++i)
		many.defaultTextures[size_t(i)] = i;
	many.slotValues.assign(18, 5);
	many.textures[0].flags.assign(20, 1);
	L_ModelDefinition definition;
	ASSERT_TRUE(LoadDefinition(definition, WriteModelDefinition(many, 1.6f))) << definition.GetLoadError();
	EXPECT_EQ(definition.parts.size(), 14u);
	EXPECT_EQ(definition.partVisibility[11], 1u);
	EXPECT_EQ(definition.partVisibility[10], 0u);
	EXPECT_EQ(definition.defaultTextures[15], 15);
	EXPECT_EQ(definition.slotValues[15], 5u);
	EXPECT_EQ(definition.textures[0].flags[15], 1u);
	EXPECT_EQ(definition.trailerValue, 9); // read after the dropped textures

	// Three default textures leave the other slots at -1; three texture flags leave the rest 0.
	ModelDefinitionDescription few = ModelSamples::SampleDefinition(1.7f);
	// The definition still holds the previous load, where slot 3 was 3 and flag 3 was 1. The
	// checks for -1 and 0 therefore also catch values left over from it.
	few.defaultTextures = {4, 5, 6};
	few.textures[0].flags = {1, 1, 1};
	ASSERT_TRUE(LoadDefinition(definition, WriteModelDefinition(few, 1.7f)));
	EXPECT_EQ(definition.defaultTextures[2], 6);
	EXPECT_EQ(definition.defaultTextures[3], -1);
	EXPECT_EQ(definition.textures[0].flags[2], 1u);
	EXPECT_EQ(definition.textures[0].flags[3], 0u);

	// No groups: no map is stored or read, whatever the description holds.
	ModelDefinitionDescription ungrouped = ModelSamples::SampleDefinition(1.7f);
	ungrouped.groups.clear();
	ASSERT_TRUE(LoadDefinition(definition, WriteModelDefinition(ungrouped, 1.7f))) << definition.GetLoadError();
	EXPECT_TRUE(definition.groupMap.empty());
	EXPECT_EQ(definition.GetAnimationGroup(0), nullptr);
}

TEST(ModelFileRoundTripTest, OlderRecordFormsLoad)
{
	ModelDefinitionDescription d = ModelSamples::SampleDefinition(1.7f);
	// Bone lists: a 1.0 index set, a 2.0 word before a 1.1 set, and one before a 1.0 set.
	IndexSetDescription plain;
	plain.version = 1.0f;
	plain.indices = {1};
	// The sample's own list is copied before d.boneLists is replaced below; it supplies the name
	// "Pins" that is checked after loading.
	IndexSetDescription nested = d.boneLists[0];
	nested.nested = true;
	IndexSetDescription nestedPlain = plain;
	nestedPlain.nested = true;
	d.boneLists = {plain, nested, nestedPlain};
	d.effects[0].version = 105;
	// An offset other than zero is put into the description so that reading back 0 proves that
	// record version 105 left it out. The sample attachment serves the same purpose: it shares the
	// skeleton in its usual form, and must not do so when written as 100.
	d.effects[0].offset = L_Vector(5.0f, 5.0f, 5.0f);
	d.attachments[0].version = 100;
	d.cloths[0].version = 100;
	d.textures[0].version = 100;
	L_ModelDefinition definition;
	ASSERT_TRUE(LoadDefinition(definition, WriteModelDefinition(d, 1.7f))) << definition.GetLoadError();
	ASSERT_EQ(definition.boneLists.size(), 3u);
	EXPECT_EQ(definition.boneLists[0].indices[0], 1u);
	EXPECT_EQ(std::string(definition.boneLists[1].name.GetNarrow()), "Pins");
	EXPECT_EQ(definition.boneLists[2].indices[0], 1u);
	EXPECT_EQ(definition.effects[0].offset.x, 0.0f); // 105 stores none
	EXPECT_EQ(definition.effects[0].rotation.w, 1.0f);
	EXPECT_FALSE(definition.attachments[0].sharesSkeleton);
	EXPECT_EQ(definition.cloths[0].rigidBodySet, -1);
	EXPECT_EQ(definition.textures[0].flags[0], 0u);

	// A bone list whose first float is neither an index set's version nor 2.0 fails, and so do
	// events without data.
	ModelDefinitionDescription badList = ModelSamples::SampleDefinition(1.7f);
	// Each of the three bad definitions starts from a fresh sample and changes one thing, so a
	// failure can have one cause. The third gives body 1, which has no shape in the sample, the
	// plane kind, and the load must refuse it.
	badList.boneLists[0].version = 1.5f;
	EXPECT_FALSE(LoadDefinition(definition, WriteModelDefinition(badList, 1.7f)));
	ModelDefinitionDescription noData = ModelSamples::SampleDefinition(1.7f);
	noData.eventData.clear();
	EXPECT_FALSE(LoadDefinition(definition, WriteModelDefinition(noData, 1.7f)));
	ModelDefinitionDescription plane = ModelSamples::SampleDefinition(1.7f);
	plane.rigidBodies[1].kind = L_RigidBodyShape::KindPlane;
	EXPECT_FALSE(LoadDefinition(definition, WriteModelDefinition(plane, 1.7f)));
}

TEST(ModelFileRoundTripTest, DamagedSampleFilesFailCleanly)
{
	// Every record kind of both formats, cut short at every byte and with every word made huge.
	const Bytes meshes[] = {WriteMesh(ModelSamples::ClosedCube(), 1.0f), WriteMesh(ModelSamples::WavingFlag(), 1.5f), WriteMesh(ModelSamples::WavingFlag(), 2.0f)};
	for (const Bytes& whole : meshes)
	{
		// One mesh takes all the damaged loads in turn, so each load starts from whatever the
		// failed one before it left behind.
		L_MeshData mesh;
		ExpectEveryTruncationFails(whole, [&](const Bytes& bytes)
			{ return LoadMesh(mesh, bytes); });
		LoadWithEveryWordMadeHuge(whole, 12, [&](const Bytes& bytes)
			{ return LoadMesh(mesh, bytes); });
	}
	// The 1.0 layout is the hand-written fixture's (ModelDefinitionTest).
	const Bytes whole = WriteModelDefinition(ModelSamples::SampleDefinition(1.7f), 1.7f);
	L_ModelDefinition definition;
	ExpectEveryTruncationFails(whole, [&](const Bytes& bytes)
		{ return LoadDefinition(definition, bytes); });
	LoadWithEveryWordMadeHuge(whole, 12, [&](const Bytes& bytes)
		{ return LoadDefinition(definition, bytes); });
}
