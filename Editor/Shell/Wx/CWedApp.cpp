#include "CWedApp.h"

#include "CMainFrame.h"
#include "CPropertiesBar.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "DocumentController.h"
#include "DocumentStrings.h"
#include "FocusReturn.h"
#include "KeyCodes.h"
#include "L_CodePage.h"
#include "L_Input.h"
#include "L_Path.h"
#include "L_SafeSave.h"
#include "MessagePresenter.h"
#include "PcmMixer.h"
#include "ProgressSink.h"
#include "Sdl2PcmSink.h"
#include "ShellCommands.h"
#include "ViewInputState.h"
#include "WxColourChooser.h"
#include "WxMessagePresenter.h"
#include "WxProgressSink.h"
#include "WxScreenCapture.h"
#include "WxSettingsStore.h"
#include "WxText.h"
#include "WindowSystemFocus.h"

#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <vector>

namespace
{
// How long start-up waits before it looks again whether the view is on the screen.
constexpr int StartRetryMilliseconds = 10;

bool ReadClipboardText(L_String& text)
{
	if (wxTheClipboard == nullptr || !wxTheClipboard->Open())
		return false;
	wxTextDataObject data;
	const bool read = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data);
	wxTheClipboard->Close();
	if (!read || data.GetText().empty())
		return false;
	text = FromWx(data.GetText());
	return true;
}

bool GetClientSizeOfWindow(WindowHandle window, uint32_t* width, uint32_t* height)
{
	const wxWindow* shown = static_cast<const wxWindow*>(window);
	if (shown == nullptr)
		return false;
	const wxSize size = shown->GetClientSize();
	*width = uint32_t(std::max(size.x, 0));
	*height = uint32_t(std::max(size.y, 0));
	return true;
}

void GetDisplaySize(uint32_t* width, uint32_t* height)
{
	int x = 0, y = 0;
	wxDisplaySize(&x, &y);
	*width = uint32_t(std::max(x, 0));
	*height = uint32_t(std::max(y, 0));
}

// The engine names windows by the toolkit's window pointers.
const WindowSystemHooks WxWindowSystem = {&GetClientSizeOfWindow, &GetDisplaySize};

uint32_t ModifiersOf(const wxKeyEvent& key)
{
	uint32_t modifiers = ModifierNone;
	if (key.ControlDown())
		modifiers |= ModifierCtrl;
	if (key.AltDown())
		modifiers |= ModifierAlt;
	if (key.ShiftDown())
		modifiers |= ModifierShift;
	return modifiers;
}

uint32_t MouseButtonOf(const wxMouseEvent& mouse)
{
	if (mouse.GetButton() == wxMOUSE_BTN_MIDDLE)
		return MOUSE_BUTTON_MIDDLE;
	if (mouse.GetButton() == wxMOUSE_BTN_RIGHT)
		return MOUSE_BUTTON_RIGHT;
	return MOUSE_BUTTON_LEFT;
}

ViewButton ViewButtonOf(const wxMouseEvent& mouse)
{
	if (mouse.GetButton() == wxMOUSE_BTN_MIDDLE)
		return ViewButton::Middle;
	if (mouse.GetButton() == wxMOUSE_BTN_RIGHT)
		return ViewButton::Right;
	return ViewButton::Left;
}

// The modifier keys as an event that is not their own press or release reports them.
void TakeModifiers(ViewInputState& state, const wxKeyboardState& keys)
{
	state.SetKey(ViewKey::Ctrl, keys.ControlDown());
	state.SetKey(ViewKey::Shift, keys.ShiftDown());
	state.SetKey(ViewKey::Alt, keys.AltDown());
}

// What the 3D view reads of a key event: the key itself, and the modifiers held with it.
void RecordKey(ViewInputState& state, const wxKeyEvent& key, bool pressed)
{
	const ViewKey viewKey = CRasterView::ViewKeyOf(key.GetKeyCode());
	const bool modifier = viewKey == ViewKey::Shift || viewKey == ViewKey::Ctrl || viewKey == ViewKey::Alt;
	if (!modifier)
		TakeModifiers(state, key);
	state.SetKey(viewKey, pressed);
}

