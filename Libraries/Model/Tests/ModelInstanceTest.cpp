// Model instances set up from definitions on disk and drawn on the recording device: the
// set-up stages and their failures (each leaving a released instance), the parts queued into
// the draw list with their colours and modulators, children, invisible instances, material
// variants, scale, bones and attachment points.
#include "ClothWriters.h"
#include "EffectPools.h"
#include "L_AnimationEventTable.h"
#include "L_AnimationGroup.h"
#include "L_Animation.h"
#include "L_ClothInstance.h"
#include "L_ClothSystem.h"
#include "L_EffectInstance.h"
#include "L_EffectSystem.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MeshAttachment.h"
#include "L_ModelInstance.h"
#include "L_ModelSystem.h"
#include "L_Random.h"
#include "L_RigidBodyCapsule.h"
#include "L_SkeletonInstance.h"
#include "L_TextureManager.h"
#include "ModelSamples.h"
#include "RasterizerFixture.h"
#include "TempFolder.h"
#include "TextureWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace ModelWriters;

// Compares x, y and z within 1e-5 and leaves w out, so positions that went through different
// chains of matrices still match.
void ExpectNear(const L_Vector& actual, const L_Vector& expected)
{
	EXPECT_NEAR(actual.x, expected.x, 1e-5f);
	EXPECT_NEAR(actual.y, expected.y, 1e-5f);
	EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The cube's and the limb's draws as the recording device logs them.
constexpr const char* CubeDraw = "DrawIndexedPrimitive(4, 0, 0, 24, 0, 12)";

// The fixture holds a small library of files in a temporary folder, and each test describes a
// model over them, saves it and sets instances up from the path. Drawing goes to the recording
// device, whose log and state the tests read back.
class ModelInstanceTest : public RasterizerTest
{
protected:
	void SetUp() override
	{
		RasterizerTest::SetUp();
		ASSERT_TRUE(Start());
		Write("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
		Write("limb.ms", WriteMesh(ModelSamples::SkinnedLimb(), 2.0f));
		Write("limb.sk", WriteSkeleton(ModelSamples::TwoBoneLimb(), 2.0f));
		Write("limb.wt", WriteWeights(ModelSamples::LimbWeights(), 1.0f));
		Write("banner.cl", WriteCloth(BannerCloth(3, 3, 103), 103));
		L_Material red;
		red.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
		red.power = 4.0f;
		L_File file;
		ASSERT_TRUE(file.Create(m_folder.Program("red.mt")));
		ASSERT_TRUE(red.WriteToFile(file));
		// The material is closed here because the model system opens the same path later, when a
		// definition names it.
		file.Close();
		L_ClothSystem::Init(nullptr, nullptr, L_ModelSystem::EditorParams.vertexFormat, false);
		ASSERT_TRUE(m_system.Init(m_archives, L_ModelSystem::EditorParams, &m_random, &m_random, false));
	}

	// The model system lets go of its objects while the cloth system and the device still exist.
	// The instances are locals of the tests and are destroyed before this runs.
	void TearDown() override
	{
		m_system.Reset();
		L_ClothSystem::Shutdown();
		RasterizerTest::TearDown();
	}

	void Write(const char* name, const Bytes& bytes) const { m_folder.MakeFile(name, bytes); }

	std::string Path(const char* name) const { return m_folder.Program(name).GetNarrow(); }

	// A definition by name over the files above: one part per mesh name (variant 0 uses it;
	// "limb.ms" takes the limb's weights), on the skeleton when one is named.
	ModelDefinitionDescription Model(const std::vector<const char*>& meshes, const char* skeleton = "limb.sk")
	{
		ModelDefinitionDescription d;
		d.referencesByIndex = false;
		// Passing null gives a definition without a skeleton, used for children that should take
		// their parent's and for the checks of the defaults.
		if (skeleton != nullptr)
			d.skeletons = {{0, Path(skeleton)}};
		for (const char* mesh : meshes)
		{
			PartDescription part;
			part.meshes.byIndex = false;
			// Variant 0 maps to entry 0, the one mesh of the part. Setting such a model up with
			// variant -1 fails, as the first test shows.
			part.meshes.variantMap = {0};
			part.meshes.entries = {{0, Path(mesh)}};
			part.weights = {{0, std::string(mesh) == "limb.ms" ? Path("limb.wt") : ""}};
			d.parts.push_back(part);
			d.partVisibility.push_back(1);
		}
		return d;
	}

	static AttachmentDescription Child(const std::string& path)
	{
		AttachmentDescription child;
		child.reference.byIndex = false;
		child.reference.resource.name = path;
		// The mask has one entry, for variant 0. The child is set up with the parent, but does not
		// draw until an animation's mask or the owner switches it on.
		child.reference.variantMask = {true};
		return child;
	}

	// The banner cloth, colliding with a capsule on bone 1 half a unit up its z axis; pinned to
	// bone 1 by bone list 0 when pinned.
	void AddBanner(ModelDefinitionDescription& d, bool pinned = false)
	{
		ClothAttachmentDescription cloth;
		cloth.reference.byIndex = false;
		cloth.reference.resource.name = Path("banner.cl");
		cloth.reference.variantMask = {true};
		// For a cloth this number names a bone list of the definition and not a bone: 0 picks the
		// list added below, and -1 leaves the cloth unpinned.
		cloth.reference.bone = pinned ? 0 : -1;
		cloth.rigidBodySet = 0;
		// The cloths, bodies, body sets and bone lists are all replaced, not added to. A test that
		// wants other entries has to change them after this call.
		d.cloths = {cloth};
		L_RigidBodyCapsule capsule;
		capsule.radius = 0.3f;
		capsule.height = 1.0f;
		RigidBodyDescription body;
		body.kind = L_RigidBodyShape::KindCapsule;
		body.name = "Body";
		body.shape = WriteRigidBodyShape(capsule);
		body.attachMode = L_ModelReference::AttachToBone;
		body.bone = 1;
		body.offset = L_Vector(0.0f, 0.0f, 0.5f, 1.0f);
		d.rigidBodies = {body};
		IndexSetDescription set;
		set.indices = {0};
		d.rigidBodySets = {set};
		IndexSetDescription bones;
		// Three entries for a banner three nodes wide, all naming bone 1, so that its whole top
		// row hangs from one bone.
		bones.indices = {1, 1, 1};
		d.boneLists = {bones};
	}

	L_String Save(const char* name, const ModelDefinitionDescription& d)
	{
		// The model cache keeps definitions by path. Saving a different definition under a name
		// already loaded in the same test would bring back the earlier one, so tests that vary a
		// definition vary the name too.
		Write(name, WriteModelDefinition(d, L_ModelDefinition::NewestVersion));
		return m_folder.Program(name);
	}

	// One frame: queued and drawn.
	void Frame(L_ModelInstance& instance, const L_Material* material = nullptr)
	{
		// The log is cleared first, so the draw counts a test reads cover this frame alone.
		Log().Clear();
		instance.Render(material);
		m_system.FlushDrawList();
	}

	// What an instance must look like both after Release and after a Setup that failed at whatever
	// stage: no definition, parts, children, skeleton or rigid bodies, and a variant of -1.
	static void ExpectReleased(const L_ModelInstance& instance)
	{
		EXPECT_FALSE(instance.IsSetUp());
		EXPECT_EQ(instance.GetDefinition(), nullptr);
		EXPECT_EQ(instance.GetPartCount(), 0u);
		EXPECT_EQ(instance.GetChildCount(), 0u);
		EXPECT_EQ(instance.GetSkeletonInstance(), nullptr);
		EXPECT_EQ(instance.GetRigidBodyCount(), 0u);
		EXPECT_EQ(instance.GetModelVariant(), -1);
	}

	TempFolder m_folder;
	L_ArchiveStreamSource* m_archives[L_ModelSystem::ArchiveSlotCount] = {};
	L_Random m_random;
	L_ModelSystem m_system;
};
}

TEST_F(ModelInstanceTest, SetupSucceedsOrLeavesAReleasedInstance)
{
	Save("child.md", Model({"cube.ms"}));
	// Thirteen parts are too many for an instance, although the file format itself holds more: the
	// round-trip test stores and reads 14.
	ModelDefinitionDescription thirteen = Model(std::vector<const char*>(13, "cube.ms"));
	ModelDefinitionDescription badChild = Model({"cube.ms"});
	badChild.attachments = {Child(Path("missing.md"))};
	ModelDefinitionDescription goodChild = Model({"cube.ms"});
	goodChild.attachments = {Child(Path("child.md"))};
	// Variant -1 appears twice on purpose. It fails for a model with a part, and succeeds for one
	// that has neither parts nor a skeleton. The other failures come from a missing skeleton, too
	// many parts and a missing child, which stop Setup at different stages.
	const struct
	{
		const char* name;
		ModelDefinitionDescription definition;
		int32_t variant;
		bool succeeds;
	} cases[] = {{"plain.md", Model({"cube.ms", "limb.ms", "cube.ms"}), 0, true},
		{"noskeleton.md", Model({"cube.ms"}, "missing.sk"), 0, false}, {"variant.md", Model({"cube.ms"}), -1, false},
		{"thirteen.md", thirteen, 0, false}, {"badchild.md", badChild, 0, false}, {"goodchild.md", goodChild, 0, true},
		{"noparts.md", Model({}, nullptr), -1, true}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		L_ModelInstance instance;
		// Setup is given the path that Save returns, so the file is written before it is opened.
		// "child.md" was saved above because "goodchild.md" refers to it.
		EXPECT_EQ(instance.Setup(Save(c.name, c.definition), &m_system, c.variant, nullptr), c.succeeds);
		if (!c.succeeds)
		{
			ExpectReleased(instance);
			continue;
		}
		EXPECT_TRUE(instance.IsSetUp());
		EXPECT_EQ(instance.GetPartCount(), c.definition.parts.size());
		EXPECT_EQ(instance.GetChildCount(), c.definition.attachments.size());
		instance.Release();
		ExpectReleased(instance);
	}
	EXPECT_FALSE(L_ModelInstance().Setup(m_folder.Program("missing.md"), &m_system, 0, nullptr));
	// Every failure gave back what it took: each cached object has no users left.
	for (uint32_t i = 0; i < m_system.GetModelCache().GetCount(); ++i)
		EXPECT_EQ(m_system.GetModelCache().GetEntry(i).references, 0u) << i;
	// The instances of the loop are gone by now, so a reference still counted here was taken by a
	// Setup that did not give it back.
	for (uint32_t i = 0; i < m_system.GetMeshCache().GetCount(); ++i)
		EXPECT_EQ(m_system.GetMeshCache().GetEntry(i).references, 0u) << i;
}

TEST_F(ModelInstanceTest, AMissingMeshLeavesItsPartEmptyAndTheOthersDraw)
{
	L_ModelInstance instance;
	// A missing mesh is not a failure, unlike a missing skeleton or child: Setup returns true,
	// slot 2 stays null, and the part numbers of the others do not shift.
	ASSERT_TRUE(instance.Setup(Save("third.md", Model({"cube.ms", "cube.ms", "missing.ms"})), &m_system, 0, nullptr));
	EXPECT_NE(instance.GetMeshAttachment(1), nullptr);
	EXPECT_EQ(instance.GetMeshAttachment(2), nullptr);
	Frame(instance);
	EXPECT_EQ(Log().CountOf(CubeDraw), 2u);
}

TEST_F(ModelInstanceTest, DefinitionsOfEveryVersionNamingEntriesTheyLackOpenAndDraw)
{
	// Two cubes, variant 1 of the second naming a mesh it lacks; the banner on bone list 3 of
	// one; a group firing event 0 and event 2 of one.
	ModelDefinitionDescription d = Model({"cube.ms", "cube.ms"});
	AddBanner(d, true);
	// The banner was added as pinned, which gives the definition one bone list, number 0. Naming
	// list 3 afterwards makes the reference dangle while the rest stays valid.
	d.cloths[0].reference.bone = 3;
	// The instance uses variant 0, which maps to a mesh that exists. The bad entry for variant 1
	// gives a warning but takes nothing from the drawing.
	d.parts[1].meshes.variantMap = {0, 4};
	AnimationDescription plays;
	plays.events = {0, 2};
	for (std::vector<bool>& mask : plays.masks)
		mask = {};
	d.groups = {{0, L_AnimationGroup::FlagLooping, {plays}}};
	d.groupMap = {0};
	L_AnimationEvent step;
	step.dataSize = 4;
	d.events = {step};
	// Four bytes, exactly the dataSize of the one event, so that event 0 is complete and the
	// missing event 2 is the only thing wrong with the group.
	d.eventData = {7, 0, 0, 0};
	// Counting in whole tenths and dividing once gives the same float as the literal, for example
	// 11 / 10 for 1.1f. Stepping a float by 0.1f would drift away from the versions.
	for (int tenths = 10; tenths <= 17; ++tenths)
	{
		SCOPED_TRACE(tenths);
		const float version = float(tenths) / 10.0f;
		const std::string name = "dangling" + std::to_string(tenths) + ".md";
		Write(name.c_str(), WriteModelDefinition(d, version));
		// Messages pile up across the loop, so they are cleared before each Setup to let the count
		// below stand for one version.
		PresentedMessages().clear();
		L_ModelInstance instance;
		ASSERT_TRUE(instance.Setup(m_folder.Program(name.c_str()), &m_system, 0, nullptr));
		std::vector<std::string> expected = {"part 1 maps variant 1 to mesh 4, which it does not hold; the variant has none",
			"group 0, variant 0 fires event 2, which the file does not hold",
			"cloth 0 names bone list 3, which the file does not hold; the cloth is not pinned"};
		// Rigid bodies came with 1.4: before, the banner's set is not in the file either.
		if (tenths < 14)
			expected.push_back("cloth 0 names rigid-body set 0, which the file does not hold; the cloth collides with nothing");
		// The vectors are compared whole, so the wording and the order count: parts, groups, then
		// the cloth's bone list and its body set. Below 1.4 there are four warnings, from there
		// three.
		EXPECT_EQ(instance.GetDefinition()->GetLoadWarnings(), expected);
		// However many warnings there are, they must reach the user in a single message with this
		// caption.
		EXPECT_EQ(std::count_if(PresentedMessages().begin(), PresentedMessages().end(), [](const PresentedMessage& message)
					  { return message.caption == u"L_ModelDefinition"; }),
			1);
		// The rest of the model is there: both parts draw (shown by hand where the file has no
		// trailer with their visibility), the cloth hangs unpinned.
		EXPECT_EQ(instance.GetClothCount(), 1u);
		EXPECT_NE(instance.GetCloth(0), nullptr);
		// Versions 1.0 and 1.1 carry no part visibility, so the test switches both parts on
		// itself. From 1.2 the flags come out of the file.
		for (uint32_t part = 0; part < 2 && tenths <= 11; ++part)
			instance.SetPartUserFlag(part, true);
		Frame(instance);
		EXPECT_EQ(Log().CountOf(CubeDraw), 2u);
	}
}

TEST_F(ModelInstanceTest, TheSkeletonOfTheOutermostInstanceSkinsTheWholeTree)
{
	// The child has a skinned mesh with weights but no skeleton of its own, so whether it is
	// skinned depends on what it hangs from.
	ModelDefinitionDescription child = Model({"limb.ms"}, nullptr);
	Save("skin.md", child);
	ModelDefinitionDescription parent = Model({"limb.ms"});
	parent.attachments = {Child(Path("skin.md"))};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", parent), &m_system, 0, nullptr));
	EXPECT_NE(instance.GetWeights(0), nullptr);
	EXPECT_TRUE(instance.GetMeshAttachment(0)->IsSkinningActive());
	EXPECT_TRUE(instance.GetChild(0)->GetMeshAttachment(0)->IsSkinningActive());
	// On its own the child has no skeleton: its parts are not skinned.
	L_ModelInstance alone;
	ASSERT_TRUE(alone.Setup(m_folder.Program("skin.md"), &m_system, 0, nullptr));
	EXPECT_FALSE(alone.GetMeshAttachment(0)->IsSkinningActive());
}

TEST_F(ModelInstanceTest, SkippingClothLeavesClothAndRigidBodiesOut)
{
	ModelDefinitionDescription d = Model({"cube.ms"});
	AddBanner(d);
	const L_String path = Save("clothed.md", d);

	L_ModelInstance whole;
	ASSERT_TRUE(whole.Setup(path, &m_system, 0, nullptr));
	EXPECT_EQ(whole.GetRigidBodyCount(), 1u);
	EXPECT_NE(whole.GetRigidBody(0)->shape, nullptr);
	EXPECT_EQ(whole.GetClothCount(), 1u);
	EXPECT_NE(whole.GetCloth(0), nullptr);
	// Taken while the first instance's banner is alive, so that the second Setup can be shown to
	// add no cloth and the release to give one back.
	const uint32_t active = L_ClothSystem::GetActiveCount();

	L_ModelSetupSkips skips;
	skips.clothAndRigidBodies = true;
	L_ModelInstance skipped;
	ASSERT_TRUE(skipped.Setup(path, &m_system, 0, &skips));
	EXPECT_EQ(skipped.GetRigidBodyCount(), 0u);
	EXPECT_EQ(skipped.GetClothCount(), 0u);
	EXPECT_NE(skipped.GetMeshAttachment(0), nullptr);
	EXPECT_EQ(L_ClothSystem::GetActiveCount(), active);
	whole.Release();
	EXPECT_EQ(L_ClothSystem::GetActiveCount(), active - 1);
}

TEST_F(ModelInstanceTest, RenderQueuesVisiblePartsWithTheirColoursAndChildren)
{
	Save("child.md", Model({"cube.ms"}, nullptr));
	ModelDefinitionDescription d = Model({"cube.ms", "cube.ms"});
	d.attachments = {Child(Path("child.md"))};
	// The list refers to its material by name and maps variant 0 to that entry. With the default
	// list set to 0, Setup gives the instance the red material without a further call.
	d.materialLists = {{false, {0}, {{0, Path("red.mt")}}, {0, 0}}};
	d.defaultMaterialList = 0;
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", d), &m_system, 0, nullptr));
	ASSERT_NE(instance.GetMaterial(), nullptr);

	// Children wait for an animation's mask, or the owner's bit.
	Frame(instance);
	// Two draws for the parent's two parts; the child is there but not switched on. The next
	// frame, after its bit is set, has three.
	EXPECT_EQ(Log().CountOf(CubeDraw), 2u);
	instance.SetAttachmentFlag(false, -1, true, false);
	Frame(instance);
	EXPECT_EQ(Log().CountOf(CubeDraw), 3u);

	// The part's colours, modulated: diffuse red x half grey, power 4 x 0.5, texture factor x
	// modulator 4. Only part 1 draws, so what the device holds is its draw's.
	instance.SetPartUserFlag(0, false);
	instance.GetChild(0)->visible = false;
	// A reference into the instance, so the assignments below change what the next frame draws
	// with.
	L_PartColours& part = *instance.GetPartColours(1);
	part.modulators[0] = L_Color(0xFF808080u);
	part.powerScale = 0.5f;
	part.textureFactor = L_Color(0xFF00FF00u);
	part.modulators[L_PartColours::TextureFactorModulator] = L_Color(0x80FFFFFFu);
	Frame(instance);
	EXPECT_EQ(Log().CountOf(CubeDraw), 1u);
	// The modulator's 0x80 is 128 of 255, so the red of 1.0 becomes about 0.502. Green stays 0
	// whatever the modulator, and the power of 4 is halved to 2.
	EXPECT_NEAR(Device().Material().Diffuse.r, 128.0f / 255.0f, 1e-3f);
	EXPECT_EQ(Device().Material().Diffuse.g, 0.0f);
	EXPECT_EQ(Device().Material().Power, 2.0f);
	// State 60 is the texture factor, and the value is 0x8000FF00: alpha FF times 80 gives 80,
	// green FF times FF stays FF, and red and blue are 0. Comparing the whole list also demands
	// that the state was set once.
	EXPECT_EQ(Log().CallsStartingWith("SetRenderState(60,"), std::vector<std::string>{"SetRenderState(60, 2147548928)"});

	// Without a material variant the parts are queued without one and draw with the default.
	instance.SetMaterialVariant(-1, false, false);
	EXPECT_EQ(instance.GetMaterial(), nullptr);
	Frame(instance);
	// Green is 1 here, where the red material had 0, which tells the default material from the old
	// one. Red is a full 1.0 and not 0.502, so the part's modulator plays no part without a
	// material variant.
	EXPECT_EQ(Device().Material().Diffuse.r, 1.0f);
	EXPECT_EQ(Device().Material().Diffuse.g, 1.0f);

	// An invisible instance queues nothing, not even its children.
	instance.GetChild(0)->visible = true;
	// The child was made visible again just before, so it is the parent's flag alone that keeps it
	// from drawing.
	instance.visible = false;
	Frame(instance);
	EXPECT_EQ(Log().CountOf("DrawIndexedPrimitive"), 0u);
}

TEST_F(ModelInstanceTest, ScaleReachesChildrenAndTheSameScaleDoesNothing)
{
	Save("child.md", Model({"cube.ms"}, nullptr));
	ModelDefinitionDescription d = Model({"cube.ms"});
	d.attachments = {Child(Path("child.md"))};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", d), &m_system, 0, nullptr));
	const L_Vector two(2.0f, 2.0f, 2.0f);
	// The scale goes to the child as well, without a force. An unforced repeat of the same vector
	// stops early, and that is why the child's own 3 survives it; forcing pushes 2 down the tree
	// again.
	instance.SetScale(two, false);
	EXPECT_TRUE(instance.GetChild(0)->GetScale() == two);
	// The same vector, not forced: the child's own change survives.
	instance.GetChild(0)->SetScale(L_Vector(3.0f, 3.0f, 3.0f), false);
	instance.SetScale(two, false);
	EXPECT_EQ(instance.GetChild(0)->GetScale().x, 3.0f);
	instance.SetScale(two, true);
	EXPECT_EQ(instance.GetChild(0)->GetScale().x, 2.0f);
}

TEST_F(ModelInstanceTest, BoneQueriesAndAttachmentPoints)
{
	ModelDefinitionDescription d = Model({"cube.ms"});
	// Point 5 follows bone 1 with its rotation, point 6 the same bone without.
	L_AttachmentPoint point = ModelSamples::AttachmentBox(2.0f, 1);
	point.useBoneRotation = true;
	// Points 0 to 4 are left as empty lists; 5 and 6 get one box each. This makes index 0 valid
	// for both and index 1 of point 5 a request that must be refused.
	d.attachmentPoints.resize(7);
	d.attachmentPoints[5] = {point};
	point.useBoneRotation = false;
	d.attachmentPoints[6] = {point};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("boned.md", d), &m_system, 0, nullptr));
	ASSERT_EQ(instance.GetBoneCount(), 2u);
	// The pose is taken a quarter of the way through so that bone 1 is turned. In a pose without
	// rotation the two points would coincide and the flag could not be tested.
	instance.GetSkeletonInstance()->EvaluatePose(L_SkeletonInstance::RunningChannel, 0.25f, false);
	const L_Matrix bone = instance.GetSkeletonInstance()->GetBoneMatrix(1);
	// The scale is set before the first two updates, but these pass false twice and so return
	// boxes without it. The third passes true twice and gets the centre at twice the height.
	instance.SetScale(L_Vector(2.0f, 2.0f, 2.0f), false);

	L_AttachmentPoint rotated, moved;
	ASSERT_TRUE(instance.UpdateAttachmentPoint(5, 0, rotated, false, false));
	ASSERT_TRUE(instance.UpdateAttachmentPoint(6, 0, moved, false, false));
	L_OrientedBox expectRotated = point.box, expectMoved = point.box;
	expectRotated.Transform(bone);
	// The point without rotation is moved by the bone's translation alone, elements 12 to 14 of
	// its matrix. The other is taken through the whole matrix.
	expectMoved.Transform(L_Matrix::FromTranslation(L_Vector(bone.m[12], bone.m[13], bone.m[14])));
	ExpectNear(rotated.box.centre, expectRotated.centre);
	ExpectNear(moved.box.centre, expectMoved.centre);
	// Guards the comparison above: if the two centres were the same, both expectations could pass
	// with the rotation flag ignored.
	EXPECT_GT(std::fabs(rotated.box.centre.z - moved.box.centre.z) + std::fabs(rotated.box.centre.y - moved.box.centre.y), 1e-3f);
	L_AttachmentPoint scaled;
	ASSERT_TRUE(instance.UpdateAttachmentPoint(6, 0, scaled, true, true));
	EXPECT_NEAR(scaled.box.centre.z, 2.0f * expectMoved.centre.z, 1e-5f);
	EXPECT_FALSE(instance.UpdateAttachmentPoint(5, 1, scaled, false, false));

	L_Vector position;
	instance.GetBonePosition(position, 1, true);
	EXPECT_NEAR(position.y, 2.0f * bone.m[13], 1e-5f);
	L_String name;
	instance.GetBoneName(1, name);
	EXPECT_FALSE(name.IsEmpty());

	// Without a skeleton: the defaults.
	L_ModelInstance plain;
	ASSERT_TRUE(plain.Setup(Save("plain.md", Model({"cube.ms"}, nullptr)), &m_system, 0, nullptr));
	L_Matrix matrix = L_Matrix::FromTranslation(L_Vector(1.0f, 2.0f, 3.0f));
	// The matrix and the rotation start away from the identity, and the position and name still
	// hold the answers of the first instance. Defaults that were never written would therefore
	// show up.
	L_Quaternion rotation(0.5f, 0.5f, 0.5f, 0.5f);
	plain.GetBoneMatrix(matrix, 0, true);
	plain.GetBoneRotation(rotation, 0);
	plain.GetBonePosition(position, 0, false);
	plain.GetBoneName(0, name);
	EXPECT_EQ(plain.GetBoneCount(), 0u);
	EXPECT_EQ(plain.GetBoneFlags(0), 0u);
	EXPECT_TRUE(name.IsEmpty());
	EXPECT_EQ(std::memcmp(matrix.m, L_Matrix().m, sizeof(matrix.m)), 0);
	EXPECT_EQ(rotation.w, 1.0f);
	EXPECT_EQ(rotation.x, 0.0f);
	EXPECT_TRUE(position == L_Vector(0.0f, 0.0f, 0.0f));
}

