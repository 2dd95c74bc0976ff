#include "WalkableSurface.h"

#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_MeshData.h"
#include "L_Ray.h"
#include "L_TriangleTests.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Two corners this close in every component are one point for a segment.
constexpr float SegmentPointTolerance = 0.01f;

L_Vector Midpoint(const L_Vector& a, const L_Vector& b)
{
	return L_Vector((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

WalkableEdge MakeEdge(const L_Vector& start, const L_Vector& end)
{
	L_Vector d = end - start;
	const float length = d.Length();
	if (length > 0.0f)
		d *= 1.0f / length;
	return WalkableEdge{start, end, L_Vector(d.y, -d.x, d.z, 0.0f)};
}

// The edge of t between corners i and i + 1, as an unordered pair of vertex indices.
bool SameEdge(const WalkableTriangle& t, uint32_t edge, uint32_t a, uint32_t b)
{
	const uint32_t p = t.vertices[edge], q = t.vertices[(edge + 1) % 3];
	return (p == a && q == b) || (p == b && q == a);
}
} // namespace

bool WalkableSurface::Build(const L_MeshData& mesh, CMapObject* owner, const L_Vector& position, const L_Quaternion& rotation)
{
	const L_MeshData* meshes[] = {&mesh};
	return Build(meshes, owner, position, rotation);
}

bool WalkableSurface::Build(std::span<const L_MeshData* const> meshes, CMapObject* owner, const L_Vector& position,
	const L_Quaternion& rotation)
{
	Release();
	m_owner = owner;
	m_position = position;
	m_rotation = rotation;
	const L_Matrix world = L_Matrix::FromTranslationRotation(position, rotation);
	// Count first: the triangles link to one another by address, so their array never grows
	// once the first is filled.
	size_t triangleCount = 0;
	for (const L_MeshData* mesh : meshes)
	{
		if (mesh == nullptr)
			continue;
		const std::vector<L_MeshTriangle>& faces = mesh->GetTriangles();
		for (uint32_t i = 0; i < mesh->GetTriangleCount(); ++i)
			if (i >= faces.size() || (faces[i].value & SegmentFaceFlag) == 0)
				++triangleCount;
	}
	m_triangles.reserve(triangleCount);
	for (const L_MeshData* mesh : meshes)
		if (mesh != nullptr)
			AddMesh(*mesh, world);
	LinkEdges();
	ComputeBounds();
	return true;
}

void WalkableSurface::AddMesh(const L_MeshData& mesh, const L_Matrix& world)
{
	// Corners name vertices; the surface keeps one point per distinct position, so corners go
	// through the mesh's position table. A mesh without positions has nothing to stand on.
	const std::vector<uint32_t>& positionOf = mesh.GetValueIndices(L_MeshData::AttributePosition);
	if (positionOf.empty())
		return;
	const uint32_t base = uint32_t(m_vertices.size());
	for (L_Vector p : mesh.GetPositions())
	{
		p.w = 1.0f;
		p.TransformPoint(world);
		m_vertices.push_back(p);
	}
	const std::vector<uint16_t>& indices = mesh.GetIndices();
	const std::vector<L_MeshTriangle>& faces = mesh.GetTriangles(); // the face flags, when stored
	for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
	{
		const uint32_t flags = i < faces.size() ? faces[i].value : 0;
		uint32_t corner[3];
		for (uint32_t c = 0; c < 3; ++c)
			corner[c] = base + positionOf[indices[size_t(i) * 3 + c]];
		const L_Vector& a = m_vertices[corner[0]];
		const L_Vector& b = m_vertices[corner[1]];
		const L_Vector& c = m_vertices[corner[2]];
		if ((flags & SegmentFaceFlag) != 0)
		{
			m_segments.push_back(WalkableSegment{a, b.IsNear(a, SegmentPointTolerance) ? c : b, flags});
			continue;
		}
		WalkableTriangle& t = m_triangles.emplace_back();
		t.index = uint32_t(m_triangles.size() - 1);
		t.surface = this;
		t.flags = flags;
		for (uint32_t k = 0; k < 3; ++k)
			t.vertices[k] = corner[k];
		t.plane.FromTriangle(a, b, c);
		t.edges[0] = MakeEdge(a, b);
		t.edges[1] = MakeEdge(b, c);
		t.edges[2] = MakeEdge(c, a);
		t.midpoints[0] = Midpoint(a, b);
		t.midpoints[1] = Midpoint(b, c);
		t.midpoints[2] = Midpoint(c, a);
		const L_Vector sum = t.midpoints[0] + t.midpoints[1] + t.midpoints[2];
		t.centroid = L_Vector(sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f, 1.0f);
	}
}

void WalkableSurface::LinkEdges()
{
	// Per pair i < j, the first of i's open edges that j also has links both ways; a later
	// pair sharing j's edge overwrites j's link.
	for (size_t i = 0; i < m_triangles.size(); ++i)
	{
		WalkableTriangle& first = m_triangles[i];
		for (size_t j = i + 1; j < m_triangles.size(); ++j)
		{
			WalkableTriangle& second = m_triangles[j];
			bool linked = false;
			for (uint32_t e = 0; e < 3 && !linked; ++e)
			{
				if (first.neighbours[e] != nullptr)
					continue;
				const uint32_t a = first.vertices[e], b = first.vertices[(e + 1) % 3];
				for (uint32_t f = 0; f < 3; ++f)
				{
					if (SameEdge(second, f, a, b))
					{
						second.neighbours[f] = &first;
						first.neighbours[e] = &second;
						linked = true;
						break;
					}
				}
			}
		}
	}
}

// A hit passes the triangle test up to TriangleEdgeTolerance outside each edge: as the test is
// n . (e x (p - a)) >= -tolerance, that is tolerance / (|n| |e|) beyond the edge's line. Near a
// corner of angle theta, two such margins d1 and d2 meet at most (d1 + d2) / sin(theta) from it,
// so every corner grown by that much in each axis holds every point that can pass. Rounding
// adds a little on top, for which the box grows by a small absolute and relative amount more.
void WalkableSurface::ComputeBounds()
{
	m_bounds = Bounds::Empty;
	L_Vector lower(FLT_MAX, FLT_MAX, FLT_MAX), upper(-FLT_MAX, -FLT_MAX, -FLT_MAX);
	for (const WalkableTriangle& t : m_triangles)
	{
		const L_Vector* corner[3] = {&m_vertices[t.vertices[0]], &m_vertices[t.vertices[1]], &m_vertices[t.vertices[2]]};
		const float normalLength = t.plane.normal.Length();
		// The triangle test refuses these triangles whatever the point.
		if (t.plane.normal.IsZero() || *corner[0] == *corner[1] || *corner[1] == *corner[2] || *corner[0] == *corner[2])
			continue;
		float margin[3]; // beyond edge k, from corner k to corner k + 1
		for (uint32_t k = 0; k < 3; ++k)
			margin[k] = TriangleEdgeTolerance / (normalLength * (*corner[(k + 1) % 3] - *corner[k]).Length());
		for (uint32_t k = 0; k < 3; ++k)
		{
			const L_Vector& at = *corner[k];
			const L_Vector toNext = *corner[(k + 1) % 3] - at, toPrevious = *corner[(k + 2) % 3] - at;
			const float sine = CrossProduct(toNext, toPrevious).Length() / (toNext.Length() * toPrevious.Length());
			const float reach = (margin[k] + margin[(k + 2) % 3]) / sine;
			const float grow = reach + 1.0e-3f + 1.0e-5f * std::max({std::fabs(at.x), std::fabs(at.y), std::fabs(at.z)});
			if (!std::isfinite(grow) || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
			{
				m_bounds = Bounds::Unbounded;
				return;
			}
			lower = L_Vector(std::min(lower.x, at.x - grow), std::min(lower.y, at.y - grow), std::min(lower.z, at.z - grow));
			upper = L_Vector(std::max(upper.x, at.x + grow), std::max(upper.y, at.y + grow), std::max(upper.z, at.z + grow));
		}
		m_bounds = Bounds::Box;
	}
	m_lower = lower;
	m_upper = upper;
}

bool WalkableSurface::GetBounds(L_Vector& lower, L_Vector& upper) const
{
	if (m_bounds == Bounds::Unbounded)
	{
		const float all = std::numeric_limits<float>::infinity();
		lower = L_Vector(-all, -all, -all);
		upper = L_Vector(all, all, all);
		return true;
	}
	lower = m_lower;
	upper = m_upper;
	return m_bounds == Bounds::Box;
}

// Whether some point origin + t direction with t >= 0 lies in the box (slabs, one axis at a time).
bool WalkableSurface::RayMeetsBoundsSlanted(const L_Ray& ray) const
{
	if (m_bounds != Bounds::Box)
		return m_bounds == Bounds::Unbounded;
	const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
	const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
	const float lower[3] = {m_lower.x, m_lower.y, m_lower.z}, upper[3] = {m_upper.x, m_upper.y, m_upper.z};
	double nearest = 0.0, farthest = DBL_MAX;
	for (int axis = 0; axis < 3; ++axis)
	{
		if (direction[axis] == 0.0f)
		{
			if (origin[axis] < lower[axis] || origin[axis] > upper[axis])
				return false;
			continue;
		}
		// Not a number anywhere: let the triangles decide.
		if (!std::isfinite(origin[axis]) || !std::isfinite(direction[axis]))
			return true;
		double t0 = (double(lower[axis]) - origin[axis]) / direction[axis];
		double t1 = (double(upper[axis]) - origin[axis]) / direction[axis];
		if (t0 > t1)
			std::swap(t0, t1);
		nearest = std::max(nearest, t0);
		farthest = std::min(farthest, t1);
		if (nearest > farthest)
			return false;
	}
	return true;
}

void WalkableSurface::Release()
{
	m_bounds = Bounds::Empty;
	m_triangles.clear();
	m_triangles.shrink_to_fit();
	m_vertices.clear();
	m_vertices.shrink_to_fit();
	m_segments.clear();
	m_segments.shrink_to_fit();
}

const WalkableTriangle* WalkableSurface::TestTriangles(const L_Ray& ray, L_Vector& point, float referenceHeight) const
{
	float bestDistance = FLT_MAX;
	const WalkableTriangle* best = nullptr;
	for (const WalkableTriangle& t : m_triangles)
	{
		L_Vector hit;
		if (!IntersectLineTrianglePlane(ray, m_vertices[t.vertices[0]], m_vertices[t.vertices[1]], m_vertices[t.vertices[2]],
				t.plane, hit))
			continue;
		const float distance = std::fabs(hit.z - referenceHeight);
		if (distance < bestDistance)
		{
			bestDistance = distance;
			best = &t;
			point = hit;
		}
	}
	return best;
}

void WalkableSurface::Draw() const
{
	const bool lit = L_Rasterizer::EnableLighting(false);
	L_Rasterizer::SetWorldMatrix(L_Matrix());
	const L_Color colors[3] = {L_Color::Red, L_Color::Blue, L_Color::Green};
	for (const WalkableTriangle& triangle : m_triangles)
		for (uint32_t edge = 0; edge < 3; ++edge)
		{
			const uint32_t next = (edge + 1) % 3;
			L_Rasterizer::DrawLine3DTwoColors(m_vertices[triangle.vertices[edge]], m_vertices[triangle.vertices[next]], colors[edge], colors[next]);
		}
	L_Rasterizer::EnableLighting(lit);
}
