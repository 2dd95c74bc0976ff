// The sample content written once per test suite into a folder of its own, as the build writes
// it, and what the suites read from its database.
#pragma once

#include "ContentBuilder.h"
#include "L_ArchiveRegistry.h"
#include "L_ResourceDatabase.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class BuiltContent
{
public:
	// From a suite's SetUpTestSuite, under ASSERT_NO_FATAL_FAILURE; no rasterizer may run yet.
	void Build(const char* name)
	{
		EngineStartup();
		std::string pattern = std::string("/tmp/tovara-") + name + "-XXXXXX";
		root = mkdtemp(pattern.data());
		std::string error;
		ASSERT_TRUE(ReadContentDescription(DefaultContentDescriptionFolder(), description, error)) << error;
		ASSERT_TRUE(BuildContent(description, root, error)) << error;
	}

	// From TearDownTestSuite: the folder goes, and every archive the suite left registered.
	void Remove()
	{
		std::filesystem::remove_all(root);
		L_ArchiveRegistry::Instance().Clear();
	}

	std::string root;
	ContentDescription description;
};

// The id limit the editor sizes a table's users by (0 for an empty table).
inline uint32_t ContentIdLimit(const char* table)
{
	uint32_t limit = 0;
	return GetResourceDatabase().GetIdLimit(GetResourceDatabase().FindType(L_String(table)), limit) ? limit : 0;
}

// The row ids of a table, in row order.
inline std::vector<int32_t> ContentRowIds(const char* table)
{
	L_ResourceDatabase& database = GetResourceDatabase();
	const int32_t type = database.FindType(L_String(table));
	std::vector<int32_t> ids;
	L_String name;
	database.BeginRows(type);
	database.BindName(&name);
	database.SeekRows();
	while (database.ReadRow())
	{
		int32_t id = -1;
		database.FindRow(type, name, id);
		ids.push_back(id);
	}
	database.EndRows();
	return ids;
}
