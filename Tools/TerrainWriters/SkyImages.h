// The sky's content for tests, benchmarks and the sample tree: six box faces, each one colour
// with its number marked in bars, the dome's two layers (sky and clouds), a seeded cloud-shadow
// source (and the same noise tiling, for the ground), a cloudy sky for the sample's box faces,
// and the dome's "MATL" material; TGA files written with the texture writers.
#pragma once

#include "TextureWriters.h"

#include <cstdint>
#include <vector>

namespace TerrainWriters
{
// The colour of each sky-box face (0 +y, 1 +x, 2 -y, 3 -x, 4 top, 5 bottom).
constexpr uint32_t SkyBoxFaceColors[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
// The bars marking a face's number: face + 1 dark bars across the top eighth.
constexpr uint32_t SkyBoxLabelColor = 0xFF202020;

TextureWriters::Image SkyBoxFaceImage(uint32_t face, uint32_t edge);
// Layer 0: a blue gradient, opaque; layer 1: white clouds whose alpha is their density.
TextureWriters::Image SkyDomeLayerImage(uint32_t layer, uint32_t edge);
// Grey value noise of the seed in red, green and blue (alpha 255), smooth enough to show as
// cloud shadows.
TextureWriters::Image CloudSourceImage(uint32_t width, uint32_t height, uint32_t seed);
// The same noise over a square that repeats without a seam: copies laid side by side meet as
// one surface (the grain of the sample's ground tiles).
TextureWriters::Image TilingNoiseImage(uint32_t edge, uint32_t seed);
// A clear blue sky under soft white clouds, opaque: that value noise of the seed, its lighter
// half blended to white. Every few texels its colour changes, so a reflection of it that the
// water's ripples bend by a texel or two shows them.
TextureWriters::Image CloudySkyImage(uint32_t edge, uint32_t seed);
// 32-bit TGA bytes of an image (alpha kept).
std::vector<uint8_t> SkyTga(const TextureWriters::Image& image);
// The dome's material: stage 0 the sky times the vertex colour, stage 1 the clouds (second
// coordinate set) blended over it by the texture factor's alpha.
std::vector<uint8_t> SkyDomeMaterialFile();
}
