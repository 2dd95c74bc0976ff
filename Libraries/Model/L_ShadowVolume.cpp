/*
 * Turns a mesh's positions and the shared triangle adjacency into a closed volume for one light.
 * Init takes the edge data and sizes the arrays for the worst case; the setters and a new pose
 * clear the built and faceKnown flags. Build then works in a fixed order, as each step reads the
 * one before: face normals, facing, silhouette edges, vertices, indices.
 */
#include "L_ShadowVolume.h"

#include "L_MeshAttachment.h"
#include "L_ModelInstance.h"
#include "L_ShadowSystem.h"

namespace
{
// The edge of each corner pair, turned against the triangle's winding so that the volume's
// side quads face outward.
constexpr uint32_t EdgeFrom[3] = {1, 2, 0};
// For corners 7, 8, 9 the pairs give the edges 8 to 7, 9 to 8 and 7 to 9. The neighbour at the
// same index must lie across that edge.
constexpr uint32_t EdgeTo[3] = {0, 1, 2};
// A triangle edge-on to the light (a dot product of 0) counts as facing it.
constexpr float FacingLimit = 0.001f;
// A cap triangle and up to three silhouette quads.
constexpr uint32_t IndicesPerTriangle = 3 + 3 * 6;
}

bool L_ShadowVolume::Init(L_ShadowEdgeSlot* edgeData, L_ModelInstance* instance, L_MeshAttachment* mesh)
{
	// Drops the reference already held, so passing the same slot again needs a second reference of
	// its own. With null edge data the volume stays reset.
	Free();
	if (edgeData == nullptr)
		return false;
	const L_ShadowEdgeData& data = edgeData->data;
	const uint32_t n = data.GetVertexCount();
	const uint32_t t = data.GetTriangleCount();
	m_edgeData = edgeData;
	m_instance = instance;
	m_mesh = mesh;
	m_meshVertexCount = n;
	// Build writes without bounds checks and relies on these sizes. A tetrahedron (4 vertices, 4
	// triangles) gets 8 vertices, 84 indices and 12 edges.
	m_vertices.resize(size_t(n) * 2);
	m_meshPositions.resize(n);
	m_indices.resize(size_t(t) * IndicesPerTriangle);
	m_edges.resize(size_t(t) * 3);
	m_faces.resize(t);
	RefreshPositions();
	return true;
}

void L_ShadowVolume::Free()
{
	// Must come before the assignment, which clears the pointer. A second Free then passes null,
	// which does nothing.
	L_ShadowSystem::ReleaseEdgeData(m_edgeData);
	*this = L_ShadowVolume();
}

void L_ShadowVolume::RefreshPositions()
{
	// GetDeformedPositions is given no array size, so the counts must match first. When neither
	// source matches, the old positions stay.
	if (m_mesh != nullptr && m_mesh->GetMesh() != nullptr &&
		m_mesh->GetMesh()->GetValueCount(L_MeshData::AttributePosition) == m_meshVertexCount)
		m_mesh->GetDeformedPositions(m_meshPositions.data());
	else if (const L_MeshData* mesh = m_edgeData->data.GetMesh(); mesh != nullptr && mesh->GetPositions().size() == m_meshVertexCount)
		m_meshPositions = mesh->GetPositions();
}

void L_ShadowVolume::SetPosition(const L_Vector& position)
{
	if (position == m_position)
		return;
	m_position = position;
	MarkStale();
}

void L_ShadowVolume::SetRotation(const L_Quaternion& rotation)
{
	if (rotation.w == m_rotation.w && rotation.x == m_rotation.x && rotation.y == m_rotation.y && rotation.z == m_rotation.z)
		return;
	m_rotation = rotation;
	MarkStale();
}

void L_ShadowVolume::SetScale(const L_Vector& scale)
{
	if (scale == m_scale)
		return;
	m_scale = scale;
	MarkStale();
}

