/*
 * Builds a drawable, animated model from a shared definition, updates it each tick and draws it.
 * Both Setup forms acquire the definition from the model cache and hand it to SetupDefinition,
 * which creates the parts, child models, rigid bodies, cloths and effect slots; Release gives
 * everything back and restores the defaults. Child models are full instances, so an instance is
 * the root of a tree, and many setters take a flag that passes the change down. A child, effect or
 * cloth is active only when its user mask, its animation mask and its record's variant mask all
 * allow it.
 */
#include "L_ModelInstance.h"

#include "L_ClothInstance.h"
#include "L_ClothSystem.h"
#include "L_EffectInstance.h"
#include "L_MaterialLibrary.h"
#include "L_MeshAttachment.h"
#include "L_ModelSystem.h"
#include "L_SkeletonInstance.h"
#include "L_TextureManager.h"

#include <algorithm>

L_ModelInstance::L_ModelInstance() = default;

L_ModelInstance::~L_ModelInstance()
{
	Release();
}

// --- Set-up and release ---

bool L_ModelInstance::Setup(uint32_t entry, L_ModelSystem* system, int32_t modelVariant, L_ArchiveStreamSource* archive,
	const L_ModelSetupSkips* skips)
{
	// Releasing first lets an instance be set up again, and means that each failure below leaves
	// it empty.
	Release();
	if (system == nullptr)
		return false;
	// The archive chosen here is also passed on to SetupAttachments, so children referenced by
	// index come from the same archive as their parent. Children referenced by name go through the
	// other Setup, and their own indexed children use the system's model archive.
	if (archive == nullptr)
		archive = system->GetArchive(L_ModelSystem::ArchiveModels);
	L_ModelDefinition* definition = system->GetModelCache().AcquireEntry(entry, archive);
	return SetupDefinition(definition, system, modelVariant, archive, skips);
}

bool L_ModelInstance::Setup(const L_String& path, L_ModelSystem* system, int32_t modelVariant, const L_ModelSetupSkips* skips)
{
	Release();
	if (system == nullptr)
		return false;
	L_ModelDefinition* definition = system->GetModelCache().Acquire(path);
	return SetupDefinition(definition, system, modelVariant, system->GetArchive(L_ModelSystem::ArchiveModels), skips);
}

// Builds in order of dependency: the skeleton, then the part count, then the meshes and weights
// that are looped over with it, then the children. The skeleton is bound only after all of these,
// because binding walks the meshes, the weights and the children.
bool L_ModelInstance::SetupDefinition(L_ModelDefinition* definition, L_ModelSystem* system, int32_t modelVariant,
	L_ArchiveStreamSource* archive, const L_ModelSetupSkips* skips)
{
	if (definition == nullptr)
		return false;
	// Recorded before the first step that can fail, so that Release can hand the definition back
	// to its cache.
	m_system = system;
	m_definition = definition;
	m_modelVariant = modelVariant;
	const L_ModelSetupSkips skip = skips != nullptr ? *skips : L_ModelSetupSkips();
	// The part slots are fixed; a definition with more parts would index past them.
	bool ok = definition->parts.size() <= MaxParts && SetupSkeleton();
	if (ok)
	{
		m_partCount = uint32_t(definition->parts.size());
		ok = skip.meshes || SetupMeshes();
	}
	// Missing weights are no failure: BindSkeleton passes over a part that has none.
	if (ok && !skip.weights)
		SetupWeights();
	if (ok && !skip.attachments)
		ok = SetupAttachments(archive);
	if (ok && !skip.clothAndRigidBodies)
		ok = SetupClothAndRigidBodies();
	if (!ok)
	{
		Release();
		return false;
	}
	// This only sizes the effect slots and cannot fail, so it may follow the failure check.
	SetupEffects();
	// Has to come before SetMaterialVariant, which lets each entry of this list take its colours
	// from the material; an empty list would miss them.
	m_partColours.assign(m_partCount, L_PartColours());
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		// The definition carries 12 visibility flags, so part 12 and any later one start with the
		// user flag on.
		m_partUser[i] = i < L_ModelDefinition::VisibilityFlagCount ? definition->partVisibility[i] : 1;
		m_partAnimation[i] = 1;
	}
	// The outermost instance's skeleton skins every weighted part of the tree.
	BindSkeleton(m_skeleton.get(), skinningAllowed);
	// Not passed down: each child has already applied the defaults of its own definition in its
	// own Setup, and the same index would mean a different entry in its lists.
	SetMaterialVariant(definition->defaultMaterialList, true, false);
	for (uint32_t s = 0; s < StageCount; ++s)
	{
		SetStageTexture(definition->defaultTextures[s], s, true, false);
		m_stageCoordIndices[s] = definition->slotValues[s];
	}
	m_setUp = true;
	return true;
}

L_ArchiveStreamSource* L_ModelInstance::Archive(uint32_t slot) const
{
	return m_system->GetArchive(L_ModelSystem::ArchiveSlot(slot));
}