// --- Animation ---

namespace
{
// Shared by all animation tests through a plain function, which cannot reach the fixture. SetUp
// sets it back to 0, or counts would carry over from test to test.
uint32_t g_dispatched = 0;

int32_t CountEvent(const uint8_t*, uint32_t, void*)
{
	++g_dispatched;
	return 0;
}

// A group of the given variant weights, each variant striding (skeleton animation 0) and
// firing event 0.
AnimationGroupDescription Group(std::vector<uint32_t> weights, uint32_t flags)
{
	// One entry in the weights makes a plain group with a single variant. Several entries make a
	// choice by weight, provided that the flags ask for a random variant.
	AnimationGroupDescription group;
	group.flags = flags;
	for (uint32_t weight : weights)
	{
		AnimationDescription variant;
		variant.weight = weight;
		variant.skeletonAnimation = 0;
		variant.events = {0};
		group.variants.push_back(variant);
	}
	return group;
}

// The seed after which the generator's first draw below n is the value.
uint32_t SeedDrawing(uint32_t value, uint32_t n)
{
	// Seeds are tried from 0 upwards with a new generator each time. There is no upper limit, so
	// the value has to be below n, or the loop would never end.
	for (uint32_t seed = 0;; ++seed)
	{
		L_Random random;
		random.Seed(seed);
		// The tests then seed the system's own generator with this number, and the next draw below
		// the same n gives the wanted value. A different n, or an extra draw in between, breaks
		// the link.
		if (random.NextBelow(n) == value)
			return seed;
	}
}

// Adds animated definitions and an event table with one slot, whose handler counts. Tests drive
// time by hand through the tick given to SetWorldMatrix, and read the phase and the count back.
class ModelAnimationTest : public ModelInstanceTest
{
protected:
	// Animation 0: a looping plain group; 1: weights 3 and 5 drawn at random; 2: a one-shot.
	// Event 0 at phase 0.5 goes to slot 0.
	ModelDefinitionDescription Animated(int32_t identifier)
	{
		ModelDefinitionDescription d = Model({"limb.ms"});
		// Children follow their parent's animation changes when this number matches the parent's.
		// A test that needs no such children passes -1.
		d.animationSetIdentifier = identifier;
		d.groups = {Group({1}, L_AnimationGroup::FlagLooping),
			Group({3, 5}, L_AnimationGroup::FlagLooping | L_AnimationGroup::FlagRandomVariant), Group({1}, 0)};
		// Animation numbers 0 to 2 map straight to the groups of the same number, so number 5 has
		// no group at all.
		d.groupMap = {0, 1, 2};
		L_AnimationEvent event;
		event.phase = 0.5f;
		event.dataSize = 4;
		d.events = {event};
		d.eventData = {0, 0, 0, 0};
		return d;
	}

