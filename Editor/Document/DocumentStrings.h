// The texts the document shows, kept in one table by their string numbers, so that a message is
// named by its number and its text is written once.
#pragma once

#include <cstdint>

enum DocumentString : uint32_t
{
	StringModelDidNotLoad = 61248, // "Sorry, the model did not load."
	StringUntitled = 61443, // "Untitled"
	StringSaveChanges = 61699 // "Save changes to %1?"
};

// The text of id; an empty text for a number the table does not hold.
const char16_t* GetDocumentString(DocumentString id);

// The caption of the document's messages.
inline constexpr char16_t EditorMessageCaption[] = u"TovaraEditor";