bool L_ModelInstance::SetupSkeleton()
{
	// A model without a skeleton is valid. m_skeleton stays null, GetBoneCount returns 0, and the
	// bone queries answer with their defaults.
	if (m_definition->skeletons.empty())
		return true;
	const L_ResourceReference& reference = m_definition->skeletons[0];
	m_skeleton = std::make_unique<L_SkeletonInstance>();
	if (m_definition->referencesByIndex)
		return m_skeleton->AcquireByIndex(reference.index, &m_system->GetSkeletonCache(), Archive(L_ModelSystem::ArchiveSkeletons));
	return m_skeleton->AcquireByName(reference.name, &m_system->GetSkeletonCache());
}

bool L_ModelInstance::SetupMeshes()
{
	if (m_partCount == 0)
		return true;
	// The variant selects the mesh of every part, so a model with parts cannot be set up without
	// one; a model without parts has already returned true.
	if (m_modelVariant < 0)
		return false;
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		const L_ResourceList& meshes = m_definition->parts[i].meshes;
		const L_ResourceReference* reference = meshes.GetEntry(uint32_t(m_modelVariant));
		// The variant has no mesh for this part, which is allowed. The slot stays null, so the
		// loops over m_meshes have to test it.
		if (reference == nullptr)
			continue;
		auto mesh = std::make_unique<L_MeshAttachment>();
		const bool bound = meshes.byIndex
			? mesh->Bind(reference->index, Archive(L_ModelSystem::ArchiveMeshes), &m_system->GetMeshCache())
			: mesh->Bind(reference->name, &m_system->GetMeshCache());
		// A part whose mesh cannot be had stays empty; the others still draw.
		if (bound)
			m_meshes[i] = std::move(mesh);
	}
	CreateItemTracks(m_partTracks, m_partCount);
	return true;
}

void L_ModelInstance::SetupWeights()
{
	if (m_modelVariant < 0)
		return;
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		const L_ModelPart& part = m_definition->parts[i];
		const uint32_t variant = uint32_t(m_modelVariant);
		// Weights run parallel to the mesh entries, not to the variants, so the variant goes
		// through the mesh map first. With a map of {1, 0}, variant 0 uses mesh entry 1 and
		// therefore weights[1].
		if (variant >= part.meshes.variantMap.size() || part.meshes.variantMap[variant] >= part.weights.size())
			continue;
		const L_ResourceReference& reference = part.weights[part.meshes.variantMap[variant]];
		if (part.meshes.byIndex)
			m_weights[i] = m_system->GetWeightsCache().AcquireEntry(reference.index, Archive(L_ModelSystem::ArchiveWeights));
		else if (reference.name.GetLength() != 0)
			m_weights[i] = m_system->GetWeightsCache().Acquire(reference.name);
	}
}

// Sets up each child as a whole instance with the parent's variant. Unlike a missing mesh or
// cloth, a child that fails makes the parent fail too, and SetupDefinition then releases the
// children already built.
bool L_ModelInstance::SetupAttachments(L_ArchiveStreamSource* archive)
{
	m_attachmentCount = uint32_t(m_definition->attachments.size());
	m_children.resize(m_attachmentCount);
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
	{
		const L_AttachmentDefinition& record = m_definition->attachments[i];
		auto child = std::make_unique<L_ModelInstance>();
		// Children get no skips, so they are built complete even when the parent left something
		// out.
		const bool ok = record.byIndex ? child->Setup(record.resource.index, m_system, m_modelVariant, archive, nullptr)
									   : child->Setup(record.resource.name, m_system, m_modelVariant, nullptr);
		if (!ok)
			return false;
		if (record.defaultAnimation != -1)
			child->SetAnimationGroup(record.defaultAnimation, 0, false, false, false);
		// Set after the child's Setup, which begins with Release and would turn it back to false.
		child->alternateGenerator = record.childFlag != 0;
		m_children[i] = std::move(child);
	}
	m_attachmentUser.Resize(m_attachmentCount);
	// Only the user mask is switched on here; the animation mask is merely sized.
	// IsAttachmentActive needs both bits.
	m_attachmentUser.SetAll();
	m_attachmentAnimation.Resize(m_attachmentCount);
	CreateItemTracks(m_attachmentTracks, m_attachmentCount);
	m_attachmentFollowers.assign(m_attachmentCount, Follower());
	return true;
}

