// The cloth file of L_ClothInstance: versions 100 to 103, little-endian, no data-file header.
// Every count is checked against the bytes that remain and every index against the nodes
// before anything is allocated or used.
#include "L_ClothInstance.h"

#include "L_File.h"
#include "L_IndexBuffer.h"
#include "L_Material.h"
#include "L_MaterialManager.h"
#include "RenderTypes.h"
#include "L_VertexBuffer.h"

#include <atomic>
#include <cstring>

namespace
{
// Bytes of one node on file: grid index, position, velocity, acceleration, normal, weight,
// dynamic, value, then four neighbour indices (100, 101) or one dropped word (102, 103).
constexpr uint64_t NodeBytesOld = 2 + 64 + 4 + 1 + 4 + 8;
constexpr uint64_t NodeBytesNew = 2 + 64 + 4 + 1 + 4 + 4;
// 20 bytes: the kind, two 16-bit node indices and three floats.
constexpr uint64_t SpringBytes = 4 + 2 + 2 + 12;
constexpr uint64_t PinBytes = 8;
constexpr uint16_t NoNeighbour = 0xFFFF;
// The most indices the two sides of a grid's triangles can use.
constexpr uint32_t IndicesPerVertex = 6;

// One message shared by all cloths, emptied when a load starts. Fail is given string literals
// here, so the pointer needs no owner.
const char* g_loadError = "";
// Incremented before use, so the first cloth loaded gets 1, while Reset writes 0 for a cloth that
// is not loaded.
std::atomic<uint32_t> g_serialCounter{0};

// Returns false so that a reader can record its message and give up in one statement.
bool Fail(const char* message)
{
	g_loadError = message;
	return false;
}

// Divides rather than multiplies, so a huge count cannot overflow the test. With 99 bytes left and
// 20 per spring, 4 springs fit and 5 do not.
bool Fits(L_File& file, uint64_t count, uint64_t bytesEach)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && count <= remaining / bytesEach;
}

// The normal belongs to the node, but on file it lies between the particle's acceleration and its
// weight, so the order of these reads must stay.
bool ReadParticle(L_File& file, L_ClothNode& node)
{
	L_ClothParticle& p = node.particle;
	return ReadVector(file, p.position) && ReadVector(file, p.velocity) && ReadVector(file, p.acceleration) &&
		ReadVector(file, node.normal) && file.Read(&p.weight, 4, 1);
}
}

const char* L_ClothInstance::GetLoadError()
{
	return g_loadError;
}

bool L_ClothInstance::Load(L_File& file, L_ArchiveStreamSource* materials, uint32_t vertexFormat)
{
	// Clears the previous cloth first, since the readers below fill members directly and the pin
	// list is appended to.
	Reset();
	g_loadError = "";
	uint32_t version = 0;
	if (!file.ReadU32(version))
		return Fail("The cloth file is empty.");
	// A version this code does not know is refused: taking it for an empty cloth would report
	// success for a file that was never read.
	if (version < OldestVersion || version > NewestVersion)
		return Fail("Unknown cloth file version.");
	// Set after Reset, which clears the format, and before Read, whose last step creates one
	// buffer for each element the format has.
	m_format.Set(vertexFormat);
	if (!Read(file, version, materials))
	{
		// Drops whatever the failed read left behind, buffers and material included. Reset does
		// not touch g_loadError, so the message is still there for the caller.
		Reset();
		return false;
	}
	return true;
}

bool L_ClothInstance::Read(L_File& file, uint32_t version, L_ArchiveStreamSource* materials)
{
	// Versions 102 and 103 store the parameters first, and ReadNodes needs their width and height
	// to link the nodes. Versions 100 and 101 store them after the springs, so there
	// ReadParameters corrects the nodes already read. The order of the calls is the order of the
	// file.
	if (version >= 102)
	{
		if (!ReadParameters(file, version) || !ReadHeader(file) || !ReadNodes(file, version) || !ReadSprings(file, version))
			return false;
	}
	else if (!ReadHeader(file) || !ReadNodes(file, version) || !ReadSprings(file, version) || !ReadParameters(file, version))
		return false;
	return ReadMaterialRecord(file, version, materials) && Finish(version);
}

bool L_ClothInstance::ReadHeader(L_File& file)
{
	// For versions 100 and 101 this index count is replaced by one computed from the grid in
	// ReadParameters.
	if (!file.ReadU32(m_indexCount) || !file.ReadU32(m_headerValue) || !file.Read(&m_headerByte, 1, 1))
		return Fail("The cloth file ends in its header.");
	return true;
}

