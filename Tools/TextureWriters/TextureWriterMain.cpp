// TextureWriter tga|dds <out> <width> <height> [bits|dxt] [levels]: writes the test pattern as
// a TGA (16, 24 or 32 bits) or a DDS (DXT 1, 3 or 5) with a mip chain.
#include "L_Startup.h"
#include "TextureWriters.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t MaxEdge = 4096;
// 4096 is 2 to the 12th: twelve halvings and the full image make 13 levels.
constexpr uint32_t MaxLevels = 13; // 4096 down to 1

int Usage()
{
	std::fprintf(stderr, "usage: TextureWriter tga|dds <out> <width> <height> [bits|dxt] [levels]\n");
	return ExitBadArguments;
}

bool ParseVariant(const char* text, bool tga, uint32_t& variant)
{
	// The number parser checks only the range, so 20 bits or DXT 4 pass it and are caught by the
	// list below.
	if (!ParseCommandNumber("TextureWriter", tga ? "bits" : "dxt", text, tga ? 16 : 1, tga ? 32 : 5, variant))
		return false;
	const bool known = tga ? variant == 16 || variant == 24 || variant == 32 : variant == 1 || variant == 3 || variant == 5;
	if (!known)
		std::fprintf(stderr, "TextureWriter: %s is %s, not %s\n", tga ? "bits" : "dxt", tga ? "16, 24 or 32" : "1, 3 or 5", text);
	return known;
}
}

int main(int argc, char** argv)
{
	EngineStartup();
	// The program's name counts as well: four required arguments and up to two optional ones.
	if (argc < 5 || argc > 7)
		return Usage();
	const bool tga = std::strcmp(argv[1], "tga") == 0;
	if (!tga && std::strcmp(argv[1], "dds") != 0)
		return Usage();
	// Without the optional arguments a TGA has 32 bits, and a DDS is DXT1 with one level.
	uint32_t width = 0, height = 0, variant = tga ? 32 : 1, levels = 1;
	if (!ParseCommandNumber("TextureWriter", "width", argv[3], 1, MaxEdge, width) ||
		!ParseCommandNumber("TextureWriter", "height", argv[4], 1, MaxEdge, height) ||
		(argc > 5 && !ParseVariant(argv[5], tga, variant)) ||
		(argc > 6 && !ParseCommandNumber("TextureWriter", "levels", argv[6], 1, MaxLevels, levels)))
		return ExitBadArguments;
	// Levels belong to a DDS only. This comes after the parsing, so a malformed number is reported
	// first.
	if (tga && argc > 6)
		return Usage();

	const TextureWriters::Image image = TextureWriters::TestPattern(width, height);
	// The TGA is written bottom row first. BuildMipChain stops at 1 x 1, so a small image may get
	// fewer levels than asked for.
	const std::vector<uint8_t> bytes = tga ? TextureWriters::WriteTga(image, variant, false)
										   : TextureWriters::WriteDds(TextureWriters::BuildMipChain(image, levels), int(variant));
	return SaveCommandOutput("TextureWriter", argv[2], bytes.data(), bytes.size()) ? 0 : ExitFailed;
}
