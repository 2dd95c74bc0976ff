// Where effects run for one view of the world: the instances created in it (their nodes are the
// handles callers keep), the instances running, and the particles queued for the next draw.
// The view updates it once a frame. Callers destroy their instances before the system goes.
#pragma once

#include "L_PointerList.h"
#include "L_Vector.h"

#include <cstdint>

class L_EffectInstance;

class L_EffectSystem
{
public:
	// The sphere around an instance's position that the frustum test keeps.
	static constexpr float CullingRadius = 5.0f;

	L_EffectSystem() = default;
	~L_EffectSystem() = default;
	L_EffectSystem(const L_EffectSystem&) = delete;
	L_EffectSystem& operator=(const L_EffectSystem&) = delete;

	// An instance of the pool bound to the definition node; null for a null node or an empty pool.
	L_PointerListNode* CreateInstance(L_PointerListNode* definitionNode, bool frustumTest);
	// The instance back to the pool; the definition reference stays with the caller.
	void DestroyInstance(L_PointerListNode* handle);

	void Update(uint32_t now);
	void AddRunning(L_EffectInstance* instance); // nothing once the list holds a pool's worth
	void RemoveRunning(L_PointerListNode* node);
	void QueueParticle(void* particle); // dropped for this frame once the queue is full

	// The queued particles, farthest first, packed into batches of one render state and drawn;
	// the draw list is empty afterwards, drawn or not.
	void Draw(uint32_t now);
	void SortDrawList(); // by camera distance, largest first

	const L_Vector& GetEye() const { return m_eye; }
	uint32_t GetInstanceCount() const { return m_instances.GetCount(); }
	uint32_t GetRunningCount() const { return m_running.GetCount(); }
	uint32_t GetQueuedCount() const { return m_drawList.GetCount(); }
	L_PointerList& GetRunningList() { return m_running; }
	L_PointerList& GetDrawList() { return m_drawList; }

private:
	void SizeLists();

	L_Vector m_eye;
	uint8_t m_listsSized = 0;
	L_PointerList m_instances;
	L_PointerList m_running;
	L_PointerList m_drawList;
};