bool L_ModelInstance::SetupClothAndRigidBodies()
{
	// One slot per definition entry, even where no shape results, because the rigid-body sets
	// refer to bodies by index. The bodies come before the cloths, which are given their shapes to
	// collide with.
	m_rigidBodies.resize(m_definition->rigidBodies.size());
	for (size_t i = 0; i < m_rigidBodies.size(); ++i)
	{
		const L_RigidBodyDefinition& definition = m_definition->rigidBodies[i];
		if (definition.shape != nullptr && m_rigidBodies[i].Create(*definition.shape) && m_rigidBodies[i].shape != nullptr)
			m_rigidBodies[i].shape->SetScale(m_scale.z);
	}
	m_clothCount = uint32_t(m_definition->cloths.size());
	// Slots keep the numbering of the definition's cloths, since IsClothActive looks up the record
	// by the same index.
	m_cloths.assign(m_clothCount, nullptr);
	for (uint32_t i = 0; i < m_clothCount; ++i)
	{
		const L_ClothAttachmentDefinition& record = m_definition->cloths[i];
		L_ClothInstance* cloth = record.byIndex ? L_ClothSystem::CreateByIndex(record.resource.index)
												: L_ClothSystem::CreateByName(record.resource.name);
		// A cloth that cannot be had leaves its slot empty.
		if (cloth == nullptr)
			continue;
		m_cloths[i] = cloth;
		if (record.rigidBodySet >= 0 && size_t(record.rigidBodySet) < m_definition->rigidBodySets.size())
			for (uint32_t body : m_definition->rigidBodySets[size_t(record.rigidBodySet)].indices)
				if (body < m_rigidBodies.size() && m_rigidBodies[body].shape != nullptr)
					cloth->AddCollisionShape(m_rigidBodies[body].shape);
	}
	m_clothUser.Resize(m_clothCount);
	m_clothUser.SetAll();
	m_clothAnimation.Resize(m_clothCount);
	CreateItemTracks(m_clothTracks, m_clothCount);
	return true;
}

// Makes the handle, mask, track and follower lists equally long, one entry per effect of the
// definition. The handles start out null: no effect is started here.
void L_ModelInstance::SetupEffects()
{
	m_effectCount = m_definition->GetEffectCount();
	m_effects.assign(m_effectCount, nullptr);
	m_effectUser.Resize(m_effectCount);
	m_effectUser.SetAll();
	m_effectAnimation.Resize(m_effectCount);
	CreateItemTracks(m_effectTracks, m_effectCount);
	m_effectFollowers.assign(m_effectCount, Follower());
}

// Gives the same skeleton to the whole tree, replacing the one a child bound during its own Setup.
// A null skeleton turns skinning off on every mesh, while a real one touches only the meshes that
// have weights, as the others have nothing to tie them to bones.
void L_ModelInstance::BindSkeleton(L_SkeletonInstance* skeleton, bool allowed)
{
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		if (m_meshes[i] == nullptr)
			continue;
		if (skeleton == nullptr)
			m_meshes[i]->SetSkinningAllowed(false);
		else if (m_weights[i] != nullptr)
		{
			m_meshes[i]->SetSkeleton(skeleton, m_weights[i]);
			m_meshes[i]->SetSkinningAllowed(allowed);
		}
	}
	for (const auto& child : m_children)
		if (child != nullptr)
			child->BindSkeleton(skeleton, allowed);
}

// Also runs at the start of each Setup and from the destructor, so every step has to cope with
// members that are empty. Resources go back first, while m_system is still set, and the plain
// state is reset afterwards.
void L_ModelInstance::Release()
{
	ReleaseShadowVolumes();
	// The meshes let go of the skeleton before it goes.
	for (auto& mesh : m_meshes)
		mesh.reset();
	m_skeleton.reset();
	if (m_system != nullptr)
	{
		for (const L_WeightsDefinition*& weights : m_weights)
			if (weights != nullptr)
				m_system->GetWeightsCache().Release(weights);
	}
	// Runs while m_system and m_definition are still set and before the handles in m_effects are
	// cleared.
	DestroyEffects(false);
	for (const L_WeightsDefinition*& weights : m_weights)
		weights = nullptr;
	m_effects.clear();
	// Destroying a child runs its own Release, so the whole subtree gives back what it holds.
	m_children.clear();
	m_attachmentFollowers.clear();
	m_effectFollowers.clear();
	// The cloths were handed the shapes of the rigid bodies, so they are released before the
	// bodies are destroyed.
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			L_ClothSystem::Release(cloth);
	m_cloths.clear();
	for (L_RigidBody& body : m_rigidBodies)
		body.Destroy();
	m_rigidBodies.clear();
	m_partColours.clear();
	if (m_material != nullptr)
		L_MaterialLibrary::ReleaseMaterial(m_material);
	m_material = nullptr;
	for (uint32_t s = 0; s < StageCount; ++s)
	{
		ReleaseStageTexture(s);
		m_stageTextureIndices[s] = -1;
		m_stageCoordIndices[s] = 0;
	}
	// The definition goes after everything that was built from it. It returns to the cache when
	// there is a system and is deleted directly when there is none.
	if (m_definition != nullptr)
	{
		if (m_system != nullptr)
			m_system->GetModelCache().Release(m_definition);
		else
			delete m_definition;
	}
	m_definition = nullptr;
	m_system = nullptr;
	m_setUp = false;
	m_modelVariant = -1;
	m_materialVariant = -1;
	m_lastTick = 0;
	m_animationNumber = m_animationVariant = m_chosenVariant = -1;
	m_looping = m_phaseChanged = false;
	m_callerByte = 0;
	m_speed = 1.0f;
	m_phaseAtSetPhase = m_previousPhase = 0.0f;
	m_group = nullptr;
	m_animation = nullptr;
	for (L_BitArray* events : {&m_fired, &m_dispatched, &m_chosenFired, &m_chosenDispatched})
		events->Free();
	for (std::vector<L_AnimationTrack>* tracks : {&m_partTracks, &m_attachmentTracks, &m_effectTracks, &m_clothTracks})
		tracks->clear();
	m_materialTrack = L_AnimationTrack();
	m_slotTrack = L_AnimationTrack();
	alternateGenerator = false;
	m_world.SetIdentity();
	m_previousWorld.SetIdentity();
	m_scale = L_Vector(1.0f, 1.0f, 1.0f);
	m_rootTranslation = L_Vector(0.0f, 0.0f, 0.0f);
	m_rootRotation = L_Quaternion();
	m_partCount = m_attachmentCount = m_effectCount = m_clothCount = 0;
	for (uint32_t i = 0; i < MaxParts; ++i)
	{
		m_partUser[i] = m_partAnimation[i] = 0;
		updateStreams[i] = 1;
	}
	for (L_BitArray* mask : {&m_attachmentUser, &m_attachmentAnimation, &m_effectUser, &m_effectAnimation, &m_clothUser, &m_clothAnimation})
		mask->Free();
	for (uint32_t s = 0; s < PanStageCount; ++s)
		m_panU[s] = m_panV[s] = 0.0f;
	// These switches return to true here, and Setup calls Release first, so a caller who wants one
	// off must set it after Setup.
	visible = true;
	eventsEnabled = true;
	skinningAllowed = true;
}

