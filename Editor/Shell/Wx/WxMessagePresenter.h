// The editor's message boxes: every message the engine, the document or the shell presents is
// written to stderr and shown in a modal box over the main frame. The count of messages shown
// tells a scripted run (--quit-after) whether anything went wrong.
#pragma once

#include <cstdint>

class WxMessagePresenter
{
public:
	static void Install(); // as the process's presenter
	static void Uninstall();
	static uint32_t GetShownCount();

private:
	static void Present(const char16_t* text, const char16_t* caption, uint32_t style);
};
