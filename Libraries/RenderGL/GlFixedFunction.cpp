#include "GlFixedFunction.h"

#include <algorithm>
#include <cstring>

namespace
{

// Bit fields of the key's words.
constexpr uint32_t LayoutTransformed = 1u << 0;
constexpr uint32_t LayoutNormal = 1u << 1;
constexpr uint32_t LayoutDiffuse = 1u << 2;
constexpr uint32_t LayoutSpecular = 1u << 3;
constexpr uint32_t LayoutCountShift = 4;
constexpr uint32_t LayoutSizeShift = 8;

constexpr uint32_t PixelLighting = 1u << 0;
constexpr uint32_t PixelSpecular = 1u << 1;
constexpr uint32_t PixelLocalViewer = 1u << 2;
constexpr uint32_t PixelNormalize = 1u << 3;
constexpr uint32_t PixelColorVertex = 1u << 4;
constexpr uint32_t PixelDiffuseSourceShift = 5;
constexpr uint32_t PixelSpecularSourceShift = 7;
constexpr uint32_t PixelAmbientSourceShift = 9;
constexpr uint32_t PixelEmissiveSourceShift = 11;
constexpr uint32_t PixelAlphaTest = 1u << 13;
constexpr uint32_t PixelAlphaFuncShift = 14;
constexpr uint32_t PixelFog = 1u << 18;
constexpr uint32_t PixelFogTableShift = 19;
constexpr uint32_t PixelFogVertexShift = 21;
constexpr uint32_t PixelRangeFog = 1u << 23;
constexpr uint32_t PixelFlat = 1u << 24;

// Stage word 0: colour operation and arguments, result target, texture kind.
// Stage word 1: alpha operation and arguments.
// Stage word 2: coordinate set, generation, transform count, projection.
constexpr uint32_t StageArg1Shift = 5;
constexpr uint32_t StageArg2Shift = 11;
constexpr uint32_t StageArg0Shift = 17;
constexpr uint32_t StageResultTemp = 1u << 23;
constexpr uint32_t StageTextureShift = 24;
constexpr uint32_t StageGenerateShift = 3;
constexpr uint32_t StageCountShift = 6;
constexpr uint32_t StageProjected = 1u << 9;

// The word of the shader slots' programs: vertex program, pixel program, pixel lights.
constexpr size_t ProgramWord = 3 + 3 * TextureStageCount;
constexpr uint32_t ProgramPixelShift = 8;
constexpr uint32_t ProgramLightsShift = 16;

uint32_t Field(uint32_t word, uint32_t shift, uint32_t bits)
{
	return (word >> shift) & ((1u << bits) - 1);
}

uint32_t PackStageWord(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg0)
{
	return (op & 31) | ((arg1 & 63) << StageArg1Shift) | ((arg2 & 63) << StageArg2Shift) | ((arg0 & 63) << StageArg0Shift);
}

// Direct3D samples pixels at their integer corners, OpenGL at their centres: every vertex moves
// right and down by a little less than half a pixel, so the same pixels are covered. An edge
// through integer coordinates would otherwise run exactly through GL pixel centres, where GL's
// tie rule (mirrored by the upper-left origin) differs from Direct3D's top-left rule; a
// sixteenth of a pixel short keeps ties away.
const char* const PixelShift = "0.4375";

std::string Number(uint32_t value)
{
	return std::to_string(value);
}

const char* const UniformBlock = R"(
struct Light
{
	vec4 diffuse, specular, ambient, position, direction, attenuation, spot;
};
layout(std140, binding = 0) uniform FixedFunction
{
	mat4 worldViewProjection;
	mat4 worldView;
	mat4 normalMatrix;
	mat4 textureMatrix[8];
	vec4 materialDiffuse, materialAmbient, materialSpecular, materialEmissive;
	vec4 materialPower;
	vec4 globalAmbient;
	vec4 textureFactor;
	vec4 fogColor;
	vec4 fogParameters;
	vec4 viewport;
	Light lights[8];
	vec4 bumpMatrix[8];
	vec4 bumpLuminance[8];
} ff;
)";

// The stages a key describes: up to the first disabled one, or all eight that feed a pixel
// program its coordinates.
uint32_t StageCount(const GlFixedFunctionKey& key)
{
	if (PixelProgramOf(key) != 0)
		return TextureStageCount;
	uint32_t count = 0;
	while (count < TextureStageCount && key.words[3 + 3 * count] != 0)
		++count;
	return count;
}