// Removes no child and no effect: it sets every follower in the tree back to following and its
// detach phase to -1.
void L_ModelInstance::ReleaseAllAttachments()
{
	for (std::vector<Follower>* followers : {&m_attachmentFollowers, &m_effectFollowers})
		for (Follower& follower : *followers)
		{
			follower.follow = follower.previousFollow = 1;
			follower.detachPhase = -1.0f;
		}
	for (auto& child : m_children)
		if (child != nullptr)
			child->ReleaseAllAttachments();
}

// --- Update and drawing ---

void L_ModelInstance::SetWorldMatrix(uint32_t tick, const L_Matrix& world, bool force)
{
	if (m_definition == nullptr)
		return;
	// The old phase and world are saved before anything below overwrites them.
	m_phaseChanged = false;
	m_previousPhase = GetAnimationPhase();
	m_previousWorld = m_world;
	m_world = world;
	// With no animation chosen (-1) none of these steps runs, so only the world matrix, the shadow
	// volumes and the tick change. Otherwise the animation is updated first, and the effects,
	// children and cloths are moved last.
	if (m_animationNumber != -1)
	{
		UpdateAnimation(tick, force);
		UpdateChannels(tick);
		ApplyAttachmentKeys(tick);
		ApplyEffectKeys(tick);
		MoveEffects(tick);
		MoveAttachments(tick);
		MoveCloth(tick);
	}
	PlaceShadowVolumes();
	// Stored last, so m_lastTick still holds the previous tick while the steps above run.
	m_lastTick = tick;
}

// The variant is tested for a negative value before the cast, as -1 would otherwise ask for bit
// 4294967295. The index is not checked, so callers keep it below m_attachmentCount; the effect and
// cloth tests work the same way.
bool L_ModelInstance::IsAttachmentActive(uint32_t i) const
{
	const L_AttachmentDefinition& record = m_definition->attachments[i];
	return m_attachmentUser.Test(i) && m_attachmentAnimation.Test(i) && m_modelVariant >= 0 &&
		record.variantMask.Test(uint32_t(m_modelVariant));
}

bool L_ModelInstance::IsEffectActive(uint32_t i) const
{
	const L_EffectAttachmentDefinition& record = m_definition->effects[i];
	return m_effectUser.Test(i) && m_effectAnimation.Test(i) && m_modelVariant >= 0 && record.variantMask.Test(uint32_t(m_modelVariant));
}

bool L_ModelInstance::IsClothActive(uint32_t i) const
{
	const L_ClothAttachmentDefinition& record = m_definition->cloths[i];
	return m_clothUser.Test(i) && m_clothAnimation.Test(i) && m_modelVariant >= 0 && record.variantMask.Test(uint32_t(m_modelVariant));
}