	void SetUp() override
	{
		ModelInstanceTest::SetUp();
		ASSERT_TRUE(L_AnimationEventTable::Init(1));
		// The handler has to go in after the table is made and before a test reaches phase 0.5.
		// The event data is four zero bytes, and the event goes to slot 0.
		L_AnimationEventTable::SetHandler(0, CountEvent);
		g_dispatched = 0;
	}

	void TearDown() override
	{
		L_AnimationEventTable::Free();
		ModelInstanceTest::TearDown();
	}
};
}

TEST_F(ModelAnimationTest, WeightedChoiceFollowsTheRunningSum)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("animated.md", Animated(-1)), &m_system, 0, nullptr));
	const L_AnimationGroup& group = *instance.GetDefinition()->GetAnimationGroup(1);
	const struct
	{
		uint32_t draw;
		int32_t variant;
	} cases[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}};
	for (const auto& c : cases)
	{
		m_random.Seed(SeedDrawing(c.draw, 8));
		EXPECT_EQ(instance.ChooseVariant(group), c.variant) << c.draw;
	}
	// The same draw of 4 goes through SetAnimationGroup this time, showing that the call uses the
	// weighted choice and records its result as the current variant.
	m_random.Seed(SeedDrawing(4, 8));
	EXPECT_EQ(instance.SetAnimationGroup(1, 100, false, false, false), 0);
	EXPECT_EQ(instance.GetAnimationNumber(), 1);
	EXPECT_EQ(instance.GetAnimationVariant(), 1);
}

