// The fixed-function pipeline as generated GLSL. The device packs the states that shape a
// program into a compact key; the generator writes one vertex and one fragment shader per key,
// and the constants every program reads (matrices, material, lights, fog, texture factor) sit in
// one uniform block that the device fills whatever program is bound. The key also names the
// shader slots' programs in force (GlShaderPrograms): a vertex program takes the vertex side's
// place, a pixel program the fragment side's, and the generator writes the side that remains.
#pragma once

#include "RenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Attribute locations of the generated vertex shaders.
constexpr uint32_t GlAttributePosition = 0;
constexpr uint32_t GlAttributeNormal = 1;
constexpr uint32_t GlAttributeDiffuse = 2;
constexpr uint32_t GlAttributeSpecular = 3;
constexpr uint32_t GlAttributeTexCoord0 = 4; // sets 0..7 follow
constexpr uint32_t GlMaxLights = 8;

// What a draw's vertices carry, as the fixed-function pipeline sees it.
struct GlVertexLayout
{
	bool transformed = false; // screen-space positions with reciprocal w
	bool normal = false;
	bool diffuse = false;
	bool specular = false;
	uint32_t texCoordCount = 0;
	uint8_t texCoordSize[8] = {}; // components of each set, 1..4
};

// Kind of texture bound to a stage, which decides the sampler a program declares.
enum class GlTextureKind : uint8_t
{
	None = 0,
	Flat = 1,
	Cube = 2,
};

// The device state a program is made from.
struct GlFixedFunctionInputs
{
	const uint32_t* renderStates; // RenderStateCount entries
	const uint32_t (*stageStates)[TextureStageStateCount]; // TextureStageCount stages
	D3DLIGHTTYPE lightTypes[GlMaxLights]; // of the enabled lights
	bool lightEnabled[GlMaxLights];
	GlTextureKind textures[TextureStageCount];
	GlVertexLayout layout;
	// The shader slots' programs in force (0: none) and how many of the enabled lights, from
	// the first, the pixel program lights per pixel.
	uint32_t vertexProgram = 0;
	uint32_t pixelProgram = 0;
	uint32_t pixelLights = 0;
};

// The packed states; equal keys make equal programs.
struct GlFixedFunctionKey
{
	static constexpr size_t WordCount = 4 + 3 * TextureStageCount;
	uint32_t words[WordCount] = {};

	bool operator==(const GlFixedFunctionKey& other) const;
	size_t Hash() const;
};

struct GlFixedFunctionKeyHash
{
	size_t operator()(const GlFixedFunctionKey& key) const { return key.Hash(); }
};

GlFixedFunctionKey MakeFixedFunctionKey(const GlFixedFunctionInputs& inputs);
std::string GenerateVertexShader(const GlFixedFunctionKey& key);
std::string GenerateFragmentShader(const GlFixedFunctionKey& key);

// What a key says to the shader slots' programs.
uint32_t VertexProgramOf(const GlFixedFunctionKey& key);
uint32_t PixelProgramOf(const GlFixedFunctionKey& key);
// The lights a pixel program lights per pixel: the first enabled ones, as many as it takes.
uint32_t PixelLightCountOf(const GlFixedFunctionKey& key);
// The kind of texture bound to a stage, as the key holds it.
GlTextureKind StageTextureOf(const GlFixedFunctionKey& key, uint32_t stage);
bool HasFogOf(const GlFixedFunctionKey& key);

// Pieces the programs share with the generator: the uniform block, the values that pass from
// the vertex to the fragment side (in or out; the extended set only where a pixel program
// reads it), and the end of every fragment side (alpha test, fog, output) on `color`.
const char* FixedFunctionUniformBlock();
// The statement that moves gl_Position by the offset that makes GL cover Direct3D's pixels.
std::string ClipPixelShift();
std::string FixedFunctionVaryings(const GlFixedFunctionKey& key, bool out);
std::string PixelProgramVaryings(bool out);
std::string FragmentEnding(const GlFixedFunctionKey& key);

// The uniform block of every generated program (std140: only vec4 and mat4 members, so the
// C++ layout is the GLSL one). Matrices keep Direct3D's row order: the shaders multiply
// `matrix * vector`, which on column-major storage is Direct3D's `vector * matrix`.
struct GlLightConstants
{
	float diffuse[4], specular[4], ambient[4];
	float position[4]; // in view space
	float direction[4]; // in view space, normalised
	float attenuation[4]; // range, constant, linear, quadratic
	float spot[4]; // cos(theta / 2), cos(phi / 2), falloff
};

struct GlFixedFunctionConstants
{
	float worldViewProjection[16];
	float worldView[16];
	float normalMatrix[16]; // inverse transpose of the world-view rotation
	float textureMatrix[TextureStageCount][16];
	float materialDiffuse[4], materialAmbient[4], materialSpecular[4], materialEmissive[4];
	float materialPower[4];
	float globalAmbient[4];
	float textureFactor[4];
	float fogColor[4];
	float fogParameters[4]; // start, end, density, alpha reference (0..255)
	float viewport[4]; // x, y, width, height in pixels
	GlLightConstants lights[GlMaxLights];
	float bumpMatrix[TextureStageCount][4]; // 00, 01, 10, 11 of each stage
	float bumpLuminance[TextureStageCount][4]; // scale, offset
};

// Unpacks a Direct3D colour (A8R8G8B8) to floats in r, g, b, a order.
void UnpackColor(uint32_t color, float out[4]);
