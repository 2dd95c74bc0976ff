#include "Environment.h"

#include "EffectCaches.h"
#include "GrassBlade.h"
#include "GrassTileBlades.h"
#include "L_IndexBuffer.h"
#include "L_MaterialManager.h"
#include "L_PointerList.h"
#include "L_Quaternion.h"
#include "L_Rasterizer.h"
#include "L_ScalarMath.h"
#include "L_Terrain.h"
#include "L_TerrainTile.h"
#include "L_UVAnimation.h"
#include "L_UVAnimationInstance.h"
#include "L_VertexBuffer.h"
#include "PlatformTime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t TileCells = 4; // the grass is laid out for 4-cell tiles of one unit a cell

using BladeVertex = GrassBladeVertex;
static_assert(sizeof(BladeVertex) == Environment::Stride);
static_assert(GrassMaxBlades == Environment::BladesPerCell && GrassTableSide == Environment::TableSide);

// The vertices a cell's seats read: the nearest ones and the ones at or below each blade.
struct GroundRect
{
	uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
};

// One tile's blade state. A tile's slot points at its cell; the slot counts only while the
// cell still names that tile and sits in a frame list, so a slot left behind by a freed cell or
// an earlier terrain is never followed into another tile.
// The seats hold while the terrain, the tile's place, the settings and every word of the ground
// they were read from are as they were; the terrain's vertices are written in place by many
// hands (brushes, undo, readers), so the words are compared rather than trusted to a counter.
struct GrassCell
{
	static constexpr uint32_t FreeList = 2; // else the frame list it is in, 0 or 1
	L_TerrainTile* tile = nullptr;
	L_PointerListNode* node = nullptr;
	uint32_t list = FreeList;
	// The blades' motion and seats, made when the cell is first seeded: a hundred cells of them
	// are megabytes, which the field's construction (in the first open) would otherwise write.
	// The seats are what a blade takes from the ground and the settings, the same every frame
	// until one of them changes, so a frame only moves, lights and writes the blades.
	struct Blades
	{
		GrassBladeMotion motion;
		GrassBladeSeats seats;
	};
	std::unique_ptr<Blades> blades;
	const L_Terrain* seatTerrain = nullptr; // null: no seats
	uint32_t seatSettings = 0, seatColumn = 0, seatRow = 0;
	GroundRect seatRect;
	std::vector<uint32_t> seatGround; // the words the seats were read from
};

struct GrassField
{
	L_Terrain* terrain = nullptr;
	bool applied = false;
	GrassSettings settings;
	uint32_t layer = 0;
	uint32_t E = 0, b = 0, V = 0, T = 0;
	float table[Environment::CornerMasks][Environment::TableSide][Environment::TableSide] = {}; // [mask][v][u]
	GrassCell cells[Environment::CellCount];
	L_PointerList freeCells, frameLists[2];
	uint32_t current = 0;
	bool listsReady = false;
	HLVERTEXBUFFER vertexBuffer = nullptr;
	HLINDEXBUFFER indexBuffer = nullptr;
	HLMATERIAL material = nullptr;
	L_PointerListNode* uvNode = nullptr;
	L_UVAnimationInstance uv;
	uint32_t lastFrame = 0;
	L_Vector wind{0.0f, 0.0f, 0.0f};
	L_Vector sun{0.0f, 0.0f, -1.0f};
	uint32_t settingsGeneration = 0; // counts the applied settings, which the seats depend on
	float bladeFractions[Environment::TableSide] = {}; // u / E for the corner fades
	GrassBladeCorners frameCorners; // each blade's UV frame this frame
};

GrassField& Field()
{
	static GrassField field;
	return field;
}

L_PointerList& ListOf(GrassField& field, uint32_t list)
{
	return list == GrassCell::FreeList ? field.freeCells : field.frameLists[list];
}

void MoveCell(GrassField& field, GrassCell& cell, uint32_t list)
{
	ListOf(field, cell.list).RemoveNode(cell.node);
	cell.list = list;
	cell.node = ListOf(field, list).PushBack(&cell);
	if (list == GrassCell::FreeList)
		cell.tile = nullptr;
}

