// An event of a model definition that an animation fires at a fixed phase (a footstep, a sound,
// a spawned effect). Its data, in the definition's event data block, begins with the handler
// slot of L_AnimationEventTable.
#pragma once

#include <cstdint>

struct L_AnimationEvent
{
	static constexpr uint64_t FileBytes = 4 + 4 + 4 + 4 + 4 + 1 + 1;
	static constexpr uint32_t MinimumDataSize = 4; // the slot index

	// Whether the event lies in the phases played from previous to current. Both ends count,
	// so an event on the boundary of two updates fires in both. Forward play that went from
	// previous down to current wrapped past 1, backward play that went up wrapped past 0; a
	// wrap fires only when allowed, and then covers both ends of the phase range.
	bool Test(float current, float previous, bool forward, bool wrapAllowed) const;

	int32_t identifier = -1;
	float phase = 0.0f;
	uint32_t dataSize = 0;
	uint32_t dataOffset = 0; // into the definition's event data block
	uint8_t flagA = 1; // the model instance consults both
	uint8_t flagB = 1;
};
