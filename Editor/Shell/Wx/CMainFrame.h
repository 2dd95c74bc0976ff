// The editor's main window: the menu bar, the tool bar, the status bar with its four panes, the
// docking Properties bar, and a splitter with the current tool's panel (192 pixels, or as wide as
// the widest of the tools' forms needs at start) on the left and the 3D view on the right. Its
// commands are the shell's (ShellCommands); it answers the document's questions and notices,
// runs the frame's two timers, and remembers its placement.
#pragma once

#include "DocumentObserver.h"
#include "DocumentPrompts.h"
#include "EditorTick.h"
#include "FramePlacement.h"
#include "MainFrameWindow.h"
#include "ShellCommands.h"
#include "UpdateHints.h"
#include "WindowSizeFloor.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <functional>
#include <memory>

class CBrushDialog;
class CFormView;
class CHistoryDialog;
class CMainToolBar;
class CEnvironmentSettingsDialog;
class CMiniMapWindow;
class CPreviewWindow;
class CNewLevelDialog;
class CPropertiesBar;
class CRasterView;
class CWedDoc;
class DocumentController;
class L_String;
class PcmMixer;
class TimerClock;
class RecentFileList;
class SettingsStore;
class TickSource;
class wxImageList;
class wxMenu;
class CFixedSplitterWnd;
class wxTimer;
class wxDropFilesEvent;
class wxTimerEvent;

