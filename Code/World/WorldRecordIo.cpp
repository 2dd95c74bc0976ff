/*
 * Moves fixed-size world records between a file and memory, one field at a time. Each Read or
 * Write function wraps the file in a local walker and passes it to the Transfer template for that
 * record, so the order of the Field calls is the stored format. The && chains run left to right
 * and stop at the first failure. Only that bool comes back, as the walker is gone on return.
 */
#include "WorldRecordIo.h"

#include "L_File.h"
#include "WorldFieldIo.h"

namespace
{
// One description per block; Record is const for the writer.
template <typename Io, typename Record>
bool TransferMarker(Io& io, Record& r)
{
	// All five parameter slots are stored whatever ParameterCount says, which keeps the block
	// fixed: 36 bytes up to the count, then 5 * 12, is 96.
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
	// Position and four words take 32 bytes, the ten stances 40, and InUse with its padding 8,
	// together 80.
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
	// Locked falls at byte 80, and 15 bytes of padding bring the block to 96. One Padding call
	// must not exceed 16 bytes, the size of the walkers' buffers.
	return io.Field(r.Reserved) && io.Field(r.NameIndex) && io.Padding(8) && io.Field(r.Position) && io.Field(r.Scale) &&
		io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) && io.Field(r.EffectId0) && io.Field(r.EffectId1) &&
		io.Field(r.Color) && io.Field(r.Opacity) && io.Field(r.HeightOffset) && io.Field(r.Locked) && io.Padding(15);
}

template <typename Io, typename Record>
bool TransferSound(Io& io, Record& r)
{
	// Eight fields of 4 bytes make 32, so no padding is needed.
	return io.Field(r.NameIndex) && io.Field(r.NodeCount) && io.Field(r.SoundIndex) && io.Field(r.Reserved) &&
		io.Field(r.Volume) && io.Field(r.MinRange) && io.Field(r.MaxRange) && io.Field(r.HeightOffset);
}

template <typename Io, typename Record>
bool TransferCameraWaypoint(Io& io, Record& r)
{
	// The 12 bytes of padding place Eye at byte 16 and Target at 32.
	return io.Field(r.NameIndex) && io.Padding(12) && io.Field(r.Eye) && io.Field(r.Target);
}

template <typename Io, typename Record>
bool TransferPlacedObjectBlock(Io& io, Record& r)
{
	// Four words, two vectors of 16 bytes, three angles and four more 4-byte fields give 16 + 32 +
	// 12 + 16 = 76.
	return io.Field(r.NameIndex) && io.Field(r.Kind) && io.Field(r.TypeIndex) && io.Field(r.Variant) &&
		io.Field(r.Position) && io.Field(r.Scale) && io.Field(r.AngleX) && io.Field(r.AngleY) && io.Field(r.AngleZ) &&
		io.Field(r.PlayerId) && io.Field(r.FireCover) && io.Field(r.Hitpoints) && io.Field(r.Color);
}
}

bool WriteMarkerRecord(L_File& file, const MarkerRecord& record)
{
	WorldFieldWriter io(file);
	// Record is deduced as const here, so the one template serves both a read-only source and the
	// reader's target.
	return TransferMarker(io, record);
}

bool ReadMarkerRecord(L_File& file, MarkerRecord& record)
{
	WorldFieldReader io(file);
	return TransferMarker(io, record);
}

bool WritePlayerRecord(L_File& file, const PlayerRecord& record)
{
	WorldFieldWriter io(file);
	return TransferPlayer(io, record);
}

bool ReadPlayerRecord(L_File& file, PlayerRecord& record)
{
	WorldFieldReader io(file);
	return TransferPlayer(io, record);
}

bool WritePlacedEffectRecord(L_File& file, const PlacedEffectRecord& record)
{
	WorldFieldWriter io(file);
	return TransferPlacedEffect(io, record);
}

bool ReadPlacedEffectRecord(L_File& file, PlacedEffectRecord& record)
{
	WorldFieldReader io(file);
	return TransferPlacedEffect(io, record);
}

bool WriteSoundRecord(L_File& file, const SoundRecord& record)
{
	WorldFieldWriter io(file);
	return TransferSound(io, record);
}

bool ReadSoundRecord(L_File& file, SoundRecord& record)
{
	WorldFieldReader io(file);
	return TransferSound(io, record);
}

bool WriteSoundNodeRecord(L_File& file, const SoundNodeRecord& record)
{
	WorldFieldWriter io(file);
	// With a single field there is no order to share, so both directions call Field directly.
	return io.Field(record.Position);
}

bool ReadSoundNodeRecord(L_File& file, SoundNodeRecord& record)
{
	WorldFieldReader io(file);
	return io.Field(record.Position);
}

bool WriteCameraWaypointRecord(L_File& file, const CameraWaypointRecord& record)
{
	WorldFieldWriter io(file);
	return TransferCameraWaypoint(io, record);
}

bool ReadCameraWaypointRecord(L_File& file, CameraWaypointRecord& record)
{
	WorldFieldReader io(file);
	return TransferCameraWaypoint(io, record);
}

bool WritePlacedObjectBlock(L_File& file, const PlacedObjectRecord& record)
{
	WorldFieldWriter io(file);
	return TransferPlacedObjectBlock(io, record);
}

// Joinable and the fields after it are not touched; they keep the values the caller's record
// already has.
bool ReadPlacedObjectBlock(L_File& file, PlacedObjectRecord& record)
{
	WorldFieldReader io(file);
	return TransferPlacedObjectBlock(io, record);
}