// The vertex colour a material component comes from.
std::string MaterialSource(uint32_t source, const char* material, bool hasDiffuse, bool hasSpecular, bool colorVertex)
{
	if (colorVertex && source == D3DMCS_COLOR1 && hasDiffuse)
		return "inDiffuse";
	if (colorVertex && source == D3DMCS_COLOR2 && hasSpecular)
		return "inSpecular";
	return std::string("ff.") + material;
}

std::string FogFactor(uint32_t mode, const std::string& depth)
{
	switch (mode)
	{
	case D3DFOG_EXP:
		return "exp(-(" + depth + ") * ff.fogParameters.z)";
	case D3DFOG_EXP2:
		return "exp(-pow((" + depth + ") * ff.fogParameters.z, 2.0))";
	default:
		return "(ff.fogParameters.y - (" + depth + ")) / (ff.fogParameters.y - ff.fogParameters.x)";
	}
}

std::string Argument(uint32_t argument, uint32_t stage, bool isAlpha)
{
	std::string value;
	switch (argument & 0xF)
	{
	case D3DTA_DIFFUSE: value = "vColor0"; break;
	case D3DTA_CURRENT: value = "current"; break;
	case D3DTA_TEXTURE: value = "texel" + Number(stage); break;
	case D3DTA_TFACTOR: value = "ff.textureFactor"; break;
	case D3DTA_SPECULAR: value = "vColor1"; break;
	case D3DTA_TEMP: value = "temp"; break;
	default: value = "vec4(0.0)"; break; // per-stage constants are not used by the engine
	}
	if ((argument & D3DTA_ALPHAREPLICATE) != 0 && !isAlpha)
		value = "vec4(" + value + ".a)";
	if ((argument & D3DTA_COMPLEMENT) != 0)
		value = "(vec4(1.0) - " + value + ")";
	return value;
}

// One stage operation on vec4 arguments; the caller takes .rgb or .a of the result.
std::string Operation(uint32_t op, const std::string& a1, const std::string& a2, const std::string& a0, uint32_t stage)
{
	const std::string texel = "texel" + Number(stage);
	switch (op)
	{
	case D3DTOP_SELECTARG2: return a2;
	case D3DTOP_MODULATE: return a1 + " * " + a2;
	case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
	case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
	case D3DTOP_ADD: return a1 + " + " + a2;
	case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - vec4(0.5)";
	case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
	case D3DTOP_SUBTRACT: return a1 + " - " + a2;
	case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
	case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", vColor0.a)";
	case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + texel + ".a)";
	case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", ff.textureFactor.a)";
	case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
	case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + texel + ".a)";
	case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
	case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
	case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
	case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
	case D3DTOP_DOTPRODUCT3: return "vec4(4.0 * dot(" + a1 + ".rgb - vec3(0.5), " + a2 + ".rgb - vec3(0.5)))";
	case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
	case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
	default: return a1; // SELECTARG1, and the bump operations the engine leaves to shaders
	}
}

const char* CompareOperator(uint32_t func)
{
	switch (func)
	{
	case D3DCMP_LESS: return "<";
	case D3DCMP_EQUAL: return "==";
	case D3DCMP_LESSEQUAL: return "<=";
	case D3DCMP_GREATER: return ">";
	case D3DCMP_NOTEQUAL: return "!=";
	case D3DCMP_GREATEREQUAL: return ">=";
	default: return nullptr;
	}
}

} // namespace

bool GlFixedFunctionKey::operator==(const GlFixedFunctionKey& other) const
{
	return std::memcmp(words, other.words, sizeof(words)) == 0;
}

size_t GlFixedFunctionKey::Hash() const
{
	uint64_t hash = 0xCBF29CE484222325ull;
	for (uint32_t word : words)
	{
		hash ^= word;
		hash *= 0x100000001B3ull;
		hash ^= hash >> 29;
	}
	return size_t(hash);
}

