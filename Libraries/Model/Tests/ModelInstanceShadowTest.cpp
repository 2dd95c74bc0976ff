// The model instance's shadow sets on the recording device: volumes for the parts whose mesh
// casts shadows, shared edge data, enables kept across a change of light, visibility following
// the parts, the instance and its attachments, and volumes that follow the instance's
// placement, scale and animation pose.
#include "L_AnimationGroup.h"
#include "L_Light.h"
#include "L_MeshAttachment.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_ClothSystem.h"
#include "L_ShadowLight.h"
#include "L_ShadowSystem.h"
#include "L_ShadowVolume.h"
#include "ModelSamples.h"
#include "RasterizerFixture.h"
#include "TempFolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ModelWriters;

// The fixture writes its meshes, skeleton and weights to a temporary folder, and the tests build
// definitions over them by name. Two shadow lights are ready for binding, and instances are locals
// of the test bodies, so they are gone before TearDown takes the systems apart.
class ModelShadowTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		MeshDescription limb = ModelSamples::SkinnedLimb();
		Write("plain.ms", WriteMesh(limb, 2.0f));
		// The flag is added after "plain.ms" was written, so the two limb files describe the same
		// geometry and differ in whether they cast shadows.
		limb.flags |= L_MeshData::FlagShadows;
		Write("limb.ms", WriteMesh(limb, 2.0f));
		Write("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
		Write("limb.sk", WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
		Write("limb.wt", WriteWeights(ModelSamples::LimbWeights(), 1.0f));
		// The cloth system gets the vertex format of the same EditorParams that the model system
		// is started with on the next line; the two should be changed together.
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		ASSERT_TRUE(m_system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
		ASSERT_TRUE(L_ShadowSystem::Init());
		m_sun = L_LightManager::CreateLight(D3DLIGHT_DIRECTIONAL);
		L_LightManager::GetLight(m_sun)->SetDirection(L_Vector(0.0f, 0.0f, -1.0f));
		ASSERT_TRUE(L_LightManager::ActivateLight(m_sun));
		m_light = L_ShadowSystem::CreateShadowLight(m_sun, 500);
		// Both shadow lights stand on the same sun. Moving an instance from one to the other
		// therefore changes the owner of its volumes without changing the light's direction.
		m_other = L_ShadowSystem::CreateShadowLight(m_sun, 500);
	}

	void TearDown() override
	{
		// The model system goes first and the device last, the reverse of the order in SetUp, so
		// that each system is shut down while those it was started after still exist.
		m_system.Reset();
		L_ClothSystem::Shutdown();
		L_ShadowSystem::Kill();
		RasterizerTest::TearDown();
	}

	void Write(const char* name, const Bytes& bytes) const { m_folder.MakeFile(name, bytes); }

	std::string Path(const char* name) const { return m_folder.Program(name).GetNarrow(); }

	// One part per mesh; "limb.ms" takes the limb's weights and the skeleton; animation 0 strides.
	L_String Model(const char* name, const std::vector<const char*>& meshes, std::vector<std::string> children = {})
	{
		ModelDefinitionDescription d;
		d.referencesByIndex = false;
		d.skeletons = {{0, Path("limb.sk")}};
		for (const char* mesh : meshes)
		{
			PartDescription part;
			part.meshes.byIndex = false;
			// Variant 0 maps to entry 0, the one mesh this part names. The tests set their
			// instances up with variant 0 to match.
			part.meshes.variantMap = {0};
			part.meshes.entries = {{0, Path(mesh)}};
			part.weights = {{0, std::string(mesh) == "limb.ms" ? Path("limb.wt") : ""}};
			d.parts.push_back(part);
			d.partVisibility.push_back(1);
		}
		for (const std::string& child : children)
		{
			AttachmentDescription attachment;
			attachment.reference.byIndex = false;
			attachment.reference.resource.name = child;
			attachment.reference.variantMask = {true};
			d.attachments.push_back(attachment);
		}
		AnimationGroupDescription stride;
		stride.flags = L_AnimationGroup::FlagLooping;
		AnimationDescription variant;
		variant.skeletonAnimation = 0;
		stride.variants = {variant};
		d.groups = {stride};
		// Animation number 0 maps to group 0, whose single variant loops skeleton animation 0.
		// This is what SetAnimation(0, 0, ...) starts in the pose test.
		d.groupMap = {0};
		Write(name, WriteModelDefinition(d, L_ModelDefinition::NewestVersion));
		return m_folder.Program(name);
	}

	// Render queues the parts and the flush draws them. The visibility test calls this before it
	// reads flags that are brought up to date by drawing.
	void Frame(L_ModelInstance& instance)
	{
		instance.Render(nullptr);
		m_system.FlushDrawList();
	}

	TempFolder m_folder;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	L_Random m_random;
	L_ModelSystem m_system;
	HLLIGHT m_sun = nullptr;
	L_ShadowLight* m_light = nullptr;
	L_ShadowLight* m_other = nullptr;
};
}

