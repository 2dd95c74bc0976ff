#include "EditorGuiRig.h"

#include "CFixedSplitterWnd.h"
#include "CMainFrame.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "DisplayRequired.h"
#include "EditorProcess.h"
#include "L_Matrix.h"
#include "L_Rasterizer.h"
#include "L_SoundVoicePool.h"
#include "RealTimeWait.h"
#include "WxCommandIds.h"
#include "WxScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/aui/dockart.h>
#include <wx/aui/framemanager.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>

#include <csignal>
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder.
std::string MakeFolder()
{
	std::string pattern = (fs::temp_directory_path() / "EditorGuiRig.XXXXXX").string();
	const char* made = mkdtemp(pattern.data());
	return made != nullptr ? std::string(made) : std::string();
}

// What a test process has once: its X server, the toolkit, the application and the document
// slot the application fills. The rig that runs the editor now answers the dialogs.
struct RigProcess
{
	bool displayTried = false;
	bool display = false;
	int screenWidth = 1280;
	int screenHeight = 1024;
	pid_t serverPid = -1;
	pid_t managerPid = -1;
	bool toolkitStarted = false;
	CWedApp* app = nullptr;
	std::unique_ptr<CWedDoc> document;
	EditorGuiRig* current = nullptr;

	~RigProcess()
	{
		if (managerPid > 0)
		{
			kill(managerPid, SIGTERM);
			waitpid(managerPid, nullptr, 0);
		}
		if (serverPid > 0)
		{
			kill(serverPid, SIGTERM);
			waitpid(serverPid, nullptr, 0);
		}
	}
};

// The last run's document and engine stop when the test program's tests are over, while the
// engine's registries still stand: left to the process's exit, the document would give its
// archives back to a registry the exit had already destroyed.
class LastRunStop : public testing::Environment
{
public:
	void TearDown() override;
};

RigProcess& Process()
{
	static RigProcess process;
	static const bool stopRegistered = []
	{
		testing::AddGlobalTestEnvironment(new LastRunStop);
		return true;
	}();
	(void)stopRegistered;
	return process;
}

void LastRunStop::TearDown()
{
	RigProcess& process = Process();
	if (process.toolkitStarted && process.document != nullptr)
		StopEditorProcess(process.document);
}

// A child program (argv: its name, then its arguments) that ends with the process however it
// ends, its output silenced; the child closes closeInChild first when it is given. -1 when it
// could not be started.
pid_t StartChild(std::vector<const char*> argv, int closeInChild = -1)
{
	argv.push_back(nullptr);
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid == 0)
	{
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (getppid() != parent)
			_exit(1);
		if (closeInChild >= 0)
			close(closeInChild);
		const int quiet = open("/dev/null", O_WRONLY);
		dup2(quiet, STDOUT_FILENO);
		dup2(quiet, STDERR_FILENO);
		execvp(argv[0], const_cast<char* const*>(argv.data()));
		_exit(127);
	}
	return pid;
}

bool StartDisplay(RigProcess& process)
{
	// An X server of the process's own, numbered by the server itself; it ends with the
	// process, however the process ends.
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return std::getenv("DISPLAY") != nullptr;
	const std::string fd = std::to_string(pipeEnds[1]);
	const std::string screen = std::to_string(process.screenWidth) + "x" + std::to_string(process.screenHeight) + "x24";
	// No key repeats: on a loaded machine the time between a typed key's press and its release
	// can pass the repeat delay, and a toggle key would fire twice. No reset: a server resets when
	// its last client leaves (the rig's own short look for a window manager is one) and drops
	// whoever connects meanwhile, which a window manager starting then takes for no display.
	const pid_t pid = StartChild({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-ardelay", "60000", "-noreset", "-nolisten", "tcp"},
		pipeEnds[0]);
	close(pipeEnds[1]);
	std::string number;
	char c = 0;
	while (pid > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n')
		number += c;
	close(pipeEnds[0]);
	if (pid <= 0 || number.empty())
	{
		if (pid > 0)
			waitpid(pid, nullptr, 0);
		// No server of its own: the one the environment names, if any.
		return std::getenv("DISPLAY") != nullptr;
	}
	process.serverPid = pid;
	setenv("DISPLAY", (":" + number).c_str(), 1);
	return true;
}

// A toolkit assertion is a fault of the editor's: the case that raised it fails. (The program
// itself reports them on stderr and goes on.)
void FailOnToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition, const wxString& message)
{
	ADD_FAILURE() << "toolkit assertion at " << file.utf8_str().data() << ":" << line << " in " << function.utf8_str().data() << "(): "
				  << condition.utf8_str().data() << " " << message.utf8_str().data();
}

// Whether a window manager holds the screen's manager selection, as every manager that follows
// the conventions of X clients does.
bool WindowManagerRuns()
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	const bool owned = XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
	XCloseDisplay(display);
	return owned;
}
}

bool EditorGuiRig::UseScreen(int width, int height)
{
	RigProcess& process = Process();
	if (process.displayTried)
		return process.screenWidth == width && process.screenHeight == height;
	process.screenWidth = width;
	process.screenHeight = height;
	return true;
}

bool EditorGuiRig::HasDisplay() const
{
	return DisplayPartStarted(m_display, "The X server (Xvfb)");
}

