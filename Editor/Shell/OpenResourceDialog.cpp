/*
 * Turns the file names of a resource table into a folder tree and lets one row be chosen from it.
 * Open resets everything, BuildTree reads all rows once to collect the folders, and SelectFolder
 * reads them again to list one folder's files. Folders refer to each other by index into one
 * vector, with the root at 0. The database is kept by pointer between calls, so it must outlive
 * the browsing.
 */
#include "OpenResourceDialog.h"

#include "DocumentStrings.h"
#include "L_ResourceDatabase.h"
#include "MessagePresenter.h"

#include <algorithm>

namespace
{
constexpr char16_t NoTable[] = u"Unable to locate the specified resource table";
constexpr char16_t NoResource[] = u"The specified table does not refer to a resource!";
constexpr char16_t NoFilenameColumn[] = u"Unable to locate the filename column of the specified table";

// The length is compared first, so std::equal cannot run past the end of the text. The other text
// is a slice of a path and need not end in a null.
bool SameText(const L_String& text, const char16_t* other, uint32_t length)
{
	return text.GetLength() == length && std::equal(other, other + length, text.GetText());
}
}

bool OpenResourceDialog::Open(L_ResourceDatabase& database)
{
	m_database = &database;
	m_folders.clear();
	m_files.clear();
	m_selectedFolder = -1;
	m_selectedFile = -1;
	m_chosenRow = NoRow;
	if (!database.IsLoaded() || m_type.IsEmpty())
		return false;
	// A failed BuildTree has already cleared or never filled the tree, and Open still returns
	// true.
	if (BuildTree())
		SelectFolder(RootFolder);
	return true;
}

L_String OpenResourceDialog::GetCaption() const
{
	L_String caption("Open a ");
	L_String type(m_type);
	// Only one letter goes: "Textures" gives "Open a Texture", while a type ending in "S" stays
	// whole.
	if (!type.IsEmpty() && type[type.GetLength() - 1] == u's')
		type.Erase(type.GetLength() - 1, 1);
	caption.Append(type);
	return caption;
}

bool OpenResourceDialog::BuildTree()
{
	m_typeIndex = m_database->FindType(m_type);
	if (m_typeIndex < 0)
	{
		PresentMessage(NoTable, EditorMessageCaption, MB_OK);
		return false;
	}
	if (!m_database->GetTypeFlag(m_typeIndex))
	{
		PresentMessage(NoResource, EditorMessageCaption, MB_OK);
		return false;
	}
	m_fileColumn = m_database->FindColumn(m_typeIndex, L_String("Filename"));
	if (m_fileColumn < 0)
	{
		PresentMessage(NoFilenameColumn, EditorMessageCaption, MB_OK);
		return false;
	}
	L_String file;
	// The column is bound to this one string, which each ReadRow fills anew, so its text and
	// length are fetched again for every row.
	if (!m_database->BeginRows(m_typeIndex) || !m_database->BindColumn(m_fileColumn, &file))
	{
		m_database->EndRows();
		return false;
	}
	m_folders.push_back({m_type, -1, {}});
	while (m_database->ReadRow())
	{
		// Every part before the last backslash is a folder; the file itself adds nothing.
		int32_t folder = RootFolder;
		const char16_t* text = file.GetText();
		uint32_t start = 0;
		// For "A\B\c.tga" this adds A under the root and B under A; "c.tga" follows the last
		// backslash and is left out.
		for (uint32_t i = 0; i < file.GetLength(); ++i)
			if (text[i] == u'\\')
			{
				folder = FindOrAddChild(folder, text + start, i - start);
				start = i + 1;
			}
	}
	m_database->EndRows();
	return true;
}

int32_t OpenResourceDialog::FindOrAddChild(int32_t folder, const char16_t* name, uint32_t length)
{
	for (int32_t child : m_folders[folder].children)
		if (SameText(m_folders[child].name, name, length))
			return child;
	// The index is taken before the push, when the size equals the new folder's position. Indices
	// stay valid when the vector grows, while references into it would not.
	const int32_t child = int32_t(m_folders.size());
	L_String text;
	text.SetWide(name, length);
	m_folders.push_back({text, folder, {}});
	m_folders[folder].children.push_back(child);
	return child;
}

L_String OpenResourceDialog::GetFolderPath(int32_t folder) const
{
	L_String path;
	// Walks up to the root, putting each name in front: for B inside A the path is "B\" and then
	// "A\B\". An index out of range gives an empty path.
	for (; folder > RootFolder && folder < int32_t(m_folders.size()); folder = m_folders[folder].parent)
	{
		L_String part(m_folders[folder].name);
		part.AppendChar(u'\\');
		path.Insert(part, 0);
	}
	return path;
}

void OpenResourceDialog::SelectFolder(int32_t folder)
{
	// The old choice is dropped before any check, so a failed selection cannot leave a row of the
	// previous folder chosen.
	m_chosenRow = NoRow;
	m_files.clear();
	m_selectedFile = -1;
	if (m_database == nullptr || folder < 0 || folder >= int32_t(m_folders.size()))
	{
		m_selectedFolder = -1;
		return;
	}
	m_selectedFolder = folder;
	const L_String path = GetFolderPath(folder);
	const uint32_t prefix = path.GetLength();
	L_String file;
	if (!m_database->BeginRows(m_typeIndex) || !m_database->BindColumn(m_fileColumn, &file))
	{
		m_database->EndRows();
		return;
	}
	// Rows are counted as they are read, so each file keeps its own row's id even when two
	// rows share a name.
	int32_t row = 0;
	// The count advances in the loop header, so rows skipped by continue are counted too; GetRowId
	// needs the true position.
	for (; m_database->ReadRow(); ++row)
	{
		const char16_t* text = file.GetText();
		const uint32_t length = file.GetLength();
		if (length < prefix || !std::equal(path.GetText(), path.GetText() + prefix, text))
			continue;
		// Only the folder's own prefix goes: a name repeating its folder's text keeps the rest.
		if (std::find(text + prefix, text + length, u'\\') != text + length)
			continue;
		uint32_t id = 0;
		if (!m_database->GetRowId(m_typeIndex, row, id))
			continue;
		FileItem item{L_String(), int32_t(id)};
		item.name.SetWide(text + prefix, length - prefix);
		m_files.push_back(item);
	}
	m_database->EndRows();
	// The list box sorts as the system's list boxes do, without regard to case; equal names
	// keep their rows' order.
	std::stable_sort(m_files.begin(), m_files.end(), [](const FileItem& a, const FileItem& b)
		{ return a.name.Compare(b.name, false) < 0; });
	if (!m_files.empty())
		SelectFile(0);
}

void OpenResourceDialog::SelectFile(int32_t item)
{
	// An item out of range clears both the selection and the chosen row.
	const bool valid = item >= 0 && item < int32_t(m_files.size());
	m_selectedFile = valid ? item : -1;
	m_chosenRow = valid ? m_files[item].rowId : NoRow;
}

// Only the chosen row is cleared; the file selection in the list stays.
void OpenResourceDialog::ClearResource()
{
	m_chosenRow = NoRow;
}
