#include "Regions.h"

#include "L_File.h"
#include "L_FileCursor.h"
#include "RegionBuilder.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <iterator>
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

uint32_t U32At(const uint8_t* bytes)
{
	uint32_t value;
	std::memcpy(&value, bytes, 4);
	return value;
}

// Items of T stored back to back at any byte address, as a range a vector can insert in one
// step: the file's bytes keep no alignment, and the vector takes each item without filling it
// with defaults first.
template <typename T>
class StoredItems
{
public:
	using iterator_category = std::random_access_iterator_tag;
	using value_type = T;
	using difference_type = std::ptrdiff_t;
	using pointer = const T*;
	using reference = T;

	StoredItems() = default;
	explicit StoredItems(const uint8_t* at) : m_at(at) {}
	T operator*() const
	{
		T value;
		std::memcpy(&value, m_at, sizeof(T));
		return value;
	}
	T operator[](difference_type n) const { return *(*this + n); }
	StoredItems& operator++() { return *this += 1; }
	StoredItems operator++(int)
	{
		const StoredItems old = *this;
		*this += 1;
		return old;
	}
	StoredItems& operator--() { return *this -= 1; }
	StoredItems operator--(int)
	{
		const StoredItems old = *this;
		*this -= 1;
		return old;
	}
	StoredItems& operator+=(difference_type n)
	{
		m_at += n * difference_type(sizeof(T));
		return *this;
	}
	StoredItems& operator-=(difference_type n) { return *this += -n; }
	StoredItems operator+(difference_type n) const { return StoredItems(*this) += n; }
	friend StoredItems operator+(difference_type n, StoredItems items) { return items += n; }
	StoredItems operator-(difference_type n) const { return StoredItems(*this) -= n; }
	difference_type operator-(const StoredItems& other) const { return (m_at - other.m_at) / difference_type(sizeof(T)); }
	auto operator<=>(const StoredItems&) const = default;

private:
	const uint8_t* m_at = nullptr;
};

