// The draws of a frame as the OpenGL device handed them to GL, played again by the plainest GL
// program that issues the same draws: its own context (sharing the device's textures, so the
// device's GL state is never touched) and framebuffer of the same size, one shader (the draw's
// matrix, the colour times the first two stages' textures, the alpha test by discard), the
// frame's vertices and indices uploaded in one call each, and a state call only where a draw
// differs from the one before. What the device costs beyond that is its own overhead.
#pragma once

#include "EglSurfacelessContext.h"
#include "GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Turns each draw reported by the device into a self-contained copy, so that a frame can be played
// again after the device's own buffers have changed. Drawn appends to one shared vertex array and
// one shared index array, and adds a Draw that holds offsets into both; Play uploads the two
// arrays whole and walks the draws in recorded order. Prepare comes before both, since Drawn
// scales screen-space positions by the size stored there and Play needs its GL objects. Forget
// empties the recording but keeps the GL objects, while Release does the reverse.
class MinimalGlReplay final : public GlDrawObserver
{
public:
	~MinimalGlReplay() override { Release(); }

	// Recording: every draw the device makes while this is its observer.
	void Drawn(const GlDrawView& draw) override;
	// The three arrays are emptied together because the offsets in m_draws point into the other
	// two.
	void Forget()
	{
		m_vertices.clear();
		m_indices.clear();
		m_draws.clear();
	}
	uint32_t DrawCount() const { return uint32_t(m_draws.size()); }
	uint32_t IndexCount() const { return uint32_t(m_indices.size()); }
	uint32_t TransformedDraws() const { return m_transformedDraws; }

	// The replay's context, program and framebuffer; the device's context must exist.
	bool Prepare(const EglSurfacelessContext& device, uint32_t width, uint32_t height);
	// One frame: clears colour and depth, uploads, draws; the caller finishes. Leaves the replay's
	// context current.
	void Play();
	void Release();

private:
	struct Vertex
	{
		float x, y, z, w; // the device's matrix applies; screen-space vertices come as clip space
		uint32_t colour; // B, G, R, A bytes
		float u0, v0, u1, v1;
	};
	struct Draw
	{
		// first counts indices into m_indices and baseVertex counts vertices into m_vertices;
		// neither is a byte offset.
		uint32_t mode, first, count, baseVertex;
		// GL texture names from the device, usable here through the shared context; 0 switches the
		// stage off.
		uint32_t textures[2];
		float matrix[16];
		GlRasterState raster;
		float alphaReference; // below 0: no alpha test
	};

	static uint32_t Element(const GlDrawView& draw, uint32_t usage, uint32_t index, const D3DVERTEXELEMENT9*& found);

	std::vector<Vertex> m_vertices;
	std::vector<uint32_t> m_indices;
	std::vector<Draw> m_draws;
	uint32_t m_transformedDraws = 0;
	EglSurfacelessContext m_context;
	uint32_t m_program = 0, m_vertexArray = 0, m_vertexBuffer = 0, m_indexBuffer = 0;
	uint32_t m_framebuffer = 0, m_colour = 0, m_depth = 0, m_sampler = 0;
	int32_t m_matrixAt = -1, m_stagesAt = -1, m_alphaAt = -1;
	uint32_t m_width = 0, m_height = 0;
};

// An offset of 0 is returned both for a missing element and for one at the start of the vertex, so
// callers tell them apart by found, which is null when nothing matches.
inline uint32_t MinimalGlReplay::Element(const GlDrawView& draw, uint32_t usage, uint32_t index, const D3DVERTEXELEMENT9*& found)
{
	found = nullptr;
	for (uint32_t n = 0; n < draw.elementCount; ++n)
		if (draw.elements[n].Usage == usage && draw.elements[n].UsageIndex == index)
		{
			found = &draw.elements[n];
			return draw.elements[n].Offset;
		}
	return 0;
}

