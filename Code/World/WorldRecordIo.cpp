#include "WorldRecordIo.h"

#include "L_File.h"

namespace
{
// The two directions of a block walk. Every field is little-endian as the host stores it.
class BlockWriter
{
public:
	explicit BlockWriter(L_File& file) : m_file(file) {}

	template <typename T>
	bool Field(const T& value)
	{
		return m_file.Write(&value, sizeof value, 1);
	}
	bool Field(const L_Vector& v)
	{
		const float floats[4] = {v.x, v.y, v.z, v.w};
		return m_file.Write(floats, sizeof floats, 1);
	}
	bool Field(const L_Color& color) { return Field(color.value); }
	bool Padding(uint32_t bytes)
	{
		static constexpr uint8_t zeros[16] = {};
		return m_file.Write(zeros, 1, bytes);
	}

private:
	L_File& m_file;
};

class BlockReader
{
public:
	explicit BlockReader(L_File& file) : m_file(file) {}

	template <typename T>
	bool Field(T& value)
	{
		return m_file.Read(&value, sizeof value, 1);
	}
	bool Field(L_Vector& v)
	{
		float floats[4];
		if (!m_file.Read(floats, sizeof floats, 1))
			return false;
		v = L_Vector(floats[0], floats[1], floats[2], floats[3]);
		return true;
	}
	bool Field(L_Color& color) { return Field(color.value); }
	bool Padding(uint32_t bytes)
	{
		uint8_t skipped[16];
		return m_file.Read(skipped, 1, bytes);
	}

private:
	L_File& m_file;
};

// One description per block; Record is const for the writer.
template <typename Io, typename Record>
bool TransferMarker(Io& io, Record& r)
{
	if (!(io.Field(r.MarkerType) && io.Field(r.NameIndex) && io.Padding(8) && io.Field(r.Position) && io.Field(r.ParameterCount)))
		return false;
	for (auto& entry : r.Parameters)
		if (!(io.Field(entry.ParameterIndex) && io.Field(entry.Value0) && io.Field(entry.Value1)))
			return false;
	return true;
}

template <typename Io, typename Record>
bool TransferPlayer(Io& io, Record& r)
{
	if (!(io.Field(r.StartPosition) && io.Field(r.PlayerIndex) && io.Field(r.Clan) && io.Field(r.TeamColor) && io.Field(r.Control)))
		return false;
	for (auto& stance : r.Stance)
		if (!io.Field(stance))
			return false;
	return io.Field(r.InUse) && io.Padding(7);
}

template <typename Io, typename Record>
bool TransferPlacedEffect(Io& io, Record& r)
{
	return io.Field(r.Reserved) && io.Field(r.NameIndex) && io.Padding(8) && io.Field(r.Position) && io.Field(r.Scale) &&
		io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.EffectId0) && io.Field(r.EffectId1) &&
		io.Field(r.Color) && io.Field(r.Opacity) && io.Field(r.HeightOffset) && io.Field(r.Locked) && io.Padding(15);
}

template <typename Io, typename Record>
bool TransferSound(Io& io, Record& r)
{
	return io.Field(r.NameIndex) && io.Field(r.NodeCount) && io.Field(r.SoundIndex) && io.Field(r.Reserved) &&
		io.Field(r.Volume) && io.Field(r.MinRange) && io.Field(r.MaxRange) && io.Field(r.HeightOffset);
}

template <typename Io, typename Record>
bool TransferCameraWaypoint(Io& io, Record& r)
{
	return io.Field(r.NameIndex) && io.Padding(12) && io.Field(r.Eye) && io.Field(r.Target);
}

template <typename Io, typename Record>
bool TransferPlacedObjectBlock(Io& io, Record& r)
{
	return io.Field(r.NameIndex) && io.Field(r.Kind) && io.Field(r.TypeIndex) && io.Field(r.Variant) &&
		io.Field(r.Position) && io.Field(r.Scale) && io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) &&
		io.Field(r.PlayerId) && io.Field(r.FireCover) && io.Field(r.Hitpoints) && io.Field(r.Color);
}
}

bool WriteMarkerRecord(L_File& file, const MarkerRecord& record)
{
	BlockWriter io(file);
	return TransferMarker(io, record);
}

bool ReadMarkerRecord(L_File& file, MarkerRecord& record)
{
	BlockReader io(file);
	return TransferMarker(io, record);
}

bool WritePlayerRecord(L_File& file, const PlayerRecord& record)
{
	BlockWriter io(file);
	return TransferPlayer(io, record);
}

bool ReadPlayerRecord(L_File& file, PlayerRecord& record)
{
	BlockReader io(file);
	return TransferPlayer(io, record);
}

bool WritePlacedEffectRecord(L_File& file, const PlacedEffectRecord& record)
{
	BlockWriter io(file);
	return TransferPlacedEffect(io, record);
}

bool ReadPlacedEffectRecord(L_File& file, PlacedEffectRecord& record)
{
	BlockReader io(file);
	return TransferPlacedEffect(io, record);
}

bool WriteSoundRecord(L_File& file, const SoundRecord& record)
{
	BlockWriter io(file);
	return TransferSound(io, record);
}

bool ReadSoundRecord(L_File& file, SoundRecord& record)
{
	BlockReader io(file);
	return TransferSound(io, record);
}

bool WriteSoundNodeRecord(L_File& file, const SoundNodeRecord& record)
{
	BlockWriter io(file);
	return io.Field(record.Position);
}

bool ReadSoundNodeRecord(L_File& file, SoundNodeRecord& record)
{
	BlockReader io(file);
	return io.Field(record.Position);
}

bool WriteCameraWaypointRecord(L_File& file, const CameraWaypointRecord& record)
{
	BlockWriter io(file);
	return TransferCameraWaypoint(io, record);
}

bool ReadCameraWaypointRecord(L_File& file, CameraWaypointRecord& record)
{
	BlockReader io(file);
	return TransferCameraWaypoint(io, record);
}

bool WritePlacedObjectBlock(L_File& file, const PlacedObjectRecord& record)
{
	BlockWriter io(file);
	return TransferPlacedObjectBlock(io, record);
}

bool ReadPlacedObjectBlock(L_File& file, PlacedObjectRecord& record)
{
	BlockReader io(file);
	return TransferPlacedObjectBlock(io, record);
}