bool L_ClothInstance::ReadNodes(L_File& file, uint32_t version)
{
	const bool inGridOrder = version >= 102;
	uint32_t count = 0;
	if (!file.ReadU32(count))
		return Fail("The cloth file ends before its nodes.");
	if (!Fits(file, count, inGridOrder ? NodeBytesNew : NodeBytesOld))
		return Fail("The cloth's node count is larger than its file.");
	if (count > MaximumNodes)
		return Fail("The cloth has more nodes than its index buffer can address.");
	const uint32_t w = m_parameters.width, h = m_parameters.height;
	// Multiplied in 64 bits: a 65536 by 65536 grid would wrap to 0 in 32 bits and match an empty
	// node list.
	if (inGridOrder && uint64_t(w) * h != count)
		return Fail("The cloth's node count is not its grid's width times height.");
	m_nodes.reset(new L_ClothNode[count]);
	m_nodeCount = count;
	// Two vertices per node, one for each side of the cloth; the back side's follow all of the
	// front's.
	m_vertexCount = 2 * count;
	for (uint32_t i = 0; i < count; ++i)
	{
		L_ClothNode& node = m_nodes[i];
		uint8_t dynamic = 0;
		if (!file.Read(&node.gridIndex, 2, 1) || !ReadParticle(file, node) || !file.Read(&dynamic, 1, 1) || !file.ReadU32(node.value))
			return Fail("The cloth file ends in its nodes.");
		node.dynamic = dynamic != 0;
		if (inGridOrder)
		{
			// The word is not kept, but it must be read for the next node to start at the right
			// byte.
			uint32_t dropped = 0;
			if (!file.ReadU32(dropped))
				return Fail("The cloth file ends in its nodes.");
			// The four links follow from the position in the grid. With a width of 4 and a height
			// of 3, node 6 is column 2, row 1: left 5, right 7, up 2, down 10. Nodes on an edge
			// get null on that side.
			const uint32_t column = i % w, row = i / w;
			node.left = column > 0 ? &m_nodes[i - 1] : nullptr;
			node.right = column + 1 < w ? &m_nodes[i + 1] : nullptr;
			node.up = row > 0 ? &m_nodes[i - w] : nullptr;
			node.down = row + 1 < h ? &m_nodes[i + w] : nullptr;
			continue;
		}
		uint16_t neighbours[4];
		if (!file.Read(neighbours, 2, 4))
			return Fail("The cloth file ends in its nodes.");
		// The file lists the neighbours in this order. A link may point to a node that is not read
		// yet, because the whole array is already allocated.
		L_ClothNode** links[4] = {&node.left, &node.right, &node.up, &node.down};
		for (int k = 0; k < 4; ++k)
		{
			if (neighbours[k] != NoNeighbour && neighbours[k] >= count)
				return Fail("A cloth node's neighbour is not one of its nodes.");
			*links[k] = neighbours[k] == NoNeighbour ? nullptr : &m_nodes[neighbours[k]];
		}
	}
	return true;
}

bool L_ClothInstance::ReadSprings(L_File& file, uint32_t version)
{
	uint32_t count = 0;
	if (!file.ReadU32(count))
		return Fail("The cloth file ends before its springs.");
	if (!Fits(file, count, SpringBytes))
		return Fail("The cloth's spring count is larger than its file.");
	m_springs.reset(new L_ClothSpring[count]);
	m_springCount = count;
	for (uint32_t s = 0; s < count; ++s)
	{
		L_ClothSpring& spring = m_springs[s];
		uint16_t ends[2];
		float values[3];
		if (!file.Read(&spring.kind, 4, 1) || !file.Read(ends, 2, 2) || !file.Read(values, 4, 3))
			return Fail("The cloth file ends in its springs.");
		uint64_t a = ends[0], b = ends[1];
		// Tested on the numbers as stored, before they are converted, so the nodes must have been
		// read by now. Step later uses the ends without a check of its own.
		if (a >= m_nodeCount || b >= m_nodeCount)
			return Fail("A cloth spring joins a node the cloth does not have.");
		if (version >= 102)
		{
			a = ClothRowMajorIndex(a, m_parameters.width, m_parameters.height);
			b = ClothRowMajorIndex(b, m_parameters.width, m_parameters.height);
		}
		spring.nodeA = uint32_t(a);
		spring.nodeB = uint32_t(b);
		spring.restLength = values[0];
		spring.stiffness = values[1];
		spring.damping = values[2];
		spring.active = true;
	}
	return true;
}

