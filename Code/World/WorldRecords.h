// The record types of a world: what each section of a world file carries, in the form the
// world holds between a load and the document's build, and between its gather and a save.
// Names are indices into the world's string table, -1 for none. Records that some file version
// stores as memory blocks keep the block's layout here, padding spelled out, so that their
// offsets read as the file's; they are still written field by field (WorldRecordIo.h), never
// copied as memory.
#pragma once

#include "L_Color.h"
#include "L_HermiteSpline.h"
#include "L_KeyframePath.h"
#include "L_Quaternion.h"
#include "L_String.h"
#include "L_ValueList.h"
#include "L_Vector.h"

#include <cstddef>
#include <cstdint>

class L_TextureAnimationInstance;
struct L_LakeHandleNode;
struct L_PointerListNode;

// One stored marker parameter: its position (0..4) and the parameter's first two words.
struct MarkerParameterEntry
{
	uint32_t ParameterIndex = 0;
	uint32_t Value0 = 0;
	uint32_t Value1 = 0;
};

struct MarkerRecord
{
	static constexpr uint32_t MaxParameters = 5;
	uint32_t MarkerType = 0;
	int32_t NameIndex = 0;
	uint8_t Padding8[8] = {};
	L_Vector Position;
	uint32_t ParameterCount = 0; // at most MaxParameters
	MarkerParameterEntry Parameters[MaxParameters];
};

struct PlayerRecord
{
	static constexpr uint32_t PlayerCount = 10;
	L_Vector StartPosition;
	uint32_t PlayerIndex = 0; // 0..9
	int32_t Clan = 0;
	uint32_t TeamColor = 0; // row of "TeamColors"
	uint32_t Control = 1; // 0 human, 1 AI
	uint32_t Stance[PlayerCount] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}; // 0 ally, 1 enemy, 2 neutral
	uint8_t InUse = 1;
	uint8_t Padding73[7] = {};
};

// Units, buildings and objects. The fields up to Color are also the oldest stored form.
struct PlacedObjectRecord
{
	int32_t NameIndex = 0;
	uint32_t Kind = 0; // 0 unit, 1 building, 2 object
	uint32_t TypeIndex = 0;
	uint32_t Variant = 0;
	L_Vector Position; // z includes the height offset
	L_Vector Scale;
	float AngleX = 0.0f, AngleY = 0.0f, AngleZ = 0.0f; // degrees
	int32_t PlayerId = 0;
	float FireCover = 0.0f;
	int32_t Hitpoints = 0;
	L_Color Color = L_Color::White;
	uint8_t Joinable = 1;
	int32_t GroupId = -1; // -1 none
	uint32_t MemberCount = 0;
	uint32_t* MemberValues = nullptr; // owned, MemberCount entries
	int32_t* MemberNameIndices = nullptr; // owned, MemberCount entries
	float HeightOffset = 0.0f;
	int32_t ResourceQuantity = 0;
	uint8_t IsMaster = 0;
	uint8_t Locked = 0;
};

struct PlacedEffectRecord
{
	uint32_t Reserved = 0; // written 0
	int32_t NameIndex = 0;
	uint8_t Padding8[8] = {};
	L_Vector Position;
	L_Vector Scale; // x, y and z carry the effect's one scale
	float AngleX = 0.0f, AngleY = 0.0f, AngleZ = 0.0f;
	int32_t EffectId0 = -1;
	int32_t EffectId1 = -1;
	L_Color Color = L_Color::White;
	float Opacity = 1.0f;
	float HeightOffset = 0.0f;
	uint8_t Locked = 0;
	uint8_t Padding81[15] = {};
};

struct PlacedDecalRecord
{
	uint32_t TypeIndex = 0;
	int32_t NameIndex = 0;
	L_Vector Position;
	L_Vector Scale;
	float AngleX = 0.0f, AngleY = 0.0f, AngleZ = 0.0f;
	L_Color Color = L_Color::White;
	float Opacity = 0.0f;
	uint8_t Priority = 50;
	uint8_t DecalFlag = 0;
	uint8_t Locked = 0;
};

struct SoundRecord
{
	int32_t NameIndex = 0;
	uint32_t NodeCount = 0; // its nodes follow those of every earlier sound in the node array
	int32_t SoundIndex = -1; // sound event, -1 none
	uint32_t Reserved = 0; // carried through
	float Volume = 0.0f;
	float MinRange = 0.0f;
	float MaxRange = 0.0f;
	float HeightOffset = 0.0f;
};

struct SoundNodeRecord
{
	L_Vector Position;
};

