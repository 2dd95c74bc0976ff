// The registry of script names: its sizes, the rename rule, the rule for the names of a world
// being loaded, and names that differ only in case.
#include "CScriptNameRegistry.h"
#include "L_FixedString.h"
#include "L_SortedStringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> NamesOf(const CScriptNameRegistry& registry)
{
	std::vector<std::string> names;
	for (uint32_t i = 0; i < registry.GetNames().GetCount(); ++i)
		names.push_back(registry.GetNames()[i].GetNarrow());
	return names;
}

using Names = std::vector<std::string>;

TEST(ScriptNameRegistry, GrowsByTenFromAHundredKeepingEveryIndex)
{
	CScriptNameRegistry registry;
	EXPECT_EQ(registry.GetNames().GetCapacity(), 100u);
	EXPECT_EQ(registry.GetNames().GetGrowthStep(), 10u);
	for (int i = 0; i < 101; ++i)
		ASSERT_TRUE(registry.Add(L_String("Name %d", i)));
	EXPECT_EQ(registry.GetNames().GetCapacity(), 110u);
	for (uint32_t i = 0; i < 101; ++i)
	{
		uint32_t index = 9999;
		ASSERT_TRUE(registry.GetNames().Find(L_String("Name %d", int(i)), index));
		ASSERT_EQ(index, i);
	}
	// Adding a name present already adds nothing.
	EXPECT_TRUE(registry.Add("Name 7"));
	EXPECT_EQ(registry.GetNames().GetCount(), 101u);

	registry.Clear();
	EXPECT_EQ(registry.GetNames().GetCount(), 0u);
	EXPECT_EQ(registry.GetNames().GetCapacity(), 100u);
	EXPECT_FALSE(registry.IsInUse("Name 7"));
}

TEST(ScriptNameRegistry, RemoveShiftsTheLaterNames)
{
	CScriptNameRegistry registry;
	for (const char* name : {"Gate", "Tower", "Well"})
		registry.Add(name);
	EXPECT_TRUE(registry.Remove("Gate"));
	EXPECT_EQ(NamesOf(registry), Names({"Tower", "Well"}));
	EXPECT_FALSE(registry.IsInUse("GATE"));
	EXPECT_FALSE(registry.Remove("Gate"));
	EXPECT_FALSE(registry.Remove("TOWER")); // removal takes the exact spelling
	// The freed name, in any spelling, can be taken again.
	EXPECT_TRUE(registry.Add("gate"));
	EXPECT_EQ(NamesOf(registry), Names({"Tower", "Well", "gate"}));
}

TEST(ScriptNameRegistry, ANameInAnotherCaseIsInUse)
{
	CScriptNameRegistry registry;
	registry.Add("gate");
	registry.Add("Door");
	struct Case
	{
		const char* what;
		const char* from;
		const char* to;
		bool accepted;
		Names after;
	};
	// Each case starts again from {gate, Door}; a refused rename changes nothing.
	const Case renames[] = {
		{"another item's name in another case", "Door", "Gate", false, {"gate", "Door"}},
		{"another item's exact name", "Door", "gate", false, {"gate", "Door"}},
		{"a free name", "Door", "Porch", true, {"gate", "Porch"}},
		{"the item's own name in another case", "gate", "GATE", true, {"Door", "GATE"}},
		{"the item's own name", "Door", "Door", true, {"gate", "Door"}},
	};
	for (const Case& c : renames)
	{
		CScriptNameRegistry names;
		names.Add("gate");
		names.Add("Door");
		EXPECT_EQ(names.Rename(c.from, c.to), c.accepted) << c.what;
		EXPECT_EQ(NamesOf(names), c.after) << c.what;
	}

	EXPECT_TRUE(registry.IsInUse("Gate"));
	EXPECT_TRUE(registry.IsInUse("GATE"));
	EXPECT_FALSE(registry.IsInUse("Gates"));
	EXPECT_FALSE(registry.Add("Gate"));
	EXPECT_EQ(NamesOf(registry), Names({"gate", "Door"}));

	// A rename's undo is the rename with the names swapped.
	ASSERT_TRUE(registry.Rename("Door", "Porch"));
	ASSERT_TRUE(registry.Rename("Porch", "Door"));
	EXPECT_EQ(NamesOf(registry), Names({"gate", "Door"}));
}