bool L_ClothInstance::ReadParameters(L_File& file, uint32_t version)
{
	// Read into a local block, so m_parameters changes only once the block has passed its checks.
	// The structure is read whole, so its memory layout is the file's layout.
	L_ClothParameters block;
	if (!file.Read(&block, sizeof block, 1))
		return Fail("The cloth file ends in its parameters.");
	// ReadNodes and the index conversion below divide by the width.
	if (block.width == 0 || block.height == 0)
		return Fail("The cloth's grid has no width or no height.");
	// Step divides by this value after turning it into an unsigned number: 0 would divide by zero,
	// and a negative one would become huge.
	if (block.largestSubStep <= 0)
		return Fail("The cloth's largest sub-step is not above 0 milliseconds.");
	m_parameters = block;
	const uint32_t w = block.width, h = block.height;
	if (version < 102)
	{
		// The nodes came before the block: their grid indices become row-major now.
		for (uint32_t i = 0; i < m_nodeCount; ++i)
		{
			// With a width of 4 and a height of 3, index 6 becomes 6 / 4 + (6 % 4) * 3 = 7.
			const uint32_t g = m_nodes[i].gridIndex;
			m_nodes[i].gridIndex = uint16_t(g / w + (g % w) * h);
		}
		// A 4 by 3 grid gives 2 * (16 + 15 - 6) = 50. A 1 by 1 grid gives -4, which is stored as
		// 0, so Finish creates no index buffer for it.
		const int64_t indices = 2 * (int64_t(w) * (h + 1) + int64_t(h) * (w + 1) - 6);
		// Held below 2^32 so that the check against the vertices in Finish sees it whole.
		m_indexCount = indices <= 0 ? 0 : (indices > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(indices));
	}
	uint32_t count = 0;
	if (!file.ReadU32(count))
		return Fail("The cloth file ends before its pins.");
	if (!Fits(file, count, PinBytes))
		return Fail("The cloth's pin count is larger than its file.");
	for (uint32_t i = 0; i < count; ++i)
	{
		L_ClothPin pin;
		if (!file.ReadU32(pin.index) || !file.ReadU32(pin.value))
			return Fail("The cloth file ends in its pins.");
		if (version >= 102)
		{
			// The nodes are not read yet: the grid tells how many there will be.
			const uint64_t stored = ClothRowMajorIndex(pin.index, w, h);
			// The stored index is compared with the 64-bit product of the grid, not with
			// m_nodeCount, which is still 0 here for these versions.
			if (pin.index >= uint64_t(w) * h)
				return Fail("A cloth pin holds a node the cloth does not have.");
			pin.index = uint32_t(stored);
		}
		m_pins.PushBack(pin);
	}
	return true;
}

bool L_ClothInstance::ReadMaterialRecord(L_File& file, uint32_t version, L_ArchiveStreamSource* materials)
{
	// The record differs by version: 100 has two words, of which the first is the animation number
	// of stage 0; 101 has a number per stage and 32 bytes that are skipped; 102 and 103 have a
	// number per stage and a material number. A stage number of -1 means no animation.
	uint32_t numbers[Stages];
	if (version == 100)
	{
		uint32_t words[2];
		if (!file.Read(words, 4, 2))
			return Fail("The cloth file ends in its material.");
		for (int32_t& number : m_uvNumbers)
			number = -1;
		m_uvNumbers[0] = int32_t(words[0]);
		m_material = L_MaterialManager::CreateMaterial();
		if (L_Material* material = L_MaterialManager::GetMaterial(m_material))
		{
			material->diffuseSource = material->specularSource = D3DMCS_MATERIAL;
			material->stages[0].colorOp = D3DTOP_MODULATE;
			material->stages[0].colorArg1 = D3DTA_TEXTURE;
			material->stages[0].colorArg2 = D3DTA_DIFFUSE;
		}
		return true;
	}
	if (!file.Read(numbers, 4, Stages))
		return Fail("The cloth file ends in its material.");
	for (int stage = 0; stage < Stages; ++stage)
		m_uvNumbers[stage] = int32_t(numbers[stage]);
	if (version == 101)
	{
		uint8_t dropped[32];
		if (!file.Read(dropped, 1, sizeof dropped))
			return Fail("The cloth file ends in its material.");
		return true;
	}
	if (!file.ReadU32(m_materialNumber))
		return Fail("The cloth file ends in its material.");
	// Without a number m_material stays null, and RefreshMaterial creates a material at the end of
	// the load.
	if (m_materialNumber == 0)
		return true;
	// Read into a fresh material and copied over the new one.
	m_material = L_MaterialManager::CreateMaterial();
	// If the load below fails, the new material stays in m_material and is released by the Reset
	// in Load.
	L_Material* material = L_MaterialManager::GetMaterial(m_material);
	L_Material fresh;
	if (material == nullptr || !fresh.LoadFromArchive(m_materialNumber, materials))
		return Fail("The cloth's material could not be loaded.");
	*material = fresh;
	return true;
}

