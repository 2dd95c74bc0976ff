// The Open Resource dialog without its window: one row of a resource table picked by browsing
// its "Filename" column as a folder tree. Folder names compare case-sensitively; a folder lists
// the files directly inside it, sorted, the first preselected; each listed file carries the id
// of its own row.
#pragma once

#include "L_String.h"

#include <cstdint>
#include <vector>

class L_ResourceDatabase;

class OpenResourceDialog
{
public:
	static constexpr int32_t NoRow = -1;
	static constexpr int32_t RootFolder = 0;

	struct Folder
	{
		L_String name;
		int32_t parent; // -1 for the root, whose name is the type's
		std::vector<int32_t> children; // in the order they were met
	};
	struct FileItem
	{
		L_String name; // the file name without its folder path
		int32_t rowId;
	};

	void SetType(const L_String& type) { m_type.Copy(type); }

	// Opening: false, with nothing built, without a loaded database or a type name. A type
	// that is no resource table with file names shows its message; the tree and list stay
	// empty and the dialog still opens.
	bool Open(L_ResourceDatabase& database);
	// "Open a " and the type name without a last lower-case "s".
	L_String GetCaption() const;

	const std::vector<Folder>& GetFolders() const { return m_folders; }
	int32_t GetSelectedFolder() const { return m_selectedFolder; }
	// Lists the files of a folder (-1: none selected) and preselects the first.
	void SelectFolder(int32_t folder);
	// The folder path of a folder: empty for the root, else each folder below it followed by
	// a backslash ("A\B\").
	L_String GetFolderPath(int32_t folder) const;

	const std::vector<FileItem>& GetFiles() const { return m_files; }
	int32_t GetSelectedFile() const { return m_selectedFile; }
	void SelectFile(int32_t item); // -1: none
	// "Clear Resource": no row; the dialog closes as with OK.
	void ClearResource();

	int32_t GetChosenRow() const { return m_chosenRow; }

private:
	bool BuildTree();
	int32_t FindOrAddChild(int32_t folder, const char16_t* name, uint32_t length);

	L_ResourceDatabase* m_database = nullptr;
	L_String m_type;
	int32_t m_typeIndex = -1;
	int32_t m_fileColumn = -1;
	std::vector<Folder> m_folders;
	int32_t m_selectedFolder = -1;
	std::vector<FileItem> m_files;
	int32_t m_selectedFile = -1;
	int32_t m_chosenRow = NoRow;
};
