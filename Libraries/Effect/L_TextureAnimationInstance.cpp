/*
 * Plays a shared texture animation by moving a private clock over its frames. Bind picks the
 * definition and sets the clock for its play mode, SetStartTime fixes the moment from which time
 * counts, and Update then feeds the elapsed time to the clock. Until SetStartTime is called,
 * Update does nothing and GetTexture returns the starting frame.
 */
#include "L_TextureAnimationInstance.h"

#include "L_PointerList.h"
#include "L_TextureAnimation.h"

void L_TextureAnimationInstance::Init()
{
	m_node = nullptr;
	m_started = false;
	m_lastUpdate = 0xFFFFFFFFu;
	m_clock = L_AnimationClock();
}

bool L_TextureAnimationInstance::Bind(const L_PointerListNode* node)
{
	Init();
	if (node == nullptr || node->value == nullptr)
		return false;
	m_node = node;
	const L_TextureAnimation& definition = *GetDefinition();
	m_clock.frameTime = definition.frameTime;
	m_clock.frame = 0;
	m_clock.time = 0;
	m_clock.reverse = false;
	if (definition.playMode == 3)
	{
		// Starting on frame 0 would end the animation at its first update.
		const uint32_t count = definition.GetFrameCount();
		// With four frames, play starts on frame 3; an empty definition stays on 0 instead of
		// wrapping below it.
		m_clock.frame = count != 0 ? count - 1 : 0;
		m_clock.time = L_AnimationClock::Span(count, m_clock.frameTime);
		m_clock.reverse = true;
	}
	else if (definition.playMode == 4)
	{
		m_clock.time = m_clock.frameTime;
		m_clock.reverse = true;
	}
	return true;
}

void L_TextureAnimationInstance::SetStartTime(uint32_t time)
{
	if (m_started)
		return;
	m_lastUpdate = time;
	m_started = true;
}

void L_TextureAnimationInstance::Update(uint32_t now)
{
	const L_TextureAnimation* definition = GetDefinition();
	if (!m_started || definition == nullptr || now == m_lastUpdate)
		return;
	// Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32.
	const uint32_t elapsed = now - m_lastUpdate;
	m_lastUpdate = now;
	m_clock.Step(elapsed, definition->GetFrameCount(), definition->playMode);
}

const L_TextureAnimation* L_TextureAnimationInstance::GetDefinition() const
{
	return m_node != nullptr ? static_cast<const L_TextureAnimation*>(m_node->value) : nullptr;
}

HLTEXTURE L_TextureAnimationInstance::GetTexture() const
{
	const L_TextureAnimation* definition = GetDefinition();
	return definition != nullptr ? definition->GetFrameTexture(m_clock.frame) : nullptr;
}