GlFixedFunctionKey MakeFixedFunctionKey(const GlFixedFunctionInputs& inputs)
{
	GlFixedFunctionKey key;
	const GlVertexLayout& layout = inputs.layout;
	const uint32_t* rs = inputs.renderStates;
	// A vertex program reads its own declaration and lights itself: the layout and the
	// lighting states do not shape it. A pixel program still takes its lights' colours from the
	// enabled lights, whatever the lighting state says when a vertex program computes the rest.
	const bool vertexProgram = inputs.vertexProgram != 0;
	const bool pixelProgram = inputs.pixelProgram != 0;
	key.words[ProgramWord] = (inputs.vertexProgram & 0xFF) | ((inputs.pixelProgram & 0xFF) << ProgramPixelShift) |
		((pixelProgram ? std::min(inputs.pixelLights, 4u) : 0) << ProgramLightsShift);

	uint32_t word = 0;
	if (!vertexProgram)
	{
		word = (layout.transformed ? LayoutTransformed : 0) | (layout.normal ? LayoutNormal : 0) |
			(layout.diffuse ? LayoutDiffuse : 0) | (layout.specular ? LayoutSpecular : 0) | ((layout.texCoordCount & 15) << LayoutCountShift);
		for (uint32_t set = 0; set < layout.texCoordCount && set < 8; ++set)
			word |= ((uint32_t(layout.texCoordSize[set] == 0 ? 2 : layout.texCoordSize[set]) - 1) & 3) << (LayoutSizeShift + 2 * set);
	}
	key.words[0] = word;

	uint32_t lights = 0;
	for (uint32_t i = 0; i < GlMaxLights; ++i)
		if (inputs.lightEnabled[i])
			lights |= (uint32_t(inputs.lightTypes[i]) & 3) << (2 * i);
	// Lighting works on untransformed vertices only; screen-space vertices keep their colours.
	const bool lighting = rs[D3DRS_LIGHTING] != 0 && !layout.transformed && !vertexProgram;
	word = 0;
	if (lighting)
	{
		word |= PixelLighting;
		word |= rs[D3DRS_LOCALVIEWER] != 0 ? PixelLocalViewer : 0;
		word |= rs[D3DRS_NORMALIZENORMALS] != 0 ? PixelNormalize : 0;
		word |= rs[D3DRS_COLORVERTEX] != 0 ? PixelColorVertex : 0;
		word |= (rs[D3DRS_DIFFUSEMATERIALSOURCE] & 3) << PixelDiffuseSourceShift;
		word |= (rs[D3DRS_SPECULARMATERIALSOURCE] & 3) << PixelSpecularSourceShift;
		word |= (rs[D3DRS_AMBIENTMATERIALSOURCE] & 3) << PixelAmbientSourceShift;
		word |= (rs[D3DRS_EMISSIVEMATERIALSOURCE] & 3) << PixelEmissiveSourceShift;
		key.words[2] = lights;
	}
	else if (vertexProgram && pixelProgram)
		key.words[2] = lights;
	word |= rs[D3DRS_SPECULARENABLE] != 0 ? PixelSpecular : 0;
	if (rs[D3DRS_ALPHATESTENABLE] != 0 && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
		word |= PixelAlphaTest | ((rs[D3DRS_ALPHAFUNC] & 15) << PixelAlphaFuncShift);
	if (rs[D3DRS_FOGENABLE] != 0)
	{
		uint32_t tableMode = rs[D3DRS_FOGTABLEMODE] & 3, vertexMode = rs[D3DRS_FOGVERTEXMODE] & 3;
		// A vertex program passes on its depth, not a fog factor: its vertex fog is worked out
		// from that depth per pixel, by the same formula.
		if (vertexProgram && tableMode == D3DFOG_NONE)
			std::swap(tableMode, vertexMode);
		if (!vertexProgram || tableMode != D3DFOG_NONE)
		{
			word |= PixelFog | (tableMode << PixelFogTableShift) | (vertexMode << PixelFogVertexShift);
			word |= rs[D3DRS_RANGEFOGENABLE] != 0 && !vertexProgram ? PixelRangeFog : 0;
		}
	}
	word |= rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? PixelFlat : 0;
	key.words[1] = word;

	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
	{
		const uint32_t* ss = inputs.stageStates[stage];
		uint32_t* stageWords = &key.words[3 + 3 * stage];
		const uint32_t index = ss[D3DTSS_TEXCOORDINDEX];
		const uint32_t flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
		const uint32_t coordinates = (index & 7) | (((index >> 16) & 7) << StageGenerateShift) | ((flags & 7) << StageCountShift) |
			((flags & D3DTTFF_PROJECTED) != 0 ? StageProjected : 0);
		if (pixelProgram)
		{
			// The program decides what the stages do; they give it their textures and, without
			// a vertex program, their coordinates.
			stageWords[0] = uint32_t(inputs.textures[stage]) << StageTextureShift;
			stageWords[2] = vertexProgram ? 0 : coordinates;
			continue;
		}
		// Stages run up to the first disabled colour operation; the rest stay zero in the key.
		if (ss[D3DTSS_COLOROP] == D3DTOP_DISABLE || ss[D3DTSS_COLOROP] == 0)
			break;
		stageWords[0] = PackStageWord(ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2], ss[D3DTSS_COLORARG0]) |
			(ss[D3DTSS_RESULTARG] == D3DTA_TEMP ? StageResultTemp : 0) | (uint32_t(inputs.textures[stage]) << StageTextureShift);
		stageWords[1] = PackStageWord(ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2], ss[D3DTSS_ALPHAARG0]);
		// A vertex program's outputs are read by each stage's coordinate index alone.
		stageWords[2] = vertexProgram ? (index & 7) : coordinates;
	}
	return key;
}