void InitLists(GrassField& field)
{
	field.freeCells.Reset(Environment::CellCount, Environment::CellCount);
	field.frameLists[0].Reset(Environment::CellCount, Environment::CellCount);
	field.frameLists[1].Reset(Environment::CellCount, Environment::CellCount);
	field.current = 0;
	for (GrassCell& cell : field.cells)
	{
		cell.tile = nullptr;
		cell.list = GrassCell::FreeList;
		cell.node = field.freeCells.PushBack(&cell);
	}
	field.listsReady = true;
}

void FreeAllCells(GrassField& field)
{
	if (!field.listsReady)
		return;
	for (GrassCell& cell : field.cells)
		if (cell.list != GrassCell::FreeList)
			MoveCell(field, cell, GrassCell::FreeList);
}

GrassCell* CellOfTile(GrassField& field, L_TerrainTile& tile)
{
	GrassCell* cell = static_cast<GrassCell*>(tile.grassCell);
	if (cell < field.cells || cell >= field.cells + Environment::CellCount || cell->tile != &tile || cell->list != (field.current ^ 1))
		return nullptr;
	return cell;
}

void ReleaseDrawing(GrassField& field)
{
	if (field.vertexBuffer != nullptr)
		L_VertexBufferManager::Release(field.vertexBuffer);
	if (field.indexBuffer != nullptr)
		L_IndexBufferManager::Release(field.indexBuffer);
	if (field.material != nullptr)
		L_MaterialManager::ReleaseMaterial(field.material);
	field.vertexBuffer = nullptr;
	field.indexBuffer = nullptr;
	field.material = nullptr;
	field.uv.Init();
	ReleaseUVAnimation(field.uvNode);
	field.uvNode = nullptr;
}

// Each set bit of the mask raises the density smoothly towards one corner of the tile: bit 0
// high x low y, bit 1 low x low y, bit 2 high x high y, bit 3 low x high y (u along x, v
// along y).
void BuildDensityTable(GrassField& field, uint32_t a)
{
	const double m = 2.0 * a - 0.5;
	for (uint32_t k = 0; k < Environment::CornerMasks; ++k)
		for (uint32_t u = 0; u < field.E; ++u)
			for (uint32_t v = 0; v < field.E; ++v)
			{
				const double r = (u / m - 1.0) * 1.5707963267948966, s = (v / m - 1.0) * 1.5707963267948966;
				double sum = 0.0;
				if ((k & 4) != 0)
					sum += (std::sin(s) + 1.0) * (std::sin(r) + 1.0);
				if ((k & 8) != 0)
					sum += (std::sin(s) + 1.0) * (std::sin(-r) + 1.0);
				if ((k & 1) != 0)
					sum += (std::sin(-s) + 1.0) * (std::sin(r) + 1.0);
				if ((k & 2) != 0)
					sum += (std::sin(-s) + 1.0) * (std::sin(-r) + 1.0);
				field.table[k][v][u] = float(std::clamp(sum * 0.25, 0.0, 1.0));
			}
}

GrassBladeForces Forces(const GrassField& field)
{
	GrassBladeForces forces;
	forces.wind = field.wind;
	forces.springiness = field.settings.springiness;
	forces.motionResistance = field.settings.motionResistance;
	forces.windResponse = field.settings.windResponse;
	forces.maxHeight = field.settings.height;
	return forces;
}

// Bit k of the mask: byte k of the tile's corner key (in memory order) is grass.
uint32_t GrassMask(uint32_t cornerKey)
{
	uint32_t mask = 0;
	for (uint32_t k = 0; k < 4; ++k)
		if (((cornerKey >> (8 * k)) & 0xFF) == Environment::GrassTileType)
			mask |= 1u << k;
	return mask;
}

// What one frame's blades share.
struct FrameView
{
	L_Vector eye, width, sun;
	GrassBladeForces forces;
	int32_t dt = 0;
};

uint32_t FloatWord(float value)
{
	return std::bit_cast<uint32_t>(value);
}

