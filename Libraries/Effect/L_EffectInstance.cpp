#include "L_EffectInstance.h"

#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectSystem.h"

L_EffectInstance::L_EffectInstance() : m_elements(MaximumElements, MaximumElements) {}

L_EffectInstance::~L_EffectInstance()
{
	Clear();
}

L_EffectDefinition* L_EffectInstance::GetDefinition() const
{
	return definitionNode != nullptr ? static_cast<L_EffectDefinition*>(definitionNode->value) : nullptr;
}

bool L_EffectInstance::Bind(L_PointerListNode* node, bool frustum)
{
	Clear();
	if (node == nullptr)
		return false;
	definitionNode = node;
	frustumTest = frustum ? 1 : 0;
	const L_EffectDefinition* definition = GetDefinition();
	definitionIndex = definition != nullptr ? definition->archiveIndex : -1;
	return true;
}

void L_EffectInstance::Clear()
{
	if (!finished)
		LeaveRunningList();
	finished = 1;
	Reset();
}

void L_EffectInstance::Reset()
{
	KillElements(startTime + life);
	definitionNode = nullptr;
	definitionIndex = -1;
	frustumTest = 0;
	finished = 1;
	running = 0;
	visible = 1;
	updated = 1;
	life = 0;
	timeScale = sizeScale = intervalScale = 1.0f;
	startTime = 0;
	tint = 0xFFFFFFFFu;
	position = L_Vector();
	rotation = L_Quaternion();
	blend = 1.0f;
	system = nullptr;
	runningNode = nullptr;
}

void L_EffectInstance::LeaveRunningList()
{
	if (system != nullptr)
		system->RemoveRunning(runningNode);
	runningNode = nullptr;
}

void L_EffectInstance::KillElements(uint32_t)
{
	// Emitters are not made yet, so a run holds no elements to kill or hand back.
	m_elements.ReleaseAll();
}

void L_EffectInstance::Start(uint32_t now)
{
	if (running)
		return;
	if (!finished)
	{
		LeaveRunningList();
		KillElements(now);
	}
	const L_EffectDefinition* definition = GetDefinition();
	if (definition == nullptr)
		return;
	finished = 0;
	running = 1;
	startTime = now;
	life = definition->duration + RandomEffectInt(definition->durationRange);
	if (system != nullptr)
		system->AddRunning(this);
	// Each emitter record makes one element once emitters exist; until then the run is empty,
	// as with an exhausted emitter pool.
}

// Stopping ends the run; once emitters exist, each element is stopped too and its particles die
// out on their own.
void L_EffectInstance::Stop()
{
	if (!running)
		return;
	running = 0;
}

void L_EffectInstance::StopAt(uint32_t)
{
	if (!running)
		return;
	running = 0;
}

bool L_EffectInstance::IsFinished(uint32_t now) const
{
	if (!running)
		return true;
	const L_EffectDefinition* definition = GetDefinition();
	if (definition == nullptr || definition->looping)
		return false;
	return now - startTime >= definition->duration;
}

void L_EffectInstance::RestartElements(uint32_t now)
{
	const L_EffectDefinition* definition = GetDefinition();
	if (definition == nullptr)
		return;
	// The period start moves on by whole durations while its period ends before now, counted at
	// once (a long gap would be many steps); a period of 0 would never catch up, so it starts now.
	const uint32_t duration = definition->duration;
	const uint32_t gap = now - startTime;
	if (duration == 0)
		startTime = now;
	else if (gap > duration)
		startTime += uint32_t(uint64_t((gap - 1) / duration) * duration);
}

void L_EffectInstance::Update(uint32_t now)
{
	const L_EffectDefinition* definition = GetDefinition();
	if (finished || definition == nullptr)
		return;
	const auto cycleEnded = [&]
	{ return running && definition->looping && now > startTime + life; };
	if (cycleEnded())
		RestartElements(now);
	if (running && !IsFinished(now))
	{
		if (cycleEnded())
			RestartElements(now);
	}
	else if (m_elements.IsEmpty())
		finished = 1;
}

void L_EffectInstance::SetBlend(float value)
{
	blend = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f
											   : value;
}

void L_EffectInstance::SetTimeScale(float value)
{
	if (value > 0.0f)
		timeScale = value;
}

void L_EffectInstance::SetSizeScale(float value)
{
	if (value > 0.0f)
		sizeScale = value;
}
