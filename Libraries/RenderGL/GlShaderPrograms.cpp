#include "GlShaderPrograms.h"

#include <algorithm>

namespace
{
using L_ShaderPrograms::Kind;

constexpr uint32_t SlotCount = L_ShaderPrograms::SlotCount;

// What a vertex program reads: the sets of its slot's declaration, and whether it has the
// second colour.
struct VertexInputs
{
	uint32_t texCoordSets;
	bool specular;
};

VertexInputs InputsOf(uint32_t slot)
{
	if (slot == 2)
		return {4, true}; // D2
	if (slot <= 6)
		return {1, false}; // D1
	return {3, true}; // D3
}

// Vertex programs 3 to 10: their lights and whether world rows turn them into the lights' space.
struct LitVertexProgram
{
	uint32_t vertexLights;
	uint32_t pixelLights;
	bool worldRows;
};

const LitVertexProgram g_litVertexPrograms[] = {
	{4, 1, false}, // 3
	{3, 2, true}, // 4
	{2, 3, true}, // 5
	{1, 4, true}, // 6
	{0, 1, true}, // 7
	{3, 2, true}, // 8
	{2, 3, true}, // 9
	{1, 4, true}, // 10
};

// The lights each pixel program lights per pixel, by slot.
const uint32_t g_pixelLights[SlotCount] = {0, 0, 1, 1, 2, 3, 4, 1, 2, 3, 4, 1};

const char* g_replacedBodies[2][SlotCount] = {};

const char* const VertexHelpers = R"(
layout(std140, binding = 1) uniform VertexRegisters
{
	vec4 c[256];
};
// The register forms of a matrix times a vector: four or three rows, or three rows' x, y, z.
vec4 Rows4(int first, vec4 v)
{
	return vec4(dot(v, c[first]), dot(v, c[first + 1]), dot(v, c[first + 2]), dot(v, c[first + 3]));
}
vec3 Rows3(int first, vec4 v)
{
	return vec3(dot(v, c[first]), dot(v, c[first + 1]), dot(v, c[first + 2]));
}
vec3 Turn3(int first, vec3 v)
{
	return vec3(dot(v, c[first].xyz), dot(v, c[first + 1].xyz), dot(v, c[first + 2].xyz));
}
vec3 Unit(vec3 v)
{
	float l = length(v);
	return l > 0.0 ? v / l : vec3(0.0);
}
)";

// Vertex program 1: the test program. The pixel light's way, the ambient light on the vertex
// colour, and a white highlight of the pixel light as the camera sees it.
const char* const TestLightingBody = R"(
	const int gTransformationMatrix = 0, gWorldMatrix = 4, gCameraEye = 9, gLightsInfo = 10, gPSLightPosition1 = 11;
	vec4 position = vec4(inPosition.xyz, 1.0);
	gl_Position = Rows4(gTransformationMatrix, position);
	vec3 place = Rows3(gWorldMatrix, position);
	vec3 normal = Unit(Turn3(gWorldMatrix, inNormal));
	vec3 toLight = c[gPSLightPosition1].xyz - place;
	vColor0 = vec4(clamp(inDiffuse.rgb * c[gLightsInfo].rgb, 0.0, 1.0), inDiffuse.a);
	vec3 halfway = Unit(Unit(toLight) + Unit(c[gCameraEye].xyz - place));
	vColor1 = vec4(vec3(pow(max(dot(normal, halfway), 0.0), 16.0)), 1.0);
	vPosition = place;
	vNormal = normal;
	vLightVector[0] = toLight;
	vLightScale = vec4(1.0, 0.0, 0.0, 0.0);
	vMaterialDiffuse = inDiffuse;
	for (int i = 0; i < 8; ++i)
		vTexCoord[i] = vec4(inTexCoord0.xy, 0.0, 1.0);
)";

// Vertex program 2: the water's reflection. Position by c16 to c19; the view ray from the camera
// (c24, in the lake's coordinates) turned off the vertex normal, into the view's axes (c20 to
// c22), read as a sphere map of the flat sky texture around c52's half.
const char* const ReflectionBody = R"(
	vec4 position = vec4(inPosition.xyz, 1.0);
	gl_Position = Rows4(16, position);
	vec3 normal = Unit(inNormal);
	vec3 reflected = reflect(Unit(position.xyz - c[24].xyz), normal);
	vec3 seen = Turn3(20, reflected);
	vColor0 = inDiffuse;
	vColor1 = inSpecular;
	vTexCoord[0] = vec4(inTexCoord0.xy, 0.0, 1.0);
	vTexCoord[1] = vec4(inTexCoord1.xy, 0.0, 1.0);
	vTexCoord[2] = vec4(c[52].xy + vec2(seen.x, -seen.y) * c[52].xy, 0.0, 1.0);
	vTexCoord[3] = vec4(inTexCoord3.xy, 0.0, 1.0);
	vPosition = position.xyz;
	vNormal = normal;
	vMaterialDiffuse = inDiffuse;
)";

