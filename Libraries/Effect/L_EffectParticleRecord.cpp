/*
 * Sets all 16 reaction targets to -1, since the array member has no initialiser.
 */
#include "L_EffectParticleRecord.h"

L_EffectParticleRecord::L_EffectParticleRecord()
{
	for (int32_t& target : reactionTargets)
		target = -1;
}
