/*
 * Keeps one process-wide list of handlers and calls the one that an event's data names. Init must
 * run before SetHandler, because a table without slots refuses every handler.
 */
#include "L_AnimationEventTable.h"

#include <cstring>
#include <vector>

namespace
{
std::vector<L_AnimationEventTable::Handler>& Slots()
{
	static std::vector<L_AnimationEventTable::Handler> slots;
	return slots;
}
}

bool L_AnimationEventTable::Init(uint32_t slotCount)
{
	Free();
	Slots().assign(slotCount, nullptr);
	return true;
}

void L_AnimationEventTable::Free()
{
	Slots() = {};
}

uint32_t L_AnimationEventTable::GetSlotCount()
{
	return uint32_t(Slots().size());
}

bool L_AnimationEventTable::SetHandler(uint32_t slot, Handler handler)
{
	if (slot >= Slots().size())
		return false;
	Slots()[slot] = handler;
	return true;
}

int32_t L_AnimationEventTable::Dispatch(const uint8_t* data, uint32_t dataSize, void* user)
{
	uint32_t slot = 0;
	if (data == nullptr || dataSize < sizeof slot)
		return NoHandler;
	// Copied bytewise because the data may not be aligned for a u32. The size check above keeps
	// the subtraction below from wrapping.
	std::memcpy(&slot, data, sizeof slot);
	if (slot >= Slots().size() || Slots()[slot] == nullptr)
		return NoHandler;
	return Slots()[slot](data + sizeof slot, dataSize - uint32_t(sizeof slot), user);
}
