// The programs of the shader slots, in GLSL: the eleven vertex and eleven pixel programs that the
// slots' token streams name (L_ShaderPrograms), each written to its slot's row and constant
// contract. The device builds a vertex program with the fixed-function fragment side (or a
// pixel program) and a pixel program with the fixed-function vertex side (or a vertex program).
//
// Registers and samplers. A vertex program reads the float registers c0 to c255 that
// SetVertexShaderConstantF fills, by the contract's names: gTransformationMatrix (c0 to c3, a
// row a register, as the reflection's c16 to c19: the clip transform transposed),
// gWorldMatrix or gWorldRotationMatrix (c4 to c6, rows into the space the lights are given
// in), gCameraEye (c9), gLightsInfo (c10), gPSLightPosition1 to 4 (c11 to c14),
// gVSLightPosition1 to 4 (c15 to c18), gVSLightColor1 to 4 (c21 to c24), gLightVector (c15).
// A pixel program's sampler sN is texture stage N, read at the coordinates stage N is given.
//
// Lighting: as the fixed-function pipeline lights, with some lights taken per pixel.
// - Under the fixed-function vertex side, a pixel program that lights n lights per pixel takes
//   the first n enabled lights, in index order; the others stay per-vertex lights and light
//   the vertex colour as the fixed-function pipeline does. Each pixel light adds, per pixel,
//   the material's ambient times its ambient plus the material's diffuse times its diffuse
//   times the lambert term of the normal, scaled by the attenuation and spot factor the vertex
//   works out; the colour sources are the material's. So with a flat normal map and
//   directional lights a pixel program shows exactly the fixed-function look of its stages.
// - gPSLightColorN (the pixel programs' c11 to c14) is the diffuse colour of the N-th enabled
//   light: nothing in the engine fills pixel registers, and those lights are the ones the
//   fixed-function look is lit by. gFadeRadius (c9 of pixel program 11) is the fog's end when
//   fog is on; without fog nothing fades.
// - A vertex program lights in the space of its registers: the slots with world rows (1, 4 to
//   10) in the space those rows lead to, the others (3, 11) in the object's own. gLightsInfo is
//   the ambient light (red, green, blue); each vertex light is a point light of its colour, at
//   full strength at any distance, lighting the vertex colour; each pixel light's way is
//   gPSLightPositionN less the surface point (pixel program 11's the gLightVector towards the
//   light), its colour gPSLightColorN, and it lights the vertex colour per pixel.
// - Normal maps hold tangent-space normals (red along +u, green along +v, blue out of the
//   surface, each 0..255 for -1..1). The tangent frame comes from the screen-space change of
//   the surface point and of the map's coordinates, so no vertex needs a tangent.
// - Programs 7 to 10 darken by the cloud map (s2) where the mask (s3) is white: the lit colour
//   moves towards itself times the cloud texel by the mask texel, channel by channel.
//   Program 11 darkens by its cloud map (s1) fully at the eye and not at all from the fade
//   radius on. A sampler with no texture reads opaque white; a missing normal map is flat.
// - The reflection program (vertex slot 2) turns the view ray off the lake's vertex normal,
//   into the view's axes (c20 to c22 as rows), and reads the flat sky texture at c52's half
//   plus half that direction's x and -y (a sphere map); the bump stage then moves that point.
//
// Every program ends the way the fixed-function side does: alpha test and fog.
#pragma once

#include "GlFixedFunction.h"
#include "L_ShaderPrograms.h"

#include <string>

class GlShaderPrograms
{
public:
	// Whether a slot of the kind has a program here.
	static bool Has(L_ShaderPrograms::Kind kind, uint32_t slot);
	// How many lights the pixel program of a slot lights per pixel.
	static uint32_t PixelLights(uint32_t slot);
	// The whole vertex shader of a vertex slot, and the whole fragment shader of a pixel slot
	// for a key (which gives its samplers, lights, alpha test and fog); empty for no program.
	static std::string VertexSource(uint32_t slot);
	static std::string PixelSource(uint32_t slot, const GlFixedFunctionKey& key);

	// Tests replace a program's body to see a failed build reported; null restores it.
	static void ReplaceBodyForTests(L_ShaderPrograms::Kind kind, uint32_t slot, const char* body);
};
