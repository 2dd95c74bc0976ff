// The decal part of EffectFuzz: arbitrary bytes read as a decal's byte form.
#pragma once

#include <cstddef>
#include <cstdint>

// A read must fail cleanly or give a decal that saves to bytes that read back and save the same
// (a version-3 input's own bytes), and whose updated cell window lies on a small terrain.
void FuzzDecalForm(const uint8_t* data, size_t size);
