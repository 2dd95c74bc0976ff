// The script waypoints of the cinematics played around the fortress of Vorsk Halden. The fourth
// and fifth light-side missions share these 57 names and look them up first, each into its own
// waypoint table from its own first slot; they live in their own source so that no other
// plug-in carries them.
#pragma once

#include "BattleScriptInterface.h"

// Each name's place in the block, counted from the mission's first slot for it.
enum FortressCinematicWaypoint : unsigned int
{
	CineIntroSkeev,
	CineIntroSkeevDest,
	CineIntroTaverelDest,
	CineIntroElfArcher1Dest,
	CineIntroElfArcher4Dest = CineIntroElfArcher1Dest + 3,
	CineIntroElvenDest,
	CineTrapTaverel,
	CineTrapElfArcher1,
	CineTrapElfArcher4 = CineTrapElfArcher1 + 3,
	CineTrapDest,
	CineSprungRanger1,
	CineSprungRanger2,
	CineSprungRanger3,
	CineSprungTaverel,
	CineSprungElfArcher1,
	CineSprungElfArcher4 = CineSprungElfArcher1 + 3,
	CinePursuitSkeev,
	CinePursuitTaverel,
	CinePursuitElfArcher1,
	CinePursuitElfArcher4 = CinePursuitElfArcher1 + 3,
	CineDiscoverySkeev,
	CineDiscoverySkeevDest,
	CineDiscoveryTaverel,
	CineDiscoveryElfArcher1,
	CineDiscoveryElfArcher4 = CineDiscoveryElfArcher1 + 3,
	CineDiscoveryRanger1,
	CineDiscoveryRanger3 = CineDiscoveryRanger1 + 2,
	CineDiscoveryOrc1,
	CineDiscoveryOrc3 = CineDiscoveryOrc1 + 2,
	CineDiscoveryOrc1Dest,
	CineDiscoveryOrc3Dest = CineDiscoveryOrc1Dest + 2,
	CineDiscoveryDest,
	CineMission2Taverel,
	CineMission2ElfArcher1,
	CineMission2ElfArcher3 = CineMission2ElfArcher1 + 2,
	CineMission2Ranger1,
	CineMission2Ranger2,
	CineMission2Ranger3,
	CineMission2Worker1,
	CineMission2Worker2,
	CineMission2Dest1,
	CineMission2Dest2,
	CineMission2TaverelDest,
	FortressCinematicWaypointCount
};

// GetMapWaypointID for each of the names in the order above, into table[firstSlot] onward; the
// table must hold firstSlot + FortressCinematicWaypointCount slots.
void ResolveCinematicWaypoints(BattleScriptInterface* game, unsigned int* table, unsigned int firstSlot);
