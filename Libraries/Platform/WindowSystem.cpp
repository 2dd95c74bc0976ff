/*
 * Answers size queries from the installed hooks, or from one configured headless size when there
 * are none. The hook table and both dimensions are process-wide atomics, and only the pointer to
 * the table is kept.
 */
#include "WindowSystem.h"

#include <atomic>

namespace
{
std::atomic<const WindowSystemHooks*> g_hooks{nullptr};
std::atomic<uint32_t> g_headlessWidth{HeadlessDisplayWidth};
std::atomic<uint32_t> g_headlessHeight{HeadlessDisplayHeight};
}

void SetWindowSystemHooks(const WindowSystemHooks* hooks)
{
	g_hooks.store(hooks);
}

bool GetWindowClientSize(WindowHandle window, uint32_t& width, uint32_t& height)
{
	if (window == nullptr)
		return false;
	// Loaded once, so the null checks and the call use the same table even if another thread
	// installs a new one meanwhile.
	const WindowSystemHooks* hooks = g_hooks.load();
	if (hooks != nullptr && hooks->getClientSize != nullptr)
		return hooks->getClientSize(window, &width, &height);
	width = g_headlessWidth.load();
	height = g_headlessHeight.load();
	return true;
}

void GetDesktopSize(uint32_t& width, uint32_t& height)
{
	const WindowSystemHooks* hooks = g_hooks.load();
	// Each hook may be null on its own; a table that lacks this one still gets the headless size.
	if (hooks != nullptr && hooks->getDesktopSize != nullptr)
	{
		hooks->getDesktopSize(&width, &height);
		return;
	}
	width = g_headlessWidth.load();
	height = g_headlessHeight.load();
}

void SetHeadlessDisplaySize(uint32_t width, uint32_t height)
{
	g_headlessWidth.store(width);
	g_headlessHeight.store(height);
}