bool IsButtonPress(wxEventType type)
{
	return type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_LEFT_DCLICK ||
		type == wxEVT_MIDDLE_DCLICK || type == wxEVT_RIGHT_DCLICK;
}

// What the 3D view reads of its own mouse events: the cursor, the buttons and the modifiers, and
// whether the view had the keyboard focus when a button went down or up.
void RecordMouse(ViewInputState& state, const wxMouseEvent& mouse, bool viewFocused)
{
	state.SetCursor(mouse.GetX(), mouse.GetY());
	TakeModifiers(state, mouse);
	if (mouse.ButtonDown() || mouse.ButtonDClick())
		state.SetButton(ViewButtonOf(mouse), true, viewFocused);
	else if (mouse.ButtonUp())
		state.SetButton(ViewButtonOf(mouse), false, viewFocused);
}
}

CWedApp::CWedApp(const EditorOptions& options, std::unique_ptr<CWedDoc>& document) : m_options(options), m_document(document)
{
	SetAppName("TovaraEditor");
	SetAppDisplayName("Tovara World Editor");
}

CWedApp::~CWedApp() = default;

bool CWedApp::OnInit()
{
	wxInitAllImageHandlers();
	Bind(wxEVT_ACTIVATE_APP, &CWedApp::OnActivateApp, this);
	m_startRetry.SetOwner(this);
	Bind(
		wxEVT_TIMER, [this](wxTimerEvent&)
		{ FinishStart(); },
		m_startRetry.GetId());
	return StartEditor();
}

int CWedApp::OnExit()
{
	StopEditor();
	return wxApp::OnExit();
}

bool CWedApp::StartEditor()
{
	m_ready = false;
	m_ticksAfterStart = 0;
	m_worldRefused = false;
	WxMessagePresenter::Install(m_options.IsScripted());
	SetClipboardTextReader(&ReadClipboardText);
	SetWindowSystemHooks(&WxWindowSystem);

	m_store = std::make_unique<WxSettingsStore>(m_options.configPath);
	m_recentFiles.Load(*m_store);

	CWedDocSetup setup;
	ProgramPath(m_options.contentFolder.c_str(), setup.programFolder);
	setup.settings = m_store.get();
	const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
	setup.buttonFace = L_Color(face.Red(), face.Green(), face.Blue());
	m_document = std::make_unique<CWedDoc>(setup);
	// Every colour chooser shares the document's custom colours, which it saves at the close.
	static_assert(CEditorSettings::CustomColorCount == WxColourChooser::CustomColourCount);
	m_colourChooser = std::make_unique<WxColourChooser>(m_document->GetSettings().customColors);
	SetColourChooser(m_colourChooser.get());

	m_frame = new CMainFrame(*m_document, *m_store, m_recentFiles, m_options.tickSource);
	m_controller = std::make_unique<DocumentController>(*m_document, *m_frame, m_frame);
	m_document->SetObserver(m_frame);
	m_frame->SetController(m_controller.get());
	m_frame->SetAfterPictureTick([this]
		{ OnPictureTick(); });
	m_frame->Bind(wxEVT_DESTROY, &CWedApp::OnFrameDestroyed, this);
	m_focusReturn = std::make_unique<FocusReturn>(*m_frame);
	m_progress = std::make_unique<WxProgressSink>(m_frame, *m_focusReturn);
	SetProgressSink(m_progress.get());
	SetTopWindow(m_frame);
	m_frame->Show();

	if (m_options.sound && m_options.mixer == nullptr)
	{
		m_mixer = std::make_unique<PcmMixer>();
		m_sink = std::make_unique<Sdl2PcmSink>(*m_mixer);
		if (!m_sink->Open())
		{
			std::fprintf(stderr, "TovaraEditor: no sound output could be opened; the editor runs silent.\n");
			m_sink.reset();
			m_mixer.reset();
		}
	}
	FinishStart();
	return true;
}