TEST_F(ModelAnimationTest, RefusedAnimationsChangeNothing)
{
	const L_String path = Save("animated.md", Animated(-1));
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(path, &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 100, false, 0, false, false), 0);
	const L_Animation* playing = instance.GetCurrentAnimation();
	ASSERT_NE(playing, nullptr);
	const struct
	{
		// In order: a number without a group, a negative number, a variant past the end of a group
		// of one, one past the end of a group of two, and a negative variant. All are forced
		// below, so force does not get round the checks.
		int32_t n, v;
	} refused[] = {{5, 0}, {-1, 0}, {0, 1}, {1, 2}, {1, -1}};
	for (const auto& c : refused)
	{
		EXPECT_EQ(instance.SetAnimation(c.n, c.v, 200, false, 0, false, true), -1) << c.n << " " << c.v;
		EXPECT_EQ(instance.GetAnimationNumber(), 0);
		EXPECT_EQ(instance.GetAnimationVariant(), 0);
		EXPECT_EQ(instance.GetCurrentAnimation(), playing);
	}

	// Without a generator the weighted choice fails before anything switches.
	L_ModelSystem bare;
	L_ModelInstance drawless;
	ASSERT_TRUE(drawless.Setup(path, &bare, 0, nullptr));
	// Group 2 has one variant and no random flag, so it starts on a system that was never given a
	// generator. Group 1 needs a draw even when variant 0 is asked for by number, and is refused.
	ASSERT_EQ(drawless.SetAnimation(2, 0, 100, false, 0, false, false), 0);
	playing = drawless.GetCurrentAnimation();
	const int32_t skeletal = drawless.GetSkeletonInstance()->GetAnimation();
	EXPECT_EQ(drawless.SetAnimation(1, 0, 200, false, 0, false, false), -1);
	EXPECT_EQ(drawless.SetAnimationGroup(1, 200, false, false, false), -1);
	EXPECT_EQ(drawless.GetAnimationNumber(), 2);
	EXPECT_EQ(drawless.GetCurrentAnimation(), playing);
	// The skeleton must still play what it played before. This shows that the choice is made
	// before any part of the instance is switched over.
	EXPECT_EQ(drawless.GetSkeletonInstance()->GetAnimation(), skeletal);
	drawless.Release();
}