class CMainFrame final : public wxFrame,
						 public MainFrameWindow,
						 public TickTarget,
						 public TickHost,
						 public DocumentPrompts,
						 public DocumentObserver
{
public:
	// The column's least width; at start it widens to what the tools' forms need in the toolkit's
	// font.
	static constexpr int PanelColumnWidth = 192;
	// The smallest frame: every bar, the panel's column and some of the view keep a size of
	// their own (smaller, the toolkit's controls would be given negative sizes).
	static constexpr int SmallestFrameWidth = 480;
	static constexpr int SmallestFrameHeight = 360;
	// The frame's size when no placement was saved (a first start).
	static constexpr int FirstFrameWidth = 1024;
	static constexpr int FirstFrameHeight = 768;

	CMainFrame(CWedDoc& document, SettingsStore& settings, RecentFileList& recentFiles, TickSource* tickSource);
	~CMainFrame() override;

	// Start-up after the frame is shown: the view's first initial update, then the document's
	// first New. False when the view cannot start yet (the canvas is not on the screen).
	// A sound clock is the caller's, who then runs the streaming ticks too (the test rig).
	bool StartView(PcmMixer* mixer, TimerClock* soundClock = nullptr);
	// The panel column made as wide as the widest of the tools' forms on the world now open,
	// unless the designer has sized it. Run once, when the command line's world has opened: no
	// change of tool widens the column after, so none moves the view.
	void SizePanelColumn();
	void SetController(DocumentController* controller);
	// A world opened other than through the File menu (the command line, a drop) heads the recent
	// files, in the menu too.
	void AddRecentFile(const L_String& path);

	// The close box's path: hint 7, the placement and the settings saved, then the document
	// closed (asking to save changes unless askToSave is false). False when the designer kept
	// the frame open.
	bool CloseEditor(bool askToSave);

	// What the frame is made of, for the program and the tests.
	ShellCommands& GetCommands() { return m_commands; }
	UpdateHints& GetHints() { return m_hints; }
	EditorTick& GetTick() { return m_tick; }
	CRasterView* GetView() const { return m_view; }
	CMainToolBar* GetMainToolBar() const { return m_toolBar; }
	CPropertiesBar* GetPropertiesBar() const { return m_propertiesBar; }
	wxWindow* GetPanel() const; // the tool panel now shown (its column stands in the splitter)
	CFixedSplitterWnd* GetSplitter() const { return m_splitter; }
	wxAuiManager& GetDockManager() { return m_dock; }
	CNewLevelDialog* GetNewLevelDialog() const { return m_newLevelDialog.get(); }
	CEnvironmentSettingsDialog* GetEnvironmentDialog() const { return m_environmentDialog.get(); }
	CMiniMapWindow* GetMiniMapWindow() const { return m_miniMap; }
	CPreviewWindow* GetPreviewWindow() const { return m_preview; }
	CHistoryDialog* GetHistoryDialog() const { return m_historyDialog; }
	CBrushDialog* GetBrushDialog() const { return m_brushDialog; }
	bool IsInMenu() const { return m_inMenu; }
	bool IsClosing() const { return m_closing; }
	// Runs after every tick of timer 5, for a scripted run that counts them.
	void SetAfterPictureTick(std::function<void()> afterPictureTick) { m_afterPictureTick = std::move(afterPictureTick); }
	// The next Save As takes this path instead of asking (a scripted run's --save-as).
	void AnswerNextSavePath(const L_String& path) { m_nextSavePath = path; }
	// A path the designer named (a file dialog, a dropped file, the command line) in the
	// program's form; false, after a message that names it as given, for a name the program
	// cannot carry (UserProgramPath), which nothing then reads or writes.
	static bool TakeUserPath(const wxString& given, L_String& path);
	// Whether the key being pressed may raise the frame's accelerators; a blocked key goes on to
	// the focused control alone. The answer holds until the key's release, the next key or the
	// next tick, whichever comes first.
	void RouteKeyToAccelerators(bool allowed) { m_acceleratorsBlocked = !allowed; }
	// A menu item's or tool-bar button's prompt in the message pane (show), or the pane emptied.
	void DoGiveHelp(const wxString& text, bool show) override;

	// MainFrameWindow.
	void SuspendViewInput() override;
	bool ShowToolPanel(int32_t command) override;
	bool Show(bool show = true) override;
	void ShowToolBar(bool show) override;
	void ShowPropertiesBar(bool show) override;
	void ViewSwitchChanged(int32_t command, bool on) override;
	bool IsHistoryWindowShown() const override;
	void ShowHistoryWindow(bool show) override;
	void RebuildMinimap() override;
	void RunViewCommand(int32_t command) override;
	bool HasDialog(int32_t command) const override;
	void RunDialog(int32_t command) override;
	void ShowAbout() override;
	bool AskOpenPath(L_String& path) override;
	bool OpenWithDefaultApplication(const L_String& path) override;
	void CloseFrame() override;

	// TickTarget: the frame's timers.
	void OnTimer(EditorTimer timer) override;

	// TickHost.
	bool HasView() const override;
	void UpdateSounds() override;
	void RefreshToolBar() override;
	void StepCloth(uint32_t milliseconds) override;
	void StepCameraPathPreview() override;
	void AnimateWater(uint32_t tick) override;
	void InvalidateView() override;
	void ProcessViewInput() override;
	bool IsViewActive() const override;
	bool IsCursorOverView() const override;
	void ActivateView() override;
	uint32_t GetTickCount() const override;

	// DocumentPrompts.
	Answer AskYesNoCancel(const L_String& question) override;
	bool AskSavePath(const L_String& suggestedName, L_String& path) override;
	bool AskNewLevel(CNewLevelAnswers& answers) override;

	// DocumentObserver.
	void TitleChanged(const L_String& title) override;
	void UpdateViews(ViewHint hint, uint32_t family) override;
	void RefillHistory() override;
	void RepaintHistory() override;
	void CentreViewOnMap() override;
	void RefreshMinimap() override;
	void RefreshBrushWindow() override;

private:
	void BuildMenuBar();
	void BuildStatusBar();
	void BuildAccelerators();
	void PlaceFromSettings();
	FramePlacement ReadPlacement() const;
	void RebuildRecentFilesMenu();
	// The minimap and preview windows, made once the engine runs.
	void CreateToolWindows();
	void CreateHistoryAndBrushWindows();

	void OnMenuCommand(wxCommandEvent& event);
	void OnUpdateCommand(wxUpdateUIEvent& event);
	void OnMenuOpen(wxMenuEvent& event);
	void OnMenuClose(wxMenuEvent& event);
	void OnClose(wxCloseEvent& event);
	void OnActivate(wxActivateEvent& event);
	void OnPaneClose(wxAuiManagerEvent& event);
	void MoveToolWindowsToTheirOpenings();
	void OnMoveOrSize(wxEvent& event);
	void OnDropFiles(wxDropFilesEvent& event);

	CWedDoc& m_document;
	SettingsStore& m_settings;
	RecentFileList& m_recentFiles;
	DocumentController* m_controller = nullptr;
	UpdateHints m_hints;
	ShellCommands m_commands;
	EditorTick m_tick;
	std::unique_ptr<TickSource> m_ownTickSource;
	TickSource* m_tickSource;
	wxAuiManager m_dock;
	CFixedSplitterWnd* m_splitter = nullptr;
	CFormView* m_panel = nullptr;
	CRasterView* m_view = nullptr;
	CMainToolBar* m_toolBar = nullptr;
	CPropertiesBar* m_propertiesBar = nullptr;
	wxMenu* m_recentMenu = nullptr;
	std::unique_ptr<CNewLevelDialog> m_newLevelDialog;
	std::unique_ptr<CEnvironmentSettingsDialog> m_environmentDialog; // made at its first run
	CMiniMapWindow* m_miniMap = nullptr;
	CPreviewWindow* m_preview = nullptr;
	// The History and Brushes windows float over the view; made at its first start.
	std::unique_ptr<wxImageList> m_historyImages;
	CHistoryDialog* m_historyDialog = nullptr;
	CBrushDialog* m_brushDialog = nullptr;
	FramePlacement m_placement; // the normal-state rectangle, kept while the frame moves
	WindowSizeFloor m_sizeFloor; // held from the first show
	L_String m_title;
	bool m_inMenu = false;
	bool m_acceleratorsBlocked = false;
	bool m_closing = false;
	std::function<void()> m_afterPictureTick;
	L_String m_nextSavePath; // empty: Save As asks
};