// Walks, word by word, what seats read from the terrain: the grid's extent and the detail
// coordinate set's shape, then for each vertex of the rectangle its colour, its two planes and
// the detail coordinates at it and its diagonal neighbour. Stops when visit answers false.
template <typename Visit>
bool VisitGround(L_Terrain& terrain, const GroundRect& rect, Visit&& visit)
{
	const L_TerrainExtent& extent = terrain.GetExtent();
	const uint32_t sets = terrain.GetCoordinateSetCount(), set = sets > 1 ? 1 : 0;
	const L_TerrainTextureCoordinateSet* coordinates = sets != 0 ? &terrain.GetCoordinateSet(set) : nullptr;
	const uint32_t repeatU = coordinates != nullptr ? std::max(coordinates->GetRepeatWidth(), 1u) : 1;
	const uint32_t repeatV = coordinates != nullptr ? std::max(coordinates->GetRepeatHeight(), 1u) : 1;
	if (!visit(extent.columns) || !visit(extent.rows) || !visit(FloatWord(extent.spacing)) || !visit(FloatWord(extent.inverseSpacing)) ||
		!visit(sets) || !visit(repeatU) || !visit(repeatV))
		return false;
	for (uint32_t row = rect.firstRow; row <= rect.lastRow; ++row)
		for (uint32_t column = rect.firstColumn; column <= rect.lastColumn; ++column)
		{
			const L_TerrainVertex& vertex = *terrain.GetVertex(column + row * terrain.GetWidth());
			if (!visit(vertex.diffuse.value))
				return false;
			for (const L_Plane* plane : {&vertex.upperPlane, &vertex.lowerPlane})
				if (!visit(FloatWord(plane->normal.x)) || !visit(FloatWord(plane->normal.y)) || !visit(FloatWord(plane->normal.z)) ||
					!visit(FloatWord(plane->d)))
					return false;
			if (coordinates == nullptr)
				continue;
			const uint32_t cu = column % repeatU, cv = row % repeatV;
			if (!visit(FloatWord(terrain.GetGridValueRaw(cu, cv, set))) || !visit(FloatWord(terrain.GetGridValue(cu, cv, set))) ||
				!visit(FloatWord(terrain.GetGridValueRaw(cu + 1, cv + 1, set))) || !visit(FloatWord(terrain.GetGridValue(cu + 1, cv + 1, set))))
				return false;
		}
	return true;
}

class TileWriter
{
public:
	TileWriter(GrassField& field, const FrameView& frame) : m_field(field), m_frame(frame), m_terrain(*field.terrain) {}

	// Writes the tile's blades from blade n on; false when the tile was skipped.
	bool Write(L_TerrainTile& tile, BladeVertex* vertices, uint16_t* indices, uint32_t& n);

private:
	void Seed(GrassCell& cell, uint32_t mask, uint32_t c, uint32_t r);
	bool SeatsHold(const GrassCell& cell, uint32_t c, uint32_t r) const;
	void Seat(GrassCell& cell, uint32_t c, uint32_t r);
	void DetailCoordinates(float x, float y, float& u, float& v) const;

	GrassField& m_field;
	const FrameView& m_frame;
	L_Terrain& m_terrain;
};

void TileWriter::Seed(GrassCell& cell, uint32_t mask, uint32_t c, uint32_t r)
{
	const GrassSettings& settings = m_field.settings;
	const float a = float(settings.density);
	const float alpha = m_terrain.GetDiffuseAlpha(c + r * m_terrain.GetWidth());
	const float tileX = float(c) * m_terrain.GetSpacing(), tileY = float(r) * m_terrain.GetSpacing();
	if (cell.blades == nullptr)
		cell.blades = std::make_unique<GrassCell::Blades>();
	GrassBladeMotion& motion = cell.blades->motion;
	for (uint32_t j = 0; j < m_field.b; ++j)
	{
		L_Vector offset(0.0f, 0.0f, 0.0f), velocity(0.0f, 0.0f, 0.0f);
		const uint32_t u = j % m_field.E, v = j / m_field.E;
		float h = settings.height * m_field.table[mask][v][u] * (alpha - 0.2f);
		if (h > 0.0002f)
		{
			const float x = tileX + float(u) / a, y = tileY + float(v) / a;
			h *= GrassHashSine((x + y) * 100.0f) * 0.4f + 1.0f;
			for (int step = 0; step < 20; ++step)
				GrassBladeStep(m_frame.forces, x, y, 0.0f, offset, velocity, h, 10);
		}
		for (uint32_t axis = 0; axis < 3; ++axis)
		{
			motion.offset[axis][j] = (&offset.x)[axis];
			motion.velocity[axis][j] = (&velocity.x)[axis];
		}
	}
}

