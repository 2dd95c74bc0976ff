/*
 * Lends out shapes from one preallocated array per kind, so taking and returning one moves an
 * index between free and used instead of creating an object. CreateCopy and Release find the pool
 * by the shape's kind; ShapePool keeps the free stack and the flags, and TypedShapePool does what
 * needs the concrete class. A lent pointer stays valid until Free, or the next Init, destroys the
 * arrays.
 */
#include "L_RigidBodyShapePools.h"

#include "L_RigidBodyBox.h"
#include "L_RigidBodyCapsule.h"
#include "L_RigidBodyPlane.h"
#include "L_RigidBodySphere.h"

#include <memory>
#include <vector>

namespace
{
// One kind's shapes: a fixed array, the free ones as a stack of indices, a used flag each.
class ShapePool
{
public:
	virtual ~ShapePool() = default;
	virtual L_RigidBodyShape& At(uint32_t i) = 0;
	virtual void Assign(uint32_t i, const L_RigidBodyShape& definition) = 0;
	virtual bool Holds(const L_RigidBodyShape* shape, uint32_t& index) = 0;

	L_RigidBodyShape* Take(const L_RigidBodyShape& definition)
	{
		if (m_free.empty())
			return nullptr;
		// The shape given back last is handed out first.
		const uint32_t i = m_free.back();
		m_free.pop_back();
		m_used[i] = true;
		Assign(i, definition);
		return &At(i);
	}

	void Give(L_RigidBodyShape* shape)
	{
		uint32_t i = 0;
		// Without the flag test, a second return would stack the index twice and lend one shape to
		// two owners.
		if (!Holds(shape, i) || !m_used[i])
			return;
		m_used[i] = false;
		shape->SetScale(1.0f);
		m_free.push_back(i);
	}

	uint32_t UsedCount() const { return uint32_t(m_used.size() - m_free.size()); }

protected:
	void Prepare(uint32_t count)
	{
		m_used.assign(count, false);
		m_free.clear();
		// Stacked from the highest index down, so index 0 is taken first: a count of 3 pushes 2,
		// 1, 0. Testing before the decrement ends the loop at zero although i is unsigned.
		for (uint32_t i = count; i-- > 0;)
			m_free.push_back(i);
	}

private:
	std::vector<uint32_t> m_free;
	std::vector<bool> m_used;
};

template <typename Shape>
class TypedShapePool : public ShapePool
{
public:
	explicit TypedShapePool(uint32_t count) : m_shapes(new Shape[count]), m_count(count) { Prepare(count); }

	L_RigidBodyShape& At(uint32_t i) override { return m_shapes[i]; }
	// The definition is of this pool's kind: the kind field can only be the class's own.
	void Assign(uint32_t i, const L_RigidBodyShape& definition) override { m_shapes[i] = static_cast<const Shape&>(definition); }
	// Searches by address, as the shape may lie outside this array; index is written only on a
	// match.
	bool Holds(const L_RigidBodyShape* shape, uint32_t& index) override
	{
		for (uint32_t i = 0; i < m_count; ++i)
			if (&m_shapes[i] == shape)
			{
				index = i;
				return true;
			}
		return false;
	}

private:
	std::unique_ptr<Shape[]> m_shapes;
	uint32_t m_count;
};

// Indexed by the Kind values 0 to 4, so a new kind needs a larger array and a wider test in
// PoolOf.
std::unique_ptr<ShapePool> g_pools[5];

ShapePool* PoolOf(int32_t kind)
{
	return kind >= 0 && kind < 5 ? g_pools[kind].get() : nullptr;
}
}

void L_RigidBodyShapePools::Init()
{
	Free();
	g_pools[L_RigidBodyShape::KindSphere].reset(new TypedShapePool<L_RigidBodySphere>(SphereCount));
	g_pools[L_RigidBodyShape::KindBox].reset(new TypedShapePool<L_RigidBodyBox>(BoxCount));
	g_pools[L_RigidBodyShape::KindPlane].reset(new TypedShapePool<L_RigidBodyPlane>(PlaneCount));
	g_pools[L_RigidBodyShape::KindCylinder].reset(new TypedShapePool<L_RigidBodyCylinder>(CylinderCount));
	g_pools[L_RigidBodyShape::KindCapsule].reset(new TypedShapePool<L_RigidBodyCapsule>(CapsuleCount));
}

void L_RigidBodyShapePools::Free()
{
	for (std::unique_ptr<ShapePool>& pool : g_pools)
		pool.reset();
}

bool L_RigidBodyShapePools::IsReady()
{
	// One slot speaks for all five, because Init fills them together and Free empties them
	// together.
	return g_pools[0] != nullptr;
}

L_RigidBodyShape* L_RigidBodyShapePools::CreateCopy(const L_RigidBodyShape& definition)
{
	// Planes stay out of model instances.
	const int32_t kind = definition.GetKind();
	if (kind == L_RigidBodyShape::KindPlane)
		return nullptr;
	ShapePool* pool = PoolOf(kind);
	return pool != nullptr ? pool->Take(definition) : nullptr;
}

void L_RigidBodyShapePools::Release(L_RigidBodyShape* shape)
{
	if (shape == nullptr)
		return;
	// The kind is read from the shape itself, so the pointer must still refer to a live object.
	if (ShapePool* pool = PoolOf(shape->GetKind()))
		pool->Give(shape);
}

uint32_t L_RigidBodyShapePools::GetUsedCount(int32_t kind)
{
	const ShapePool* pool = PoolOf(kind);
	return pool != nullptr ? pool->UsedCount() : 0;
}