void CWedApp::FinishStart()
{
	// The view's GL context needs the canvas on the screen; the window system maps it in its
	// own time.
	if (m_frame == nullptr)
		return;
	const bool ownMixer = m_options.mixer == nullptr;
	if (!m_frame->StartView(ownMixer ? m_mixer.get() : m_options.mixer, ownMixer ? nullptr : m_options.soundClock))
	{
		// Tried again a moment later, not queued as a call: a call queued from a queued call
		// runs in the same pass, which then never ends, and the toolkit's idle work never
		// comes. Under a window manager the frame goes on the screen only in that idle work
		// (once the manager has said how wide its borders are), so the view never would.
		m_startRetry.StartOnce(StartRetryMilliseconds);
		return;
	}
	L_Input::Update(L_InputEvent::Activate(true));
	m_controller->Start();
	if (!m_options.world.empty())
	{
		// A world that cannot be opened has said why; the editor stays empty.
		L_String path;
		m_worldRefused = !(CMainFrame::TakeUserPath(wxString::FromUTF8(m_options.world), path) && m_controller->OpenDocument(path));
		if (!m_worldRefused)
			m_frame->AddRecentFile(m_controller->GetPathName());
	}
	m_frame->SizePanelColumn();
	if (m_options.toolCommand != 0)
		m_frame->GetCommands().Execute(m_options.toolCommand);
	m_ready = true;
}

void CWedApp::OnPictureTick()
{
	if (!m_ready || m_options.quitAfter < 0 || ++m_ticksAfterStart < m_options.quitAfter)
		return;
	m_options.quitAfter = -1;
	const bool saved = m_options.saveAs.empty() || SaveWorldAs(m_options.saveAs);
	const bool shot = m_options.screenshot.empty() || SaveScreenshot(m_options.screenshot);
	std::printf("%s\n", m_frame->GetTitle().utf8_str().data());
	std::fflush(stdout);
	m_exitStatus = WxMessagePresenter::GetShownCount() > 0 || !saved || !shot ? 1 : 0;
	m_frame->CloseEditor(false);
	m_frame->Destroy();
}

// The menu's Save As with the path already chosen, so that a scripted save runs the same road
// as a designer's: the controller, the progress dialog, the title and the recent files.
bool CWedApp::SaveWorldAs(const std::string& chosen)
{
	// Each failure is told once: a world that could not be opened, a refused name and a failed
	// save have each said why, so what follows here speaks only for a failure that said nothing.
	if (m_frame == nullptr || m_document == nullptr || !m_document->IsWorldLoaded())
	{
		if (!m_worldRefused)
			std::fprintf(stderr, "TovaraEditor: no world is open, so nothing was saved to %s\n", chosen.c_str());
		return false;
	}
	L_String path;
	if (!CMainFrame::TakeUserPath(wxString::FromUTF8(chosen), path))
		return false;
	const uint32_t shownBefore = WxMessagePresenter::GetShownCount();
	m_frame->AnswerNextSavePath(path);
	m_frame->GetCommands().Execute(CommandFileSaveAs);
	m_frame->AnswerNextSavePath(L_String());
	// A failed save leaves the document modified under its old name.
	if (m_document->IsModified() || !(m_controller->GetPathName() == path))
	{
		if (WxMessagePresenter::GetShownCount() == shownBefore)
			std::fprintf(stderr, "TovaraEditor: the world could not be saved to %s\n", chosen.c_str());
		return false;
	}
	return true;
}

