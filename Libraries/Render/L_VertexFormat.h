// The layout of one vertex of a flexible vertex format: where each component lies, so that
// terrain, models, sky and shapes can write vertices into locked buffer memory.
#pragma once

#include <cstdint>
#include <cstring>

class L_VertexFormat
{
public:
	static constexpr int TextureSets = 8;
	static constexpr int MaxElements = 16;

	L_VertexFormat();
	void Set(uint32_t fvf);

	// Texture sets.
	uint32_t GetTexCoordSize(int set) const; // bytes: 4, 8, 12 or 16; 0 when absent
	uint32_t GetTexCoordFlags(int set) const; // the set's size bits with a count of one
	bool HasTexCoordSet(int set) const { return set >= 0 && set < TextureSets && texCoordElement[set] >= 0; }

	// Writers of vertex i in locked data; they do not check that the component exists.
	void SetPositionX(void* data, uint32_t i, float value) const { Write(data, i, 0, value); }
	void SetPositionY(void* data, uint32_t i, float value) const { Write(data, i, 4, value); }
	void SetPositionZ(void* data, uint32_t i, float value) const { Write(data, i, 8, value); }
	void SetNormalX(void* data, uint32_t i, float value) const { Write(data, i, normalOffset[0], value); }
	void SetNormalY(void* data, uint32_t i, float value) const { Write(data, i, normalOffset[1], value); }
	void SetNormalZ(void* data, uint32_t i, float value) const { Write(data, i, normalOffset[2], value); }
	void SetDiffuse(void* data, uint32_t i, uint32_t color) const { Write(data, i, diffuseOffset, color); }
	void SetSpecular(void* data, uint32_t i, uint32_t color) const { Write(data, i, specularOffset, color); }
	void SetTexCoordX(void* data, uint32_t i, int set, float value) const { Write(data, i, texCoordOffset[set], value); }
	void SetTexCoordY(void* data, uint32_t i, int set, float value) const { Write(data, i, texCoordOffset[set] + 4, value); }
	void SetTexCoordZ(void* data, uint32_t i, int set, float value) const { Write(data, i, texCoordOffset[set] + 8, value); }
	void SetTexCoordW(void* data, uint32_t i, int set, float value) const { Write(data, i, texCoordOffset[set] + 12, value); }
	// The shared forms: position, normal and two texture coordinates at once.
	void SetPosition(void* data, uint32_t i, float x, float y, float z) const;
	void SetNormal(void* data, uint32_t i, float x, float y, float z) const;
	void SetTexCoord2(void* data, uint32_t i, int set, float u, float v) const;

	uint32_t fvf;
	uint32_t stride;
	// Element indices, -1 when absent.
	int32_t positionElement;
	int32_t blendWeightElement[5];
	int32_t blendIndicesElement;
	int32_t normalElement;
	int32_t pointSizeElement;
	int32_t diffuseElement;
	int32_t specularElement;
	int32_t texCoordElement[TextureSets];
	uint32_t elementCount;
	// Byte offsets; position is always at 0.
	int32_t blendWeightOffset[5];
	int32_t blendIndicesOffset;
	int32_t normalOffset[3];
	int32_t pointSizeOffset;
	int32_t diffuseOffset;
	int32_t specularOffset;
	int32_t texCoordOffset[TextureSets];
	uint32_t texCoordDimension[TextureSets]; // floats, 0 when absent
	// Each element's own FVF bits, in vertex order: the per-stream input of a declaration.
	uint32_t elements[MaxElements];

private:
	template <typename T>
	void Write(void* data, uint32_t i, int32_t offset, T value) const
	{
		std::memcpy(static_cast<uint8_t*>(data) + size_t(i) * stride + offset, &value, sizeof(value));
	}
};
