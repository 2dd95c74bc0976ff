// Where modal messages go: the fatal box, the renderer's error box. The default writes them to
// stderr; the editor installs a dialog and tests install a recorder. Texts are UTF-16 like every
// engine string.
#pragma once

#include <cstdint>

// Style bits of the original message boxes, kept for presenters that care.
enum : uint32_t
{
	MB_OK = 0x0,
	MB_ICONERROR = 0x10,
	MB_ICONWARNING = 0x30,
	MB_SETFOREGROUND = 0x10000,
	MB_TASKMODAL = 0x2000,
};

using MessagePresenterFn = void (*)(const char16_t* text, const char16_t* caption, uint32_t style);

// Shows text under caption through the current presenter. Safe from any thread.
void PresentMessage(const char16_t* text, const char16_t* caption, uint32_t style);

// Installs a presenter (null restores the default) and returns the previous one.
MessagePresenterFn SetMessagePresenter(MessagePresenterFn presenter);

// The default presenter: "caption: text" as UTF-8 on stderr.
void PresentMessageOnStderr(const char16_t* text, const char16_t* caption, uint32_t style);
