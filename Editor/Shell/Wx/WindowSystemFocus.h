// Where the window system sends the keyboard. With no window manager to give the input focus to
// a window, X gives the keys to whichever window the pointer is over (the focus is the pointer's
// root): an application is then the active one while the pointer is over one of its windows,
// whatever its toolkit last heard of focus changes.
#pragma once

// Whether the keyboard follows the pointer now: the X server's input focus is the pointer's root
// or the root window itself. False on a display that is not X.
bool KeyboardFollowsPointer();
