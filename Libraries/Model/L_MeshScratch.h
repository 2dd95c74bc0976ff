// The vertex arrays that mesh instances write into, instead of a locked vertex buffer, when they
// skin or blend: one array per stream of the draw list's vertex format, shared by every
// instance of one model system. Each part is filled and skinned within one draw call, so the
// contents carry nothing from one part to the next.
#pragma once

#include <cstdint>
#include <vector>

class L_VertexFormat;

class L_MeshScratch
{
public:
	// Sizes every array of the format for capacity vertices. Grow only ever enlarges them, and is
	// called when a mesh is bound, so no frame allocates.
	void Init(const L_VertexFormat& format, uint32_t capacity);
	void Grow(uint32_t vertexCount);
	void Free();

	uint32_t GetCapacity() const { return m_capacity; }
	float* GetPositions() { return m_positions.data(); } // 3 floats per vertex
	float* GetNormals() { return m_normals.data(); } // 3 floats per vertex, when the format has normals
	uint32_t* GetDiffuse() { return m_diffuse.data(); }
	uint32_t* GetSpecular() { return m_specular.data(); }
	float* GetTexCoords(uint32_t set) { return set < 8 ? m_texCoords[set].data() : nullptr; }

private:
	void Size(uint32_t capacity);

	uint32_t m_capacity = 0;
	bool m_hasNormals = false;
	bool m_hasDiffuse = false;
	bool m_hasSpecular = false;
	uint32_t m_dimensions[8] = {}; // floats per vertex of each texture set, 0 when absent
	std::vector<float> m_positions;
	std::vector<float> m_normals;
	std::vector<uint32_t> m_diffuse;
	std::vector<uint32_t> m_specular;
	std::vector<float> m_texCoords[8];
};
