// The texts the editor shows (the document's and the shell's), kept in one table by their
// string numbers, so that a message is named by its number and its text is written once.
#pragma once

#include <cstdint>

enum DocumentString : uint32_t
{
	StringCustomSizeTooSmall = 61261, // "Custom values must be at least 100 in each dimension."
	StringCustomSizeTooLarge = 61264, // "Custom values must be no more than 512 in each dimension"
	StringCustomSizeNotQuartered = 61239, // "Custom values must be divisble by 4."
	StringModelDidNotLoad = 61248, // "Sorry, the model did not load."
	StringFailedToLoadTileSet = 61249, // "Failed to load TileSet " and the set's name
	StringUntitled = 61443, // "Untitled"
	StringSaveChanges = 61699, // "Save changes to %1?"
	StringCreateMapFirst = 61265, // "Please create a new map first."
	StringHelpFileFailed = 61270, // "Error opening the TovaraEditor Help file"
	StringNotEnoughStartPoints = 61262, // "Warning! There are not enough start points on the map."
	StringStartPointsUnderwater = 61273, // "Warning! There are one or more start points underwater!"
	StringOpenTitle = 61440, // "Open"
	StringWindowTitle = 128 // "Tovara World Editor"
};

// The text of id; an empty text for a number the table does not hold.
const char16_t* GetDocumentString(DocumentString id);

// The caption of the editor's messages.
inline constexpr char16_t EditorMessageCaption[] = u"TovaraEditor";
// A world whose painted passability masks did not match its terrain's cell count.
inline constexpr char16_t PassabilityMasksFitted[] =
	u"The painted passability of this world did not match its terrain and was fitted to it. Cells past the stored masks follow the slope and water rules.";
