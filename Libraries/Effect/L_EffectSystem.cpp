#include "L_EffectSystem.h"

#include "EffectPoolSizes.h"
#include "EffectPools.h"
#include "L_EffectDrawQueue.h"
#include "L_EffectInstance.h"
#include "L_EffectParticle.h"
#include "L_Rasterizer.h"

namespace
{
int CompareCameraDistance(const void* a, const void* b)
{
	const float first = static_cast<const L_EffectParticle*>(a)->cameraDistanceSquared;
	const float second = static_cast<const L_EffectParticle*>(b)->cameraDistanceSquared;
	// Without branches: the sort asks this thousands of times a frame about distances in no
	// order, and every guess a branch would make is as likely wrong as right.
	return int(first > second) - int(first < second);
}

float CameraDistanceOf(const void* particle)
{
	return static_cast<const L_EffectParticle*>(particle)->cameraDistanceSquared;
}
} // namespace

void L_EffectSystem::SizeLists()
{
	if (m_listsSized)
		return;
	// Lists as long as the pools behind them never grow while effects run.
	m_instances.Reset(EffectPoolSizes::instances, EffectPoolSizes::instances);
	m_running.Reset(EffectPoolSizes::instances, EffectPoolSizes::instances);
	m_drawList.Reset(EffectPoolSizes::drawnParticles, EffectPoolSizes::drawnParticles);
	m_drawList.SetCompareFunction(CompareCameraDistance);
	m_listsSized = 1;
}

L_PointerListNode* L_EffectSystem::CreateInstance(L_PointerListNode* definitionNode, bool frustumTest)
{
	SizeLists();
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
	SizeLists();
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

void L_EffectSystem::SortDrawList()
{
	SizeLists();
	// The order CompareCameraDistance gives, with each distance read once.
	m_drawList.SortByKey(false, CameraDistanceOf);
}

namespace
{
// One frame's packing: the locked buffers, how much of them is written, and the batch that
// takes the next particle.
class EffectDrawRun
{
public:
	explicit EffectDrawRun(L_EffectDrawQueue& queue) : m_queue(queue) {}

	// Both buffers locked with discard; on failure neither stays locked.
	bool Lock()
	{
		m_vertices = m_queue.LockVertices();
		m_indices = m_queue.LockIndices();
		m_vertexCount = m_indexCount = 0;
		if (m_vertices != nullptr && m_indices != nullptr)
			return true;
		Unlock();
		return false;
	}
	void Unlock()
	{
		m_queue.UnlockVertices();
		m_queue.UnlockIndices();
		m_vertices = nullptr;
		m_indices = nullptr;
	}
	// Draws what is queued and starts the buffers afresh; false when they cannot be locked again.
	bool FlushAndRelock()
	{
		Unlock();
		m_queue.Flush();
		return Lock();
	}

	// A batch of the description's state starting at the current index; false when none is free.
	bool StartBatch(const EffectBatch& description)
	{
		m_batch = m_queue.TakeFreeBatch();
		if (m_batch == nullptr)
			return false;
		m_queue.Enqueue(m_batch);
		m_batch->CopyState(description);
		m_batch->firstIndex = m_indexCount;
		m_batch->primitiveCount = 0;
		m_fresh = true;
		return true;
	}

	// Packs one particle; false once the frame can take no more.
	bool Add(L_EffectParticle& particle, uint32_t now)
	{
		if (particle.GetKind() == L_EffectParticle::KindLight)
			return true;
		particle.GetRenderSetup(now, m_description);
		uint32_t vertices = 0, indices = 0, primitives = 0;
		if (!m_description.mesh)
		{
			vertices = particle.GetVertexCount();
			indices = particle.GetIndexCount();
			primitives = particle.GetPrimitiveCount();
			// More than the empty buffers hold can never be written, and a particle of no
			// triangles (a trail piece of no sides) has nothing to draw: either is left out.
			if (vertices >= EffectPoolSizes::vertices || indices >= EffectPoolSizes::indices || primitives == 0)
				return true;
		}
		if (m_batch == nullptr)
		{
			if (m_queue.GetFreeCount() == 0 && !FlushAndRelock())
				return false;
			if (!StartBatch(m_description))
				return false;
		}
		if (m_vertexCount + vertices >= EffectPoolSizes::vertices || m_indexCount + indices >= EffectPoolSizes::indices)
		{
			if (!FlushAndRelock() || !StartBatch(m_description))
				return false;
		}
		if ((m_batch->mesh || !m_batch->SameState(m_description)) && !m_fresh)
		{
			if (!StartBatch(m_description))
				return false;
		}
		m_fresh = false;
		if (m_description.mesh)
			particle.GetTransform(*m_batch);
		else
			particle.WriteVertices(m_vertices + m_vertexCount, m_indices + m_indexCount, m_vertexCount);
		m_batch->primitiveCount += primitives;
		m_vertexCount += vertices;
		m_indexCount += indices;
		return true;
	}

private:
	L_EffectDrawQueue& m_queue;
	EffectVertex* m_vertices = nullptr;
	uint16_t* m_indices = nullptr;
	uint32_t m_vertexCount = 0, m_indexCount = 0;
	EffectBatch* m_batch = nullptr;
	bool m_fresh = false;
	EffectBatch m_description;
};
} // namespace

void L_EffectSystem::Draw(uint32_t now)
{
	if (m_drawList.IsEmpty())
		return;
	SortDrawList();
	const bool lighting = L_Rasterizer::EnableLighting(false);
	L_EffectDrawQueue& queue = EffectDrawQueue();
	EffectDrawRun run(queue);
	// A buffer that cannot be locked draws nothing this frame; the list is emptied all the same.
	if (run.Lock())
		for (L_PointerListNode* node = m_drawList.GetHead(); node != nullptr; node = node->next)
			if (!run.Add(*static_cast<L_EffectParticle*>(node->value), now))
				break;
	run.Unlock();
	m_drawList.ReleaseAll();
	queue.Flush();
	L_Rasterizer::EnableLighting(lighting);
}
