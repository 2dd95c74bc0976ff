// The context every model instance is set up from and drawn through: the archives model data
// is read from, the four caches of shared definitions, skeletons, meshes and weights, the
// sorted draw list every visible part is queued into, the two random generators that choose
// animation variants, and the link to the effect system that runs models' effects. The editor
// owns one, linked to its document's effect system; the effect runtime owns another, without
// effects, for the models effects draw. Owns the caches, the draw list and the retired-effect
// queue; the generators, the archives and the effect system are the owner's.
#pragma once

#include "L_DrawList.h"
#include "L_ModelDefinition.h"
#include "L_ResourceCache.h"
#include "L_SkeletonDefinition.h"
#include "L_ValueList.h"
#include "L_WeightsDefinition.h"

#include <cstdint>

class L_ArchiveStreamSource;
class L_EffectInstance;
class L_EffectSystem;
class L_Random;
struct L_PointerListNode;

// The vertex format of the draw list (and so of the meshes' streams), the scratch vertex
// capacity and the draw list's item capacity.
struct L_ModelSystemParams
{
	uint32_t vertexFormat = 0;
	uint32_t scratchCapacity = 0;
	uint32_t drawListCapacity = 0;
};

class L_ModelSystem
{
public:
	// The archive set, in this order; set-up reads the first four.
	enum ArchiveSlot : uint32_t
	{
		ArchiveModels,
		ArchiveSkeletons,
		ArchiveMeshes,
		ArchiveWeights,
		ArchiveTextures,
		ArchiveEffects,
		ArchiveMaterials,
		ArchiveUnused,
		ArchiveSlotCount
	};
	// The retired queue destroys its oldest effect once it holds this many.
	static constexpr uint32_t RetiredEffectLimit = 512;
	// The two systems of the program. The editor's draws each part as the next is queued (one
	// item) in position, normal, diffuse and two texture sets; the effect runtime's sorts fifty
	// in position, normal and one texture set.
	static constexpr L_ModelSystemParams EditorParams{0x252, 6100, 1};
	static constexpr L_ModelSystemParams EffectRuntimeParams{0x112, 2000, 50};

	L_ModelSystem();
	~L_ModelSystem();
	L_ModelSystem(const L_ModelSystem&) = delete;
	L_ModelSystem& operator=(const L_ModelSystem&) = delete;

	// Life cycle. Init resets, then needs both generators (false and still reset without one),
	// copies the archive set (eight slots), and sets up the draw list and the mesh scratch.
	// Reset empties everything: caches, draw list, scratch, links; queued effects are dropped
	// without being destroyed. Owners release their instances first.
	bool Init(L_ArchiveStreamSource* const archives[ArchiveSlotCount], const L_ModelSystemParams& params,
		L_Random* generatorA, L_Random* generatorB, bool deferDrawList);
	void Reset();

	// Drawing: sorts and draws everything queued; or drops it, for a picture of its own.
	void FlushDrawList();
	void DiscardDrawList();

	// A number in [0, n) from generator A (the Alt form: B); -1 and false without it.
	bool RandomBelow(int32_t& out, uint32_t n);
	bool RandomBelowAlt(int32_t& out, uint32_t n);

	// Effects. The owner links its effect system after Init; without one models start none.
	void SetEffectSystem(L_EffectSystem* system) { m_effectSystem = system; }
	L_EffectSystem* GetEffectSystem() const { return m_effectSystem; }
	L_PointerListNode* CreateEffect(L_PointerListNode* definition);
	void DestroyEffect(L_PointerListNode* handle);
	L_EffectInstance* GetLiveEffect(L_PointerListNode* handle) const;
	// A stopped effect lives on until RetiredEffectLimit later ones have been retired.
	void RetireEffect(L_PointerListNode* handle);
	uint32_t GetRetiredCount() const { return m_retired.GetCount(); }

	// What set-up reads.
	L_ArchiveStreamSource* GetArchive(ArchiveSlot slot) const { return slot < ArchiveSlotCount ? m_archives[slot] : nullptr; }
	L_DrawList& GetDrawList() { return m_drawList; }
	L_ResourceCache<L_ModelDefinition>& GetModelCache() { return m_models; }
	L_ResourceCache<L_SkeletonDefinition>& GetSkeletonCache() { return m_skeletons; }
	L_ResourceCache<L_MeshData>& GetMeshCache() { return m_meshes; }
	L_ResourceCache<L_WeightsDefinition>& GetWeightsCache() { return m_weights; }

	// The device-restored callback's body: the meshes' buffers refilled from their arrays.
	static void OnDeviceRestored(void* system);

private:
	bool Draw(L_Random* generator, int32_t& out, uint32_t n);

	L_Random* m_generatorA = nullptr; // not owned
	L_Random* m_generatorB = nullptr; // not owned
	bool m_deferDrawList = false;
	L_DrawList m_drawList;
	L_ResourceCache<L_ModelDefinition> m_models;
	L_ResourceCache<L_SkeletonDefinition> m_skeletons;
	L_ResourceCache<L_MeshData> m_meshes;
	L_ResourceCache<L_WeightsDefinition> m_weights;
	L_EffectSystem* m_effectSystem = nullptr; // not owned
	L_ValueList<L_PointerListNode*> m_retired; // oldest first
	L_ArchiveStreamSource* m_archives[ArchiveSlotCount] = {}; // not owned
};
