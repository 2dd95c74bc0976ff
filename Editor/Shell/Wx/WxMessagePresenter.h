// The editor's message boxes: every message the engine, the document or the shell presents is
// written to stderr and, in an interactive run, shown in a modal box over the main frame. A
// scripted run (--quit-after, --save-as) has nobody to answer a box: its messages go to stderr
// only, and their count tells it whether anything went wrong, so that it ends on time with
// status 1.
#pragma once

#include <cstdint>

class WxMessagePresenter
{
public:
	static void Install(bool scripted); // as the process's presenter
	static void Uninstall();
	static uint32_t GetShownCount();

private:
	static void Present(const char16_t* text, const char16_t* caption, uint32_t style);
};