TEST_F(ModelShadowTest, CastingPartsGetVolumesThatShareTheirMeshAdjacency)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Model("three.md", {"cube.ms", "plain.ms", "cube.ms"}), &m_system, 0, nullptr));
	instance.SetScale(L_Vector(2.0f, 2.0f, 2.0f), false);
	// Scale and placement are set before any volume exists, so the checks below show that a new
	// volume takes over the instance's present state and does not wait for the next change.
	instance.SetWorldMatrix(1, L_Matrix::FromTranslation(L_Vector(3.0f, 4.0f, 0.0f)), false);
	instance.SetShadowSet(0, m_light, false);
	EXPECT_EQ(instance.GetShadowVolumeCount(), 2u);
	EXPECT_EQ(instance.GetShadowSet(0), m_light);
	EXPECT_EQ(instance.GetShadowVolume(0, 1), nullptr); // the plain limb casts nothing
	for (uint32_t part : {0u, 2u})
	{
		const L_ShadowVolume* volume = instance.GetShadowVolume(0, part);
		ASSERT_NE(volume, nullptr);
		EXPECT_TRUE(volume->GetScale() == L_Vector(2.0f, 2.0f, 2.0f));
		EXPECT_TRUE(volume->GetPosition() == L_Vector(3.0f, 4.0f, 0.0f));
		EXPECT_EQ(volume->GetMeshInstance(), instance.GetMeshAttachment(part));
		EXPECT_TRUE(volume->enabled && volume->visible);
	}
	// Parts 0 and 2 use the same mesh file, so their volumes share one edge record with 2
	// references instead of holding one each.
	EXPECT_EQ(L_ShadowSystem::GetUsedEdgeDataCount(), 1u);
	EXPECT_EQ(instance.GetShadowVolume(0, 0)->GetEdgeData()->references, 2u);
	instance.SetShadowSet(1, m_other, false);
	// The second set adds its own 2 volumes to the first set's 2, and the first light keeps its
	// own. Clearing set 0 then leaves the other 2 in place.
	EXPECT_EQ(instance.GetShadowVolumeCount(), 4u);
	EXPECT_EQ(m_light->GetVolumes().size(), 2u);

	instance.SetShadowSet(0, nullptr, false);
	EXPECT_EQ(instance.GetShadowVolumeCount(), 2u);
	EXPECT_TRUE(m_light->GetVolumes().empty());
	instance.Release();
	EXPECT_TRUE(m_other->GetVolumes().empty());
	// After the release the pool must be as full as at the start. A volume or edge record that was
	// not handed back would show here as a count that is off.
	EXPECT_EQ(L_ShadowSystem::GetFreeVolumeCount(), L_ShadowSystem::VolumeCount);
	EXPECT_EQ(L_ShadowSystem::GetUsedEdgeDataCount(), 0u);
}

TEST_F(ModelShadowTest, EnablesSurviveAChangeOfLightButNotAnUnbinding)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Model("two.md", {"cube.ms", "cube.ms"}), &m_system, 0, nullptr));
	instance.SetShadowSet(0, m_light, false);
	instance.EnableShadow(0, 0, false);
	EXPECT_FALSE(instance.IsShadowEnabled(0, 0));
	EXPECT_TRUE(instance.IsShadowEnabled(0, 1));

	// The instance now has volumes under another shadow light, yet part 0 stays disabled: the
	// choice belongs to the instance's set and not to the volume. Binding null in between, as
	// below, forgets it, and part 0 comes back enabled.
	instance.SetShadowSet(0, m_other, false);
	EXPECT_EQ(m_other->GetVolumes().size(), 2u);
	EXPECT_FALSE(instance.IsShadowEnabled(0, 0));
	EXPECT_TRUE(instance.IsShadowEnabled(0, 1));

	instance.SetShadowSet(0, nullptr, false);
	instance.SetShadowSet(0, m_light, false);
	EXPECT_TRUE(instance.IsShadowEnabled(0, 0));
	// Part -1 stands for all parts of the set.
	instance.EnableShadow(0, -1, false);
	EXPECT_FALSE(instance.IsShadowEnabled(0, 0));
	EXPECT_FALSE(instance.IsShadowEnabled(0, 1));
}

