#include "Regions.h"

#include "L_File.h"
#include "RegionBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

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

// The graph's fields gathered and handed to the file in large pieces: a region's record is a
// dozen small fields, and a file write for each cost more than copying their bytes. A piece
// larger than the buffer goes to the file straight after what is held.
class RegionSaveBuffer
{
public:
	explicit RegionSaveBuffer(L_File& file) : m_file(file), m_bytes(new uint8_t[Capacity]) {}

	template <typename T>
	void Put(const T* values, size_t count)
	{
		const size_t bytes = sizeof(T) * count;
		if (bytes == 0)
			return;
		if (m_used + bytes > Capacity)
		{
			Flush();
			if (bytes > Capacity)
			{
				m_ok = m_ok && m_file.Write(values, sizeof(T), count);
				return;
			}
		}
		std::memcpy(m_bytes.get() + m_used, values, bytes);
		m_used += bytes;
	}
	template <typename T>
	void Put(const T& value)
	{
		Put(&value, 1);
	}
	// False when any write failed.
	bool Flush()
	{
		m_ok = m_ok && (m_used == 0 || m_file.Write(m_bytes.get(), 1, m_used));
		m_used = 0;
		return m_ok;
	}

private:
	static constexpr size_t Capacity = 64 * 1024;
	L_File& m_file;
	std::unique_ptr<uint8_t[]> m_bytes;
	size_t m_used = 0;
	bool m_ok = true;
};

void Regions::AddFromBuilder(float spacing, const BuilderRegion& source, Region& region)
{
	region = Region();
	region.Id = source.Id;
	region.MetaRegionId = source.MetaRegionId;
	region.Centre = source.Centre;
	region.Colour = source.Colour;
	region.CellCount = source.CellCount;
	region.LowestColumn = source.Bounds.LowestColumn;
	region.HighestColumn = source.Bounds.HighestColumn;
	region.LowestRow = source.Bounds.LowestRow;
	region.HighestRow = source.Bounds.HighestRow;
	region.Group = source.Group;
	region.FirstNeighbour = uint32_t(NeighbourList.size());
	region.NeighbourCount = uint32_t(source.Neighbours.size());
	for (const BuilderNeighbourEntry& entry : source.Neighbours)
	{
		RegionNeighbour neighbour;
		neighbour.Id = entry.Id;
		neighbour.FirstCell = uint32_t(NeighbourCells.size());
		neighbour.CellCount = uint32_t(entry.Cells.size());
		NeighbourList.push_back(neighbour);
		uint32_t nx0 = 0xFFFFFFFFu, nx1 = 0, ny0 = 0xFFFFFFFFu, ny1 = 0;
		for (const RegionCell& cell : entry.Cells)
		{
			// 16 bits, as the game reads them: wraps on maps of more than 65536 cells.
			NeighbourCells.push_back(uint16_t(uint32_t(cell.Y) * Width + uint32_t(cell.X)));
			nx0 = std::min(nx0, uint32_t(cell.X));
			nx1 = std::max(nx1, uint32_t(cell.X));
			ny0 = std::min(ny0, uint32_t(cell.Y));
			ny1 = std::max(ny1, uint32_t(cell.Y));
		}
		// The shared boundary: the side of this rectangle the neighbour's cells lie on, over
		// the columns or rows both span (a point where they meet at a corner).
		const auto at = [spacing](uint32_t cells)
		{ return spacing * float(cells); };
		const uint32_t lowColumn = region.LowestColumn, highColumn = region.HighestColumn;
		const uint32_t lowRow = region.LowestRow, highRow = region.HighestRow;
		if (ny1 < lowRow)
			PortalList.push_back({entry.Id, at(std::max(lowColumn, nx0)), at(ny1 + 1), at(std::min(highColumn, nx1) + 1), at(ny1 + 1)});
		else if (ny0 > highRow)
			PortalList.push_back({entry.Id, at(std::max(lowColumn, nx0)), at(ny0), at(std::min(highColumn, nx1) + 1), at(ny0)});
		else if (nx1 < lowColumn)
			PortalList.push_back({entry.Id, at(nx1 + 1), at(std::min(highRow, ny1) + 1), at(nx1 + 1), at(std::max(lowRow, ny0))});
		else
			PortalList.push_back({entry.Id, at(nx0), at(std::min(highRow, ny1) + 1), at(nx0), at(std::max(lowRow, ny0))});
	}
}

