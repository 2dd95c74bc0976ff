/*
 * Finds a text by comparing its number with each row of a fixed table, so the rows need no order
 * and the numbers may have gaps.
 */
#include "DocumentStrings.h"

namespace
{
struct DocumentStringRow
{
	DocumentString id;
	// Points at a string literal, so the pointer handed out stays valid for the whole run and is
	// not freed.
	const char16_t* text;
};

// The TileSet text ends in a space because the set's name follows it.
constexpr DocumentStringRow DocumentStrings[] = {
	{StringCustomSizeTooSmall, u"Custom values must be at least 100 in each dimension."},
	{StringCustomSizeTooLarge, u"Custom values must be no more than 512 in each dimension"},
	// The misspelling is the message's own.
	{StringCustomSizeNotQuartered, u"Custom values must be divisble by 4."},
	{StringModelDidNotLoad, u"Sorry, the model did not load."},
	{StringFailedToLoadTileSet, u"Failed to load TileSet "},
	{StringUntitled, u"Untitled"},
	{StringSaveChanges, u"Save changes to %1?"},
	{StringCreateMapFirst, u"Please create a new map first."},
	{StringHelpFileFailed, u"Error opening the TovaraEditor Help file"},
	{StringNotEnoughStartPoints, u"Warning! There are not enough start points on the map."},
	{StringStartPointsUnderwater, u"Warning! There are one or more start points underwater!"},
	{StringOpenTitle, u"Open"},
	{StringWindowTitle, u"Tovara World Editor"}};
}

const char16_t* GetDocumentString(DocumentString id)
{
	for (const DocumentStringRow& row : DocumentStrings)
		if (row.id == id)
			return row.text;
	return u"";
}
