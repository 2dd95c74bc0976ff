// The editor program as a new user meets it, through its real windows: settings that say the
// tool bar was closed, F3 before any world, keys typed into a panel's edit box and into the 3D
// view, a restart, a world that cannot be opened, Save As with the recent files, and closing
// with changes, and the program itself saving a world from its command line.
#include "CMainFrame.h"
#include "CMainToolBar.h"
#include "CNewLevelDialog.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "DocumentController.h"
#include "EditorGuiRig.h"
#include "L_Terrain.h"
#include "RealTimeWait.h"
#include "TempFolder.h"
#include "WxCommandIds.h"
#include "WxSettingsStore.h"
#include "WxText.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

std::vector<char> FileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A program run to its end: its exit status, or -1 when it did not exit normally, and what it
// wrote on stdout and stderr.
struct ProgramRun
{
	int status = -1;
	bool hung = false; // still running at the bound, and killed
	std::string output;
	std::string errors;
};

// A scripted run ends in seconds; one still going after this has hung. The bound is far beyond
// the slowest shared machine's run (the test runner's own limit per test is longer still), so
// it ends a hang without ever deciding a verdict by the clock.
constexpr std::chrono::seconds HangBound{300};

// What a file descriptor's output went to, read back and the file removed.
std::string TakeOutput(int descriptor, const char* path)
{
	if (descriptor < 0)
		return std::string();
	close(descriptor);
	const std::vector<char> bytes = FileBytes(path);
	unlink(path);
	return std::string(bytes.begin(), bytes.end());
}

// The program at path (under the build folder) run with the arguments, with the rig's display
// (or none) and empty settings of its own. Without a bound a run that never ends is ended by the
// test runner's timeout; with one, a run still going then is killed as hung.
ProgramRun RunProgram(const std::string& path, const std::string& settingsFolder, const std::vector<std::string>& arguments,
	std::chrono::seconds bound = std::chrono::seconds(0), bool display = true)
{
	const std::string program = std::string(TOVARA_BINARY_DIR) + "/" + path;
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(program.c_str()));
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	char errorsPath[] = "/tmp/EditorShellGuiTest.errors.XXXXXX";
	char outputPath[] = "/tmp/EditorShellGuiTest.output.XXXXXX";
	const int errors = mkstemp(errorsPath);
	const int output = mkstemp(outputPath);
	ProgramRun run;
	const pid_t pid = fork();
	if (pid == 0)
	{
		if (errors >= 0)
			dup2(errors, STDERR_FILENO);
		if (output >= 0)
			dup2(output, STDOUT_FILENO);
		if (!display)
			unsetenv("DISPLAY");
		setenv("XDG_CONFIG_HOME", settingsFolder.c_str(), 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		execv(program.c_str(), argv.data());
		_exit(127);
	}
	int status = 0;
	bool ended = false;
	// Reaped, or gone some other way (no child to wait for).
	const auto reaped = [&]
	{
		const pid_t waited = waitpid(pid, &status, WNOHANG);
		ended = waited == pid;
		return ended || waited < 0;
	};
	if (pid > 0 && bound.count() == 0)
		ended = waitpid(pid, &status, 0) == pid;
	else if (pid > 0 && !WaitUntil(reaped, bound))
	{
		kill(pid, SIGKILL);
		waitpid(pid, nullptr, 0);
		run.hung = true;
	}
	if (ended)
		run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	run.errors = TakeOutput(errors, errorsPath);
	run.output = TakeOutput(output, outputPath);
	return run;
}

// The editor's messages among what a run wrote on stderr: the lines that start with its caption
// or the engine's fatal one. The toolkit's own warnings may come too ("(TovaraEditor:pid):
// Gtk-WARNING"), and a message's later lines start otherwise.
int EditorMessagesIn(const std::string& errors)
{
	int count = 0;
	std::istringstream lines(errors);
	for (std::string line; std::getline(lines, line);)
		count += line.rfind("TovaraEditor: ", 0) == 0 || line.rfind("Quelmar Fatal: ", 0) == 0 ? 1 : 0;
	return count;
}

// The lines a run wrote on stderr, but for the toolkit's own warnings ("(TovaraEditor:pid):
// Gtk-WARNING"), which the editor does not write.
int LinesIn(const std::string& errors)
{
	int count = 0;
	std::istringstream lines(errors);
	for (std::string line; std::getline(lines, line);)
		count += line.rfind("(TovaraEditor:", 0) == 0 ? 0 : 1;
	return count;
}

