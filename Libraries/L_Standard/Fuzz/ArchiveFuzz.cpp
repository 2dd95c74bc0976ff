// Opens arbitrary bytes as a .V3X archive (after a valid data header and free text, so the
// fuzzer spends its time on the archive header, the entry table and the name tables) and reads
// every entry it offers: nothing may read or write outside its buffers.
#include "L_Archive.h"
#include "L_Path.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// One file per fuzzing process, removed when it ends.
	static const struct Scratch
	{
		std::string path = "/tmp/tovara-archive-fuzz-" + std::to_string(getpid()) + ".V3X";
		~Scratch() { std::remove(path.c_str()); }
	} scratch;
	const std::string& path = scratch.path;
	static const uint8_t prefix[] = {'Q', 'M', 'R', 'D', 'L', 'V', '3', 'X', 0, 0, 0x80, 0x3F, 'x', 0x1A};
	FILE* file = std::fopen(path.c_str(), "wb");
	if (file == nullptr)
		return 0;
	std::fwrite(prefix, 1, sizeof(prefix), file);
	std::fwrite(data, 1, size, file);
	std::fclose(file);

	L_String enginePath;
	ProgramPath(path.c_str(), enginePath);
	L_Archive archive;
	if (!archive.Open(enginePath, false))
		return 0;
	std::vector<uint8_t> buffer;
	for (uint32_t number = 0; number < archive.GetEntryCount() && number < 64; ++number)
	{
		L_String name;
		if (archive.GetEntryName(number, name))
			archive.OpenEntryByName(name);
		L_ArchiveStreamHandle stream = archive.OpenEntryByIndex(number);
		uint64_t streamSize = 0;
		if (stream != nullptr && archive.StreamSize(stream, streamSize) && streamSize <= (1u << 24))
		{
			buffer.resize(streamSize);
			archive.StreamRead(stream, buffer.data(), buffer.size());
		}
	}
	archive.Enumerate(
		L_String("*"), [](const L_String&, void*) {}, nullptr);
	return 0;
}
