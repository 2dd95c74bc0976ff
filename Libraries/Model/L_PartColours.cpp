/*
 * Carries colours from a material into a part and back out, tinted. The stored base colours are
 * never changed by the modulators, so applying them again each frame does not build up tint.
 */
#include "L_PartColours.h"

#include "L_Material.h"

void L_PartColours::TakeMaterial(const L_Material& material)
{
	diffuse = material.diffuse;
	specular = material.specular;
	ambient = material.ambient;
	emissive = material.emissive;
	power = material.power;
	diffuseSource = material.diffuseSource;
	specularSource = material.specularSource;
	ambientSource = material.ambientSource;
	emissiveSource = material.emissiveSource;
}

// Overwrites only the colours, power and sources; whatever else out holds stays as the caller
// copied it.
void L_PartColours::ApplyTo(L_Material& out) const
{
	L_ColorFloat::Modulate(diffuse, modulators[0], out.diffuse);
	L_ColorFloat::Modulate(specular, modulators[1], out.specular);
	L_ColorFloat::Modulate(ambient, modulators[2], out.ambient);
	L_ColorFloat::Modulate(emissive, modulators[3], out.emissive);
	// Power is a plain number scaled by its own factor: power 20 with powerScale 0.5 gives 10.
	out.power = power * powerScale;
	out.diffuseSource = diffuseSource;
	out.specularSource = specularSource;
	out.ambientSource = ambientSource;
	out.emissiveSource = emissiveSource;
}

uint32_t L_PartColours::GetModulatedTextureFactor() const
{
	L_Color out;
	L_Color::ModulateMMX(out, textureFactor, modulators[TextureFactorModulator]);
	return out.value;
}

void L_PartColours::ResetModulators()
{
	for (L_Color& modulator : modulators)
		modulator = L_Color(0xFFFFFFFFu);
	powerScale = 1.0f;
}
