// What emitter and sub-emitter records share: the emitter block (name, the kind of children it
// emits, emission mode, life, how many children it keeps) and the emission keys.
#pragma once

#include "EmissionKey.h"
#include "L_EffectKeyArray.h"
#include "L_FixedString.h"

#include <cstdint>

class L_EmitterRecordBase
{
public:
	static constexpr uint32_t BlockBytes = 96;
	enum ChildKind : uint32_t
	{
		ChildSubEmitters = 1,
		ChildSprites = 2,
		ChildProjectiles = 4,
		ChildLights = 5,
		ChildNone = 0xFFFFFFFF,
	};

	virtual ~L_EmitterRecordBase() = default;
	virtual bool IsTopLevel() const = 0;
	virtual void SetSpinDirection(uint32_t value) = 0;
	virtual uint32_t GetSpinDirection() const = 0;

	// The emitter block with its emission keys.
	template <typename Io>
	bool TransferEmitterBlock(Io& io);

	float emitterVersion = 1.0f;
	L_FixedString<31> name;
	uint32_t childKind = ChildNone;
	uint32_t emissionMode = 1;
	uint32_t life = 1000, lifeRange = 0; // ms
	uint32_t maximumChildren = 20;
	uint8_t spinComposition = 0;
	L_EffectKeyArray<EmissionKey> keys;
};

template <typename Io>
bool L_EmitterRecordBase::TransferEmitterBlock(Io& io)
{
	if (!io.Field("emitterVersion", emitterVersion))
		return false;
	if (emitterVersion < 1.0f)
		return io.Refuse("emitter block version");
	return io.Name("name", name) && io.Field("childKind", childKind) && io.Field("emissionMode", emissionMode) &&
		io.Field("life", life) && io.Field("lifeRange", lifeRange) &&
		io.Field("maximumChildren", maximumChildren) && io.Field("spinComposition", spinComposition) &&
		io.Pad(3) && keys.TransferCount(io, "keys") && keys.TransferKeys(io, "keys");
}
