/*
 * Turns the display bits of the terrain's cells into two sets of coloured quads and draws them.
 * Build makes the shared index buffer once, then runs Fill for the layer and for the roadblocks.
 * Fill asks a picker for each cell's colour and sends the coloured ones to a QuadWriter, which
 * spreads them over batch buffers. Draw walks the same buffers by the set's quad count, so that
 * count must match what was written.
 */
#include "CPassabilityOverlay.h"

#include "L_BitArray.h"
#include "L_IndexBuffer.h"
#include "L_Rasterizer.h"
#include "L_Terrain.h"
#include "L_VertexBuffer.h"

#include <cstring>

namespace
{
// Matches VertexFormat byte for byte: three floats (12 bytes) and a packed colour (4 bytes) make
// the 16 of VertexStride.
struct OverlayVertex
{
	float x, y, z;
	uint32_t color;
};
static_assert(sizeof(OverlayVertex) == CPassabilityOverlay::VertexStride);

// A bit of a copy that may be shorter than the terrain: a missing bit counts as set.
bool BitOrSet(const L_BitArray& bits, uint32_t index)
{
	// The length is checked first, so Test is not asked for a bit past the end.
	return index >= bits.GetBitCount() || bits.Test(index);
}

// Fills one batch buffer as the quads are written and hands out a fresh one when it is full.
class QuadWriter
{
public:
	explicit QuadWriter(std::vector<HLVERTEXBUFFER>& buffers) : m_buffers(buffers) {}
	// Unlocks a partly filled last buffer, also when Fill returns early.
	~QuadWriter() { Close(); }