void TileWriter::DetailCoordinates(float x, float y, float& u, float& v) const
{
	u = v = 0.0f;
	const uint32_t set = m_terrain.GetCoordinateSetCount() > 1 ? 1 : 0;
	if (m_terrain.GetCoordinateSetCount() == 0)
		return;
	const L_TerrainTextureCoordinateSet& coordinates = m_terrain.GetCoordinateSet(set);
	const uint32_t repeatU = std::max(coordinates.GetRepeatWidth(), 1u), repeatV = std::max(coordinates.GetRepeatHeight(), 1u);
	uint32_t column = 0, row = 0;
	m_terrain.WorldToVertex(x, y, column, row);
	const uint32_t cu = column % repeatU, cv = row % repeatV;
	const float fx = x * m_terrain.GetInverseSpacing() - float(column), fy = y * m_terrain.GetInverseSpacing() - float(row);
	const float u0 = m_terrain.GetGridValueRaw(cu, cv, set), v0 = m_terrain.GetGridValue(cu, cv, set);
	const float u1 = m_terrain.GetGridValueRaw(cu + 1, cv + 1, set), v1 = m_terrain.GetGridValue(cu + 1, cv + 1, set);
	u = u0 + (u1 - u0) * fx;
	v = v0 + (v1 - v0) * fy;
}

bool TileWriter::SeatsHold(const GrassCell& cell, uint32_t c, uint32_t r) const
{
	if (cell.seatTerrain != &m_terrain || cell.seatSettings != m_field.settingsGeneration || cell.seatColumn != c || cell.seatRow != r)
		return false;
	size_t at = 0;
	const std::vector<uint32_t>& words = cell.seatGround;
	return VisitGround(m_terrain, cell.seatRect, [&](uint32_t word)
			   { return at < words.size() && words[at++] == word; }) &&
		at == words.size();
}

// Every blade's seat, as the blade steps of a frame would read them.
void TileWriter::Seat(GrassCell& cell, uint32_t c, uint32_t r)
{
	const GrassSettings& settings = m_field.settings;
	const float a = float(settings.density);
	const float tileX = float(c) * m_terrain.GetSpacing(), tileY = float(r) * m_terrain.GetSpacing();
	GroundRect rect{UINT32_MAX, UINT32_MAX, 0, 0};
	auto cover = [&rect](uint32_t column, uint32_t row)
	{
		rect.firstColumn = std::min(rect.firstColumn, column);
		rect.lastColumn = std::max(rect.lastColumn, column);
		rect.firstRow = std::min(rect.firstRow, row);
		rect.lastRow = std::max(rect.lastRow, row);
	};
	GrassBladeSeats& seats = cell.blades->seats;
	for (uint32_t j = 0; j < m_field.b; ++j)
	{
		const uint32_t u = j % m_field.E, v = j / m_field.E;
		float x = tileX + float(u) / a, y = tileY + float(v) / a;
		x += GrassHashSine((y * y + x) * 13.0f * 100.0f) * 0.6f;
		y += GrassHashSine((x * x + y) * 17.0f * 100.0f) * 0.6f;
		uint32_t column = 0, row = 0;
		m_terrain.WorldToNearestVertex(x, y, column, row);
		cover(column, row);
		const float alpha = m_terrain.GetDiffuseAlpha(column + row * m_terrain.GetWidth());
		m_terrain.WorldToVertex(x, y, column, row);
		cover(column, row);
		seats.x[j] = x;
		seats.y[j] = y;
		seats.standing[j] = alpha - 0.2f < 0.0002f ? 0u : ~0u;
		seats.lift[j] = (alpha - 0.2f) * (GrassHashSine((y * y + x) * 11.0f * 100.0f) * 0.1f + 1.0f);
		DetailCoordinates(x, y, seats.detailU[j], seats.detailV[j]);
		seats.ground[j] = m_terrain.GetHeightAt(x, y);
		seats.windSine[j] = GrassWindSine(x, y, seats.ground[j]);
		L_Color groundColour, colour;
		m_terrain.GetDiffuseColorAt(x, y, groundColour);
		L_Color::Lerp(colour, groundColour, settings.tint, 0.5f);
		seats.colour[j] = colour.value;
	}
	cell.seatTerrain = &m_terrain;
	cell.seatSettings = m_field.settingsGeneration;
	cell.seatColumn = c;
	cell.seatRow = r;
	cell.seatRect = rect;
	cell.seatGround.clear();
	VisitGround(m_terrain, cell.seatRect, [&cell](uint32_t word)
		{
			cell.seatGround.push_back(word);
			return true; });
}