// What the lake values mean is the lake item's business; the world carries them.
struct LakeRecord
{
	static constexpr uint32_t SettingCount = 8;
	uint32_t LakeId = 0;
	L_String Name;
	float WaterLevel = 0.0f;
	L_LakeHandleNode* Body = nullptr; // owned through the lake manager
	int32_t SurfaceTextureAnimation = -1; // row of "TextureAnimations", -1 none
	L_PointerListNode* SurfaceAnimationNode = nullptr; // one use of the texture animation cache
	L_TextureAnimationInstance* SurfaceAnimation = nullptr; // owned
	int32_t BumpMapAnimation = -1; // row of "UVAs", -1 none
	uint32_t RunTimeWords[3] = {};
	L_Color SurfaceColor;
	float Direction = 0.0f; // degrees
	float Reflectivity = 0.0f; // 0..1
	float LakeValue72 = 0.0f;
	uint8_t RipplesEnabled = 0;
	uint32_t LakeSettings[SettingCount] = {};
	uint32_t LakeValue112 = 0;
	uint32_t LakeValue116 = 0;
	uint32_t LakeValue120 = 0;
};

struct CameraWaypointRecord
{
	int32_t NameIndex = 0;
	uint8_t Padding4[12] = {};
	L_Vector Eye;
	L_Vector Target; // the point looked at
};

struct CameraPathNodeRecord
{
	// Position and target (0, 0, 0, 1), the identity orientation, the four values 0.
	void Init() { *this = CameraPathNodeRecord(); }

	int32_t NameIndex = 0;
	L_Vector Position;
	L_Vector Target;
	L_Quaternion Orientation; // w first
	float NodeValue = 0.0f;
	float Tension = 0.0f;
	float Continuity = 0.0f;
	float Bias = 0.0f;
};

struct CameraPathRecord
{
	int32_t NameIndex = 0;
	L_HermiteSpline PositionSpline;
	L_KeyframePath VelocityPath;
	L_HermiteSpline TargetSpline;
	L_ValueList<CameraPathNodeRecord> Nodes;
	uint8_t ArcLengthFlag = 0; // the position spline keeps an arc-length table
	uint8_t PathFlag1 = 0;
	uint32_t SplineType = 0; // tangent mode of the position spline; 2 Kochanek-Bartels
	uint32_t TotalTime = 1000; // milliseconds
};

struct LightKeyframeRecord
{
	float Time = 0.0f; // fraction of the day
	L_Color DiffuseColor = L_Color::White;
	float Intensity = 1.0f;
	float Radius = 8.0f;
	uint8_t Enabled = 1;
	float ConstantAttenuation = 0.0f;
	float LinearAttenuation = 1.0f;
	float QuadraticAttenuation = 0.0f;
	uint8_t KeyFlag = 0;
};

struct PointLightRecord
{
	int32_t NameIndex = 0;
	L_Vector Position;
	float HeightOffset = 0.0f;
	L_ValueList<LightKeyframeRecord> Keyframes;
};

struct CameraPlaneRecord
{
	uint32_t PlaneNumber = 0; // the number in the plane's name
	float RowEnd = 0.0f; // terrain vertex units
	float RowStart = 0.0f;
	float ColumnStart = 0.0f;
	float ColumnEnd = 0.0f;
};

// 128 x 128 pixels of RGB 565, row by row.
constexpr uint32_t MinimapPixelCount = 128 * 128;

struct CameraBoundaryRecord
{
	int32_t NameIndex = 0;
	float Left = 0.0f, Top = 0.0f, Right = 0.0f, Bottom = 0.0f;
	uint16_t Minimap[MinimapPixelCount] = {};
};

struct TextureUsageEntry
{
	uint32_t TextureIndex = 0;
	uint32_t Count = 0;
};

// The block layouts, as stored.
static_assert(sizeof(MarkerRecord) == 96 && offsetof(MarkerRecord, Position) == 16 && offsetof(MarkerRecord, Parameters) == 36);
static_assert(sizeof(PlayerRecord) == 80 && offsetof(PlayerRecord, Stance) == 32 && offsetof(PlayerRecord, InUse) == 72);
static_assert(sizeof(PlacedEffectRecord) == 96 && offsetof(PlacedEffectRecord, EffectId0) == 60 && offsetof(PlacedEffectRecord, Locked) == 80);
static_assert(sizeof(SoundRecord) == 32 && sizeof(SoundNodeRecord) == 16);
static_assert(sizeof(CameraWaypointRecord) == 48 && offsetof(CameraWaypointRecord, Eye) == 16);
static_assert(offsetof(PlacedObjectRecord, Color) == 72 && offsetof(PlacedObjectRecord, Joinable) == 76);