bool L_ClothInstance::Finish(uint32_t version)
{
	// Checked before the index buffer is created from this count. 12 nodes have 24 vertices and
	// allow 144 indices.
	if (m_indexCount > IndicesPerVertex * m_vertexCount)
		return Fail("The cloth's index count is larger than its grid can use.");
	// Pins of versions 100 and 101 name their nodes as they are; the later ones were checked
	// against the grid as they were read.
	for (const L_ValueList<L_ClothPin>::Node* pin = m_pins.GetHead(); version <= 101 && pin != nullptr; pin = pin->next)
		if (pin->element.index >= m_nodeCount)
			return Fail("A cloth pin holds a node the cloth does not have.");
	m_serial = ++g_serialCounter;
	// Must come before FillTexCoords, which writes into these buffers, and before the index buffer
	// is created, because CreateBuffers starts by releasing that one too.
	CreateBuffers();
	for (int stage = 0; stage < Stages; ++stage)
		if (m_uvNumbers[stage] != -1)
			SetStageUVAnimation(m_uvNumbers[stage], uint32_t(stage));
	// Needs the loop above: it raises m_stageCount and binds the animations whose frames give the
	// rectangles.
	FillTexCoords();
	if (m_indexCount != 0)
		m_indexBuffer = L_IndexBufferManager::CreateStatic(m_indexCount, true);
	m_loaded = true;
	m_headerByte = 1;
	// Takes the material's colours as the cloth's own and puts the stage textures on it, including
	// on a material it has just created.
	RefreshMaterial(true);
	if (version <= 102)
		ConvertPins();
	// Runs after the conversion because it tests the value that stepping will use. The buffers
	// exist by now; on failure Load's Reset releases them.
	if (!CheckPins())
		return Fail("A cloth pin holds a node the cloth does not have.");
	return true;
}

// A pin of the file names its node row-major; from here on a pin keeps the column-major index
// whose R is that node: the first such index below the vertex count, or the value unchanged.
void L_ClothInstance::ConvertPins()
{
	const uint32_t w = m_parameters.width, h = m_parameters.height;
	for (L_ValueList<L_ClothPin>::Node* pin = m_pins.GetHead(); pin != nullptr; pin = pin->next)
	{
		const uint32_t v = pin->element.index;
		// Inverts the mapping by trying one index after another, so the cost grows with pins times
		// vertices; it is paid once per load.
		for (uint32_t i = 0; i < m_vertexCount; ++i)
			if (ClothRowMajorIndex(i, w, h) == v)
			{
				pin->element.index = i;
				break;
			}
	}
}

bool L_ClothInstance::CheckPins() const
{
	// Puts each pin through the same mapping as Step and NextPin, so an index that ConvertPins
	// could not match is caught here when it leads outside the nodes.
	for (const L_ValueList<L_ClothPin>::Node* pin = m_pins.GetHead(); pin != nullptr; pin = pin->next)
		if (ClothRowMajorIndex(pin->element.index, m_parameters.width, m_parameters.height) >= m_nodeCount)
			return false;
	return true;
}

// Rendering buffers

