#include "Regions.h"

#include "L_File.h"
#include "RegionBuilder.h"

#include <algorithm>

namespace
{
const char* const ShortRead = "Short read in Regions::Load()";

// True when count items of itemBytes each fit in what is left of the file.
bool Fits(L_File& file, uint64_t count, uint64_t itemBytes)
{
	uint64_t remaining = 0;
	return file.GetRemaining(remaining) && count <= remaining / itemBytes;
}

bool Fail(const char*& error, const char* message)
{
	error = message;
	return false;
}
}

void Region::InitFromBuilder(float spacing, const BuilderRegion& source, uint32_t width)
{
	Reset();
	Id = source.Id;
	MetaRegionId = source.MetaRegionId;
	Centre = source.Centre;
	Colour = source.Colour;
	CellCount = source.CellCount;
	LowestColumn = source.Bounds.LowestColumn;
	HighestColumn = source.Bounds.HighestColumn;
	LowestRow = source.Bounds.LowestRow;
	HighestRow = source.Bounds.HighestRow;
	Group = source.Group;
	Neighbours.resize(source.Neighbours.size());
	Portals.resize(source.Neighbours.size());
	for (size_t i = 0; i < source.Neighbours.size(); ++i)
	{
		const BuilderNeighbourEntry& entry = source.Neighbours[i];
		RegionNeighbour& neighbour = Neighbours[i];
		neighbour.Id = entry.Id;
		neighbour.Cells.reserve(entry.Cells.size());
		uint32_t nx0 = 0xFFFFFFFFu, nx1 = 0, ny0 = 0xFFFFFFFFu, ny1 = 0;
		for (const RegionCell& cell : entry.Cells)
		{
			// 16 bits, as the game reads them: wraps on maps of more than 65536 cells.
			neighbour.Cells.push_back(uint16_t(uint32_t(cell.Y) * width + uint32_t(cell.X)));
			nx0 = std::min(nx0, uint32_t(cell.X));
			nx1 = std::max(nx1, uint32_t(cell.X));
			ny0 = std::min(ny0, uint32_t(cell.Y));
			ny1 = std::max(ny1, uint32_t(cell.Y));
		}
		// The shared boundary: the side of this rectangle the neighbour's cells lie on, over
		// the columns or rows both span (a point where they meet at a corner).
		RegionPortal& portal = Portals[i];
		const auto at = [spacing](uint32_t cells)
		{ return spacing * float(cells); };
		if (ny1 < LowestRow)
			portal = {entry.Id, at(std::max(LowestColumn, nx0)), at(ny1 + 1), at(std::min(HighestColumn, nx1) + 1), at(ny1 + 1)};
		else if (ny0 > HighestRow)
			portal = {entry.Id, at(std::max(LowestColumn, nx0)), at(ny0), at(std::min(HighestColumn, nx1) + 1), at(ny0)};
		else if (nx1 < LowestColumn)
			portal = {entry.Id, at(nx1 + 1), at(std::min(HighestRow, ny1) + 1), at(nx1 + 1), at(std::max(LowestRow, ny0))};
		else
			portal = {entry.Id, at(nx0), at(std::min(HighestRow, ny1) + 1), at(nx0), at(std::max(LowestRow, ny0))};
	}
}

bool Region::Save(L_File& file) const
{
	const uint32_t head[] = {Regions::PartVersion, Id, MetaRegionId, uint32_t(Neighbours.size())};
	const uint32_t tail[] = {Colour.value, CellCount, LowestColumn, HighestColumn, LowestRow, HighestRow};
	if (!(file.Write(head, 4, 4) && WriteVector(file, Centre) && file.Write(tail, 4, 6) && file.Write(&Group, 4, 1)))
		return false;
	for (const RegionNeighbour& neighbour : Neighbours)
		if (!(file.WriteU32(neighbour.Id) && file.Write(&neighbour.Distance, 4, 1) &&
				file.WriteU32(uint32_t(neighbour.Cells.size())) &&
				(neighbour.Cells.empty() || file.Write(neighbour.Cells.data(), 2, neighbour.Cells.size()))))
			return false;
	for (const RegionPortal& portal : Portals)
	{
		const float segment[] = {portal.X0, portal.Y0, portal.X1, portal.Y1};
		if (!(file.WriteU32(portal.Id) && file.Write(segment, 4, 4)))
			return false;
	}
	return true;
}

