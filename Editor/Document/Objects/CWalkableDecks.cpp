/*
 * Finds the walkable triangle under a point, ruling out decks by their boxes before asking a
 * surface. Assign keeps the object pointers and fills the box arrays, which share the objects'
 * index; Refresh rewrites one slot in place. FirstTriangleUnder takes candidates from DecksUnder a
 * chunk at a time and puts the ray to each one's surface. The boxes must match the surfaces as
 * they stand when a search runs.
 */
#include "CWalkableDecks.h"

#include "CMapObject.h"
#include "L_Ray.h"
#include "L_Simd.h"
#include "WalkableSurface.h"

#include <algorithm>
#include <bit>
#include <limits>

void CWalkableDecks::SetBox(size_t n, const CMapObject& object)
{
	// Nothing passes a NaN box: every comparison with a NaN is false. A surface whose bounds
	// are the whole space gets infinite sides, which every place passes but one that is not a
	// number, and such a place meets no triangle either.
	const float none = std::numeric_limits<float>::quiet_NaN();
	L_Vector lower(none, none, none), upper(none, none, none);
	const WalkableSurface* surface = object.GetWalkableSurface();
	if (surface == nullptr || !surface->GetBounds(lower, upper))
		lower = upper = L_Vector(none, none, none);
	m_minX[n] = lower.x;
	m_minY[n] = lower.y;
	m_maxX[n] = upper.x;
	m_maxY[n] = upper.y;
	m_minZ[n] = lower.z;
}

void CWalkableDecks::Assign(std::span<const CMapObject* const> objects)
{
	m_objects.assign(objects.begin(), objects.end());
	// Rounded up to whole steps: 5 decks give (5 + 3) / 4 * 4 = 8 slots, so the four-float load at
	// slot 4 stays inside the arrays.
	const size_t padded = (m_objects.size() + Lanes - 1) / Lanes * Lanes;
	const float none = std::numeric_limits<float>::quiet_NaN();
	for (std::vector<float>* side : {&m_minX, &m_minY, &m_maxX, &m_maxY, &m_minZ})
		side->assign(padded, none);
	for (size_t n = 0; n < m_objects.size(); ++n)
		SetBox(n, *m_objects[n]);
	m_surfaceGeneration = CMapObject::GetWalkableSurfaceGeneration();
	m_assigned = true;
}

bool CWalkableDecks::IsCurrent(std::span<const CMapObject* const> objects) const
{
	return m_assigned && m_surfaceGeneration == CMapObject::GetWalkableSurfaceGeneration() &&
		std::equal(objects.begin(), objects.end(), m_objects.begin(), m_objects.end());
}

void CWalkableDecks::Refresh(const CMapObject& object)
{
	const auto found = std::find(m_objects.begin(), m_objects.end(), &object);
	// The stored generation stays as Assign read it, so if the rebuild advanced the counter,
	// IsCurrent answers false afterwards.
	if (found != m_objects.end())
		SetBox(size_t(found - m_objects.begin()), object);
}

uint32_t CWalkableDecks::DecksUnder(size_t first, float x, float y, float top) const
{
	const size_t end = std::min(m_minX.size(), first + Chunk);
	uint32_t under = 0;
#if L_HAVE_SSE
	const __m128 px = _mm_set1_ps(x), py = _mm_set1_ps(y), pz = _mm_set1_ps(top);
	for (size_t n = first; n < end; n += Lanes)
	{
		__m128 in = _mm_and_ps(_mm_cmpge_ps(px, _mm_loadu_ps(&m_minX[n])), _mm_cmple_ps(px, _mm_loadu_ps(&m_maxX[n])));
		in = _mm_and_ps(in, _mm_and_ps(_mm_cmpge_ps(py, _mm_loadu_ps(&m_minY[n])), _mm_cmple_ps(py, _mm_loadu_ps(&m_maxY[n]))));
		in = _mm_and_ps(in, _mm_cmpge_ps(pz, _mm_loadu_ps(&m_minZ[n])));
		// The step at first + 4 fills bits 4 to 7, and the last of a full chunk bits 28 to 31.
		under |= uint32_t(_mm_movemask_ps(in)) << (n - first);
	}
#else
	for (size_t n = first; n < end; ++n)
		under |= uint32_t((x >= m_minX[n]) & (x <= m_maxX[n]) & (y >= m_minY[n]) & (y <= m_maxY[n]) & (top >= m_minZ[n]))
			<< (n - first);
#endif
	return under;
}

const WalkableTriangle* CWalkableDecks::FirstTriangleUnder(float x, float y, float top, const WalkableSurface*& surface) const
{
	// Taking the lowest bit first keeps list order, so an earlier deck wins even over a higher
	// one. With under = 6, deck first + 1 is asked, then 6 & 5 = 4 leaves deck first + 2. A deck
	// without a surface has a NaN box and sets no bit, hence no null check.
	for (size_t first = 0; first < m_objects.size(); first += Chunk)
		for (uint32_t under = DecksUnder(first, x, y, top); under != 0; under &= under - 1)
		{
			// The surface tests its bounds again, the same way, before its triangles.
			surface = m_objects[first + size_t(std::countr_zero(under))]->GetWalkableSurface();
			L_Vector point;
			const L_Ray ray(L_Vector(x, y, top), L_Vector(0.0f, 0.0f, -1.0f, 0.0f));
			if (const WalkableTriangle* triangle = surface->GetHeightAt(ray, point, WalkableSurface::TopReferenceHeight))
				return triangle;
		}
	surface = nullptr;
	return nullptr;
}
