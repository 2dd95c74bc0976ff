// Field writers and readers of the records that world files store as fixed blocks. Each block
// is described once, field by field in stored order, and walked in both directions, so the two
// cannot drift apart; padding is written as zeros and skipped on reading, so a file depends
// only on the records' values. A reader fails on a short read and leaves the record partly
// filled.
#pragma once

#include "WorldRecords.h"

class L_File;

// Stored sizes of the blocks.
constexpr uint32_t MarkerRecordBytes = 96;
constexpr uint32_t PlayerRecordBytes = 80;
constexpr uint32_t PlacedEffectRecordBytes = 96;
constexpr uint32_t SoundRecordBytes = 32;
constexpr uint32_t SoundNodeRecordBytes = 16;
constexpr uint32_t CameraWaypointRecordBytes = 48;
constexpr uint32_t PlacedObjectBlockBytes = 76; // NameIndex through Color

bool WriteMarkerRecord(L_File& file, const MarkerRecord& record);
bool ReadMarkerRecord(L_File& file, MarkerRecord& record);
bool WritePlayerRecord(L_File& file, const PlayerRecord& record);
bool ReadPlayerRecord(L_File& file, PlayerRecord& record);
bool WritePlacedEffectRecord(L_File& file, const PlacedEffectRecord& record);
bool ReadPlacedEffectRecord(L_File& file, PlacedEffectRecord& record);
bool WriteSoundRecord(L_File& file, const SoundRecord& record);
bool ReadSoundRecord(L_File& file, SoundRecord& record);
bool WriteSoundNodeRecord(L_File& file, const SoundNodeRecord& record);
bool ReadSoundNodeRecord(L_File& file, SoundNodeRecord& record);
bool WriteCameraWaypointRecord(L_File& file, const CameraWaypointRecord& record);
bool ReadCameraWaypointRecord(L_File& file, CameraWaypointRecord& record);
// The first 76 bytes of a placed object (the fields the oldest form stores).
bool WritePlacedObjectBlock(L_File& file, const PlacedObjectRecord& record);
bool ReadPlacedObjectBlock(L_File& file, PlacedObjectRecord& record);