bool EditorGuiRig::StartWindowManager()
{
	RigProcess& process = Process();
	if (!process.display || process.serverPid <= 0)
		return DisplayPartStarted(false, "The rig's own X server (Xvfb), which the window manager needs,");
	if (process.managerPid > 0)
		return true;
	// A manager that gave up at its start (seen now and then on a loaded machine) is started
	// again, a few times at the most.
	for (int attempt = 0; attempt < 3 && process.managerPid <= 0; ++attempt)
	{
		const pid_t pid = StartChild({"openbox"});
		if (pid <= 0)
			return false;
		bool exited = false;
		if (::WaitUntil([&]
				{ return WindowManagerRuns() || (exited = waitpid(pid, nullptr, WNOHANG) == pid); },
				std::chrono::seconds(60)) &&
			!exited && WindowManagerRuns())
		{
			process.managerPid = pid;
			break;
		}
		if (!exited)
		{
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}
	return DisplayPartStarted(process.managerPid > 0, "The window manager (openbox)");
}

class EditorGuiRig::DialogHook final : public wxModalDialogHook
{
protected:
	int Enter(wxDialog* dialog) override
	{
		EditorGuiRig* rig = Process().current;
		return rig != nullptr ? rig->OnDialog(dialog) : wxID_CANCEL;
	}
	void Exit(wxDialog* dialog) override
	{
		if (EditorGuiRig* rig = Process().current; rig != nullptr && rig->m_driven == dialog)
			rig->m_driven = nullptr;
	}
};

EditorGuiRig::EditorGuiRig()
{
	m_folder = MakeFolder();
	m_configPath = m_folder + "/config/Ostrabel.conf";
	RigProcess& process = Process();
	if (!process.displayTried)
	{
		process.displayTried = true;
		// GTK on X, no accessibility bus, and Mesa's software rasterizer for the GL view.
		setenv("GDK_BACKEND", "x11", 1);
		setenv("NO_AT_BRIDGE", "1", 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		setenv("GALLIUM_DRIVER", "llvmpipe", 0);
		process.display = StartDisplay(process);
		wxSetAssertHandler(&FailOnToolkitAssertion);
	}
	m_display = process.display;
	process.current = this;
}

EditorGuiRig::~EditorGuiRig()
{
	if (m_running && m_app->GetMainFrame() != nullptr)
	{
		// Whatever the test left, the editor closes without asking.
		Frame().CloseEditor(false);
		Frame().Destroy();
		WaitUntil([this]
			{ return m_app->GetMainFrame() == nullptr; });
		m_app->StopEditor();
	}
	m_running = false;
	Process().current = nullptr;
	std::error_code ignored;
	if (!m_folder.empty())
		fs::remove_all(m_folder, ignored);
}

std::string EditorGuiRig::CopyLevel(const std::string& level, const std::string& name)
{
	const std::string target = m_folder + "/" + name;
	std::error_code error;
	fs::copy_file(fs::path(TOVARA_SAMPLE_CONTENT) / "Levels" / level, target, fs::copy_options::overwrite_existing, error);
	return error ? std::string() : target;
}

bool EditorGuiRig::Start(const std::string& world)
{
	if (!m_display || m_running)
		return false;
	EditorOptions options;
	options.contentFolder = TOVARA_SAMPLE_CONTENT;
	options.world = world;
	options.configPath = m_configPath;
	options.tickSource = &m_ticks;
	options.sound = false;
	options.mixer = m_sound ? &m_mixer : nullptr;
	options.soundClock = m_sound ? &m_soundClock : nullptr;
	RigProcess& process = Process();
	if (!process.toolkitStarted)
	{
		StartEditorProcess();
		process.app = new CWedApp(options, process.document);
		wxApp::SetInstance(process.app);
		int argc = 1;
		char name[] = "TovaraEditor";
		char* argv[] = {name, nullptr};
		if (!wxEntryStart(argc, argv))
			return false;
		process.toolkitStarted = true;
		static DialogHook hook;
		hook.Register();
		m_app = process.app;
		if (!m_app->CallOnInit())
			return false;
	}
	else
	{
		// A new run of the program: the engine and the document start from nothing.
		StopEditorProcess(process.document);
		StartEditorProcess();
		m_app = process.app;
		m_app->GetOptions() = options;
		if (!m_app->StartEditor())
			return false;
	}
	m_running = WaitUntil([this]
		{ return m_app->IsEditorReady(); });
	if (!m_running)
		return false;
	Frame().Raise();
	// The X server starts its pointer in the screen's middle, over the view, and a case leaves it
	// wherever it ended; a designer's pointer comes to the program from elsewhere. It waits in the
	// screen's far corner, off the view, so that its first move over the view is an entry.
	const wxSize screen = wxGetDisplaySize();
	wxUIActionSimulator().MouseMove(screen.x - 1, screen.y - 1);
	Pump();
	return true;
}

bool EditorGuiRig::Close()
{
	if (!m_running)
		return true;
	// The program may have closed its frame itself (File Exit).
	if (m_app->GetMainFrame() != nullptr)
	{
		Frame().Close(false);
		// Kept open when the designer said Cancel; otherwise the frame goes at the next idle time.
		if (!Frame().IsClosing())
			return false;
	}
	if (!WaitUntil([this]
			{ return m_app->GetMainFrame() == nullptr; }))
		return false;
	m_app->StopEditor();
	m_running = false;
	return true;
}

CMainFrame& EditorGuiRig::Frame()
{
	return *m_app->GetMainFrame();
}

CWedDoc& EditorGuiRig::Document()
{
	return *Process().document;
}

void EditorGuiRig::Pump()
{
	wxTheApp->ProcessPendingEvents();
	wxYield();
	wxTheApp->ProcessIdle();
}

void EditorGuiRig::LetKeyboardFollowPointer()
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return;
	XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
	XSync(display, False);
	XCloseDisplay(display);
}

void EditorGuiRig::RunToolkitIdle()
{
	Pump();
	m_app->DoIdle();
	Pump();
}

bool EditorGuiRig::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
	return ::WaitUntil(
		[&]
		{
			Pump();
			return condition();
		},
		bound);
}

