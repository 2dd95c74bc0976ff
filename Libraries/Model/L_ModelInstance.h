// One placed model: a skeleton instance, one mesh attachment per part with its weights, child
// instances for the definition's attachments, effects, cloths and rigid bodies, all set up
// from a definition in the model system's caches. Each tick its owner hands it the time and a
// world matrix; each frame it queues its visible parts into the model system's draw list with
// the per-part colours and its material. Set-up is all or nothing: an instance is either fully
// set up or empty. Owns its skeleton instance, mesh attachments, children, cloths, rigid
// bodies, effect handles, material and stage textures (except those set from outside); the
// definition, skeleton, meshes and weights belong to the caches.
#pragma once

#include "L_AnimationTrack.h"
#include "L_BitArray.h"
#include "L_Matrix.h"
#include "L_PartColours.h"
#include "L_Quaternion.h"
#include "L_RigidBody.h"
#include "L_Vector.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <memory>
#include <vector>

class L_Animation;
class L_AnimationGroup;
class L_ArchiveStreamSource;
struct L_AttachmentPoint;
class L_ClothInstance;
class L_Material;
class L_MeshAttachment;
class L_ModelDefinition;
class L_ModelSystem;
class L_OrientedBox;
class L_ShadowLight;
class L_ShadowVolume;
class L_SkeletonInstance;
class L_String;
class L_WeightsDefinition;
struct L_PointerListNode;

// The four bytes set-up may be told to skip.
struct L_ModelSetupSkips
{
	bool meshes = false;
	bool weights = false;
	bool attachments = false;
	bool clothAndRigidBodies = false;
};

class alignas(16) L_ModelInstance
{
public:
	// An instance holds this many part slots; a definition with more parts is refused.
	static constexpr uint32_t MaxParts = 12;
	static constexpr uint32_t StageCount = 16;
	static constexpr uint32_t PanStageCount = 8;
	// The colour source of SetColour and SetAlphaSource that colours every vertex.
	static constexpr uint32_t VertexColourSource = 1;

	L_ModelInstance();
	~L_ModelInstance();
	L_ModelInstance(const L_ModelInstance&) = delete;
	L_ModelInstance& operator=(const L_ModelInstance&) = delete;

	// Life cycle. Setup releases first; archive null means the model system's Models archive.
	// False leaves the instance released. Release returns it to the constructed state.
	bool Setup(uint32_t entry, L_ModelSystem* system, int32_t modelVariant, L_ArchiveStreamSource* archive,
		const L_ModelSetupSkips* skips);
	bool Setup(const L_String& path, L_ModelSystem* system, int32_t modelVariant, const L_ModelSetupSkips* skips);
	void Release();
	bool IsSetUp() const { return m_setUp; }

	// Per tick and per frame.
	void SetWorldMatrix(uint32_t tick, const L_Matrix& world, bool force);
	void Render(const L_Material* material);