void Regions::SaveRegion(RegionSaveBuffer& out, const Region& region) const
{
	const uint32_t head[] = {Regions::PartVersion, region.Id, region.MetaRegionId, region.NeighbourCount};
	const float centre[] = {region.Centre.x, region.Centre.y, region.Centre.z, region.Centre.w};
	const uint32_t tail[] = {region.Colour.value, region.CellCount, region.LowestColumn, region.HighestColumn,
		region.LowestRow, region.HighestRow, uint32_t(region.Group)};
	out.Put(head, 4);
	out.Put(centre, 4);
	out.Put(tail, 7);
	for (const RegionNeighbour& neighbour : GetNeighbours(region))
	{
		const uint32_t id = neighbour.Id, count = neighbour.CellCount;
		out.Put(id);
		out.Put(neighbour.Distance);
		out.Put(count);
		out.Put(GetCells(neighbour).data(), count);
	}
	// A portal's stored form is its id and four floats, the struct's own layout.
	static_assert(sizeof(RegionPortal) == 20 && offsetof(RegionPortal, X0) == 4 && offsetof(RegionPortal, Y1) == 16);
	out.Put(GetPortals(region).data(), region.NeighbourCount);
}

bool Regions::LoadRegion(L_File& file, Region& region, uint32_t regionCount, uint32_t metaRegionCount,
	const char*& error)
{
	region = Region();
	uint32_t version = 0;
	if (!file.ReadU32(version))
		return Fail(error, ShortRead);
	if (version != Regions::PartVersion)
		return Fail(error, "Invalid version in Region::Load()");
	// The rest of the fixed part in one read: id, meta-region, neighbour count, the centre's
	// four floats, colour, cell count, the four bounds and the group.
	uint32_t fixed[14];
	if (!file.Read(fixed, 4, 14))
		return Fail(error, ShortRead);
	region.Id = fixed[0];
	region.MetaRegionId = fixed[1];
	const uint32_t count = fixed[2];
	float centre[4];
	std::memcpy(centre, fixed + 3, sizeof centre);
	region.Centre = L_Vector(centre[0], centre[1], centre[2], centre[3]);
	region.Colour.value = fixed[7];
	region.CellCount = fixed[8];
	region.LowestColumn = fixed[9];
	region.HighestColumn = fixed[10];
	region.LowestRow = fixed[11];
	region.HighestRow = fixed[12];
	region.Group = int32_t(fixed[13]);
	if (region.Id >= regionCount || region.MetaRegionId >= metaRegionCount)
		return Fail(error, "Region id out of range in Region::Load()");
	// Each neighbour takes at least 12 bytes and its portal 20.
	if (!Fits(file, count, 32))
		return Fail(error, ShortRead);
	const size_t first = NeighbourList.size();
	region.FirstNeighbour = uint32_t(first);
	region.NeighbourCount = count;
	NeighbourList.resize(first + count);
	for (size_t i = first; i < first + count; ++i)
	{
		RegionNeighbour& neighbour = NeighbourList[i];
		uint32_t head[3];
		if (!file.Read(head, 4, 3))
			return Fail(error, ShortRead);
		neighbour.Id = head[0];
		std::memcpy(&neighbour.Distance, head + 1, 4);
		neighbour.CellCount = head[2];
		if (neighbour.Id >= regionCount)
			return Fail(error, "Region id out of range in Region::Load()");
		if (!Fits(file, neighbour.CellCount, 2))
			return Fail(error, ShortRead);
		neighbour.FirstCell = uint32_t(NeighbourCells.size());
		NeighbourCells.resize(NeighbourCells.size() + neighbour.CellCount);
		if (neighbour.CellCount != 0 && !file.Read(NeighbourCells.data() + neighbour.FirstCell, 2, neighbour.CellCount))
			return Fail(error, ShortRead);
	}
	// A portal's stored form is its id and four floats, the struct's own layout.
	static_assert(sizeof(RegionPortal) == 20 && offsetof(RegionPortal, X0) == 4 && offsetof(RegionPortal, Y1) == 16);
	PortalList.resize(first + count);
	if (count != 0 && !file.Read(PortalList.data() + first, sizeof(RegionPortal), count))
		return Fail(error, ShortRead);
	for (size_t i = first; i < first + count; ++i)
		if (PortalList[i].Id >= regionCount)
			return Fail(error, "Region id out of range in Region::Load()");
	return true;
}

