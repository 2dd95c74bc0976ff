// Reads arbitrary bytes as an effect definition, a UV animation, a texture animation or a decal
// (the first byte chooses). Each read must fail cleanly or give an object that plays (key
// look-ups, instance updates, a decal's window on a small terrain) and writes to bytes that read
// back and write the same.
#include "FxGen.h"
#include "L_Decal.h"
#include "L_EffectDefinition.h"
#include "L_File.h"
#include "L_PointerList.h"
#include "L_Rasterizer.h"
#include "L_Startup.h"
#include "L_Terrain.h"
#include "L_TextureAnimation.h"
#include "L_TextureAnimationInstance.h"
#include "L_UVAnimation.h"
#include "L_UVAnimationInstance.h"
#include "TerrainWriters.h"

#include <cstdlib>
#include <vector>

namespace
{
template <typename Record>
bool ReadBytes(Record& record, const uint8_t* data, size_t size)
{
	L_File file;
	file.OpenMemory(data, size, false);
	return record.Read(file);
}

template <typename Record, typename Write>
void CheckRoundTrip(Record& record, Write write)
{
	const std::vector<uint8_t> first = write(record);
	Record back;
	if (!ReadBytes(back, first.data(), first.size()) || write(back) != first)
		std::abort();
}

void PlayUV(const L_UVAnimation& definition)
{
	L_UVAnimationInstance instance;
	if (!instance.BindDefinition(&definition))
		std::abort();
	instance.SetStartTime(0);
	for (uint32_t now : {1u, 17u, 250u, 1000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
		instance.Update(now);
	instance.SetFrame(0xFFFFFFFFu);
}

template <typename Keys>
void Look(Keys& keys)
{
	const void* current = nullptr;
	const void* next = nullptr;
	for (float time : {-1.0f, 0.0f, 0.3f, 0.99f, 1.0f, 7.5f, 0.1f})
		keys.track.FindKeyPair(time, &current, &next);
}

// An 8 x 8 terrain of spacing 2 rising along x, its low columns under a lake, made when the
// first decal comes (its materials need a headless rasterizer).
const L_Terrain* g_decalGround = nullptr;

bool DecalLakeTest(float x, float y)
{
	return (g_decalGround->GetWaterFlagsAt(x, y) & TerrainWaterUnder) != 0;
}

float DecalDepth(float, float)
{
	return 3.0f;
}

L_Terrain& DecalGround()
{
	static L_Terrain* terrain = []
	{
		L_DisplaySettings settings;
		settings.displayMode = 1;
		static int window = 0;
		TerrainWriters::TerrainBuild build;
		build.columns = build.rows = 8;
		build.spacing = 2.0f;
		build.shape = TerrainWriters::TerrainShape::Tilted;
		build.lakeId = 1;
		build.waterLevel = 3.0f;
		TerrainWriters::TerrainField field;
		L_Terrain* made = new L_Terrain;
		if (!L_Rasterizer::Init(settings, &window) || !TerrainWriters::BuildTerrainField(build, field) ||
			!TerrainWriters::ApplyTerrainField(field, TerrainWriters::TerrainDescFor(field), *made))
			std::abort();
		g_decalGround = made;
		L_Decal::SetWaterCallbacks(DecalLakeTest, DecalDepth);
		return made;
	}();
	return *terrain;
}

std::vector<uint8_t> SaveDecal(L_Decal& decal)
{
	L_File file;
	const uint8_t* bytes = nullptr;
	uint64_t size = 0;
	if (!file.CreateMemory() || !decal.Save(file) || !file.GetMemoryBlock(bytes, size))
		std::abort();
	return std::vector<uint8_t>(bytes, bytes + size);
}

void CheckDecal(const uint8_t* data, size_t size)
{
	L_Decal decal;
	L_File file;
	file.OpenMemory(data, size, false);
	if (!decal.Load(file))
		return;
	const std::vector<uint8_t> first = SaveDecal(decal);
	L_Decal back;
	L_File again;
	again.OpenMemory(first.data(), first.size(), false);
	if (first.size() != L_Decal::FileBytes || !back.Load(again) || SaveDecal(back) != first)
		std::abort();
	// Whatever the loaded sizes, angle and position, a window the update computes lies on the
	// terrain.
	L_Terrain& ground = DecalGround();
	decal.terrain = &ground;
	decal.dirty = 1;
	for (uint32_t now : {0u, 17u, 250u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
		decal.Update(now);
	const int32_t columns = int32_t(ground.GetCellColumns());
	const int32_t rows = int32_t(ground.GetCellRows());
	if (decal.dirty == 0 && (decal.firstColumn < 0 || decal.firstRow < 0 || decal.columnCount < 0 || decal.rowCount < 0 || decal.firstColumn + decal.columnCount > columns || decal.firstRow + decal.rowCount > rows))
		std::abort();
}

void Play(L_EffectDefinition& definition)
{
	for (L_SpriteRecord& sprite : definition.sprites)
	{
		Look(sprite.keys);
		Look(sprite.motion.keys);
		for (const SpriteKey& key : sprite.keys.keys)
			PlayUV(key.uv);
	}
	for (L_ProjectileRecord& projectile : definition.projectiles)
		for (const ProjectileKey& key : projectile.keys.keys)
			PlayUV(key.uv);
	for (L_EmitterRecord& emitter : definition.emitters)
	{
		Look(emitter.keys);
		L_Vector position;
		L_Quaternion rotation;
		emitter.path.GetPosition(0.5f, position);
		emitter.path.GetRotation(0.5f, rotation);
	}
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const bool started = (EngineStartup(), true);
	(void)started;
	if (size == 0)
		return 0;
	const uint8_t choice = data[0] % 4;
	++data;
	--size;
	if (choice == 0)
	{
		L_EffectDefinition definition;
		if (ReadBytes(definition, data, size))
		{
			Play(definition);
			CheckRoundTrip(definition, fxgen::WriteEffectDefinition);
		}
	}
	else if (choice == 1)
	{
		L_UVAnimation animation;
		if (ReadBytes(animation, data, size))
		{
			PlayUV(animation);
			CheckRoundTrip(animation, fxgen::WriteUVAnimation);
		}
	}
	else if (choice == 3)
	{
		CheckDecal(data, size);
	}
	else
	{
		L_TextureAnimation animation;
		if (ReadBytes(animation, data, size))
		{
			L_PointerListNode node{nullptr, nullptr, &animation};
			L_TextureAnimationInstance instance;
			instance.Bind(&node);
			instance.SetStartTime(0);
			for (uint32_t now : {1u, 17u, 250u, 1000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
				instance.Update(now);
			CheckRoundTrip(animation, fxgen::WriteTextureAnimation);
		}
	}
	return 0;
}