	// Animation. SetAnimation plays variant v of animation number n from tick t; it returns the
	// variant when n and v already play (not forced), 0 once switched, and -1, with nothing
	// changed, for a number without a group, a variant past the group's count or a weighted
	// choice that cannot be drawn. SetAnimationGroup plays variant 0, or a weighted choice when
	// the group asks. The skeleton option is passed on to the skeleton as its roots-only flag.
	int32_t SetAnimation(int32_t n, int32_t v, uint32_t tick, bool skeletonOption, uint8_t callerByte,
		bool skipIndependent, bool force);
	int32_t SetAnimationGroup(int32_t n, uint32_t tick, bool skeletonOption, bool skipIndependent, bool force);
	int32_t ChooseVariant(const L_AnimationGroup& group);
	void SetChildAnimations(int32_t n, int32_t v, uint32_t tick, bool skeletonOption, bool skipIndependent, bool force);
	void SetPhase(float phase, bool skipIndependent, bool fireEvents);
	// Restart resumes every track from where it stands; ApplyAnimationState re-applies the
	// masks and stops the tracks at phase 0; Pause pauses the playing ones. Each reaches the
	// children first, except independent ones when skipIndependent is set.
	void RestartAnimation(uint32_t tick, bool skipIndependent);
	void ApplyAnimationState(bool skipIndependent);
	void PauseAnimation(bool skipIndependent);
	// Phases: the current (phase track) and the stepped one; 0 without an animation.
	float GetCurrentPhase() const;
	float GetAnimationPhase() const;
	float GetTrackPhase(uint32_t tick, int32_t& loopCount) const;
	float GetAnimationLength(int32_t n, int32_t v) const;
	bool IsPlaying() const;
	bool IsPaused() const;
	int32_t GetAnimationNumber() const { return m_animationNumber; }
	int32_t GetAnimationVariant() const { return m_animationVariant; }
	int32_t GetChosenVariant() const { return m_chosenVariant; }
	const L_Animation* GetCurrentAnimation() const { return m_animation; }
	uint8_t GetCallerByte() const { return m_callerByte; }
	const L_Vector& GetRootTranslation() const { return m_rootTranslation; }
	const L_Quaternion& GetRootRotation() const { return m_rootRotation; }
	// Masks copied from the current variant, and the state every animation change resets.
	void CopyAnimationMask0();
	void CopyAnimationMask1();
	void CopyAnimationMask2();
	void RefreshPartEffects();
	void SavePartStates();
	// Every live effect stopped and retired; recurse: the children's too.
	void DestroyEffects(bool recurse);

	// Colours and alpha, of every part; recurse: also the children.
	void SetColour(uint32_t source, const L_ColorFloat& colour, bool recurse);
	void SetAlphaSource(uint32_t source, float alpha, bool recurse);
	void SetTextureFactor(L_Color colour, bool recurse);
	void SetAlpha(float alpha, bool recurse);
	// Texture overrides of set s on one part (or -1: every part). SetTextureOverrideActive
	// returns the previous flag of the last part touched.
	void EnableTextureOverride(int32_t part, uint32_t set, bool recurse);
	bool SetTextureOverrideActive(int32_t part, uint32_t set, bool on, bool recurse);

	// Scale, material and stage textures.
	void SetScale(const L_Vector& scale, bool force);
	void SetMaterialVariant(int32_t index, bool force, bool recurse);
	void SetStageTexture(int32_t index, uint32_t stage, bool force, bool recurse);
	void SetStageTextureHandle(HLTEXTURE handle, uint32_t stage); // not released by the instance
	void SetStageCoordIndex(uint32_t stage, uint32_t value);
	void SetStagePan(uint32_t stage, float u, float v);

	// Bones; without a skeleton: 0, empty, identity, the origin.
	uint32_t GetBoneCount() const;
	void GetBoneName(uint32_t bone, L_String& out) const;
	uint32_t GetBoneFlags(uint32_t bone) const;
	void GetBoneRotation(L_Quaternion& out, uint32_t bone) const;
	void GetBonePosition(L_Vector& out, uint32_t bone, bool scaled) const;
	void GetBoneMatrix(L_Matrix& out, uint32_t bone, bool scaled) const;
	void SetBoneCallback(void (*callback)(L_SkeletonInstance&, uint32_t, void*), void* user);
	// The definition's point r, alternative i, its box moved onto its bone; false without one.
	bool UpdateAttachmentPoint(uint32_t point, uint32_t alternative, L_AttachmentPoint& out, bool applyScale, bool simd) const;
	// Grows low and high to take in the positions of every mesh of the instance and of its
	// children, each in its own model space.
	void GrowMeshBounds(L_Vector& low, L_Vector& high) const;

