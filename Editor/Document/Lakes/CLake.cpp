#include "CLake.h"

#include "CBrushFootprint.h"
#include "L_LakeManager.h"
#include "L_Terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float Highest = 3.4028235e38f;

bool Contains(const std::vector<uint32_t>& list, uint32_t value)
{
	return std::find(list.begin(), list.end(), value) != list.end();
}

void Remove(std::vector<uint32_t>& list, uint32_t value)
{
	auto at = std::find(list.begin(), list.end(), value);
	if (at != list.end())
		list.erase(at);
}
} // namespace

void LakeVertexRecord::Record(const L_Terrain& terrain, uint32_t index)
{
	copies.push_back(*terrain.GetVertex(index));
	indices.push_back(index);
}

bool LakeVertexRecord::WriteBack(L_Terrain& terrain) const
{
	if (copies.size() != indices.size())
		return false;
	const uint32_t count = terrain.GetVertexCount();
	for (size_t n = indices.size(); n-- > 0;)
		if (indices[n] < count)
			terrain.SetVertex(indices[n], copies[n]);
	return true;
}

LakeGrid::LakeGrid(L_Terrain& t) : terrain(t), columns(t.GetWidth()), rows(t.GetCellRows() + 1), originZ(t.GetOrigin().z) {}

L_TerrainVertex& LakeGrid::Vertex(uint32_t index) const
{
	return *terrain.GetVertex(index);
}

float LakeGrid::Height(uint32_t index) const
{
	return terrain.GetVertexHeight(index) + originZ;
}

void LakeGrid::SetHeight(uint32_t index, float height) const
{
	terrain.GetVertex(index)->height = height - originZ;
}

void LakeGrid::Neighbours(uint32_t index, std::vector<uint32_t>& out) const
{
	out.clear();
	const int32_t column = int32_t(index % columns), row = int32_t(index / columns);
	for (int32_t dr = -1; dr <= 1; ++dr)
		for (int32_t dc = -1; dc <= 1; ++dc)
		{
			if (dr == 0 && dc == 0)
				continue;
			const int32_t c = column + dc, r = row + dr;
			if (c >= 0 && r >= 0 && c < int32_t(columns) && r < int32_t(rows))
				out.push_back(uint32_t(r) * columns + uint32_t(c));
		}
}

CLake::CLake()
{
	Reset();
}

CLake::~CLake()
{
	DeleteSurface();
}

CLake::CLake(const CLake& other)
{
	CopyProperties(other);
}

CLake& CLake::operator=(const CLake& other)
{
	if (this != &other)
		CopyProperties(other);
	return *this;
}

void CLake::Reset()
{
	DeleteSurface();
	m_shore.clear();
	m_members.clear();
	m_candidates.clear();
	m_recheck.clear();
	m_level = 0.0f;
	m_name = L_String();
	m_look = LakeRecord();
	m_look.SurfaceColor = L_Color(0xFFFFFFFFu);
	m_look.Reflectivity = 0.5f;
	m_look.RipplesEnabled = 1;
	m_look.LakeValue116 = 1;
	m_look.LakeValue120 = 1;
	m_bottomStart = L_Color(0xFFFFFFFFu);
	m_bottomEnd = L_Color(0xFF26805Fu);
	m_bottomStartDepth = 0.0f;
	m_bottomEndDepth = 4.0f;
	std::fill(std::begin(m_rect), std::end(m_rect), 0u);
}

void CLake::Activate()
{
	Reset();
	m_name.Format("Lake %u", m_id);
}

void CLake::CopyProperties(const CLake& source)
{
	Reset();
	m_shore = source.m_shore;
	m_members = source.m_members;
	m_candidates = source.m_candidates;
	m_recheck = source.m_recheck;
	m_id = source.m_id;
	m_level = source.m_level;
	m_name = source.m_name;
	m_look = source.m_look;
	m_look.Body = nullptr;
	m_bottomStart = source.m_bottomStart;
	m_bottomEnd = source.m_bottomEnd;
	m_bottomStartDepth = source.m_bottomStartDepth;
	m_bottomEndDepth = source.m_bottomEndDepth;
}

void CLake::SetWaterLevel(float level)
{
	m_level = level;
	std::fill(std::begin(m_rect), std::end(m_rect), 0u);
}

void CLake::SetSurface(L_LakeHandleNode* surface)
{
	if (surface != m_surface)
		DeleteSurface();
	m_surface = surface;
}

