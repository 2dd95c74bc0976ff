/*
 * Turns a cloth description into the bytes of a cloth file, builds the banner description and
 * serialises rigid-body records through L_File. WriteCloth stamps the version and calls the Put
 * helpers, which append to one byte vector, so the order of calls is the file layout. WriteCloth
 * copies node, spring and pin indices unchanged, so BannerCloth has to be given the same version
 * the result is written with.
 */
#include "ClothWriters.h"

#include "L_File.h"
#include "L_RigidBodyShape.h"

#include <cmath>
#include <cstring>

namespace ModelWriters
{
namespace
{
// Copies the memory as it lies, so numbers come out in the host's byte order. Node, spring and pin
// records are put field by field, which keeps struct padding out of the file.
void Put(Bytes& bytes, const void* data, size_t size)
{
	const auto* p = static_cast<const uint8_t*>(data);
	bytes.insert(bytes.end(), p, p + size);
}

// The size follows from the type, so changing a field's type in a description changes the file
// format. An array goes out whole: the eight uvAnimations make 32 bytes.
template <typename T>
void Put(Bytes& bytes, const T& value)
{
	Put(bytes, &value, sizeof value);
}

void PutHeader(Bytes& bytes, const ClothDescription& cloth)
{
	Put(bytes, cloth.indexCount);
	Put(bytes, cloth.headerValue);
	Put(bytes, cloth.headerByte);
}

void PutNodes(Bytes& bytes, const ClothDescription& cloth, uint32_t version)
{
	Put(bytes, uint32_t(cloth.nodes.size()));
	for (const ClothNodeDescription& node : cloth.nodes)
	{
		Put(bytes, node.gridIndex);
		for (const L_Vector* v : {&node.position, &node.velocity, &node.acceleration, &node.normal})
			Put(bytes, *v);
		Put(bytes, node.weight);
		Put(bytes, node.dynamic);
		Put(bytes, node.value);
		// The last field differs in size too: four bytes from version 102 on, eight bytes of
		// neighbours before.
		if (version >= 102)
			Put(bytes, node.dropped);
		else
			Put(bytes, node.neighbours);
	}
}

void PutSprings(Bytes& bytes, const ClothDescription& cloth)
{
	Put(bytes, uint32_t(cloth.springs.size()));
	for (const ClothSpringDescription& spring : cloth.springs)
	{
		Put(bytes, spring.kind);
		Put(bytes, spring.a);
		Put(bytes, spring.b);
		Put(bytes, spring.restLength);
		Put(bytes, spring.stiffness);
		Put(bytes, spring.damping);
	}
}

void PutParameters(Bytes& bytes, const ClothDescription& cloth)
{
	// Put as one block, so the layout of L_ClothParameters in memory is the layout in the file.
	Put(bytes, &cloth.parameters, sizeof cloth.parameters);
	Put(bytes, uint32_t(cloth.pins.size()));
	for (const L_ClothPin& pin : cloth.pins)
	{
		Put(bytes, pin.index);
		Put(bytes, pin.value);
	}
}

void PutMaterial(Bytes& bytes, const ClothDescription& cloth, uint32_t version)
{
	// The record takes 8 bytes in version 100, 64 in 101 and 36 from 102 on.
	if (version == 100)
	{
		Put(bytes, cloth.uvAnimations[0]);
		Put(bytes, cloth.droppedWord);
		return;
	}
	Put(bytes, cloth.uvAnimations);
	if (version == 101)
	{
		const uint8_t dropped[32] = {};
		Put(bytes, dropped);
		return;
	}
	Put(bytes, cloth.materialNumber);
}
}

Bytes WriteCloth(const ClothDescription& cloth, uint32_t version)
{
	Bytes bytes;
	Put(bytes, version);
	// From 102 on the parameters and pins come ahead of the header; earlier versions hold them
	// after the springs.
	if (version >= 102)
	{
		PutParameters(bytes, cloth);
		PutHeader(bytes, cloth);
		PutNodes(bytes, cloth, version);
		PutSprings(bytes, cloth);
	}
	else
	{
		PutHeader(bytes, cloth);
		PutNodes(bytes, cloth, version);
		PutSprings(bytes, cloth);
		PutParameters(bytes, cloth);
	}
	PutMaterial(bytes, cloth, version);
	return bytes;
}

// Column times height plus row: in a grid 4 wide and 3 high, node 6 is column 2 of row 1 and
// becomes 2 * 3 + 1 = 7.
uint32_t ClothColumnMajorIndex(uint32_t node, uint32_t width, uint32_t height)
{
	return (node % width) * height + node / width;
}

ClothDescription BannerCloth(uint16_t width, uint16_t height, uint32_t version, float spacing)
{
	ClothDescription cloth;
	cloth.parameters.width = width;
	cloth.parameters.height = height;
	cloth.indexCount = 2 * (uint32_t(width) * (height + 1u) + uint32_t(height) * (width + 1u) - 6);
	const bool columnMajor = version >= 102;
	// Only the spring ends go through this; the nodes keep row-major order, gridIndex and
	// neighbours in every version.
	auto stored = [&](uint32_t node)
	{ return uint16_t(columnMajor ? ClothColumnMajorIndex(node, width, height) : node); };
	for (uint32_t row = 0; row < height; ++row)
		for (uint32_t column = 0; column < width; ++column)
		{
			const uint32_t i = row * width + column;
			ClothNodeDescription node;
			node.gridIndex = uint16_t(i);
			node.position = L_Vector(float(column) * spacing, 0.0f, -float(row) * spacing);
			node.normal = L_Vector(0.0f, -1.0f, 0.0f);
			node.dynamic = row > 0 ? 1 : 0;
			// The column tests stop a row's end from linking to the next row. In a grid 4 wide and
			// 3 high, node 5 gets 4, 6, 1 and 9.
			node.neighbours[0] = column > 0 ? uint16_t(i - 1) : 0xFFFF;
			node.neighbours[1] = column + 1 < width ? uint16_t(i + 1) : 0xFFFF;
			node.neighbours[2] = row > 0 ? uint16_t(i - width) : 0xFFFF;
			node.neighbours[3] = row + 1 < height ? uint16_t(i + width) : 0xFFFF;
			cloth.nodes.push_back(node);
		}
	struct Reach
	{
		uint32_t kind;
		int dx, dy;
		float stiffness;
	};
	// No reach points up or straight left, so each pair is joined once and y needs no test below
	// 0. A 3 x 3 grid gets 12, 8, 6 and 2 springs of kinds 0 to 3.
	const Reach reaches[] = {{0, 1, 0, 8.0f}, {0, 0, 1, 8.0f}, {1, 1, 1, 4.0f}, {1, -1, 1, 4.0f}, {2, 2, 0, 2.0f}, {2, 0, 2, 2.0f},
		{3, 2, 2, 1.0f}, {3, -2, 2, 1.0f}};
	for (int row = 0; row < height; ++row)
		for (int column = 0; column < width; ++column)
			for (const Reach& r : reaches)
			{
				const int x = column + r.dx, y = row + r.dy;
				if (x < 0 || x >= width || y >= height)
					continue;
				ClothSpringDescription spring;
				spring.kind = r.kind;
				spring.a = stored(uint32_t(row * width + column));
				spring.b = stored(uint32_t(y * width + x));
				// The distance between the two node positions, so no spring starts stretched:
				// 1.414 for a kind 1 diagonal at spacing 1.
				spring.restLength = spacing * std::sqrt(float(r.dx * r.dx + r.dy * r.dy));
				spring.stiffness = r.stiffness;
				spring.damping = 0.1f;
				cloth.springs.push_back(spring);
			}
	// Pins name their nodes row-major (100, 101), column-major (102) or as the column-major
	// index of the column-major index (103, which keeps what it reads).
	for (uint32_t column = 0; column < width; ++column)
	{
		uint32_t index = column;
		if (version >= 102)
			index = ClothColumnMajorIndex(index, width, height);
		// In a grid 4 wide and 3 high, column 1 is pinned as 1 in version 100, 3 in 102 and 9 in
		// 103.
		if (version == 103)
			index = ClothColumnMajorIndex(index, width, height);
		cloth.pins.push_back({index, column});
	}
	return cloth;
}

Bytes WriteRigidBodyShape(const L_RigidBodyShape& shape)
{
	L_File file;
	file.CreateMemory();
	// A shape that cannot be written gives an empty vector, which callers must tell from a record
	// themselves.
	if (!shape.Write(file))
		return {};
	const uint8_t* data = nullptr;
	uint64_t size = 0;
	file.GetMemoryBlock(data, size);
	return Bytes(data, data + size);
}
}
