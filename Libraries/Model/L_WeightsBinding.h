// The skin weights one mesh part of a model instance holds from the model system's weights
// cache; it gives them back when it is released, reset or destroyed.
#pragma once

#include "L_WeightsDefinition.h"

#include <cstdint>

class L_ArchiveStreamSource;
class L_String;
template <typename T>
class L_ResourceCache;

class L_WeightsBinding
{
public:
	L_WeightsBinding() = default;
	~L_WeightsBinding() { Release(); }
	L_WeightsBinding(const L_WeightsBinding&) = delete;
	L_WeightsBinding& operator=(const L_WeightsBinding&) = delete;

	// Release what is held, then ask the cache; true when it gave the weights.
	bool AcquireByName(const L_String& name, L_ResourceCache<L_WeightsDefinition>* cache);
	bool AcquireByIndex(uint32_t index, L_ResourceCache<L_WeightsDefinition>* cache, L_ArchiveStreamSource* archive);
	void Release();

	bool IsHolding() const { return m_weights != nullptr; }
	const L_WeightsDefinition* GetWeights() const { return m_weights; }

private:
	bool Hold(L_WeightsDefinition* weights, L_ResourceCache<L_WeightsDefinition>* cache);

	L_ResourceCache<L_WeightsDefinition>* m_cache = nullptr;
	const L_WeightsDefinition* m_weights = nullptr;
};
