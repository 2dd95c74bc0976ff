// The sample content written once per test suite into a folder of its own, as the build writes
// it, and what the suites read from its database.
#pragma once

#include "ContentBuilder.h"
#include "ContentTables.h"
#include "L_ArchiveRegistry.h"
#include "L_Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