TEST_F(ModelAnimationTest, ThePlayingAnimationIsKeptUnlessForced)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("animated.md", Animated(-1)), &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	instance.SetWorldMatrix(1250, L_Matrix(), false);
	const float phase = instance.GetAnimationPhase();
	EXPECT_GT(phase, 0.0f);
	// Asking for the animation already playing returns success but does not start it again: the
	// phase stays where it was. The caller's byte is still taken over, here 7.
	EXPECT_EQ(instance.SetAnimation(0, 0, 1250, false, 7, false, false), 0);
	instance.SetWorldMatrix(1250, L_Matrix(), true);
	EXPECT_EQ(instance.GetAnimationPhase(), phase);
	EXPECT_EQ(instance.GetCallerByte(), 7);
	// Forced, the switch runs again.
	EXPECT_EQ(instance.SetAnimation(0, 0, 1250, false, 0, false, true), 0);
}

TEST_F(ModelAnimationTest, OnlyChildrenOfTheSameAnimationSetFollow)
{
	ModelDefinitionDescription same = Animated(4), other = Animated(5);
	Save("same.md", same);
	Save("other.md", other);
	ModelDefinitionDescription parent = Animated(4);
	parent.attachments = {Child(Path("same.md")), Child(Path("other.md"))};
	// Both children start on animation 2, so a child that follows can be told from one that does
	// not. After the parent switches to 0, the child with identifier 4 is on 0 and the one with 5
	// is still on 2.
	parent.attachments[0].defaultAnimation = 2;
	parent.attachments[1].defaultAnimation = 2;
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", parent), &m_system, 0, nullptr));
	EXPECT_EQ(instance.GetChild(0)->GetAnimationNumber(), 2);
	EXPECT_EQ(instance.GetChild(1)->GetAnimationNumber(), 2);
	ASSERT_EQ(instance.SetAnimation(0, 0, 100, false, 0, false, false), 0);
	EXPECT_EQ(instance.GetChild(0)->GetAnimationNumber(), 0);
	EXPECT_EQ(instance.GetChild(1)->GetAnimationNumber(), 2);
}

TEST_F(ModelAnimationTest, EventsFireOncePerPassAndNotOnARepeatedTick)
{
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("animated.md", Animated(-1)), &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	instance.SetWorldMatrix(1400, L_Matrix(), false);
	const float phase = instance.GetAnimationPhase();
	// The animation started at 1000, and 400 ticks bring it to 0.4, so a pass takes 1000 ticks.
	// The event at 0.5 is still ahead.
	EXPECT_NEAR(phase, 0.4f, 1e-4f);
	// The same tick again, not forced: no step, no motion, no event.
	instance.SetWorldMatrix(1400, L_Matrix(), false);
	EXPECT_EQ(instance.GetAnimationPhase(), phase);
	EXPECT_EQ(instance.GetRootTranslation().y, 0.0f);
	EXPECT_EQ(g_dispatched, 0u);
	instance.SetWorldMatrix(1600, L_Matrix(), false);
	// Tick 1600 is phase 0.6, so the step from 0.4 crosses 0.5 and fires. The step on to 0.8
	// crosses nothing, and the count stays at 1.
	EXPECT_EQ(g_dispatched, 1u);
	instance.SetWorldMatrix(1800, L_Matrix(), false);
	EXPECT_EQ(g_dispatched, 1u);
	// The next pass fires it again.
	instance.SetWorldMatrix(2550, L_Matrix(), false);
	// Tick 2550 is 1.55 passes after the start. The step wraps past the end and reaches 0.55,
	// crossing the event once more.
	EXPECT_EQ(g_dispatched, 2u);
}

// --- Attachments and cloth ---

TEST_F(ModelAnimationTest, AChildDetachingBetweenTwoUpdatesStaysWhereTheParentWasAtTheKey)
{
	Save("child.md", Model({"cube.ms"}, nullptr));
	L_AttachmentKey follow, detach;
	follow.phaseFlag = detach.phaseFlag = 1;
	detach.reverse = 1;
	// The key at 0.4 is reached by an update from phase 0.3 to 0.5 (half-way) or to 0.7 (a
	// quarter of the way from the previous world matrix at x = 0 to the current one at x = 10).
	// On a bone, the child also keeps the bone where it stood at 0.4.
	const struct
	{
		int32_t attachMode;
		uint32_t tick;
		float x;
	} cases[] = {{L_ModelReference::AttachToModel, 1500, 5.0f}, {L_ModelReference::AttachToModel, 1700, 2.5f},
		{L_ModelReference::AttachToBone, 1500, 5.0f}, {L_ModelReference::AttachToBone, 1700, 2.5f}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.attachMode << " " << c.tick);
		ModelDefinitionDescription d = Animated(-1);
		d.attachments = {Child(Path("child.md"))};
		d.attachments[0].reference.attachMode = c.attachMode;
		d.attachments[0].reference.bone = 1;
		AnimationDescription& variant = d.groups[0].variants[0];
		variant.masks[L_Animation::MaskAttachments] = {true};
		// Two keys, follow at 0 and detach at 0.4. The detach falls between two updates and has to
		// be placed by interpolation: from 0.3 to 0.5 it is 0.1 / 0.2, a half, and from 0.3 to 0.7
		// it is 0.1 / 0.4, a quarter.
		variant.attachments = {{{0.0f, 0.4f}, {follow, detach}}};
		// The models cache keeps a definition by its path: each case has its own file.
		const std::string name = "parent" + std::to_string(c.attachMode) + ".md";
		L_ModelInstance instance;
		// The file name varies with the attach mode alone. The two ticks of one mode write the
		// same definition, so they can share a name and the cached entry.
		ASSERT_TRUE(instance.Setup(Save(name.c_str(), d), &m_system, 0, nullptr));
		ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
		const L_ModelInstance& child = *instance.GetChild(0);
		const L_SkeletonInstance& skeleton = *instance.GetSkeletonInstance();
		L_Vector bone(0.0f, 0.0f, 0.0f);
		if (c.attachMode == L_ModelReference::AttachToBone)
		{
			// The bone is evaluated at the key's phase on its own, through a const skeleton, so
			// asking for it leaves the running pose alone.
			const L_Matrix atKey = skeleton.EvaluateBoneChain(1, skeleton.GetRunningAnimation(), 0.4f);
			bone = L_Vector(atKey.m[12], atKey.m[13], atKey.m[14]);
		}

		// This update matters for its matrix as much as for its phase: it makes the identity the
		// previous world matrix, the start from which the detach point is interpolated.
		instance.SetWorldMatrix(1300, L_Matrix(), false);
		EXPECT_NEAR(instance.GetAnimationPhase(), 0.3f, 1e-4f);
		EXPECT_TRUE(instance.IsAttachmentFollowing(0));
		instance.SetWorldMatrix(c.tick, L_Matrix::FromTranslation(L_Vector(10.0f, 0.0f, 0.0f)), false);
		EXPECT_FALSE(instance.IsAttachmentFollowing(0));
		// The world matrices are pure translations, so the bone's place at the key can simply be
		// added to the parent's interpolated x.
		const L_Vector expected(c.x + bone.x, bone.y, bone.z);
		ExpectNear(L_Vector(child.GetWorldMatrix().m[12], child.GetWorldMatrix().m[13], child.GetWorldMatrix().m[14]), expected);
		if (c.attachMode == L_ModelReference::AttachToBone)
		{
			// The bone has moved on since the key: the stored place is not the current pose.
			const L_Matrix& now = skeleton.GetBoneMatrix(1);
			// If the bone stood still, the check above would pass even when the child had been
			// left at the current pose.
			EXPECT_GT(std::fabs(now.m[13] - bone.y) + std::fabs(now.m[14] - bone.z), 1e-3f);
		}
		instance.SetWorldMatrix(c.tick + 200, L_Matrix::FromTranslation(L_Vector(20.0f, 0.0f, 0.0f)), false);
		// The parent has gone on to x = 20, but the detached child must stay at the place it was
		// given at the key.
		EXPECT_NEAR(child.GetWorldMatrix().m[12], expected.x, 1e-4f);
		// Releasing the attachments lets it follow again and keeps it set up.
		EXPECT_FALSE(instance.IsAttachmentFollowing(0));
		instance.ReleaseAllAttachments();
		EXPECT_TRUE(instance.IsAttachmentFollowing(0));
		EXPECT_TRUE(child.IsSetUp());
		// A new animation change attaches it again.
		ASSERT_EQ(instance.SetAnimation(0, 0, c.tick + 200, false, 0, false, true), 0);
		EXPECT_TRUE(instance.IsAttachmentFollowing(0));
	}
}