// The names in a folder (not below it).
std::set<std::string> EntriesOf(const std::string& folder)
{
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

// The editor run so: its exit status, or -1 when it did not exit normally.
int RunEditor(const std::string& settingsFolder, const std::vector<std::string>& arguments)
{
	return RunProgram("Editor/Shell/Wx/TovaraEditor", settingsFolder, arguments).status;
}

class EditorShellGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
	}

	// An edit box in the tool panel, as the panels' own boxes will be.
	wxTextCtrl* EditBoxInPanel()
	{
		wxTextCtrl* box = new wxTextCtrl(m_rig.Frame().GetPanel(), wxID_ANY, "", wxPoint(8, 40), wxSize(150, -1));
		m_rig.Pump();
		return box;
	}

	EditorGuiRig m_rig;
};
}

TEST_F(EditorShellGuiTest, AToolBarClosedInTheSettingsStartsHiddenAndUnchecked)
{
	{
		WxSettingsStore store(m_rig.ConfigPath());
		store.WriteInt("Settings", "ViewOptions", 0x1777E2F7 & ~(1 << 25));
	}
	ASSERT_TRUE(m_rig.Start());
	EXPECT_FALSE(m_rig.Frame().GetDockManager().GetPane("ToolBar").IsShown());
	EXPECT_FALSE(m_rig.Frame().GetMainToolBar()->IsShown());
	EXPECT_FALSE(m_rig.State(CommandShowToolbar).checked);
	EXPECT_TRUE(m_rig.Frame().GetDockManager().GetPane("Properties").IsShown());

	// Switched on from the menu, it shows, checked.
	m_rig.RunCommand(CommandShowToolbar);
	EXPECT_TRUE(m_rig.Frame().GetMainToolBar()->IsShown());
	EXPECT_TRUE(m_rig.State(CommandShowToolbar).checked);
}

TEST_F(EditorShellGuiTest, F3WithNoWorldAsksForANewMapAndVeryLargeGives512Cells)
{
	ASSERT_TRUE(m_rig.Start());
	ASSERT_FALSE(m_rig.Document().IsWorldLoaded());
	m_rig.AnswerNextDialog(wxID_OK); // "Please create a new map first."
	m_rig.DriveNextDialog(
		[](wxDialog& dialog)
		{
			wxChoice* sizes = static_cast<wxChoice*>(dialog.FindWindow(CNewLevelDialog::IdMapSize));
			sizes->SetSelection(3);
			wxCommandEvent choose(wxEVT_CHOICE, sizes->GetId());
			choose.SetInt(3);
			choose.SetEventObject(sizes);
			sizes->GetEventHandler()->ProcessEvent(choose);
			wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
			ok.SetEventObject(dialog.FindWindow(wxID_OK));
			dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
		});
	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type(WXK_F3);
	ASSERT_TRUE(m_rig.WaitUntil([this]
		{ return m_rig.Document().IsWorldLoaded(); }));
	ASSERT_GE(m_rig.DialogsSeen().size(), 2u);
	EXPECT_NE(m_rig.DialogsSeen()[0].find("Please create a new map first."), std::string::npos);
	EXPECT_EQ(m_rig.DialogsSeen()[1], "New Level");
	const L_Terrain* terrain = m_rig.Document().GetWorld().GetTerrain();
	ASSERT_NE(terrain, nullptr);
	EXPECT_EQ(terrain->GetCellColumns(), 512u);
	EXPECT_EQ(terrain->GetCellRows(), 512u);
	EXPECT_EQ(m_rig.Document().GetToolMode(), 0x4000);
	EXPECT_TRUE(m_rig.State(CommandModePassability).checked);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorShellGuiTest, KeysGoToAPanelsEditBoxAndInTheViewToTheMenus)
{
	const std::string world = m_rig.CopyLevel("Sample.wor", "Mine.wor");
	ASSERT_TRUE(m_rig.Start(world));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	const std::vector<char> saved = FileBytes(world);
	const uint8_t water = m_rig.Document().GetSettings().showWater;

	wxTextCtrl* box = EditBoxInPanel();
	m_rig.Focus(box);
	ASSERT_EQ(wxWindow::FindFocus(), box);
	m_rig.Type('W');
	EXPECT_TRUE(m_rig.WaitUntil([box]
		{ return box->GetValue().Lower() == "w"; }));
	EXPECT_EQ(m_rig.Document().GetSettings().showWater, water);
	// Ctrl+S there saves nothing.
	m_rig.Type('S', wxMOD_CONTROL);
	EXPECT_EQ(FileBytes(world), saved);
	EXPECT_TRUE(m_rig.DialogsSeen().empty());

	ASSERT_TRUE(m_rig.FocusView());
	m_rig.Type('W');
	EXPECT_TRUE(m_rig.WaitUntil([&]
		{ return m_rig.Document().GetSettings().showWater != water; }));
	EXPECT_EQ(m_rig.State(CommandShowWater).checked, water == 0);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorShellGuiTest, ARestartRestoresThePlacementAndTheViewOptions)
{
	ASSERT_TRUE(m_rig.Start());
	m_rig.Frame().SetSize(60, 40, 900, 700);
	m_rig.Pump();
	m_rig.RunCommand(CommandShowGrass);
	const uint8_t grass = m_rig.Document().GetSettings().showGrass;
	ASSERT_TRUE(m_rig.Close());

	ASSERT_TRUE(m_rig.Start());
	const wxRect rect = m_rig.Frame().GetRect();
	EXPECT_EQ(rect.x, 60);
	EXPECT_EQ(rect.y, 40);
	EXPECT_EQ(rect.width, 900);
	EXPECT_EQ(rect.height, 700);
	EXPECT_EQ(m_rig.Document().GetSettings().showGrass, grass);
	EXPECT_EQ(m_rig.State(CommandShowGrass).checked, grass != 0);
}

