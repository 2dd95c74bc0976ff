// The process-wide table of model event handlers: a fixed number of slots that the program
// sizes once at start (the editor asks for 48) and that the animation side fills with the
// callbacks run when a model's animation event fires.
#pragma once

#include <cstdint>

// (Re)creates the table with slotCount empty slots; false for 0 slots (a table that can hold no
// handler is a set-up fault), leaving no table.
bool CreateModelEventHandlerTable(uint32_t slotCount);
void FreeModelEventHandlerTable();
uint32_t GetModelEventHandlerSlotCount();