bool TileWriter::Write(L_TerrainTile& tile, BladeVertex* vertices, uint16_t* indices, uint32_t& n)
{
	GrassField& field = m_field;
	const uint32_t c = tile.GetFirstColumn(), r = tile.GetFirstRow();
	if (c + TileCells > m_terrain.GetCellColumns() || r + TileCells > m_terrain.GetCellRows())
		return false;

	// a. How far the corners are from the eye.
	float fades[4];
	bool partly = false, any = false;
	for (uint32_t k = 0; k < 4; ++k)
	{
		L_Vector corner;
		m_terrain.GetVertexPosition(c + (k & 1) * TileCells, r + (k >> 1) * TileCells, corner);
		fades[k] = GrassCornerFade(corner.DistanceSquared(m_frame.eye));
		any = any || fades[k] > 0.0f;
		partly = partly || fades[k] < 1.0f;
	}
	if (!any)
		return false;

	// b. Which corners are grass.
	const uint32_t mask = GrassMask(m_terrain.GetTileTable().GetCornerKey(c, r));
	if (mask == 0)
		return false;

	// c. The tile's cell: its own from the last frame, or a free one seeded now.
	GrassCell* cell = CellOfTile(field, tile);
	if (cell != nullptr)
		MoveCell(field, *cell, field.current);
	else
	{
		L_PointerListNode* head = field.freeCells.GetHead();
		if (head == nullptr)
			return false;
		cell = static_cast<GrassCell*>(head->value);
		MoveCell(field, *cell, field.current);
		cell->tile = &tile;
		tile.grassCell = cell;
		Seed(*cell, mask, c, r);
	}

	if (!SeatsHold(*cell, c, r))
		Seat(*cell, c, r);

	// d. The blades.
	GrassTileFrame blades;
	blades.forces = m_frame.forces;
	blades.dt = m_frame.dt;
	blades.sun = m_frame.sun;
	blades.width = m_frame.width;
	blades.corners = &field.frameCorners;
	blades.fractions = field.bladeFractions;
	blades.density = field.table[mask];
	std::copy(fades, fades + 4, blades.fades);
	blades.partly = partly;
	L_Vector normal;
	m_terrain.GetVertexNormal(c + r * m_terrain.GetWidth(), normal);
	blades.lean = (normal + L_Vector(0.0f, 0.0f, 1.0f)) * 0.5f;
	blades.E = field.E;
	blades.blades = field.b;
	blades.seats = &cell->blades->seats;
	blades.motion = &cell->blades->motion;
	n = WriteGrassTileBlades(blades, vertices, indices, n, field.V / 3);
	return true;
}
}

