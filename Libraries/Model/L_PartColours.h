// The colours one mesh part of a model instance draws with: its material colours (taken from
// the instance's material), a texture factor, and five modulators the animation's part keys
// drive. The part's draw material is the instance material with each colour modulated.
#pragma once

#include "L_Color.h"
#include "L_ColorFloat.h"

#include <cstdint>

class L_Material;

class L_PartColours
{
public:
	static constexpr uint32_t ModulatorCount = 5;
	// Modulators 0 to 3 tint diffuse, specular, ambient and emissive; 4 tints the texture factor.
	static constexpr uint32_t TextureFactorModulator = 4;

	// The material's colours, power and colour sources become the part's.
	void TakeMaterial(const L_Material& material);
	// out (a copy of the instance material) takes the part's modulated colours and sources.
	void ApplyTo(L_Material& out) const;
	uint32_t GetModulatedTextureFactor() const;
	// Every modulator opaque white, power scale 1.
	void ResetModulators();

	L_ColorFloat diffuse{1.0f, 1.0f, 1.0f, 1.0f};
	L_ColorFloat specular{0.0f, 0.0f, 0.0f, 0.0f};
	L_ColorFloat ambient{0.0f, 0.0f, 0.0f, 0.0f};
	L_ColorFloat emissive{0.0f, 0.0f, 0.0f, 0.0f};
	L_Color textureFactor{0xFFFFFFFFu};
	float power = 0.0f;
	uint32_t diffuseSource = 0, specularSource = 0, ambientSource = 0, emissiveSource = 0;
	L_Color modulators[ModulatorCount] = {L_Color{0xFFFFFFFFu}, L_Color{0xFFFFFFFFu}, L_Color{0xFFFFFFFFu},
		L_Color{0xFFFFFFFFu}, L_Color{0xFFFFFFFFu}};
	float powerScale = 1.0f;
};