TEST_F(ModelAnimationTest, ClothIsSteppedTenTimesTheElapsedTicksUpTo2500)
{
	ModelDefinitionDescription d = Animated(-1);
	AddBanner(d, true);
	d.groups[0].variants[0].masks[L_Animation::MaskCloth] = {true};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("clothed.md", d), &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	L_ClothInstance* banner = instance.GetCloth(0);
	ASSERT_NE(banner, nullptr);
	// Forced at the starting tick, to give the cloth a known last tick. Without it the first
	// measured step would not be counted from 1000.
	instance.SetWorldMatrix(1000, L_Matrix(), true);
	const struct
	{
		// 300 ticks would make 3000 and are held at 2500; 100 ticks make 1000; the same tick again
		// makes 0. The steps are read as differences of the banner's clock, so its starting value
		// does not matter.
		uint32_t tick, step;
	} cases[] = {{1300, 2500}, {1400, 1000}, {1400, 0}};
	for (const auto& c : cases)
	{
		const uint32_t clock = banner->GetClock();
		instance.SetWorldMatrix(c.tick, L_Matrix(), false);
		EXPECT_EQ(banner->GetClock() - clock, c.step) << c.tick;
	}
	// The pinned top row hangs from bone 1.
	L_Vector bone;
	instance.GetBonePosition(bone, 1, true);
	uint32_t node = 0, value = 0;
	ASSERT_TRUE(banner->FirstPin(node, value));
	// The height of the first pinned node is compared with bone 1, allowing for the rounding of
	// the pin's transform.
	EXPECT_NEAR(banner->GetNodes()[node].particle.position.z, bone.z, 1e-4f);
}

// --- Effects ---

namespace
{
class ModelEffectTest : public ModelAnimationTest
{
protected:
	void SetUp() override
	{
		ModelAnimationTest::SetUp();
		ASSERT_TRUE(InitEffectPools());
		// The effect system is attached after the pools are filled and the model system is
		// running. Definitions loaded afterwards find "spark" through it.
		m_system.SetEffectSystem(&m_effects);
	}

	void TearDown() override
	{
		// The cached definitions hold effect definitions of the pools.
		m_system.Reset();
		FreeEffectPools();
		// The base class resets the model system again, so Reset runs twice here. The early one is
		// needed because the pools must not be freed while definitions still use them.
		ModelAnimationTest::TearDown();
	}

	// Animation 0 switches on one effect, two units up from the model.
	ModelDefinitionDescription Sparking()
	{
		ModelDefinitionDescription d = Animated(-1);
		ModelReferenceDescription effect;
		effect.byIndex = false;
		effect.resource.name = "spark";
		effect.variantMask = {true};
		effect.offset = L_Vector(0.0f, 0.0f, 2.0f, 1.0f);
		d.effects = {effect};
		d.groups[0].variants[0].masks[L_Animation::MaskEffects] = {true};
		return d;
	}

	// A member of the derived class, so it is destroyed before the model system in the base class.
	// TearDown has already emptied that system by then.
	L_EffectSystem m_effects;
};
}

TEST_F(ModelEffectTest, AFinishedEffectIsCreatedAgainOnTheNextUpdateAndASwitchedOffOneIsRetired)
{
	ModelDefinitionDescription d = Sparking();
	AnimationDescription& variant = d.groups[0].variants[0];
	// Its key drives the live effect's blend from 0.2 to 0.6 over the pass, and its tint.
	L_EffectKey from, to;
	// The flags sit in the first key alone, and the second supplies the values to blend towards.
	// The tint goes from red to blue and the value from 0.2 to 0.6 between phases 0 and 1.
	from.colourFlag = 1;
	from.colours.colourFlags[0][0] = 1;
	from.colours.colours[0] = L_Color(0xFFFF0000u);
	to.colours.colours[0] = L_Color(0xFF0000FFu);
	from.colours.valueFlag = 1;
	from.colours.value = 0.2f;
	to.colours.value = 0.6f;
	variant.effects = {{{0.0f, 1.0f}, {from, to}}};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("effect.md", d), &m_system, 0, nullptr));
	instance.SetScale(L_Vector(1.0f, 1.0f, 2.0f), false);
	const L_Matrix world = L_Matrix::FromTranslation(L_Vector(5.0f, 0.0f, 0.0f));

	// Nothing runs before an animation switches the effect on.
	instance.SetWorldMatrix(900, world, false);
	// The definition names the effect, but its handle stays null until an animation's mask
	// switches it on.
	EXPECT_EQ(instance.GetEffectHandle(0), nullptr);
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	instance.SetWorldMatrix(1100, world, false);
	const L_EffectInstance* live = m_system.GetLiveEffect(instance.GetEffectHandle(0));
	ASSERT_NE(live, nullptr);
	EXPECT_TRUE(live->running);
	EXPECT_EQ(live->startTime, 1100u);
	// The instance is scaled by 1, 1 and 2, and the effect takes 2 as its size. The offset is not
	// stretched with it: the effect stands at z = 2, two units above the model, and not at 4.
	EXPECT_EQ(live->sizeScale, 2.0f);
	ExpectNear(live->position, L_Vector(5.0f, 0.0f, 2.0f));

	// Finished: destroyed on the next update, and made and started again on the one after.
	m_effects.Update(10000);
	ASSERT_TRUE(live->finished);
	instance.SetWorldMatrix(1200, world, false);
	EXPECT_EQ(instance.GetEffectHandle(0), nullptr);
	EXPECT_EQ(m_effects.GetInstanceCount(), 0u);
	instance.SetWorldMatrix(1300, world, false);
	// The pointer is fetched again, because the instance it named was destroyed in the update
	// before. Using the old one would read a freed record.
	live = m_system.GetLiveEffect(instance.GetEffectHandle(0));
	ASSERT_NE(live, nullptr);
	EXPECT_TRUE(live->running);
	EXPECT_EQ(live->startTime, 1300u);
	instance.SetWorldMatrix(1350, world, false);
	// Tick 1350 is phase 0.35, so the blend is 0.2 + 0.35 x 0.4 = 0.34. The tint has left pure red
	// by then.
	EXPECT_NEAR(live->blend, 0.34f, 1e-4f);
	EXPECT_NE(live->tint.value, 0xFFFF0000u);

	// Switched off: stopped at the tick and retired.
	instance.SetAllPartFlags(true, false);
	instance.SetWorldMatrix(1400, world, false);
	EXPECT_EQ(instance.GetEffectHandle(0), nullptr);
	// A retired effect still exists in the model system's list, which is why it can be read here
	// after the instance has dropped its handle. A finished one, as above, is destroyed instead.
	EXPECT_FALSE(live->running);
	EXPECT_EQ(m_system.GetRetiredCount(), 1u);
	instance.SetAllPartFlags(true, true);
	instance.SetWorldMatrix(1500, world, false);
	ASSERT_NE(instance.GetEffectHandle(0), nullptr);
	// Destroying the effects without force also retires the running one, so the count goes from 1
	// to 2.
	instance.DestroyEffects(false);
	EXPECT_EQ(instance.GetEffectHandle(0), nullptr);
	EXPECT_EQ(m_system.GetRetiredCount(), 2u);
}

// --- Cloth keys, rigid bodies, restart, stop and pause ---

