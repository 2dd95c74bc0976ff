// The process's table of animation event handlers. A fired event's data names a slot; the slot's
// handler gets the rest of the data and the model instance's user value. The editor makes 48
// empty slots and fills none, so every event it plays reports -1.
#pragma once

#include <cstdint>

class L_AnimationEventTable
{
public:
	static constexpr uint32_t EditorSlotCount = 48;
	static constexpr int32_t NoHandler = -1;

	using Handler = int32_t (*)(const uint8_t* parameters, uint32_t parameterSize, void* user);

	// Init frees any older table and makes slotCount empty slots.
	static bool Init(uint32_t slotCount);
	static void Free();
	static uint32_t GetSlotCount();
	// For the programs that provide handlers; false for a slot outside the table.
	static bool SetHandler(uint32_t slot, Handler handler);

	// Reads the u32 slot at the start of the data and calls its handler with what follows.
	// NoHandler for an empty slot, a slot at or past the slot count, or data shorter than the
	// slot index itself.
	static int32_t Dispatch(const uint8_t* data, uint32_t dataSize, void* user);
};
