/*
 * Runs one effect: Bind selects the definition, Start adds emitters for its records, and Update
 * advances the elements and hands finished ones back to the pool. The running flag falls on Stop
 * or StopAt, while finished waits until Update finds no elements left, so particles can outlive
 * the run; Clear ends both at once. Looping definitions get fresh emitters from RestartElements
 * when a cycle ends. Binding resets system, so it has to be set after Bind and before Start for
 * the instance to join the running list.
 */
#include "L_EffectInstance.h"

#include "EffectPools.h"
#include "EffectRandom.h"
#include "L_EffectDefinition.h"
#include "L_EffectEmitter.h"
#include "L_EffectSystem.h"

L_EffectInstance::L_EffectInstance() : m_elements(MaximumElements, MaximumElements)
{
	TakeFirstNodeBlock(m_elements);
}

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
	// Leaving the list comes before Reset, which nulls the system and runningNode that the removal
	// needs.
	if (!finished)
		LeaveRunningList();
	finished = 1;
	Reset();
}

void L_EffectInstance::Reset()
{
	// Elements are killed first because their stop time is computed from startTime and life, both
	// zeroed below.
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

void L_EffectInstance::KillElements(uint32_t time)
{
	while (L_EffectElement* element = static_cast<L_EffectElement*>(m_elements.PopFront()))
	{
		element->Kill(time, false);
		ReleaseEmitterElement(element);
	}
}

// On false the element was not added, so returning it to its pool remains the caller's job.
bool L_EffectInstance::AddElement(L_EffectElement* element)
{
	if (element == nullptr || m_elements.GetCount() >= MaximumElements)
		return false;
	m_elements.PushBack(element);
	return true;
}

uint32_t L_EffectInstance::GetSubEmitterCount() const
{
	uint32_t count = 0;
	for (const L_PointerListNode* node = m_elements.GetHead(); node != nullptr; node = node->next)
		count += static_cast<const L_EffectElement*>(node->value)->IsTopLevel() ? 0 : 1;
	return count;
}

void L_EffectInstance::AddEmitter(L_EmitterRecord* record, uint32_t time, uint32_t now)
{
	if (m_elements.GetCount() >= MaximumElements)
		return;
	L_EffectEmitter* emitter = AcquireEmitter();
	if (emitter == nullptr)
		return;
	// The emitter is created and started at time, then caught up to now in one Update. A restart
	// passes a period start that may lie in the past, so emission due since then is not lost.
	emitter->Init(record, time, this);
	emitter->Start(time);
	m_elements.PushBack(emitter);
	if (now != time)
		emitter->Update(now);
}

void L_EffectInstance::Start(uint32_t now)
{
	if (running)
		return;
	if (!finished)
		LeaveRunningList();
	// Elements go back even when the instance counts as finished: a culled instance can end
	// with live elements, whose children would otherwise run on beside the new run.
	KillElements(now);
	L_EffectDefinition* definition = GetDefinition();
	if (definition == nullptr)
		return;
	finished = 0;
	running = 1;
	startTime = now;
	// The random part lengthens the wait before a loop restarts; IsFinished and the emitters' path
	// time use the plain duration instead. It is drawn once per Start and kept across restarts.
	life = definition->duration + RandomEffectInt(definition->durationRange);
	if (system != nullptr)
		system->AddRunning(this);
	for (L_EmitterRecord& record : definition->emitters)
		AddEmitter(&record, now, now);
}

// Stopping ends the run; the elements stop emitting and their particles die out on their own.
void L_EffectInstance::Stop()
{
	if (!running)
		return;
	running = 0;
	for (L_PointerListNode* node = m_elements.GetHead(); node != nullptr; node = node->next)
	{
		L_EffectElement* element = static_cast<L_EffectElement*>(node->value);
		// Each element stops at its own last update time, whereas StopAt gives all of them the
		// same time.
		element->Stop(element->GetLastUpdate());
	}
}

void L_EffectInstance::StopAt(uint32_t time)
{
	if (!running)
		return;
	running = 0;
	for (L_PointerListNode* node = m_elements.GetHead(); node != nullptr; node = node->next)
		static_cast<L_EffectElement*>(node->value)->Stop(time);
}

bool L_EffectInstance::ElementNeeded(const L_EmitterRecord* record) const
{
	// Other modes get a new emitter every cycle. A continuous one that is still active carries on
	// across the boundary, and a second for the same record would double its emission.
	if (record->emissionMode != L_EffectElement::EmitContinuous)
		return true;
	for (const L_PointerListNode* node = m_elements.GetHead(); node != nullptr; node = node->next)
	{
		const L_EffectElement* element = static_cast<const L_EffectElement*>(node->value);
		if (element->GetDefinition() == record && element->IsActive())
			return false;
	}
	return true;
}

bool L_EffectInstance::IsFinished(uint32_t now) const
{
	if (!running)
		return true;
	const L_EffectDefinition* definition = GetDefinition();
	if (definition == nullptr || definition->looping)
		return false;
	// Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped
	// since the start.
	return now - startTime >= definition->duration;
}

void L_EffectInstance::RestartElements(uint32_t now)
{
	L_EffectDefinition* definition = GetDefinition();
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
	for (L_EmitterRecord& record : definition->emitters)
		if (ElementNeeded(&record))
			AddEmitter(&record, startTime, now);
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
	L_PointerListNode* node = m_elements.GetHead();
	while (node != nullptr)
	{
		// Elements a child adds while it is updated join the tail; they were updated as made.
		L_PointerListNode* next = node->next;
		L_EffectElement* element = static_cast<L_EffectElement*>(node->value);
		element->Update(now);
		if (element->IsFinished())
		{
			// The node is unlinked before the element returns to the pool, so the list never holds
			// an element that another instance may acquire.
			m_elements.RemoveNode(node);
			element->Clear();
			ReleaseEmitterElement(element);
		}
		node = next;
	}
	// IsFinished is also true after a stop, so stopped and expired effects both reach the else
	// branch and finish only when the last element is gone.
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
	// Zero, negative and NaN values fail this test and leave the previous scale in place.
	if (value > 0.0f)
		timeScale = value;
}

void L_EffectInstance::SetSizeScale(float value)
{
	if (value > 0.0f)
		sizeScale = value;
}

L_Color L_EffectInstance::KeyColor(L_Color own, bool useTint) const
{
	if (!useTint)
		return own;
	L_Color tinted = tint;
	// The tint supplies the colour but the key keeps its own alpha, so fades still work: an alpha
	// of 51 is passed on as 0.2.
	tinted.SetAlpha(float(own.GetAlpha()) / 255.0f);
	return tinted;
}
