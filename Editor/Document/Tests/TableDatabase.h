// Test databases for the table readers: a whole-database JSON description (the rdbgen form) is
// written into a fresh folder and loaded into the process-wide database, which is cleared
// again at the end of the test. The sample content's own database is loaded the same way.
#pragma once

#include "L_ResourceDatabase.h"
#include "RdbJson.h"
#include "RdbWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

// A table description; columns are "name:kind" pairs, rows the JSON text of each row.
inline std::string Table(const std::string& type, const std::vector<std::string>& columns, const std::vector<std::string>& rows)
{
	std::string text = "{\"type\": \"" + type + "\", \"label\": \"" + type + "\", \"columns\": [";
	for (size_t i = 0; i < columns.size(); ++i)
	{
		const size_t colon = columns[i].find(':');
		text += (i ? ", " : "") + std::string("{\"name\": \"") + columns[i].substr(0, colon) + "\", \"kind\": \"" +
			columns[i].substr(colon + 1) + "\"}";
	}
	text += "], \"rows\": [";
	for (size_t i = 0; i < rows.size(); ++i)
		text += (i ? ", " : "") + rows[i];
	return text + "]}";
}

// Writes the tables (the JSON text of the "tables" array's entries) as a database into the
// folder and loads it into the process-wide database.
inline void WriteAndLoadTables(const std::filesystem::path& folder, const std::string& tables)
{
	rdbgen::RdbDatabase database;
	std::string error;
	ASSERT_TRUE(rdbgen::ParseDatabaseJson("{\"tables\": [" + tables + "]}", rdbgen::NewestTableVersion, database, error))
		<< error;
	const std::string index = (folder / "Tovara.rdx").string();
	ASSERT_TRUE(rdbgen::WriteDatabase(database, index, error)) << error;
	ASSERT_TRUE(GetResourceDatabase().Load(L_String(index.c_str())));
}

class TableDatabaseTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "_" + info->name();
		for (char& c : name)
			if (c == '/')
				c = '_';
		m_folder = std::filesystem::temp_directory_path() / ("TovaraTableTest." + std::to_string(getpid())) / name;
		std::filesystem::remove_all(m_folder);
		std::filesystem::create_directories(m_folder);
	}
	void TearDown() override
	{
		GetResourceDatabase().Clear();
		std::error_code ignored;
		std::filesystem::remove_all(m_folder.parent_path(), ignored);
	}

	// tables: the JSON text of the "tables" array's entries.
	void LoadTables(const std::string& tables) { WriteAndLoadTables(m_folder, tables); }
	void LoadSampleContent()
	{
		ASSERT_TRUE(GetResourceDatabase().Load(L_String(TOVARA_SAMPLE_CONTENT "/Database/Tovara.rdx")));
	}

	std::filesystem::path m_folder;
};
