// Calls that name a unit, building, war party, object or waypoint the game never issued: the none
// id (-1) or 0, which is what a script passes when it gives an order before it made the unit,
// after the unit is gone, after a load that brought the id back as nothing, or with a table slot
// no script name fills. The table names, per interface method, the arguments that carry such an
// id (counted from 0 among all the method's parameters, outs included, as the trace writes
// them). Arguments that may say none on purpose (a line's speaker) and the questions that test
// whether a unit or building still stands are not in it.
#pragma once

#include "BattleScriptTables.h"

#include <algorithm>
#include <string>
#include <vector>

namespace MissionTest
{

struct IdArguments
{
	const char* method;
	std::vector<int> arguments;
};

inline const std::vector<IdArguments>& MissingIdArguments()
{
	static const std::vector<IdArguments> table = {
		// Registrations that watch one unit, building or war party.
		{"RegisterAIWarPartyAverageHealthReached", {1}},
		{"RegisterAIWarPartyDisbanded", {1}},
		{"RegisterBattleGearActivated", {0}},
		{"RegisterBattleGearDeactivated", {0}},
		{"RegisterBattleGearReady", {0}},
		{"RegisterBuildingHasBeenFullyConstructed", {0}},
		{"RegisterBuildingHealthAbovePercentage", {0}},
		{"RegisterBuildingHealthBelowPercentage", {0}},
		{"RegisterBuildingInLOS", {0}},
		{"RegisterBuildingKilled", {0}},
		{"RegisterBuildingSelected", {0}},
		{"RegisterRangerFreedFromWeb", {0}},
		{"RegisterUnitAffectedBySpellType", {0}},
		{"RegisterUnitBurstFromEggSac", {0}},
		{"RegisterUnitDeselected", {0}},
		{"RegisterUnitDoesNotHaveOrderType", {0}},
		{"RegisterUnitHasAttackMoveOrder", {0}},
		{"RegisterUnitHasRunOrder", {0}},
		{"RegisterUnitHealthAbovePercentage", {0}},
		{"RegisterUnitHealthBelowPercentage", {0}},
		{"RegisterUnitIdle", {0}},
		{"RegisterUnitInLOS", {0}},
		{"RegisterUnitKilled", {0}},
		{"RegisterUnitNearPlayerUnit", {0}},
		{"RegisterUnitNearUnit", {0, 1}},
		{"RegisterUnitNearWaypoint", {0, 1}},
		{"RegisterUnitSelected", {0}},
		{"RegsiterAIWarPartyHasCompletedOrder", {1}},
		// Units.
		{"BatteringRamAttackObject", {0, 1}},
		{"UnitAddCarriedOre", {0}},
		{"UnitAddToGlobalHeroPortrait", {0}},
		{"UnitAdvAttackBuilding", {0, 1}},
		{"UnitAdvAttackUnit", {0, 1}},
		{"UnitAttackBuilding", {0, 1}},
		{"UnitAttackObject", {0, 1}},
		{"UnitAttackPlayerUnit", {0}},
		{"UnitAttackUnit", {0, 1}},
		{"UnitBattleGearActivate", {0}},
		{"UnitBattleGearActivateTargetLocation", {0, 2}},
		{"UnitBattleGearActivateTargetUnit", {0, 2}},
		{"UnitBattleGearApplyDamageMultiplier", {0}},
		{"UnitBattleGearGiveBattleGear", {0}},
		{"UnitBattleGearHasBattleGear", {0}},
		{"UnitBattleGearIsUnitValidTarget", {0, 2}},
		{"UnitBattleGearOverrideIsPassive", {0}},
		{"UnitBattleGearRemoveBattleGear", {0}},
		{"UnitBattleGearSetOverrideIsDetector", {0}},
		{"UnitBattleGearSetOverrideMeleeWeapon", {0}},
		{"UnitBattleGearUnapplyDamageMultiplier", {0}},
		{"UnitBombardWaypoint", {0, 1}},
		{"UnitChangePlayer", {0}},
		{"UnitConstructBuilding", {0, 1}},
		{"UnitDelete", {0}},
		{"UnitEnableLOS", {0}},
		{"UnitFaceUnit", {0, 1}},
		{"UnitFaceWaypoint", {0, 1}},
		{"UnitGarrisonBuilding", {0, 1}},
		{"UnitGetDistanceToWaypoint", {0, 1}},
		{"UnitGetHealth", {0}},
		{"UnitGetPosition", {0}},
		{"UnitGetType", {0}},
		{"UnitGroupAddUnit", {0}},
		{"UnitGuardBuilding", {0, 1}},
		{"UnitGuardUnit", {0, 1}},
		{"UnitGuardWaypoint", {0, 1}},
		{"UnitHide", {0}},
		{"UnitIsUnitInEggSac", {0}},
		{"UnitKill", {0}},
		{"UnitMakeSpiderDescendFromTree", {0}},
		{"UnitMorphUnit", {0}},
		{"UnitMoveToBuilding", {0, 1}},
		{"UnitMoveToUnit", {0, 1}},
		{"UnitMoveWaypoint", {0, 1}},
		{"UnitMoveWaypointExactLocation", {0, 1}},
		{"UnitMoveWaypointOnBuilding", {0, 1}},
		{"UnitPatrolToWaypoint", {0, 1}},
		{"UnitPatrolToWaypointOnBuilding", {0, 1}},
		{"UnitPlaceWarpost", {0, 1}},
		{"UnitPlayAnimation", {0}},
		{"UnitPlayAnimationLooped", {0}},
		{"UnitPlayAnimationOnce", {0}},
		{"UnitPrepareUnitForFramedCinematicShot", {0, 1, 3}},
		{"UnitSetExperienceLevel", {0}},
		{"UnitSetHealth", {0}},
		{"UnitSetIdle", {0}},
		{"UnitSetInvincible", {0}},
		{"UnitSetRangerCaughtInWeb", {0}},
		{"UnitSetSpiderInEggSac", {0}},
		{"UnitSetSpiderInTreeNotWaiting", {0}},
		{"UnitSetSpiderInTreeWaiting", {0}},
		{"UnitSetSummoning", {0}},
		{"UnitSetUnitVisible", {0}},
		{"UnitSetWaypoint", {0, 1}},
		{"UnitSetWaypointOnBuilding", {0, 1}},
		{"UnitStandGround", {0}},
		{"UnitStandGuard", {0}},
		{"UnitStartSpiderGestating", {0}},
		{"ScriptGroupAddUnit", {0}},
		{"ScriptGroupUnitKilled", {0}},
		{"PlayerIsUnitInLOS", {1}},
		{"CameraFollowUnit", {0}},
		{"GameCameraMoveToUnit", {0}},
		{"GameCameraScrollToUnit", {0}},
		{"DialogueSetLeftPortraitActor", {1}},
		{"DialogueSetRightPortraitActor", {1}},
		// Buildings.
		{"BuildingApplyHitPointsOverride", {0}},
		{"BuildingChangePlayer", {0}},
		{"BuildingDeleteBuilding", {0}},
		{"BuildingEnableLOS", {0}},
		{"BuildingFireCatapult", {0, 1}},
		{"BuildingGetAttachedResourceID", {0}},
		{"BuildingGetPlayerID", {0}},
		{"BuildingSetBuildingCorruption", {0}},
		{"BuildingSetContainedResource", {0}},
		{"BuildingSetHealthPct", {0}},
		{"BuildingSetInvincible", {0}},
		{"GameCameraMoveToBuilding", {0}},
		// Objects.
		{"RegisterObjectDestroyed", {0}},
		{"RegisterObjectHealthBelowPercentage", {0}},
		{"RegisterObjectInLOS", {0}},
		{"RegisterObjectMoving", {0}},
		{"RegisterPlayerGainedPlaceOfPowerAtObject", {1}},
		{"RegisterPlayerLostPlaceOfPowerAtObject", {1}},
		{"ObjectAddFood", {0}},
		{"ObjectAddOre", {0}},
		{"ObjectBattleGearActivate", {0}},
		{"ObjectBattleGearDeactivate", {0}},
		{"ObjectBattleGearGiveBattleGear", {0}},
		{"ObjectDeleteObject", {0}},
		{"ObjectDisableLOS", {0}},
		{"ObjectEnableLOS", {0}},
		{"ObjectEnableScriptedEffectAttachments", {0}},
		{"ObjectEnableWalkableMesh", {0}},
		{"ObjectFlash", {0}},
		{"ObjectGetFood", {0}},
		{"ObjectGetHealth", {0}},
		{"ObjectGetOre", {0}},
		{"ObjectInitMeshes", {0}},
		{"ObjectKillObject", {0}},
		{"ObjectPlayAnimation", {0}},
		{"ObjectSetContainedFood", {0}},
		{"ObjectSetContainedOre", {0}},
		{"ObjectSetDestroyable", {0}},
		{"ObjectSetDestroyableByUnitType", {0}},
		{"ObjectSetObjectCorruption", {0}},
		{"ObjectStartCrossFade", {0}},
		{"PlayerIsObjectInLOS", {1}},
		// Waypoints, where nothing else the call takes is an id.
		{"AddMinimapMarker", {0}},
		{"BuildingCreateBuildingAtWaypoint", {2}},
		{"BuildingGetFirstBuildingOfTypeNearWaypoint", {1}},
		{"BuildingGetNumBuildingsNearWaypoint", {1}},
		{"BuildingSetCorruptionEpicenter", {0}},
		{"EffectPlayWayPoint", {1}},
		{"GameCameraScrollToWayPoint", {0}},
		{"GetWaypoint", {0}},
		{"GrowingMagicRadiusCreateDamageUnits", {1}},
		{"GrowingMagicRadiusCreateKillUnits", {1}},
		{"GrowingMagicRadiusCreateKnockbackUnits", {1}},
		{"ObjectCreate", {3}},
		{"PlayerIsWaypointInLOS", {1}},
		{"PlayerRevealLOSAtWaypoint", {1}},
		{"RegisterNumBuildingsNearWaypoint", {2}},
		{"RegisterNumUnitsNearWaypoint", {2}},
		{"RegisterPlayerNearWaypoint", {1}},
		{"RegisterPlayerScrolledMinimapWaypoint", {0}},
		{"RegisterPlayerVisibleNearWaypoint", {1}},
		{"RegisterUnitTypeNearWaypoint", {2}},
		{"RemoveMinimapMarker", {0}},
		{"ScriptGroupMoveToWaypoint", {1}},
		{"SetObjectiveWaypoint", {1}},
		{"UnitCreate", {3}},
		{"UnitCreateOnBuilding", {3}},
		{"UnitCreateWithScale", {3}},
		{"UnitGeneratorCreate", {0}},
		{"UnitGeneratorSetModeDefendWaypoint", {1}},
		{"UnitGeneratorSetModeMoveWaypoint", {1}},
		{"UnitGetFirstUnitNearWaypoint", {0}},
		{"UnitGetFirstUnitOfTypeNearWaypoint", {1}},
		{"UnitGroupMoveWaypoint", {0}},
		{"UnitMoveAllUnitsInRadiusWaypoint", {1, 3}},
		// War parties.
		{"AIWarPartyAttackBuilding", {1, 2}},
		{"AIWarPartyAttackObject", {1, 2}},
		{"AIWarPartyAttackWithFocus", {1, 2}},
		{"AIWarPartyClearOrders", {1}},
		{"AIWarPartyConvergeWaypoint", {1, 2}},
		{"AIWarPartyDeleteWarParty", {1}},
		{"AIWarPartyGetNumUnits", {1}},
		{"AIWarPartyGuardObject", {1, 2}},
		{"AIWarPartyGuardUnit", {1, 2}},
		{"AIWarPartyGuardWaypoint", {1, 2}},
		{"AIWarPartyMoveToWaypoint", {1, 2}},
		{"AIWarPartyPatrol", {1, 2}},
		{"AIWarPartyWaitForOrders", {1}},
		{"AddUnitToWarParty", {1, 2}},
		{"AddWarPartyAttackFocusType", {1}},
		{"ClearWarPartyAttackFocusList", {1}},
		{"DeployWarPartyToBuilding", {1, 2}},
		{"DeployWarPartyToObject", {1, 2}},
		{"DeployWarPartyToPlayerID", {1}},
		{"DeployWarPartyToWayPoint", {1, 2}},
	};
	return table;
}

inline const std::vector<int>* IdArgumentsOf(const std::string& method)
{
	for (const IdArguments& entry : MissingIdArguments())
		if (method == entry.method)
			return &entry.arguments;
	return nullptr;
}

// A trace line's method name and its arguments as written ("&5" for an out-parameter); false for
// a line that is no interface call. Commas inside quoted names and inside vectors and colours
// do not split.
inline bool SplitTraceCall(const std::string& line, std::string& method, std::vector<std::string>& arguments)
{
	arguments.clear();
	const size_t open = line.find('(');
	if (line.empty() || line[0] == '@' || open == std::string::npos)
		return false;
	method = line.substr(0, open);
	std::string argument;
	int depth = 0;
	bool quoted = false;
	for (size_t i = open + 1; i < line.size(); ++i)
	{
		const char c = line[i];
		if (quoted)
		{
			argument += c;
			if (c == '\\' && i + 1 < line.size())
				argument += line[++i];
			else if (c == '"')
				quoted = false;
			continue;
		}
		if (c == '"')
			quoted = true;
		else if (c == '(')
			++depth;
		else if (c == ')' && depth-- == 0)
			break;
		if (c == ',' && depth == 0)
		{
			arguments.push_back(argument);
			argument.clear();
			if (i + 1 < line.size() && line[i + 1] == ' ')
				++i;
			continue;
		}
		argument += c;
	}
	if (!argument.empty() || !arguments.empty())
		arguments.push_back(argument);
	return true;
}

// True for a call that passes -1 or 0 where the table expects an id.
inline bool TakesAMissingId(const std::string& line)
{
	std::string method;
	std::vector<std::string> arguments;
	if (!SplitTraceCall(line, method, arguments))
		return false;
	const std::vector<int>* ids = IdArgumentsOf(method);
	if (ids == nullptr)
		return false;
	for (int index : *ids)
		if (size_t(index) < arguments.size() && (arguments[size_t(index)] == "-1" || arguments[size_t(index)] == "0"))
			return true;
	return false;
}

inline std::vector<std::string> CallsTakingAMissingId(const std::vector<std::string>& trace)
{
	std::vector<std::string> calls;
	for (const std::string& line : trace)
		if (TakesAMissingId(line))
			calls.push_back(line);
	return calls;
}

// Whether the game fills p1 (slot 1) or p2 (slot 2) of an event code with one of those ids: the
// game reports only what exists, so such a slot is never -1 or 0.
inline bool EventSlotCarriesAnId(int code, int slot)
{
	for (const BattleScriptEventInfo& event : BattleScriptEvents)
	{
		if (event.code != code)
			continue;
		const BattleScriptEventNumber& number = slot == 1 ? event.p1 : event.p2;
		if (event.registration < 0 || number.source != BattleScriptEventNumber::Argument)
			return code == 88 && slot == 1; // a recruit's order report, armed by nothing
		const std::vector<int>* ids = IdArgumentsOf(BattleScriptMethods[event.registration].name);
		return ids != nullptr && std::find(ids->begin(), ids->end(), int(number.value)) != ids->end();
	}
	return false;
}

} // namespace MissionTest