// Vertex programs 3 to 10, after their VertexLights, PixelLights and WorldRows: point lights of
// their colours on the vertex colour, and the ways to the pixel lights.
const char* const LitBody = R"(
	const int gTransformationMatrix = 0, gWorldRotationMatrix = 4, gLightsInfo = 10;
	const int gPSLightPosition1 = 11, gVSLightPosition1 = 15, gVSLightColor1 = 21;
	vec4 position = vec4(inPosition.xyz, 1.0);
	gl_Position = Rows4(gTransformationMatrix, position);
	vec3 place = WorldRows ? Rows3(gWorldRotationMatrix, position) : position.xyz;
	vec3 normal = Unit(WorldRows ? Turn3(gWorldRotationMatrix, inNormal) : inNormal);
	vec3 light = c[gLightsInfo].rgb;
	for (int k = 0; k < VertexLights; ++k)
		light += c[gVSLightColor1 + k].rgb * max(dot(normal, Unit(c[gVSLightPosition1 + k].xyz - place)), 0.0);
	vColor0 = vec4(clamp(inDiffuse.rgb * light, 0.0, 1.0), inDiffuse.a);
	for (int k = 0; k < PixelLights; ++k)
	{
		vLightVector[k] = c[gPSLightPosition1 + k].xyz - place;
		vLightScale[k] = 1.0;
	}
	vPosition = place;
	vNormal = normal;
	vMaterialDiffuse = inDiffuse;
)";

// Vertex program 11: the ambient light on the vertex colour and one light's way, as given.
const char* const DirectionBody = R"(
	const int gTransformationMatrix = 0, gLightsInfo = 10, gLightVector = 15;
	vec4 position = vec4(inPosition.xyz, 1.0);
	gl_Position = Rows4(gTransformationMatrix, position);
	vColor0 = vec4(clamp(inDiffuse.rgb * c[gLightsInfo].rgb, 0.0, 1.0), inDiffuse.a);
	vLightVector[0] = c[gLightVector].xyz;
	vLightScale = vec4(1.0, 0.0, 0.0, 0.0);
	vPosition = position.xyz;
	vNormal = Unit(inNormal);
	vMaterialDiffuse = inDiffuse;
)";

const char* const PixelHelpers = R"(
vec3 Unit(vec3 v)
{
	float l = length(v);
	return l > 0.0 ? v / l : vec3(0.0);
}
// The surface normal, tilted by a normal map's texel read at uv: the tangent frame solved from
// how the surface point and uv change across the screen.
vec3 SurfaceNormal(vec4 texel, bool mapped, vec2 uv)
{
	vec3 normal = Unit(vNormal);
	if (!mapped)
		return normal;
	vec3 tilt = texel.rgb * 2.0 - 1.0;
	vec3 dp1 = dFdx(vPosition), dp2 = dFdy(vPosition);
	vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
	vec3 across = cross(dp2, normal), down = cross(normal, dp1);
	float determinant = dot(across, dp1);
	if (determinant == 0.0)
		return normal;
	float side = determinant > 0.0 ? 1.0 : -1.0;
	vec3 tangent = Unit((across * duv1.x + down * duv2.x) * side);
	vec3 bitangent = Unit((across * duv1.y + down * duv2.y) * side);
	return Unit(tangent * tilt.x + bitangent * tilt.y + normal * tilt.z);
}
// The lit colour: what the vertex side lit, plus each pixel light on this normal. Light k's
// colour is gPSLightColor(k + 1), the k-th enabled light's diffuse.
vec3 PixelLighting(vec3 normal)
{
	vec3 lit = vColor0.rgb;
	for (int k = 0; k < PixelLights; ++k)
	{
		float lambert = max(dot(normal, Unit(vLightVector[k])), 0.0);
		lit += (vMaterialAmbient.rgb * ff.lights[k].ambient.rgb + vMaterialDiffuse.rgb * ff.lights[k].diffuse.rgb * lambert) * vLightScale[k];
	}
	return clamp(lit, 0.0, 1.0);
}
)";