uint32_t VertexProgramOf(const GlFixedFunctionKey& key)
{
	return key.words[ProgramWord] & 0xFF;
}

uint32_t PixelProgramOf(const GlFixedFunctionKey& key)
{
	return (key.words[ProgramWord] >> ProgramPixelShift) & 0xFF;
}

uint32_t PixelLightCountOf(const GlFixedFunctionKey& key)
{
	// Only lights that are there: the key holds the enabled ones from its first slot.
	const uint32_t wanted = (key.words[ProgramWord] >> ProgramLightsShift) & 0xFF;
	uint32_t count = 0;
	while (count < wanted && Field(key.words[2], 2 * count, 2) != 0)
		++count;
	return count;
}

GlTextureKind StageTextureOf(const GlFixedFunctionKey& key, uint32_t stage)
{
	return stage < TextureStageCount ? GlTextureKind(Field(key.words[3 + 3 * stage], StageTextureShift, 2)) : GlTextureKind::None;
}

bool HasFogOf(const GlFixedFunctionKey& key)
{
	return (key.words[1] & PixelFog) != 0;
}

std::string GenerateVertexShader(const GlFixedFunctionKey& key)
{
	const uint32_t layout = key.words[0];
	const uint32_t pixel = key.words[1];
	const bool transformed = (layout & LayoutTransformed) != 0;
	const bool hasNormal = (layout & LayoutNormal) != 0;
	const bool hasDiffuse = (layout & LayoutDiffuse) != 0;
	const bool hasSpecular = (layout & LayoutSpecular) != 0;
	const uint32_t texCoordCount = Field(layout, LayoutCountShift, 4);
	const bool lighting = (pixel & PixelLighting) != 0;
	const bool fog = (pixel & PixelFog) != 0;
	const uint32_t vertexFog = Field(pixel, PixelFogVertexShift, 2);
	const uint32_t tableFog = Field(pixel, PixelFogTableShift, 2);

	std::string s = "#version 450 core\n";
	s += UniformBlock;
	s += "layout(location = " + Number(GlAttributePosition) + ") in vec4 inPosition;\n";
	if (hasNormal)
		s += "layout(location = " + Number(GlAttributeNormal) + ") in vec3 inNormal;\n";
	if (hasDiffuse)
		s += "layout(location = " + Number(GlAttributeDiffuse) + ") in vec4 inDiffuse;\n";
	if (hasSpecular)
		s += "layout(location = " + Number(GlAttributeSpecular) + ") in vec4 inSpecular;\n";
	for (uint32_t set = 0; set < texCoordCount; ++set)
		s += "layout(location = " + Number(GlAttributeTexCoord0 + set) + ") in vec4 inTexCoord" + Number(set) + ";\n";
	const uint32_t pixelLights = PixelLightCountOf(key);
	const bool pixelProgram = PixelProgramOf(key) != 0;
	s += FixedFunctionVaryings(key, true);
	if (pixelProgram)
		s += PixelProgramVaryings(true);
	s += "void main()\n{\n";

	// Position, moved by the pixel shift (see PixelShift).
	const char* offset = PixelShift;
	if (transformed)
	{
		s += "\tfloat w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;\n";
		s += std::string("\tvec2 ndc = vec2((inPosition.x + ") + offset + " - ff.viewport.x) / ff.viewport.z * 2.0 - 1.0,\n" +
			"\t\t1.0 - (inPosition.y + " + offset + " - ff.viewport.y) / ff.viewport.w * 2.0);\n";
		s += "\tgl_Position = vec4(ndc * w, inPosition.z * w, w);\n";
		s += "\tvec3 eye = vec3(0.0, 0.0, inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0);\n";
	}
	else
	{
		s += "\tvec4 position = vec4(inPosition.xyz, 1.0);\n";
		s += "\tgl_Position = ff.worldViewProjection * position;\n";
		s += ClipPixelShift();
		s += "\tvec3 eye = (ff.worldView * position).xyz;\n";
	}
	s += hasNormal && !transformed ? "\tvec3 normal = mat3(ff.normalMatrix) * inNormal;\n" : "\tvec3 normal = vec3(0.0);\n";
	if ((pixel & PixelNormalize) != 0 && hasNormal)
		s += "\tif (dot(normal, normal) > 0.0) normal = normalize(normal);\n";

	if (pixelProgram)
	{
		s += "\tfor (int i = 0; i < 4; ++i)\n\t\tvLightVector[i] = vec3(0.0);\n";
		s += "\tvLightScale = vec4(0.0);\n";
	}

	// Colours.
	if (lighting)
	{
		const bool colorVertex = (pixel & PixelColorVertex) != 0;
		s += "\tvec4 cd = " + MaterialSource(Field(pixel, PixelDiffuseSourceShift, 2), "materialDiffuse", hasDiffuse, hasSpecular, colorVertex) + ";\n";
		s += "\tvec4 cs = " + MaterialSource(Field(pixel, PixelSpecularSourceShift, 2), "materialSpecular", hasDiffuse, hasSpecular, colorVertex) + ";\n";
		s += "\tvec4 ca = " + MaterialSource(Field(pixel, PixelAmbientSourceShift, 2), "materialAmbient", hasDiffuse, hasSpecular, colorVertex) + ";\n";
		s += "\tvec4 ce = " + MaterialSource(Field(pixel, PixelEmissiveSourceShift, 2), "materialEmissive", hasDiffuse, hasSpecular, colorVertex) + ";\n";
		s += "\tvec3 diffuseSum = vec3(0.0), ambientSum = vec3(0.0), specularSum = vec3(0.0);\n";
		s += (pixel & PixelLocalViewer) != 0 ? "\tvec3 toViewer = -normalize(eye);\n" : "\tvec3 toViewer = vec3(0.0, 0.0, 1.0);\n";
		for (uint32_t i = 0; i < GlMaxLights; ++i)
		{
			const uint32_t type = Field(key.words[2], 2 * i, 2);
			if (type == 0)
				continue;
			const std::string light = "ff.lights[" + Number(i) + "]";
			s += "\t{\n\t\tvec3 toLight;\n\t\tfloat scale = 1.0;\n";
			if (type == D3DLIGHT_DIRECTIONAL)
				s += "\t\ttoLight = -" + light + ".direction.xyz;\n";
			else
			{
				s += "\t\tvec3 offset = " + light + ".position.xyz - eye;\n\t\tfloat distance = length(offset);\n";
				s += "\t\ttoLight = distance > 0.0 ? offset / distance : vec3(0.0);\n";
				if (i < pixelLights)
					s += "\t\tvLightVector[" + Number(i) + "] = offset;\n";
				s += "\t\tvec4 att = " + light + ".attenuation;\n";
				s += "\t\tscale = distance > att.x ? 0.0 : 1.0 / max(att.y + att.z * distance + att.w * distance * distance, 1e-20);\n";
				if (type == D3DLIGHT_SPOT)
				{
					s += "\t\tvec4 spot = " + light + ".spot;\n";
					s += "\t\tfloat rho = dot(-toLight, " + light + ".direction.xyz);\n";
					s += "\t\tscale *= rho > spot.x ? 1.0 : rho <= spot.y ? 0.0 : pow((rho - spot.y) / (spot.x - spot.y), spot.z);\n";
				}
			}
			if (i < pixelLights)
			{
				// Lit per pixel: the light's way and strength go on, its colour comes after.
				if (type == D3DLIGHT_DIRECTIONAL)
					s += "\t\tvLightVector[" + Number(i) + "] = toLight;\n";
				s += "\t\tvLightScale[" + Number(i) + "] = scale;\n\t}\n";
				continue;
			}
			s += "\t\tfloat lambert = max(dot(normal, toLight), 0.0);\n";
			s += "\t\tdiffuseSum += " + light + ".diffuse.rgb * lambert * scale;\n";
			s += "\t\tambientSum += " + light + ".ambient.rgb * scale;\n";
			if ((pixel & PixelSpecular) != 0)
			{
				s += "\t\tvec3 halfway = normalize(toLight + toViewer);\n";
				s += "\t\tif (lambert > 0.0 && ff.materialPower.x > 0.0)\n";
				s += "\t\t\tspecularSum += " + light + ".specular.rgb * pow(max(dot(normal, halfway), 0.0), ff.materialPower.x) * scale;\n";
			}
			s += "\t}\n";
		}
		s += "\tvColor0 = clamp(vec4(ce.rgb + ca.rgb * (ff.globalAmbient.rgb + ambientSum) + cd.rgb * diffuseSum, cd.a), 0.0, 1.0);\n";
		s += "\tvColor1 = clamp(vec4(cs.rgb * specularSum, " + std::string(hasSpecular ? "inSpecular.a" : "1.0") + "), 0.0, 1.0);\n";
		if (pixelProgram)
			s += "\tvMaterialDiffuse = cd;\n\tvMaterialAmbient = ca;\n";
	}
	else
	{
		s += hasDiffuse ? "\tvColor0 = inDiffuse;\n" : "\tvColor0 = vec4(1.0);\n";
		s += hasSpecular ? "\tvColor1 = inSpecular;\n" : "\tvColor1 = vec4(0.0, 0.0, 0.0, 1.0);\n";
		if (pixelProgram)
			s += "\tvMaterialDiffuse = vec4(0.0);\n\tvMaterialAmbient = vec4(0.0);\n";
	}
	if (pixelProgram)
		s += "\tvPosition = eye;\n\tvNormal = normal;\n\tvDepth = abs(eye.z);\n";

	// Texture coordinates, per stage.
	const uint32_t stages = StageCount(key);
	for (uint32_t stage = 0; stage < stages; ++stage)
	{
		const uint32_t word2 = key.words[3 + 3 * stage + 2];
		const uint32_t set = Field(word2, 0, 3);
		const uint32_t generate = Field(word2, StageGenerateShift, 3);
		const uint32_t count = Field(word2, StageCountShift, 3);
		const std::string out = "vTexCoord[" + Number(stage) + "]";
		switch (generate << 16)
		{
		case D3DTSS_TCI_CAMERASPACENORMAL: s += "\t" + out + " = vec4(normal, 1.0);\n"; break;
		case D3DTSS_TCI_CAMERASPACEPOSITION: s += "\t" + out + " = vec4(eye, 1.0);\n"; break;
		case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
			s += "\t" + out + " = vec4(reflect(normalize(eye), normal), 1.0);\n";
			break;
		default:
			if (set < texCoordCount)
			{
				// Missing components read as Direct3D pads them: (u, 1, 0, 0), (u, v, 1, 0), (u, v, w, 1).
				const uint32_t size = Field(layout, LayoutSizeShift + 2 * set, 2) + 1;
				const std::string in = "inTexCoord" + Number(set);
				if (size == 1)
					s += "\t" + out + " = vec4(" + in + ".x, 1.0, 0.0, 0.0);\n";
				else if (size == 2)
					s += "\t" + out + " = vec4(" + in + ".xy, 1.0, 0.0);\n";
				else if (size == 3)
					s += "\t" + out + " = vec4(" + in + ".xyz, 1.0);\n";
				else
					s += "\t" + out + " = " + in + ";\n";
			}
			else
				s += "\t" + out + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
			break;
		}
		if (count != 0)
			s += "\t" + out + " = ff.textureMatrix[" + Number(stage) + "] * " + out + ";\n";
	}

	// Vertex fog: computed here when the table mode is off; screen-space vertices and the
	// no-mode case carry their fog in the specular alpha.
	if (fog && tableFog == D3DFOG_NONE)
	{
		if (vertexFog != D3DFOG_NONE && !transformed)
		{
			const std::string depth = (pixel & PixelRangeFog) != 0 ? "length(eye)" : "abs(eye.z)";
			s += "\tvFog = clamp(" + FogFactor(vertexFog, depth) + ", 0.0, 1.0);\n";
		}
		else
			s += hasSpecular ? "\tvFog = inSpecular.a;\n" : "\tvFog = 1.0;\n";
	}
	else if (fog)
		s += "\tvFog = abs(eye.z);\n"; // the fragment computes the factor from the depth
	else
		s += "\tvFog = 1.0;\n";
	s += "}\n";
	return s;
}

