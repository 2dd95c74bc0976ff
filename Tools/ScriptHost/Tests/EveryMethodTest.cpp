// Every generated stub, called in-process with plain, small and hostile arguments: each records
// one line under its own name, and each registration arms its one event.
#include "L_Startup.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

void CallEveryInterfaceMethod(BattleScriptInterface* game, int pattern);

TEST(EveryMethod, EachStubRecordsItsCallAndRegistrationsArm)
{
	EngineStartup();
	int registrations = 0;
	for (const BattleScriptEventInfo& event : BattleScriptEvents)
		registrations += event.registration >= 0 ? 1 : 0;
	for (int pattern : {0, 1, 2})
	{
		ScriptHost host;
		CallEveryInterfaceMethod(&host.Interface(), pattern);
		const std::vector<std::string>& lines = host.Trace().Lines();
		ASSERT_EQ(lines.size(), size_t(BattleScriptMethodCount)) << pattern;
		for (int i = 0; i < BattleScriptMethodCount; ++i)
			EXPECT_EQ(lines[i].rfind(std::string(BattleScriptMethods[i].name) + "(", 0), 0u) << lines[i];
		EXPECT_EQ(host.Triggers().Pending().size(), size_t(registrations)) << pattern;
		EXPECT_TRUE(host.Errors().empty()); // names are lenient unless asked
		host.Advance(2.0f); // the timers fall due with no plug-in to hear them
		EXPECT_EQ(host.Triggers().Count(BSE_COUNTDOWN_GAME_TIMER), 0u);
	}
	EngineShutdown();
}