// The picture goes where a saved world would: through the check of the name the user gave and
// the safe save, so a pipe, a folder or a device of that name is refused and never waited on.
bool CWedApp::SaveScreenshot(const std::string& chosen)
{
	L_String path;
	if (m_frame == nullptr || !CMainFrame::TakeUserPath(wxString::FromUTF8(chosen), path))
		return false;
	// A fresh frame first, so that the picture is the world as it stands.
	m_frame->GetView()->InvalidateView();
	m_frame->Update();
	wxYield();
	wxMemoryOutputStream png;
	std::vector<char> bytes;
	std::string failure = "The picture could not be encoded.";
	if (CaptureScreenRect(m_frame->GetScreenRect()).SaveFile(png, wxBITMAP_TYPE_PNG))
	{
		bytes.resize(png.GetLength());
		png.CopyTo(bytes.data(), bytes.size());
		if (SaveBytesSafely(path, bytes.data(), bytes.size(), &failure))
			return true;
	}
	const std::string message = "The screenshot could not be written to " + ShownPath(path, PathCase::Exact) + ".\n" + failure;
	PresentMessage(Utf8ToWide(message.c_str()).c_str(), EditorMessageCaption, MB_OK | MB_ICONERROR);
	return false;
}

void CWedApp::OnFrameDestroyed(wxWindowDestroyEvent& event)
{
	if (event.GetEventObject() == m_frame)
	{
		m_focusReturn.reset();
		m_frame = nullptr;
	}
	event.Skip();
}

void CWedApp::StopEditor()
{
	SetProgressSink(nullptr);
	m_progress.reset();
	m_focusReturn.reset();
	if (m_store != nullptr)
	{
		m_recentFiles.Save(*m_store);
		m_store->Flush();
	}
	if (m_document != nullptr)
	{
		m_document->SetObserver(nullptr);
		m_document->SetPrompts(nullptr);
	}
	m_controller.reset();
	if (m_sink != nullptr)
		m_sink->Close();
	m_sink.reset();
	m_mixer.reset();
	m_store.reset();
	SetColourChooser(nullptr);
	m_colourChooser.reset();
	SetWindowSystemHooks(nullptr);
	SetClipboardTextReader(nullptr);
	WxMessagePresenter::Uninstall();
	m_startRetry.Stop();
	m_ready = false;
}

void CWedApp::OnActivateApp(wxActivateEvent& event)
{
	// The toolkit tells this at idle time, from the last focus change of any of the program's
	// toolkit windows, a menu's own among them: a menu closed would count as the editor left
	// while its frame still has the keys. It is active while one of its windows is.
	SetApplicationActive(event.GetActive() || HasActiveWindow());
	event.Skip();
}

void CWedApp::SetApplicationActive(bool active)
{
	L_Input::Update(L_InputEvent::Activate(active));
	// Keys and buttons held when another program takes over are released there.
	if (!active && m_frame != nullptr)
		m_frame->GetView()->GetCore().GetInputState().ReleaseAll();
	if (m_frame != nullptr)
		m_frame->GetCommands().OnActivateApplication(active);
}

bool CWedApp::HasActiveWindow()
{
	for (wxWindow* window : wxTopLevelWindows)
		if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(window); topLevel != nullptr && topLevel->IsActive())
			return true;
	return false;
}

bool CWedApp::IsApplicationActive() const
{
	return m_document != nullptr && m_document->IsApplicationActive();
}