bool Region::Load(L_File& file, uint32_t regionCount, uint32_t metaRegionCount, const char*& error)
{
	Reset();
	uint32_t head[4];
	if (!file.Read(head, 4, 1))
		return Fail(error, ShortRead);
	if (head[0] != Regions::PartVersion)
		return Fail(error, "Invalid version in Region::Load()");
	uint32_t tail[6];
	if (!(file.Read(head + 1, 4, 3) && ReadVector(file, Centre) && file.Read(tail, 4, 6) && file.Read(&Group, 4, 1)))
		return Fail(error, ShortRead);
	Id = head[1];
	MetaRegionId = head[2];
	Colour.value = tail[0];
	CellCount = tail[1];
	LowestColumn = tail[2];
	HighestColumn = tail[3];
	LowestRow = tail[4];
	HighestRow = tail[5];
	if (Id >= regionCount || MetaRegionId >= metaRegionCount)
		return Fail(error, "Region id out of range in Region::Load()");
	// Each neighbour takes at least 12 bytes and its portal 20.
	const uint32_t count = head[3];
	if (!Fits(file, count, 32))
		return Fail(error, ShortRead);
	Neighbours.resize(count);
	for (RegionNeighbour& neighbour : Neighbours)
	{
		uint32_t cells = 0;
		if (!(file.ReadU32(neighbour.Id) && file.Read(&neighbour.Distance, 4, 1) && file.ReadU32(cells)))
			return Fail(error, ShortRead);
		if (neighbour.Id >= regionCount)
			return Fail(error, "Region id out of range in Region::Load()");
		if (!Fits(file, cells, 2))
			return Fail(error, ShortRead);
		neighbour.Cells.resize(cells);
		if (cells != 0 && !file.Read(neighbour.Cells.data(), 2, cells))
			return Fail(error, ShortRead);
	}
	Portals.resize(count);
	for (RegionPortal& portal : Portals)
	{
		float segment[4];
		if (!(file.ReadU32(portal.Id) && file.Read(segment, 4, 4)))
			return Fail(error, ShortRead);
		if (portal.Id >= regionCount)
			return Fail(error, "Region id out of range in Region::Load()");
		portal.X0 = segment[0];
		portal.Y0 = segment[1];
		portal.X1 = segment[2];
		portal.Y1 = segment[3];
	}
	return true;
}

bool MetaRegion::Save(L_File& file) const
{
	const uint32_t head[] = {Regions::PartVersion, Id, uint32_t(Neighbours.size())};
	return file.Write(head, 4, 3) && file.Write(&Group, 4, 1) &&
		(Neighbours.empty() || file.Write(Neighbours.data(), 4, Neighbours.size()));
}

bool MetaRegion::Load(L_File& file, uint32_t metaRegionCount, const char*& error)
{
	Reset();
	uint32_t head[3];
	if (!file.Read(head, 4, 1))
		return Fail(error, ShortRead);
	if (head[0] != Regions::PartVersion)
		return Fail(error, "Invalid version in MetaRegion::Load()");
	if (!(file.Read(head + 1, 4, 2) && file.Read(&Group, 4, 1)))
		return Fail(error, ShortRead);
	Id = head[1];
	if (Id >= metaRegionCount)
		return Fail(error, "Meta-region id out of range in MetaRegion::Load()");
	if (!Fits(file, head[2], 4))
		return Fail(error, ShortRead);
	Neighbours.resize(head[2]);
	if (!Neighbours.empty() && !file.Read(Neighbours.data(), 4, Neighbours.size()))
		return Fail(error, ShortRead);
	for (uint32_t neighbour : Neighbours)
		if (neighbour >= metaRegionCount)
			return Fail(error, "Meta-region id out of range in MetaRegion::Load()");
	return true;
}

void RegionGrid::Free()
{
	Width = 0;
	Rows.clear();
}

void RegionGrid::Build(uint32_t width, uint32_t height, const uint16_t* ids)
{
	Width = width;
	Rows.assign(height, {});
	for (uint32_t y = 0; y < height; ++y)
	{
		std::vector<uint16_t>& row = Rows[y];
		const uint16_t* cells = ids + size_t(y) * width;
		for (uint32_t x = 0; x < width; ++x)
		{
			if (x == 0 || cells[x] != cells[x - 1])
			{
				row.push_back(cells[x]);
				row.push_back(0);
			}
			else
				++row.back();
		}
	}
}

bool RegionGrid::Save(L_File& file) const
{
	if (!(file.WriteU32(Width) && file.WriteU32(uint32_t(Rows.size()))))
		return false;
	for (const std::vector<uint16_t>& row : Rows)
		if (!file.WriteU32(uint32_t(row.size() * 2)))
			return false;
	for (const std::vector<uint16_t>& row : Rows)
		if (!row.empty() && !file.Write(row.data(), 2, row.size()))
			return false;
	return true;
}

bool RegionGrid::Load(L_File& file, uint32_t width, uint32_t height, uint32_t regionCount, const char*& error)
{
	Free();
	uint32_t storedWidth = 0, rowCount = 0;
	if (!(file.ReadU32(storedWidth) && file.ReadU32(rowCount)))
		return Fail(error, ShortRead);
	if (storedWidth != width || rowCount != height)
		return Fail(error, "Grid size differs from the regions in Regions::Load()");
	if (!Fits(file, rowCount, 4))
		return Fail(error, ShortRead);
	std::vector<uint32_t> lengths(rowCount);
	if (rowCount != 0 && !file.Read(lengths.data(), 4, rowCount))
		return Fail(error, ShortRead);
	Rows.resize(rowCount);
	for (uint32_t y = 0; y < rowCount; ++y)
	{
		if (lengths[y] % 4 != 0)
			return Fail(error, "Grid row of broken pairs in Regions::Load()");
		if (!Fits(file, lengths[y], 1))
			return Fail(error, ShortRead);
		std::vector<uint16_t>& row = Rows[y];
		row.resize(lengths[y] / 2);
		if (!row.empty() && !file.Read(row.data(), 2, row.size()))
			return Fail(error, ShortRead);
		for (size_t pair = 0; pair < row.size(); pair += 2)
			if (row[pair] >= regionCount && row[pair] != NoRegionId)
				return Fail(error, "Region id out of range in Regions::Load()");
	}
	Width = storedWidth;
	return true;
}