// Draws the parts and the active children and queues the active cloths. A material passed in
// replaces the instance's own for all parts and is handed on to the children, but the queued
// cloths do not receive it.
void L_ModelInstance::Render(const L_Material* material)
{
	if (m_definition == nullptr)
		return;
	// Comes before the visible test, so that an instance that has just been hidden still gets its
	// shadow visibility refreshed.
	RefreshShadowVisibility();
	if (!visible)
		return;
	// The scale goes into a copy; m_world itself stays unscaled.
	L_Matrix world = m_world;
	world.ScaleByVector(m_scale);
	// The parts' materials are built in one scratch: the instance material with its stages.
	L_Material scratch;
	const L_Material* own = material == nullptr && m_material != nullptr ? L_MaterialLibrary::GetMaterialObject(m_material) : nullptr;
	if (own != nullptr)
	{
		// A copy, because the stage textures, pans and part colours written below belong to this
		// instance and must not end up in the library's material.
		scratch.Copy(*own);
		for (uint32_t s = 0; s < StageCount; ++s)
		{
			scratch.samplers[s].texture = m_stageTextures[s];
			scratch.stages[s].texCoordIndex = m_stageCoordIndices[s];
		}
		for (uint32_t s = 0; s < PanStageCount; ++s)
			scratch.SetStageTexturePan(s, m_panU[s], m_panV[s]);
	}
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		L_MeshAttachment* mesh = m_meshes[i].get();
		if (mesh == nullptr || (mesh->GetMesh()->GetFlags() & L_MeshData::FlagNoStreams) != 0 || !IsPartShown(i))
			continue;
		const L_Material* partMaterial = material;
		if (partMaterial == nullptr && own != nullptr)
		{
			// The scratch is shared by all parts, so each part's colours go in directly before
			// that part is drawn.
			m_partColours[i].ApplyTo(scratch);
			partMaterial = &scratch;
		}
		mesh->Render(world, partMaterial, 0.0f, m_partColours[i].GetModulatedTextureFactor(), updateStreams[i] != 0);
	}
	for (uint32_t i = 0; i < m_attachmentCount; ++i)
		if (m_children[i] != nullptr && IsAttachmentActive(i))
			m_children[i]->Render(material);
	for (uint32_t i = 0; i < m_clothCount; ++i)
		if (m_cloths[i] != nullptr && IsClothActive(i))
			L_ClothSystem::QueueForDrawing(m_cloths[i]);
}

// --- Item masks ---

void L_ModelInstance::SetFlag(L_BitArray& mask, uint32_t count, int32_t index, bool on)
{
	// A negative index means every item, and an index past the count changes nothing. With 3
	// items, -1 sets bits 0 to 2 and 5 sets none.
	for (uint32_t i = 0; i < count; ++i)
		if (index < 0 || uint32_t(index) == i)
			mask.Set(i, on);
}

void L_ModelInstance::SetAttachmentFlag(bool userMask, int32_t index, bool on, bool recurse)
{
	// When the change is passed down, each child applies the same index to its own attachments; it
	// does not address one item in the whole tree.
	SetFlag(userMask ? m_attachmentUser : m_attachmentAnimation, m_attachmentCount, index, on);
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetAttachmentFlag(userMask, index, on, true);
	RefreshShadowVisibility(); // a child switched off takes its shadows with it
}

void L_ModelInstance::SetEffectFlag(bool userMask, int32_t index, bool on, bool recurse)
{
	SetFlag(userMask ? m_effectUser : m_effectAnimation, m_effectCount, index, on);
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetEffectFlag(userMask, index, on, true);
}

void L_ModelInstance::SetClothFlag(bool userMask, int32_t index, bool on, bool recurse)
{
	SetFlag(userMask ? m_clothUser : m_clothAnimation, m_clothCount, index, on);
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetClothFlag(userMask, index, on, true);
}

void L_ModelInstance::SetAllPartFlags(bool userMask, bool on)
{
	SetEffectFlag(userMask, -1, on, true);
}

// Changes one of a part's two flags and ignores a part number past the count. With refreshShadows
// false, updating the shadows is left to the caller.
void L_ModelInstance::SetPartTrack(uint32_t part, bool on, bool userFlag, bool refreshShadows)
{
	if (part >= m_partCount)
		return;
	(userFlag ? m_partUser : m_partAnimation)[part] = on ? 1 : 0;
	// The part's shadow volumes show only while the part draws.
	if (refreshShadows)
		RefreshShadowVisibility();
}

void L_ModelInstance::SetPartFlag(bool userFlag, int32_t index, bool on, bool recurse)
{
	for (uint32_t i = 0; i < m_partCount; ++i)
		if (index < 0 || uint32_t(index) == i)
			SetPartTrack(i, on, userFlag, true);
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetPartFlag(userFlag, index, on, true);
}

// --- Colours ---

