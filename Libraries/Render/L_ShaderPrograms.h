// The shader programs of the vertex and pixel shader slots, as token streams, and the vertex
// declarations that go with the vertex programs. A program here is its version token, one
// comment block that names it (the tag "SLOT" and its slot number) and the end token: the
// bodies belong to the backends that run them, which read the name with ProgramOf. A backend
// without programmable shaders reports no support, which leaves every slot empty.
#pragma once

#include "RenderTypes.h"

class L_Material;

namespace L_ShaderPrograms
{
constexpr uint32_t SlotCount = 12;
constexpr uint32_t CommentToken = 0x0000FFFE; // the comment's length in words in bits 16 to 30
constexpr uint32_t EndToken = 0x0000FFFF;
constexpr uint32_t NameTag = 0x544F4C53; // "SLOT", little-endian

enum class Kind
{
	Vertex,
	Pixel,
};

// Null for slot 0 and for slots without a program.
const uint32_t* VertexProgram(uint32_t slot);
const D3DVERTEXELEMENT9* VertexDeclaration(uint32_t slot);
const uint32_t* PixelProgram(uint32_t slot);

// The kind, version token and slot a token stream names; false for a stream that is not one
// of these programs (another layout, another tag, a slot out of range).
bool ProgramOf(const uint32_t* tokens, Kind& kind, uint32_t& version, uint32_t& slot);

// The operations of a material's first `stages` stages that draw, fixed-function, what the pixel
// program of the slot draws but for its normal map: its look where the slot is empty. Each stage
// passes the colour on; the diffuse texture's stage (0 for programs 1, 2 and 11, else 1)
// modulates it, and so does program 11's cloud map (stage 1); for programs 7 to 10 the cloud map
// (stage 2) darkens it into the spare register and the mask (stage 3) chooses between the two.
// Textures, filters and coordinates are the caller's.
void SetFixedFunctionStages(uint32_t slot, uint32_t stages, L_Material& material);
}