int CWedApp::FilterEvent(wxEvent& event)
{
	// Input is started once the view runs, and stopped when the frame closes, before it is torn
	// down: the frame is whole while it runs.
	if (m_frame == nullptr || !L_Input::IsStarted())
		return Event_Skip;
	const wxEventType type = event.GetEventType();
	// One of the editor's windows became the active one, or the pointer came over one of them
	// where the keyboard follows the pointer (no window manager gives the focus): the editor is
	// the active application now, not at the toolkit's next idle time, so that the view takes the
	// focus from the pointer's first move over it.
	if (!IsApplicationActive() &&
		((type == wxEVT_ACTIVATE && static_cast<const wxActivateEvent&>(event).GetActive()) ||
			((type == wxEVT_ENTER_WINDOW || type == wxEVT_MOTION) && KeyboardFollowsPointer())))
		SetApplicationActive(true);
	if (type == wxEVT_SET_FOCUS)
		m_focusReturn->Note(dynamic_cast<wxWindow*>(event.GetEventObject()));
	CRasterView* view = m_frame->GetView();
	// A press elsewhere acts after the clicks the view holds for its next ticks.
	if (IsButtonPress(type) && event.GetEventObject() != view && m_frame->HasView())
		view->GetCore().GetInput().ActOnWaitingClicks();
	// A designer who leaves a row of the Properties bar, by a click or by the keyboard focus
	// elsewhere, has it applied now, to the items it was typed for, before that click or key acts.
	if ((type == wxEVT_SET_FOCUS || IsButtonPress(type)) && !m_frame->IsClosing())
		m_frame->GetPropertiesBar()->OnInputElsewhere(dynamic_cast<wxWindow*>(event.GetEventObject()));
	// An open menu takes the keys. They pass the frame on their way there (the first one after a
	// click opened it, every one after F10), but their releases do not: taken as the view's, a key
	// would stay held and fly the camera. Nor may a letter run its accelerator besides choosing
	// its item. The key-down the toolkit sends once the accelerators are passed over frees them
	// again: the item the key chooses comes as a command too.
	if (m_frame->IsInMenu() && event.IsKindOf(wxCLASSINFO(wxKeyEvent)))
	{
		m_frame->RouteKeyToAccelerators(type != wxEVT_CHAR_HOOK);
		return Event_Skip;
	}
	// A pressed key comes first as the top window's key hook, before the accelerators, which
	// an unhandled key-down never reaches; its release comes as a key-up.
	if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_UP)
	{
		const wxKeyEvent& key = static_cast<const wxKeyEvent&>(event);
		L_Input::Update(L_InputEvent::Key(LinuxKeyCodeFromXkbKeyCode(key.GetRawKeyFlags()), type == wxEVT_CHAR_HOOK));
		RecordKey(view->GetCore().GetInputState(), key, type == wxEVT_CHAR_HOOK);
		// While a panel's control has the focus it gets the key, and only Alt chords reach the
		// frame's accelerators; once the key is released, menus are free again.
		const bool reaches = type == wxEVT_KEY_UP || KeyReachesAccelerators(wxWindow::FindFocus() == view, ModifiersOf(key));
		m_frame->RouteKeyToAccelerators(reaches);
	}
	else if (type == wxEVT_CHAR)
	{
		const wxKeyEvent& key = static_cast<const wxKeyEvent&>(event);
		if (key.GetUnicodeKey() != WXK_NONE)
			L_Input::Update(L_InputEvent::Character(uint32_t(key.GetUnicodeKey())));
	}
	else if (event.GetEventObject() == view && event.IsKindOf(wxCLASSINFO(wxMouseEvent)))
	{
		const wxMouseEvent& mouse = static_cast<const wxMouseEvent&>(event);
		RecordMouse(view->GetCore().GetInputState(), mouse, wxWindow::FindFocus() == view);
		const int x = mouse.GetX(), y = mouse.GetY();
		if (type == wxEVT_MOTION)
			L_Input::Update(L_InputEvent::MouseMove(x, y));
		else if (type == wxEVT_MOUSEWHEEL)
			L_Input::Update(L_InputEvent::MouseWheel(mouse.GetWheelRotation(), x, y));
		else if (mouse.ButtonDClick())
			L_Input::Update(L_InputEvent::MouseButton(MouseButtonOf(mouse), MOUSE_ACTION_DOUBLE_CLICK, x, y));
		else if (mouse.ButtonDown())
			L_Input::Update(L_InputEvent::MouseButton(MouseButtonOf(mouse), MOUSE_ACTION_DOWN, x, y));
		else if (mouse.ButtonUp())
			L_Input::Update(L_InputEvent::MouseButton(MouseButtonOf(mouse), MOUSE_ACTION_UP, x, y));
	}
	return Event_Skip;
}