	// A cell's four corners, in the terrain's split: (c, r), (c+1, r), (c, r+1), (c+1, r+1).
	bool Add(const L_Terrain& terrain, uint32_t c, uint32_t r, L_Color color)
	{
		// A buffer is opened at the first quad that needs one, so an overlay without coloured
		// cells locks none.
		if (m_next == nullptr && !Open())
			return false;
		L_Vector corner;
		const uint32_t corners[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
		for (const auto& at : corners)
		{
			terrain.GetVertexPosition(at[0], at[1], corner);
			*m_next++ = {corner.x, corner.y, corner.z, color.value};
		}
		// 2048 quads of 4 vertices fill the 8192 of a buffer. Close clears m_next, which makes the
		// next Add open another.
		if (++m_quadsInBuffer == CPassabilityOverlay::QuadsPerBatch)
			Close();
		return true;
	}

private:
	bool Open()
	{
		// Buffers from an earlier build are used again in order; a new one is created when they
		// run out.
		if (m_used == m_buffers.size())
			m_buffers.push_back(L_VertexBufferManager::CreateStatic(CPassabilityOverlay::VertexFormat, CPassabilityOverlay::VertexStride,
				CPassabilityOverlay::BatchVertices, true));
		L_VertexBuffer* buffer = L_VertexBufferManager::GetObject(m_buffers[m_used]);
		// The discard lock drops the old contents, so each buffer is written from its start.
		void* data = buffer != nullptr ? buffer->Lock(D3DLOCK_DISCARD) : nullptr;
		if (data == nullptr)
			return false;
		m_buffer = buffer;
		m_next = static_cast<OverlayVertex*>(data);
		m_quadsInBuffer = 0;
		++m_used;
		return true;
	}

	void Close()
	{
		// Runs once for a full buffer and again from the destructor; the null pointer makes the
		// second call do nothing.
		if (m_buffer != nullptr)
			m_buffer->Unlock();
		m_buffer = nullptr;
		m_next = nullptr;
	}

	std::vector<HLVERTEXBUFFER>& m_buffers;
	L_VertexBuffer* m_buffer = nullptr;
	OverlayVertex* m_next = nullptr;
	uint32_t m_quadsInBuffer = 0;
	size_t m_used = 0;
};
}

// The order of the tests decides: forced open wins over both other bits, and a cell that is shut
// and also painted shows as Shut. On false the colour is left as it was.
bool CPassabilityOverlay::LayerCellColor(bool rawPassable, bool allowed, bool forcedOpen, L_Color& color)
{
	if (forcedOpen)
		color = ForcedOpen;
	else if (!rawPassable)
		color = Shut;
	else if (!allowed)
		color = PaintedShut;
	else
		return false;
	return true;
}

CPassabilityOverlay::~CPassabilityOverlay()
{
	Release();
}

void CPassabilityOverlay::ReleaseSet(QuadSet& set)
{
	for (HLVERTEXBUFFER buffer : set.buffers)
		L_VertexBufferManager::Release(buffer);
	set.buffers.clear();
	set.quads = 0;
}

void CPassabilityOverlay::Release()
{
	ReleaseSet(m_layer);
	ReleaseSet(m_roadblocks);
	if (m_indices != nullptr)
		L_IndexBufferManager::Release(m_indices);
	m_indices = nullptr;
	m_built = false;
}

bool CPassabilityOverlay::EnsureIndices()
{
	// The indices depend on the batch size alone, so later builds keep them.
	if (m_indices != nullptr)
		return true;
	m_indices = L_IndexBufferManager::CreateStatic(QuadsPerBatch * 6, true);
	L_IndexBuffer* indices = L_IndexBufferManager::GetObject(m_indices);
	uint16_t* out = indices != nullptr ? static_cast<uint16_t*>(indices->Lock(0)) : nullptr;
	if (out == nullptr)
	{
		// The handle is given back and cleared, or the next call would take the unfilled buffer
		// for a ready one.
		L_IndexBufferManager::Release(m_indices);
		m_indices = nullptr;
		return false;
	}
	// Both triangles of a quad keep the terrain's diagonal, from (c+1, r) to (c, r+1), so that
	// the quad lies on the ground it covers.
	for (uint32_t quad = 0; quad < QuadsPerBatch; ++quad)
	{
		// The last quad, 2047, has base 8188 and top index 8191, well within 16 bits.
		const uint16_t base = uint16_t(quad * 4);
		// Quad 1 gives 4, 5, 6 and 5, 7, 6: the shared edge 5-6 is the diagonal.
		const uint16_t triangles[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
		std::memcpy(out + quad * 6, triangles, sizeof(triangles));
	}
	indices->Unlock();
	return true;
}

template <typename Picker>
void CPassabilityOverlay::Fill(QuadSet& set, const L_Terrain& terrain, Picker pick)
{
	set.quads = 0;
	QuadWriter writer(set.buffers);
	const uint32_t columns = terrain.GetCellColumns(), rows = terrain.GetCellRows();
	L_Color color;
	for (uint32_t r = 0; r < rows; ++r)
		for (uint32_t c = 0; c < columns; ++c)
			if (pick(c + r * columns, color))
			{
				// A failed lock ends the fill; quads then counts just those written before it.
				if (!writer.Add(terrain, c, r, color))
					return;
				++set.quads;
			}
}

void CPassabilityOverlay::Build(const L_Terrain& terrain, const L_BitArray& rawGrid, const L_BitArray& allowMask,
	const L_BitArray& forceOpenMask, const L_BitArray& roadblockMask)
{
	// Cleared first, so a build that returns early does not report itself as built.
	m_built = false;
	if (!terrain.IsCreated() || !EnsureIndices())
		return;
	Fill(m_layer, terrain,
		[&](uint32_t cell, L_Color& color)
		{
			// A missing force-open bit counts as clear, the opposite of the other masks, so that
			// missing cells stay undrawn.
			const bool forced = cell < forceOpenMask.GetBitCount() && forceOpenMask.Test(cell);
			return LayerCellColor(BitOrSet(rawGrid, cell), BitOrSet(allowMask, cell), forced, color);
		});
	Fill(m_roadblocks, terrain,
		[&](uint32_t cell, L_Color& color)
		{
			color = Roadblock;
			// A clear bit marks a roadblock.
			return !BitOrSet(roadblockMask, cell);
		});
	m_built = true;
}

void CPassabilityOverlay::Draw(const QuadSet& set) const
{
	// 5000 quads are drawn as 2048, 2048 and 904. Buffers left from a larger build are skipped
	// once the count reaches zero.
	uint32_t left = set.quads;
	for (size_t i = 0; i < set.buffers.size() && left > 0; ++i)
	{
		const uint32_t quads = left < QuadsPerBatch ? left : QuadsPerBatch;
		L_Rasterizer::DrawTriangleList(quads * 2, set.buffers[i], m_indices, 0, 0, quads * 4);
		left -= quads;
	}
}

void CPassabilityOverlay::DrawLayer() const
{
	Draw(m_layer);
}

void CPassabilityOverlay::DrawRoadblocks() const
{
	Draw(m_roadblocks);
}
