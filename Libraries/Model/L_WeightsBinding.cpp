/*
 * Keeps one weights definition together with the cache it came from, so that Release can return it
 * there; each acquire first gives back what was held.
 */
#include "L_WeightsBinding.h"

#include "L_ResourceCache.h"

bool L_WeightsBinding::AcquireByName(const L_String& name, L_ResourceCache<L_WeightsDefinition>* cache)
{
	Release();
	return cache != nullptr && Hold(cache->Acquire(name), cache);
}

bool L_WeightsBinding::AcquireByIndex(uint32_t index, L_ResourceCache<L_WeightsDefinition>* cache, L_ArchiveStreamSource* archive)
{
	Release();
	return cache != nullptr && Hold(cache->AcquireEntry(index, archive), cache);
}

bool L_WeightsBinding::Hold(L_WeightsDefinition* weights, L_ResourceCache<L_WeightsDefinition>* cache)
{
	if (weights == nullptr)
		return false;
	// Both pointers are set together, because Release returns the weights only when neither is
	// null.
	m_weights = weights;
	m_cache = cache;
	return true;
}

void L_WeightsBinding::Release()
{
	if (m_weights != nullptr && m_cache != nullptr)
		m_cache->Release(m_weights);
	m_weights = nullptr;
	m_cache = nullptr;
}