void L_ModelInstance::SetColour(uint32_t source, const L_ColorFloat& colour, bool recurse)
{
	// The colour is stored per part whatever the source, and Render applies it to the scratch
	// material. When the source is the vertex colour, the vertices have to carry it as well, so a
	// colour override is filled with the packed value. Where no override can be had, the vertices
	// stay as they are.
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		m_partColours[i].diffuse = colour;
		m_partColours[i].diffuseSource = source;
		if (source != VertexColourSource || m_meshes[i] == nullptr)
			continue;
		if (uint32_t* colours = m_meshes[i]->EnableColourOverride())
		{
			const uint32_t packed = colour.ToPacked();
			for (uint32_t v = 0, n = m_meshes[i]->GetMesh()->GetVertexCount(); v < n; ++v)
				colours[v] = packed;
			m_meshes[i]->SetColourOverrideActive(true);
		}
	}
	if (!recurse)
		return;
	for (const auto& child : m_children)
		if (child != nullptr)
			child->SetColour(source, colour, true);
	// Cloths are reached only when recurse is set, just as the children are.
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			cloth->SetColour(L_Vector(colour.r, colour.g, colour.b, colour.a), int32_t(source));
}

void L_ModelInstance::SetAlphaSource(uint32_t source, float alpha, bool recurse)
{
	for (uint32_t i = 0; i < m_partCount; ++i)
	{
		m_partColours[i].diffuse.a = alpha;
		m_partColours[i].diffuseSource = source;
		if (source != VertexColourSource || m_meshes[i] == nullptr)
			continue;
		// Asked before the override is enabled, because it decides what the vertices start from:
		// an override already active keeps its colours and changes only the alpha, while a fresh
		// one starts as opaque white and then takes the alpha.
		const bool wasActive = m_meshes[i]->IsColourOverrideActive();
		if (uint32_t* colours = m_meshes[i]->EnableColourOverride())
		{
			for (uint32_t v = 0, n = m_meshes[i]->GetMesh()->GetVertexCount(); v < n; ++v)
			{
				L_Color colour(wasActive ? colours[v] : 0xFFFFFFFFu);
				colour.SetAlpha(alpha);
				colours[v] = colour.value;
			}
			m_meshes[i]->SetColourOverrideActive(true);
		}
	}
	if (!recurse)
		return;
	for (const auto& child : m_children)
		if (child != nullptr)
			child->SetAlphaSource(source, alpha, true);
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			cloth->SetAlpha(alpha);
}

// Replaces the whole texture factor, alpha included, so an alpha set earlier with SetAlpha is
// lost.
void L_ModelInstance::SetTextureFactor(L_Color colour, bool recurse)
{
	for (L_PartColours& part : m_partColours)
		part.textureFactor = colour;
	if (!recurse)
		return;
	for (const auto& child : m_children)
		if (child != nullptr)
			child->SetTextureFactor(colour, true);
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			cloth->SetPackedColour(L_ClothInstance::TextureFactorColour, colour);
}

// Changes only the alpha of the texture factor. The diffuse alpha is separate and is set by
// SetAlphaSource.
void L_ModelInstance::SetAlpha(float alpha, bool recurse)
{
	for (L_PartColours& part : m_partColours)
		part.textureFactor.SetAlpha(alpha);
	if (!recurse)
		return;
	for (const auto& child : m_children)
		if (child != nullptr)
			child->SetAlpha(alpha, true);
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			cloth->SetAlpha(alpha);
}

// A negative part means all parts. The number applies afresh in each child, to that child's own
// parts.
void L_ModelInstance::EnableTextureOverride(int32_t part, uint32_t set, bool recurse)
{
	for (uint32_t i = 0; i < m_partCount; ++i)
		if ((part < 0 || uint32_t(part) == i) && m_meshes[i] != nullptr)
			m_meshes[i]->EnableTextureOverride(set);
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->EnableTextureOverride(part, set, true);
}

// Returns the earlier state of the last matching part in this instance, or false when none has the
// override; what the children return is dropped. If part -1 finds part 0 on and part 2 off, the
// result is false.
bool L_ModelInstance::SetTextureOverrideActive(int32_t part, uint32_t set, bool on, bool recurse)
{
	bool previous = false;
	for (uint32_t i = 0; i < m_partCount; ++i)
		if ((part < 0 || uint32_t(part) == i) && m_meshes[i] != nullptr && m_meshes[i]->HasTextureOverride(set))
		{
			previous = m_meshes[i]->IsTextureOverrideActive(set);
			m_meshes[i]->SetTextureOverrideActive(set, on);
		}
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetTextureOverrideActive(part, set, on, true);
	return previous;
}

// --- Scale, material and textures ---

