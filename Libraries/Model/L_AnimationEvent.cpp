/*
 * Tests the phase against the interval just played, split in two after a wrap: forward from 0.9 to
 * 0.1 catches 0.95 and 0.05.
 */
#include "L_AnimationEvent.h"

bool L_AnimationEvent::Test(float current, float previous, bool forward, bool wrapAllowed) const
{
	const float e = phase;
	if (forward)
	{
		if (current >= previous)
			return previous <= e && e <= current;
		return wrapAllowed && (e >= previous || e <= current);
	}
	if (current <= previous)
		return current <= e && e <= previous;
	return wrapAllowed && (e >= current || e <= previous);
}