inline void MinimalGlReplay::Drawn(const GlDrawView& draw)
{
	const D3DVERTEXELEMENT9 *position = nullptr, *screen = nullptr, *colour = nullptr, *set0 = nullptr, *set1 = nullptr;
	Element(draw, D3DDECLUSAGE_POSITION, 0, position);
	Element(draw, D3DDECLUSAGE_POSITIONT, 0, screen);
	Element(draw, D3DDECLUSAGE_COLOR, 0, colour);
	Element(draw, D3DDECLUSAGE_TEXCOORD, 0, set0);
	Element(draw, D3DDECLUSAGE_TEXCOORD, 1, set1);
	// A screen-space position wins over an ordinary one, and a draw with neither, or without its
	// stream, is not recorded.
	const D3DVERTEXELEMENT9* where = screen != nullptr ? screen : position;
	if (where == nullptr || draw.streams[where->Stream] == nullptr)
		return;

	// The vertices the draw reads, rebased to the first of them.
	std::vector<uint32_t> indices(draw.count);
	// The base is added modulo 2^32, so a negative one works too: index 10 with base -4 gives 6.
	// Draws without indices get consecutive ones, so that Play needs only the indexed call.
	for (uint32_t n = 0; n < draw.count; ++n)
		indices[n] = draw.indices == nullptr ? draw.firstVertex + n
			: draw.indexBytes == 4           ? reinterpret_cast<const uint32_t*>(draw.indices)[n] + uint32_t(draw.baseVertex)
											 : uint32_t(reinterpret_cast<const uint16_t*>(draw.indices)[n]) + uint32_t(draw.baseVertex);
	// Must precede the search below, which would dereference the end iterator of an empty list.
	if (indices.empty())
		return;
	const uint32_t low = *std::min_element(indices.begin(), indices.end()), high = *std::max_element(indices.begin(), indices.end());
	const uint32_t base = uint32_t(m_vertices.size());
	auto read = [&](const D3DVERTEXELEMENT9* element, uint32_t vertex, void* out, size_t bytes)
	{
		if (element != nullptr && draw.streams[element->Stream] != nullptr)
			std::memcpy(out, draw.streams[element->Stream] + size_t(vertex) * draw.strides[element->Stream] + element->Offset, bytes);
	};
	// Copies the whole range, gaps included: indices 100, 101 and 103 store four vertices, 100 to
	// 103. This keeps the rebasing a plain subtraction.
	for (uint32_t vertex = low; vertex <= high; ++vertex)
	{
		// read leaves its target alone when an element or stream is absent, so these defaults
		// stand: white keeps the texture product unchanged, and w is 1.
		Vertex v{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f};
		float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
		read(where, vertex, p, screen != nullptr ? 16 : 12);
		if (screen != nullptr)
		{
			// As the device's shader: the viewport to clip space, w the reciprocal of rhw.
			const float w = p[3] != 0.0f ? 1.0f / p[3] : 1.0f;
			// Multiplying by w cancels the later perspective divide while keeping
			// perspective-correct interpolation. With width 800, x 600 and rhw 0.5, w is 2 and x
			// becomes (1.5 - 1) * 2 = 1, which divides back to 0.5.
			v.x = (p[0] / float(m_width) * 2.0f - 1.0f) * w;
			v.y = (1.0f - p[1] / float(m_height) * 2.0f) * w;
			v.z = p[2] * w;
			v.w = w;
		}
		else
		{
			v.x = p[0];
			v.y = p[1];
			v.z = p[2];
		}
		read(colour, vertex, &v.colour, 4);
		read(set0, vertex, &v.u0, 8);
		read(set1, vertex, &v.u1, 8);
		m_vertices.push_back(v);
	}
	Draw out{};
	out.mode = draw.mode;
	out.first = uint32_t(m_indices.size());
	out.count = draw.count;
	out.baseVertex = base;
	// Indices are stored relative to low, and baseVertex restores the place: with low 100 and base
	// 500, index 103 is stored as 3 and fetches vertex 503.
	for (uint32_t index : indices)
		m_indices.push_back(index - low);
	out.textures[0] = draw.textures[0];
	out.textures[1] = draw.textures[1];
	static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	// Screen-space vertices were already brought to clip space above, so a further transform would
	// move them.
	std::memcpy(out.matrix, screen != nullptr ? identity : draw.worldViewProjection, sizeof(out.matrix));
	out.raster = *draw.raster;
	// Only the low 8 bits count, giving 0 to 255 to match the shader's c.a * 255.0; a reference of
	// 128 discards alpha below 128/255.
	out.alphaReference = draw.renderStates[D3DRS_ALPHATESTENABLE] != 0 ? float(draw.renderStates[D3DRS_ALPHAREF] & 0xFF) : -1.0f;
	m_transformedDraws += screen != nullptr ? 1 : 0;
	m_draws.push_back(out);
}

