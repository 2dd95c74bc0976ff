// The composed models set up as they say: the skinned limb skinned, the weighted group drawing
// between its two variants, the child on its bone, the banner's cloth with the capsule among its
// collision shapes, everything at once; and the failing ones failing as described (a released
// instance, or only the missing part left empty).
#include "ClothWriters.h"
#include "ComposedModels.h"
#include "L_AnimationGroup.h"
#include "L_ClothSystem.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "ModelSamples.h"
#include "RasterizerFixture.h"
#include "TempFolder.h"

#include <fstream>
#include <functional>
#include <string>

namespace
{
using namespace ModelWriters;

// Writes one set of model files into a temporary folder for each test and starts the cloth and
// model systems on them. Tests compose definitions from m_files, store them with Save and set up
// instances from the returned path.
class ComposedModelsTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		// The base fixture and Start come first; a failed ASSERT here ends SetUp before any system
		// is initialised.
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Write("limb.sk", WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
		Write("limb.ms", WriteMesh(ModelSamples::SkinnedLimb(), 2.0f));
		Write("limb.wt", WriteWeights(ModelSamples::LimbWeights(), 1.0f));
		Write("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
		Write("deck.ms", WriteMesh(ModelSamples::WalkableDeck(), 2.0f));
		Write("banner.cl", WriteCloth(BannerCloth(3, 3, 103), 103));
		L_File file;
		ASSERT_TRUE(file.Create(m_folder.Program("plain.mt")));
		// A default-constructed material is enough, since the tests look at structure and not at
		// the picture.
		ASSERT_TRUE(L_Material().WriteToFile(file));
		file.Close();
		// The references are given by name, as full paths into the temporary folder.
		m_files.byIndex = false;
		m_files.skeleton.name = Path("limb.sk");
		m_files.limbMesh.name = Path("limb.ms");
		m_files.limbWeights.name = Path("limb.wt");
		m_files.cubeMesh.name = Path("cube.ms");
		m_files.deckMesh.name = Path("deck.ms");
		m_files.banner.name = Path("banner.cl");
		m_files.material.name = Path("plain.mt");
		m_files.texture.name = Path("missing.tga"); // a stage texture that is missing draws without
		// This has to follow the assignments above, because the definition copies its file names
		// out of m_files. The saved limb then serves as the child model in the tests.
		Save("child.md", ModelSamples::ComposedLimb(m_files));
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		ASSERT_TRUE(m_system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
	}

	// Undoes SetUp in reverse: the model system was initialised after the cloth system, so it is
	// reset before the cloth system shuts down, and the base fixture goes last.
	void TearDown() override
	{
		m_system.Reset();
		L_ClothSystem::Shutdown();
		RasterizerTest::TearDown();
	}

	void Write(const char* name, const Bytes& bytes) const { m_folder.MakeFile(name, bytes); }

	std::string Path(const char* name) const { return m_folder.Program(name).GetNarrow(); }

	L_String Save(const char* name, const ModelDefinitionDescription& d)
	{
		Write(name, WriteModelDefinition(d, L_ModelDefinition::NewestVersion));
		return m_folder.Program(name);
	}

	TempFolder m_folder;
	ModelSamples::ComposedFiles m_files;
	// Every archive slot is null, so the models come from the files written above.
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	// Passed to Init for both generator arguments, so a test that seeds it controls both.
	L_Random m_random;
	L_ModelSystem m_system;
};
}

TEST_F(ComposedModelsTest, EachSetsUpAsItSaysOrFailsAsItSays)
{
	const ReferenceDescription child{0, Path("child.md")};
	// No file is written under either missing name, which is what makes the failing rows fail.
	const ReferenceDescription missingModel{0, Path("missing.md")};
	const ReferenceDescription missingFile{0, Path("missing.bin")};
	const struct
	{
		const char* name;
		ModelDefinitionDescription definition;
		bool succeeds;
		// The numbers in each row follow the order parts, meshes, children, cloths, rigid bodies.
		// A missing third mesh still counts as a part, hence three parts but two meshes and a
		// successful setup, while a missing skeleton or child model fails the whole instance and
		// leaves every count at zero.
		uint32_t parts, meshes, children, cloths, rigidBodies;
	} cases[] = {{"limb.md", ModelSamples::ComposedLimb(m_files), true, 1, 1, 0, 0, 0},
		{"variants.md", ModelSamples::ComposedVariants(m_files), true, 1, 1, 0, 0, 0},
		{"withchild.md", ModelSamples::ComposedWithChild(m_files, child), true, 1, 1, 1, 0, 0},
		{"banner.md", ModelSamples::ComposedBanner(m_files), true, 1, 1, 0, 1, 1},
		{"everything.md", ModelSamples::ComposedEverything(m_files, child), true, 2, 2, 1, 1, 2},
		{"noskeleton.md", ModelSamples::ComposedMissingSkeleton(m_files, missingFile), false, 0, 0, 0, 0, 0},
		{"nothirdmesh.md", ModelSamples::ComposedMissingThirdMesh(m_files, missingFile), true, 3, 2, 0, 0, 0},
		{"failingchild.md", ModelSamples::ComposedFailingChild(m_files, missingModel), false, 0, 0, 0, 0, 0}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A new instance for each row keeps one model's state out of the next row's counts.
		L_ModelInstance instance;
		ASSERT_EQ(instance.Setup(Save(c.name, c.definition), &m_system, 0, nullptr), c.succeeds);
		EXPECT_EQ(instance.GetPartCount(), c.parts);
		// Counts the attachments that exist rather than the slots, so a part whose mesh failed to
		// load shows up as a difference from the part count.
		uint32_t meshes = 0;
		for (uint32_t part = 0; part < instance.GetPartCount(); ++part)
			meshes += instance.GetMeshAttachment(part) != nullptr ? 1 : 0;
		EXPECT_EQ(meshes, c.meshes);
		EXPECT_EQ(instance.GetChildCount(), c.children);
		// Cloth slots may be null as well, so they are counted in the same way.
		uint32_t cloths = 0;
		for (uint32_t i = 0; i < instance.GetClothCount(); ++i)
			cloths += instance.GetCloth(i) != nullptr ? 1 : 0;
		EXPECT_EQ(cloths, c.cloths);
		EXPECT_EQ(instance.GetRigidBodyCount(), c.rigidBodies);
		if (!c.succeeds)
		{
			// The zero counts above were checked for failing rows too; what follows needs a set-up
			// instance.
			EXPECT_FALSE(instance.IsSetUp());
			continue;
		}
		// The limb's skin is skinned over the skeleton in every model that carries it.
		if (c.definition.skeletons.size() == 1)
		{
			EXPECT_NE(instance.GetSkeletonInstance(), nullptr);
			EXPECT_NE(instance.GetWeights(0), nullptr);
		}
	}
}

TEST_F(ComposedModelsTest, TheWeightedGroupDrawsEitherVariantAndFiresItsEvent)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("variants.md", ModelSamples::ComposedVariants(m_files)), &m_system, 0, nullptr));
	const L_AnimationGroup* group = instance.GetDefinition()->GetAnimationGroup(ModelSamples::WeightedGroup);
	ASSERT_NE(group, nullptr);
	ASSERT_EQ(group->GetVariantCount(), 2u);
	// The total was summed by WriteAnimationGroup when the file was written, so this also checks
	// that the reader takes that field from the right place.
	EXPECT_EQ(group->GetTotalWeight(), 8u);
	bool seen[2] = {};
	// One draw can show only one variant, so up to 32 seeds are tried and the loop stops once both
	// have been seen. Fixed seeds make the outcome repeatable.
	for (uint32_t seed = 0; seed < 32 && !(seen[0] && seen[1]); ++seed)
	{
		m_random.Seed(seed);
		const int32_t result = instance.SetAnimationGroup(ModelSamples::WeightedGroup, 0, false, false, true);
		ASSERT_GE(result, 0);
		// Both bounds are asserted rather than expected because the variant indexes seen just
		// below.
		ASSERT_GE(instance.GetAnimationVariant(), 0);
		ASSERT_LT(instance.GetAnimationVariant(), 2);
		seen[instance.GetAnimationVariant()] = true;
		// Checked on each draw, so whichever variant comes up must carry exactly one event.
		EXPECT_EQ(instance.GetCurrentAnimation()->GetEventCount(), 1u);
	}
	EXPECT_TRUE(seen[0] && seen[1]);
}
