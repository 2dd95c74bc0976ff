// The decal's mesh: one vertex on every terrain vertex of the part of its cell window inside
// the terrain's visible cells, lifted above the ground, coloured like the terrain or in its own
// colour and textured by its generators, written straight into the batch's buffers.
#include "L_Decal.h"
#include "L_DecalBatch.h"
#include "L_MaterialLibrary.h"
#include "L_MaterialManager.h"
#include "L_Terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Lift = 0.01f; // the mesh sits this far above the ground (and the water)
constexpr uint32_t CloudLayer = 1;
}

// Cuts the cell window down to the visible cells and works out where the remaining part lies in
// the image. The results are zeroed first, so an early false leaves an empty window. Ranges are
// half-open and 64-bit, so the sums cannot overflow.
bool L_Decal::ComputeDrawnWindow()
{
	drawnFirstColumn = drawnFirstRow = 0;
	drawnTextureColumnOffset = drawnTextureRowOffset = 0;
	drawnColumnCount = drawnRowCount = 0;
	uint32_t lowColumn = 0, lowRow = 0, highColumn = 0, highRow = 0;
	if (terrain == nullptr || !terrain->IsCreated() || !terrain->GetVisibleCellWindow(lowColumn, lowRow, highColumn, highRow))
		return false;
	const int64_t vx0 = lowColumn;
	const int64_t vy0 = lowRow;
	// The visible window's high cell is inclusive; adding 1 makes it an end, held to the terrain's
	// size.
	const int64_t ce = std::min<int64_t>(int64_t(highColumn) + 1, terrain->GetCellColumns());
	const int64_t re = std::min<int64_t>(int64_t(highRow) + 1, terrain->GetCellRows());
	const int64_t c0 = firstColumn, r0 = firstRow, nc = columnCount, nr = rowCount;
	// Windows that merely touch do not overlap: columns 0 to 4 end at 5, so visible cells starting
	// at 5 fail.
	if (!(c0 < ce && r0 < re && vx0 < c0 + nc && vy0 < r0 + nr))
		return false;
	int64_t column = c0, row = r0, columns = nc, rows = nr;
	int64_t textureColumn = clippedLeftColumns, textureRow = clippedTopRows;
	// The texture column counts cells from the uncut left edge. With 20 columns from 10, 3 already
	// clipped and visible cells from 15, it becomes 15 + 3 - 10 = 8 and 15 columns remain.
	if (c0 < vx0)
	{
		column = vx0;
		textureColumn = vx0 + clippedLeftColumns - c0;
		columns = nc + c0 - vx0;
	}
	if (ce < c0 + nc)
		columns -= c0 + nc - ce;
	// Cutting low rows leaves the texture row alone, because that is counted from the high-row
	// side.
	if (r0 < vy0)
	{
		row = vy0;
		rows = nr + r0 - vy0;
	}
	// With 20 rows from 10, 3 clipped and a visible end of 25, 5 rows go and the texture row
	// becomes 30 + 3 - 25 = 8.
	if (re < r0 + nr)
	{
		rows -= r0 + nr - re;
		textureRow = r0 + nr + clippedTopRows - re;
	}
	drawnFirstColumn = int32_t(column);
	drawnFirstRow = int32_t(row);
	drawnTextureColumnOffset = int32_t(textureColumn);
	drawnTextureRowOffset = int32_t(textureRow);
	drawnColumnCount = int32_t(columns);
	drawnRowCount = int32_t(rows);
	return columns > 0 && rows > 0;
}

void L_Decal::Draw(L_DecalBatch& batch)
{
	if (visible == 0 || !ComputeDrawnWindow())
		return;
	L_Material& look = batch.GetDecalMaterial();
	// A library material takes precedence over the owner's.
	const L_Material* source = libraryMaterial != nullptr ? L_MaterialLibrary::GetMaterialObject(libraryMaterial)
		: ownMaterial != nullptr                          ? L_MaterialManager::GetMaterial(ownMaterial)
														  : nullptr;
	if (source != nullptr)
		look.Copy(*source);
	for (uint32_t stage = 0; stage < StageCount; ++stage)
		look.SetStageTexture(stage, stageTextures[stage]);
	if (drawCallback != nullptr)
		drawCallback(this, drawUserValue);

	// A window larger than the empty buffers goes in bands of whole rows that fit; the
	// generators see the whole drawn window, so the image is the same.
	const int64_t columns = drawnColumnCount;
	// A band of n rows needs n + 1 rows of vertices, hence the - 1. With 65536 vertices, 390150
	// indices and 300 columns, the vertices allow 65536 / 301 - 1 = 216 rows and the indices
	// 390150 / 1800 = 216, so 500 rows go as 216, 216 and 68. The columns are above 0 here, as
	// ComputeDrawnWindow returned true.
	const int64_t byVertices = int64_t(batch.GetVertexCapacity() / uint64_t(columns + 1)) - 1;
	const int64_t byIndices = int64_t(batch.GetIndexCapacity() / uint64_t(columns * 6));
	const int32_t band = int32_t(std::min<int64_t>({drawnRowCount, byVertices, byIndices}));
	// Not even one row fits; a step of 0 would also keep the loop below from ending.
	if (band < 1)
		return;
	// Neighbouring bands both write the row of vertices between them, so no gap opens.
	for (int32_t first = 0; first < drawnRowCount; first += band)
		WriteBand(batch, &look, first, std::min(band, drawnRowCount - first));
}

