// Reads arbitrary bytes as an effect definition, a UV animation, a texture animation or a decal
// (the first byte chooses). Each read must fail cleanly or give an object that plays (key
// look-ups, instance updates, a decal's window on a small terrain) and writes to bytes that read
// back and write the same.
#include "FuzzDecalForm.h"
#include "FxGen.h"
#include "L_EffectDefinition.h"
#include "L_File.h"
#include "L_PointerList.h"
#include "L_Startup.h"
#include "L_TextureAnimation.h"
#include "L_TextureAnimationInstance.h"
#include "L_UVAnimation.h"
#include "L_UVAnimationInstance.h"

#include <cstdlib>
#include <vector>

namespace
{
// Reads a record straight from the caller's bytes; false means the record refused them, which is a
// normal outcome for arbitrary input.
template <typename Record>
bool ReadBytes(Record& record, const uint8_t* data, size_t size)
{
	L_File file;
	file.OpenMemory(data, size, false);
	return record.Read(file);
}

// Compares two writes rather than the write and the input, since different inputs may read as the
// same record. The second record starts fresh, so anything the writer leaves out shows up as a
// difference. An abort is how a failed check reaches the fuzzer.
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
	// The times climb to just below 2^32 and then drop to 5, as a tick count does when it wraps,
	// so one step is tiny, others are huge and the last crosses the wrap.
	for (uint32_t now : {1u, 17u, 250u, 1000u, 0x7FFFFFFFu, 0xFFFFFFF0u, 5u})
		instance.Update(now);
	// The largest frame number there is, to try an index far beyond the sheet.
	instance.SetFrame(0xFFFFFFFFu);
}

// Both key pointers carry over from one look-up to the next. The times lie before, inside and
// after the 0 to 1 range, and the last one steps back from 7.5 to 0.1, so a look-up must also cope
// with pointers left by a later time.
template <typename Keys>
void Look(Keys& keys)
{
	const void* current = nullptr;
	const void* next = nullptr;
	for (float time : {-1.0f, 0.0f, 0.3f, 0.99f, 1.0f, 7.5f, 0.1f})
		keys.track.FindKeyPair(time, &current, &next);
}

// Uses the parts of a definition that depend on its data: key tracks, the UV animation inside each
// sprite and projectile key, and emitter paths. Empty lists simply skip their loops.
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
	// A static initialiser, so the engine starts on the first input and stays up for the rest of
	// the process.
	static const bool started = (EngineStartup(), true);
	(void)started;
	if (size == 0)
		return 0;
	// The first byte picks the form and is then dropped: 7 % 4 = 3 reads the remaining bytes as a
	// decal, while a remainder of 2 falls to the last branch, the texture animation.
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
		FuzzDecalForm(data, size);
	}
	else
	{
		L_TextureAnimation animation;
		if (ReadBytes(animation, data, size))
		{
			// An instance binds to a list node, not to the animation itself, so a node outside any
			// list carries it here. It is declared before the instance and so outlives it.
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
