#include "DocumentStrings.h"

namespace
{
struct DocumentStringRow
{
	DocumentString id;
	const char16_t* text;
};

constexpr DocumentStringRow DocumentStrings[] = {
	{StringModelDidNotLoad, u"Sorry, the model did not load."},
	{StringUntitled, u"Untitled"},
	{StringSaveChanges, u"Save changes to %1?"}};
}

const char16_t* GetDocumentString(DocumentString id)
{
	for (const DocumentStringRow& row : DocumentStrings)
		if (row.id == id)
			return row.text;
	return u"";
}