// Writes the vertices column by column, low row first; the index loop at the end relies on that
// order. The terrain must be set, which ComputeDrawnWindow has checked.
void L_Decal::WriteBand(L_DecalBatch& batch, const L_Material* material, int32_t firstBandRow, int32_t bandRows)
{
	const uint32_t columns = uint32_t(drawnColumnCount);
	const uint32_t rows = uint32_t(bandRows);
	void* vertices = nullptr;
	uint16_t* indices = nullptr;
	uint32_t base = 0;
	// A failed lock skips the decal for this frame.
	if (!batch.Add((columns + 1) * (rows + 1), columns * rows * 6, vertices, indices, base, material, sortKey, additive))
		return;
	const L_VertexFormat& format = batch.GetFormat();
	const L_Terrain& ground = *terrain;
	const float s = ground.GetSpacing();
	// The terrain has one more vertex than cells along a row and numbers its normals row by row:
	// with 100 cells, column 3 of row 2 is 3 + 2 x 101 = 205.
	const uint32_t vertexColumns = ground.GetCellColumns() + 1;
	const bool hasNormal = format.normalElement >= 0;
	const bool hasDiffuse = format.diffuseElement >= 0;
	const bool hasSpecular = format.specularElement >= 0;
	uint32_t n = 0;
	for (uint32_t i = 0; i <= columns; ++i)
	{
		const uint32_t column = uint32_t(drawnFirstColumn) + i;
		const float x = s * float(column);
		for (uint32_t j = 0; j <= rows; ++j, ++n)
		{
			const uint32_t row = uint32_t(drawnFirstRow + firstBandRow) + j;
			const float y = s * float(row);
			float z = ground.GetVertexHeightXY(column, row) + Lift;
			// Tested for each vertex, so a decal across a shore follows the ground on one side and
			// the water on the other.
			if (drawnOnWaterSurface != 0 && IsOverLake(x, y))
				z = GetWaterDepth(x, y) + z + Lift;
			format.SetPosition(vertices, n, x, y, z);
			if (hasNormal)
			{
				L_Vector normal;
				ground.GetVertexNormal(column + row * vertexColumns, normal);
				format.SetNormal(vertices, n, normal.x, normal.y, normal.z);
			}
			if (hasDiffuse)
			{
				// The callback comes first, then the terrain's colour, then the decal's own.
				L_Color color = diffuseColor;
				if (diffuseCallback != nullptr)
					color = diffuseCallback(this, column, row, diffuseUserValue);
				else if (blendsTerrainDiffuse != 0)
					ground.GetDiffuseColor(column, row, color);
				// Set last, so the fade of the time line replaces whatever alpha the chosen colour
				// brought.
				color.SetAlpha(currentAlpha);
				format.SetDiffuse(vertices, n, color.value);
			}
			if (hasSpecular)
			{
				L_Color color = specularColor;
				if (specularCallback != nullptr)
					color = specularCallback(this, column, row, specularUserValue);
				else if (blendsTerrainSpecular != 0)
					ground.GetSpecularColor(column, row, color);
				format.SetSpecular(vertices, n, color.value);
			}
			void* vertex = static_cast<uint8_t*>(vertices) + size_t(n) * format.stride;
			// Generators get terrain columns and rows, not places in the band, which keeps the
			// image continuous from band to band. They also get the vertex itself and so write at
			// index 0.
			for (uint32_t stage = 0; stage < GeneratorCount; ++stage)
				if (generators[stage] != nullptr)
					generators[stage](this, float(column), float(row), stage, format, vertex, generatorUserValues[stage]);
		}
	}
	for (uint32_t i = 0; i < columns; ++i)
		for (uint32_t j = 0; j < rows; ++j)
		{
			// With 2 rows and base 0, cell (1, 0) has v = 3 and right = 6, giving triangles 3, 6,
			// 4 and 4, 6, 7, both wound the same way. The indices fit 16 bits because the batch
			// holds at most 65536 vertices.
			const uint32_t v = base + i * (rows + 1) + j;
			const uint32_t right = v + rows + 1;
			*indices++ = uint16_t(v);
			*indices++ = uint16_t(right);
			*indices++ = uint16_t(v + 1);
			*indices++ = uint16_t(v + 1);
			*indices++ = uint16_t(right);
			*indices++ = uint16_t(right + 1);
		}
}

