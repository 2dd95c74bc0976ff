// The programs generated for fixed-function keys (with the shader slots' programs a key names),
// made on first use and kept until the cache is cleared (the device clears it before its
// context goes). Owns its GL programs.
#pragma once

#include "GlFixedFunction.h"

#include <string>
#include <unordered_map>

class GlShaderCache
{
public:
	GlShaderCache() = default;
	~GlShaderCache() = default;

	// The program of a key, compiled and linked at the first request; 0 when it fails to build
	// (the reason is in LastError()).
	uint32_t Find(const GlFixedFunctionKey& key);
	// Deletes every program; the context must be current.
	void Clear();

	size_t ProgramCount() const { return m_programs.size(); }
	const std::string& LastError() const { return m_lastError; }

private:
	GlShaderCache(const GlShaderCache&) = delete;
	GlShaderCache& operator=(const GlShaderCache&) = delete;

	uint32_t Build(const GlFixedFunctionKey& key);

	std::unordered_map<GlFixedFunctionKey, uint32_t, GlFixedFunctionKeyHash> m_programs;
	GlFixedFunctionKey m_lastKey;
	uint32_t m_lastProgram = 0;
	std::string m_lastError;
};

// Compiles and links one program from GLSL sources; 0 with the log in error on failure.
uint32_t BuildGlProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);
