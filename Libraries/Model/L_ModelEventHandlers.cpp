/*
 * Owns one process-wide vector of handler slots; creating the table discards the previous slots,
 * and the vector's size is the reported count.
 */
#include "L_ModelEventHandlers.h"

#include <vector>

namespace
{
struct ModelEventHandlerSlot
{
	void (*callback)(void* userData) = nullptr;
	void* userData = nullptr;
};

std::vector<ModelEventHandlerSlot> g_slots;
}

bool CreateModelEventHandlerTable(uint32_t slotCount)
{
	// Swapping with an empty vector frees the storage too, which clear() would keep.
	std::vector<ModelEventHandlerSlot>().swap(g_slots);
	if (slotCount == 0)
		return false;
	g_slots.resize(slotCount);
	return true;
}

void FreeModelEventHandlerTable()
{
	std::vector<ModelEventHandlerSlot>().swap(g_slots);
}

uint32_t GetModelEventHandlerSlotCount()
{
	return uint32_t(g_slots.size());
}