bool Environment::ApplyGrassSettings(L_Terrain* terrain, const GrassSettings& settings, uint32_t grassTerrainLayer)
{
	GrassField& field = Field();
	field.terrain = terrain;
	field.settings = settings;
	// 0 would divide by zero below and above 8 the blades index past the density table.
	field.settings.density = std::clamp(settings.density, GrassSettings::MinDensity, GrassSettings::MaxDensity);
	field.layer = grassTerrainLayer;
	field.applied = true;

	const uint32_t a = field.settings.density;
	field.E = 4 * a;
	field.b = 16 * a * a;
	field.V = std::min(300 * field.b, MaxVertices);
	field.T = std::min(MaxTilesPerFill, 21333 / field.b);
	BuildDensityTable(field, a);
	for (uint32_t u = 0; u < field.E; ++u)
		field.bladeFractions[u] = float(u) / float(field.E);
	++field.settingsGeneration;

	// The cells keep their blades across a change of settings.
	if (!field.listsReady)
		InitLists(field);
	ReleaseDrawing(field);

	field.vertexBuffer = L_VertexBufferManager::CreateDynamic(FVF, Stride, field.V, true);
	field.indexBuffer = L_IndexBufferManager::CreateDynamic(field.V, true);
	const int32_t index = settings.uvAnimation == -1 ? GrassSettings::DefaultUVAnimation : settings.uvAnimation;
	field.uvNode = index >= 0 ? AcquireUVAnimation(uint32_t(index)) : nullptr;
	field.uv.Bind(field.uvNode);

	field.material = L_MaterialManager::CreateMaterial();
	L_Material* look = L_MaterialManager::GetMaterial(field.material);
	if (look != nullptr)
	{
		HLTEXTURE detail = nullptr;
		if (terrain != nullptr && terrain->IsCreated())
		{
			// The detail texture is the layer's at the world point (1, 1).
			const uint32_t at = uint32_t(1.0f * terrain->GetInverseSpacing());
			detail = terrain->SampleTextureMap(grassTerrainLayer, std::min(at, terrain->GetCellColumns()), std::min(at, terrain->GetCellRows()));
		}
		look->SetStageDefaults(field.uv.GetTexture(), detail);
		look->ambient = L_ColorFloat(0.0f, 0.0f, 0.0f, 0.0f);
		look->ambientSource = D3DMCS_MATERIAL;
		look->diffuse = L_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
		look->diffuseSource = D3DMCS_COLOR1;
	}
	return field.vertexBuffer != nullptr && field.indexBuffer != nullptr && look != nullptr;
}

void Environment::Update()
{
	Update(GetTickCount());
}

void Environment::Update(uint32_t now)
{
	GrassField& field = Field();
	field.lastFrame = now;
	FreeAllCells(field);
}

void Environment::RenderGrass()
{
	RenderGrass(GetTickCount());
}