void L_ShadowVolume::Build(const L_Vector& light, bool directional)
{
	if (m_edgeData == nullptr)
		return;
	// Comes before the built test because a new pose clears that flag; the other way round an
	// animated volume would keep its old silhouette.
	if (m_instance != nullptr && m_mesh != nullptr)
	{
		const float phase = m_instance->GetAnimationPhase();
		const int32_t animation = m_instance->GetAnimationNumber();
		if (phase != m_cachedPhase || animation != m_cachedAnimation)
		{
			RefreshPositions();
			m_cachedPhase = phase;
			m_cachedAnimation = animation;
			MarkStale();
		}
	}
	if (built)
		return;

	// The light in model space; the scale is left out, as the volume is drawn scaled.
	L_Vector s = directional ? light : light - m_position;
	// The conjugate undoes the rotation only for a unit quaternion. The position is subtracted
	// first: a point light at x = 5 and an unrotated volume at x = 2 give s.x = 3.
	const L_Quaternion inverse(m_rotation.w, -m_rotation.x, -m_rotation.y, -m_rotation.z);
	L_Quaternion::Rotate(inverse, s);

	const std::vector<L_ShadowEdgeData::Triangle>& triangles = m_edgeData->data.GetTriangles();
	const uint32_t t = uint32_t(triangles.size());
	const uint32_t n = m_meshVertexCount;
	const L_Vector* p = m_meshPositions.data();
	// These values depend on the mesh positions alone, so clearing only built gives a new
	// silhouette without repeating this loop.
	if (!faceKnown)
	{
		for (uint32_t i = 0; i < t; ++i)
		{
			const L_Vector& c0 = p[triangles[i].corners[0]];
			const L_Vector& c1 = p[triangles[i].corners[1]];
			const L_Vector& c2 = p[triangles[i].corners[2]];
			m_faces[i].normal.Cross(c1 - c0, c2 - c0);
			m_faces[i].centroid = (c0 + c1 + c2) * 0.3333f;
		}
		faceKnown = 1;
	}
	// A negative product means facing: normal (0, 1, 0) and light direction (0, -1, 0) give -1. As
	// normals keep their length, the limit weighs more on small triangles.
	for (Face& face : m_faces)
		face.facing = (directional ? face.normal.Dot(s) : face.normal.Dot(face.centroid - s)) < FacingLimit ? 1 : 0;

	m_edgeCount = 0;
	for (uint32_t i = 0; i < t; ++i)
	{
		// Starting only from facing triangles finds each border from its lit side. A negative
		// neighbour index adds no edge.
		if (!m_faces[i].facing)
			continue;
		for (uint32_t j = 0; j < 3; ++j)
		{
			const int32_t neighbour = triangles[i].neighbours[j];
			if (neighbour >= 0 && !m_faces[uint32_t(neighbour)].facing)
				m_edges[m_edgeCount++] = {triangles[i].corners[EdgeFrom[j]], triangles[i].corners[EdgeTo[j]]};
		}
	}

	for (uint32_t i = 0; i < n; ++i)
	{
		m_vertices[i] = p[i];
		// A point light at the origin sends a vertex at x = 2 to 2 + 2 * 30 = 62.
		m_vertices[n + i] = p[i] + (directional ? s : p[i] - s) * L_ShadowSystem::Extrusion;
	}

	uint32_t* out = m_indices.data();
	for (uint32_t e = 0; e < m_edgeCount; ++e)
	{
		const uint32_t a = m_edges[e].from;
		const uint32_t b = m_edges[e].to;
		// Two triangles sharing the diagonal from b to n + a. With n = 100, a = 8, b = 7 they are
		// 8, 7, 108 and 7, 107, 108.
		const uint32_t quad[6] = {a, b, n + a, b, n + b, n + a};
		for (uint32_t index : quad)
			*out++ = index;
	}
	for (uint32_t i = 0; i < t; ++i)
	{
		// Each triangle goes into exactly one cap, facing ones at the mesh and the rest at the
		// extruded copy, so the caps take 3 * t indices.
		const uint32_t base = m_faces[i].facing ? 0 : n;
		for (uint32_t j = 0; j < 3; ++j)
			*out++ = base + triangles[i].corners[j];
	}
	m_vertexCount = 2 * n;
	m_indexCount = 3 * t + 6 * m_edgeCount;
	built = 1;
	++m_buildCount;
}
