// The effect benchmarks' definitions: compiled from an fxgen description and read back.
#pragma once

#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_File.h"
#include "MemoryFileSupport.h"

#include <string>

inline bool LoadEffectDescription(const char* description, L_EffectDefinition& definition)
{
	Bytes bytes;
	std::string error;
	if (!fxgen::CompileJson(description, bytes, error))
		return false;
	L_File file;
	OpenBytes(file, bytes);
	return definition.Read(file);
}
