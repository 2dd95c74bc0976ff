// One effect as its "EFTD" file describes it: how long it lives, whether it loops, and the tree
// of records the runtime turns into emitters and particles (emitters, sub-emitters, sprites,
// trails, projectiles, lights). Nothing in a loaded definition changes while effects run.
// The definition owns its records, their keys and the textures its keys' UV animations bound.
#pragma once

#include "L_EffectArray.h"
#include "L_EmitterRecord.h"
#include "L_LightRecord.h"
#include "L_ProjectileRecord.h"
#include "L_SpriteRecord.h"
#include "L_SubEmitterRecord.h"
#include "L_TrailRecord.h"

#include <cstdint>

class L_ArchiveStreamSource;
class L_File;

class L_EffectDefinition
{
public:
	static constexpr uint32_t BlockBytes = 40;

	L_EffectDefinition() = default;
	~L_EffectDefinition() { Reset(); }
	L_EffectDefinition(const L_EffectDefinition&) = delete;
	L_EffectDefinition& operator=(const L_EffectDefinition&) = delete;

	// File form. Read resets the definition first; a failed read leaves what it read until
	// Reset. Load sets the archive index on success.
	bool Load(uint32_t archiveIndex, L_ArchiveStreamSource* archive);
	bool Read(L_File& file);
	template <typename Io>
	bool Transfer(Io& io);
	// Frees every record and releases the textures of the keys' UV animations; the defaults again.
	void Reset();

	// Records by kind and index; null beyond the count.
	L_EmitterRecord* GetEmitterRecord(uint32_t index) { return emitters.Get(index); }
	L_SubEmitterRecord* GetSubEmitterRecord(uint32_t index) { return subEmitters.Get(index); }
	L_SpriteRecord* GetSpriteRecord(uint32_t index) { return sprites.Get(index); }
	L_TrailRecord* GetTrailRecord(uint32_t index) { return trails.Get(index); }
	L_ProjectileRecord* GetProjectileRecord(uint32_t index) { return projectiles.Get(index); }
	L_LightRecord* GetLightRecord(uint32_t index) { return lights.Get(index); }

	int32_t archiveIndex = -1; // -1: not loaded from an archive (also a blank definition)
	float version = 1.0f; // as read, or to be written
	uint32_t duration = 1000, durationRange = 0; // ms
	uint8_t looping = 0;
	L_EffectArray<L_EmitterRecord> emitters;
	L_EffectArray<L_SubEmitterRecord> subEmitters;
	L_EffectArray<L_SpriteRecord> sprites;
	L_EffectArray<L_TrailRecord> trails;
	L_EffectArray<L_ProjectileRecord> projectiles;
	L_EffectArray<L_LightRecord> lights;
};

template <typename Io>
bool L_EffectDefinition::Transfer(Io& io)
{
	if (!io.Header("EFTD", version))
		return false;
	if (version < 1.0f)
		return io.Refuse("effect definition version");
	// The counts come in one order and the records in another.
	return io.Field("duration", duration) && io.Field("durationRange", durationRange) &&
		io.Field("looping", looping) && io.Pad(3) && emitters.TransferCount(io, "emitters") &&
		subEmitters.TransferCount(io, "subEmitters") && sprites.TransferCount(io, "sprites") &&
		trails.TransferCount(io, "trails") && projectiles.TransferCount(io, "projectiles") &&
		lights.TransferCount(io, "lights") && io.Pad(4) && sprites.TransferElements(io, "sprites") &&
		trails.TransferElements(io, "trails") && projectiles.TransferElements(io, "projectiles") &&
		lights.TransferElements(io, "lights") && emitters.TransferElements(io, "emitters") &&
		subEmitters.TransferElements(io, "subEmitters");
}
