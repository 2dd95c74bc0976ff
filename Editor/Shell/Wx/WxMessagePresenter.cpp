#include "WxMessagePresenter.h"

#include "MessagePresenter.h"
#include "WxText.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <atomic>

namespace
{
std::atomic<uint32_t> g_shown{0};
std::atomic<bool> g_scripted{false};
}

void WxMessagePresenter::Install(bool scripted)
{
	g_scripted = scripted;
	SetMessagePresenter(&WxMessagePresenter::Present);
}

void WxMessagePresenter::Uninstall()
{
	SetMessagePresenter(nullptr);
}

uint32_t WxMessagePresenter::GetShownCount()
{
	return g_shown.load();
}

void WxMessagePresenter::Present(const char16_t* text, const char16_t* caption, uint32_t style)
{
	++g_shown;
	PresentMessageOnStderr(text, caption, style);
	// Only the user-interface thread may show a window; the fatal path of another thread has
	// written its message to stderr above.
	if (g_scripted || wxTheApp == nullptr || !wxIsMainThread())
		return;
	long icon = wxICON_INFORMATION;
	if ((style & MB_ICONWARNING) == MB_ICONWARNING)
		icon = wxICON_WARNING;
	else if ((style & MB_ICONERROR) == MB_ICONERROR)
		icon = wxICON_ERROR;
	wxMessageDialog dialog(wxTheApp->GetTopWindow(), WideToWx(text), WideToWx(caption), wxOK | icon);
	dialog.ShowModal();
}