void EditorGuiRig::Tick(EditorTimer timer, int count)
{
	for (int i = 0; i < count; ++i)
		m_ticks.Step(timer);
	Pump();
}

void EditorGuiRig::Focus(wxWindow* window)
{
	wxUIActionSimulator simulator;
	const wxRect rect = window->GetScreenRect();
	simulator.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
	Pump();
	simulator.MouseClick();
	Pump();
	window->SetFocus();
	WaitUntil([window]
		{ return wxWindow::FindFocus() == window; },
		std::chrono::seconds(20));
}

bool EditorGuiRig::Click(wxWindow* window, const std::function<bool()>& arrived)
{
	const wxRect rect = window->GetScreenRect();
	return ClickOnScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2), false, arrived);
}

bool EditorGuiRig::ClickAt(wxWindow* window, const wxPoint& point, const std::function<bool()>& arrived)
{
	return ClickOnScreen(window->ClientToScreen(point), false, arrived);
}

bool EditorGuiRig::WheelAt(wxWindow* window, const wxPoint& point, int notches, const std::function<bool()>& arrived)
{
	// The toolkit's simulator has no wheel. The X server's test extension, which the toolkit
	// loads for that simulator, presses the wheel's buttons as a mouse does: 4 rolls away from
	// the designer, 5 towards. (Through the library the process has loaded: no headers here.)
	using FakeButton = int (*)(Display * display, unsigned int button, int press, unsigned long delay);
	const auto fake = reinterpret_cast<FakeButton>(dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
	if (fake == nullptr)
		return false;
	const wxPoint at = window->ClientToScreen(point);
	wxUIActionSimulator().MouseMove(at.x, at.y);
	Pump();
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	const unsigned int button = notches < 0 ? 4 : 5;
	for (int notch = 0; notch < std::abs(notches); ++notch)
	{
		fake(display, button, True, CurrentTime);
		fake(display, button, False, CurrentTime);
	}
	XSync(display, False);
	XCloseDisplay(display);
	return WaitUntil(arrived, std::chrono::seconds(20));
}

namespace
{
// The visible area of a window's client area, on the screen.
wxRect ClientOnScreen(wxWindow& window)
{
	return wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
}

// A point of the column's visible area, as near its middle as may be, where the pointer is over
// the form itself, a label or a group's box; in the column's client coordinates, (-1, -1) when
// the column shows no such point.
wxPoint FormPointOf(wxWindow& column, wxWindow& form)
{
	const wxSize size = column.GetClientSize();
	for (int step = 0; step < size.y; ++step)
	{
		const wxPoint at(size.x / 2, size.y / 2 + (step % 2 == 0 ? step / 2 : -(step + 1) / 2));
		wxWindow* under = wxFindWindowAtPoint(column.ClientToScreen(at));
		if (under == &form || dynamic_cast<wxStaticBox*>(under) != nullptr || dynamic_cast<wxStaticText*>(under) != nullptr)
			return at;
	}
	return wxPoint(-1, -1);
}
} // namespace

bool EditorGuiRig::InColumnsSight(wxWindow& control)
{
	const wxRect visible = ClientOnScreen(*Frame().GetSplitter()->GetWindow1());
	const wxRect rect = control.GetScreenRect();
	return rect.GetTop() >= visible.GetTop() && rect.GetBottom() <= visible.GetBottom() && rect.GetLeft() >= visible.GetLeft() &&
		rect.GetLeft() < visible.GetRight() && rect.height >= control.GetEffectiveMinSize().y;
}

bool EditorGuiRig::WheelIntoView(wxWindow& control)
{
	wxWindow& column = *Frame().GetSplitter()->GetWindow1();
	// A notch scrolls a few lines: a form of any height is passed in fewer than this.
	constexpr int MostNotches = 200;
	for (int notch = 0; notch < MostNotches && !InColumnsSight(control); ++notch)
	{
		const wxPoint at = FormPointOf(column, *Frame().GetPanel());
		if (at == wxPoint(-1, -1))
			return false;
		const wxRect before = control.GetScreenRect();
		const int towards = before.GetTop() < ClientOnScreen(column).GetTop() ? -1 : 1;
		if (!WheelAt(&column, at, towards, [&]
				{ return control.GetScreenRect() != before; }))
			return false;
	}
	return InColumnsSight(control);
}

bool EditorGuiRig::DoubleClickAt(wxWindow* window, const wxPoint& point, const std::function<bool()>& arrived)
{
	return ClickOnScreen(window->ClientToScreen(point), true, arrived);
}

wxPoint ScreenOf(const L_Vector& point, const wxSize& client)
{
	L_Matrix both;
	L_Matrix::Multiply(both, L_Rasterizer::GetViewMatrix(), L_Rasterizer::GetProjectionMatrix());
	const float in[4] = {point.x, point.y, point.z, 1.0f};
	float out[4] = {};
	for (int column = 0; column < 4; ++column)
		for (int row = 0; row < 4; ++row)
			out[column] += in[row] * both.m[row * 4 + column];
	return wxPoint(int((out[0] / out[3] + 1.0f) * 0.5f * float(client.x)), int((1.0f - out[1] / out[3]) * 0.5f * float(client.y)));
}

wxTreeItemId FindTreeItem(const wxTreeCtrl& tree, const wxTreeItemId& under, const wxString& text)
{
	wxTreeItemIdValue cookie;
	for (wxTreeItemId child = tree.GetFirstChild(under, cookie); child.IsOk(); child = tree.GetNextChild(under, cookie))
	{
		if (tree.GetItemText(child) == text)
			return child;
		if (const wxTreeItemId found = FindTreeItem(tree, child, text); found.IsOk())
			return found;
	}
	return wxTreeItemId();
}

bool EditorGuiRig::ClickTreeItem(wxTreeCtrl& tree, const wxString& text, const std::function<bool()>& arrived)
{
	const wxTreeItemId item = FindTreeItem(tree, tree.GetRootItem(), text);
	if (!item.IsOk())
		return false;
	tree.EnsureVisible(item);
	Pump();
	wxRect row;
	if (!tree.GetBoundingRect(item, row, true))
		return false;
	return ClickAt(&tree, wxPoint(row.x + row.width / 2, row.y + row.height / 2), arrived);
}

bool EditorGuiRig::ResizeThroughWindowSystem(wxWindow& window, const wxSize& size)
{
	// (Through the toolkit the process has loaded: no GTK headers here.)
	using GetWindow = void* (*)(void* widget);
	using GetXid = unsigned long (*)(void* window);
	const auto gdkWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
	const auto xid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
	void* toolkitWindow = gdkWindow != nullptr ? gdkWindow(window.GetHandle()) : nullptr;
	if (xid == nullptr || toolkitWindow == nullptr)
		return false;
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return false;
	XResizeWindow(display, xid(toolkitWindow), unsigned(size.x), unsigned(size.y));
	XSync(display, False);
	XCloseDisplay(display);
	return true;
}

wxWindow* FirstFocusableControl(wxWindow& window)
{
	for (wxWindow* child : window.GetChildren())
	{
		if (!child->IsShownOnScreen() || !child->IsEnabled())
			continue;
		if (child->GetChildren().empty() && child->AcceptsFocus())
			return child;
		if (wxWindow* inner = FirstFocusableControl(*child))
			return inner;
	}
	return nullptr;
}

OtherProgramWindow::OtherProgramWindow()
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return;
	m_display = display;
	const int screen = DefaultScreen(display);
	// A small window in the screen's top right corner, away from where the editor's view stands.
	m_window = XCreateSimpleWindow(display, RootWindow(display, screen), DisplayWidth(display, screen) - 40, 0, 40, 40, 0,
		BlackPixel(display, screen), WhitePixel(display, screen));
	XSelectInput(display, m_window, StructureNotifyMask);
	XMapWindow(display, m_window);
	// The focus goes only to a window on the screen.
	XEvent event;
	do
		XWindowEvent(display, m_window, StructureNotifyMask, &event);
	while (event.type != MapNotify);
	XSetInputFocus(display, m_window, RevertToPointerRoot, CurrentTime);
	XSync(display, False);
}

