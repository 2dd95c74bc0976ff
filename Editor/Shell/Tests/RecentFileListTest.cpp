// The recent worlds: the latest first, each once whatever its letter case, eight at the most,
// kept in "Recent File List" as File1 to File8.
#include "MemorySettingsStore.h"
#include "RecentFileList.h"

#include <gtest/gtest.h>

#include <string>

TEST(RecentFileList, NineFilesKeepTheLatestEight)
{
	RecentFileList list;
	for (int i = 1; i <= 9; ++i)
		list.Add(L_String(("/maps/world" + std::to_string(i) + ".wor").c_str()));
	ASSERT_EQ(list.GetCount(), 8u);
	EXPECT_STREQ(list.Get(0).GetNarrow(), "/maps/world9.wor");
	EXPECT_STREQ(list.Get(7).GetNarrow(), "/maps/world2.wor");

	// An entry again, in another case, moves to the top and is not doubled.
	list.Add(L_String("/MAPS/World5.wor"));
	EXPECT_EQ(list.GetCount(), 8u);
	EXPECT_STREQ(list.Get(0).GetNarrow(), "/MAPS/World5.wor");
	EXPECT_STREQ(list.Get(1).GetNarrow(), "/maps/world9.wor");
}

TEST(RecentFileList, TheListSurvivesTheStoreWithTextsWhole)
{
	MemorySettingsStore store;
	RecentFileList list;
	list.Add(L_String(u"/maps/Kethra \u00e9t\u00e9.wor"));
	list.Add(L_String("/maps/b.wor"));
	list.Save(store);
	EXPECT_EQ(store.GetString("Recent File List", "File1", ""), "/maps/b.wor");
	EXPECT_EQ(store.GetString("Recent File List", "File3", "unset"), "");

	RecentFileList again;
	again.Load(store);
	ASSERT_EQ(again.GetCount(), 2u);
	EXPECT_EQ(std::u16string(again.Get(1).GetText()), u"/maps/Kethra \u00e9t\u00e9.wor");
}