void CLake::DeleteSurface()
{
	L_LakeManager::DeleteLake(m_surface);
	m_surface = nullptr;
}

void CLake::SetBottomColors(L_Color start, L_Color end, float startDepth, float endDepth)
{
	m_bottomStart = start;
	m_bottomEnd = end;
	m_bottomStartDepth = startDepth;
	m_bottomEndDepth = endDepth;
}

float CLake::GetMaxDepth(const LakeGrid& grid) const
{
	if (m_shore.empty())
		return 0.0f;
	float lowest = m_level;
	for (uint32_t member : m_members)
		lowest = std::min(lowest, grid.Height(member));
	return m_level - lowest;
}

L_Vector CLake::GetCentre(const L_Terrain& terrain) const
{
	const float spacing = terrain.GetSpacing();
	const L_Vector& origin = terrain.GetOrigin();
	const float x = origin.x + 0.5f * float(m_rect[0] + m_rect[1]) * spacing;
	const float y = origin.y + 0.5f * float(m_rect[2] + m_rect[3]) * spacing;
	return L_Vector(x, y, m_level, 1.0f);
}

void CLake::RefreshSurface(const L_Terrain& terrain)
{
	if (m_shore.empty() || m_members.empty())
	{
		DeleteSurface();
		return;
	}
	const uint32_t columns = terrain.GetWidth();
	uint32_t rect[4] = {UINT32_MAX, 0, UINT32_MAX, 0};
	for (uint32_t member : m_members)
	{
		const uint32_t c = member % columns, r = member / columns;
		rect[0] = std::min(rect[0], c);
		rect[1] = std::max(rect[1], c);
		rect[2] = std::min(rect[2], r);
		rect[3] = std::max(rect[3], r);
	}
	const uint32_t cellColumns = terrain.GetCellColumns(), cellRows = terrain.GetCellRows();
	if (rect[0] > 0)
		--rect[0];
	if (rect[2] > 0)
		--rect[2];
	if (rect[1] + 1 < cellColumns)
		++rect[1];
	if (rect[3] + 1 < cellRows)
		++rect[3];
	rect[0] = std::min(rect[0], cellColumns);
	rect[1] = std::min(rect[1], cellColumns);
	rect[2] = std::min(rect[2], cellRows);
	rect[3] = std::min(rect[3], cellRows);
	std::copy(std::begin(rect), std::end(rect), std::begin(m_rect));
	// A rectangle without width or height has no surface.
	if (m_rect[1] == m_rect[0] || m_rect[3] == m_rect[2])
		DeleteSurface();
}

void CLake::ColorBottom(const LakeGrid& grid) const
{
	const float span = std::fabs(m_bottomEndDepth - m_bottomStartDepth);
	for (uint32_t member : m_members)
	{
		const float h = grid.Height(member);
		L_Color colour(0xFFFFFFFFu);
		if (h < m_level)
		{
			if (h >= m_level - m_bottomEndDepth)
			{
				float t = span > 0.0f ? (m_level - m_bottomStartDepth - h) / span : 1.0f;
				t = std::clamp(t, 0.0f, 1.0f);
				uint32_t packed = 0;
				for (uint32_t shift = 0; shift < 32; shift += 8)
				{
					const float a = float((m_bottomStart.value >> shift) & 0xFF), b = float((m_bottomEnd.value >> shift) & 0xFF);
					packed |= uint32_t(a + (b - a) * t) << shift;
				}
				colour = L_Color(packed);
			}
			else
				colour = m_bottomEnd;
		}
		grid.Vertex(member).diffuse = colour;
	}
}

void CLake::LowerMembers(const LakeGrid& grid, LakeVertexRecord* undo)
{
	for (uint32_t member : m_members)
		if (grid.Height(member) > m_level)
		{
			if (undo != nullptr)
				undo->Record(grid.terrain, member);
			grid.SetHeight(member, m_level);
		}
}

void CLake::CreateFromFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo)
{
	float lowest = Highest;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		if (records[n].edge != 0)
		{
			word = LakeWord::With(word, m_id, LakeWord::Shore);
			m_shore.push_back(index);
			lowest = std::min(lowest, grid.Height(index));
		}
		else
		{
			word = LakeWord::With(word, m_id, LakeWord::Member);
			m_members.push_back(index);
		}
	}
	SetWaterLevel(CloseShoreDiagonals(grid, lowest, undo) - DrainDepth);
	LowerMembers(grid, nullptr);
}