OtherProgramWindow::~OtherProgramWindow()
{
	Display* display = static_cast<Display*>(m_display);
	if (display == nullptr)
		return;
	XDestroyWindow(display, m_window);
	XSync(display, False);
	XCloseDisplay(display);
}

bool OtherProgramWindow::HasKeyboard() const
{
	Display* display = static_cast<Display*>(m_display);
	if (display == nullptr)
		return false;
	Window focus = None;
	int revertTo = 0;
	XGetInputFocus(display, &focus, &revertTo);
	return focus == m_window;
}

bool EditorGuiRig::ClosePaneByItsBox(const wxString& name)
{
	wxAuiManager& dock = Frame().GetDockManager();
	wxAuiPaneInfo& pane = dock.GetPane(name);
	if (!pane.IsOk() || !pane.IsShown() || !pane.HasCaption() || !pane.HasCloseButton() || pane.IsFloating())
		return false;
	// The caption sits on the pane's window, its buttons from the right edge inwards, the close
	// box first.
	wxAuiDockArt* art = dock.GetArtProvider();
	const int caption = art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
	const int button = art->GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE);
	const wxRect window = pane.window->GetScreenRect();
	const wxPoint box(window.GetRight() - button / 2 - 1, window.y - caption / 2 - 1);
	return ClickOnScreen(box, false, [&]
		{ return !dock.GetPane(name).IsShown(); });
}

bool EditorGuiRig::ClickOverView(const wxPoint& at)
{
	return DragOverView(at, at, 0);
}

bool EditorGuiRig::DragOverView(const wxPoint& from, const wxPoint& to, int steps)
{
	if (!MoveOverView(from.x, from.y))
		return false;
	SettleView();
	if (!LeftButtonOverView(true))
		return false;
	SettleView();
	for (int step = 1; step <= steps; ++step)
	{
		const wxPoint at = from + (to - from) * step / steps;
		if (!MoveOverView(at.x, at.y))
			return false;
		SettleView();
	}
	const bool released = LeftButtonOverView(false);
	SettleView();
	return released;
}