std::string GenerateFragmentShader(const GlFixedFunctionKey& key)
{
	const uint32_t pixel = key.words[1];
	const bool vertexProgram = VertexProgramOf(key) != 0;

	std::string s = "#version 450 core\n";
	s += UniformBlock;
	s += FixedFunctionVaryings(key, false);
	s += "layout(location = 0) out vec4 outColor;\n";
	for (uint32_t stage = 0; stage < TextureStageCount; ++stage)
	{
		const uint32_t kind = Field(key.words[3 + 3 * stage], StageTextureShift, 2);
		if (kind == uint32_t(GlTextureKind::Flat))
			s += "layout(binding = " + Number(stage) + ") uniform sampler2D sampler" + Number(stage) + ";\n";
		else if (kind == uint32_t(GlTextureKind::Cube))
			s += "layout(binding = " + Number(stage) + ") uniform samplerCube sampler" + Number(stage) + ";\n";
	}
	s += "void main()\n{\n\tvec4 current = vColor0;\n\tvec4 temp = vec4(0.0);\n";
	s += "\tvec2 bumpOffset = vec2(0.0);\n\tfloat bumpLuminance = 1.0;\n";

	const uint32_t stages = StageCount(key);
	bool bumped = false; // the stage before this one was a bump map
	for (uint32_t stage = 0; stage < stages; ++stage)
	{
		const uint32_t word0 = key.words[3 + 3 * stage];
		const uint32_t word1 = key.words[3 + 3 * stage + 1];
		const uint32_t word2 = key.words[3 + 3 * stage + 2];
		const uint32_t kind = Field(word0, StageTextureShift, 2);
		const uint32_t count = Field(word2, StageCountShift, 3);
		const std::string n = Number(stage);
		// A vertex program's outputs are read by the stage's coordinate index.
		std::string coord = "vTexCoord[" + (vertexProgram ? Number(Field(word2, 0, 3)) : n) + "]";
		// After a bump map, the offsets it read move this stage's coordinates.
		if (bumped)
			coord = "vec4(" + coord + ".xy + bumpOffset, " + coord + ".zw)";
		s += "\t{\n";
		// A stage with no texture reads opaque white, so an untextured modulate keeps the colour.
		if (kind == uint32_t(GlTextureKind::Flat))
		{
			if ((word2 & StageProjected) != 0 && count >= 2)
				s += "\t\tvec4 texel" + n + " = texture(sampler" + n + ", " + coord + ".xy / " + coord + "[" + Number(count - 1) + "]);\n";
			else
				s += "\t\tvec4 texel" + n + " = texture(sampler" + n + ", " + coord + ".xy);\n";
		}
		else if (kind == uint32_t(GlTextureKind::Cube))
			s += "\t\tvec4 texel" + n + " = texture(sampler" + n + ", " + coord + ".xyz);\n";
		else
			s += "\t\tvec4 texel" + n + " = vec4(1.0);\n";
		if (bumped)
			s += "\t\ttexel" + n + ".rgb *= bumpLuminance;\n";

		const uint32_t colorOp = Field(word0, 0, 5);
		const uint32_t alphaOp = Field(word1, 0, 5);
		const std::string alphaArg1 = Argument(Field(word1, StageArg1Shift, 6), stage, true);
		const std::string alphaArg2 = Argument(Field(word1, StageArg2Shift, 6), stage, true);
		const std::string alphaArg0 = Argument(Field(word1, StageArg0Shift, 6), stage, true);
		std::string alpha;
		if (alphaOp == D3DTOP_DISABLE || alphaOp == 0)
			alpha = "current.a";
		else
			alpha = "(" + Operation(alphaOp, alphaArg1, alphaArg2, alphaArg0, stage) + ").a";
		const std::string target = (word0 & StageResultTemp) != 0 ? "temp" : "current";
		bumped = colorOp == D3DTOP_BUMPENVMAP || colorOp == D3DTOP_BUMPENVMAPLUMINANCE;
		if (bumped)
		{
			// The texel's signed u and v, turned by the stage's matrix, offset the next stage's
			// coordinates; the colour passes on. The luminance form also scales the next texel
			// by the third channel, an unsigned byte read here as signed.
			s += "\t\tvec4 matrix = ff.bumpMatrix[" + n + "];\n";
			s += "\t\tbumpOffset = mat2(matrix.xy, matrix.zw) * texel" + n + ".rg;\n";
			if (colorOp == D3DTOP_BUMPENVMAPLUMINANCE)
			{
				s += "\t\tfloat level = texel" + n + ".b * 127.0;\n";
				s += "\t\tlevel = (level < 0.0 ? level + 256.0 : level) / 255.0;\n";
				s += "\t\tbumpLuminance = clamp(level * ff.bumpLuminance[" + n + "].x + ff.bumpLuminance[" + n + "].y, 0.0, 1.0);\n";
			}
			else
				s += "\t\tbumpLuminance = 1.0;\n";
			s += "\t\t" + target + " = clamp(vec4(current.rgb, " + alpha + "), 0.0, 1.0);\n";
			s += "\t}\n";
			continue;
		}
		const std::string color = Operation(colorOp, Argument(Field(word0, StageArg1Shift, 6), stage, false),
			Argument(Field(word0, StageArg2Shift, 6), stage, false), Argument(Field(word0, StageArg0Shift, 6), stage, false), stage);
		if (colorOp == D3DTOP_DOTPRODUCT3)
			alpha = "(" + color + ").a"; // the dot product goes to every channel
		s += "\t\t" + target + " = clamp(vec4((" + color + ").rgb, " + alpha + "), 0.0, 1.0);\n";
		s += "\t}\n";
	}
	s += "\tvec4 color = current;\n";
	if ((pixel & PixelSpecular) != 0)
		s += "\tcolor.rgb = clamp(color.rgb + vColor1.rgb, 0.0, 1.0);\n";
	s += FragmentEnding(key);
	return s;
}