TEST_F(ModelShadowTest, VisibilityFollowsThePartsTheInstanceAndItsAttachments)
{
	const std::string child = Path("child.md");
	// The child's file has to exist before the parent is set up, since Setup opens the attachments
	// by name.
	Model("child.md", {"cube.ms"});
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Model("parent.md", {"cube.ms", "cube.ms"}, {child}), &m_system, 0, nullptr));
	// With true as the last argument the binding also reaches the attachments, which is how the
	// child comes to have a volume under the same light.
	instance.SetShadowSet(0, m_light, true);
	L_ShadowVolume* first = instance.GetShadowVolume(0, 0);
	L_ShadowVolume* second = instance.GetShadowVolume(0, 1);
	L_ShadowVolume* carried = instance.GetChild(0)->GetShadowVolume(0, 0);
	ASSERT_NE(carried, nullptr);
	EXPECT_EQ(carried->visible, 0); // the attachment is not active yet

	instance.SetPartUserFlag(0, false);
	instance.SetAttachmentFlag(false, -1, true, false);
	Frame(instance);
	EXPECT_EQ(first->visible, 0);
	EXPECT_EQ(second->visible, 1);
	EXPECT_EQ(carried->visible, 1);

	// Switching a part or an attachment off hides its shadows at once, before the next draw.
	instance.SetPartTrack(1, false, true, true);
	instance.SetAttachmentFlag(false, -1, false, false);
	// No frame is drawn between the switches and these checks, so a hide that waited for the next
	// Render would fail here.
	EXPECT_EQ(second->visible, 0);
	EXPECT_EQ(carried->visible, 0);
	instance.SetPartTrack(1, true, true, true);
	instance.SetAttachmentFlag(false, -1, true, false);
	Frame(instance);
	EXPECT_EQ(second->visible, 1);
	EXPECT_EQ(carried->visible, 1);

	// This is a plain member, so assigning it tells no one. The volumes follow when the next frame
	// is drawn.
	instance.visible = false;
	Frame(instance);
	EXPECT_EQ(second->visible, 0);
	EXPECT_EQ(carried->visible, 0);
}

TEST_F(ModelShadowTest, MovingOneModelRebuildsOnlyItsOwnVolume)
{
	const L_String path = Model("cube.md", {"cube.ms"});
	L_ModelInstance moved, still;
	ASSERT_TRUE(moved.Setup(path, &m_system, 0, nullptr));
	ASSERT_TRUE(still.Setup(path, &m_system, 0, nullptr));
	moved.SetShadowSet(0, m_light, false);
	still.SetShadowSet(0, m_light, false);
	const L_ShadowVolume& a = *moved.GetShadowVolume(0, 0);
	const L_ShadowVolume& b = *still.GetShadowVolume(0, 0);
	// The lambda reads both counters afresh at each call: the moved cube first, the still one
	// second.
	auto builds = [&]
	{ return std::vector<uint32_t>{a.GetBuildCount(), b.GetBuildCount()}; };
	m_light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{1, 1}));

	L_Matrix placed = L_Matrix::FromTranslationRotation(L_Vector(5.0f, 0.0f, 0.0f), ModelSamples::AxisRotation(0.0f, 0.0f, 1.0f, 0.5f));
	moved.SetWorldMatrix(10, placed, false);
	// The second cube is also given a matrix at tick 10, but the one it already had. It must stay
	// at 1 build, and the repeat at tick 20 shows the same for the first cube: a new tick alone
	// rebuilds nothing.
	still.SetWorldMatrix(10, L_Matrix(), false);
	m_light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{2, 1}));
	EXPECT_TRUE(a.GetPosition() == L_Vector(5.0f, 0.0f, 0.0f));
	moved.SetWorldMatrix(20, placed, false);
	m_light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{2, 1}));

	still.SetScale(L_Vector(1.0f, 1.0f, 3.0f), false);
	m_light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{2, 2}));
	EXPECT_TRUE(b.GetScale() == L_Vector(1.0f, 1.0f, 3.0f));

	// A new light direction changes every silhouette, so both counts rise by one, from 2 to 3.
	L_LightManager::GetLight(m_sun)->SetDirection(L_Vector(1.0f, 0.0f, -1.0f));
	m_light->Update();
	EXPECT_EQ(builds(), (std::vector<uint32_t>{3, 3}));
}