void L_ModelInstance::SetScale(const L_Vector& scale, bool force)
{
	// Children are called without force, so a child that already has this scale returns here and
	// its own children are not visited.
	if (scale == m_scale && !force)
		return;
	m_scale = scale;
	PlaceShadowVolumes();
	// Shapes, effects and cloth springs take a single factor, and z is the one used: a scale of
	// (1, 1, 2) stretches the meshes along z only but scales a shape by 2.
	for (L_RigidBody& body : m_rigidBodies)
		if (body.shape != nullptr)
			body.shape->SetScale(scale.z);
	for (const auto& child : m_children)
		if (child != nullptr)
			child->SetScale(scale, false);
	// The stored handles are not the effects themselves; the system turns a handle into a live
	// effect, or null, which is skipped.
	if (m_system != nullptr)
		for (L_PointerListNode* handle : m_effects)
			if (L_EffectInstance* effect = handle != nullptr ? m_system->GetLiveEffect(handle) : nullptr)
			{
				effect->SetTimeScale(scale.z);
				effect->SetSizeScale(scale.z);
			}
	for (L_ClothInstance* cloth : m_cloths)
		if (cloth != nullptr)
			cloth->SetSpringScale(scale.z);
}

void L_ModelInstance::SetMaterialVariant(int32_t index, bool force, bool recurse)
{
	// The children come first, ahead of the early return, so they get the change even when this
	// instance already has the variant or has no such list.
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetMaterialVariant(index, force, true);
	// An index outside the lists leaves the current material in place, while -1 is accepted and
	// removes it.
	if (m_definition == nullptr || (index == m_materialVariant && !force) ||
		(index != -1 && (index < 0 || size_t(index) >= m_definition->materialLists.size())))
		return;
	if (m_material != nullptr)
		L_MaterialLibrary::ReleaseMaterial(m_material);
	m_material = nullptr;
	// Recorded even if no material results, so asking for the same index again does nothing unless
	// forced.
	m_materialVariant = index;
	if (index == -1 || m_modelVariant < 0)
		return;
	const L_ResourceList& list = m_definition->materialLists[size_t(index)];
	const L_ResourceReference* reference = list.GetEntry(uint32_t(m_modelVariant));
	if (reference == nullptr)
		return;
	m_material = list.byIndex ? L_MaterialLibrary::GetMaterial(reference->index) : L_MaterialLibrary::LoadMaterial(reference->name);
	if (const L_Material* material = m_material != nullptr ? L_MaterialLibrary::GetMaterialObject(m_material) : nullptr)
		for (L_PartColours& part : m_partColours)
			part.TakeMaterial(*material);
}

// A texture set through SetStageTextureHandle belongs to the caller and is only forgotten here;
// one taken from the texture manager is released. Clearing the mark prepares the stage for either
// kind.
void L_ModelInstance::ReleaseStageTexture(uint32_t stage)
{
	if (m_stageTextures[stage] != nullptr && !m_stageSetOutside[stage])
		L_TextureManager::ReleaseTexture(m_stageTextures[stage]);
	m_stageTextures[stage] = nullptr;
	m_stageSetOutside[stage] = false;
}

void L_ModelInstance::SetStageTexture(int32_t index, uint32_t stage, bool force, bool recurse)
{
	if (recurse)
		for (const auto& child : m_children)
			if (child != nullptr)
				child->SetStageTexture(index, stage, force, true);
	// Follows the rules of SetMaterialVariant: an invalid index changes nothing, and -1 empties
	// the stage.
	if (m_definition == nullptr || stage >= StageCount || (index == m_stageTextureIndices[stage] && !force) ||
		(index != -1 && (index < 0 || size_t(index) >= m_definition->textures.size())))
		return;
	ReleaseStageTexture(stage);
	m_stageTextureIndices[stage] = index;
	if (index == -1 || m_modelVariant < 0)
		return;
	const L_ResourceList& list = m_definition->textures[size_t(index)].textures;
	const L_ResourceReference* reference = list.GetEntry(uint32_t(m_modelVariant));
	if (reference != nullptr)
		m_stageTextures[stage] = list.byIndex ? L_TextureManager::GetTexture(reference->index) : L_TextureManager::LoadTexture(reference->name);
}

// Leaves m_stageTextureIndices as it was. If the stage showed texture 3 before, SetStageTexture
// with 3 returns early and keeps this handle unless force is set.
void L_ModelInstance::SetStageTextureHandle(HLTEXTURE handle, uint32_t stage)
{
	if (stage >= StageCount)
		return;
	ReleaseStageTexture(stage);
	m_stageTextures[stage] = handle;
	m_stageSetOutside[stage] = true;
}

void L_ModelInstance::SetStageCoordIndex(uint32_t stage, uint32_t value)
{
	if (stage < StageCount)
		m_stageCoordIndices[stage] = value;
}

void L_ModelInstance::SetStagePan(uint32_t stage, float u, float v)
{
	// Only the first PanStageCount stages can be panned; other stages are ignored.
	if (stage < PanStageCount)
	{
		m_panU[stage] = u;
		m_panV[stage] = v;
	}
}

// --- Bones and attachment points ---

uint32_t L_ModelInstance::GetBoneCount() const
{
	// Returning 0 without a skeleton makes every "bone < GetBoneCount()" test a null check for
	// m_skeleton as well.
	return m_skeleton != nullptr ? m_skeleton->GetBoneCount() : 0;
}