void Regions::SaveMetaRegion(RegionSaveBuffer& out, const MetaRegion& metaRegion) const
{
	const uint32_t head[] = {Regions::PartVersion, metaRegion.Id, metaRegion.NeighbourCount, uint32_t(metaRegion.Group)};
	out.Put(head, 4);
	out.Put(GetNeighbours(metaRegion).data(), metaRegion.NeighbourCount);
}

bool Regions::LoadMetaRegion(L_File& file, MetaRegion& metaRegion, uint32_t metaRegionCount, const char*& error)
{
	metaRegion = MetaRegion();
	uint32_t head[3];
	if (!file.Read(head, 4, 1))
		return Fail(error, ShortRead);
	if (head[0] != Regions::PartVersion)
		return Fail(error, "Invalid version in MetaRegion::Load()");
	if (!(file.Read(head + 1, 4, 2) && file.Read(&metaRegion.Group, 4, 1)))
		return Fail(error, ShortRead);
	metaRegion.Id = head[1];
	if (metaRegion.Id >= metaRegionCount)
		return Fail(error, "Meta-region id out of range in MetaRegion::Load()");
	if (!Fits(file, head[2], 4))
		return Fail(error, ShortRead);
	const size_t first = MetaNeighbourList.size();
	metaRegion.FirstNeighbour = uint32_t(first);
	metaRegion.NeighbourCount = head[2];
	MetaNeighbourList.resize(first + head[2]);
	if (head[2] != 0 && !file.Read(MetaNeighbourList.data() + first, 4, head[2]))
		return Fail(error, ShortRead);
	for (uint32_t neighbour : GetNeighbours(metaRegion))
		if (neighbour >= metaRegionCount)
			return Fail(error, "Meta-region id out of range in MetaRegion::Load()");
	return true;
}

void RegionGrid::Free()
{
	Width = 0;
	Runs.clear();
	RowEnds.clear();
}

void RegionGrid::Build(uint32_t width, uint32_t height, const uint16_t* ids)
{
	Free();
	Width = width;
	RowEnds.resize(height);
	for (uint32_t y = 0; y < height; ++y)
	{
		const uint16_t* cells = ids + size_t(y) * width;
		for (uint32_t x = 0; x < width; ++x)
		{
			if (x == 0 || cells[x] != cells[x - 1])
			{
				Runs.push_back(cells[x]);
				Runs.push_back(0);
			}
			else
				++Runs.back();
		}
		RowEnds[y] = uint32_t(Runs.size());
	}
}

bool RegionGrid::Save(L_File& file) const
{
	RegionSaveBuffer out(file);
	const uint32_t head[] = {Width, GetRowCount()};
	out.Put(head, 2);
	for (uint32_t y = 0; y < GetRowCount(); ++y)
		out.Put(uint32_t(GetRow(y).size() * 2));
	out.Put(Runs.data(), Runs.size());
	return out.Flush();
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
	// The row lengths (in bytes) come first: they give the size of the one array all rows share.
	RowEnds.resize(rowCount);
	if (rowCount != 0 && !file.Read(RowEnds.data(), 4, rowCount))
		return Fail(error, ShortRead);
	uint64_t values = 0;
	for (uint32_t& end : RowEnds)
	{
		if (end % 4 != 0)
			return Fail(error, "Grid row of broken pairs in Regions::Load()");
		values += end / 2;
		if (!Fits(file, values, 2))
			return Fail(error, ShortRead);
		end = uint32_t(values);
	}
	Runs.resize(size_t(values));
	if (values != 0 && !file.Read(Runs.data(), 2, Runs.size()))
		return Fail(error, ShortRead);
	for (size_t pair = 0; pair < Runs.size(); pair += 2)
		if (Runs[pair] >= regionCount && Runs[pair] != NoRegionId)
			return Fail(error, "Region id out of range in Regions::Load()");
	Width = storedWidth;
	return true;
}

void Regions::Free()
{
	Width = 0;
	Height = 0;
	RegionList.clear();
	MetaRegions.clear();
	NeighbourList.clear();
	PortalList.clear();
	NeighbourCells.clear();
	MetaNeighbourList.clear();
	Grid.Free();
	if (Reachability != nullptr)
		m_spareReachability = std::move(Reachability);
	if (OpenReachability != nullptr)
		m_spareOpenReachability = std::move(OpenReachability);
}

