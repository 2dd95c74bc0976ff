// The shader programs of the vertex and pixel shader slots, as token streams, and the vertex
// declarations that go with the vertex programs. A program here is its version token and the
// end token: the bodies belong to the backends that run them, and a backend without
// programmable shaders reports no support, which leaves every slot empty.
#pragma once

#include "RenderTypes.h"

namespace L_ShaderPrograms
{
constexpr uint32_t SlotCount = 12;

// Null for slot 0 and for slots without a program.
const uint32_t* VertexProgram(uint32_t slot);
const D3DVERTEXELEMENT9* VertexDeclaration(uint32_t slot);
const uint32_t* PixelProgram(uint32_t slot);
}
