// The shader objects of the OpenGL device: which slot's program a token stream named. The GLSL
// itself is GlShaderPrograms'; the device links it with the other side of the pipeline per draw
// state, so an object only says which program it stands for.
#pragma once

#include "RenderDevice.h"

class GlVertexShader final : public RenderVertexShader
{
public:
	explicit GlVertexShader(uint32_t slot) : m_slot(slot) {}
	uint32_t Slot() const { return m_slot; }

private:
	uint32_t m_slot;
};

class GlPixelShader final : public RenderPixelShader
{
public:
	explicit GlPixelShader(uint32_t slot) : m_slot(slot) {}
	uint32_t Slot() const { return m_slot; }

private:
	uint32_t m_slot;
};