void L_ModelInstance::GetBoneName(uint32_t bone, L_String& out) const
{
	if (bone < GetBoneCount())
		out.Copy(m_skeleton->GetSkeleton()->GetBone(bone).name);
	else
		out.Clear();
}

uint32_t L_ModelInstance::GetBoneFlags(uint32_t bone) const
{
	return bone < GetBoneCount() ? m_skeleton->GetSkeleton()->GetBone(bone).flags : 0;
}

void L_ModelInstance::GetBoneRotation(L_Quaternion& out, uint32_t bone) const
{
	if (bone < GetBoneCount())
		m_skeleton->GetBoneMatrix(bone).ToQuaternion(out);
	else
		out = L_Quaternion();
}

// Checks nothing: the caller must have tested the bone against GetBoneCount.
L_Matrix L_ModelInstance::ScaledBone(uint32_t bone) const
{
	L_Matrix matrix = m_skeleton->GetBoneMatrix(bone);
	matrix.ScaleByVector(m_scale);
	return matrix;
}

void L_ModelInstance::GetBonePosition(L_Vector& out, uint32_t bone, bool scaled) const
{
	if (bone >= GetBoneCount())
	{
		out = L_Vector(0.0f, 0.0f, 0.0f);
		return;
	}
	const L_Matrix& matrix = m_skeleton->GetBoneMatrix(bone);
	// Elements 12 to 14 hold the translation. The position is relative to the model, as m_world is
	// not applied. With scaled set, (1, 2, 3) under a scale of (2, 2, 2) gives (2, 4, 6).
	out = L_Vector(matrix.m[12], matrix.m[13], matrix.m[14]);
	if (scaled)
		out = L_Vector(out.x * m_scale.x, out.y * m_scale.y, out.z * m_scale.z);
}

void L_ModelInstance::GetBoneMatrix(L_Matrix& out, uint32_t bone, bool scaled) const
{
	if (bone >= GetBoneCount())
		out.SetIdentity();
	else
		out = scaled ? ScaledBone(bone) : m_skeleton->GetBoneMatrix(bone);
}

void L_ModelInstance::SetBoneCallback(void (*callback)(L_SkeletonInstance&, uint32_t, void*), void* user)
{
	// Without a skeleton the callback is dropped and not kept for a later Setup.
	if (m_skeleton != nullptr)
		m_skeleton->SetBoneCallback(callback, user);
}

const L_AttachmentPoint* L_ModelInstance::GetDefinitionPart(uint32_t point) const
{
	// The result points into the shared definition, so it must not be used after Release.
	return m_definition != nullptr ? m_definition->attachmentPoints.GetRow(point) : nullptr;
}

// Only ever widens the box, so the caller has to give low and high starting values. Positions are
// taken as the meshes store them, without pose, scale or the place of a child on its parent.
void L_ModelInstance::GrowMeshBounds(L_Vector& low, L_Vector& high) const
{
	for (uint32_t part = 0; part < GetPartCount(); ++part)
	{
		const L_MeshAttachment* attachment = GetMeshAttachment(part);
		const L_MeshData* mesh = attachment != nullptr ? attachment->GetMesh() : nullptr;
		if (mesh == nullptr)
			continue;
		for (const L_Vector& p : mesh->GetPositions())
		{
			low = L_Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
			high = L_Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
		}
	}
	for (uint32_t i = 0; i < GetChildCount(); ++i)
		if (const L_ModelInstance* child = GetChild(i))
			child->GrowMeshBounds(low, high);
}

// Computes an attachment point for the current pose, relative to the model. When the point or the
// definition is missing it returns false and leaves out untouched.
bool L_ModelInstance::UpdateAttachmentPoint(uint32_t point, uint32_t alternative, L_AttachmentPoint& out, bool applyScale, bool simd) const
{
	const L_AttachmentPoint* source = m_definition != nullptr ? m_definition->GetAttachmentPoint(point, alternative) : nullptr;
	if (source == nullptr)
		return false;
	// Works on a copy, because the definition is shared between instances.
	out = *source;
	L_Matrix transform;
	// A bone number the skeleton does not have is treated like a point that is not on a bone.
	if (source->attachMode == L_ModelReference::AttachToBone && source->bone >= 0 && uint32_t(source->bone) < GetBoneCount())
	{
		const L_Matrix& bone = m_skeleton->GetBoneMatrix(uint32_t(source->bone));
		// Without the bone's rotation only its translation is used, so the box moves with the bone
		// but does not turn with it.
		if (source->useBoneRotation)
			transform = bone;
		else
			transform = L_Matrix::FromTranslation(L_Vector(bone.m[12], bone.m[13], bone.m[14]));
	}
	if (simd)
		out.box.TransformSIMD(transform);
	else
		out.box.Transform(transform);
	// Scaling follows the bone transform, so it acts on the box as already placed at the bone.
	if (applyScale)
		out.box.Scale(m_scale);
	return true;
}
