/*
 * Writes terrain-set files byte by byte and turns a TerrainBuild into a saved terrain section. For
 * a section, BuildTerrainField computes plain per-vertex arrays, TerrainDescFor picks a layout
 * that fits them, and ApplyTerrainField copies them into an L_Terrain; WriteTerrainSection runs
 * these in that order, then paints and saves. The arrays are indexed column + row * (columns + 1),
 * since a grid has one more vertex than cells each way. The pseudo-random content follows from the
 * seed and the order of the generator's calls, so reordering those loops changes the output.
 */
#include "TerrainWriters.h"

#include "L_Terrain.h"
#include "L_TerrainVertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace TerrainWriters
{
namespace
{
void Word(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		out.push_back(uint8_t(value >> (8 * i)));
}

// The engine's string form, narrow: flag 1, the count with the terminator, the bytes.
void Text(std::vector<uint8_t>& out, const std::string& text)
{
	// "Dirt" becomes 1, then 5 0 0 0, its four letters and a 0: ten bytes. An empty string still
	// takes six.
	out.push_back(1);
	Word(out, uint32_t(text.size() + 1));
	out.insert(out.end(), text.begin(), text.end());
	out.push_back(0);
}

// A small deterministic generator of our own, so the content does not follow the engine's.
struct Generator
{
	uint32_t state;
	// A zero state would stay zero through the shifts and xors of Next, so seed 0 is replaced by a
	// fixed non-zero value.
	explicit Generator(uint32_t seed) : state(seed != 0 ? seed : 0x9E3779B9u) {}
	uint32_t Next()
	{
		state ^= state << 13;
		state ^= state >> 17;
		state ^= state << 5;
		return state;
	}
	float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
};

// Smooth value noise over a lattice of 8-cell squares, two octaves.
struct Noise
{
	uint32_t seed;
	float Lattice(int32_t x, int32_t y, uint32_t octave) const
	{
		// Hashes the lattice point instead of storing a table, so a point gives the same value
		// whenever it is asked for. Negative coordinates wrap in the unsigned cast. The low 16
		// bits over 65535 give 0 to 1, both ends included.
		uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ (seed + octave) * 0xCB1AB31Fu;
		h ^= h >> 13;
		h *= 0x5BD1E995u;
		h ^= h >> 15;
		return float(h & 0xFFFFu) / 65535.0f;
	}
	float Smooth(float x, float y, uint32_t octave) const
	{
		// floor rather than a plain cast, which would round negative coordinates towards zero and
		// make the fraction negative.
		const int32_t x0 = int32_t(std::floor(x)), y0 = int32_t(std::floor(y));
		float fx = x - float(x0), fy = y - float(y0);
		// The easing curve 3t^2 - 2t^3 is level at 0 and 1, so neighbouring squares meet without a
		// crease; 0.25 becomes 0.15625.
		fx = fx * fx * (3.0f - 2.0f * fx);
		fy = fy * fy * (3.0f - 2.0f * fy);
		const float a = Lattice(x0, y0, octave), b = Lattice(x0 + 1, y0, octave);
		const float c = Lattice(x0, y0 + 1, octave), d = Lattice(x0 + 1, y0 + 1, octave);
		return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
	}
	// The weights add up to 1, which keeps the result within 0 to 1. The second, weaker octave
	// uses 3-cell squares.
	float At(float x, float y) const { return 0.7f * Smooth(x / 8.0f, y / 8.0f, 0) + 0.3f * Smooth(x / 3.0f, y / 3.0f, 1); }
};

float ShapeHeight(const TerrainBuild& build, const Noise& noise, uint32_t c, uint32_t r)
{
	// c and r count vertices, so u and v reach exactly 1 at the last column and row.
	const float u = float(c) / float(build.columns), v = float(r) / float(build.rows);
	switch (build.shape)
	{
	case TerrainShape::Flat:
		return build.base;
	case TerrainShape::Tilted:
		return build.base + build.amplitude * u;
	case TerrainShape::Ridge:
		// Full height at u = 0.5, half at 0.375 and back to the base at 0.25 and 0.75.
		return build.base + build.amplitude * std::fmax(0.0f, 1.0f - std::fabs(u - 0.5f) * 4.0f);
	case TerrainShape::Bowl:
	{
		const float du = u - 0.5f, dv = v - 0.5f;
		// A corner has 0.25 + 0.25 = 0.5, doubled to the full amplitude; the middle of a side gets
		// half of it.
		return build.base + build.amplitude * 2.0f * (du * du + dv * dv);
	}
	case TerrainShape::Noise:
		return build.base + build.amplitude * noise.At(float(c), float(r));
	}
	return build.base;
}
}

std::vector<uint8_t> WriteTerrainSet(const TerrainSet& set, uint32_t version)
{
	std::vector<uint8_t> out;
	Word(out, version);
	// Each version adds fields to the one before, and a reader meets them in this order: number
	// and title stand before the texture count, the later texture fields behind the letter.
	if (version >= 4)
	{
		Word(out, set.number);
		Text(out, set.title);
	}
	Word(out, uint32_t(set.textures.size()));
	for (const TerrainSetTexture& texture : set.textures)
	{
		Text(out, texture.name);
		out.push_back(texture.letter);
		if (version >= 2)
		{
			Text(out, texture.secondName);
			Word(out, texture.firstValue);
		}
		if (version >= 3)
			Word(out, texture.secondValue);
	}
	Word(out, uint32_t(set.kinds.size()));
	for (const std::string& kind : set.kinds)
		Text(out, kind);
	return out;
}

TerrainSet SampleTerrainSet()
{
	TerrainSet set;
	set.number = 3;
	set.title = "Sample Meadow";
	// The letters are the ones WriteTerrainSection paints when a build brings no cornerLetter of
	// its own.
	set.textures = {
		{"Grass", 'A', "grass", 1, 10},
		{"Dirt", 'B', "dirt", 2, 20},
		{"Rock", 'C', "rock", 3, 30},
	};
	set.kinds = {"Primary", "Binary_AB"};
	return set;
}

namespace
{
// The eight neighbours of a vertex inside the field.
template <typename Visit>
void ForNeighbours(const TerrainBuild& build, uint32_t c, uint32_t r, Visit visit)
{
	for (int32_t dr = -1; dr <= 1; ++dr)
		for (int32_t dc = -1; dc <= 1; ++dc)
		{
			// Signed, so that a step left of column 0 gives -1 and fails the test instead of
			// wrapping. The upper bounds are inclusive because these are vertices; a grid corner
			// has three neighbours.
			const int32_t nc = int32_t(c) + dc, nr = int32_t(r) + dr;
			if ((dc != 0 || dr != 0) && nc >= 0 && nr >= 0 && nc <= int32_t(build.columns) && nr <= int32_t(build.rows))
				visit(uint32_t(nc), uint32_t(nr));
		}
}

void AddPond(const TerrainBuild& build, const TerrainPond& pond, TerrainField& field)
{
	const uint32_t perRow = build.columns + 1;
	// Checked before the field is touched: a pond centred off the grid or without a lake id
	// changes nothing.
	if (pond.column > build.columns || pond.row > build.rows || pond.lakeId == 0)
		return;
	for (uint32_t r = 0; r <= build.rows; ++r)
		for (uint32_t c = 0; c <= build.columns; ++c)
		{
			const float dx = float(c) - float(pond.column), dy = float(r) - float(pond.row);
			const float distance = std::sqrt(dx * dx + dy * dy);
			// Strictly less, so a radius of 0 never reaches the division below.
			if (distance < pond.radius)
			{
				float& height = field.heights[c + r * perRow];
				// The hollow is a cone: with level 5, depth 1 and radius 2 the middle sinks to 4
				// and a vertex one cell away to 4.5. Taking the minimum leaves ground that is
				// already deeper as it is.
				height = std::min(height, pond.waterLevel - pond.depth * (1.0f - distance / pond.radius));
			}
		}
	const uint32_t lake = uint32_t(pond.lakeId) << TerrainWaterLakeShift;
	// A vertex that is already under water or shore keeps its lake; this pond neither takes it
	// over nor spreads through it.
	const auto unclaimed = [&](uint32_t c, uint32_t r)
	{ return (field.water[c + r * perRow] & (TerrainWaterUnder | TerrainWaterShore)) == 0; };
	std::vector<std::pair<uint32_t, uint32_t>> members{{pond.column, pond.row}};
	// If the middle is taken or above the level, no water is placed, but the hollow sunk above
	// remains.
	if (!unclaimed(pond.column, pond.row) || field.heights[pond.column + pond.row * perRow] > pond.waterLevel)
		return;
	field.water[pond.column + pond.row * perRow] |= lake | TerrainWaterUnder;
	// Walked by index because the visit appends to members, which may move its storage. A vertex
	// is marked before it is appended, so it joins only once.
	for (size_t m = 0; m < members.size(); ++m)
		ForNeighbours(build, members[m].first, members[m].second, [&](uint32_t c, uint32_t r)
			{
			if (unclaimed(c, r) && field.heights[c + r * perRow] <= pond.waterLevel)
			{
				field.water[c + r * perRow] |= lake | TerrainWaterUnder;
				members.emplace_back(c, r);
			} });
	// Shore waits until the fill is complete; marked earlier, it would claim low vertices that
	// still have to become members.
	for (const auto& [mc, mr] : members)
		ForNeighbours(build, mc, mr, [&](uint32_t c, uint32_t r)
			{
			if (unclaimed(c, r))
				field.water[c + r * perRow] |= lake | TerrainWaterShore; });
}
} // namespace

bool BuildTerrainField(const TerrainBuild& build, TerrainField& field)
{
	// Written as a negated comparison so that a NaN spacing is refused too.
	if (build.columns < 1 || build.columns > 1024 || build.rows < 1 || build.rows > 1024 || !(build.spacing > 0.0f))
		return false;
	field = {};
	field.columns = build.columns;
	field.rows = build.rows;
	field.spacing = build.spacing;
	const uint32_t perRow = build.columns + 1;
	const size_t count = size_t(perRow) * (build.rows + 1);
	field.heights.resize(count);
	field.diffuse.assign(count, 0xFFFFFFFFu);
	field.shade.assign(count, 0);
	field.water.assign(count, uint32_t(build.waterTranslucency) << 8);
	const Noise noise{build.seed};
	for (uint32_t r = 0; r <= build.rows; ++r)
		for (uint32_t c = 0; c <= build.columns; ++c)
			field.heights[c + r * perRow] = ShapeHeight(build, noise, c, r);

	// Each vertex draws once for its grey, and once more for the hole test when holes are on and
	// it owns a cell. Turning holes on therefore shifts the greys that follow.
	Generator generator(build.seed);
	for (uint32_t r = 0; r <= build.rows; ++r)
		for (uint32_t c = 0; c <= build.columns; ++c)
		{
			const size_t n = c + size_t(r) * perRow;
			// The low six bits add 0 to 63, giving greys from 160 to 223.
			const uint32_t grey = 160 + (generator.Next() & 63);
			field.diffuse[n] = 0xFF000000u | grey << 16 | grey << 8 | grey;
			// The last column and row own no cell, so they cannot be holes.
			if (build.holeOneIn != 0 && c < build.columns && r < build.rows && generator.Next() % build.holeOneIn == 0)
				field.shade[n] |= TerrainShadeHole;
			if (build.shadows && c < build.columns)
			{
				// Measures the step to the next vertex in the row only; the last column has none,
				// and n + 1 would be the next row's start. A rise of 1.5 at spacing 1 gives level
				// 48, and from a slope of 2 on the level stays at 63.
				const float slope = std::fabs(field.heights[n + 1] - field.heights[n]) / build.spacing;
				const uint32_t level = uint32_t(std::fmin(63.0f, slope * 32.0f));
				field.shade[n] |= level << TerrainShadowShift;
			}
		}
	if (build.lakeId != 0)
	{
		// Under water below the level; shore where a dry vertex touches a wet one. Bits 8-15
		// carry the lake tool's translucency.
		for (uint32_t r = 0; r <= build.rows; ++r)
			for (uint32_t c = 0; c <= build.columns; ++c)
			{
				const size_t n = c + size_t(r) * perRow;
				// Strictly below: a vertex exactly at the level stays dry here, whereas AddPond
				// counts it as wet.
				if (field.heights[n] < build.waterLevel)
					field.water[n] = uint32_t(build.lakeId) << TerrainWaterLakeShift | 127u << 8 | TerrainWaterUnder;
			}
		// A second pass, because a vertex's neighbours to the right and below must already carry
		// their under-water flag.
		for (uint32_t r = 0; r <= build.rows; ++r)
			for (uint32_t c = 0; c <= build.columns; ++c)
			{
				const size_t n = c + size_t(r) * perRow;
				if ((field.water[n] & TerrainWaterUnder) != 0)
					continue;
				// Only the four direct neighbours count here, not the eight of AddPond. Each bound
				// is tested first, since n - 1 at column 0 would be the previous row's end.
				const bool wet = (c > 0 && (field.water[n - 1] & TerrainWaterUnder)) ||
					(c < build.columns && (field.water[n + 1] & TerrainWaterUnder)) ||
					(r > 0 && (field.water[n - perRow] & TerrainWaterUnder)) ||
					(r < build.rows && (field.water[n + perRow] & TerrainWaterUnder));
				if (wet)
					field.water[n] = uint32_t(build.lakeId) << TerrainWaterLakeShift | (field.water[n] & 0xFF00u) | TerrainWaterShore;
			}
	}
	// Ponds come after the lake and in list order, so an earlier claim on a vertex wins.
	for (const TerrainPond& pond : build.ponds)
		AddPond(build, pond, field);
	return true;
}

L_TerrainDesc TerrainDescFor(const TerrainField& field)
{
	L_TerrainDesc desc;
	desc.SetDefaultLayout(float(field.columns) * field.spacing, float(field.rows) * field.spacing);
	desc.spacing = field.spacing;
	// Smaller grids get smaller tiles and patches so that they still divide the grid.
	uint32_t tile = 4;
	// Halves until the tile divides both sides: 6 x 8 cells fail with 4 and take 2. A tile of 1
	// divides any grid, which ends the loop.
	while (tile > 1 && (field.columns % tile != 0 || field.rows % tile != 0))
		tile /= 2;
	uint32_t patch = tile * 8;
	// Starts at eight tiles and halves until the patch fits both sides or only two tiles are left:
	// 16 x 16 cells go from 32 to 16.
	while (patch > tile * 2 && (patch > field.columns || patch > field.rows))
		patch /= 2;
	for (uint32_t i = 0; i < desc.layers.size(); ++i)
		if (desc.layers[i].kind == 0)
			desc.SetLayerSize(i, tile, tile);
	desc.patchWidth = desc.patchHeight = int32_t(patch);
	desc.tileTableCellWidth = desc.tileTableCellHeight = int32_t(tile);
	return desc;
}

bool ApplyTerrainField(const TerrainField& field, const L_TerrainDesc& desc, L_Terrain& terrain)
{
	// The size check guarantees that the vertex index below means the same vertex in the field's
	// arrays and in the terrain.
	if (!terrain.Create(desc) || terrain.GetCellColumns() != field.columns || terrain.GetCellRows() != field.rows)
		return false;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
	{
		L_TerrainVertex* vertex = terrain.GetVertex(n);
		vertex->height = field.heights[n];
		vertex->diffuse = L_Color(field.diffuse[n]);
		vertex->shade = field.shade[n];
		vertex->water = field.water[n];
	}
	// Planes and bounds derive from the heights, so they are rebuilt only after every vertex is
	// stored.
	terrain.BuildCellPlanes();
	terrain.GetQuadtree().UpdateBounds();
	return true;
}

bool WriteTerrainSection(L_File& file, const TerrainBuild& build)
{
	TerrainField field;
	if (!BuildTerrainField(build, field))
		return false;
	L_Terrain terrain;
	L_TerrainDesc desc = TerrainDescFor(field);
	if (build.patchWidth != 0)
		desc.patchWidth = int32_t(build.patchWidth);
	if (build.patchHeight != 0)
		desc.patchHeight = int32_t(build.patchHeight);
	// The flag sits in the loop condition: with base layers wanted the loop does not run at all.
	for (uint32_t i = 0; i < desc.layers.size() && !build.baseLayers; ++i)
		desc.SetLayerParameter(i, 1);
	if (!ApplyTerrainField(field, desc, terrain))
		return false;
	if (!build.tileSetName.empty())
		terrain.SetTextureSetName(L_String(build.tileSetName.c_str()), build.tileSetNumber);
	// Slot 0 shows the first two layers through the two sets, as the editor sets it up.
	terrain.SetMaterialStageCount(0, 2);
	for (uint32_t stage = 0; stage < 2; ++stage)
	{
		terrain.SetMaterialStageLayer(0, stage, int32_t(stage));
		terrain.SetMaterialStageCoordinateSet(0, stage, int32_t(stage));
	}
	// Both callbacks are needed, and a tile size of 0 would keep the loops below from advancing.
	if (build.cornerLetter && build.tileTexture && terrain.GetTextureLayerWidth(0) != 0 && terrain.GetTextureLayerHeight(0) != 0)
	{
		const uint32_t tileWidth = terrain.GetTextureLayerWidth(0), tileHeight = terrain.GetTextureLayerHeight(0);
		for (uint32_t y = 0; y <= build.rows; y += tileHeight)
			for (uint32_t x = 0; x <= build.columns; x += tileWidth)
				terrain.SetTileType(x, y, build.cornerLetter(x, y));
		// Runs after all corners are set, because a tile's key is read from them. Corners include
		// the last column and row, tiles do not.
		for (uint32_t y = 0; y < build.rows; y += tileHeight)
			for (uint32_t x = 0; x < build.columns; x += tileWidth)
				terrain.SetLayerTexture(0, x, y, build.tileTexture(terrain.GetTileTable().GetCornerKey(x, y)));
	}
	else
		for (uint32_t y = 0; y < build.rows; y += 8)
			for (uint32_t x = 0; x < build.columns; x += 8)
			{
				// Diagonal stripes of 8-cell squares: x = 16, y = 0 gives texture 2, and x = 16, y
				// = 8 gives 0 again.
				terrain.SetLayerTexture(0, x, y, int32_t((x + y) / 8 % 3));
				terrain.SetTileType(x, y, uint8_t('A' + (x / 8) % 3));
			}
	// Called after painting and before saving, so that what it changes reaches the file.
	if (build.finish)
		build.finish(terrain);
	return terrain.ReleaseRenderData() && terrain.Save(file);
}

bool WriteSampleTerrainSection(L_File& file, uint32_t sample)
{
	TerrainBuild build;
	switch (sample)
	{
	case 0:
		build.columns = build.rows = 32;
		return WriteTerrainSection(file, build);
	case 1:
		build.shape = TerrainShape::Noise;
		build.amplitude = 12.0f;
		build.seed = 11;
		build.holeOneIn = 40;
		build.shadows = true;
		build.lakeId = 1;
		// The noise hills span 0 to 12, so ground in the lowest quarter of that range lies under
		// water.
		build.waterLevel = 3.0f;
		return WriteTerrainSection(file, build);
	case 2:
		// 16 cells of spacing 4 make 64 units a side; with the default amplitude the bowl rises
		// from 0 in the middle to 10 at the corners.
		build.columns = build.rows = 16;
		build.spacing = 4.0f;
		build.shape = TerrainShape::Bowl;
		return WriteTerrainSection(file, build);
	default:
		return false;
	}
}
}