TEST_F(ModelShadowTest, AChangedAnimationPhaseRebuildsFromTheDeformedPositions)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Model("limb.md", {"limb.ms"}), &m_system, 0, nullptr));
	instance.SetShadowSet(0, m_light, false);
	L_ShadowVolume& volume = *instance.GetShadowVolume(0, 0);
	EXPECT_EQ(volume.GetMeshVertexCount(), 4u); // one per distinct position
	ASSERT_EQ(instance.SetAnimation(0, 0, 0, false, 0, false, true), 0);
	instance.SetWorldMatrix(0, L_Matrix(), true);
	m_light->Update();
	EXPECT_EQ(volume.GetBuildCount(), 1u);
	// This is a copy, because the volume's own positions are replaced when it is rebuilt and the
	// comparison below needs the old ones.
	const std::vector<L_Vector> rest = volume.GetMeshPositions();

	instance.SetWorldMatrix(300, L_Matrix(), false);
	// If the phase were still 0 the pose would not have changed and the rebuild below would prove
	// nothing. The world matrix is the identity both times, leaving the pose as the one reason to
	// rebuild.
	ASSERT_NE(instance.GetAnimationPhase(), 0.0f);
	m_light->Update();
	EXPECT_EQ(volume.GetBuildCount(), 2u);
	std::vector<L_Vector> deformed(4);
	instance.GetMeshAttachment(0)->GetDeformedPositions(deformed.data());
	bool moved = false;
	for (uint32_t i = 0; i < 4; ++i)
	{
		EXPECT_TRUE(volume.GetMeshPositions()[i] == deformed[i]) << i;
		EXPECT_TRUE(volume.GetVertices()[i] == deformed[i]) << i;
		// At least one position has to differ from the rest pose. Without this the equality checks
		// would also pass for a limb that never moved.
		moved |= !(deformed[i] == rest[i]);
	}
	EXPECT_TRUE(moved);
	instance.SetWorldMatrix(300, L_Matrix(), false);
	m_light->Update();
	EXPECT_EQ(volume.GetBuildCount(), 2u);
}

// The editor's light tool clears the shadow lights while instances hold volumes; the records
// then serve new owners.
TEST_F(ModelShadowTest, LettingGoAfterTheLightsWereResetIsHarmless)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Model("cube.md", {"cube.ms"}), &m_system, 0, nullptr));
	instance.SetShadowSet(0, m_light, false);
	// From here m_light points to a light that was reset, so the test goes on with a fresh one and
	// never touches the old pointer again.
	L_ShadowSystem::Kill();
	ASSERT_TRUE(L_ShadowSystem::Init());
	L_ShadowLight* fresh = L_ShadowSystem::CreateShadowLight(m_sun, 500);
	L_ModelInstance other;
	ASSERT_TRUE(other.Setup(Model("cube.md", {"cube.ms"}), &m_system, 0, nullptr));
	other.SetShadowSet(0, fresh, false);
	ASSERT_EQ(instance.GetShadowVolume(0, 0), nullptr); // the record may be the other's now
	instance.SetWorldMatrix(5, L_Matrix::FromTranslation(L_Vector(9.0f, 0.0f, 0.0f)), false);
	instance.EnableShadow(0, -1, false);
	instance.visible = false;
	Frame(instance);
	const L_ShadowVolume* kept = other.GetShadowVolume(0, 0);
	// The first instance was just moved to x = 9, disabled and hidden. Had any of that reached the
	// record now used by the other, this volume would not still stand at the origin, enabled and
	// visible.
	EXPECT_TRUE(kept->GetPosition() == L_Vector(0.0f, 0.0f, 0.0f));
	EXPECT_TRUE(kept->enabled && kept->visible);
	instance.Release(); // its light was reset and its edge slot freed: nothing to return
	EXPECT_EQ(fresh->GetVolumes().size(), 1u);
	// The counts must stay at 1. A release that handed back its old slots a second time would take
	// the other instance's edge data away.
	EXPECT_EQ(L_ShadowSystem::GetUsedEdgeDataCount(), 1u);
	EXPECT_EQ(other.GetShadowVolume(0, 0)->GetEdgeData()->references, 1u);
}