	// Children and what owners read.
	uint32_t GetChildCount() const { return m_attachmentCount; }
	L_ModelInstance* GetChild(uint32_t i) const { return i < m_attachmentCount ? m_children[i].get() : nullptr; }
	// Lets go of every child and effect that an animation key froze in place, here and in the
	// descendants: they follow the model again, and the next key that detaches them freezes
	// them where the model now stands. Nothing is released from memory, so a model moved in
	// the editor keeps every part it shows.
	void ReleaseAllAttachments();
	const L_ModelDefinition* GetDefinition() const { return m_definition; }
	const L_AttachmentPoint* GetDefinitionPart(uint32_t point) const;
	uint32_t GetPartCount() const { return m_partCount; }
	L_MeshAttachment* GetMeshAttachment(uint32_t part) const { return part < m_partCount ? m_meshes[part].get() : nullptr; }
	const L_WeightsDefinition* GetWeights(uint32_t part) const { return part < m_partCount ? m_weights[part] : nullptr; }
	L_PartColours* GetPartColours(uint32_t part) { return part < m_partCount ? &m_partColours[part] : nullptr; }
	L_SkeletonInstance* GetSkeletonInstance() const { return m_skeleton.get(); }
	uint32_t GetClothCount() const { return m_clothCount; }
	L_ClothInstance* GetCloth(uint32_t i) const { return i < m_clothCount ? m_cloths[i] : nullptr; }
	uint32_t GetRigidBodyCount() const { return uint32_t(m_rigidBodies.size()); }
	const L_RigidBody* GetRigidBody(uint32_t i) const { return i < m_rigidBodies.size() ? &m_rigidBodies[i] : nullptr; }
	bool IsAttachmentFollowing(uint32_t i) const { return i < m_attachmentFollowers.size() && m_attachmentFollowers[i].follow != 0; }
	uint32_t GetEffectCount() const { return m_effectCount; }
	L_PointerListNode* GetEffectHandle(uint32_t i) const { return i < m_effectCount ? m_effects[i] : nullptr; }
	const L_Matrix& GetWorldMatrix() const { return m_world; }
	const L_Matrix& GetPreviousWorldMatrix() const { return m_previousWorld; }
	const L_Vector& GetScale() const { return m_scale; }
	int32_t GetModelVariant() const { return m_modelVariant; }
	int32_t GetMaterialVariant() const { return m_materialVariant; }
	HLMATERIAL GetMaterial() const { return m_material; }
	HLTEXTURE GetStageTexture(uint32_t stage) const { return stage < StageCount ? m_stageTextures[stage] : nullptr; }
	uint32_t GetStageCoordIndex(uint32_t stage) const { return stage < StageCount ? m_stageCoordIndices[stage] : 0; }
	uint32_t GetLastTick() const { return m_lastTick; }
	// The part's user (definition) and animation flags; drawn when both are set.
	bool IsPartShown(uint32_t part) const { return part < m_partCount && m_partUser[part] != 0 && m_partAnimation[part] != 0; }
	void SetPartUserFlag(uint32_t part, bool on)
	{
		if (part < MaxParts)
			m_partUser[part] = on ? 1 : 0;
	}

	// The item bits: the user mask (userMask true) or the animation mask of one item or, for
	// -1, every item; recurse: the children's too. An item is active when both bits are set;
	// set-up leaves the animation masks clear until an animation copies its own.
	void SetAttachmentFlag(bool userMask, int32_t index, bool on, bool recurse);
	void SetEffectFlag(bool userMask, int32_t index, bool on, bool recurse);
	void SetClothFlag(bool userMask, int32_t index, bool on, bool recurse);
	// Every effect bit of the user mask (userMask true) or the animation mask, through the children.
	void SetAllPartFlags(bool userMask, bool on);
	// A part's user flag (userFlag true) or animation flag, of one part or, for -1, every part.
	// refreshShadows: the part's shadow volumes show or hide with it.
	void SetPartTrack(uint32_t part, bool on, bool userFlag, bool refreshShadows);
	void SetPartFlag(bool userFlag, int32_t index, bool on, bool recurse);
	bool IsAttachmentActive(uint32_t i) const;
	bool IsEffectActive(uint32_t i) const;
	bool IsClothActive(uint32_t i) const;