TEST_F(EditorShellGuiTest, AWorldThatCannotBeOpenedIsNamedAndTheEditorStaysEmpty)
{
	const std::string broken = m_rig.Folder() + "/Broken.wor";
	std::ofstream(broken, std::ios::binary) << "not a world";
	m_rig.AnswerNextDialog(wxID_OK);
	ASSERT_TRUE(m_rig.Start(broken));
	ASSERT_EQ(m_rig.DialogsSeen().size(), 1u);
	EXPECT_NE(m_rig.DialogsSeen()[0].find("Broken.wor could not be opened."), std::string::npos);
	EXPECT_FALSE(m_rig.Document().IsWorldLoaded());
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Untitled - Tovara World Editor");
}

// What the file dialogs are given is refused at once when nothing can be made of it: a pipe
// chosen in Open (whose plain open would wait for a writer for ever) and a Save As name holding
// a backslash (which the editor would take for a folder). One message each names it as chosen,
// the open world stays, and nothing is written.
TEST_F(EditorShellGuiTest, TheFileDialogsRefuseAPipeAndABackslashNameWithOneMessageEach)
{
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Start.wor")));
	const std::string pipe = m_rig.Folder() + "/pipe.wor";
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	const std::set<std::string> before = EntriesOf(m_rig.Folder());
	m_rig.Document().SetModifiedFlag(false); // no question about saving before the open
	m_rig.AnswerNextDialog(wxID_OK, pipe);
	m_rig.AnswerNextDialog(wxID_OK); // the message
	m_rig.RunCommand(CommandFileOpen);
	const std::string saveName = m_rig.Folder() + "/sa\\ved.wor";
	m_rig.AnswerNextDialog(wxID_OK, saveName);
	m_rig.AnswerNextDialog(wxID_OK); // the message
	m_rig.RunCommand(CommandFileSaveAs);

	const std::vector<std::string>& seen = m_rig.DialogsSeen();
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_NE(seen[1].find(pipe + " could not be opened.\nIt is not a regular file"), std::string::npos) << seen[1];
	EXPECT_NE(seen[3].find("The name " + saveName + " holds a backslash"), std::string::npos) << seen[3];
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
	EXPECT_TRUE(m_rig.Document().IsWorldLoaded());
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Start.wor - Tovara World Editor");
	EXPECT_EQ(EntriesOf(m_rig.Folder()), before);
}

