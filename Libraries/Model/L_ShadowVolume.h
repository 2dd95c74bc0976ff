// One mesh's shadow volume for one shadow light: the mesh positions in model space, which
// triangles face the light, the silhouette between facing and turned-away triangles, and the
// closed volume made of the mesh pushed away from the light with its two caps. It is rebuilt
// only when its light, placement or animation pose changed. Owns its arrays; the edge data
// belongs to the shadow system's slot, the instances to their owners.
#pragma once

#include "L_Quaternion.h"
#include "L_Vector.h"

#include <cstdint>
#include <vector>

class L_MeshAttachment;
class L_ModelInstance;
struct L_ShadowEdgeSlot;

class L_ShadowVolume
{
public:
	struct Edge
	{
		uint16_t from, to;
	};
	struct Face
	{
		L_Vector normal; // not normalised
		L_Vector centroid;
		uint8_t facing = 0;
	};

	// Life cycle. Init frees what the volume held, takes over one reference to the edge data
	// (false without one) and sizes its arrays from it; the mesh positions come from the mesh
	// instance when given, else from the mesh the edge data was built from. Free gives the
	// reference back and returns the volume to the reset state.
	bool Init(L_ShadowEdgeSlot* edgeData, L_ModelInstance* instance, L_MeshAttachment* mesh);
	void Free();

	// Placement; a changed value makes the volume stale.
	void SetPosition(const L_Vector& position);
	void SetRotation(const L_Quaternion& rotation);
	void SetScale(const L_Vector& scale);
	void MarkStale() { built = faceKnown = 0; }

	// Rebuilds when stale or when the instance's pose moved on. light is the light's direction
	// (directional) or world position.
	void Build(const L_Vector& light, bool directional);

	// Readers.
	L_ShadowEdgeSlot* GetEdgeData() const { return m_edgeData; }
	L_ModelInstance* GetModelInstance() const { return m_instance; }
	L_MeshAttachment* GetMeshInstance() const { return m_mesh; }
	const L_Vector& GetPosition() const { return m_position; }
	const L_Quaternion& GetRotation() const { return m_rotation; }
	const L_Vector& GetScale() const { return m_scale; }
	uint32_t GetMeshVertexCount() const { return m_meshVertexCount; }
	uint32_t GetVertexCount() const { return m_vertexCount; }
	uint32_t GetIndexCount() const { return m_indexCount; }
	const L_Vector* GetVertices() const { return m_vertices.data(); }
	const uint32_t* GetIndices() const { return m_indices.data(); }
	const std::vector<L_Vector>& GetMeshPositions() const { return m_meshPositions; }
	uint32_t GetSilhouetteEdgeCount() const { return m_edgeCount; }
	const Edge* GetSilhouetteEdges() const { return m_edges.data(); }
	const std::vector<Face>& GetFaces() const { return m_faces; }
	uint32_t GetBuildCount() const { return m_buildCount; } // rebuilds since Init

	uint8_t enabled = 0; // set by the model instance; only enabled and visible volumes are
	uint8_t visible = 0; // built and drawn
	uint8_t built = 0;
	uint8_t faceKnown = 0;

private:
	void RefreshPositions();

	L_ShadowEdgeSlot* m_edgeData = nullptr;
	L_ModelInstance* m_instance = nullptr;
	L_MeshAttachment* m_mesh = nullptr;
	L_Vector m_position{0.0f, 0.0f, 0.0f};
	L_Quaternion m_rotation;
	L_Vector m_scale{1.0f, 1.0f, 1.0f};
	float m_cachedPhase = -1.0f;
	int32_t m_cachedAnimation = -1;
	uint32_t m_vertexCount = 0;
	uint32_t m_indexCount = 0;
	uint32_t m_meshVertexCount = 0;
	std::vector<L_Vector> m_vertices; // vertex i and its extrusion n + i
	std::vector<L_Vector> m_meshPositions;
	// The caps take 3 indices per triangle and each silhouette edge 6; a facing triangle can
	// give up to three edges (a jagged mesh, or more than two triangles on an edge), so there is
	// room for 21 per triangle. 32-bit, as a mesh of up to 65,535 positions has twice as many
	// volume vertices (the draw narrows them for the volumes that fit its buffer).
	std::vector<uint32_t> m_indices;
	std::vector<Edge> m_edges; // room for 3 per triangle
	uint32_t m_edgeCount = 0;
	std::vector<Face> m_faces;
	uint32_t m_buildCount = 0;
};
