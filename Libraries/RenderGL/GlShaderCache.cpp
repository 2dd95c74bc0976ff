/*
 * Builds GL programs from GLSL and keeps one for each fixed-function key. Find tries the last key,
 * then the map, then Build, which takes each side's source from a slot's program or the generator
 * and passes both to BuildGlProgram. Failure comes back as 0 with a text and is not stored, so the
 * same key is built again at its next request.
 */
#include "GlShaderCache.h"

#include "GlShaderPrograms.h"

#include <epoxy/gl.h>

namespace
{

GLuint CompileShader(GLenum type, const std::string& source, std::string& error)
{
	GLuint shader = glCreateShader(type);
	const char* text = source.c_str();
	glShaderSource(shader, 1, &text, nullptr);
	glCompileShader(shader);
	GLint ok = GL_FALSE;
	glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (ok != GL_TRUE)
	{
		char log[2048] = {};
		glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
		error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
		glDeleteShader(shader);
		return 0;
	}
	return shader;
}

} // namespace

uint32_t BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error)
{
	GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
	if (vertex == 0)
		return 0;
	GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
	if (fragment == 0)
	{
		// The vertex shader is already compiled by now and would leak without this.
		glDeleteShader(vertex);
		return 0;
	}
	GLuint program = glCreateProgram();
	glAttachShader(program, vertex);
	glAttachShader(program, fragment);
	glLinkProgram(program);
	// GL only marks attached shaders for deletion, so they live on until the program is deleted
	// and go with it.
	glDeleteShader(vertex);
	glDeleteShader(fragment);
	GLint ok = GL_FALSE;
	glGetProgramiv(program, GL_LINK_STATUS, &ok);
	if (ok != GL_TRUE)
	{
		char log[2048] = {};
		glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
		error = std::string("link: ") + log;
		glDeleteProgram(program);
		return 0;
	}
	return program;
}

uint32_t GlShaderCache::Find(const GlFixedFunctionKey& key)
{
	// Consecutive draws mostly share their state: the last key answers without hashing.
	if (m_lastProgram != 0 && key == m_lastKey)
		return m_lastProgram;
	auto found = m_programs.find(key);
	const uint32_t program = found != m_programs.end() ? found->second : Build(key);
	// A failed build leaves the last key and program as they were, since 0 means there is no last
	// program.
	if (program != 0)
	{
		m_lastKey = key;
		m_lastProgram = program;
	}
	return program;
}

uint32_t GlShaderCache::Build(const GlFixedFunctionKey& key)
{
	// The slots' programs stand in for the side they take; the generator writes the other.
	const uint32_t vertexProgram = VertexProgramOf(key), pixelProgram = PixelProgramOf(key);
	const std::string vertex = vertexProgram != 0 ? GlShaderPrograms::VertexSource(vertexProgram) : GenerateVertexShader(key);
	const std::string fragment = pixelProgram != 0 ? GlShaderPrograms::PixelSource(pixelProgram, key) : GenerateFragmentShader(key);
	if (vertex.empty() || fragment.empty())
	{
		// The sources come back empty for a slot outside the program table.
		m_lastError = "no such program";
		return 0;
	}
	const uint32_t program = BuildGlProgram(vertex, fragment, m_lastError);
	if (program != 0)
		m_programs.emplace(key, program);
	return program;
}

void GlShaderCache::Clear()
{
	for (auto& entry : m_programs)
		glDeleteProgram(entry.second);
	m_programs.clear();
	// Without this reset, Find could answer the last key with a program just deleted.
	m_lastProgram = 0;
}