bool EditorGuiRig::ClickOnScreen(const wxPoint& at, bool twice, const std::function<bool()>& arrived)
{
	wxUIActionSimulator simulator;
	simulator.MouseMove(at.x, at.y);
	Pump();
	if (twice)
		simulator.MouseDblClick();
	else
		simulator.MouseClick();
	return WaitUntil(arrived, std::chrono::seconds(20));
}

bool EditorGuiRig::FocusView()
{
	// The pointer coming over the view gives it the focus; a click would act there as any other.
	// A pointer that rests over the view already comes over it by no move, and only then is the
	// focus given here: else the view must take it by the pointer's entry, or not at all (the
	// editor is not the active application).
	CRasterView* view = Frame().GetView();
	const bool resting = view->wxGLCanvas::GetScreenRect().Contains(wxGetMousePosition());
	const wxSize size = view->wxGLCanvas::GetClientSize();
	const bool moved = MoveOverView(size.x / 2, size.y / 2);
	if (resting && !view->HasKeyboardFocus())
		view->SetFocus();
	// The view has decided by the time the move reached its input state: its handler of the
	// move runs right after, and the toolkit counts the focus given at once.
	const bool focused = moved && view->HasKeyboardFocus();
	SettleView();
	return focused;
}

void EditorGuiRig::SettleView()
{
	Tick(TimerInput, 2);
	Tick(TimerPicture);
}

bool EditorGuiRig::MoveOverView(int x, int y)
{
	CRasterView* view = Frame().GetView();
	const wxPoint at = view->ClientToScreen(wxPoint(x, y));
	wxUIActionSimulator simulator;
	simulator.MouseMove(at.x, at.y);
	return WaitUntil(
		[&]
		{
			ViewInputState& state = view->GetCore().GetInputState();
			return state.GetCursorX() == x && state.GetCursorY() == y;
		},
		std::chrono::seconds(20));
}

bool EditorGuiRig::LeftButtonOverView(bool down)
{
	CRasterView* view = Frame().GetView();
	wxUIActionSimulator simulator;
	if (down)
		simulator.MouseDown(wxMOUSE_BTN_LEFT);
	else
		simulator.MouseUp(wxMOUSE_BTN_LEFT);
	return WaitUntil([&]
		{ return view->GetCore().GetInputState().IsButtonDown(ViewButton::Left) == down; },
		std::chrono::seconds(20));
}

bool EditorGuiRig::ClickOverViewInsideOneTick(const wxPoint& at)
{
	CRasterView* view = Frame().GetView();
	const ViewInputState& state = view->GetCore().GetInputState();
	const uint32_t changes = state.GetButtonChanges();
	const wxPoint screen = view->ClientToScreen(at);
	wxUIActionSimulator simulator;
	simulator.MouseMove(screen.x, screen.y);
	simulator.MouseDown(wxMOUSE_BTN_LEFT);
	simulator.MouseUp(wxMOUSE_BTN_LEFT);
	return WaitUntil([&]
		{ return state.GetButtonChanges() == changes + 2 && !state.IsButtonDown(ViewButton::Left); },
		std::chrono::seconds(20));
}

bool EditorGuiRig::KeyOverView(int keyCode, ViewKey key, bool down)
{
	CRasterView* view = Frame().GetView();
	wxUIActionSimulator simulator;
	if (down)
		simulator.KeyDown(keyCode);
	else
		simulator.KeyUp(keyCode);
	return WaitUntil([&]
		{ return view->GetCore().GetInputState().IsKeyDown(key) == down; },
		std::chrono::seconds(20));
}

void EditorGuiRig::StreamSound(uint32_t milliseconds)
{
	m_sink.Advance(PcmMixer::OutputRate * milliseconds / 1000);
	m_soundClock.Advance(milliseconds);
	L_SoundVoicePool::Tick();
}

namespace
{
// The key events of one kind (presses or releases) the toolkit dispatched while it lives,
// whichever window they went to: a key snooper sees each one as the toolkit hands it to the
// window it is for (through the toolkit the process has loaded: no GTK headers here). A window
// that was disabled then (the application modal while a save runs) drops the event, which
// still counts: the key has been handled, and no later event will bring it.
class KeyEventsSeen
{
public:
	explicit KeyEventsSeen(bool presses)
		: m_type(presses ? ToolkitKeyPress : ToolkitKeyRelease)
	{
		using Install = unsigned (*)(Snooper snooper, void* data);
		const auto install = reinterpret_cast<Install>(dlsym(RTLD_DEFAULT, "gtk_key_snooper_install"));
		m_id = install != nullptr ? install(&KeyEventsSeen::Snoop, this) : 0;
	}
	~KeyEventsSeen()
	{
		using Remove = void (*)(unsigned id);
		if (const auto remove = reinterpret_cast<Remove>(dlsym(RTLD_DEFAULT, "gtk_key_snooper_remove")); remove != nullptr && m_id != 0)
			remove(m_id);
	}
	KeyEventsSeen(const KeyEventsSeen&) = delete;
	KeyEventsSeen& operator=(const KeyEventsSeen&) = delete;

	bool Installed() const { return m_id != 0; }
	int Count() const { return m_count; }

private:
	// The toolkit's key event begins with its type, pressed 8 and released 9.
	static constexpr int ToolkitKeyPress = 8;
	static constexpr int ToolkitKeyRelease = 9;
	using Snooper = int (*)(void* grabWidget, void* event, void* data);
	static int Snoop(void*, void* event, void* data)
	{
		auto* seen = static_cast<KeyEventsSeen*>(data);
		if (*static_cast<const int*>(event) == seen->m_type)
			++seen->m_count;
		return 0; // the event goes on as it would have
	}