TEST_F(ModelAnimationTest, ClothKeysColourTheClothAndItsRigidBodyFollowsTheBone)
{
	ModelDefinitionDescription d = Animated(-1);
	AddBanner(d);
	AnimationDescription& variant = d.groups[0].variants[0];
	variant.masks[L_Animation::MaskCloth] = {true};
	L_PartKey green;
	green.colourFlag = 1;
	green.colours.colourFlags[2][0] = 1;
	green.colours.colours[2] = L_Color(0xFF00FF00u);
	green.colours.valueFlag = 1;
	green.colours.value = 0.5f;
	// Both keys are the same, so the colour does not depend on the phase reached and the checks
	// can ask for exact values.
	variant.cloth = {{{0.0f, 1.0f}, {green, green}}};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("clothed.md", d), &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	const L_ClothInstance& cloth = *instance.GetCloth(0);
	const L_Matrix world = L_Matrix::FromTranslation(L_Vector(3.0f, 0.0f, 0.0f));
	instance.SetWorldMatrix(1300, world, false);
	EXPECT_EQ(cloth.GetPackedColour(2).value, 0xFF00FF00u);
	// Colour 1 has no flag in the key and must stay white. It shows that the key touches the
	// flagged colour alone.
	EXPECT_EQ(cloth.GetPackedColour(1).value, 0xFFFFFFFFu);
	EXPECT_EQ(cloth.GetColourScale(), 0.5f);

	// The capsule sits on bone 1 as it stands now, moved into the world.
	L_Vector expected(0.0f, 0.0f, 0.5f, 1.0f);
	// The order matters: first the bone's matrix, which takes the offset into the model, then the
	// world matrix. The w of 1 lets the translations count.
	expected.TransformPoint(instance.GetSkeletonInstance()->GetBoneMatrix(1));
	expected.TransformPoint(world);
	ExpectNear(static_cast<const L_RigidBodyCapsule*>(instance.GetRigidBody(0)->shape)->centre, expected);

	// An animation change takes the keys' colours back to white.
	ASSERT_EQ(instance.SetAnimation(0, 0, 1300, false, 0, false, true), 0);
	// The change is forced, since the same animation is already playing and would otherwise be
	// kept along with its colours.
	EXPECT_EQ(cloth.GetPackedColour(2).value, 0xFFFFFFFFu);
	EXPECT_EQ(cloth.GetColourScale(), 1.0f);
}

TEST_F(ModelAnimationTest, PauseStopAndRestartReachTheFollowingChildren)
{
	Save("same.md", Animated(4));
	ModelDefinitionDescription d = Animated(4);
	// Both children come from one file and share the parent's identifier. They differ in the
	// independent mark alone, so any difference in the results is due to it.
	d.attachments = {Child(Path("same.md")), Child(Path("same.md"))};
	d.attachments[1].independent = true;
	d.groups[0].variants[0].masks[L_Animation::MaskAttachments] = {true, true};
	Save("parent.md", d);
	enum Operation
	{
		Pause,
		Stop,
		Restart
	};
	// Expected for the parent and the following child; the independent child is left alone
	// when skipIndependent is set.
	const struct
	{
		Operation operation;
		bool skipIndependent, playing, paused;
		// Pausing counts as still playing and holds the phase at 0.3. Stopping ends the playing
		// and goes back to 0, and restarting resumes from 0.3 although the tick has jumped to
		// 2000.
		float phase;
	} cases[] = {{Pause, true, true, true, 0.3f}, {Pause, false, true, true, 0.3f}, {Stop, true, false, false, 0.0f},
		{Restart, false, true, false, 0.3f}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.operation << " " << c.skipIndependent);
		L_ModelInstance instance;
		ASSERT_TRUE(instance.Setup(m_folder.Program("parent.md"), &m_system, 0, nullptr));
		ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
		instance.SetWorldMatrix(1300, L_Matrix(), false);
		// The child's animation bit is cleared beforehand, so that the last check can tell an
		// operation that copies the animation's masks again from one that leaves them as they are.
		instance.SetAttachmentFlag(false, 0, false, false);
		if (c.operation == Pause)
			instance.PauseAnimation(c.skipIndependent);
		else if (c.operation == Stop)
			instance.ApplyAnimationState(c.skipIndependent);
		else
		{
			// A restart needs something paused to show its effect, so everything is paused first,
			// the independent child included.
			instance.PauseAnimation(false);
			instance.RestartAnimation(2000, c.skipIndependent);
		}
		for (const L_ModelInstance* item : {&instance, instance.GetChild(0)})
		{
			EXPECT_EQ(item->IsPlaying(), c.playing);
			EXPECT_EQ(item->IsPaused(), c.paused);
			EXPECT_NEAR(item->GetAnimationPhase(), c.phase, 1e-4f);
		}
		const L_ModelInstance& independent = *instance.GetChild(1);
		if (c.skipIndependent)
		{
			EXPECT_TRUE(independent.IsPlaying());
			EXPECT_FALSE(independent.IsPaused());
		}
		else
			EXPECT_EQ(independent.IsPaused(), c.paused);
		// Pausing keeps the masks; the others copy the animation's again.
		EXPECT_EQ(instance.IsAttachmentActive(0), c.operation != Pause);
	}
}

// --- Attachments released, colours, part flags and stage textures ---

TEST_F(ModelInstanceTest, ReleasingAllAttachmentsKeepsTheWholeTreeBelow)
{
	Save("leaf.md", Model({"cube.ms"}, nullptr));
	ModelDefinitionDescription middle = Model({"cube.ms"}, nullptr);
	middle.attachments = {Child(Path("leaf.md"))};
	Save("middle.md", middle);
	ModelDefinitionDescription d = Model({"cube.ms"});
	d.attachments = {Child(Path("middle.md"))};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", d), &m_system, 0, nullptr));
	// The last argument carries the switch down the tree, so that the leaf two levels below draws
	// as well: one cube each for parent, middle and leaf.
	instance.SetAttachmentFlag(false, -1, true, true);
	Frame(instance);
	EXPECT_EQ(Log().CountOf(CubeDraw), 3u);

	instance.ReleaseAllAttachments();
	EXPECT_TRUE(instance.GetChild(0)->IsSetUp());
	EXPECT_TRUE(instance.GetChild(0)->GetChild(0)->IsSetUp());
	Frame(instance);
	// Three draws again: letting go of the attachments neither releases the instances below nor
	// clears the bits that were set.
	EXPECT_EQ(Log().CountOf(CubeDraw), 3u);
}

TEST_F(ModelInstanceTest, ColoursReachThePartsAndWithRecurseTheChildrenAndTheCloth)
{
	Save("child.md", Model({"cube.ms"}, nullptr));
	ModelDefinitionDescription d = Model({"cube.ms"});
	d.attachments = {Child(Path("child.md"))};
	AddBanner(d);
	const L_String path = Save("parent.md", d);
	const L_ColorFloat blue(0.0f, 0.0f, 1.0f, 1.0f);
	using Apply = void (*)(L_ModelInstance&, bool);
	using PartCheck = bool (*)(const L_PartColours&);
	using ClothCheck = bool (*)(const L_ClothInstance&);
	// Each row holds a call and two checks as plain function pointers. Lambdas convert to these
	// only when they capture nothing, so the rows repeat the colour instead of using the variable
	// above.
	const struct
	{
		const char* name;
		Apply apply;
		PartCheck part;
		ClothCheck cloth;
	} cases[] = {{"SetColour", [](L_ModelInstance& m, bool r)
					 { m.SetColour(2, L_ColorFloat(0.0f, 0.0f, 1.0f, 1.0f), r); },
					 [](const L_PartColours& p)
					 { return p.diffuse.b == 1.0f && p.diffuse.r == 0.0f && p.diffuseSource == 2; },
					 [](const L_ClothInstance& c)
					 { return c.GetColour().z == 1.0f && c.GetColour().x == 0.0f; }},
		{"SetAlphaSource", [](L_ModelInstance& m, bool r)
			{ m.SetAlphaSource(2, 0.25f, r); },
			[](const L_PartColours& p)
			{ return p.diffuse.a == 0.25f && p.diffuseSource == 2; },
			[](const L_ClothInstance& c)
			{ return c.GetColour().w == 0.25f; }},
		{"SetTextureFactor", [](L_ModelInstance& m, bool r)
			{ m.SetTextureFactor(L_Color(0x80102030u), r); },
			[](const L_PartColours& p)
			{ return p.textureFactor.value == 0x80102030u; },
			[](const L_ClothInstance& c)
			{ return c.GetPackedColour(L_ClothInstance::TextureFactorColour).value == 0x80102030u; }},
		{"SetAlpha", [](L_ModelInstance& m, bool r)
			{ m.SetAlpha(0.0f, r); },
			[](const L_PartColours& p)
			{ return p.textureFactor.value == 0x00FFFFFFu; },
			[](const L_ClothInstance& c)
			{ return c.GetColour().w == 0.0f; }}};
	for (const auto& c : cases)
		for (const bool recurse : {false, true})
		{
			SCOPED_TRACE(testing::Message() << c.name << " " << recurse);
			// A fresh instance for each run. With a shared one, the colours of an earlier
			// recursing call would still be on the child when the next run expects them untouched.
			L_ModelInstance instance;
			ASSERT_TRUE(instance.Setup(path, &m_system, 0, nullptr));
			c.apply(instance, recurse);
			EXPECT_TRUE(c.part(*instance.GetPartColours(0)));
			// Comparing with recurse checks both directions at once: the child and the cloth must
			// change with it and must not change without it. The instance's own part changes
			// either way.
			EXPECT_EQ(c.part(*instance.GetChild(0)->GetPartColours(0)), recurse);
			EXPECT_EQ(c.cloth(*instance.GetCloth(0)), recurse);
		}

	// The vertex-colour source fills every vertex; its alpha alone then keeps their colours.
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(path, &m_system, 0, nullptr));
	L_MeshAttachment& mesh = *instance.GetMeshAttachment(0);
	instance.SetAlphaSource(L_ModelInstance::VertexColourSource, 0.5f, false);
	// Asked before the colour array is reached through EnableColourOverride, so that call cannot
	// be what made it active.
	ASSERT_TRUE(mesh.IsColourOverrideActive());
	// Half of 255 is 127.5, which is cut down to 0x7F and not rounded up to 0x80. The colours
	// start out white.
	EXPECT_EQ(mesh.EnableColourOverride()[0], 0x7FFFFFFFu);
	instance.SetColour(L_ModelInstance::VertexColourSource, blue, false);
	EXPECT_EQ(mesh.EnableColourOverride()[5], 0xFF0000FFu);
	instance.SetAlphaSource(L_ModelInstance::VertexColourSource, 0.0f, false);
	// Vertex 5 keeps the blue of the call before and loses its alpha alone.
	EXPECT_EQ(mesh.EnableColourOverride()[5], 0x000000FFu);
}