	// Shadow sets (L_ModelInstanceShadows.cpp). Binding a shadow light to a slot gives every
	// part whose mesh casts shadows a volume with it (null unbinds); recurse: the children
	// first. Enables belong to the part's volume of a slot, part -1 meaning every part; they
	// start on and survive a change from one light to another. A volume its light took back
	// (the light reset) is no longer the instance's.
	static constexpr uint32_t ShadowSetSlots = 12;
	void SetShadowSet(uint32_t slot, L_ShadowLight* set, bool recurse);
	L_ShadowLight* GetShadowSet(uint32_t slot) const { return slot < ShadowSetSlots ? m_shadowSets[slot] : nullptr; }
	L_ShadowVolume* GetShadowVolume(uint32_t slot, uint32_t part) const; // null where none
	uint32_t GetShadowVolumeCount() const { return m_shadowVolumeCount; }
	// part -1: every part; recurse: the children's parts too.
	void EnableShadow(uint32_t slot, int32_t part, bool on, bool recurse = false);
	bool IsShadowEnabled(uint32_t slot, uint32_t part) const;

	bool visible = true;
	bool alternateGenerator = false; // variant choices draw from the model system's second generator
	bool eventsEnabled = true;
	bool skinningAllowed = true;
	uint8_t updateStreams[MaxParts] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

private:
	bool SetupDefinition(L_ModelDefinition* definition, L_ModelSystem* system, int32_t modelVariant,
		L_ArchiveStreamSource* archive, const L_ModelSetupSkips* skips);
	bool SetupSkeleton();
	bool SetupMeshes();
	void SetupWeights();
	bool SetupAttachments(L_ArchiveStreamSource* archive);
	bool SetupClothAndRigidBodies();
	void SetupEffects();
	void BindSkeleton(L_SkeletonInstance* skeleton, bool allowed);
	L_ArchiveStreamSource* Archive(uint32_t slot) const;
	// The part whose tracks stand for the animation without a skeleton; null when none.
	const L_MeshAttachment* PhasePart() const;
	const L_AnimationTrack* PhaseTrack() const;
	const L_AnimationTrack* SteppedTrack() const;
	void SetChannelTracks(uint32_t tick, float phase);
	void UpdateAnimation(uint32_t tick, bool force);
	void CollectEvents(const L_Animation* animation, L_BitArray& fired, L_BitArray& dispatched, uint32_t tick,
		float previousPhase, bool wrapAllowed);
	void DispatchEvents(const L_Animation* animation, L_BitArray& fired, L_BitArray& dispatched);
	void UpdateChannels(uint32_t tick);
	void ApplyAttachmentKeys(uint32_t tick);
	void ApplyEffectKeys(uint32_t tick);
	void MoveEffects(uint32_t tick);
	void MoveAttachments(uint32_t tick);
	void MoveCloth(uint32_t tick);
	void PlaceRigidBody(uint32_t body);
	L_Matrix AttachmentTransform(uint32_t i, float phase) const;
	L_Matrix EffectTransform(uint32_t i, float phase) const;
	// The part's mesh when it draws and the current animation moves it; null otherwise.
	L_MeshAttachment* AnimatedPart(uint32_t part) const;
	bool ChildFollows(uint32_t i, bool skipIndependent) const;
	void ResetAnimationState();
	template <typename Function>
	void ForEachChannelTrack(Function function);
	// The effect stopped (at the tick, or at its own time) and retired; its slot is empty after.
	void RetireEffect(uint32_t i, bool atTick, uint32_t tick);
	L_Matrix BoneOnModel(uint32_t bone, float phase) const; // phase < 0: the current pose
	void CreateItemTracks(std::vector<L_AnimationTrack>& tracks, uint32_t count);
	static void SetFlag(L_BitArray& mask, uint32_t count, int32_t index, bool on);
	void ReleaseStageTexture(uint32_t stage);
	L_Matrix ScaledBone(uint32_t bone) const;
	// Shadow volumes: destroyed with the instance, placed after each world matrix and scale,
	// shown with the parts each frame.
	void ReleaseShadowVolumes();
	void DestroyShadowVolumes(uint32_t slot);
	void PlaceShadowVolumes();
	void RefreshShadowVisibility();
	void HideShadowVolumes();

