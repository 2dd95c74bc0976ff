#include "ContentGenerators.h"

#include "ClothWriters.h"
#include "ComposedModels.h"
#include "FxGen.h"
#include "L_File.h"
#include "L_Material.h"
#include "L_MeshData.h"
#include "L_ModelDefinition.h"
#include "L_ShaderPrograms.h"
#include "ModelSamples.h"
#include "SkyImages.h"
#include "SoundFixtures.h"
#include "TerrainWriters.h"
#include "TextureWriters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace
{
using namespace ModelWriters;

constexpr uint32_t SOUND_RATE = 44100; // the editor's sound format: mono, 44.1 kHz, 16 bits
constexpr float MESH_VERSION = 2.0f;
constexpr float SKELETON_VERSION = 2.0f;
constexpr float WEIGHTS_VERSION = 1.0f;
constexpr float DEFINITION_VERSION = 1.7f;
constexpr uint32_t CLOTH_VERSION = 103;
// A bone the game treats specially, and the joint bits the "JointFlags" table names.
constexpr uint32_t SPECIAL_BONE_FLAG = 0x8000;
constexpr uint32_t JOINT_FLAG_BITS = 0x0003;

using Generator = bool (*)(const ContentEntry& entry, ContentBytes& bytes, std::string& error);

std::vector<std::string> Split(const std::string& text)
{
	std::vector<std::string> parts;
	std::stringstream stream(text);
	std::string part;
	while (std::getline(stream, part, ','))
		if (!part.empty())
			parts.push_back(part);
	return parts;
}

// An image edge from the arguments, kept to what the texture readers take.
uint32_t ImageEdge(const ContentEntry& entry, int64_t fallback)
{
	return uint32_t(std::clamp<int64_t>(entry.Value("size", fallback), 1, 1024));
}

ContentBytes MaterialFile(const L_Material& material)
{
	L_File file;
	file.CreateMemory();
	material.WriteToFile(file);
	return MemoryFileBytes(file);
}

// --- Textures ---

bool SkyBoxFace(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const int64_t face = entry.Value("face", -1);
	if (face < 0 || face > 5)
	{
		error = "the face must be 0 to 5";
		return false;
	}
	bytes = TerrainWriters::SkyTga(TerrainWriters::SkyBoxFaceImage(uint32_t(face), ImageEdge(entry, 64)));
	return true;
}

bool SkyDomeLayer(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const int64_t layer = entry.Value("layer", -1);
	if (layer < 0 || layer > 1)
	{
		error = "the layer must be 0 or 1";
		return false;
	}
	bytes = TerrainWriters::SkyTga(TerrainWriters::SkyDomeLayerImage(uint32_t(layer), ImageEdge(entry, 64)));
	return true;
}

bool CloudSource(const ContentEntry& entry, ContentBytes& bytes, std::string&)
{
	const uint32_t size = ImageEdge(entry, 64);
	bytes = TerrainWriters::SkyTga(TerrainWriters::CloudSourceImage(size, size, uint32_t(entry.Value("seed", 1))));
	return true;
}

bool CloudySky(const ContentEntry& entry, ContentBytes& bytes, std::string&)
{
	bytes = TerrainWriters::SkyTga(TerrainWriters::CloudySkyImage(ImageEdge(entry, 64), uint32_t(entry.Value("seed", 1))));
	return true;
}

bool PatternTga(const ContentEntry& entry, ContentBytes& bytes, std::string&)
{
	const uint32_t size = ImageEdge(entry, 32);
	bytes = TextureWriters::WriteTga(TextureWriters::TestPattern(size, size), 32, false);
	return true;
}

// The ground a tile letter of the sample sets stands for: its colour and how far a grain of
// noise moves that colour either way (a part of it).
struct Ground
{
	char letter;
	float red, green, blue, grain;
};
constexpr Ground GROUNDS[] = {
	{'A', 196.0f, 174.0f, 128.0f, 0.12f}, // sand
	{'B', 126.0f, 121.0f, 112.0f, 0.30f}, // rock
	{'G', 92.0f, 134.0f, 54.0f, 0.32f}, // grass
};
// Bare earth, showing through in patches in a tile's variants.
constexpr Ground EARTH = {'\0', 108.0f, 88.0f, 60.0f, 0.25f};

const Ground* FindGround(char letter)
{
	const auto* ground = std::find_if(std::begin(GROUNDS), std::end(GROUNDS), [letter](const Ground& g)
		{ return g.letter == std::toupper(uint8_t(letter)); });
	return ground != std::end(GROUNDS) ? ground : nullptr;
}

// A tile "<Set>_<PATTERN>_<NN>.dds": each corner's ground, blended across with a ragged edge,
// each ground with a grain of its own that repeats with the tile, so that tiles meet without a
// seam; a variant (NN above 00) shows bare earth in patches away from its edges. DXT1 with a
// mip chain.
bool Tile(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const std::string& name = entry.name;
	const size_t last = name.rfind('_');
	const size_t before = last == std::string::npos || last == 0 ? std::string::npos : name.rfind('_', last - 1);
	if (before == std::string::npos || last - before != 5)
	{
		error = "a tile is named <Set>_<PATTERN>_<NN>.dds";
		return false;
	}
	const std::string pattern = name.substr(before + 1, 4);
	const Ground* corners[4] = {};
	for (size_t k = 0; k < 4; ++k)
		if ((corners[k] = FindGround(pattern[k])) == nullptr)
		{
			error = std::string("no ground for the tile letter '") + pattern[k] + "' (A sand, B rock, G grass)";
			return false;
		}
	const bool variant = std::atoi(name.c_str() + last + 1) > 0;
	const uint32_t edge = ImageEdge(entry, 32);
	// Each ground's grain from noise seeded by its letter; the edge between grounds made ragged by
	// moving where the blend is read, across and down, by two more noises.
	const auto noise = [edge](uint32_t seed)
	{ return TerrainWriters::TilingNoiseImage(edge, seed).pixels; };
	std::vector<uint32_t> grains[4], raggedU = noise(1), raggedV = noise(2), patches = noise(3), earthGrain = noise(4);
	for (size_t k = 0; k < 4; ++k)
		grains[k] = noise(uint8_t(corners[k]->letter));
	const auto level = [](const std::vector<uint32_t>& image, size_t n)
	{ return float(image[n] & 0xFFu) / 255.0f - 0.5f; };
	// A part of the way across the tile moved by the noise, never at the tile's edges (so that
	// neighbouring tiles agree there), then eased so that grounds meet over a narrower band.
	const auto ragged = [](float t, float noiseLevel)
	{
		t = std::clamp(t + 1.4f * noiseLevel * t * (1 - t), 0.0f, 1.0f);
		return t * t * (3 - 2 * t);
	};
	const float w = float(edge > 1 ? edge - 1 : 1);
	TextureWriters::Image image;
	image.width = image.height = edge;
	for (uint32_t y = 0; y < edge; ++y)
		for (uint32_t x = 0; x < edge; ++x)
		{
			const size_t n = size_t(y) * edge + x;
			const float u = float(x) / w, v = float(y) / w;
			const float su = ragged(u, level(raggedU, n)), sv = ragged(v, level(raggedV, n));
			// The corners UL, UR, LL, LR.
			const float weights[4] = {(1 - su) * (1 - sv), su * (1 - sv), (1 - su) * sv, su * sv};
			float rgb[3] = {};
			const auto add = [&rgb](const Ground& ground, float grain, float weight)
			{
				const float shade = weight * (1 + 2 * ground.grain * grain);
				rgb[0] += ground.red * shade;
				rgb[1] += ground.green * shade;
				rgb[2] += ground.blue * shade;
			};
			for (size_t k = 0; k < 4; ++k)
				add(*corners[k], level(grains[k], n), weights[k]);
			if (variant)
			{
				// Earth where the patch noise is high, fading out towards the tile's edges.
				const float inside = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * 3;
				const float earth = std::clamp((level(patches, n) - 0.08f) * 6, 0.0f, 1.0f) * std::min(inside, 1.0f);
				for (float& channel : rgb)
					channel *= 1 - earth;
				add(EARTH, level(earthGrain, n), earth);
			}
			uint32_t pixel = 0xFF000000u;
			for (size_t c = 0; c < 3; ++c)
				pixel |= uint32_t(std::clamp(rgb[c] + 0.5f, 0.0f, 255.0f)) << (16 - 8 * c);
			image.pixels.push_back(pixel);
		}
	bytes = TextureWriters::WriteDds(TextureWriters::BuildMipChain(image, 0), 1);
	return true;
}

// The textures of the shader materials and of the water's ripples, 32-bit TGA, each tiling:
// "ripple-heights" rings of rising and falling water round two middles (a height in every
// channel, which the lakes' bump maps read from the first byte), "stone-normals" the normals of
// bevelled blocks laid in courses (red along +u, green along +v down the image, blue out of the
// surface), "stone-colour" their warm greys with darker joints, "cloud-shadows" white with soft
// grey shadows, "cloud-mask" white at the top fading to black at the bottom. Only square roots
// are taken, so the bytes do not hang on a maths library.
bool SurfaceTexture(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const uint32_t size = ImageEdge(entry, 64);
	const std::string kind = entry.Text("kind", "");
	if (kind != "ripple-heights" && kind != "stone-normals" && kind != "stone-colour" && kind != "cloud-shadows" && kind != "cloud-mask")
	{
		error = "the kind must be ripple-heights, stone-normals, stone-colour, cloud-shadows or cloud-mask";
		return false;
	}
	const float edge = float(size);
	// The distance from (x, y) to a point, across the edges where that is shorter (the image tiles).
	const auto wrapped = [edge](float x, float y, float px, float py)
	{
		float dx = std::fabs(x - px), dy = std::fabs(y - py);
		dx = std::min(dx, edge - dx);
		dy = std::min(dy, edge - dy);
		return std::sqrt(dx * dx + dy * dy);
	};
	// Blocks a quarter of the image wide and an eighth high, every other course half a block on;
	// 1 inside, falling to 0 over the two texels at a block's edge.
	const auto block = [size](int32_t x, int32_t y)
	{
		const int32_t width = int32_t(size) / 4, height = int32_t(size) / 8, n = int32_t(size);
		x = (x % n + n) % n;
		y = (y % n + n) % n;
		const int32_t course = y / height, shifted = (x + (course % 2) * width / 2) % n;
		const int32_t across = std::min(shifted % width, width - 1 - shifted % width);
		const int32_t down = std::min(y % height, height - 1 - y % height);
		return std::min(1.0f, float(std::min(across, down)) / 2.0f);
	};
	TextureWriters::Image image;
	image.width = image.height = size;
	for (uint32_t y = 0; y < size; ++y)
		for (uint32_t x = 0; x < size; ++x)
		{
			const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
			uint32_t pixel = 0xFFFFFFFFu;
			if (kind == "ripple-heights")
			{
				// A smooth wave of the distance to each middle, a ring every quarter of the image: a
				// triangle wave eased so that its slope falls to nothing at the crests and troughs.
				// The lakes' bump stage moves the reflected sky by the height difference across a
				// texel, a level of it about half a texel of the reflection, so the rings rise only
				// a few levels and neighbours differ by a few at most.
				static const float middles[2][2] = {{0.3f, 0.35f}, {0.75f, 0.7f}};
				float height = 0.0f;
				for (const float* middle : middles)
				{
					const float phase = wrapped(fx, fy, middle[0] * edge, middle[1] * edge) / (edge / 4.0f);
					const float t = std::fabs(phase - std::floor(phase) - 0.5f) * 2.0f;
					height += t * t * (3.0f - 2.0f * t);
				}
				const uint32_t level = uint32_t(std::clamp(height * 6.0f + 122.0f, 0.0f, 255.0f));
				pixel = 0xFF000000u | level << 16 | level << 8 | level;
			}
			else if (kind == "stone-normals")
			{
				const int32_t ix = int32_t(x), iy = int32_t(y);
				const float du = (block(ix + 1, iy) - block(ix - 1, iy)) * 0.5f, dv = (block(ix, iy + 1) - block(ix, iy - 1)) * 0.5f;
				const float nx = -du * 2.0f, ny = -dv * 2.0f, length = std::sqrt(nx * nx + ny * ny + 1.0f);
				const auto byte = [length](float value)
				{ return uint32_t(std::clamp((value / length * 0.5f + 0.5f) * 255.0f + 0.5f, 0.0f, 255.0f)); };
				pixel = 0xFF000000u | byte(nx) << 16 | byte(ny) << 8 | byte(1.0f);
			}
			else if (kind == "stone-colour")
			{
				const uint32_t width = size / 4, height = size / 8, course = y / height;
				const uint32_t stone = ((x + (course % 2) * width / 2) % size) / width + course * 4;
				const float shade = 0.55f + 0.45f * block(int32_t(x), int32_t(y));
				const float tint = 0.85f + 0.15f * float((stone * 37u) % 7u) / 6.0f;
				const uint32_t r = uint32_t(shade * tint * 200.0f), g = uint32_t(shade * tint * 180.0f), b = uint32_t(shade * tint * 150.0f);
				pixel = 0xFF000000u | r << 16 | g << 8 | b;
			}
			else if (kind == "cloud-shadows")
			{
				// Each shadow: its middle and its radius, in parts of the image.
				static const float clouds[3][3] = {{0.25f, 0.3f, 0.22f}, {0.7f, 0.6f, 0.28f}, {0.45f, 0.85f, 0.15f}};
				float light = 1.0f;
				for (const float* cloud : clouds)
					light -= 0.8f * std::clamp(1.4f - 1.4f * wrapped(fx, fy, cloud[0] * edge, cloud[1] * edge) / (cloud[2] * edge), 0.0f, 1.0f);
				const uint32_t level = uint32_t(std::clamp(light, 0.25f, 1.0f) * 255.0f);
				pixel = 0xFF000000u | level << 16 | level << 8 | level;
			}
			else
			{
				const uint32_t level = 255u - y * 255u / (size - (size > 1 ? 1 : 0));
				pixel = 0xFF000000u | level << 16 | level << 8 | level;
			}
			image.pixels.push_back(pixel);
		}
	bytes = TextureWriters::WriteTga(image, 32, false);
	return true;
}

// --- Materials ---

bool TerrainMaterial(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	bytes = TerrainColorMaterialFile();
	return true;
}

bool SkyDomeMaterial(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	bytes = TerrainWriters::SkyDomeMaterialFile();
	return true;
}

bool PlainMaterial(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	bytes = MaterialFile(L_Material());
	return true;
}

// A decal's material: its texture modulated by the decal's vertex colour and opacity, clamped so
// that the image does not repeat at the decal's edges. The decal sets the texture itself.
bool DecalMaterial(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	L_Material material;
	material.SetSingleTexture(nullptr);
	material.samplers[0].addressU = material.samplers[0].addressV = material.samplers[0].addressW = D3DTADDRESS_CLAMP;
	bytes = MaterialFile(material);
	return true;
}

// A material of a shader slot over textures of the Textures archive: args "shader", the pixel
// shader number (1 to 11), and "textures", the archive numbers of its samplers in order
// ("120,121"). Its stages do, fixed-function, what the program does but for the normal map, so
// that it looks lit and textured where the slot is empty. Stage n reads coordinate set n,
// wrapped and filtered.
bool ShaderMaterial(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const int64_t shader = entry.Value("shader", -1);
	const std::vector<std::string> names = Split(entry.Text("textures", ""));
	if (shader < 1 || shader > 11 || names.empty() || names.size() > 4)
	{
		error = "a shader from 1 to 11 and one to four textures are needed";
		return false;
	}
	L_Material material;
	material.pixelShader = uint32_t(shader);
	L_ShaderPrograms::SetFixedFunctionStages(uint32_t(shader), uint32_t(names.size()), material);
	int32_t indices[L_Material::Stages];
	std::fill(std::begin(indices), std::end(indices), -1);
	for (uint32_t stage = 0; stage < names.size(); ++stage)
	{
		indices[stage] = std::atoi(names[stage].c_str());
		L_MaterialSampler& sampler = material.samplers[stage];
		sampler.magFilter = sampler.minFilter = sampler.mipFilter = D3DTEXF_LINEAR;
	}
	L_File file;
	file.CreateMemory();
	material.WriteToFile(file, indices);
	bytes = MemoryFileBytes(file);
	return true;
}

// --- Terrain sets ---

// args: number, title, letters ("AG"), names ("Sand,Grass"), kinds ("Primary,Binary_AG").
bool TerrainSet(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	TerrainWriters::TerrainSet set;
	set.number = uint32_t(entry.Value("number", entry.number));
	set.title = entry.Text("title", entry.name);
	const std::string letters = entry.Text("letters", "");
	const std::vector<std::string> names = Split(entry.Text("names", ""));
	if (letters.empty() || names.size() != letters.size())
	{
		error = "a terrain set needs one name per letter";
		return false;
	}
	for (size_t i = 0; i < letters.size(); ++i)
	{
		TerrainWriters::TerrainSetTexture texture;
		texture.name = names[i];
		texture.letter = uint8_t(letters[i]);
		texture.secondName = names[i] + "_Detail";
		texture.firstValue = uint32_t(i);
		texture.secondValue = uint32_t(i) + 1;
		set.textures.push_back(texture);
	}
	set.kinds = Split(entry.Text("kinds", "Primary"));
	bytes = TerrainWriters::WriteTerrainSet(set, 4);
	return true;
}

// --- Sounds ---

std::vector<int16_t> SoundSignal(const ContentEntry& entry)
{
	const uint32_t frames = uint32_t(uint64_t(std::clamp<int64_t>(entry.Value("ms", 250), 1, 60000)) * SOUND_RATE / 1000);
	return MakeTestSignal(frames, 1, SOUND_RATE, uint32_t(entry.Value("seed", entry.number + 1)));
}

bool SoundPcm(const ContentEntry& entry, ContentBytes& bytes, std::string&)
{
	bytes = WriteWavePcm(SoundSignal(entry), 1, SOUND_RATE, 16);
	return true;
}

bool SoundAdpcm(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	bytes = WriteWaveMsAdpcm(SoundSignal(entry), 1, SOUND_RATE);
	if (bytes.empty())
		error = "the ADPCM encoder failed";
	return !bytes.empty();
}

bool SoundOgg(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	bytes = WriteOggVorbis(SoundSignal(entry), 1, SOUND_RATE);
	if (bytes.empty())
		error = "the Ogg Vorbis encoder failed";
	return !bytes.empty();
}

// --- Meshes, skeletons, weights, cloth ---

// args: "sample", one of cube, deck (walkable, its last triangle the segment face), limb
// (skinned by the limb's weights) and flag (animated); "diffuse", an A8R8G8B8 colour for every
// vertex of a sample that has none (its stream would be all zeros: transparent black).
bool Mesh(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const struct
	{
		const char* name;
		MeshDescription (*make)();
	} samples[] = {{"cube", ModelSamples::ClosedCube}, {"deck", ModelSamples::WalkableDeck}, {"limb", ModelSamples::SkinnedLimb}, {"flag", ModelSamples::WavingFlag}};
	const std::string sample = entry.Text("sample", "");
	for (const auto& known : samples)
	{
		if (sample != known.name)
			continue;
		MeshDescription mesh = known.make();
		const int64_t diffuse = entry.Value("diffuse", -1);
		if (diffuse > int64_t(0xFFFFFFFFu))
		{
			error = "the diffuse colour is a 32-bit A8R8G8B8 value";
			return false;
		}
		if (diffuse >= 0 && mesh.diffuse.empty())
		{
			mesh.diffuse = {uint32_t(diffuse)};
			mesh.valueIndices[L_MeshData::AttributeDiffuse].assign(mesh.vertexCount, 0);
		}
		// The first set's coordinates again in further sets, so that each stage of a shader
		// material reads them as the set of its own number.
		const int64_t sets = entry.Value("sets", 1);
		if (sets < 1 || sets > int64_t(L_MeshData::MaxTextureSets) || (sets > 1 && mesh.dimensions.size() != 1))
		{
			error = "the sets are 1 to 8, more than one only of a sample with one set";
			return false;
		}
		for (uint32_t set = 1; set < uint32_t(sets); ++set)
		{
			mesh.dimensions.push_back(mesh.dimensions[0]);
			mesh.texCoords[set] = mesh.texCoords[0];
			mesh.valueIndices[L_MeshData::AttributeTexture + set] = mesh.valueIndices[L_MeshData::AttributeTexture];
		}
		bytes = WriteMesh(mesh, MESH_VERSION);
		return true;
	}
	error = "the sample must be cube, deck, limb or flag";
	return false;
}

bool SkeletonLimb(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	SkeletonDescription limb = ModelSamples::TwoBoneLimb();
	limb.bones[0].flags |= SPECIAL_BONE_FLAG;
	limb.bones[1].flags |= JOINT_FLAG_BITS;
	bytes = WriteSkeleton(limb, SKELETON_VERSION);
	return true;
}

bool WeightsLimb(const ContentEntry&, ContentBytes& bytes, std::string&)
{
	bytes = WriteWeights(ModelSamples::LimbWeights(), WEIGHTS_VERSION);
	return true;
}

bool ClothBanner(const ContentEntry& entry, ContentBytes& bytes, std::string&)
{
	const uint16_t edge = uint16_t(std::clamp<int64_t>(entry.Value("size", 5), 2, 32));
	bytes = WriteCloth(BannerCloth(edge, edge, CLOTH_VERSION, 0.25f), CLOTH_VERSION);
	return true;
}

// --- Model definitions ---

bool RequiredNumber(const ContentEntry& entry, const char* key, uint32_t& value, std::string& error)
{
	const int64_t found = entry.Value(key, -1);
	if (found < 0 || found > int64_t(0xFFFFFFFE))
	{
		error = std::string("the argument \"") + key + "\" is missing";
		return false;
	}
	value = uint32_t(found);
	return true;
}

// One mesh of the Meshes archive with a material, and the attachment points listed in
// "points" ("0,2,5,6"), each a box "height" tall; "textures" names the textures of its stages
// ("120,121": stage 0 the first), each stage reading the coordinate set of its number up to the
// last of "sets" (the editor draws models with two).
bool ModelSingleMesh(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	uint32_t mesh = 0;
	if (!RequiredNumber(entry, "mesh", mesh, error))
		return false;
	ModelDefinitionDescription d;
	d.referencesByIndex = true;
	PartDescription part;
	part.meshes = ModelSamples::IndexList({0}, {mesh});
	part.weights = {{NoWeightsEntry, ""}};
	d.parts = {part};
	d.partVisibility = {1};
	const int64_t material = entry.Value("material", -1);
	if (material >= 0)
	{
		d.materialLists = {ModelSamples::IndexList({0}, {uint32_t(material)})};
		d.defaultMaterialList = 0;
	}
	// Stage n shows the n-th texture named, read at coordinate set n or the last of the sets.
	const std::vector<std::string> textures = Split(entry.Text("textures", ""));
	const int64_t sets = entry.Value("sets", 1);
	if (textures.size() > 8 || sets < 1 || sets > 8)
	{
		error = "at most eight textures, and one to eight sets";
		return false;
	}
	for (uint32_t stage = 0; stage < textures.size(); ++stage)
	{
		TextureEntryDescription texture;
		texture.textures = ModelSamples::IndexList({0}, {uint32_t(std::atoi(textures[stage].c_str()))});
		d.textures.push_back(texture);
		d.defaultTextures[stage] = int32_t(stage);
		d.slotValues[stage] = std::min(stage, uint32_t(sets - 1));
	}
	const float height = float(entry.Value("height", 2));
	for (const std::string& text : Split(entry.Text("points", "")))
	{
		const uint32_t point = uint32_t(std::atoi(text.c_str()));
		if (point >= 16)
		{
			error = "attachment points are 0 to 15";
			return false;
		}
		if (d.attachmentPoints.size() <= point)
			d.attachmentPoints.resize(point + 1);
		d.attachmentPoints[point] = {ModelSamples::AttachmentBox(height, -1)};
	}
	bytes = WriteModelDefinition(d, DEFINITION_VERSION);
	return true;
}

// The composed model over entries of the sample archives: the skeleton, the limb's skin and
// weights, the cube, the deck, the banner's cloth, the child model, a material and a texture.
bool ModelComposed(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	ModelSamples::ComposedFiles files;
	const struct
	{
		const char* key;
		ReferenceDescription& reference;
	} references[] = {{"skeleton", files.skeleton}, {"limbMesh", files.limbMesh}, {"cubeMesh", files.cubeMesh},
		{"deckMesh", files.deckMesh}, {"weights", files.limbWeights}, {"cloth", files.banner},
		{"material", files.material}, {"texture", files.texture}};
	for (const auto& named : references)
		if (!RequiredNumber(entry, named.key, named.reference.index, error))
			return false;
	ReferenceDescription child;
	if (!RequiredNumber(entry, "child", child.index, error))
		return false;
	bytes = WriteModelDefinition(ModelSamples::ComposedEverything(files, child), DEFINITION_VERSION);
	return true;
}

// --- Effects ---

// The effects' textures, 32-bit TGA with alpha: "sheet" a 4 x 4 sheet whose cell n is red n x 16
// and green 255 - n x 16 (so a frame tells its number), "sheet-gutter" the same with a clear
// texel round every cell, "puff" white fading to clear from the middle, "spark" a small hot core,
// "strip" a trail strip clear at its two long edges, "glyph" an F that shows mirroring.
bool EffectTexture(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const uint32_t size = ImageEdge(entry, 64);
	const std::string kind = entry.Text("kind", "");
	TextureWriters::Image image;
	image.width = image.height = size;
	image.pixels.assign(size * size, 0u);
	const float half = float(size) * 0.5f;
	for (uint32_t y = 0; y < size; ++y)
		for (uint32_t x = 0; x < size; ++x)
		{
			const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
			const float distance = std::sqrt(dx * dx + dy * dy);
			uint32_t& pixel = image.pixels[y * size + x];
			if (kind == "sheet" || kind == "sheet-gutter")
			{
				const uint32_t cell = size / 4, column = x / cell, row = y / cell, n = row * 4 + column;
				const bool gutter = kind == "sheet-gutter" && (x % cell == 0 || y % cell == 0 || x % cell == cell - 1 || y % cell == cell - 1);
				pixel = gutter ? 0u : 0xFF000000u | (n * 16u) << 16 | (255u - n * 16u) << 8 | 0x40u;
			}
			else if (kind == "puff")
				pixel = uint32_t(std::clamp(1.0f - distance, 0.0f, 1.0f) * 255.0f) << 24 | 0xFFFFFFu;
			else if (kind == "spark")
				pixel = uint32_t(std::clamp(1.0f - distance * 2.0f, 0.0f, 1.0f) * 255.0f) << 24 | 0xFFF0C0u;
			else if (kind == "strip")
				pixel = uint32_t(std::clamp(1.0f - std::fabs(dy), 0.0f, 1.0f) * 255.0f) << 24 | 0xFFE0A0u;
			else if (kind == "glyph")
			{
				const uint32_t u = x * 8 / size, v = y * 8 / size;
				const bool stroke = u == 2 ? (v >= 1 && v <= 6) : ((v == 1 && u <= 5) || (v == 3 && u <= 4)) && u >= 2;
				pixel = stroke ? 0xFFFFFFFFu : 0xFF202020u;
			}
			else
			{
				error = "the kind must be sheet, sheet-gutter, puff, spark, strip or glyph";
				return false;
			}
		}
	bytes = TextureWriters::WriteTga(image, 32, false);
	return true;
}

// The decals' textures, 32-bit TGA with alpha, round so that a turned decal keeps its outline:
// "scorch" a burnt brown-black patch whose edge is ragged (its radius wavers texel by texel) and
// fades out, "spot-shadow" white with a soft edge, since the shadow takes its black from the
// decal's colour and only its shape from the texture.
bool DecalTexture(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const uint32_t size = ImageEdge(entry, 32);
	const std::string kind = entry.Text("kind", "");
	if (kind != "scorch" && kind != "spot-shadow")
	{
		error = "the kind must be scorch or spot-shadow";
		return false;
	}
	TextureWriters::Image image;
	image.width = image.height = size;
	const float half = float(size) * 0.5f;
	for (uint32_t y = 0; y < size; ++y)
		for (uint32_t x = 0; x < size; ++x)
		{
			const float dx = (float(x) + 0.5f - half) / half, dy = (float(y) + 0.5f - half) / half;
			const float distance = std::sqrt(dx * dx + dy * dy);
			float opacity = 0.0f;
			uint32_t rgb = 0xFFFFFFu;
			if (kind == "scorch")
			{
				// The ragged edge comes from integer steps, so the bytes do not hang on a maths library.
				const float edge = 0.72f + 0.04f * float((x * 7u + y * 13u) % 5u);
				opacity = std::clamp((edge - distance) * 4.0f, 0.0f, 1.0f);
				// Black in the middle, a brown rim towards the edge.
				const float rim = std::clamp(distance / edge, 0.0f, 1.0f);
				rgb = uint32_t(0x10 + rim * 0x50) << 16 | uint32_t(0x0C + rim * 0x30) << 8 | uint32_t(0x08 + rim * 0x10);
			}
			else
				opacity = std::clamp((1.0f - distance) * 2.0f, 0.0f, 1.0f);
			image.pixels.push_back(uint32_t(opacity * 255.0f) << 24 | rgb);
		}
	bytes = TextureWriters::WriteTga(image, 32, false);
	return true;
}

// An effect definition, UV animation or texture animation compiled from its JSON description
// (the entry's source file).
bool EffectFile(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	const std::string text = entry.Text("source-text", "");
	if (text.empty())
	{
		error = "an effect file needs a source";
		return false;
	}
	return fxgen::CompileJson(text, bytes, error);
}

struct NamedGenerator
{
	const char* name;
	Generator generator;
};

constexpr NamedGenerator GENERATORS[] = {
	{"sky-box-face", SkyBoxFace},
	{"sky-dome-layer", SkyDomeLayer},
	{"cloud-source", CloudSource},
	{"cloudy-sky", CloudySky},
	{"pattern-tga", PatternTga},
	{"tile", Tile},
	{"terrain-material", TerrainMaterial},
	{"sky-dome-material", SkyDomeMaterial},
	{"plain-material", PlainMaterial},
	{"decal-material", DecalMaterial},
	{"shader-material", ShaderMaterial},
	{"surface-texture", SurfaceTexture},
	{"terrain-set", TerrainSet},
	{"sound-pcm", SoundPcm},
	{"sound-adpcm", SoundAdpcm},
	{"sound-ogg", SoundOgg},
	{"mesh", Mesh},
	{"skeleton-limb", SkeletonLimb},
	{"weights-limb", WeightsLimb},
	{"cloth-banner", ClothBanner},
	{"model-single-mesh", ModelSingleMesh},
	{"model-composed", ModelComposed},
	{"effect-texture", EffectTexture},
	{"decal-texture", DecalTexture},
	{"fx", EffectFile}};
}

bool GenerateContentEntry(const ContentEntry& entry, ContentBytes& bytes, std::string& error)
{
	bytes.clear();
	for (const NamedGenerator& named : GENERATORS)
	{
		if (entry.generator != named.name)
			continue;
		std::string problem;
		if (named.generator(entry, bytes, problem))
			return true;
		error = "\"" + entry.name + "\" (" + entry.generator + "): " + problem + ".";
		return false;
	}
	error = "\"" + entry.name + "\": no generator \"" + entry.generator + "\".";
	return false;
}

ContentBytes TerrainColorMaterialFile()
{
	// A light earth colour that the terrain's vertex colours multiply.
	L_Material material;
	material.diffuse = L_ColorFloat(0.85f, 0.8f, 0.7f, 1.0f);
	material.ambient = L_ColorFloat(0.5f, 0.5f, 0.5f, 1.0f);
	return MaterialFile(material);
}

ContentBytes MemoryFileBytes(L_File& file)
{
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	return ContentBytes(data, data + size);
}