	int m_type;
	unsigned m_id = 0;
	int m_count = 0;
};

int ModifierKeys(int modifiers)
{
	return ((modifiers & wxMOD_CONTROL) != 0 ? 1 : 0) + ((modifiers & wxMOD_SHIFT) != 0 ? 1 : 0) + ((modifiers & wxMOD_ALT) != 0 ? 1 : 0);
}

// Events handled until the count of key events came; a failure of the test, naming the key, when
// they never do.
void WaitForKeyEvents(EditorGuiRig& rig, const KeyEventsSeen& seen, int count, int keyCode, const char* what)
{
	if (!seen.Installed())
	{
		ADD_FAILURE() << "the toolkit has no key snooper to see the key " << keyCode << " arrive";
		return;
	}
	if (rig.WaitUntil([&]
			{ return seen.Count() >= count; }))
		return;
	ADD_FAILURE() << "the key " << keyCode << " " << what << " never reached the program (" << seen.Count() << " of " << count
				  << " key events arrived)";
}
} // namespace

void EditorGuiRig::Type(int keyCode, int modifiers)
{
	// The server delivers the key in its own time, and a check made before its release arrived
	// would read the state from before the key (and the late key would spoil the next check):
	// the events are handled until the toolkit has handed on the key's release and the
	// modifiers'. The bound only ends a key that never arrives.
	KeyEventsSeen releases(false);
	wxUIActionSimulator simulator;
	simulator.Char(keyCode, modifiers);
	WaitForKeyEvents(*this, releases, 1 + ModifierKeys(modifiers), keyCode, "typed");
}

void EditorGuiRig::HoldKey(int keyCode, bool down)
{
	KeyEventsSeen seen(down);
	wxUIActionSimulator simulator;
	if (down)
		simulator.KeyDown(keyCode);
	else
		simulator.KeyUp(keyCode);
	WaitForKeyEvents(*this, seen, 1, keyCode, down ? "pressed" : "released");
}

void EditorGuiRig::RunCommand(int32_t command)
{
	wxCommandEvent event(wxEVT_MENU, WxIdOfCommand(command));
	event.SetEventObject(&Frame());
	Frame().GetEventHandler()->ProcessEvent(event);
	Pump();
}

namespace
{
// A GTK widget's rectangle on the screen, through the toolkit the process has loaded (no GTK
// headers here): its allocation is within its window, whose origin the window system gives.
// Empty while the widget is not on the screen.
wxRect WidgetOnScreen(void* widget)
{
	struct Allocation
	{
		int x, y, width, height;
	};
	using GetMapped = int (*)(void* widget);
	using GetWindow = void* (*)(void* widget);
	using GetAllocation = void (*)(void* widget, Allocation* allocation);
	using GetOrigin = int (*)(void* window, int* x, int* y);
	auto mapped = reinterpret_cast<GetMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
	auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
	auto allocation = reinterpret_cast<GetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
	auto origin = reinterpret_cast<GetOrigin>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
	if (widget == nullptr || mapped == nullptr || window == nullptr || allocation == nullptr || origin == nullptr || !mapped(widget))
		return wxRect();
	Allocation area{};
	allocation(widget, &area);
	int x = 0, y = 0;
	if (window(widget) == nullptr)
		return wxRect();
	origin(window(widget), &x, &y);
	return wxRect(x + area.x, y + area.y, area.width, area.height);
}

wxPoint Middle(const wxRect& rect)
{
	return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}
} // namespace

wxMenuItem* EditorGuiRig::OpenMenuShowing(const wxString& menu, const wxString& item)
{
	wxMenuBar* bar = Frame().GetMenuBar();
	const int index = bar != nullptr ? bar->FindMenu(menu) : wxNOT_FOUND;
	if (index == wxNOT_FOUND)
		return nullptr;
	wxMenu* popup = bar->GetMenu(size_t(index));
	wxMenuItem* found = nullptr;
	for (wxMenuItem* entry : popup->GetMenuItems())
		if (!entry->IsSeparator() && (item.empty() ? found == nullptr : entry->GetItemLabelText() == item))
			found = entry;
	if (found == nullptr)
		return nullptr;
	// The title clicked opens the menu, which brings its items up to date as it opens.
	const wxRect title = WidgetOnScreen(popup->m_owner);
	if (title.IsEmpty() || !ClickOnScreen(Middle(title), false, [&]
							   { return !WidgetOnScreen(found->GetMenuItem()).IsEmpty(); }))
		return nullptr;
	return found;
}

bool EditorGuiRig::OpenMenu(const wxString& menu)
{
	return OpenMenuShowing(menu, wxString()) != nullptr;
}

bool EditorGuiRig::ChooseFromMenuBar(const wxString& menu, const wxString& item, const std::function<bool()>& arrived)
{
	wxMenuItem* found = OpenMenuShowing(menu, item);
	if (found == nullptr)
		return false;
	if (!found->IsEnabled())
	{
		CloseMenu();
		return false;
	}
	return ClickOnScreen(Middle(WidgetOnScreen(found->GetMenuItem())), false, arrived);
}