void CLake::ExtendByFootprint(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, LakeVertexRecord& undo)
{
	float lowest = m_level + DrainDepth;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		if (LakeWord::Id(word) != m_id)
		{
			if (records[n].edge != 0)
			{
				word = LakeWord::With(word, m_id, LakeWord::Shore);
				m_shore.push_back(index);
				lowest = std::min(lowest, grid.Height(index));
			}
			else
			{
				word = LakeWord::With(word, m_id, LakeWord::Member);
				m_members.push_back(index);
			}
		}
		else if (records[n].edge == 0 && (word & LakeWord::Shore) != 0 && Contains(m_shore, index))
		{
			Remove(m_shore, index);
			word = LakeWord::With(word, m_id, LakeWord::Member);
			m_members.push_back(index);
		}
	}
	const float closed = CloseShoreDiagonals(grid, lowest, undo);
	SetWaterLevel(std::min(closed, m_level));
	LowerMembers(grid, nullptr);
}

float CLake::CloseShoreDiagonals(const LakeGrid& grid, float lowest, LakeVertexRecord& undo)
{
	// The list grows only by shore vertices, so members are walked by index.
	for (size_t n = 0; n < m_members.size(); ++n)
	{
		const uint32_t member = m_members[n];
		if ((grid.Word(member) & LakeWord::Member) == 0)
			continue;
		const uint32_t column = member % grid.columns, row = member / grid.columns;
		const bool left = column > 0, right = column + 1 < grid.columns, up = row > 0, down = row + 1 < grid.rows;
		if (up && left)
			lowest = CloseShoreCell(grid, member, -1, -1, lowest, undo);
		if (up && right)
			lowest = CloseShoreCell(grid, member, 1, -1, lowest, undo);
		if (down && left)
			lowest = CloseShoreCell(grid, member, -1, 1, lowest, undo);
		if (down && right)
			lowest = CloseShoreCell(grid, member, 1, 1, lowest, undo);
	}
	return lowest;
}

float CLake::CloseShoreCell(const LakeGrid& grid, uint32_t member, int32_t dc, int32_t dr, float lowest, LakeVertexRecord& undo)
{
	const uint32_t diagonal = uint32_t(int32_t(member) + dr * int32_t(grid.columns) + dc);
	const uint32_t beside = uint32_t(int32_t(member) + dc), across = uint32_t(int32_t(member) + dr * int32_t(grid.columns));
	uint32_t& word = grid.Word(diagonal);
	if ((word & (LakeWord::Shore | LakeWord::Member)) != 0)
		return lowest;
	if ((grid.Word(beside) & LakeWord::Shore) == 0 || (grid.Word(across) & LakeWord::Shore) == 0)
		return lowest;
	if (Contains(m_shore, diagonal))
		return lowest;
	undo.Record(grid.terrain, diagonal);
	word = LakeWord::With(word, m_id, LakeWord::Shore);
	m_shore.push_back(diagonal);
	return std::min(lowest, grid.Height(diagonal));
}

void CLake::CarveBed(const LakeGrid& grid, const FootprintVertex* records, uint32_t count, float rate, float maxDepth, LakeVertexRecord& undo)
{
	const float floor = m_level + DrainDepth - maxDepth;
	for (uint32_t n = 0; n < count; ++n)
	{
		const uint32_t index = uint32_t(records[n].vertex);
		if ((grid.Word(index) & LakeWord::Member) == 0)
			continue;
		const float height = std::max(grid.Height(index) - records[n].weight * rate, floor);
		undo.Record(grid.terrain, index);
		grid.SetHeight(index, height);
	}
}

void CLake::Absorb(const LakeGrid& grid, CLake& other, LakeVertexRecord& undo)
{
	const float level = std::min(m_level, other.m_level);
	for (uint32_t index : other.m_shore)
	{
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		word = LakeWord::With(word, m_id, word & (LakeWord::Shore | LakeWord::Member));
		m_shore.push_back(index);
	}
	for (uint32_t index : other.m_members)
	{
		undo.Record(grid.terrain, index);
		uint32_t& word = grid.Word(index);
		word = LakeWord::With(word, m_id, word & (LakeWord::Shore | LakeWord::Member));
		m_members.push_back(index);
	}
	other.m_shore.clear();
	other.m_members.clear();
	SetWaterLevel(level);
	LowerMembers(grid, &undo);
}