void Regions::Build(const RegionBuilder& builder)
{
	m_terrain = builder.GetTerrain();
	Free();
	Width = builder.GetWidth();
	Height = builder.GetHeight();
	const std::vector<BuilderRegion>& regions = builder.GetRegions();
	const std::vector<BuilderMetaRegion>& metaRegions = builder.GetMetaRegions();
	size_t neighbourCount = 0, cellCount = 0;
	for (const BuilderRegion& source : regions)
	{
		neighbourCount += source.Neighbours.size();
		for (const BuilderNeighbourEntry& entry : source.Neighbours)
			cellCount += entry.Cells.size();
	}
	NeighbourList.reserve(neighbourCount);
	PortalList.reserve(neighbourCount);
	NeighbourCells.reserve(cellCount);
	RegionList.resize(regions.size());
	for (const BuilderRegion& source : regions)
		AddFromBuilder(builder.GetSpacing(), source, RegionList[source.Id]);
	MetaRegions.resize(metaRegions.size());
	for (const BuilderMetaRegion& source : metaRegions)
	{
		MetaRegion& meta = MetaRegions[source.Id];
		meta.Id = source.Id;
		meta.Group = source.Group;
		meta.Open = 1;
		meta.FirstNeighbour = uint32_t(MetaNeighbourList.size());
		meta.NeighbourCount = uint32_t(source.Neighbours.size());
		MetaNeighbourList.insert(MetaNeighbourList.end(), source.Neighbours.begin(), source.Neighbours.end());
	}
	Reachability = m_spareReachability != nullptr ? std::move(m_spareReachability) : std::make_unique<L_BitArray>();
	OpenReachability = m_spareOpenReachability != nullptr ? std::move(m_spareOpenReachability) : std::make_unique<L_BitArray>();
	*Reachability = builder.GetReachability();
	*OpenReachability = builder.GetOpenReachability();
	for (const Region& region : RegionList)
		for (uint32_t i = region.FirstNeighbour; i < region.FirstNeighbour + region.NeighbourCount; ++i)
			NeighbourList[i].Distance = region.Centre.Distance(RegionList[NeighbourList[i].Id].Centre);
	Grid.Build(Width, Height, builder.GetIds());
}

bool Regions::Save(L_File& file) const
{
	if (!file.CanWrite())
		return false;
	RegionSaveBuffer out(file);
	const uint32_t head[] = {FileVersion, Width, Height, uint32_t(RegionList.size()), uint32_t(MetaRegions.size())};
	out.Put(head, 5);
	for (const Region& region : RegionList)
		SaveRegion(out, region);
	for (const MetaRegion& metaRegion : MetaRegions)
		SaveMetaRegion(out, metaRegion);
	const uint8_t matrices = Reachability != nullptr && OpenReachability != nullptr ? 1 : 0;
	out.Put(matrices);
	// The matrices write themselves, after what is held.
	if (!out.Flush() || (matrices != 0 && !(OpenReachability->WriteToFile(file) && Reachability->WriteToFile(file))))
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
		if (!LoadRegion(file, region, regionCount, metaRegionCount, error))
			return false;
	if (!Fits(file, metaRegionCount, 16))
		return Fail(error, ShortRead);
	MetaRegions.resize(metaRegionCount);
	for (MetaRegion& metaRegion : MetaRegions)
		if (!LoadMetaRegion(file, metaRegion, metaRegionCount, error))
			return false;
	uint8_t matrices = 0;
	if (!file.Read(&matrices, 1, 1))
		return Fail(error, ShortRead);
	if (matrices == 1)
	{
		OpenReachability = m_spareOpenReachability != nullptr ? std::move(m_spareOpenReachability) : std::make_unique<L_BitArray>();
		Reachability = m_spareReachability != nullptr ? std::move(m_spareReachability) : std::make_unique<L_BitArray>();
		if (!(OpenReachability->ReadFromFile(file) && Reachability->ReadFromFile(file)))
			return Fail(error, ShortRead);
		const uint64_t bits = uint64_t(metaRegionCount) * metaRegionCount;
		if (OpenReachability->GetBitCount() != bits || Reachability->GetBitCount() != bits)
			return Fail(error, "Reachability size differs from the meta-regions in Regions::Load()");
	}
	return Grid.Load(file, width, height, regionCount, error);
}