const char* FixedFunctionUniformBlock()
{
	return UniformBlock;
}

std::string ClipPixelShift()
{
	return std::string("\tgl_Position.xy += vec2(2.0 * ") + PixelShift + " / ff.viewport.z, -2.0 * " + PixelShift + " / ff.viewport.w) * gl_Position.w;\n";
}

std::string FixedFunctionVaryings(const GlFixedFunctionKey& key, bool out)
{
	const std::string interpolation = (key.words[1] & PixelFlat) != 0 ? "flat " : "";
	const std::string direction = out ? "out " : "in ";
	return interpolation + direction + "vec4 vColor0;\n" + interpolation + direction + "vec4 vColor1;\n" + direction +
		"vec4 vTexCoord[8];\n" + direction + "float vFog;\n";
}

std::string PixelProgramVaryings(bool out)
{
	// In the space the lights are given in: the surface's place and normal, the way to each
	// light lit per pixel with its strength there, the colours the lights multiply, the depth.
	const std::string d = out ? "out " : "in ";
	return d + "vec3 vPosition;\n" + d + "vec3 vNormal;\n" + d + "vec3 vLightVector[4];\n" + d + "vec4 vLightScale;\n" + d +
		"vec4 vMaterialDiffuse;\n" + d + "vec4 vMaterialAmbient;\n" + d + "float vDepth;\n";
}