// Pixel program 1: texture 0 in grey.
const char* const GrayScaleBody = R"(
	vec4 texel = Sample0(vTexCoord[0]);
	return vec4(vec3(dot(texel.rgb, vec3(0.30, 0.59, 0.11))), texel.a);
)";

// Pixel program 2: texture 0 lit per pixel on the normal map of stage 1.
const char* const PerPixelLightingBody = R"(
	vec4 texel = Sample0(vTexCoord[0]);
	vec3 normal = SurfaceNormal(Sample1(vTexCoord[1]), Has1, vTexCoord[1].xy);
	return vec4(PixelLighting(normal) * texel.rgb, texel.a * vColor0.a);
)";

// Pixel programs 3 to 6: the diffuse texture of stage 1 lit on the normal map of stage 0.
const char* const NormalMappedBody = R"(
	vec3 normal = SurfaceNormal(Sample0(vTexCoord[0]), Has0, vTexCoord[0].xy);
	vec4 texel = Sample1(vTexCoord[1]);
	return vec4(PixelLighting(normal) * texel.rgb, texel.a * vColor0.a);
)";

// Pixel programs 7 to 10: as 3 to 6, then darkened by the cloud map where the mask says.
const char* const CloudMappedBody = R"(
	vec3 normal = SurfaceNormal(Sample0(vTexCoord[0]), Has0, vTexCoord[0].xy);
	vec4 texel = Sample1(vTexCoord[1]);
	vec3 lit = PixelLighting(normal) * texel.rgb;
	lit = mix(lit, lit * Sample2(vTexCoord[2]).rgb, Sample3(vTexCoord[3]).rgb);
	return vec4(lit, texel.a * vColor0.a);
)";

// Pixel program 11: the diffuse texture lit per pixel, darkened by the cloud map less and less
// towards the fade radius.
const char* const FadingCloudBody = R"(
	vec4 texel = Sample0(vTexCoord[0]);
	vec3 lit = PixelLighting(Unit(vNormal)) * texel.rgb;
	float radius = gFadeRadius();
	float fade = radius > 0.0 ? clamp(vDepth / radius, 0.0, 1.0) : 0.0;
	lit *= mix(Sample1(vTexCoord[1]).rgb, vec3(1.0), fade);
	return vec4(lit, texel.a * vColor0.a);
)";

std::string Number(uint32_t value)
{
	return std::to_string(value);
}

const char* VertexBody(uint32_t slot)
{
	if (const char* replaced = g_replacedBodies[0][slot])
		return replaced;
	if (slot == 1)
		return TestLightingBody;
	if (slot == 2)
		return ReflectionBody;
	if (slot == 11)
		return DirectionBody;
	return LitBody;
}

const char* PixelBody(uint32_t slot)
{
	if (const char* replaced = g_replacedBodies[1][slot])
		return replaced;
	if (slot == 1)
		return GrayScaleBody;
	if (slot == 2)
		return PerPixelLightingBody;
	if (slot <= 6)
		return NormalMappedBody;
	if (slot <= 10)
		return CloudMappedBody;
	return FadingCloudBody;
}
} // namespace

bool GlShaderPrograms::Has(L_ShaderPrograms::Kind, uint32_t slot)
{
	return slot != 0 && slot < SlotCount;
}

uint32_t GlShaderPrograms::PixelLights(uint32_t slot)
{
	return slot < SlotCount ? g_pixelLights[slot] : 0;
}