TEST_F(EditorShellGuiTest, SaveAsThenTheRecentListReopensTheSameBytesAndKeepsEight)
{
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Start.wor")));
	// The world the command line opened is in the File menu at once.
	wxMenu* file = m_rig.Frame().GetMenuBar()->GetMenu(size_t(m_rig.Frame().GetMenuBar()->FindMenu("File")));
	wxMenuItem* latest = file->FindItem(WxIdOfCommand(CommandRecentFile1));
	ASSERT_NE(latest, nullptr);
	EXPECT_TRUE(latest->GetItemLabelText().EndsWith("Start.wor")) << latest->GetItemLabelText();
	const std::string first = m_rig.Folder() + "/Copy1.wor";
	m_rig.AnswerNextDialog(wxID_OK, first);
	m_rig.RunCommand(CommandFileSaveAs);
	ASSERT_TRUE(fs::exists(first));
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Copy1.wor - Tovara World Editor");

	// Eight more Save As: the list keeps the latest eight. The clouds drift between saves, and
	// the terrain's material keeps where they stand, so each save is taken as it was written.
	std::vector<char> second;
	for (int i = 2; i <= 9; ++i)
	{
		m_rig.AnswerNextDialog(wxID_OK, m_rig.Folder() + "/Copy" + std::to_string(i) + ".wor");
		m_rig.RunCommand(CommandFileSaveAs);
		if (i == 2)
			second = FileBytes(m_rig.Folder() + "/Copy2.wor");
	}
	RecentFileList& recent = m_rig.App().GetRecentFiles();
	ASSERT_EQ(recent.GetCount(), 8u);
	EXPECT_NE(std::string(recent.Get(0).GetNarrow()).find("Copy9.wor"), std::string::npos);
	EXPECT_NE(std::string(recent.Get(7).GetNarrow()).find("Copy2.wor"), std::string::npos);

	// The oldest left is Copy2; reopening it from the menu gives that file, untouched.
	m_rig.AnswerNextDialog(wxID_NO); // the open world is modified: not saved
	m_rig.RunCommand(CommandRecentFile1 + 7);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Copy2.wor - Tovara World Editor");
	EXPECT_EQ(FileBytes(m_rig.Folder() + "/Copy2.wor"), second);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// Save As onto a name that differs only in case from a file of the folder makes the file of that
// name; the other keeps its bytes, and the title shows the name chosen. A world opened by a name
// that found its file only ignoring case is that file's: File Save writes over it and makes no
// second file.
TEST_F(EditorShellGuiTest, SaveAsAndSaveWriteTheFileNamedOrOpenedNeverOneThatDiffersInCase)
{
	const std::string castle = m_rig.CopyLevel("Sample.wor", "castle.wor");
	const std::vector<char> other = FileBytes(castle);
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Start.wor")));
	const std::string named = m_rig.Folder() + "/Castle.wor";
	m_rig.AnswerNextDialog(wxID_OK, named);
	m_rig.RunCommand(CommandFileSaveAs);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Castle.wor - Tovara World Editor");
	EXPECT_GT(FileBytes(named).size(), 100u);
	EXPECT_EQ(FileBytes(castle), other);
	EXPECT_EQ(EntriesOf(m_rig.Folder()).count("Castle.wor"), 1u);

	// Opened as TOWER.WOR, saved: tower.wor is written again, under its own name.
	const std::string tower = m_rig.CopyLevel("Sample.wor", "tower.wor");
	m_rig.Document().SetModifiedFlag(false); // no question about saving before the open
	m_rig.AnswerNextDialog(wxID_OK, m_rig.Folder() + "/TOWER.WOR");
	m_rig.RunCommand(CommandFileOpen);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "tower.wor - Tovara World Editor");
	const std::set<std::string> before = EntriesOf(m_rig.Folder());
	struct stat opened;
	ASSERT_EQ(stat(tower.c_str(), &opened), 0);
	m_rig.Document().SetModifiedFlag(true);
	m_rig.RunCommand(CommandFileSave);
	EXPECT_FALSE(m_rig.Document().IsModified());
	struct stat saved;
	ASSERT_EQ(stat(tower.c_str(), &saved), 0);
	EXPECT_NE(saved.st_ino, opened.st_ino) << "a save replaces the file with the one it wrote";
	EXPECT_EQ(EntriesOf(m_rig.Folder()), before);
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// The real Save As chooser, as a designer uses it: the name typed and Save pressed. The question
// whether to replace a file comes when, and only when, the file to be written exists under that
// very name: castle.wor is asked about by the chooser, castle (written as castle.wor) by the
// editor, and, refused, left as it was; Castle.wor beside it is written without a question, and
// castle.wor keeps its bytes.
TEST_F(EditorShellGuiTest, TheSaveAsChooserAsksToReplaceOnlyTheFileItWrites)
{
	// The toolkit's response ids of the chooser's Save and Cancel buttons.
	constexpr int Accept = -3, Cancel = -6;
	const std::string castle = m_rig.CopyLevel("Sample.wor", "castle.wor");
	const std::vector<char> other = FileBytes(castle);
	ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Start.wor")));
	const struct
	{
		const char* name;
		bool asked; // by the chooser
		bool editorAsks; // the file written is the name with the extension added
	} cases[] = {{"castle.wor", true, false}, {"castle", false, true}, {"Castle.wor", false, false}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		void* chooser = nullptr;
		m_rig.DriveNextDialog(
			[&](wxDialog& dialog)
			{
				chooser = dialog.GetHandle();
				static_cast<wxFileDialog&>(dialog).SetPath(wxString::FromUTF8(m_rig.Folder() + "/" + c.name));
				// The chooser moves to the folder in its own time; Save pressed before would look
				// for the name in the folder it showed first.
				ASSERT_TRUE(m_rig.WaitUntil([&]
					{ return ToolkitChooserFolder(chooser) == m_rig.Folder(); }));
				EXPECT_TRUE(PressToolkitDialogButton(chooser, Accept));
			});
		if (c.editorAsks)
			m_rig.AnswerNextDialog(wxID_NO);
		const size_t seen = m_rig.DialogsSeen().size();
		// The question runs a loop of the chooser's own, which only a timer reaches: refused, and
		// the chooser cancelled.
		bool asked = false;
		wxTimer watch;
		watch.Bind(wxEVT_TIMER,
			[&](wxTimerEvent&)
			{
				void* question = FindShownToolkitDialog("GtkMessageDialog");
				if (question == nullptr || asked)
					return;
				asked = true;
				EXPECT_TRUE(PressToolkitDialogButton(question, Cancel));
				EXPECT_TRUE(PressToolkitDialogButton(chooser, Cancel));
			});
		watch.Start(20);
		m_rig.RunCommand(CommandFileSaveAs);
		watch.Stop();
		EXPECT_EQ(asked, c.asked);
		ASSERT_EQ(m_rig.DialogsSeen().size(), seen + (c.editorAsks ? 2 : 1));
		if (c.editorAsks)
		{
			EXPECT_NE(m_rig.DialogsSeen().back().find("\"castle.wor\" already exists"), std::string::npos) << m_rig.DialogsSeen().back();
		}
		EXPECT_EQ(FileBytes(castle), other);
	}
	EXPECT_GT(FileBytes(m_rig.Folder() + "/Castle.wor").size(), 100u);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Castle.wor - Tovara World Editor");
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorShellGuiTest, ClosingAModifiedWorldAsksAndCancelKeepsIt)
{
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	ASSERT_TRUE(m_rig.Document().IsModified());
	m_rig.AnswerNextDialog(wxID_CANCEL);
	EXPECT_FALSE(m_rig.Close());
	ASSERT_EQ(m_rig.DialogsSeen().size(), 1u);
	EXPECT_NE(m_rig.DialogsSeen()[0].find("Save changes to Sample.wor?"), std::string::npos);
	EXPECT_TRUE(m_rig.Document().IsWorldLoaded());
	EXPECT_TRUE(m_rig.Frame().IsShown());

	m_rig.AnswerNextDialog(wxID_NO);
	EXPECT_TRUE(m_rig.Close());
}

TEST_F(EditorShellGuiTest, TheSampleLevelsTerrainShowsInTheView)
{
	ASSERT_TRUE(m_rig.Start("Sample.wor"));
	// The ground shows in many shades (its textures, slopes, water and painted cells) over the
	// one colour of no world.
	wxImage view;
	std::set<uint32_t> shades;
	m_rig.WaitUntil(
		[&]
		{
			view = m_rig.CaptureView();
			shades.clear();
			for (int y = 0; y < view.GetHeight(); y += 4)
				for (int x = 0; x < view.GetWidth(); x += 4)
					shades.insert(uint32_t(view.GetRed(x, y)) << 16 | uint32_t(view.GetGreen(x, y)) << 8 | view.GetBlue(x, y));
			return shades.size() > 20;
		});
	EXPECT_GT(shades.size(), 20u);
	// The middle of the view looks at the middle of the map, where the sample's light grey box
	// stands: neither the green or red of the ground nor the dark of no world.
	const int x = view.GetWidth() / 2, y = view.GetHeight() / 2;
	const int red = view.GetRed(x, y), green = view.GetGreen(x, y), blue = view.GetBlue(x, y);
	EXPECT_GT(std::min({red, green, blue}), 120) << red << " " << green << " " << blue;
	EXPECT_LT(std::max({red, green, blue}) - std::min({red, green, blue}), 12) << red << " " << green << " " << blue;
}

TEST_F(EditorShellGuiTest, SaveAsFromTheCommandLineWritesAWorldThatSavesAgainUnchanged)
{
	const std::string settings = m_rig.Folder() + "/xdg";
	const std::string first = m_rig.Folder() + "/a.wor";
	const std::string second = m_rig.Folder() + "/b.wor";
	EXPECT_EQ(RunEditor(settings, {"--save-as", first, "Sample.wor"}), 0);
	EXPECT_EQ(RunEditor(settings, {"--save-as", second, first}), 0);
	const std::vector<char> saved = FileBytes(first);
	ASSERT_FALSE(saved.empty());
	EXPECT_EQ(FileBytes(second), saved);

	// The editor opens it without a word, and a scripted Save As writes what the document
	// itself writes.
	ASSERT_TRUE(m_rig.Start(first));
	ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
	EXPECT_TRUE(m_rig.DialogsSeen().empty());
	const std::string third = m_rig.Folder() + "/c.wor";
	const std::string fourth = m_rig.Folder() + "/d.wor";
	ASSERT_TRUE(m_rig.App().SaveWorldAs(third));
	EXPECT_EQ(m_rig.Frame().GetTitle(), "c.wor - Tovara World Editor");
	EXPECT_FALSE(m_rig.Document().IsModified());
	ASSERT_TRUE(m_rig.Document().OnSaveDocument(PathFromWx(wxString::FromUTF8(fourth))));
	EXPECT_EQ(FileBytes(third), FileBytes(fourth));
	EXPECT_FALSE(FileBytes(third).empty());
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorShellGuiTest, SaveAsFromTheCommandLineWithNoWorldSavesNothingAndFails)
{
	const std::string target = m_rig.Folder() + "/none.wor";
	EXPECT_EQ(RunEditor(m_rig.Folder() + "/xdg", {"--save-as", target}), 1);
	EXPECT_FALSE(fs::exists(target));
}

// A new user's first start in each mode: empty settings, the sample level, no message.
TEST_F(EditorShellGuiTest, EachToolModeOpensTheSampleLevelAndQuitsWithoutAMessage)
{
	for (const char* mode : {"terrain", "lakes", "passability", "objects", "lighting", "sounds", "markers", "camera"})
	{
		const std::string settings = m_rig.Folder() + "/xdg-" + mode;
		EXPECT_EQ(RunEditor(settings, {"--tool", mode, "--quit-after", "30", "Sample.wor"}), 0) << mode;
	}
}

// A scripted run (--save-as) has nobody to answer a box: whatever it meets, it writes its
// messages on stderr, telling each failure once, ends by itself with status 1 when it wrote one,
// and writes nothing but the file it was asked for, and that only when the save succeeded: the
// file as named, beside a file or folder whose name differs only in case, which keeps its bytes.
// A start that fails (content that is not a readable folder, or not a content tree) ends at once,
// before any window, with one line on stderr; a --content that names no folder is a mistake on
// the command line (status 2), found with no display at all.
TEST_F(EditorShellGuiTest, AScriptedSaveEndsByItselfWhateverItMeetsAndSaysWhyOnStderr)
{
	// The editor's settings change at every run: they are kept apart from the files compared.
	const std::string settings = m_rig.Folder() + "/xdg";
	const std::string folder = m_rig.Folder() + "/files";
	fs::create_directories(folder);
	const std::string sample = std::string(TOVARA_BINARY_DIR) + "/Content/Levels/Sample.wor";
	const std::vector<char> whole = FileBytes(sample);
	ASSERT_GT(whole.size(), 100u);
	std::ofstream(folder + "/Cut.wor", std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
	std::ofstream(folder + "/Letter.wor", std::ios::binary) << "Dear designer, this is not a world.";
	std::ofstream(folder + "/plain.txt", std::ios::binary) << "a file, not a folder";
	// On this system a backslash is a character of a name; inside the editor it would part folders.
	fs::copy_file(sample, folder + "/we\\ird.wor");
	ASSERT_EQ(mkfifo((folder + "/pipe.wor").c_str(), 0600), 0);
	fs::create_directories(folder + "/Refused/Database");
	std::ofstream(folder + "/Refused/Database/Tovara.rdx", std::ios::binary) << "not a database";
	std::ofstream(folder + "/castle.wor", std::ios::binary) << "another castle";
	fs::create_directories(folder + "/maps");
	std::ofstream(folder + "/maps/x.wor", std::ios::binary) << "another x";
	std::ofstream(folder + "/tower.wor", std::ios::binary) << "another tower";
	fs::create_directories(folder + "/Tower.wor");
	fs::create_directories(settings);
	ASSERT_EQ(RunProgram("Tools/WorldWriters/WorldWriter", settings, {folder + "/Writer.wor"}).status, 0);

	const struct
	{
		const char* what;
		std::vector<std::string> arguments; // before the save path
		std::string target;
		int status;
		std::string says; // part of what it writes on stderr; empty: no message
		int messages; // the editor's messages on stderr; -1: not counted
		bool saved;
		bool startFails = false; // one line on stderr and no window (none at all for status 2)
	} cases[] = {
		{"no world", {}, folder + "/none-saved.wor", 1, "no world is open, so nothing was saved to " + folder + "/none-saved.wor", 1, false},
		{"a cut world", {folder + "/Cut.wor"}, folder + "/cut-saved.wor", 1, "could not be opened", 1, false},
		{"a file that is not a world", {folder + "/Letter.wor"}, folder + "/letter-saved.wor", 1, "could not be opened", 1, false},
		{"a pipe named as the world", {folder + "/pipe.wor"}, folder + "/pipe-saved.wor", 1, folder + "/pipe.wor could not be opened.\nIt is not a regular file", 1, false},
		{"an intact world whose name holds a backslash", {folder + "/we\\ird.wor"}, folder + "/weird-saved.wor", 1, "The name " + folder + "/we\\ird.wor holds a backslash", 1, false},
		{"a save name holding a backslash", {"Sample.wor"}, folder + "/sa\\ved.wor", 1, "The name " + folder + "/sa\\ved.wor holds a backslash", 1, false},
		{"a save path under a regular file", {"Sample.wor"}, folder + "/plain.txt/x.wor", 1, "could not be saved to " + folder + "/plain.txt/x.wor", 1, false},
		{"the world writer's world", {folder + "/Writer.wor"}, folder + "/writer-saved.wor", 1, "not enough start points", -1, true},
		// The fatal end that stops the program at once, saying what is wrong with the database.
		{"a refused database", {"--content", folder + "/Refused", "Sample.wor"}, folder + "/refused-saved.wor", 1,
			"OpenArchives() failed. The database could not be read: " + folder + "/Refused/Database/Tovara.rdx", 1, false, true},
		{"content that is not a content tree", {"--content", folder + "/maps", "Sample.wor"}, folder + "/maps-saved.wor", 1,
			"OpenArchives() failed. The database could not be read: " + folder + "/maps/Database/Tovara.rdx", 1, false, true},
		// Refused before anything is read: inside the editor it would name Refused/Database.
		{"a content folder whose name holds a backslash", {"--content", folder + "/Refused\\Database", "Sample.wor"},
			folder + "/content-saved.wor", 2, "The name " + folder + "/Refused\\Database holds a backslash", 1, false, true},
		// Else the editor would read the folder it was started in.
		{"content at a regular file", {"--content", folder + "/plain.txt", "Sample.wor"}, folder + "/file-saved.wor", 2,
			"--content: " + folder + "/plain.txt is a file, not a folder.", 1, false, true},
		{"content at a pipe", {"--content", folder + "/pipe.wor", "Sample.wor"}, folder + "/fifo-saved.wor", 2,
			"--content: " + folder + "/pipe.wor is not a folder but a pipe.", 1, false, true},
		{"content at a missing folder", {"--content", folder + "/Nowhere", "Sample.wor"}, folder + "/nowhere-saved.wor", 2,
			"--content: The folder " + folder + "/Nowhere does not exist.", 1, false, true},
		{"the sample level", {"Sample.wor"}, folder + "/sample-saved.wor", 0, "", 0, true},
		{"a save name beside one that differs only in case", {"Sample.wor"}, folder + "/Castle.wor", 0, "", 0, true},
		{"a save folder beside one that differs only in case", {"Sample.wor"}, folder + "/Maps/x.wor", 0, "", 0, true},
		{"a refused save beside a file whose name differs only in case", {"Sample.wor"}, folder + "/Tower.wor", 1,
			"could not be saved to " + folder + "/Tower.wor", 1, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::map<std::string, std::string> expected = FolderSnapshot(folder);
		std::vector<std::string> arguments{"--save-as", c.target};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		const ProgramRun run = RunProgram("Editor/Shell/Wx/TovaraEditor", settings, arguments, HangBound, c.status != 2);
		ASSERT_FALSE(run.hung) << "still running after " << HangBound.count() << " s, and killed; it wrote:\n"
							   << run.errors;
		EXPECT_EQ(run.status, c.status) << run.errors;
		if (c.startFails)
		{
			// A frame that was shown prints its title when the scripted run closes it.
			EXPECT_EQ(LinesIn(run.errors), 1) << run.errors;
			EXPECT_EQ(run.output, "") << "a window was shown";
		}
		if (!c.says.empty())
		{
			EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
		}
		if (c.messages >= 0)
		{
			EXPECT_EQ(EditorMessagesIn(run.errors), c.messages) << run.errors;
		}
		EXPECT_EQ(fs::is_regular_file(c.target), c.saved);
		std::map<std::string, std::string> after = FolderSnapshot(folder);
		if (c.saved)
		{
			// The world and the folders made for it; every other file as it was.
			const fs::path saved = fs::path(c.target).lexically_relative(folder);
			EXPECT_GT(after[saved.string()].size(), 100u);
			after.erase(saved.string());
			for (fs::path made = saved.parent_path(); !made.empty(); made = made.parent_path())
				expected.emplace(made.string(), "<folder>");
		}
		// Named, not printed: the worlds run to megabytes.
		for (const auto& [name, bytes] : expected)
			EXPECT_TRUE(after.count(name) != 0 && after.at(name) == bytes) << name << " changed or went";
		for (const auto& entry : after)
			EXPECT_TRUE(expected.count(entry.first) != 0) << entry.first << " appeared";
	}
}

// A scripted screenshot goes where a saved world would, past the same checks: a pipe (whose open
// would wait for a reader for ever), a folder and a name holding a backslash are each refused,
// left as they were, and the run ends by itself with status 1 and one message; a plain name gets
// the picture.
TEST_F(EditorShellGuiTest, AScriptedScreenshotIsRefusedWhereASaveWouldBeAndTheRunEndsByItself)
{
	const std::string folder = m_rig.Folder() + "/files";
	fs::create_directories(folder + "/folder.png");
	ASSERT_EQ(mkfifo((folder + "/pipe.png").c_str(), 0600), 0);
	const struct
	{
		const char* what;
		std::string target;
		std::string says; // empty: no message, status 0
	} cases[] = {
		{"a folder", folder + "/folder.png", "screenshot could not be written to " + folder + "/folder.png"},
		{"a name holding a backslash", folder + "/sh\\ot.png", "The name " + folder + "/sh\\ot.png holds a backslash"},
		{"a plain name", folder + "/shot.png", ""},
		{"a pipe", folder + "/pipe.png", "screenshot could not be written to " + folder + "/pipe.png"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const ProgramRun run = RunProgram("Editor/Shell/Wx/TovaraEditor", m_rig.Folder() + "/xdg",
			{"--quit-after", "1", "--screenshot", c.target}, HangBound);
		ASSERT_FALSE(run.hung) << "still running after " << HangBound.count() << " s, and killed; it wrote:\n"
							   << run.errors;
		EXPECT_EQ(run.status, c.says.empty() ? 0 : 1) << run.errors;
		EXPECT_EQ(EditorMessagesIn(run.errors), c.says.empty() ? 0 : 1) << run.errors;
		EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
	}
	EXPECT_TRUE(fs::is_fifo(folder + "/pipe.png"));
	EXPECT_TRUE(fs::is_empty(folder + "/folder.png"));
	const std::vector<char> png = FileBytes(folder + "/shot.png");
	ASSERT_GT(png.size(), 8u);
	EXPECT_EQ(std::string(png.data() + 1, 3), "PNG");
	EXPECT_EQ(EntriesOf(folder), (std::set<std::string>{"folder.png", "pipe.png", "shot.png"}));
}