void Environment::RenderGrass(uint32_t now)
{
	GrassField& field = Field();
	L_Material* look = L_MaterialManager::GetMaterial(field.material);
	L_VertexBuffer* vertexObject = L_VertexBufferManager::GetObject(field.vertexBuffer);
	L_IndexBuffer* indexObject = L_IndexBufferManager::GetObject(field.indexBuffer);
	if (field.terrain == nullptr || !field.terrain->IsCreated() || field.settings.useGrass == 0 || !field.applied || look == nullptr ||
		vertexObject == nullptr || indexObject == nullptr)
		return;
	L_Terrain& terrain = *field.terrain;

	// 1. The frame's time and the material.
	FrameView frame;
	frame.dt = int32_t(now - field.lastFrame);
	field.lastFrame = now;
	frame.forces = Forces(field);
	look->diffuse = L_ColorFloat(0.75f, 0.75f, 0.75f, 1.0f);
	// The detail texture moves with the terrain's.
	if (const L_Material* ground = L_MaterialManager::GetMaterial(terrain.GetMaterial(0)))
	{
		float u = 0.0f, v = 0.0f;
		ground->GetStageTexturePan(1, u, v);
		look->SetStageTexturePan(1, u, v);
	}
	L_Rasterizer::SetMaterial(field.material);
	L_Rasterizer::SetWorldMatrix(L_Matrix());

	// 2. The blades' width across the view and the sun's side.
	L_Vector right, forward, up;
	L_Rasterizer::GetViewBasis(right, forward, up);
	frame.width = right * (2.5f / float(field.settings.density));
	frame.eye = L_Rasterizer::GetCameraEye();
	L_Vector d = field.sun;
	if (d.Length() != 0.0f)
		d *= 1.0f / d.Length();
	L_Vector p, q;
	p.Cross(d, L_Vector(0.0f, 0.0f, 1.0f));
	q.Cross(d, p);
	L_Quaternion turn;
	turn.FromAxes(p, d, q);
	frame.sun = L_Vector(1.0f, 0.0f, 0.0f);
	L_Quaternion::Rotate(turn, frame.sun);

	// Each blade's frame of the UV animation, the same for blade j of every tile.
	const L_UVAnimation* animation = field.uv.GetDefinition();
	const uint32_t frames = animation != nullptr ? animation->frameCount : 0;
	for (uint32_t j = 0; j < field.b; ++j)
	{
		const uint32_t u = j % field.E, v = j / field.E;
		if (frames != 0)
			field.uv.SetFrame((u * u + v) * 11 % frames);
		for (uint32_t k = 0; k < 3; ++k)
		{
			field.frameCorners.u[k][j] = field.uv.corners[k].x;
			field.frameCorners.v[k][j] = field.uv.corners[k].y;
		}
	}

	// 3. Last frame's cells become the previous ones.
	field.current ^= 1;

	// 4. Fills of at most T tiles.
	TileWriter writer(field, frame);
	for (L_PointerListNode* node = terrain.GetVisibleTiles().GetHead(); node != nullptr;)
	{
		BladeVertex* vertices = static_cast<BladeVertex*>(vertexObject->Lock(D3DLOCK_DISCARD));
		uint16_t* indices = indexObject->Lock(D3DLOCK_DISCARD);
		if (vertices == nullptr || indices == nullptr)
		{
			vertexObject->Unlock();
			indexObject->Unlock();
			break;
		}
		uint32_t n = 0, handled = 0;
		while (node != nullptr && handled < field.T)
		{
			L_TerrainTile& tile = *static_cast<L_TerrainTile*>(node->value);
			node = node->next;
			if (writer.Write(tile, vertices, indices, n))
				++handled;
		}
		vertexObject->Unlock();
		indexObject->Unlock();
		if (n != 0)
			L_Rasterizer::DrawIndexedTriangleList(field.vertexBuffer, field.indexBuffer, 0, n);
	}

	// 5. Cells of tiles not drawn this frame go back.
	L_PointerList& previous = field.frameLists[field.current ^ 1];
	while (L_PointerListNode* head = previous.GetHead())
		MoveCell(field, *static_cast<GrassCell*>(head->value), GrassCell::FreeList);
}

void Environment::SetWind(const L_Vector& wind)
{
	Field().wind = wind;
}

void Environment::SetSunDirection(const L_Vector& direction)
{
	Field().sun = direction;
}

void Environment::Kill()
{
	GrassField& field = Field();
	ReleaseDrawing(field);
	FreeAllCells(field);
	field.freeCells.Clear();
	field.frameLists[0].Clear();
	field.frameLists[1].Clear();
	field.listsReady = false;
	field.terrain = nullptr;
	field.applied = false;
}

const GrassSettings& Environment::GetSettings()
{
	return Field().settings;
}

uint32_t Environment::GetBladesPerTileSide()
{
	return Field().E;
}

uint32_t Environment::GetBladesPerTile()
{
	return Field().b;
}

uint32_t Environment::GetVertexCapacity()
{
	return Field().V;
}

uint32_t Environment::GetTilesPerFill()
{
	return Field().T;
}

float Environment::GetDensity(uint32_t mask, uint32_t u, uint32_t v)
{
	return Field().table[mask % CornerMasks][v % TableSide][u % TableSide];
}

uint32_t Environment::GetFreeCellCount()
{
	return Field().listsReady ? Field().freeCells.GetCount() : 0;
}

uint32_t Environment::GetCurrentCellCount()
{
	GrassField& field = Field();
	return field.listsReady ? field.frameLists[field.current].GetCount() : 0;
}

HLVERTEXBUFFER Environment::GetVertexBuffer()
{
	return Field().vertexBuffer;
}

HLINDEXBUFFER Environment::GetIndexBuffer()
{
	return Field().indexBuffer;
}

HLMATERIAL Environment::GetMaterial()
{
	return Field().material;
}

const L_UVAnimation* Environment::GetUVAnimation()
{
	return Field().uv.GetDefinition();
}
