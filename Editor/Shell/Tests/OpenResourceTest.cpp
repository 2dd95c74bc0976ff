// The Open Resource dialog over databases written here: the folder tree from the file names
// (folder names case-sensitive), each folder listing only the files directly inside it, sorted,
// the first preselected and each with its own row's id, "Clear Resource", and the three
// messages for a table that cannot be browsed.
#include "L_ResourceDatabase.h"
#include "L_Startup.h"
#include "MessagePresenter.h"
#include "OpenResourceDialog.h"
#include "RdbJson.h"
#include "RdbWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Messages in the order they were shown. The presenter is a plain function that cannot reach the
// fixture, so they are kept here, and SetUp empties the list so that one test never sees another's
// messages.
std::vector<std::u16string> s_messages;

// Takes the presenter's place for the length of a test, keeping the text and dropping the other
// two arguments.
void RecordMessage(const char16_t* text, const char16_t*, uint32_t)
{
	s_messages.push_back(text);
}

// A row: its id, its name and its file name as JSON text (backslashes doubled).
struct Row
{
	int id;
	const char* name;
	// Escaped twice, once for C++ and once for JSON: "A\\\\x.dds" in the source is A\\x.dds in the
	// JSON and A\x.dds once parsed.
	const char* file;
};

// Builds one table with a single string column, so each row carries one value. The texts go in
// unescaped, so a caller must pass them ready for JSON.
std::string TableJson(const char* type, bool resource, const char* fileColumn, const std::vector<Row>& rows)
{
	std::string text = std::string("{\"type\": \"") + type + "\", \"label\": \"" + type + "\", \"typeFlag\": " +
		(resource ? "true" : "false") + ", \"columns\": [{\"name\": \"" + fileColumn + "\", \"kind\": \"string\"}], \"rows\": [";
	// The separator is written before every row but the first, so an empty row list still gives
	// valid JSON.
	for (size_t i = 0; i < rows.size(); ++i)
		text += (i ? ", " : "") + std::string("{\"id\": ") + std::to_string(rows[i].id) + ", \"name\": \"" + rows[i].name +
			"\", \"values\": [\"" + rows[i].file + "\"]}";
	return text + "]}";
}

class OpenResourceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		EngineStartup();
		s_messages.clear();
		// Kept so that TearDown can put it back; otherwise later tests in this process would go on
		// recording here.
		m_previousPresenter = SetMessagePresenter(&RecordMessage);
		// The process id and the test's name keep runs at the same time, and tests within a run,
		// out of each other's files.
		m_folder = std::filesystem::temp_directory_path() /
			("TovaraOpenResourceTest." + std::to_string(getpid())) / testing::UnitTest::GetInstance()->current_test_info()->name();
		std::filesystem::remove_all(m_folder);
		std::filesystem::create_directories(m_folder);
	}
	void TearDown() override
	{
		// The database is emptied before the files it was loaded from are deleted.
		m_database.Clear();
		SetMessagePresenter(m_previousPresenter);
		std::error_code ignored;
		// Removes the whole folder of this process, one level above the test's own. The error code
		// overload does not throw, so a failed clean-up does not fail the test.
		std::filesystem::remove_all(m_folder.parent_path(), ignored);
	}

	// Takes one or more table objects joined by commas and sends them the whole way: JSON text,
	// database in memory, files on disk, then m_database. It returns void because the ASSERT_
	// macros return from the function they stand in.
	void Load(const std::string& tables)
	{
		rdbgen::RdbDatabase database;
		std::string error;
		ASSERT_TRUE(rdbgen::ParseDatabaseJson("{\"tables\": [" + tables + "]}", rdbgen::NewestTableVersion, database, error)) << error;
		const std::string index = (m_folder / "Tovara.rdx").string();
		ASSERT_TRUE(rdbgen::WriteDatabase(database, index, error)) << error;
		ASSERT_TRUE(m_database.Load(L_String(index.c_str())));
	}
	// Opens the dialog on "Textures" and answers the folder reached by the path of names.
	int32_t Folder(const OpenResourceDialog& dialog, const std::vector<const char*>& path)
	{
		// An empty path runs no step of the loop and answers the root itself.
		int32_t folder = OpenResourceDialog::RootFolder;
		for (const char* name : path)
		{
			int32_t found = -1;
			// Only direct children are compared, and exactly, so "A" does not find "a". A name
			// that is not there ends the walk with -1.
			for (int32_t child : dialog.GetFolders()[folder].children)
				if (std::string(dialog.GetFolders()[child].name.GetNarrow()) == name)
					found = child;
			if (found < 0)
				return -1;
			folder = found;
		}
		return folder;
	}
	// Joins name and row id, as in "W.dds=3", so one comparison checks the order, the shown names
	// and the ids together.
	static std::vector<std::string> Files(const OpenResourceDialog& dialog)
	{
		std::vector<std::string> files;
		for (const OpenResourceDialog::FileItem& item : dialog.GetFiles())
			files.push_back(std::string(item.name.GetNarrow()) + "=" + std::to_string(item.rowId));
		return files;
	}

	L_ResourceDatabase m_database;
	std::filesystem::path m_folder;
	MessagePresenterFn m_previousPresenter = nullptr;
};
}