// count items of T appended to values straight from the file's bytes; the vector's own doubling
// keeps a load's many short lists from costing a reallocation each. False when the file holds
// fewer.
template <typename T>
bool AppendStored(L_FileCursor& in, std::vector<T>& values, uint32_t count)
{
	if (count == 0)
		return true;
	const size_t bytes = size_t(count) * sizeof(T);
	if (bytes > L_File::BufferSize)
	{
		// Longer than the cursor lends in one piece: rare enough for a fill before the copy.
		const size_t at = values.size();
		values.resize(at + count);
		return in.Read(values.data() + at, sizeof(T), count);
	}
	const uint8_t* stored = in.Take(bytes);
	if (stored == nullptr)
		return false;
	values.insert(values.end(), StoredItems<T>(stored), StoredItems<T>(stored + bytes));
	return true;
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

bool Regions::LoadRegion(L_FileCursor& in, uint32_t regionCount, uint32_t metaRegionCount, const char*& error)
{
	// The version and the fixed part in one piece: id, meta-region, neighbour count, the centre's
	// four floats, colour, cell count, the four bounds and the group. Near the file's end the two
	// are taken apart, so that a bad version is named as such when the rest is missing.
	const uint8_t* fixed = in.Take(60);
	if (fixed == nullptr)
	{
		const uint8_t* version = in.Take(4);
		if (version != nullptr && U32At(version) != Regions::PartVersion)
			return Fail(error, "Invalid version in Region::Load()");
		return Fail(error, ShortRead);
	}
	if (U32At(fixed) != Regions::PartVersion)
		return Fail(error, "Invalid version in Region::Load()");
	fixed += 4;
	Region& region = RegionList.emplace_back();
	region.Id = U32At(fixed);
	region.MetaRegionId = U32At(fixed + 4);
	const uint32_t count = U32At(fixed + 8);
	float centre[4];
	std::memcpy(centre, fixed + 12, sizeof centre);
	region.Centre = L_Vector(centre[0], centre[1], centre[2], centre[3]);
	region.Colour.value = U32At(fixed + 28);
	region.CellCount = U32At(fixed + 32);
	region.LowestColumn = U32At(fixed + 36);
	region.HighestColumn = U32At(fixed + 40);
	region.LowestRow = U32At(fixed + 44);
	region.HighestRow = U32At(fixed + 48);
	region.Group = int32_t(U32At(fixed + 52));
	if (region.Id >= regionCount || region.MetaRegionId >= metaRegionCount)
		return Fail(error, "Region id out of range in Region::Load()");
	// Each neighbour takes at least 12 bytes and its portal 20.
	if (!in.Holds(count, 32))
		return Fail(error, ShortRead);
	region.FirstNeighbour = uint32_t(NeighbourList.size());
	region.NeighbourCount = count;
	for (uint32_t i = 0; i < count; ++i)
	{
		const uint8_t* head = in.Take(12);
		if (head == nullptr)
			return Fail(error, ShortRead);
		RegionNeighbour& neighbour = NeighbourList.emplace_back();
		neighbour.Id = U32At(head);
		std::memcpy(&neighbour.Distance, head + 4, 4);
		neighbour.CellCount = U32At(head + 8);
		neighbour.FirstCell = uint32_t(NeighbourCells.size());
		if (neighbour.Id >= regionCount)
			return Fail(error, "Region id out of range in Region::Load()");
		if (!(in.Holds(neighbour.CellCount, 2) && AppendStored(in, NeighbourCells, neighbour.CellCount)))
			return Fail(error, ShortRead);
	}
	const size_t firstPortal = PortalList.size();
	if (!AppendStored(in, PortalList, count))
		return Fail(error, ShortRead);
	for (size_t i = firstPortal; i < PortalList.size(); ++i)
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

bool Regions::LoadMetaRegion(L_FileCursor& in, uint32_t metaRegionCount, const char*& error)
{
	// Version, id, neighbour count and group in one piece, apart only near the file's end.
	const uint8_t* head = in.Take(16);
	if (head == nullptr)
	{
		const uint8_t* version = in.Take(4);
		if (version != nullptr && U32At(version) != Regions::PartVersion)
			return Fail(error, "Invalid version in MetaRegion::Load()");
		return Fail(error, ShortRead);
	}
	if (U32At(head) != Regions::PartVersion)
		return Fail(error, "Invalid version in MetaRegion::Load()");
	MetaRegion metaRegion;
	metaRegion.Id = U32At(head + 4);
	const uint32_t count = U32At(head + 8);
	metaRegion.Group = int32_t(U32At(head + 12));
	if (metaRegion.Id >= metaRegionCount)
		return Fail(error, "Meta-region id out of range in MetaRegion::Load()");
	if (!in.Holds(count, 4))
		return Fail(error, ShortRead);
	metaRegion.FirstNeighbour = uint32_t(MetaNeighbourList.size());
	metaRegion.NeighbourCount = count;
	MetaRegions.push_back(metaRegion);
	if (!AppendStored(in, MetaNeighbourList, count))
		return Fail(error, ShortRead);
	for (size_t i = metaRegion.FirstNeighbour; i < MetaNeighbourList.size(); ++i)
		if (MetaNeighbourList[i] >= metaRegionCount)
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
	// Every run's id, with no exit inside the loop, so that it checks a vector of runs a step.
	bool outOfRange = false;
	for (size_t pair = 0; pair < Runs.size(); pair += 2)
	{
		const uint32_t id = Runs[pair];
		outOfRange |= (id >= regionCount) & (id != NoRegionId);
	}
	if (outOfRange)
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
	ComputeNeighbourDistances();
	Grid.Build(Width, Height, builder.GetIds());
}

void Regions::ComputeNeighbourDistances()
{
	for (const Region& region : RegionList)
		for (uint32_t i = region.FirstNeighbour; i < region.FirstNeighbour + region.NeighbourCount; ++i)
			NeighbourList[i].Distance = region.Centre.Distance(RegionList[NeighbourList[i].Id].Centre);
}

void Regions::RefreshHeights(const L_Terrain* terrain)
{
	m_terrain = terrain;
	for (Region& region : RegionList)
		region.Centre.z = RegionBuilder::CentreHeight(terrain, region.Centre.x, region.Centre.y);
	ComputeNeighbourDistances();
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
	// The records are parsed from the file's own bytes: a world holds tens of thousands of them,
	// most a few dozen bytes long.
	L_FileCursor in(file);
	// A region takes at least 60 bytes, a meta-region 16.
	if (!in.Holds(regionCount, 60))
		return Fail(error, ShortRead);
	RegionList.reserve(regionCount);
	for (uint32_t i = 0; i < regionCount; ++i)
		if (!LoadRegion(in, regionCount, metaRegionCount, error))
			return false;
	if (!in.Holds(metaRegionCount, 16))
		return Fail(error, ShortRead);
	MetaRegions.reserve(metaRegionCount);
	for (uint32_t i = 0; i < metaRegionCount; ++i)
		if (!LoadMetaRegion(in, metaRegionCount, error))
			return false;
	if (!in.Release())
		return Fail(error, ShortRead);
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
