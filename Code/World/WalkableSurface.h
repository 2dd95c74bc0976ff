// The walkable parts of a placed object (a bridge deck, a wall top) as world-space triangles
// with their planes and edge adjacency, so that items dragged over the object land on it rather
// than on the terrain below. Faces flagged as segments become point pairs instead of triangles.
// A surface is a snapshot of the object's transform when it was built.
#pragma once

#include "L_Quaternion.h"
#include "L_Ray.h"
#include "L_Vector.h"
#include "WalkableTriangle.h"

#include <cstdint>
#include <span>
#include <vector>

class CMapObject;
class L_Matrix;
class L_MeshData;
class L_Ray;

// A flagged face's first vertex and its second (or third, when the second coincides with the
// first), with the face's flag word.
struct WalkableSegment
{
	L_Vector first;
	L_Vector second;
	uint32_t flags = 0;
};

class WalkableSurface
{
public:
	static constexpr uint32_t SegmentFaceFlag = 0x2; // the face is a segment, not a triangle
	static constexpr int32_t NoId = -1; // surfaces built for objects; pool surfaces are 0 to 19
	// Callers that want the top surface pass this reference height.
	static constexpr float TopReferenceHeight = 10000.0f;

	WalkableSurface() = default;
	explicit WalkableSurface(int32_t id) : m_id(id) {}
	WalkableSurface(const WalkableSurface&) = delete;
	WalkableSurface& operator=(const WalkableSurface&) = delete;

	// Releases, then fills the surface from the meshes' positions turned by rotation and moved
	// by position: one triangle per unflagged face, one segment per flagged face, in mesh and
	// face order. Edges join triangles that share two vertices. The owner is only recorded.
	bool Build(std::span<const L_MeshData* const> meshes, CMapObject* owner, const L_Vector& position,
		const L_Quaternion& rotation);
	bool Build(const L_MeshData& mesh, CMapObject* owner, const L_Vector& position, const L_Quaternion& rotation);
	void Release();

	// The triangle the ray crosses whose crossing lies nearest the reference height (the first
	// in triangle order of equally near ones), with the crossing; null when no triangle is hit.
	// A ray that misses the surface's bounds tests no triangle.
	const WalkableTriangle* GetHeightAt(const L_Ray& ray, L_Vector& point, float referenceHeight) const
	{
		return RayMeetsBounds(ray) ? TestTriangles(ray, point, referenceHeight) : nullptr;
	}

	// A box holding every point a ray can hit, the triangle test's edge tolerance included;
	// false when no ray can hit the surface. A surface with corners too far out for a box (or
	// that are not numbers) gives the whole space, and every ray tests its triangles.
	bool GetBounds(L_Vector& lower, L_Vector& upper) const;

	// Every triangle as three world-space lines, each from one corner's colour to the next's
	// (A red, B blue, C green), unlit, under the identity world matrix.
	void Draw() const;

	uint32_t GetTriangleCount() const { return uint32_t(m_triangles.size()); }
	const WalkableTriangle* GetTriangle(uint32_t index) const { return index < m_triangles.size() ? &m_triangles[index] : nullptr; }
	uint32_t GetVertexCount() const { return uint32_t(m_vertices.size()); }
	const L_Vector& GetVertex(uint32_t index) const { return m_vertices[index]; }
	uint32_t GetSegmentCount() const { return uint32_t(m_segments.size()); }
	const WalkableSegment& GetSegment(uint32_t index) const { return m_segments[index]; }
	const L_Vector& GetPosition() const { return m_position; }
	const L_Quaternion& GetRotation() const { return m_rotation; }
	int32_t GetId() const { return m_id; }
	CMapObject* GetOwner() const { return m_owner; }

private:
	void AddMesh(const L_MeshData& mesh, const L_Matrix& world);
	void LinkEdges();
	void ComputeBounds();
	bool RayMeetsBounds(const L_Ray& ray) const
	{
		// Straight down, as every seating ray is (a coordinate that is not a number hits nothing).
		if (m_bounds == Bounds::Box && ray.direction.x == 0.0f && ray.direction.y == 0.0f && ray.direction.z < 0.0f)
			return ray.origin.x >= m_lower.x && ray.origin.x <= m_upper.x && ray.origin.y >= m_lower.y &&
				ray.origin.y <= m_upper.y && ray.origin.z >= m_lower.z;
		return RayMeetsBoundsSlanted(ray);
	}
	bool RayMeetsBoundsSlanted(const L_Ray& ray) const;
	const WalkableTriangle* TestTriangles(const L_Ray& ray, L_Vector& point, float referenceHeight) const;

	std::vector<L_Vector> m_vertices;
	std::vector<WalkableTriangle> m_triangles;
	std::vector<WalkableSegment> m_segments;
	L_Vector m_lower, m_upper; // see GetBounds
	enum class Bounds : uint8_t
	{
		Empty, // no triangle can be hit
		Box,
		Unbounded, // test every triangle
	} m_bounds = Bounds::Empty;
	L_Vector m_position;
	L_Quaternion m_rotation;
	int32_t m_id = NoId;
	CMapObject* m_owner = nullptr; // not owned
};
