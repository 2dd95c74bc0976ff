#include "CMainFrame.h"

#include "CAboutDialog.h"
#include "CBrushDialog.h"
#include "CEnvironmentSettingsDialog.h"
#include "CFixedSplitterWnd.h"
#include "CFormView.h"
#include "CHistoryDialog.h"
#include "CMainToolBar.h"
#include "CMiniMapWindow.h"
#include "CNewLevelDialog.h"
#include "CPreviewWindow.h"
#include "CPropertiesBar.h"
#include "CPropertyGridFrame.h"
#include "CRasterView.h"
#include "CStatusBar.h"
#include "CWedDoc.h"
#include "CommandPrompts.h"
#include "DocumentController.h"
#include "DocumentStrings.h"
#include "HistoryImages.h"
#include "L_ClothSystem.h"
#include "L_CodePage.h"
#include "L_SoundEmitterManager.h"
#include "L_SoundInstanceManager.h"
#include "L_UserFiles.h"
#include "LakeRippleMarkers.h"
#include "MapDialogs.h"
#include "MessagePresenter.h"
#include "PlatformTime.h"
#include "RecentFileList.h"
#include "SettingsStore.h"
#include "ShellMenus.h"
#include "ToolPanels.h"
#include "WxCommandIds.h"
#include "WxText.h"
#include "WxTimerTickSource.h"

#include <wx/accel.h>
#include <wx/control.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <string>

namespace
{
constexpr char WindowTitleSuffix[] = " - Tovara World Editor";
constexpr char WorldFilter[] = "Tovara World  Files (*.wor)|*.wor|All Files (*.*)|*";
constexpr char ToolBarPane[] = "ToolBar";
constexpr char PropertiesPane[] = "Properties";

int KeyCodeOf(uint32_t key)
{
	if (key >= KeyF1 && key < KeyF1 + 8)
		return WXK_F1 + int(key - KeyF1);
	switch (key)
	{
	case KeyHome:
		return WXK_HOME;
	case KeyPageUp:
		return WXK_PAGEUP;
	case KeyPageDown:
		return WXK_PAGEDOWN;
	default:
		return int(key);
	}
}

int AcceleratorFlagsOf(uint32_t modifiers)
{
	int flags = wxACCEL_NORMAL;
	if ((modifiers & ModifierCtrl) != 0)
		flags |= wxACCEL_CTRL;
	if ((modifiers & ModifierAlt) != 0)
		flags |= wxACCEL_ALT;
	if ((modifiers & ModifierShift) != 0)
		flags |= wxACCEL_SHIFT;
	return flags;
}

// The path the designer chose. A dialog answered without being shown (the test rig answers so)
// has only the path it was given, which the window system's chooser does not report.
wxString ChosenPath(const wxFileDialog& dialog)
{
	const wxString chosen = dialog.GetPath();
	return chosen.empty() ? dialog.wxFileDialogBase::GetPath() : chosen;
}

bool IsBoundKey(int32_t command)
{
	for (uint32_t i = 0; i < AcceleratorCount; ++i)
		if (Accelerators[i].command == command)
			return true;
	return false;
}

ScreenRect ScreenRectOf(const wxRect& rect)
{
	return ScreenRect{rect.x, rect.y, rect.width, rect.height};
}

// A tool window opened in a corner of what it serves (the view, the frame's client area; their
// rectangles on the screen), on the work area of the frame's screen, once that is larger than the
// window.
void OpenInCorner(CToolWindow& window, std::function<wxRect()> within, Corner corner, const wxWindow& frame)
{
	window.OpenAt([&window, within, corner, &frame]() -> std::optional<wxPoint>
		{
			const wxRect rect = within();
			const wxSize size = window.GetSize();
			if (rect.width <= size.x || rect.height <= size.y)
				return std::nullopt;
			const int display = wxDisplay::GetFromWindow(&frame);
			const wxRect workArea = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
			const ScreenRect place = PlaceInCorner(ScreenRectOf(rect), corner, size.x, size.y, ScreenRectOf(workArea));
			return wxPoint(place.x, place.y); });
}
}

