// A synthetic plug-in for the host's tests: its Setup uses look-ups, creations, out-parameters,
// every result type and both forms of each overloaded method; its timers arm one id twice and
// wait inside a step, read the tick count around a wait and clear every trigger; it saves a
// small block; and a static counter shows whether a load started from fresh globals.
#include "BattleScriptPlugin.h"
#include "L_Color.h"
#include "L_ColorFloat.h"
#include "L_File.h"
#include "L_String.h"
#include "L_Vector.h"
#include "PlatformTime.h"

namespace
{
unsigned int g_loadsSeen = 0; // counts Setup and Load calls of this instance
unsigned int g_hero = 0;
unsigned int g_waypoint = 0;
unsigned int g_created = 0;
unsigned int g_eventsSeen = 0;
unsigned int g_timerOneFired = 0;
unsigned char g_heroDead = 0;
unsigned int g_slots[8] = {};
}

extern "C" void Setup(BattleScriptInterface* game)
{
	game->SetCampaignScore(++g_loadsSeen);
	game->GetObjectID(L_String("HERO"), g_hero);
	g_waypoint = game->GetMapWaypointID(L_String("WP_A"));
	unsigned int second = 0;
	game->GetMapWaypointID(L_String("WP_B"), second);
	unsigned int boundary = game->GetCameraBoundaryID(L_String("CB_MAIN"));
	game->GetCameraBoundaryID(L_String("CB_MAIN"), boundary);
	game->SetActiveCameraBoundary(boundary);
	game->UnitCreate(12, 1, g_created, g_waypoint, true);
	unsigned int building = game->BuildingCreateBuildingAtWaypoint(3, 1, second, -26.0f, true, true);
	unsigned int party = 0;
	game->CreateAssaultWarParty(1, party);
	unsigned int effect = 0;
	game->EffectPlayWayPoint(7, g_waypoint, 2.5f, effect);
	game->EffectPlayWayPoint(7, g_waypoint, effect);
	L_Vector position(1.0f, 2.0f, 3.0f);
	game->EffectPlayPosition(9, position, effect);
	float x = 0.0f, y = 0.0f, z = 0.0f;
	game->GetWaypoint(g_waypoint, x, y, z);
	bool alive = game->UnitIsUnitAlive(g_created);
	game->UnitKill(g_created);
	alive = alive && !game->UnitIsUnitAlive(g_created);
	game->BuildingSetInvincible(building, alive);
	int status = game->GetScriptStatus();
	float volume = game->SoundGetMusicSystemVolume();
	unsigned int time = game->GetGameTime();
	game->SoundSetMusicSystemVolume(volume, float(time));
	game->SetScriptStatus(status - 1);
	game->TextMessage(L_String("Hello"));
	game->TextMessage(L_String("Hello"), L_Color(1.0f, 0.0f, 0.0f));
	game->CameraFollowPath(L_String("CP_A"));
	game->CameraFollowPath(L_String("CP_A"), 2.0f, true);
	game->SetSkyTexture(5);
	game->SetSkyTexture(5, 6);
	game->TimeOfDayChangeSunLightOverTime(0.04f, L_ColorFloat(1.0f, 0.5f, 0.25f, 1.0f), 1.9f,
		L_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f), 660000);
	game->SetMissionType(Enum_MissionType(-1));
	game->RegisterUnitKilled(g_hero);
	game->RegisterCountdownGameTimer(0, 0.1f);
}

extern "C" void Event(BattleScriptInterface* game, BSEvent event, unsigned int p1, unsigned int p2)
{
	++g_eventsSeen;
	// A number from the game used as an index stays inside the array.
	++g_slots[p2 % 8];
	if (event == BSE_COUNTDOWN_GAME_TIMER)
	{
		if (p1 == 0)
		{
			game->RegisterCountdownGameTimer(1, 1.0f);
			game->RegisterCountdownGameTimer(1, 1.0f);
			game->RegisterCountdownGameTimer(2, 0.2f);
		}
		else if (p1 == 1)
			game->SetCampaignScore(100 + ++g_timerOneFired);
		else if (p1 == 2)
		{
			game->RegisterCountdownGameTimer(3, 0.3f);
			game->WaitGameTime(2.0f);
			game->TextMessage(L_String("waited"));
		}
		else if (p1 == 3)
			game->SetCampaignScore(3);
		else if (p1 == 4)
			game->RegisterCountdownGameTimer(4, 0.0f); // a step that re-arms itself at once
		else if (p1 == 5)
		{
			game->SetCampaignScore(GetTickCount());
			game->WaitSystemTime(1.5f);
			game->SetCampaignScore(GetTickCount());
		}
		else if (p1 == 6)
		{
			game->RegisterUnitSelected(g_hero);
			game->EnableScriptEventType(BSE_UNIT_KILLED, false);
		}
		else if (p1 == 7)
			game->ClearAllEvents(BSEvent(63));
		else if (p1 == 9)
			game->SetCampaignScore(9);
		else if (p1 == 10)
		{
			game->RegisterCountdownGameTimer(10, 1.0f); // re-armed faster than the step ends
			game->WaitSystemTime(2.0f);
		}
	}
	else if (event == BSE_UNIT_KILLED && p1 == g_hero && !g_heroDead)
	{
		g_heroDead = 1;
		game->EndGame(false);
	}
}

extern "C" void Skip(BattleScriptInterface* game)
{
	game->GetScriptStatus();
}

extern "C" void Abort(BattleScriptInterface* game)
{
	game->EnableSaveLoad(true);
}

extern "C" bool Save(const BattleScriptInterface*, L_File& file)
{
	unsigned int version = 1;
	return file.Write(&version, 4, 1) && file.Write(&g_hero, 4, 1) && file.Write(&g_eventsSeen, 4, 1) &&
		file.Write(&g_timerOneFired, 4, 1) && file.Write(&g_heroDead, 1, 1);
}

extern "C" bool Load(BattleScriptInterface* game, L_File& file)
{
	unsigned int version = 0;
	if (!file.Read(&version, 4, 1) || version != 1)
		return false;
	if (!file.Read(&g_hero, 4, 1) || !file.Read(&g_eventsSeen, 4, 1) || !file.Read(&g_timerOneFired, 4, 1) ||
		!file.Read(&g_heroDead, 1, 1))
		return false;
	game->SetCampaignScore(++g_loadsSeen);
	g_waypoint = game->GetMapWaypointID(L_String("WP_A"));
	game->RegisterCountdownGameTimer(9, 0.1f);
	return true;
}
