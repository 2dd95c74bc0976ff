// Opens arbitrary bytes as the sound-effects archive (name-only look-up, as the editor opens it)
// under a sound-effect cache too small for all of its members: every member is registered by
// number, acquired (each probed as a voice would), half of them released and the rest acquired
// again in reverse, so loads evict one another and large members go to the heap, then all are
// released. Nothing may read or write outside its buffers, the uses must add up, and the cache
// must be free to start again after each archive.
#include "L_Archive.h"
#include "L_Path.h"
#include "L_SoundEffectArchive.h"
#include "L_SoundEffectLibrary.h"
#include "L_SoundSource.h"
#include "L_Startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t CacheBytes = 16 * 1024;
constexpr uint32_t MostMembers = 32;

void AcquireAndProbe(HLSOUNDEFFECT handle, uint32_t& uses)
{
	const uint8_t* data = nullptr;
	uint32_t size = 0;
	if (!L_SoundEffectLibrary::Acquire(handle, data, size))
		return;
	++uses;
	uint32_t key = 0;
	int32_t kind = -1;
	L_SoundSource::Probe(key, kind, data, size);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// One file per fuzzing process, removed when it ends.
	static const struct Scratch
	{
		Scratch() { EngineStartup(); }
		~Scratch() { std::remove(path.c_str()); }
		std::string path = "/tmp/tovara-sound-archive-fuzz-" + std::to_string(getpid()) + ".V3X";
	} scratch;
	FILE* file = std::fopen(scratch.path.c_str(), "wb");
	if (file == nullptr)
		return 0;
	const bool written = std::fwrite(data, 1, size, file) == size;
	if (std::fclose(file) != 0 || !written)
		return 0;

	L_String path;
	ProgramPath(scratch.path.c_str(), path);
	L_Archive archive;
	if (!archive.Open(path, true))
		return 0;
	L_SoundEffectArchive sounds(&archive);
	if (!L_SoundEffectLibrary::Init(CacheBytes))
		std::abort();
	std::vector<HLSOUNDEFFECT> handles;
	for (uint32_t number = 0; number < archive.GetEntryCount() && number < MostMembers; ++number)
		if (HLSOUNDEFFECT handle = L_SoundEffectLibrary::Register(&sounds, number))
			handles.push_back(handle);

	std::vector<uint32_t> uses(handles.size(), 0);
	for (size_t i = 0; i < handles.size(); ++i)
		AcquireAndProbe(handles[i], uses[i]);
	for (size_t i = 0; i < handles.size(); i += 2)
		for (; uses[i] > 0; --uses[i])
			if (!L_SoundEffectLibrary::Release(handles[i]))
				std::abort();
	for (size_t i = handles.size(); i-- > 0;)
		AcquireAndProbe(handles[i], uses[i]);
	uint32_t total = 0;
	for (uint32_t count : uses)
		total += count;
	if (L_SoundEffectLibrary::CountUses() != total)
		std::abort();
	for (size_t i = 0; i < handles.size(); ++i)
		for (; uses[i] > 0; --uses[i])
			if (!L_SoundEffectLibrary::Release(handles[i]))
				std::abort();
	if (L_SoundEffectLibrary::CountUses() != 0 || !L_SoundEffectLibrary::Kill() || archive.GetOpenStreamCount() != 0)
		std::abort();
	return 0;
}