TEST_F(ModelInstanceTest, PartFlagsHideAndShowPartsThroughTheTree)
{
	Save("child.md", Model({"cube.ms"}, nullptr));
	ModelDefinitionDescription d = Model({"cube.ms", "cube.ms"});
	d.attachments = {Child(Path("child.md"))};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", d), &m_system, 0, nullptr));
	instance.SetAttachmentFlag(false, -1, true, false);
	// The rows build on each other, with three cubes in the tree. The user flags go off on the
	// parent, leaving the child; then the animation flags go off everywhere. Restoring the user
	// flags shows nothing, since a part needs both. Part 1 comes back with its animation flag, and
	// at last all three.
	const struct
	{
		bool userFlag;
		int32_t index;
		bool on, recurse;
		uint32_t drawn;
	} cases[] = {{true, -1, false, false, 1}, {false, -1, false, true, 0}, {true, -1, true, true, 0}, {false, 1, true, false, 1},
		{false, -1, true, true, 3}};
	for (const auto& c : cases)
	{
		instance.SetPartFlag(c.userFlag, c.index, c.on, c.recurse);
		Frame(instance);
		EXPECT_EQ(Log().CountOf(CubeDraw), c.drawn) << c.userFlag << " " << c.index << " " << c.on;
	}
	instance.SetPartTrack(0, false, true, false);
	EXPECT_FALSE(instance.IsPartShown(0));
	EXPECT_TRUE(instance.IsPartShown(1));
}

TEST_F(ModelInstanceTest, StageTexturesComeFromTheDefinitionAndReachTheDraw)
{
	ModelDefinitionDescription d = Model({"cube.ms"});
	for (const char* name : {"a.tga", "b.tga"})
	{
		Write(name, TextureWriters::WriteTga(TextureWriters::TestPattern(4, 4), 32, false));
		TextureEntryDescription entry;
		entry.textures.byIndex = false;
		entry.textures.variantMap = {0};
		entry.textures.entries = {{0, Path(name)}};
		d.textures.push_back(entry);
	}
	d.defaultTextures[0] = 0;
	// The slot value ends up as the texture coordinate index of the stage, and 1 differs from
	// stage 0's own number, so a value that was not passed on would show.
	d.slotValues[0] = 1;
	d.materialLists = {{false, {0}, {{0, Path("red.mt")}}, {0, 0}}};
	d.defaultMaterialList = 0;
	// Textures are counted from here, whatever the fixture already holds. Setup adds one, although
	// the definition lists two: a texture is loaded when a stage asks for it.
	const uint32_t before = L_TextureManager::GetUsedCount();
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("textured.md", d), &m_system, 0, nullptr));
	const HLTEXTURE a = instance.GetStageTexture(0);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(L_TextureManager::GetUsedCount(), before + 1);
	Frame(instance);
	EXPECT_NE(Device().BoundTexture(0), nullptr);
	EXPECT_EQ(Device().TextureStageState(0, D3DTSS_TEXCOORDINDEX), 1u);

	// The same index unforced and an index past the table change nothing; -1 empties the stage.
	const struct
	{
		int32_t index;
		uint32_t stage;
		bool force;
		bool stage0IsA, stage0Empty;
		// The count follows the stages: putting the second texture on stage 0 lets the first go
		// and stays at 1, filling stage 3 as well makes 2, and emptying stage 0 leaves 1. Index 5
		// is past the table and changes nothing even when forced.
		uint32_t used;
	} cases[] = {{0, 0, false, true, false, 1}, {5, 0, true, true, false, 1}, {1, 0, false, false, false, 1},
		{0, 3, false, false, false, 2}, {-1, 0, false, false, true, 1}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.index << " " << c.stage);
		instance.SetStageTexture(c.index, c.stage, c.force, false);
		EXPECT_EQ(instance.GetStageTexture(0) == a, c.stage0IsA);
		EXPECT_EQ(instance.GetStageTexture(0) == nullptr, c.stage0Empty);
		EXPECT_EQ(L_TextureManager::GetUsedCount(), before + c.used);
	}
	Frame(instance);
	EXPECT_EQ(Device().BoundTexture(0), nullptr);

	// A texture handed in is the owner's: the instance lets go of it without releasing it.
	const HLTEXTURE outside = L_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false);
	ASSERT_NE(outside, nullptr);
	instance.SetStageTextureHandle(outside, 3);
	// Creating the outside texture had raised the count to 2. Stage 3 then lets go of the one it
	// had loaded, which leaves the outside texture as the only one counted.
	EXPECT_EQ(L_TextureManager::GetUsedCount(), before + 1);
	instance.Release();
	EXPECT_EQ(L_TextureManager::GetUsedCount(), before + 1);
	L_TextureManager::ReleaseTexture(outside);
	EXPECT_EQ(L_TextureManager::GetUsedCount(), before);
}

TEST_F(ModelEffectTest, AChildSwitchedOffRetiresItsEffects)
{
	// The child plays the same kind of animation set as the parent, both with identifier -1, so it
	// follows the parent's change to animation 0 and that switches its effect on.
	Save("spark.md", Sparking());
	ModelDefinitionDescription d = Animated(-1);
	d.attachments = {Child(Path("spark.md"))};
	d.groups[0].variants[0].masks[L_Animation::MaskAttachments] = {true};
	L_ModelInstance instance;
	ASSERT_TRUE(instance.Setup(Save("parent.md", d), &m_system, 0, nullptr));
	ASSERT_EQ(instance.SetAnimation(0, 0, 1000, false, 0, false, false), 0);
	instance.SetWorldMatrix(1100, L_Matrix(), false);
	const L_ModelInstance& child = *instance.GetChild(0);
	ASSERT_NE(child.GetEffectHandle(0), nullptr);
	instance.SetAttachmentFlag(true, 0, false, false);
	// The effect is retired by this update, which the parent passes on even though the child has
	// just been switched off. Without that, the effect would go on running with nothing to move or
	// stop it.
	instance.SetWorldMatrix(1200, L_Matrix(), false);
	EXPECT_EQ(child.GetEffectHandle(0), nullptr);
	EXPECT_EQ(m_system.GetRetiredCount(), 1u);
}
