// The passability overlays the 3D view lays over the terrain: one translucent quad per cell at
// the terrain's vertex heights, in the colour of what the cell's display bits say (the shown
// layer's cells, and the roadblock cells). The quads are kept in vertex buffers of at most
// BatchVertices vertices and drawn every frame as they are; they are built again only when
// the document's display copies change, since a large map holds hundreds of thousands of cells.
#pragma once

#include "L_Color.h"
#include "L_ResourcePool.h"

#include <cstdint>
#include <vector>

class L_BitArray;
class L_Terrain;

class CPassabilityOverlay
{
public:
	static constexpr uint32_t BatchVertices = 8192;
	static constexpr uint32_t QuadsPerBatch = BatchVertices / 4;
	static constexpr float Alpha = 0.4f;
	static constexpr uint32_t VertexFormat = 0x42; // position, diffuse
	static constexpr uint32_t VertexStride = 16;

	// The colours at alpha 0.4 (0x66): a forced-open cell blue, a cell the slope or the water
	// shuts red, a cell painted impassable orange (1, 0.5, 0), a roadblock cell white.
	static constexpr L_Color ForcedOpen{0x660000FFu};
	static constexpr L_Color Shut{0x66FF0000u};
	static constexpr L_Color PaintedShut{0x66FF7F00u};
	static constexpr L_Color Roadblock{0x66FFFFFFu};

	// The layer overlay's colour of a cell from its raw-grid, allow-mask and force-open bits;
	// false for a cell drawn in no colour (passable and neither painted).
	static bool LayerCellColor(bool rawPassable, bool allowed, bool forcedOpen, L_Color& color);

	CPassabilityOverlay() = default;
	~CPassabilityOverlay();
	CPassabilityOverlay(const CPassabilityOverlay&) = delete;
	CPassabilityOverlay& operator=(const CPassabilityOverlay&) = delete;

	// Every buffer given back; the overlay is empty until the next Build.
	void Release();
	bool IsBuilt() const { return m_built; }

	// The quads again from the display copies over the terrain. A copy shorter than the
	// terrain's cells counts its missing cells as set (nothing drawn for them).
	void Build(const L_Terrain& terrain, const L_BitArray& rawGrid, const L_BitArray& allowMask,
		const L_BitArray& forceOpenMask, const L_BitArray& roadblockMask);
	// Drawn with the render states the caller set.
	void DrawLayer() const;
	void DrawRoadblocks() const;

	uint32_t GetLayerQuadCount() const { return m_layer.quads; }
	uint32_t GetRoadblockQuadCount() const { return m_roadblocks.quads; }
	uint32_t GetBufferCount() const { return uint32_t(m_layer.buffers.size() + m_roadblocks.buffers.size()); }

private:
	// One overlay's quads: full buffers but the last.
	struct QuadSet
	{
		std::vector<HLVERTEXBUFFER> buffers;
		uint32_t quads = 0;
	};

	// Writes the quads of the cells whose colour the picker gives, keeping the buffers it has.
	template <typename Picker>
	void Fill(QuadSet& set, const L_Terrain& terrain, Picker pick);
	void Draw(const QuadSet& set) const;
	bool EnsureIndices();
	static void ReleaseSet(QuadSet& set);

	QuadSet m_layer;
	QuadSet m_roadblocks;
	HLINDEXBUFFER m_indices = nullptr; // the quads of one full batch, shared
	bool m_built = false;
};