std::string GlShaderPrograms::VertexSource(uint32_t slot)
{
	if (!Has(Kind::Vertex, slot))
		return std::string();
	const VertexInputs inputs = InputsOf(slot);
	std::string s = "#version 450 core\n";
	s += FixedFunctionUniformBlock();
	s += VertexHelpers;
	s += "layout(location = " + Number(GlAttributePosition) + ") in vec4 inPosition;\n";
	s += "layout(location = " + Number(GlAttributeNormal) + ") in vec3 inNormal;\n";
	s += "layout(location = " + Number(GlAttributeDiffuse) + ") in vec4 inDiffuse;\n";
	if (inputs.specular)
		s += "layout(location = " + Number(GlAttributeSpecular) + ") in vec4 inSpecular;\n";
	for (uint32_t set = 0; set < inputs.texCoordSets; ++set)
		s += "layout(location = " + Number(GlAttributeTexCoord0 + set) + ") in vec4 inTexCoord" + Number(set) + ";\n";
	s += FixedFunctionVaryings(GlFixedFunctionKey(), true);
	s += PixelProgramVaryings(true);
	if (slot >= 3 && slot <= 10)
	{
		const LitVertexProgram& lit = g_litVertexPrograms[slot - 3];
		s += "const int VertexLights = " + Number(lit.vertexLights) + ";\n";
		s += "const int PixelLights = " + Number(lit.pixelLights) + ";\n";
		s += std::string("const bool WorldRows = ") + (lit.worldRows ? "true" : "false") + ";\n";
	}
	s += "void Program()\n{\n";
	s += VertexBody(slot);
	s += "}\nvoid main()\n{\n";
	// What a program leaves unwritten reads as the fixed-function pipeline leaves it.
	s += "\tvColor0 = vec4(1.0);\n\tvColor1 = vec4(0.0, 0.0, 0.0, 1.0);\n";
	s += "\tfor (int i = 0; i < 8; ++i)\n\t\tvTexCoord[i] = vec4(0.0, 0.0, 0.0, 1.0);\n";
	s += "\tvPosition = vec3(0.0);\n\tvNormal = vec3(0.0, 0.0, 1.0);\n";
	s += "\tfor (int i = 0; i < 4; ++i)\n\t\tvLightVector[i] = vec3(0.0);\n";
	s += "\tvLightScale = vec4(0.0);\n\tvMaterialDiffuse = vec4(0.0);\n\tvMaterialAmbient = vec4(0.0);\n";
	if (slot != 1 && slot != 2)
	{
		// Each stage reads the set of its number, or the last set the vertices have.
		for (uint32_t stage = 0; stage < 8; ++stage)
			s += "\tvTexCoord[" + Number(stage) + "] = vec4(inTexCoord" + Number(std::min(stage, inputs.texCoordSets - 1)) +
				".xy, 0.0, 1.0);\n";
		if (inputs.specular)
			s += "\tvColor1 = inSpecular;\n";
	}
	s += "\tProgram();\n";
	// The depth goes on for the fog and the fade, worked out per pixel.
	s += "\tvFog = gl_Position.w;\n\tvDepth = gl_Position.w;\n";
	s += ClipPixelShift();
	s += "}\n";
	return s;
}

std::string GlShaderPrograms::PixelSource(uint32_t slot, const GlFixedFunctionKey& key)
{
	if (!Has(Kind::Pixel, slot))
		return std::string();
	std::string s = "#version 450 core\n";
	s += FixedFunctionUniformBlock();
	s += FixedFunctionVaryings(key, false);
	s += PixelProgramVaryings(false);
	s += "layout(location = 0) out vec4 outColor;\n";
	// Samplers s0 to s3 are stages 0 to 3; one without a flat texture reads opaque white.
	for (uint32_t unit = 0; unit < 4; ++unit)
	{
		const std::string n = Number(unit);
		if (StageTextureOf(key, unit) == GlTextureKind::Flat)
		{
			s += "layout(binding = " + n + ") uniform sampler2D s" + n + ";\n";
			s += "vec4 Sample" + n + "(vec4 t)\n{\n\treturn texture(s" + n + ", t.xy);\n}\n";
			s += "const bool Has" + n + " = true;\n";
		}
		else
		{
			s += "vec4 Sample" + n + "(vec4 t)\n{\n\treturn vec4(1.0);\n}\n";
			s += "const bool Has" + n + " = false;\n";
		}
	}
	s += "const int PixelLights = " + Number(PixelLightCountOf(key)) + ";\n";
	s += std::string("float gFadeRadius()\n{\n\treturn ") + (HasFogOf(key) ? "ff.fogParameters.y" : "0.0") + ";\n}\n";
	s += PixelHelpers;
	s += "vec4 Program()\n{\n";
	s += PixelBody(slot);
	s += "}\nvoid main()\n{\n\tvec4 color = Program();\n";
	s += FragmentEnding(key);
	return s;
}

void GlShaderPrograms::ReplaceBodyForTests(L_ShaderPrograms::Kind kind, uint32_t slot, const char* body)
{
	if (slot < SlotCount)
		g_replacedBodies[kind == Kind::Vertex ? 0 : 1][slot] = body;
}
