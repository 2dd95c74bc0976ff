#include "L_EffectDefinition.h"

#include "EffectModelPool.h"
#include "L_EffectFileReader.h"
#include "L_File.h"

bool L_EffectDefinition::Load(uint32_t index, L_ArchiveStreamSource* archive)
{
	return LoadEffectArchiveEntry(*this, index, archive);
}

bool L_EffectDefinition::Read(L_File& file)
{
	// Reading over records still held would drop their textures' uses.
	Reset();
	L_EffectFileReader reader(file);
	if (!Transfer(reader))
		return false;
	// Mesh keys take their models now, so nothing is set up while effects run. A key whose
	// model cannot be had (no such model, or every entry taken) shows nothing.
	for (L_SpriteRecord& sprite : sprites)
		for (SpriteKey& key : sprite.keys.keys)
			if (key.drawMode == SpriteKey::DrawMesh && key.modelIndex != 0)
				key.model = AcquireEffectModel(int32_t(key.modelIndex));
	return true;
}

void L_EffectDefinition::Reset()
{
	// The keys' UV animations took one use of their textures each while being read.
	// Mesh keys give their models back, or load and release cycles would use up the pool.
	for (L_SpriteRecord& sprite : sprites)
		for (SpriteKey& key : sprite.keys.keys)
		{
			key.uv.ReleaseTexture();
			ReleaseEffectModel(key.model);
			key.model = nullptr;
		}
	for (L_ProjectileRecord& projectile : projectiles)
		for (ProjectileKey& key : projectile.keys.keys)
			key.uv.ReleaseTexture();
	emitters.Free();
	subEmitters.Free();
	sprites.Free();
	trails.Free();
	projectiles.Free();
	lights.Free();
	archiveIndex = -1;
	version = 1.0f;
	duration = 1000;
	durationRange = 0;
	looping = 0;
}
