// The mesh sprite tests' models and sprites: archives in memory whose model 1 is a unit cube
// (model 0 a spare, since 0 names no model), and a sprite of one mesh key started by hand at a
// chosen place, as an emitter would start it.
#pragma once

#include "EffectModelPool.h"
#include "EffectPools.h"
#include "L_EffectDefinition.h"
#include "L_EffectInstance.h"
#include "L_SpriteParticle.h"
#include "MemoryArchive.h"
#include "ModelSamples.h"

#include <gtest/gtest.h>

#include <string>

class CubeModelArchives
{
public:
	// The cube's one part shows as partVisible says; materialPath, when given, names the file of
	// its material (by name), which its part colours then modulate.
	void Build(uint8_t partVisible, const std::string& materialPath = "")
	{
		using namespace ModelWriters;
		ModelDefinitionDescription cube;
		PartDescription part;
		part.meshes = ModelSamples::IndexList({0}, {0});
		cube.parts = {part};
		cube.partVisibility = {partVisible};
		if (!materialPath.empty())
		{
			ResourceListDescription materials;
			materials.byIndex = false;
			materials.variantMap = {0};
			materials.entries = {{0, materialPath}};
			cube.materialLists = {materials};
			cube.defaultMaterialList = 0;
		}
		const Bytes definition = WriteModelDefinition(cube, L_ModelDefinition::NewestVersion);
		m_models.Add("spare.md", definition);
		m_models.Add("cube.md", definition);
		m_meshes.Add("cube.ms", WriteMesh(ModelSamples::ClosedCube(), 2.0f));
		archives[L_ModelSystem::ArchiveModels] = &m_models;
		archives[L_ModelSystem::ArchiveMeshes] = &m_meshes;
	}

	static constexpr int32_t CubeModel = 1;
	L_ArchiveStreamSource* archives[L_ModelSystem::ArchiveSlotCount] = {};

private:
	MemoryArchive m_models, m_meshes;
};

// A running instance of the definition and its first sprite record's sprite, placed at origin
// and updated once; the caller releases both.
struct StartedMeshSprite
{
	void Start(L_EffectDefinition& definition, const L_Vector& origin)
	{
		node.value = &definition;
		instance = AcquireEffectInstance(&node, false);
		ASSERT_NE(instance, nullptr);
		instance->Start(1000);
		sprite = AcquireSpriteParticle();
		ASSERT_NE(sprite, nullptr);
		sprite->Clear();
		sprite->Start(definition.GetSpriteRecord(0), 1000, instance, nullptr, true);
		sprite->motion.origin = origin; // where an emitter would have put it
		sprite->Update(1100);
	}
	void Release()
	{
		ReleaseParticle(sprite);
		ReleaseEffectInstance(instance);
	}

	L_PointerListNode node{nullptr, nullptr, nullptr};
	L_EffectInstance* instance = nullptr;
	L_SpriteParticle* sprite = nullptr;
};