inline bool MinimalGlReplay::Prepare(const EglSurfacelessContext& device, uint32_t width, uint32_t height)
{
	m_width = width;
	m_height = height;
	if (!m_context.Create(&device) || !m_context.MakeCurrent())
		return false;
	// Clip depth runs from 0 to w, and y = +1 lands on row 0 of the framebuffer, which the flipped
	// y in Drawn relies on.
	glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
	const char* vertexSource = R"(#version 450 compatibility
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inColour;
layout(location = 2) in vec4 inTexCoords;
uniform mat4 matrix;
out vec4 colour;
out vec4 texCoords;
void main()
{
	gl_Position = matrix * inPosition;
	colour = inColour;
	texCoords = inTexCoords;
}
)";
	const char* fragmentSource = R"(#version 450 compatibility
in vec4 colour;
in vec4 texCoords;
layout(binding = 0) uniform sampler2D stage0;
layout(binding = 1) uniform sampler2D stage1;
uniform ivec2 stages;
uniform float alphaReference;
out vec4 result;
void main()
{
	vec4 c = colour;
	if (stages.x != 0)
		c *= texture(stage0, texCoords.xy);
	if (stages.y != 0)
		c *= texture(stage1, texCoords.zw);
	if (c.a * 255.0 < alphaReference)
		discard;
	result = c;
}
)";
	// Compile status is not queried here; a shader that failed to compile makes the link fail,
	// which is checked below.
	auto compile = [](GLenum kind, const char* source)
	{
		const GLuint shader = glCreateShader(kind);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		return shader;
	};
	const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource), fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
	m_program = glCreateProgram();
	glAttachShader(m_program, vertex);
	glAttachShader(m_program, fragment);
	glLinkProgram(m_program);
	// The shaders are still attached, so GL only marks them and frees them along with the program.
	glDeleteShader(vertex);
	glDeleteShader(fragment);
	GLint linked = 0;
	glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
	if (linked == 0)
		return false;
	m_matrixAt = glGetUniformLocation(m_program, "matrix");
	m_stagesAt = glGetUniformLocation(m_program, "stages");
	m_alphaAt = glGetUniformLocation(m_program, "alphaReference");

	glCreateBuffers(1, &m_vertexBuffer);
	glCreateBuffers(1, &m_indexBuffer);
	glCreateVertexArrays(1, &m_vertexArray);
	// The array refers to the buffer by name, so Play can give the buffer new storage each frame
	// without setting this up again.
	glVertexArrayVertexBuffer(m_vertexArray, 0, m_vertexBuffer, 0, sizeof(Vertex));
	glVertexArrayElementBuffer(m_vertexArray, m_indexBuffer);
	glVertexArrayAttribFormat(m_vertexArray, 0, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
	// GL_BGRA swaps the bytes into RGBA order for the shader, and normalising maps 255 to 1.0.
	glVertexArrayAttribFormat(m_vertexArray, 1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, colour));
	// Four floats from u0 take in both coordinate sets, which the shader splits into xy and zw.
	glVertexArrayAttribFormat(m_vertexArray, 2, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, u0));
	for (GLuint attribute = 0; attribute < 3; ++attribute)
	{
		glVertexArrayAttribBinding(m_vertexArray, attribute, 0);
		glEnableVertexArrayAttrib(m_vertexArray, attribute);
	}

	// Every stage samples bilinearly (the textures' own filters may name mip levels they lack).
	glCreateSamplers(1, &m_sampler);
	glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	// A bound sampler object overrides the texture's own parameters, so the shared textures need
	// no change.
	glBindSampler(0, m_sampler);
	glBindSampler(1, m_sampler);

	glCreateTextures(GL_TEXTURE_2D, 1, &m_colour);
	glTextureStorage2D(m_colour, 1, GL_RGBA8, GLsizei(width), GLsizei(height));
	glCreateRenderbuffers(1, &m_depth);
	glNamedRenderbufferStorage(m_depth, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
	glCreateFramebuffers(1, &m_framebuffer);
	glNamedFramebufferTexture(m_framebuffer, GL_COLOR_ATTACHMENT0, m_colour, 0);
	glNamedFramebufferRenderbuffer(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
	return glCheckNamedFramebufferStatus(m_framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
}

inline void MinimalGlReplay::Play()
{
	m_context.MakeCurrent();
	glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
	glViewport(0, 0, GLsizei(m_width), GLsizei(m_height));
	// glClear obeys the write masks, and the last draw of an earlier Play may have left them off.
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glDepthMask(GL_TRUE);
	glClearColor(0.125f, 0.188f, 0.251f, 1.0f);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	glNamedBufferData(m_vertexBuffer, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
	glNamedBufferData(m_indexBuffer, GLsizeiptr(m_indices.size() * sizeof(uint32_t)), m_indices.data(), GL_STREAM_DRAW);
	glUseProgram(m_program);
	glBindVertexArray(m_vertexArray);
	// Starts null on every Play, because the uniforms and bindings still hold the values of the
	// previous run's last draw.
	const Draw* last = nullptr;
	for (const Draw& draw : m_draws)
	{
		draw.raster.Apply(last != nullptr ? &last->raster : nullptr);
		for (uint32_t stage = 0; stage < 2; ++stage)
			if (last == nullptr || draw.textures[stage] != last->textures[stage])
				glBindTextureUnit(stage, draw.textures[stage]);
		if (last == nullptr || draw.textures[0] != last->textures[0] || draw.textures[1] != last->textures[1])
			glUniform2i(m_stagesAt, draw.textures[0] != 0 ? 1 : 0, draw.textures[1] != 0 ? 1 : 0);
		if (last == nullptr || std::memcmp(draw.matrix, last->matrix, sizeof(draw.matrix)) != 0)
			glUniformMatrix4fv(m_matrixAt, 1, GL_FALSE, draw.matrix);
		if (last == nullptr || draw.alphaReference != last->alphaReference)
			glUniform1f(m_alphaAt, draw.alphaReference);
		// The index offset is passed in bytes, 4 per index: first 300 becomes 1200.
		glDrawElementsBaseVertex(draw.mode, GLsizei(draw.count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(uintptr_t(draw.first) * 4),
			GLint(draw.baseVertex));
		last = &draw;
	}
}

// Without its own context current, the names below could be deleted in another context, so it
// returns at once. Names still 0 after a Prepare that stopped early are ignored by GL's delete
// calls.
inline void MinimalGlReplay::Release()
{
	if (!m_context.MakeCurrent())
		return;
	glDeleteProgram(m_program);
	glDeleteVertexArrays(1, &m_vertexArray);
	glDeleteBuffers(1, &m_vertexBuffer);
	glDeleteBuffers(1, &m_indexBuffer);
	glDeleteFramebuffers(1, &m_framebuffer);
	glDeleteTextures(1, &m_colour);
	glDeleteRenderbuffers(1, &m_depth);
	glDeleteSamplers(1, &m_sampler);
	m_program = m_vertexArray = m_vertexBuffer = m_indexBuffer = m_framebuffer = m_colour = m_depth = m_sampler = 0;
	// Goes last, as the deletes need the context. Buffers, textures and the program belong to the
	// share group and would outlive this context if not deleted first.
	m_context.Destroy();
}