bool EditorGuiRig::PointAtMenuItem(const wxString& menu, const wxString& item, const std::function<bool()>& arrived)
{
	wxMenuItem* found = OpenMenuShowing(menu, item);
	if (found == nullptr)
		return false;
	const wxPoint at = Middle(WidgetOnScreen(found->GetMenuItem()));
	wxUIActionSimulator().MouseMove(at.x, at.y);
	return WaitUntil(arrived, std::chrono::seconds(20));
}

bool EditorGuiRig::CloseMenu()
{
	wxUIActionSimulator().Char(WXK_ESCAPE);
	return WaitUntil([]
		{ return !IsToolkitMenuShown(); },
		std::chrono::seconds(20));
}

bool EditorGuiRig::MovePointer(wxWindow& window, const wxPoint& point, const std::function<bool()>& arrived)
{
	const wxPoint at = window.ClientToScreen(point);
	wxUIActionSimulator().MouseMove(at.x, at.y);
	return WaitUntil(arrived, std::chrono::seconds(20));
}

bool EditorGuiRig::ClickListRow(wxListBox& list, int row, const std::function<bool()>& arrived)
{
	const wxRect area = list.GetClientRect();
	for (wxPoint at(area.x + 10, area.y); at.y < area.GetBottom(); ++at.y)
		// A few pixels into the row, off its edge.
		if (list.HitTest(at) == row && list.HitTest(at + wxPoint(0, 3)) == row)
			return ClickAt(&list, at + wxPoint(0, 3), arrived);
	return false;
}

void EditorGuiRig::ChooseMenuItem(wxWindow& window, int id)
{
	wxCommandEvent event(wxEVT_MENU, id);
	event.SetEventObject(&window);
	window.GetEventHandler()->ProcessEvent(event);
	Pump();
}

namespace
{
// A clear difference: the channels' differences add up to more than this.
constexpr int ClearChange = 24;

// How far a pixel's colour leans the shift's way: the channel above the larger of the other two,
// or (darker) its brightness taken from nothing.
int Lean(const wxImage& image, int x, int y, PixelShift shift)
{
	const int red = image.GetRed(x, y), green = image.GetGreen(x, y), blue = image.GetBlue(x, y);
	switch (shift)
	{
	case PixelShift::Redder:
		return red - std::max(green, blue);
	case PixelShift::Greener:
		return green - std::max(red, blue);
	case PixelShift::Bluer:
		return blue - std::max(red, green);
	case PixelShift::Darker:
		break;
	}
	return -(red + green + blue);
}

bool ClearlyChanged(const wxImage& before, const wxImage& after, int x, int y)
{
	return std::abs(after.GetRed(x, y) - before.GetRed(x, y)) + std::abs(after.GetGreen(x, y) - before.GetGreen(x, y)) +
		std::abs(after.GetBlue(x, y) - before.GetBlue(x, y)) >
		ClearChange;
}
} // namespace

int ChangedPixels(const wxImage& before, const wxImage& after)
{
	int count = 0;
	for (int y = 0; y < after.GetHeight() && y < before.GetHeight(); ++y)
		for (int x = 0; x < after.GetWidth() && x < before.GetWidth(); ++x)
			count += ClearlyChanged(before, after, x, y) ? 1 : 0;
	return count;
}

int ShiftedPixels(const wxImage& before, const wxImage& after, PixelShift shift)
{
	int count = 0;
	for (int y = 0; y < after.GetHeight() && y < before.GetHeight(); ++y)
		for (int x = 0; x < after.GetWidth() && x < before.GetWidth(); ++x)
			count += ClearlyChanged(before, after, x, y) && Lean(after, x, y, shift) - Lean(before, x, y, shift) > ClearChange ? 1 : 0;
	return count;
}

namespace
{
// A widget's state flag, through the toolkit the process has loaded: no GTK headers here.
bool WidgetFlag(void* widget, const char* getter)
{
	using Flag = int (*)(void* widget);
	const auto flag = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, getter));
	return flag != nullptr && widget != nullptr && flag(widget) != 0;
}
} // namespace

bool IsToolkitVisible(wxWindow& window)
{
	return WidgetFlag(window.GetHandle(), "gtk_widget_get_visible");
}

bool IsMapped(wxWindow& window)
{
	return WidgetFlag(window.GetHandle(), "gtk_widget_get_mapped");
}

namespace
{
// The toolkit type of a widget, or "" without one.
const char* ToolkitTypeName(void* instance)
{
	using TypeName = const char* (*)(void* instance);
	const auto typeName = reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
	return typeName != nullptr && instance != nullptr ? typeName(instance) : "";
}

// The first of the toolkit's top-level windows on the screen whose own type, or whose only
// child's, is type; null when there is none.
void* FindShownToplevel(const char* type, bool byChild)
{
	// The toolkit's list of windows, each a link of a doubly linked list.
	struct Link
	{
		void* data;
		Link* next;
		Link* previous;
	};
	using Windows = Link* (*)();
	using FreeList = void (*)(Link * list);
	using Widget = void* (*)(void* widget);
	const auto windows = reinterpret_cast<Windows>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
	const auto freeList = reinterpret_cast<FreeList>(dlsym(RTLD_DEFAULT, "g_list_free"));
	const auto child = reinterpret_cast<Widget>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
	if (windows == nullptr || freeList == nullptr || child == nullptr)
		return nullptr;
	Link* list = windows();
	void* found = nullptr;
	for (const Link* link = list; link != nullptr && found == nullptr; link = link->next)
		if (WidgetFlag(link->data, "gtk_widget_get_mapped") && std::strcmp(ToolkitTypeName(byChild ? child(link->data) : link->data), type) == 0)
			found = link->data;
	freeList(list);
	return found;
}
} // namespace