TEST_F(OpenResourceTest, FoldersListTheirOwnFilesSortedWithTheFirstPreselected)
{
	// The rows are out of order on purpose: in folder A, x.dds is row 0 and W.dds is row 3, yet
	// W.dds must be listed first and its id 3 chosen.
	Load(TableJson("Textures", true, "Filename",
		{{0, "x", "A\\\\x.dds"}, {1, "y", "A\\\\B\\\\y.dds"}, {2, "z", "z.dds"}, {3, "w", "A\\\\W.dds"}, {4, "lower", "a\\\\v.dds"},
			{5, "v", "A\\\\B\\\\c.dds"}}));
	OpenResourceDialog dialog;
	dialog.SetType(L_String("Textures"));
	ASSERT_TRUE(dialog.Open(m_database));
	EXPECT_STREQ(dialog.GetCaption().GetNarrow(), "Open a Texture");
	EXPECT_STREQ(dialog.GetFolders()[0].name.GetNarrow(), "Textures");
	EXPECT_EQ(dialog.GetFolders()[0].children.size(), 2u); // A and a are siblings
	EXPECT_EQ(dialog.GetSelectedFolder(), OpenResourceDialog::RootFolder);

	struct Case
	{
		std::vector<const char*> folder;
		const char* path;
		std::vector<std::string> files;
		int32_t chosen;
	};
	const Case cases[] = {
		{{}, "", {"z.dds=2"}, 2},
		{{"A"}, "A\\", {"W.dds=3", "x.dds=0"}, 3},
		{{"A", "B"}, "A\\B\\", {"c.dds=5", "y.dds=1"}, 5},
		{{"a"}, "a\\", {"v.dds=4"}, 4},
	};
	for (const Case& c : cases)
	{
		const int32_t folder = Folder(dialog, c.folder);
		ASSERT_GE(folder, 0) << c.path;
		EXPECT_STREQ(dialog.GetFolderPath(folder).GetNarrow(), c.path);
		dialog.SelectFolder(folder);
		EXPECT_EQ(Files(dialog), c.files) << c.path;
		// Index 0 without any SelectFile call: choosing a folder also chooses its first file.
		EXPECT_EQ(dialog.GetSelectedFile(), 0) << c.path;
		EXPECT_EQ(dialog.GetChosenRow(), c.chosen) << c.path;
	}
	EXPECT_TRUE(s_messages.empty());
}

TEST_F(OpenResourceTest, ChoicesClearAndEmptyFoldersGiveNoRow)
{
	Load(TableJson("Textures", true, "Filename", {{7, "x", "A\\\\B\\\\x.dds"}, {8, "y", "A\\\\B\\\\y.dds"}}));
	OpenResourceDialog dialog;
	dialog.SetType(L_String("Textures"));
	ASSERT_TRUE(dialog.Open(m_database));
	EXPECT_TRUE(dialog.GetFiles().empty()); // the root holds only a folder
	EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow);
	// A holds only the folder B, so there is no first file to preselect and no row to answer.
	dialog.SelectFolder(Folder(dialog, {"A"}));
	EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow);
	dialog.SelectFolder(Folder(dialog, {"A", "B"}));
	// Index 1 of the sorted list is y.dds, which is row 8; the index and the row id are different
	// numbers.
	dialog.SelectFile(1);
	EXPECT_EQ(dialog.GetChosenRow(), 8);
	// -1 takes the file selection away while the folder still lists its files.
	dialog.SelectFile(-1);
	EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow);
	// A file is selected again first, so that the clearing has a row to take away.
	dialog.SelectFile(0);
	dialog.ClearResource();
	EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow);
}