std::string FragmentEnding(const GlFixedFunctionKey& key)
{
	const uint32_t pixel = key.words[1];
	std::string s;
	if ((pixel & PixelAlphaTest) != 0)
	{
		// Compared as the 8-bit value the reference is given in.
		const char* op = CompareOperator(Field(pixel, PixelAlphaFuncShift, 4));
		if (op == nullptr)
			s += "\tdiscard;\n";
		else
			s += std::string("\tif (!(floor(color.a * 255.0 + 0.5) ") + op + " ff.fogParameters.w)) discard;\n";
	}
	if ((pixel & PixelFog) != 0)
	{
		const uint32_t tableFog = Field(pixel, PixelFogTableShift, 2);
		if (tableFog != D3DFOG_NONE)
			s += "\tfloat fog = clamp(" + FogFactor(tableFog, "vFog") + ", 0.0, 1.0);\n";
		else
			s += "\tfloat fog = clamp(vFog, 0.0, 1.0);\n";
		s += "\tcolor.rgb = mix(ff.fogColor.rgb, color.rgb, fog);\n";
	}
	s += "\toutColor = color;\n}\n";
	return s;
}

void UnpackColor(uint32_t color, float out[4])
{
	out[0] = float((color >> 16) & 0xFF) / 255.0f;
	out[1] = float((color >> 8) & 0xFF) / 255.0f;
	out[2] = float(color & 0xFF) / 255.0f;
	out[3] = float(color >> 24) / 255.0f;
}