bool L_ClothInstance::CreateBuffers()
{
	// The handles are overwritten below, so the old buffers must be released first. This drops the
	// index buffer as well, and it is not created again here.
	ReleaseBuffers();
	if (m_vertexCount == 0)
		return false;
	bool created = true;
	// Each buffer is a separate stream with room for both sides. One failure makes the result
	// false for good, but the remaining buffers are still tried.
	auto create = [&](uint32_t fvf, uint32_t stride)
	{
		const HLVERTEXBUFFER buffer = L_VertexBufferManager::CreateDynamic(fvf, stride, m_vertexCount, true);
		created = created && buffer != nullptr;
		return buffer;
	};
	m_positionBuffer = create(D3DFVF_XYZ, 12);
	if (m_format.normalElement >= 0)
		m_normalBuffer = create(D3DFVF_NORMAL, 12);
	if (m_format.diffuseElement >= 0)
		m_diffuseBuffer = create(D3DFVF_DIFFUSE, 4);
	if (m_format.specularElement >= 0)
		m_specularBuffer = create(D3DFVF_SPECULAR, 4);
	for (int set = 0; set < L_VertexFormat::TextureSets; ++set)
		if (m_format.HasTexCoordSet(set))
			m_texCoordBuffers[set] = create(m_format.GetTexCoordFlags(set), m_format.GetTexCoordSize(set));
	return created;
}

void L_ClothInstance::ReleaseBuffers()
{
	// Handles are set to null after release, so a later call, as from Reset after a failed load,
	// does not release the same buffer twice.
	for (HLVERTEXBUFFER* buffer : {&m_positionBuffer, &m_normalBuffer, &m_diffuseBuffer, &m_specularBuffer})
	{
		L_VertexBufferManager::Release(*buffer);
		*buffer = nullptr;
	}
	for (HLVERTEXBUFFER& buffer : m_texCoordBuffers)
	{
		L_VertexBufferManager::Release(buffer);
		buffer = nullptr;
	}
	L_IndexBufferManager::Release(m_indexBuffer);
	m_indexBuffer = nullptr;
}

// Texture coordinates of one set: down each column from the first node, column after column
// to the right, spread over the rectangle; the back side repeats the front.
void L_ClothInstance::FillTexCoords()
{
	const uint32_t w = m_parameters.width, h = m_parameters.height;
	L_Material* material = L_MaterialManager::GetMaterial(m_material);
	// Writes one set, going from (ua, va) at the first node to (ub, vb) at the last column and
	// row. A set without a buffer, or one that cannot be locked, is left alone.
	auto fill = [&](int set, float ua, float va, float ub, float vb)
	{
		L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(GetTexCoordBuffer(set));
		if (buffer == nullptr || m_nodeCount == 0)
			return;
		auto* data = static_cast<float*>(buffer->Lock(0));
		if (data == nullptr)
			return;
		// A set may hold a single float per vertex; then just the horizontal coordinate is
		// written.
		const uint32_t floats = m_format.GetTexCoordSize(set) / 4;
		// The step between columns: 5 columns over 0 to 1 are 0.25 apart. A single column or row
		// has no gaps to divide by and stays at the start of the range.
		const float du = w > 1 ? (ub - ua) / float(w - 1) : 0.0f;
		const float dv = h > 1 ? (vb - va) / float(h - 1) : 0.0f;
		uint32_t j = 0;
		for (uint32_t column = 0; column < w && j < m_nodeCount; ++column)
		{
			// The first nodes form the top row, and each column is followed through the down
			// links. While the height is above 0 every column writes at least one row, so column
			// never exceeds j and stays within the nodes.
			const L_ClothNode* node = &m_nodes[column];
			for (uint32_t row = 0; node != nullptr && row < h && j < m_nodeCount; ++row, node = node->down, ++j)
			{
				float* front = data + size_t(j) * floats;
				// With 12 nodes, the back of vertex 3 is vertex 15.
				float* back = data + size_t(j + m_nodeCount) * floats;
				front[0] = back[0] = ua + du * float(column);
				if (floats > 1)
					front[1] = back[1] = va + dv * float(row);
			}
		}
		buffer->Unlock();
	};
	if (m_stageCount == 0)
	{
		// Without animation stages the whole texture is spread once over the cloth.
		fill(0, 0.0f, 0.0f, 1.0f, 1.0f);
		return;
	}
	for (uint32_t stage = 0; stage < m_stageCount; ++stage)
	{
		L_UVAnimationInstance& animation = m_uvInstances[stage];
		// Brings the animation to the cloth's own time, so that the corners read below belong to
		// the current frame.
		animation.Update(m_clock);
		// Top-left to bottom-right of the animation's current frame.
		fill(int(stage), animation.corners[2].x, animation.corners[2].y, animation.corners[1].x, animation.corners[1].y);
		if (material != nullptr && animation.GetTexture() != nullptr)
			material->SetStageTexture(stage, animation.GetTexture());
	}
}