bool IsToolkitMenuShown()
{
	// A menu pops up in a window of its own, the menu its only child.
	return FindShownToplevel("GtkMenu", true) != nullptr;
}

void* FindShownToolkitDialog(const char* type)
{
	return FindShownToplevel(type, false);
}

std::string ToolkitChooserFolder(void* chooser)
{
	using Folder = char* (*)(void* chooser);
	using Free = void (*)(void* memory);
	const auto folder = reinterpret_cast<Folder>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_folder"));
	const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
	char* shown = folder != nullptr && release != nullptr && chooser != nullptr ? folder(chooser) : nullptr;
	const std::string path = shown != nullptr ? shown : "";
	if (shown != nullptr)
		release(shown);
	return path;
}

bool PressToolkitDialogButton(void* dialog, int response)
{
	using ButtonFor = void* (*)(void* dialog, int response);
	using Clicked = void (*)(void* button);
	const auto buttonFor = reinterpret_cast<ButtonFor>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
	const auto clicked = reinterpret_cast<Clicked>(dlsym(RTLD_DEFAULT, "gtk_button_clicked"));
	void* button = buttonFor != nullptr && dialog != nullptr ? buttonFor(dialog, response) : nullptr;
	if (button == nullptr || clicked == nullptr)
		return false;
	clicked(button);
	return true;
}

bool SendFrom(wxWindow* control, wxCommandEvent& event)
{
	if (control == nullptr)
		return false;
	event.SetEventObject(control);
	control->GetEventHandler()->ProcessEvent(event);
	return true;
}

bool PressButtonOf(wxWindow& window, int id)
{
	wxCommandEvent event(wxEVT_BUTTON, id);
	return SendFrom(window.FindWindow(id), event);
}

bool EditorGuiRig::PressButton(wxWindow& window, int id)
{
	return PressButtonOf(window, id);
}

void EditorGuiRig::AnswerNextDialog(int answer, const std::string& path)
{
	DialogAnswer next;
	next.answer = answer;
	next.path = path;
	m_answers.push_back(next);
}

void EditorGuiRig::AnswerNextColourDialog(const wxColour& colour)
{
	DialogAnswer next;
	next.answer = wxID_OK;
	next.colour = colour;
	m_answers.push_back(next);
}

void EditorGuiRig::DriveNextDialog(std::function<void(wxDialog&)> actions)
{
	DialogAnswer next;
	next.actions = std::move(actions);
	m_answers.push_back(next);
}

int EditorGuiRig::OnDialog(wxDialog* dialog)
{
	// A native file chooser's modal run enters the hook once more, inside the first.
	if (dialog == m_driven)
		return wxID_NONE;
	std::string seen(dialog->GetTitle().utf8_str());
	if (const wxMessageDialog* message = dynamic_cast<const wxMessageDialog*>(dialog))
		seen += ": " + std::string(message->GetMessage().utf8_str());
	m_dialogsSeen.push_back(seen);
	// The toolkit's own message box runs a loop of its own that the actions could not end.
	const bool message = dynamic_cast<const wxMessageDialog*>(dialog) != nullptr;
	if (m_answers.empty() || (message && m_answers.front().actions))
	{
		++m_unexpected;
		return wxID_CANCEL;
	}
	DialogAnswer next = std::move(m_answers.front());
	m_answers.pop_front();
	if (next.actions)
	{
		// Shown for real; the actions run inside its modal loop and end it.
		m_driven = dialog;
		wxTheApp->CallAfter([dialog, actions = std::move(next.actions)]
			{ actions(*dialog); });
		return wxID_NONE;
	}
	if (wxFileDialog* file = dynamic_cast<wxFileDialog*>(dialog); file != nullptr && !next.path.empty())
		file->SetPath(wxString::FromUTF8(next.path));
	// The native chooser reads its answer back from its GTK widget once its modal run returns,
	// so the colour goes there (through the toolkit the process has loaded: no GTK headers here).
	if (wxColourDialog* chooser = dynamic_cast<wxColourDialog*>(dialog); chooser != nullptr && next.colour.IsOk())
	{
		chooser->GetColourData().SetColour(next.colour);
		using Selection = void* (*)(void* dialog);
		using SetRgba = void (*)(void* selection, const double* rgba);
		auto selection = reinterpret_cast<Selection>(dlsym(RTLD_DEFAULT, "gtk_color_selection_dialog_get_color_selection"));
		auto setRgba = reinterpret_cast<SetRgba>(dlsym(RTLD_DEFAULT, "gtk_color_selection_set_current_rgba"));
		if (selection != nullptr && setRgba != nullptr)
		{
			const double rgba[4] = {next.colour.Red() / 255.0, next.colour.Green() / 255.0, next.colour.Blue() / 255.0, 1.0};
			setRgba(selection(chooser->GetHandle()), rgba);
		}
	}
	return next.answer;
}

CommandState EditorGuiRig::State(int32_t command)
{
	return Frame().GetCommands().GetState(command);
}

wxString EditorGuiRig::StatusText(int pane)
{
	return Frame().GetStatusBar()->GetStatusText(pane);
}

wxImage EditorGuiRig::CaptureView()
{
	CRasterView* view = Frame().GetView();
	view->InvalidateView();
	view->Update();
	Pump();
	return CaptureScreenRect(view->GetScreenRect());
}
