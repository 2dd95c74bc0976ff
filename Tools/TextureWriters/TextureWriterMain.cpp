// TextureWriter tga|dds <out> <width> <height> [bits|dxt] [levels]: writes the test pattern as
// a TGA (16, 24 or 32 bits) or a DDS (DXT 1, 3 or 5) with a mip chain.
#include "TextureWriters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
	if (argc < 5)
	{
		std::fprintf(stderr, "usage: TextureWriter tga|dds <out> <width> <height> [bits|dxt] [levels]\n");
		return 2;
	}
	const uint32_t width = uint32_t(std::strtoul(argv[3], nullptr, 10));
	const uint32_t height = uint32_t(std::strtoul(argv[4], nullptr, 10));
	const uint32_t variant = argc > 5 ? uint32_t(std::strtoul(argv[5], nullptr, 10)) : 0;
	if (width == 0 || height == 0 || width > 4096 || height > 4096)
	{
		std::fprintf(stderr, "TextureWriter: sizes are 1 to 4096\n");
		return 2;
	}
	const TextureWriters::Image image = TextureWriters::TestPattern(width, height);
	std::vector<uint8_t> bytes;
	if (std::strcmp(argv[1], "tga") == 0)
		bytes = TextureWriters::WriteTga(image, variant != 0 ? variant : 32, false);
	else if (std::strcmp(argv[1], "dds") == 0)
	{
		const uint32_t levels = argc > 6 ? uint32_t(std::strtoul(argv[6], nullptr, 10)) : 1;
		bytes = TextureWriters::WriteDds(TextureWriters::BuildMipChain(image, levels), variant != 0 ? int(variant) : 1);
	}
	else
	{
		std::fprintf(stderr, "TextureWriter: tga or dds\n");
		return 2;
	}
	FILE* file = std::fopen(argv[2], "wb");
	if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
	{
		std::fprintf(stderr, "TextureWriter: cannot write %s\n", argv[2]);
		return 1;
	}
	std::fclose(file);
	return 0;
}