void Regions::Free()
{
	Width = 0;
	Height = 0;
	RegionList.clear();
	MetaRegions.clear();
	Grid.Free();
	Reachability.reset();
	OpenReachability.reset();
}

void Regions::Build(const RegionBuilder& builder)
{
	m_terrain = builder.GetTerrain();
	Free();
	Width = builder.GetWidth();
	Height = builder.GetHeight();
	const std::vector<BuilderRegion>& regions = builder.GetRegions();
	const std::vector<BuilderMetaRegion>& metaRegions = builder.GetMetaRegions();
	RegionList.resize(regions.size());
	for (const BuilderRegion& source : regions)
		RegionList[source.Id].InitFromBuilder(builder.GetSpacing(), source, Width);
	MetaRegions.resize(metaRegions.size());
	for (const BuilderMetaRegion& source : metaRegions)
	{
		MetaRegion& meta = MetaRegions[source.Id];
		meta.Id = source.Id;
		meta.Group = source.Group;
		meta.Open = 1;
		meta.Neighbours = source.Neighbours;
	}
	Reachability = std::make_unique<L_BitArray>(builder.GetReachability());
	OpenReachability = std::make_unique<L_BitArray>(builder.GetOpenReachability());
	for (Region& region : RegionList)
		for (RegionNeighbour& neighbour : region.Neighbours)
			neighbour.Distance = region.Centre.Distance(RegionList[neighbour.Id].Centre);
	Grid.Build(Width, Height, builder.GetIds());
}

bool Regions::Save(L_File& file) const
{
	if (!file.CanWrite())
		return false;
	const uint32_t head[] = {FileVersion, Width, Height, uint32_t(RegionList.size()), uint32_t(MetaRegions.size())};
	if (!file.Write(head, 4, 5))
		return false;
	for (const Region& region : RegionList)
		if (!region.Save(file))
			return false;
	for (const MetaRegion& metaRegion : MetaRegions)
		if (!metaRegion.Save(file))
			return false;
	const uint8_t matrices = Reachability != nullptr && OpenReachability != nullptr ? 1 : 0;
	if (!file.Write(&matrices, 1, 1))
		return false;
	if (matrices != 0 && !(OpenReachability->WriteToFile(file) && Reachability->WriteToFile(file)))
		return false;
	return Grid.Save(file);
}

bool Regions::Load(L_File& file)
{
	Free();
	m_loadError = "";
	const char* error = ShortRead;
	uint32_t head[5];
	bool ok = false;
	if (!file.Read(head, 4, 1))
		error = ShortRead;
	else if (head[0] != OldestFileVersion && head[0] != FileVersion)
		error = "Invalid version in Regions::Load()";
	else if (!file.Read(head + 1, 4, 4))
		error = ShortRead;
	else if (head[1] == 0 || head[2] == 0)
		error = "Zero width or height in Regions::Load()";
	else if (head[3] > uint64_t(head[1]) * head[2] || head[4] > head[3])
		error = "Region count out of range in Regions::Load()";
	else
		ok = LoadBody(file, head[1], head[2], head[3], head[4], error);
	if (!ok)
	{
		Free();
		m_loadError = error;
	}
	return ok;
}

bool Regions::LoadBody(L_File& file, uint32_t width, uint32_t height, uint32_t regionCount, uint32_t metaRegionCount,
	const char*& error)
{
	Width = width;
	Height = height;
	// A region takes at least 60 bytes, a meta-region 16.
	if (!Fits(file, regionCount, 60))
		return Fail(error, ShortRead);
	RegionList.resize(regionCount);
	for (Region& region : RegionList)
		if (!region.Load(file, regionCount, metaRegionCount, error))
			return false;
	if (!Fits(file, metaRegionCount, 16))
		return Fail(error, ShortRead);
	MetaRegions.resize(metaRegionCount);
	for (MetaRegion& metaRegion : MetaRegions)
		if (!metaRegion.Load(file, metaRegionCount, error))
			return false;
	uint8_t matrices = 0;
	if (!file.Read(&matrices, 1, 1))
		return Fail(error, ShortRead);
	if (matrices == 1)
	{
		OpenReachability = std::make_unique<L_BitArray>();
		Reachability = std::make_unique<L_BitArray>();
		if (!(OpenReachability->ReadFromFile(file) && Reachability->ReadFromFile(file)))
			return Fail(error, ShortRead);
		const uint64_t bits = uint64_t(metaRegionCount) * metaRegionCount;
		if (OpenReachability->GetBitCount() != bits || Reachability->GetBitCount() != bits)
			return Fail(error, "Reachability size differs from the meta-regions in Regions::Load()");
	}
	return Grid.Load(file, width, height, regionCount, error);
}
