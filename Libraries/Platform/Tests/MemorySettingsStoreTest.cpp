// The memory settings store: defaults for what is missing or of the other kind, and writes
// that replace a value of either kind.
#include "MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace
{
TEST(MemorySettingsStore, MissingKeysGiveTheDefault)
{
	MemorySettingsStore store;
	EXPECT_EQ(store.GetInt("Settings", "Camera Mode", 32782), 32782);
	EXPECT_EQ(store.GetString("Paths", "VDF", "none"), "none");
	EXPECT_FALSE(store.Has("Settings", "Camera Mode"));

	store.WriteInt("Settings", "Camera Mode", 7);
	// Another section, or another spelling of the key, is another key.
	EXPECT_EQ(store.GetInt("Other", "Camera Mode", -1), -1);
	EXPECT_EQ(store.GetInt("Settings", "camera mode", -1), -1);
	EXPECT_EQ(store.GetInt("Settings", "Camera Mode", -1), 7);
}

TEST(MemorySettingsStore, ValuesOfTheOtherKindReadAsTheDefault)
{
	MemorySettingsStore store;
	store.WriteString("Settings", "ViewOptions", "12");
	EXPECT_EQ(store.GetInt("Settings", "ViewOptions", 5), 5);
	store.WriteInt("Paths", "VDF", 3);
	EXPECT_EQ(store.GetString("Paths", "VDF", "x"), "x");
}

TEST(MemorySettingsStore, WritesReplaceEitherKindAndKeepTheWholeRange)
{
	MemorySettingsStore store;
	EXPECT_TRUE(store.WriteInt("S", "K", INT32_MIN));
	EXPECT_EQ(store.GetInt("S", "K", 0), INT32_MIN);
	EXPECT_TRUE(store.WriteInt("S", "K", INT32_MAX));
	EXPECT_EQ(store.GetInt("S", "K", 0), INT32_MAX);
	EXPECT_TRUE(store.WriteString("S", "K", "B\xC3\xA4ume"));
	EXPECT_FALSE(store.HoldsInt("S", "K"));
	EXPECT_EQ(store.GetString("S", "K", ""), "B\xC3\xA4ume");
	EXPECT_TRUE(store.WriteString("S", "Empty", ""));
	EXPECT_EQ(store.GetString("S", "Empty", "default"), ""); // stored empty is not missing
	EXPECT_EQ(store.GetCount(), 2u);
	store.Clear();
	EXPECT_EQ(store.GetCount(), 0u);
}
} // namespace
