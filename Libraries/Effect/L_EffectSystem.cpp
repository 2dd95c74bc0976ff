#include "L_EffectSystem.h"

#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "L_EffectInstance.h"
#include "L_Rasterizer.h"

L_PointerListNode* L_EffectSystem::CreateInstance(L_PointerListNode* definitionNode, bool frustumTest)
{
	if (!m_listsSized)
	{
		// Lists as long as the pools behind them never grow while effects run.
		m_instances.Reset(EffectPoolSizes::instances, EffectPoolSizes::instances);
		m_running.Reset(EffectPoolSizes::instances, EffectPoolSizes::instances);
		m_drawList.Reset(EffectPoolSizes::drawnParticles, EffectPoolSizes::drawnParticles);
		m_listsSized = 1;
	}
	L_EffectInstance* instance = AcquireEffectInstance(definitionNode, frustumTest);
	if (instance == nullptr)
		return nullptr;
	instance->system = this;
	return m_instances.PushBack(instance);
}

void L_EffectSystem::DestroyInstance(L_PointerListNode* handle)
{
	if (handle == nullptr || handle->value == nullptr)
		return;
	L_EffectInstance* instance = static_cast<L_EffectInstance*>(handle->value);
	// The running node goes with the instance, so no later update walks into a pooled instance.
	RemoveRunning(instance->runningNode);
	instance->runningNode = nullptr;
	instance->system = nullptr;
	ReleaseEffectInstance(instance);
	m_instances.RemoveNode(handle);
}

void L_EffectSystem::AddRunning(L_EffectInstance* instance)
{
	if (instance == nullptr || m_running.GetCount() >= EffectPoolSizes::instances)
		return;
	instance->runningNode = m_running.PushBack(instance);
}

void L_EffectSystem::RemoveRunning(L_PointerListNode* node)
{
	if (node != nullptr)
		m_running.RemoveNode(node);
}

void L_EffectSystem::QueueParticle(void* particle)
{
	if (particle != nullptr && m_drawList.GetCount() < EffectPoolSizes::drawnParticles)
		m_drawList.PushBack(particle);
}

void L_EffectSystem::Update(uint32_t now)
{
	m_eye = L_Rasterizer::GetCameraEye();
	L_PointerListNode* node = m_running.GetHead();
	while (node != nullptr)
	{
		L_PointerListNode* next = node->next;
		L_EffectInstance& instance = *static_cast<L_EffectInstance*>(node->value);
		const bool visible = instance.frustumTest ? L_Rasterizer::IsSphereInFrustum(instance.position, CullingRadius) : instance.visible != 0;
		if (instance.IsFinished(now))
			instance.StopAt(instance.startTime + instance.life);
		if (visible)
		{
			instance.Update(now);
			instance.updated = 1;
		}
		else
		{
			instance.updated = 0;
			if (!instance.running)
				instance.finished = 1;
		}
		if (instance.finished)
		{
			m_running.RemoveNode(node);
			instance.runningNode = nullptr;
		}
		node = next;
	}
}
