// What the editor's filtered edit boxes share: the box as its filters see it, the text a paste
// would bring (the clipboard through the engine's reader, or the window system's selection for
// the middle button), and where a middle-button paste lands.
#pragma once

#include "EditState.h"

class wxKeyEvent;
class wxMouseEvent;
class wxTextCtrl;

EditState EditStateOf(const wxTextCtrl& box);
// False for the keys a box lets through unfiltered: those that type nothing (arrows, Delete)
// and those the dialog takes before the box (Tab, Enter, Escape).
bool TypesACharacter(const wxKeyEvent& key);
// The clipboard's text through L_String's reader; false when it holds none.
bool ReadClipboard(L_String& text);
// The window system's selection, which the middle button pastes; false when it holds none.
bool ReadPrimarySelection(L_String& text);
// The box as a middle-button paste at the event's point sees it: the caret there, nothing
// selected.
EditState EditStateAtPress(const wxTextCtrl& box, const wxMouseEvent& event);