TEST(ScriptNameRegistry, LoadedNamesAreWrittenAgainUntilFree)
{
	CScriptNameRegistry registry;
	struct Step
	{
		const char* stored;
		const char* given;
		bool own;
	};
	const Step steps[] = {
		{"Gate", "Gate", true},
		{"Gate", "GateGate", true},
		{"Gate", "GateGateGate", true},
		// Every doubling of "gate" up to three copies is in use in another case.
		{"gate", "gategategategate", true},
		{"Well", "Well", true},
		// No doubling frees an empty name: two of them end at once, both empty.
		{"", "", true},
		{"", "", false},
	};
	for (const Step& step : steps)
	{
		L_String name(step.stored);
		EXPECT_EQ(registry.AddLoadedName(name), step.own) << step.given;
		EXPECT_STREQ(name.GetNarrow(), step.given);
	}
	EXPECT_EQ(NamesOf(registry), Names({"Gate", "GateGate", "GateGateGate", "gategategategate", "Well", ""}));

	// The world's string table finds names without regard to case: every registered name still
	// has an entry of its own.
	L_SortedStringTable table;
	const CNameList& names = registry.GetNames();
	table.Build(&names[0], names.GetCount());
	EXPECT_EQ(table.GetCount(), names.GetCount());
	for (uint32_t i = 0; i < names.GetCount(); ++i)
	{
		uint32_t index = 0;
		ASSERT_TRUE(table.Find(names[i], index));
		EXPECT_TRUE(*table.GetAt(index) == names[i]) << names[i].GetNarrow();
	}
}

TEST(ScriptNameRegistry, ALoadedNameThatCannotGrowStaysInUse)
{
	// Doubling a name longer than half the string limit cannot fit: the loop ends and the
	// second item shares the name rather than taking a cut copy.
	CScriptNameRegistry registry;
	const std::string longText(3000, 'x');
	L_String first(longText.c_str()), second(longText.c_str());
	EXPECT_TRUE(registry.AddLoadedName(first));
	EXPECT_FALSE(registry.AddLoadedName(second));
	EXPECT_EQ(second.GetLength(), 3000u);
	EXPECT_EQ(registry.GetNames().GetCount(), 1u);

	// A name of fixed capacity doubles only while it fits.
	L_FixedString<7> fixed("Gate");
	registry.Add("Gate");
	EXPECT_FALSE(registry.AddLoadedName(fixed));
	EXPECT_STREQ(fixed.GetNarrow(), "Gate");
	L_FixedString<8> roomy("Gate");
	EXPECT_TRUE(registry.AddLoadedName(roomy));
	EXPECT_STREQ(roomy.GetNarrow(), "GateGate");
}
}

TEST(ScriptNameRegistry, NumberedNamesTakeTheLowestNumberFreeInAnyCase)
{
	CScriptNameRegistry registry;
	ASSERT_TRUE(registry.Add(L_String("soldier 0")));
	ASSERT_TRUE(registry.Add(L_String("Soldier 2")));
	L_String name;
	EXPECT_TRUE(registry.AddNumberedName(L_String("Soldier"), name));
	EXPECT_STREQ(name.GetNarrow(), "Soldier 1");
	EXPECT_TRUE(registry.AddNumberedName(L_String("Soldier"), name));
	EXPECT_STREQ(name.GetNarrow(), "Soldier 3");

	// A type name that leaves no room for a number gets none, and nothing is registered.
	std::string longName(L_String::MaxCapacity - 1, 'x');
	const uint32_t count = registry.GetNames().GetCount();
	EXPECT_FALSE(registry.AddNumberedName(L_String(longName.c_str()), name));
	EXPECT_EQ(registry.GetNames().GetCount(), count);
}