CMainFrame::CMainFrame(CWedDoc& document, SettingsStore& settings, RecentFileList& recentFiles, TickSource* tickSource)
	: wxFrame(nullptr, wxID_ANY, WideToWx(GetDocumentString(StringWindowTitle))),
	  m_document(document),
	  m_settings(settings),
	  m_recentFiles(recentFiles),
	  m_commands(*this, m_hints),
	  m_tick(*this, m_hints),
	  m_tickSource(tickSource)
{
	SetName("MainFrame");
	SetMinSize(wxSize(SmallestFrameWidth, SmallestFrameHeight));
	PlaceFromSettings();
	m_dock.SetManagedWindow(this);

	BuildStatusBar();
	m_toolBar = new CMainToolBar(this, m_commands);
	m_propertiesBar = new CPropertiesBar(this, document, &m_hints);
	m_splitter = new CFixedSplitterWnd(this, wxID_ANY);
	m_splitter->SetMinimumPaneSize(1);
	m_view = new CRasterView(m_splitter, *this, m_hints);
	m_panel = MakeToolPanel(m_splitter, CommandModeObjects, document, m_hints);
	m_splitter->SplitVertically(m_panel->GetColumn(), m_view, PanelColumnWidth);
	m_splitter->SetColumnWidth(PanelColumnWidth);
	m_splitter->WidenColumnTo(m_panel->GetWholeWidth());
	m_splitter->SetSashGravity(0.0);

	m_dock.AddPane(m_toolBar, wxAuiPaneInfo().Name(ToolBarPane).ToolbarPane().Top().Caption("Tool Bar"));
	m_dock.AddPane(m_propertiesBar, wxAuiPaneInfo().Name(PropertiesPane).Caption("Properties").Right().BestSize(m_propertiesBar->GetGrid()->GetWholeWidth(), 200).MinSize(100, 100));
	m_dock.AddPane(m_splitter, wxAuiPaneInfo().Name("Work").CenterPane());

	m_hints.SetView(&m_view->GetCore());
	m_hints.SetPanel(dynamic_cast<HintReceiver*>(m_panel));
	m_commands.SetDocument(&m_document, nullptr);
	m_commands.SetRecentFiles(&m_recentFiles);
	m_tick.SetDocument(&m_document);
	m_document.SetPropertiesBarHook(m_propertiesBar);
	m_propertiesBar->SetViewRefresh([this]
		{ m_view->Refresh(false); });

	BuildMenuBar();
	BuildAccelerators();

	// The bars the last run closed stay closed.
	const CEditorSettings& shown = m_document.GetSettings();
	m_dock.GetPane(PropertiesPane).Show(shown.showPropertiesWindow != 0);
	m_dock.GetPane(ToolBarPane).Show(shown.showToolbarWindow != 0);
	m_dock.Update();

	Bind(wxEVT_MENU, &CMainFrame::OnMenuCommand, this);
	Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
	Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
	Bind(wxEVT_MENU_CLOSE, &CMainFrame::OnMenuClose, this);
	Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
	Bind(wxEVT_AUI_PANE_CLOSE, &CMainFrame::OnPaneClose, this);
	Bind(wxEVT_MOVE, &CMainFrame::OnMoveOrSize, this);
	Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
	DragAcceptFiles(true);
	Bind(wxEVT_SIZE, &CMainFrame::OnMoveOrSize, this);
	// The view gets its size from the frame's layout, after the frame's own size event.
	m_view->Bind(wxEVT_SIZE, [this](wxSizeEvent& event)
		{
			MoveToolWindowsToTheirOpenings();
			event.Skip(); });

	if (m_tickSource == nullptr)
	{
		m_ownTickSource = std::make_unique<WxTimerTickSource>(this);
		m_tickSource = m_ownTickSource.get();
	}
	m_tickSource->Start(*this);
}

CMainFrame::~CMainFrame()
{
	if (m_tickSource != nullptr)
		m_tickSource->Stop();
	m_dock.UnInit();
}

void CMainFrame::PlaceFromSettings()
{
	FramePlacement defaults;
	const FramePlacement saved = LoadFramePlacement(m_settings, defaults);
	const wxRect screen = wxDisplay(0u).GetGeometry();
	const wxRect workArea = wxDisplay(0u).GetClientArea();
	const FrameCreation creation = PlaceFrame(saved, screen.width, screen.height, wxSystemSettings::GetMetric(wxSYS_ICON_X),
		wxSystemSettings::GetMetric(wxSYS_ICON_Y), workArea.x, workArea.y);
	if (creation.placed)
	{
		SetSize(creation.x, creation.y, creation.width, creation.height);
		if (creation.showState == ShowMaximized)
			Maximize(true);
	}
	else
		SetSize(wxSize(FirstFrameWidth, FirstFrameHeight));
	m_placement.status = ShowNormal;
	const wxRect rect = GetRect();
	m_placement.left = rect.x;
	m_placement.top = rect.y;
	m_placement.right = rect.x + rect.width;
	m_placement.bottom = rect.y + rect.height;
}

