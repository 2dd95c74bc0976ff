// A running texture animation: its clock and current frame over a definition held by a node of
// the texture animation cache (the node's value is the L_TextureAnimation).
#pragma once

#include "L_AnimationClock.h"
#include "L_ResourcePool.h"

#include <cstdint>

class L_TextureAnimation;
struct L_PointerListNode;

class L_TextureAnimationInstance
{
public:
	L_TextureAnimationInstance() { Init(); }

	void Init();
	// Clears the instance, then starts it on its first frame (once backward: on its last, so
	// that it has frames to play down to 0; loop backward one frame time above 0). False
	// without a definition. The animation runs from SetStartTime on.
	bool Bind(const L_PointerListNode* node);
	void SetStartTime(uint32_t time); // only the first call counts
	void Update(uint32_t now);

	const L_TextureAnimation* GetDefinition() const;
	HLTEXTURE GetTexture() const; // the current frame's; none without a definition
	uint32_t GetFrame() const { return m_clock.frame; }

private:
	const L_PointerListNode* m_node;
	bool m_started;
	uint32_t m_lastUpdate;
	L_AnimationClock m_clock;
};
