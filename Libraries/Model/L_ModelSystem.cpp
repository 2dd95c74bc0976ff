/*
 * Sets up and tears down the model system's members together and passes random draws and effect
 * calls on to their providers. Construction and Init both go through Reset, so a repeated Init
 * starts from empty caches and no links. Effects that stop pass through a bounded queue before
 * they are destroyed.
 */
#include "L_ModelSystem.h"

#include "L_EffectSystem.h"
#include "L_Random.h"

L_ModelSystem::L_ModelSystem()
	: m_retired(RetiredEffectLimit, RetiredEffectLimit)
{
	Reset();
}

L_ModelSystem::~L_ModelSystem()
{
	m_retired.Clear();
	m_models.Clear();
	m_skeletons.Clear();
	m_meshes.Clear();
	m_weights.Clear();
	m_drawList.Clear();
}

bool L_ModelSystem::Init(L_ArchiveStreamSource* const archives[ArchiveSlotCount], const L_ModelSystemParams& params,
	L_Random* generatorA, L_Random* generatorB, bool deferDrawList)
{
	Reset();
	if (generatorA == nullptr || generatorB == nullptr)
		return false;
	m_generatorA = generatorA;
	m_generatorB = generatorB;
	m_deferDrawList = deferDrawList;
	for (uint32_t slot = 0; slot < ArchiveSlotCount; ++slot)
		m_archives[slot] = archives != nullptr ? archives[slot] : nullptr;
	// The draw list must have its vertex format before the meshes cache is set up, because
	// InitMeshes sizes the scratch from that format.
	m_drawList.Init(params.vertexFormat, params.drawListCapacity, deferDrawList);
	m_meshes.InitMeshes(&m_drawList, params.scratchCapacity);
	return true;
}

void L_ModelSystem::Reset()
{
	m_generatorA = m_generatorB = nullptr;
	m_deferDrawList = false;
	m_drawList.Clear();
	m_models.Clear();
	m_skeletons.Clear();
	m_meshes.Clear();
	m_meshes.FreeScratch();
	// With a null draw list this only drops the link and leaves the scratch alone, which is why
	// FreeScratch is called separately.
	m_meshes.InitMeshes(nullptr, 0);
	m_weights.Clear();
	m_effectSystem = nullptr;
	m_retired.Clear();
	for (L_ArchiveStreamSource*& archive : m_archives)
		archive = nullptr;
}

void L_ModelSystem::FlushDrawList()
{
	m_drawList.Flush();
}

void L_ModelSystem::DiscardDrawList()
{
	m_drawList.Discard();
}

bool L_ModelSystem::Draw(L_Random* generator, int32_t& out, uint32_t n)
{
	if (generator == nullptr)
	{
		out = -1;
		return false;
	}
	out = int32_t(generator->NextBelow(n));
	return true;
}

bool L_ModelSystem::RandomBelow(int32_t& out, uint32_t n)
{
	return Draw(m_generatorA, out, n);
}

bool L_ModelSystem::RandomBelowAlt(int32_t& out, uint32_t n)
{
	return Draw(m_generatorB, out, n);
}

L_PointerListNode* L_ModelSystem::CreateEffect(L_PointerListNode* definition)
{
	return m_effectSystem != nullptr ? m_effectSystem->CreateInstance(definition, true) : nullptr;
}

void L_ModelSystem::DestroyEffect(L_PointerListNode* handle)
{
	if (m_effectSystem != nullptr)
		m_effectSystem->DestroyInstance(handle);
}

L_EffectInstance* L_ModelSystem::GetLiveEffect(L_PointerListNode* handle) const
{
	if (handle == nullptr || m_effectSystem == nullptr)
		return nullptr;
	// Reads through the handle, so its node must still exist; a retired handle stays usable until
	// the queue destroys it.
	return static_cast<L_EffectInstance*>(handle->value);
}

void L_ModelSystem::RetireEffect(L_PointerListNode* handle)
{
	L_PointerListNode* oldest = nullptr;
	// With 512 effects queued, retiring another first pops and destroys the oldest, so the count
	// returns to 512.
	if (m_retired.GetCount() >= RetiredEffectLimit && m_retired.PopFront(oldest))
		DestroyEffect(oldest);
	m_retired.PushBack(handle);
}

void L_ModelSystem::OnDeviceRestored(void* system)
{
	if (system != nullptr)
		static_cast<L_ModelSystem*>(system)->GetMeshCache().RestoreMeshBuffers();
}