// Measures the vertex from the decal's centre in repeats of the image, turns that and moves it
// back so that the centre falls on 0.5.
void DecalTexCoordGenerator(L_Decal* decal, float column, float row, uint32_t stage, const L_VertexFormat& format,
	void* vertex, uintptr_t)
{
	if (!format.HasTexCoordSet(int(stage)))
		return;
	const L_Decal& d = *decal;
	const float U = d.spanU;
	const float V = d.spanV;
	// With a span of 2, a step of 0.25 and no offset, the left edge gives -1 and the fourth column
	// after it gives 0, the centre.
	float a = d.stepU * (float(d.drawnTextureColumnOffset) + column - float(d.drawnFirstColumn)) - 0.5f * (U - 1.0f) - d.offsetU - 0.5f;
	// Rows are counted down from the high side, where the texture row offset starts, and then
	// turned over so that b grows with the row.
	const float b = 1.0f - (d.stepV * (float(d.drawnTextureRowOffset + d.drawnRowCount) - (row - float(d.drawnFirstRow))) - 0.5f * (V - 1.0f) - d.offsetV) - 0.5f;
	// Turning in a square space and scaling back keeps the image from shearing.
	const bool spans = U > 0.0f && V > 0.0f;
	// With spans 1 and 2, an a of 0.5 becomes 1 before the turn, and u is halved after it. Without
	// both spans positive the divisions are left out.
	if (spans)
		a = a * V / U;
	const float c = d.rotation.cosine;
	const float s = d.rotation.sine;
	float u = a * c - b * s;
	const float v = a * s + b * c;
	if (spans)
		u = u / V * U;
	// Turned over again: the image's v runs against the terrain's rows.
	format.SetTexCoord2(vertex, 0, int(stage), u + 0.5f, 1.0f - (v + 0.5f));
}

void CloudTexCoordGenerator(L_Decal* decal, float column, float row, uint32_t stage, const L_VertexFormat& format,
	void* vertex, uintptr_t)
{
	const L_Terrain* ground = decal->terrain;
	// Without the cloud layer or a matching coordinate set, the vertex's coordinates stay
	// unwritten.
	if (!format.HasTexCoordSet(int(stage)) || ground == nullptr || ground->GetLayerCount() <= CloudLayer || stage >= ground->GetCoordinateSetCount())
		return;
	const float lw = float(ground->GetTextureLayerWidth(CloudLayer) + 1);
	const float lh = float(ground->GetTextureLayerHeight(CloudLayer) + 1);
	// Only the grid lookup wraps: with a layer width of 8, column 10 reads grid column 1, while
	// the fraction added below is the full 10 / 9.
	const uint32_t m = uint32_t(std::fmod(column, lw));
	const uint32_t n = uint32_t(std::fmod(row, lh));
	const float u = ground->GetGridValueRaw(m, n, stage) + column / lw;
	const float v = ground->GetGridValue(m, n, stage) - row / lh;
	format.SetTexCoord2(vertex, 0, int(stage), u, v);
}

// Does nothing for a decal without its own material. The pan is written into that material itself,
// so whatever else uses it gets the pan too.
void CloudPanCallback(L_Decal* decal, uintptr_t)
{
	if (decal->terrain == nullptr || decal->ownMaterial == nullptr)
		return;
	const L_Material* terrainLook = L_MaterialManager::GetMaterial(decal->terrain->GetMaterial(0));
	L_Material* own = L_MaterialManager::GetMaterial(decal->ownMaterial);
	if (terrainLook == nullptr || own == nullptr)
		return;
	float u = 0.0f, v = 0.0f;
	terrainLook->GetStageTexturePan(1, u, v);
	own->SetStageTexturePan(1, u, v);
}