FramePlacement CMainFrame::ReadPlacement() const
{
	FramePlacement placement = m_placement;
	placement.status = IsIconized() ? ShowMinimized : IsMaximized() ? ShowMaximized
																	: ShowNormal;
	return placement;
}

void CMainFrame::OnMoveOrSize(wxEvent& event)
{
	// The normal-state rectangle, which a maximised or minimised frame no longer shows.
	if (IsShown() && !IsMaximized() && !IsIconized())
	{
		const wxRect rect = GetRect();
		m_placement.left = rect.x;
		m_placement.top = rect.y;
		m_placement.right = rect.x + rect.width;
		m_placement.bottom = rect.y + rect.height;
	}
	MoveToolWindowsToTheirOpenings();
	event.Skip();
}

void CMainFrame::MoveToolWindowsToTheirOpenings()
{
	// A closing frame's windows may be on their way out.
	if (m_closing)
		return;
	for (CToolWindow* window : std::initializer_list<CToolWindow*>{m_miniMap, m_preview, m_historyDialog, m_brushDialog})
		if (window != nullptr)
			window->MoveToOpening();
}

bool CMainFrame::Show(bool show)
{
	// Under a window manager the toolkit holds the first show back until it knows the manager's
	// border sizes, and meanwhile realizes the frame with a made-up size of a pixel or two. The
	// children were then laid out once at that size, narrower than the menu bar, and GTK said so;
	// and the manager placed a window of that size, keeping the grown frame where the tiny one
	// fitted. Given its own size before it is realized, the frame is laid out and placed as it
	// will stand. (Through the toolkit the process has loaded: no GTK headers here.)
	struct Allocation
	{
		int x, y, width, height;
	};
	using Get = void (*)(void* widget, Allocation* allocation);
	using Set = void (*)(void* widget, const Allocation* allocation);
	using Flag = int (*)(void* widget);
	const auto get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
	const auto set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
	const auto realized = reinterpret_cast<Flag>(dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
	if (show && get != nullptr && set != nullptr && realized != nullptr && m_widget != nullptr && realized(m_widget) == 0)
	{
		Allocation allocation{};
		get(m_widget, &allocation);
		const wxSize size = GetSize();
		if (allocation.width <= 1 && size.x > 1 && size.y > 1)
		{
			allocation = Allocation{0, 0, size.x, size.y};
			set(m_widget, &allocation);
		}
	}
	const bool changed = wxFrame::Show(show);
	if (show && !m_sizeFloor.IsHeld())
		m_sizeFloor.Hold(*this, [this]
			{
				// The window system's window is the frame less the window manager's borders.
				const wxSize least = GetMinSize();
				return wxSize(least.x - m_decorSize.left - m_decorSize.right, least.y - m_decorSize.top - m_decorSize.bottom); });
	return changed;
}

void CMainFrame::BuildStatusBar()
{
	CStatusBar* bar = new CStatusBar(this);
	SetStatusBar(bar);
	bar->SetFieldsCount(StatusPaneCount);
	// The depth, position and Regions panes are as wide as the longest texts the view writes
	// there, so the cursor's place always shows whole; the message pane, where the menu items'
	// and the tool bar's prompts show, takes what is left.
	int widths[StatusPaneCount] = {};
	widths[MessagePane] = -1;
	widths[DepthPane] = bar->PaneWidthFor("Depth: -888.88");
	widths[PositionPane] = bar->PaneWidthFor("(-8888.88, -8888.88, -888.88)");
	widths[RegionsPane] = bar->PaneWidthFor("Regions");
	SetStatusWidths(StatusPaneCount, widths);
	SetStatusBarPane(MessagePane);
	for (int pane = 1; pane < StatusPaneCount; ++pane)
		SetStatusText("_", pane);
}

void CMainFrame::DoGiveHelp(const wxString& text, bool show)
{
	// The message pane holds the prompts alone, so a prompt's end empties it. (The toolkit's own
	// puts back the text the pane had before, and an empty pane's as a lone NUL character, which
	// is not empty.)
	if (GetStatusBar() != nullptr)
		SetStatusText(show ? text : wxString(), MessagePane);
}

void CMainFrame::BuildMenuBar()
{
	wxMenuBar* bar = new wxMenuBar;
	std::map<std::string, wxMenu*> popups;
	std::vector<std::string> order;
	for (uint32_t i = 0; i < MainMenuEntryCount; ++i)
	{
		const MenuEntry& entry = MainMenu[i];
		wxMenu*& menu = popups[entry.popup];
		if (menu == nullptr)
		{
			menu = new wxMenu;
			order.push_back(entry.popup);
		}
		if (entry.command == MenuSeparator)
			menu->AppendSeparator();
		else if (entry.command == MenuRecentFiles)
			m_recentMenu = menu;
		else
		{
			const CommandState state = m_commands.GetState(entry.command);
			menu->Append(WxIdOfCommand(entry.command), wxString::FromUTF8(entry.text), wxString::FromUTF8(FindCommandPrompt(entry.command)), state.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
		}
	}
	for (const std::string& name : order)
		bar->Append(popups[name], wxString::FromUTF8(name));
	SetMenuBar(bar);
	RebuildRecentFilesMenu();
}

void CMainFrame::RebuildRecentFilesMenu()
{
	if (m_recentMenu == nullptr)
		return;
	// The recent files stand before the separator that precedes Exit.
	for (uint32_t i = 0; i < RecentFileList::Capacity; ++i)
		if (wxMenuItem* item = m_recentMenu->FindItem(WxIdOfCommand(CommandRecentFile1 + int32_t(i))))
			m_recentMenu->Destroy(item);
	if (wxMenuItem* separator = m_recentMenu->FindItem(WxIdOfCommand(CommandRecentFile1 - 1)))
		m_recentMenu->Destroy(separator);
	size_t position = m_recentMenu->GetMenuItemCount() - 1;
	for (uint32_t i = 0; i < m_recentFiles.GetCount(); ++i)
	{
		// A '&' of the path is shown as it is, not taken for the entry's key.
		const wxString text = wxString::Format("&%u %s", i + 1, wxControl::EscapeMnemonics(PathToWx(m_recentFiles.Get(i))));
		m_recentMenu->Insert(position++, WxIdOfCommand(CommandRecentFile1 + int32_t(i)), text, wxString::FromUTF8(FindCommandPrompt(CommandRecentFile1 + int32_t(i))));
	}
	if (m_recentFiles.GetCount() > 0)
		m_recentMenu->Insert(position, new wxMenuItem(m_recentMenu, WxIdOfCommand(CommandRecentFile1 - 1), wxEmptyString, wxEmptyString, wxITEM_SEPARATOR));
}

void CMainFrame::BuildAccelerators()
{
	std::vector<wxAcceleratorEntry> entries;
	for (uint32_t i = 0; i < AcceleratorCount; ++i)
		entries.emplace_back(AcceleratorFlagsOf(Accelerators[i].modifiers), KeyCodeOf(Accelerators[i].key), WxIdOfCommand(Accelerators[i].command));
	SetAcceleratorTable(wxAcceleratorTable(int(entries.size()), entries.data()));
}

void CMainFrame::SetController(DocumentController* controller)
{
	m_controller = controller;
	m_commands.SetDocument(&m_document, controller);
}

bool CMainFrame::StartView(PcmMixer* mixer, TimerClock* soundClock)
{
	if (!m_view->IsShownOnScreen())
		return false;
	m_view->InitialUpdate(m_document, mixer, soundClock);
	m_document.SetApplicationActive(true);
	CreateToolWindows();
	CreateHistoryAndBrushWindows();
	return true;
}

// The History and Brushes windows.

void CMainFrame::CreateHistoryAndBrushWindows()
{
	if (m_historyDialog != nullptr)
		return;
	auto activeDocument = [this]() -> CWedDoc*
	{ return m_closing ? nullptr : &m_document; };
	m_historyImages = MakeHistoryImages();
	m_historyDialog = new CHistoryDialog(this, m_historyImages.get(), activeDocument, [this]
		{ InvalidateView(); });
	m_brushDialog = new CBrushDialog(this, activeDocument);
	// In the view's top corners, clear of the middle where the designer works.
	OpenInCorner(
		*m_historyDialog, [this]
		{ return m_view->GetScreenRect(); },
		Corner::TopLeft, *this);
	OpenInCorner(
		*m_brushDialog, [this]
		{ return m_view->GetScreenRect(); },
		Corner::TopRight, *this);
	if (m_document.GetSettings().showBrushesWindow != 0)
		m_brushDialog->Show();
}

bool CMainFrame::IsHistoryWindowShown() const
{
	return m_historyDialog != nullptr && m_historyDialog->IsShown();
}

void CMainFrame::ShowHistoryWindow(bool show)
{
	if (m_historyDialog == nullptr)
		return;
	if (show)
		m_historyDialog->RefillLines(&m_document);
	m_historyDialog->Show(show);
}

void CMainFrame::RefillHistory()
{
	if (m_historyDialog != nullptr)
		m_historyDialog->RefillLines(&m_document);
}

void CMainFrame::RepaintHistory()
{
	if (m_historyDialog != nullptr)
		m_historyDialog->RepaintLines();
}

void CMainFrame::RefreshBrushWindow()
{
	if (m_brushDialog != nullptr)
		m_brushDialog->ShowDocumentBrush();
}

// The minimap and preview windows.

void CMainFrame::CreateToolWindows()
{
	if (m_miniMap != nullptr || !m_view->IsStarted())
		return;
	const CEditorSettings& settings = m_document.GetSettings();
	m_preview = new CPreviewWindow(this, m_view->GetCore());
	m_preview->Attach(m_document);
	m_miniMap = new CMiniMapWindow(this, m_document, m_view->GetCore());
	// In the view's bottom-left corner, clear of its middle (the Brushes and History windows hold
	// the top corners, the preview the frame's bottom-right one).
	OpenInCorner(
		*m_miniMap, [this]
		{ return m_view->GetScreenRect(); },
		Corner::BottomLeft, *this);
	m_miniMap->Show(settings.showMiniMapWindow != 0);
	// The preview keeps its last place; the first time it stands in the bottom-right corner of
	// the frame's client area (a window manager's borders are not the frame's), on the screen.
	if (settings.previewWindowX != 0 || settings.previewWindowY != 0)
		m_preview->Move(settings.previewWindowX, settings.previewWindowY);
	else
		OpenInCorner(
			*m_preview, [this]
			{ return wxRect(ClientToScreen(wxPoint(0, 0)), GetClientSize()); },
			Corner::BottomRight, *this);
	m_preview->Show(settings.showObjectEffectWindow != 0);
}

void CMainFrame::RebuildMinimap()
{
	if (m_miniMap != nullptr && m_miniMap->IsShown())
		m_miniMap->UpdateImage();
}

void CMainFrame::RefreshMinimap()
{
	if (m_miniMap != nullptr)
		m_miniMap->Refresh();
}

void CMainFrame::OnMenuCommand(wxCommandEvent& event)
{
	const int32_t command = CommandOfWxId(event.GetId());
	if (m_acceleratorsBlocked)
	{
		event.Skip();
		return;
	}
	// Undoing a long stroke over the whole map, and the minimap drawn after it, can outlast a
	// frame: the cursor says so.
	std::optional<wxBusyCursor> busy;
	if (command == CommandEditUndo || command == CommandEditRedo)
		busy.emplace();
	if (m_commands.Execute(command))
	{
		RebuildRecentFilesMenu();
		return;
	}
	// A key bound to a command nobody handles does nothing; anything else is not ours.
	if (!IsBoundKey(command))
		event.Skip();
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
	const CommandState state = m_commands.GetState(CommandOfWxId(event.GetId()));
	if (!state.handled)
	{
		event.Skip();
		return;
	}
	event.Enable(state.enabled);
	if (state.checkable)
		event.Check(state.checked);
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event)
{
	// A world dropped on the frame opens as File Open opens it.
	if (event.GetNumberOfFiles() < 1 || m_controller == nullptr)
		return;
	L_String path;
	if (TakeUserPath(event.GetFiles()[0], path) && m_controller->OpenDocument(path))
		AddRecentFile(m_controller->GetPathName());
}

void CMainFrame::AddRecentFile(const L_String& path)
{
	m_recentFiles.Add(path);
	RebuildRecentFilesMenu();
}

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
	// A menu opened by a click on the bar or by a key comes after the clicks the view holds for
	// its next ticks, which act first; the releases of keys held now go to the menu.
	if (HasView())
		m_view->GetCore().GetInput().ActOnWaitingClicks();
	m_inMenu = true;
	m_view->GetCore().GetInputState().ReleaseAll();
	m_commands.OnMenuOpened();
	event.Skip();
}

void CMainFrame::OnMenuClose(wxMenuEvent& event)
{
	m_inMenu = false;
	event.Skip();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
	if (!CloseEditor(true) && event.CanVeto())
	{
		event.Veto();
		return;
	}
	Destroy();
}

bool CMainFrame::CloseEditor(bool askToSave)
{
	if (m_closing)
		return true;
	// A row being typed is applied while the world is still there: the question to save counts
	// it, and no editor is left to commit it to a closed document.
	m_document.EndPropertyEdit();
	CSettingsSaveState shell;
	shell.soundsMuted = m_document.GetSettings().soundsMuted != 0 && L_SoundInstanceManager::IsRunning();
	shell.mainFrameWindowVisible = IsShown();
	shell.previewWindowX = m_preview != nullptr ? m_preview->GetLeft() : m_document.GetSettings().previewWindowX;
	shell.previewWindowY = m_preview != nullptr ? m_preview->GetTop() : m_document.GetSettings().previewWindowY;
	m_commands.OnFrameClosing(m_settings, ReadPlacement(), shell);

	if (askToSave)
	{
		if (m_controller != nullptr && !m_controller->CloseForExit())
			return false;
	}
	else
		m_document.OnCloseDocument();
	m_closing = true;
	m_document.SetPropertiesBarHook(nullptr);
	if (m_tickSource != nullptr)
		m_tickSource->Stop();
	m_hints.SetPanel(nullptr);
	// The windows' pictures go before the engine they were drawn with.
	if (m_miniMap != nullptr)
		m_miniMap->ReleasePicture();
	if (m_preview != nullptr)
		m_preview->ReleasePicture();
	m_view->Teardown();
	// The teardown emptied the history without a start entry: no line may keep its node.
	if (m_historyDialog != nullptr)
		m_historyDialog->RefillLines(nullptr);
	m_hints.SetView(nullptr);
	return true;
}

// Tool panels.

wxWindow* CMainFrame::GetPanel() const
{
	return m_panel;
}

bool CMainFrame::ShowToolPanel(int32_t command)
{
	CFormView* panel = MakeToolPanel(m_splitter, command, m_document, m_hints);
	if (panel == nullptr)
		return false;
	const int width = m_splitter->GetColumnWidth();
	CFormView* old = m_panel;
	m_hints.SetPanel(nullptr);
	m_splitter->ReplaceWindow(old->GetColumn(), panel->GetColumn());
	old->GetColumn()->Destroy();
	m_panel = panel;
	// The column keeps its width: a wider form scrolls sideways in it (SizePanelColumn).
	m_splitter->SetColumnWidth(width);
	m_hints.SetPanel(dynamic_cast<HintReceiver*>(panel));
	return true;
}

void CMainFrame::SizePanelColumn()
{
	// Each tool's form is made once where it would stand, in the splitter, on the world as it
	// now is (a marker type's row holds its count), measured hidden and let go; the one shown
	// is measured as it stands.
	int widest = m_panel->GetWholeWidth();
	// Making the passability panel shows its layer over the terrain, as entering its tool does;
	// a panel made only to be measured leaves the world's display as it was.
	const CWedDoc::PassabilityShown passability = m_document.GetPassabilityShown();
	for (const ToolModeRow& mode : ToolModes)
	{
		if (mode.command == m_commands.GetShownPanel())
			continue;
		CFormView* form = MakeToolPanel(m_splitter, mode.command, m_document, m_hints);
		if (form == nullptr)
			continue;
		form->GetColumn()->Hide();
		widest = std::max(widest, form->GetWholeWidth());
		form->GetColumn()->Destroy();
	}
	m_document.GetPassabilityShown() = passability;
	m_splitter->WidenColumnTo(widest);
	// A panel shows its tool's selection in the Properties bar as it is made: the bar shows the
	// mode's own again.
	m_document.ShowSelectionInPropertiesBar();
}

void CMainFrame::ShowToolBar(bool show)
{
	wxAuiPaneInfo& pane = m_dock.GetPane(ToolBarPane);
	if (pane.IsFloating())
		pane.Dock().Top();
	pane.Show(show);
	m_dock.Update();
}

void CMainFrame::ShowPropertiesBar(bool show)
{
	wxAuiPaneInfo& pane = m_dock.GetPane(PropertiesPane);
	if (pane.IsFloating())
		pane.Dock().Right();
	pane.Show(show);
	m_dock.Update();
}

void CMainFrame::OnPaneClose(wxAuiManagerEvent& event)
{
	// A bar closed with its own close box leaves the View switch off.
	if (event.GetPane() != nullptr)
	{
		if (event.GetPane()->name == ToolBarPane)
			m_commands.OnToolBarShown(false);
		else if (event.GetPane()->name == PropertiesPane)
			m_commands.OnPropertiesBarShown(false);
	}
	event.Skip();
}

void CMainFrame::SuspendViewInput()
{
	m_view->GetCore().SuspendInput();
}

void CMainFrame::ViewSwitchChanged(int32_t command, bool on)
{
	// Force 4:3 changes the projection's aspect; the camera stays where it is.
	if (command == CommandForce4To3)
		m_view->GetCore().ResetCamera(true);
	// The minimap is drawn again when it is shown; the preview is shown or hidden.
	if (command == CommandShowMiniMap && m_miniMap != nullptr)
	{
		if (on)
			m_miniMap->UpdateImage();
		m_miniMap->Show(on);
	}
	if (command == CommandShowObjectEffectView && m_preview != nullptr)
		m_preview->Show(on);
	if (command == CommandShowBrushes && m_brushDialog != nullptr)
		m_brushDialog->Show(on);
	m_view->InvalidateView();
}

void CMainFrame::RunViewCommand(int32_t command)
{
	m_view->RunViewCommand(command);
}

void CMainFrame::ShowAbout()
{
	CAboutDialog about(this);
	about.ShowModal();
}

bool CMainFrame::AskOpenPath(L_String& path)
{
	wxFileDialog dialog(this, WideToWx(GetDocumentString(StringOpenTitle)), wxEmptyString, wxEmptyString, WorldFilter,
		wxFD_OPEN | wxFD_FILE_MUST_EXIST);
	if (dialog.ShowModal() != wxID_OK)
		return false;
	return TakeUserPath(ChosenPath(dialog), path) && !path.IsEmpty();
}

bool CMainFrame::AskSavePath(const L_String& suggestedName, L_String& path)
{
	if (!m_nextSavePath.IsEmpty())
	{
		path = m_nextSavePath;
		m_nextSavePath.Clear();
		return true;
	}
	wxFileDialog dialog(this, "Save As", wxEmptyString, ToWx(suggestedName), WorldFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
	if (dialog.ShowModal() != wxID_OK)
		return false;
	wxFileName name(ChosenPath(dialog));
	if (!name.HasExt() && dialog.GetFilterIndex() == 0)
	{
		name.SetExt("wor");
		// The chooser asked about the name as typed; the file written is the one with the
		// extension, and only the designer may have that one replaced.
		if (wxFileName::Exists(name.GetFullPath(), wxFILE_EXISTS_ANY))
		{
			wxMessageDialog replace(this, "A file named \"" + name.GetFullName() + "\" already exists. Do you want to replace it?",
				WideToWx(EditorMessageCaption), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
			if (replace.ShowModal() != wxID_YES)
				return false;
		}
	}
	return TakeUserPath(name.GetFullPath(), path) && !path.IsEmpty();
}

bool CMainFrame::TakeUserPath(const wxString& given, L_String& path)
{
	std::string refusal;
	if (UserProgramPath(given.utf8_str().data(), path, refusal))
		return true;
	PresentMessage(Utf8ToWide(refusal.c_str()).c_str(), EditorMessageCaption, MB_OK | MB_ICONERROR);
	return false;
}

bool CMainFrame::OpenWithDefaultApplication(const L_String& path)
{
	const wxString file = PathToWx(path);
	return wxFileName::FileExists(file) && wxLaunchDefaultApplication(file);
}

void CMainFrame::CloseFrame()
{
	Close(false);
}

DocumentPrompts::Answer CMainFrame::AskYesNoCancel(const L_String& question)
{
	wxMessageDialog dialog(this, ToWx(question), WideToWx(EditorMessageCaption), wxYES_NO | wxCANCEL | wxICON_QUESTION);
	switch (dialog.ShowModal())
	{
	case wxID_YES:
		return AnswerYes;
	case wxID_NO:
		return AnswerNo;
	default:
		return AnswerCancel;
	}
}

// The frame's modal dialogs, by their menu commands.
bool CMainFrame::HasDialog(int32_t command) const
{
	switch (command)
	{
	case CommandEnvironmentSettings:
		return true;
	default:
		return HasMapDialog(command);
	}
}

void CMainFrame::RunDialog(int32_t command)
{
	switch (command)
	{
	case CommandEnvironmentSettings:
		if (m_environmentDialog == nullptr)
			m_environmentDialog = std::make_unique<CEnvironmentSettingsDialog>(this);
		m_environmentDialog->Run(m_document, m_hints);
		break;
	default:
		RunMapDialog(*this, m_document, command);
		break;
	}
}

bool CMainFrame::AskNewLevel(CNewLevelAnswers& answers)
{
	if (m_newLevelDialog == nullptr)
		m_newLevelDialog = std::make_unique<CNewLevelDialog>(this);
	return m_newLevelDialog->Run(m_document, answers);
}

// Document notices.

void CMainFrame::TitleChanged(const L_String& title)
{
	m_title = title;
	SetTitle(ToWx(title) + WindowTitleSuffix);
}

void CMainFrame::UpdateViews(ViewHint hint, uint32_t family)
{
	// A world made or opened gets the view's initial update: the camera goes to it.
	if (hint == HintWorldBuilt && m_view->IsStarted())
		m_view->InitialUpdate(m_document, nullptr);
	m_hints.UpdateAllViews(nullptr, family, hint);
}

void CMainFrame::CentreViewOnMap()
{
	m_view->RunViewCommand(CommandGotoMapCenter);
}

// The tick.

bool CMainFrame::HasView() const
{
	return m_view != nullptr && m_view->IsStarted() && !m_closing;
}

void CMainFrame::UpdateSounds()
{
	if (!L_SoundInstanceManager::IsRunning())
		return;
	L_SoundInstanceManager::Update();
	L_SoundEmitterManager::Update();
}

void CMainFrame::OnTimer(EditorTimer timer)
{
	// Neither is left to idle time, which the timers may starve. A key's menu command comes while
	// the key is handled: by the next tick the key is over, and a menu clicked now is the
	// designer's. A size change has settled by the next tick.
	m_acceleratorsBlocked = false;
	if (HasView())
		m_view->CheckSizeChange();
	m_tick.OnTimer(timer);
	if (timer == TimerPicture && m_afterPictureTick)
		m_afterPictureTick();
}

void CMainFrame::RefreshToolBar()
{
	if (m_toolBar != nullptr && m_toolBar->IsShown())
		m_toolBar->RefreshButtons();
}

void CMainFrame::StepCloth(uint32_t milliseconds)
{
	if (L_ClothSystem::IsReady())
		L_ClothSystem::StepAll(milliseconds, true);
}

void CMainFrame::AnimateWater(uint32_t tick)
{
	// The water moves while it is shown and the world is animated; ripple markers stir it.
	const CEditorSettings& settings = m_document.GetSettings();
	if (settings.showWater != 0 && settings.animateWorld != 0 && m_document.IsWorldLoaded())
		m_document.GetLakes().Animate(tick, CollectRippleMarkers(m_document.GetMarkers()));
}

void CMainFrame::InvalidateView()
{
	m_view->InvalidateView();
}

void CMainFrame::StepCameraPathPreview()
{
	m_view->GetCore().StepCameraPathPreview();
}

void CMainFrame::ProcessViewInput()
{
	m_view->GetCore().ProcessInput();
}

bool CMainFrame::IsViewActive() const
{
	return m_view->GetCore().IsActiveView();
}

bool CMainFrame::IsCursorOverView() const
{
	return m_view->IsCursorOver();
}

void CMainFrame::ActivateView()
{
	m_view->GetCore().OnActivateView(true);
}

uint32_t CMainFrame::GetTickCount() const
{
	// The engine's tick count, which the view's frame reads too: a test that holds it holds the
	// water's animation with it.
	return ::GetTickCount();
}
