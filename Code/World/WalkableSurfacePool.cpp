/*
 * Owns the surfaces through an array of unique_ptr and lends raw pointers to its lists. Init
 * empties the lists before it replaces the surfaces, so that no list keeps a pointer to a
 * destroyed one.
 */
#include "WalkableSurfacePool.h"

WalkableSurfacePool::WalkableSurfacePool() : m_free(ListGrowth, ListGrowth), m_inUse(ListGrowth, ListGrowth), m_spare(ListGrowth, ListGrowth)
{
}

void WalkableSurfacePool::Init()
{
	m_free.ReleaseAll();
	m_inUse.ReleaseAll();
	m_spare.ReleaseAll();
	for (uint32_t i = 0; i < SurfaceCount; ++i)
	{
		m_surfaces[i] = std::make_unique<WalkableSurface>(int32_t(i));
		m_free.PushBack(m_surfaces[i].get());
	}
}

WalkableSurface* WalkableSurfacePool::ReleaseById(int32_t id)
{
	for (L_PointerListNode* node = m_inUse.GetHead(); node != nullptr; node = node->next)
	{
		WalkableSurface* surface = L_TypedPointerList<WalkableSurface>::ValueOf(node);
		if (surface->GetId() == id)
		{
			// Returning right after the removal keeps the loop from following a removed node.
			m_inUse.RemoveNode(node);
			return surface;
		}
	}
	return nullptr;
}
