/*
 * Works out where each component of a flexible vertex format lies, so that callers can write
 * vertices straight into locked memory. Set walks the code in memory order with a running byte
 * offset, noting an element index and offset for each component it finds, and the final offset
 * becomes the stride. The writers then rely on those offsets and the stride, so Set must run
 * before them.
 */
#include "L_VertexFormat.h"

#include "RenderTypes.h"

namespace
{
// A texture set's size bits (two per set from bit 16): 0 two floats, 1 three, 2 four, 3 one.
uint32_t SetDimension(uint32_t fvf, int set)
{
	static const uint32_t dimensions[4] = {2, 3, 4, 1};
	return dimensions[(fvf >> (16 + 2 * set)) & 3];
}
}

L_VertexFormat::L_VertexFormat()
{
	fvf = 0;
	stride = 0;
	// Absent components are marked -1 because 0 is a real index, the position's.
	positionElement = -1;
	for (int32_t& index : blendWeightElement)
		index = -1;
	blendIndicesElement = normalElement = pointSizeElement = diffuseElement = specularElement = -1;
	for (int32_t& index : texCoordElement)
		index = -1;
	elementCount = 0;
	for (int32_t& offset : blendWeightOffset)
		offset = 0;
	blendIndicesOffset = 0;
	normalOffset[0] = normalOffset[1] = normalOffset[2] = 0;
	pointSizeOffset = diffuseOffset = specularOffset = 0;
	for (int set = 0; set < TextureSets; ++set)
	{
		texCoordOffset[set] = 0;
		texCoordDimension[set] = 0;
	}
	for (uint32_t& element : elements)
		element = 0;
}

// Position, normal, diffuse and one set of two floats give offsets 0, 12, 24 and 28 and a stride
// of 36. The reset at the start removes what an earlier code left behind.
void L_VertexFormat::Set(uint32_t code)
{
	*this = L_VertexFormat();
	fvf = code;

	int32_t offset = 0;
	// These bits hold the position type as one value, so they are compared whole, not tested one
	// by one.
	const uint32_t position = code & 0x400E;
	int weights = 0;
	switch (position)
	{
	case D3DFVF_XYZ:
		offset = 12;
		break;
	case D3DFVF_XYZRHW:
		offset = 16;
		break;
	case D3DFVF_XYZB1:
	case D3DFVF_XYZB2:
	case D3DFVF_XYZB3:
	case D3DFVF_XYZB4:
	case D3DFVF_XYZB5:
		// The blend codes follow XYZRHW in steps of 2: XYZB3 is 10, so (10 - 4) / 2 = 3 weights
		// and 12 + 4 * 3 = 24 bytes.
		weights = int(position - D3DFVF_XYZRHW) / 2;
		offset = 12 + 4 * weights;
		break;
	default:
		break;
	}
	if (offset != 0)
	{
		positionElement = 0;
		elements[elementCount++] = position;
		// With UBYTE4 indices the last weight slot holds the blend indices instead.
		const bool lastIsIndices = (code & D3DFVF_LASTBETA_UBYTE4) != 0 && weights >= 2;
		// Weights count as part of the position element, hence index 0. For XYZB3 with UBYTE4
		// indices, weights lie at 12 and 16 and the indices at 20.
		for (int k = 0; k < weights; ++k)
		{
			if (lastIsIndices && k == weights - 1)
			{
				blendIndicesElement = 0;
				blendIndicesOffset = 12 + 4 * k;
			}
			else
			{
				blendWeightElement[k] = 0;
				blendWeightOffset[k] = 12 + 4 * k;
			}
		}
	}

	if ((code & D3DFVF_NORMAL) != 0)
	{
		normalElement = int32_t(elementCount);
		elements[elementCount++] = D3DFVF_NORMAL;
		normalOffset[0] = offset;
		normalOffset[1] = offset + 4;
		normalOffset[2] = offset + 8;
		offset += 12;
	}
	if ((code & D3DFVF_PSIZE) != 0)
	{
		pointSizeElement = int32_t(elementCount);
		elements[elementCount++] = D3DFVF_PSIZE;
		pointSizeOffset = offset;
		offset += 4;
	}
	if ((code & D3DFVF_DIFFUSE) != 0)
	{
		diffuseElement = int32_t(elementCount);
		elements[elementCount++] = D3DFVF_DIFFUSE;
		diffuseOffset = offset;
		offset += 4;
	}
	if ((code & D3DFVF_SPECULAR) != 0)
	{
		specularElement = int32_t(elementCount);
		elements[elementCount++] = D3DFVF_SPECULAR;
		specularOffset = offset;
		offset += 4;
	}
	// The count field can hold up to 15, but the arrays have room for 8 sets.
	const int sets = int((code >> 8) & 15) > TextureSets ? TextureSets : int((code >> 8) & 15);
	for (int set = 0; set < sets && elementCount < MaxElements; ++set)
	{
		texCoordElement[set] = int32_t(elementCount);
		texCoordOffset[set] = offset;
		texCoordDimension[set] = SetDimension(code, set);
		// GetTexCoordFlags reads texCoordDimension, so the dimension must be stored before this
		// call; otherwise it would return 0.
		elements[elementCount++] = GetTexCoordFlags(set);
		offset += int32_t(texCoordDimension[set] * 4);
	}
	stride = uint32_t(offset);
}

uint32_t L_VertexFormat::GetTexCoordSize(int set) const
{
	return HasTexCoordSet(set) ? texCoordDimension[set] * 4 : 0;
}

uint32_t L_VertexFormat::GetTexCoordFlags(int set) const
{
	// The dimension is 0 for a set the code does not have, so such a set gives no flags.
	if (set < 0 || set >= TextureSets || texCoordDimension[set] == 0)
		return 0;
	switch (texCoordDimension[set])
	{
	case 1:
		// The size bits sit at bit 16, as for set 0, whichever set is asked for, because each
		// element describes a stream with one set.
		return 0x30100;
	case 3:
		return 0x10100;
	case 4:
		return 0x20100;
	default:
		return 0x100;
	}
}

void L_VertexFormat::SetPosition(void* data, uint32_t i, float x, float y, float z) const
{
	SetPositionX(data, i, x);
	SetPositionY(data, i, y);
	SetPositionZ(data, i, z);
}

void L_VertexFormat::SetNormal(void* data, uint32_t i, float x, float y, float z) const
{
	SetNormalX(data, i, x);
	SetNormalY(data, i, y);
	SetNormalZ(data, i, z);
}

void L_VertexFormat::SetTexCoord2(void* data, uint32_t i, int set, float u, float v) const
{
	SetTexCoordX(data, i, set, u);
	SetTexCoordY(data, i, set, v);
}