	bool m_setUp = false;
	int32_t m_modelVariant = -1;
	int32_t m_materialVariant = -1;
	uint32_t m_lastTick = 0;
	int32_t m_animationNumber = -1;
	int32_t m_animationVariant = -1;
	int32_t m_chosenVariant = -1;
	bool m_looping = false;
	bool m_phaseChanged = false;
	uint8_t m_callerByte = 0;
	float m_speed = 1.0f;
	float m_phaseAtSetPhase = 0.0f;
	float m_previousPhase = 0.0f;
	const L_AnimationGroup* m_group = nullptr; // the definition's
	const L_Animation* m_animation = nullptr; // the definition's
	L_BitArray m_fired, m_dispatched; // events of the current variant
	L_BitArray m_chosenFired, m_chosenDispatched; // of the chosen variant
	// Channel tracks: parts, attachments, effects, cloth, then the material and slot tracks.
	std::vector<L_AnimationTrack> m_partTracks, m_attachmentTracks, m_effectTracks, m_clothTracks;
	L_AnimationTrack m_materialTrack, m_slotTrack;

	L_Matrix m_world;
	L_Matrix m_previousWorld;
	L_Vector m_scale{1.0f, 1.0f, 1.0f};
	L_Vector m_rootTranslation{0.0f, 0.0f, 0.0f};
	L_Quaternion m_rootRotation;

	L_ModelSystem* m_system = nullptr; // not owned
	L_ModelDefinition* m_definition = nullptr; // the models cache's
	std::unique_ptr<L_SkeletonInstance> m_skeleton;
	uint32_t m_partCount = 0;
	uint32_t m_attachmentCount = 0;
	uint32_t m_effectCount = 0;
	uint32_t m_clothCount = 0;
	std::unique_ptr<L_MeshAttachment> m_meshes[MaxParts];
	const L_WeightsDefinition* m_weights[MaxParts] = {}; // the weights cache's
	uint8_t m_partUser[MaxParts] = {};
	uint8_t m_partAnimation[MaxParts] = {};
	std::vector<L_PartColours> m_partColours;
	std::vector<std::unique_ptr<L_ModelInstance>> m_children;
	std::vector<L_ClothInstance*> m_cloths; // the cloth system's, null where none loaded
	std::vector<L_RigidBody> m_rigidBodies;
	// Where a child or an effect goes: following (1) or frozen, the flag before the last
	// animation change, the phase it detaches at (-1 none) and the matrix it froze at.
	struct Follower
	{
		L_Matrix stored;
		float detachPhase = -1.0f;
		uint8_t follow = 1;
		uint8_t previousFollow = 1;
	};
	template <typename Key>
	static void ApplyFollowKey(Follower& follower, const Key* keys, const float* times, uint32_t before);
	L_Matrix Place(Follower& follower, float phase, L_Matrix (L_ModelInstance::*transform)(uint32_t, float) const, uint32_t i) const;
	std::vector<Follower> m_attachmentFollowers, m_effectFollowers;
	std::vector<L_PointerListNode*> m_effects; // live effect handles, null when none
	L_BitArray m_attachmentUser, m_attachmentAnimation;
	L_BitArray m_effectUser, m_effectAnimation;
	L_BitArray m_clothUser, m_clothAnimation;

	HLMATERIAL m_material = nullptr;
	HLTEXTURE m_stageTextures[StageCount] = {};
	int32_t m_stageTextureIndices[StageCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
	bool m_stageSetOutside[StageCount] = {};
	uint32_t m_stageCoordIndices[StageCount] = {};
	float m_panU[PanStageCount] = {};
	float m_panV[PanStageCount] = {};

	L_ShadowLight* m_shadowSets[ShadowSetSlots] = {}; // not owned
	L_ShadowVolume* m_shadowVolumes[ShadowSetSlots][MaxParts] = {}; // the sets' own, null where none
	uint32_t m_shadowVolumeCount = 0;
};