TEST_F(OpenResourceTest, OnlyTheFolderPrefixGoesAndEachRowKeepsItsId)
{
	// "A\A.dds" names a file that repeats its folder's text; rows 10 and 11 share a row name
	// and a file name; "A\xA\y.dds" holds the folder text inside a deeper path.
	Load(TableJson("Textures", true, "Filename",
		{{10, "same", "A\\\\A.dds"}, {11, "same", "A\\\\A.dds"}, {12, "deep", "A\\\\xA\\\\y.dds"}, {13, "AA", "A\\\\xA.dds"}}));
	OpenResourceDialog dialog;
	dialog.SetType(L_String("Textures"));
	ASSERT_TRUE(dialog.Open(m_database));
	dialog.SelectFolder(Folder(dialog, {"A"}));
	// Only the leading "A\" goes: "A\A.dds" becomes "A.dds" and "A\xA.dds" becomes "xA.dds". Rows
	// 10 and 11 both stay, though they read the same.
	EXPECT_EQ(Files(dialog), (std::vector<std::string>{"A.dds=10", "A.dds=11", "xA.dds=13"}));
	dialog.SelectFile(1);
	// The second of two equal names must answer 11; a lookup by name could not tell it from row
	// 10.
	EXPECT_EQ(dialog.GetChosenRow(), 11);
	dialog.SelectFolder(Folder(dialog, {"A", "xA"}));
	EXPECT_EQ(Files(dialog), (std::vector<std::string>{"y.dds=12"}));
}

TEST_F(OpenResourceTest, TablesThatCannotBeBrowsedSayWhyAndGiveNoRow)
{
	struct Case
	{
		const char* type;
		const char16_t* message; // null: no message, nothing built
	};
	const Case cases[] = {
		{"Missing", u"Unable to locate the specified resource table"},
		{"Plain", u"The specified table does not refer to a resource!"},
		{"Nameless", u"Unable to locate the filename column of the specified table"},
		{"", nullptr},
	};
	// "Plain" has the file name column but no resource flag, "Nameless" has the flag but calls its
	// column "Path", and "Missing" is in neither table.
	Load(TableJson("Plain", false, "Filename", {{0, "x", "x.dds"}}) + ", " +
		TableJson("Nameless", true, "Path", {{0, "x", "x.dds"}}));
	for (const Case& c : cases)
	{
		s_messages.clear();
		OpenResourceDialog dialog;
		dialog.SetType(L_String(c.type));
		// Open answers true even for a table it refuses with a message; only the empty type makes
		// it answer false. The lists below, not this result, show that nothing was built.
		EXPECT_EQ(dialog.Open(m_database), c.message != nullptr) << c.type;
		if (c.message != nullptr)
			EXPECT_EQ(s_messages, std::vector<std::u16string>{c.message}) << c.type;
		else
			EXPECT_TRUE(s_messages.empty());
		EXPECT_TRUE(dialog.GetFolders().empty()) << c.type;
		EXPECT_TRUE(dialog.GetFiles().empty()) << c.type;
		EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow) << c.type;
	}
}

TEST_F(OpenResourceTest, WithoutADatabaseNothingIsBuilt)
{
	OpenResourceDialog dialog;
	dialog.SetType(L_String("Textures"));
	// Load was not called, so the database is still as constructed. Open then fails silently,
	// unlike the case of a table not found in a loaded database.
	EXPECT_FALSE(dialog.Open(m_database));
	EXPECT_TRUE(dialog.GetFolders().empty());
	EXPECT_EQ(dialog.GetChosenRow(), OpenResourceDialog::NoRow);
	EXPECT_TRUE(s_messages.empty());
}
