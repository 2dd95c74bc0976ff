// The document's small pool of walkable surfaces: twenty surfaces with ids 0 to 19 made when
// the document opens its archives, kept in free, in-use and spare lists. Surfaces built for
// placed objects carry no pool id and never enter it, so releasing one of those by id finds
// nothing.
#pragma once

#include "L_PointerList.h"
#include "WalkableSurface.h"

#include <cstdint>
#include <memory>

class WalkableSurfacePool
{
public:
	static constexpr uint32_t SurfaceCount = 20;
	static constexpr uint32_t ListGrowth = 20;

	WalkableSurfacePool();
	~WalkableSurfacePool() = default;
	WalkableSurfacePool(const WalkableSurfacePool&) = delete;
	WalkableSurfacePool& operator=(const WalkableSurfacePool&) = delete;

	// Makes the twenty surfaces again and puts them into the free list.
	void Init();
	// The in-use surface with the id, unlinked from the in-use list; null when none. The pool
	// keeps owning it.
	WalkableSurface* ReleaseById(int32_t id);

	const L_PointerList& GetFreeList() const { return m_free; }
	const L_PointerList& GetInUseList() const { return m_inUse; }
	const L_PointerList& GetSpareList() const { return m_spare; }

private:
	L_TypedPointerList<WalkableSurface> m_free;
	L_TypedPointerList<WalkableSurface> m_inUse;
	L_TypedPointerList<WalkableSurface> m_spare;
	std::unique_ptr<WalkableSurface> m_surfaces[SurfaceCount];
};
