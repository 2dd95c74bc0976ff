/*
 * Turns a command number from a menu, button or key into work on the document, its controller or
 * the frame's window, and answers how the command should show. Execute ends a property edit, then
 * tries the tool modes, the display switches, the dialogs, the single commands and last the file
 * commands. GetState looks through the same tables in the same order, so a new command usually
 * needs an entry on both sides. The document, controller and recent files may be null and are
 * tested before use, in the method or its caller. Views hear of changes through SendHint, after
 * the state has changed.
 */
#include "ShellCommands.h"

#include "CPlaceableCatalog.h"
#include "CWedDoc.h"
#include "DocumentController.h"
#include "DocumentStrings.h"
#include "FramePlacement.h"
#include "L_Rasterizer.h"
#include "MainFrameWindow.h"
#include "MessagePresenter.h"
#include "RecentFileList.h"
#include "UpdateHints.h"

namespace
{
// The help file in the program's folder.
constexpr char HelpFileName[] = "TovaraEditor.chm";

// Hints of the frame's own events.
constexpr int32_t HintRepaint = 3;
constexpr int32_t HintViewOptions = 4;
constexpr int32_t HintFrameClosing = 7;
constexpr int32_t HintToolMode = 52;
constexpr int32_t HintSelectionToggle = 64;

// The document and the rasterizer are both given these values. The header starts m_fillMode at a
// literal 3, which has to stay equal to FillSolid, or the first toggle would set solid again.
constexpr int32_t FillSolid = 3;
constexpr int32_t FillWireframe = 2;
constexpr int32_t SubModePlace = CWedDoc::SubModePlace;
constexpr int32_t SubModeSelect = CWedDoc::SubModeSelect;

using S = CEditorSettings;

// The View switches. Animate World, the tool bar and the Properties bar leave the view's input
// alone; Show Grid shows no check.
constexpr DisplaySwitchRow DisplaySwitches[] = {
	{CommandAnimateWorld, &S::animateWorld, false, true, HintRepaint},
	{CommandShowNormals, &S::showNormals, true, true, HintRepaint},
	{CommandShowGrid, &S::showGrid, true, false, HintRepaint},
	{CommandShowWater, &S::showWater, true, true, HintViewOptions},
	{CommandShowClouds, &S::showClouds, true, true, 6},
	{CommandShowMarkers, &S::showMarkers, true, true, NoHint},
	{CommandShowEffects, &S::showEffects, true, true, HintViewOptions},
	{CommandShowSoundPoints, &S::showSoundPoints, true, true, HintViewOptions},
	{CommandShowSoundRanges, &S::showSoundRanges, true, true, HintRepaint},
	{CommandShowObjectModels, &S::showObjectModels, true, true, HintViewOptions},
	{CommandShowCameraPaths, &S::showCameraPaths, true, true, HintViewOptions},
	{CommandShowLightRanges, &S::showLightRanges, true, true, HintRepaint},
	{CommandShowLockedItems, &S::showLockedItems, true, true, 16},
	{CommandShowMarkerRadii, &S::showMarkerRadii, true, true, NoHint},
	{CommandShowSky, &S::showSky, true, true, NoHint},
	{CommandShowCameraBoundaries, &S::showCameraBoundaries, true, true, NoHint},
	{CommandShowObjectEffectView, &S::showObjectEffectWindow, true, true, HintViewOptions},
	{CommandShowEffectHandles, &S::showEffectHandles, true, true, HintViewOptions},
	{CommandShowGrass, &S::showGrass, true, true, HintViewOptions},
	{CommandShowWalkableMeshes, &S::showWalkableMeshes, true, true, HintViewOptions},
	{CommandShowCameraPlanes, &S::showCameraPlanes, true, true, HintViewOptions},
	{CommandForce4To3, &S::force4To3, true, true, HintViewOptions},
	{CommandShowObjectDecals, &S::showObjectDecals, true, true, HintViewOptions},
	{CommandLetterboxMode, &S::letterboxMode, true, true, HintViewOptions},
	{CommandShowStencilShadows, &S::showStencilShadows, true, true, HintViewOptions},
	{CommandShowMiniMap, &S::showMiniMapWindow, true, true, HintViewOptions},
	{CommandShowBrushes, &S::showBrushesWindow, true, true, HintViewOptions},
	{CommandShowToolbar, &S::showToolbarWindow, false, true, HintViewOptions},
	{CommandShowProperties, &S::showPropertiesWindow, false, true, HintViewOptions},
};

// Switches whose change the 3D view or one of its windows follows.
bool ViewFollows(int32_t command)
{
	// RunDisplaySwitch asks this only in its default branch. A command with a case of its own
	// there, such as Show Clouds, would not reach ViewSwitchChanged by being added here.
	switch (command)
	{
	case CommandForce4To3:
	case CommandShowObjectEffectView:
	case CommandShowMiniMap:
	case CommandShowBrushes:
		return true;
	default:
		return false;
	}
}

// The frame's modal dialogs, which their tools' windows provide.
bool IsDialogCommand(int32_t command)
{
	// Execute reports these as handled even when the window has no such dialog.
	// CommandCameraBoundaries (338) opens a dialog; CommandShowCameraBoundaries (340) is a display
	// switch and does not belong here.
	switch (command)
	{
	case CommandProgramOptions:
	case CommandPlayerSettings:
	case CommandLevelSettings:
	case CommandEnvironmentSettings:
	case CommandCameraBoundaries:
	case CommandCalculateShadows:
	case CommandClearShadows:
	case CommandSwitchTilesetsWizard:
	case CommandSwitchTilesets:
		return true;
	default:
		return false;
	}
}
}

// A row's index is also its index in m_modeButtons. The header starts with button 3 set and
// CommandModeObjects as the shown panel, both meaning the fourth row, so a new order here needs a
// new initialiser there.
const ToolModeRow ToolModes[ToolModeCount] = {
	{ModeTerrain, CommandModeTerrain, "Edit Terrain (F1)"},
	{ModeLakes, CommandModeLakes, "Edit Lakes (F2)"},
	{ModePassability, CommandModePassability, "Edit Passability (F3)"},
	{ModeObjects, CommandModeObjects, "Place Objects (F4)"},
	{ModeLighting, CommandModeLighting, "Edit Lighting (F5)"},
	{ModeSounds, CommandModeSounds, "Place Sounds (F6)"},
	{ModeMarkers, CommandModeMarkers, "Place Markers (F7)"},
	{ModeCameraPlanes, CommandModeCameraPlanes, "Place Camera Planes (F8)"},
};

// Ctrl+T, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+PageUp and Ctrl+PageDown are bound to commands nobody
// handles, so they do nothing: the menu shows Ctrl+T beside "Show Toolbar" (32871), but the key
// was always bound to 32838.
const AcceleratorRow Accelerators[] = {
	{KeyBackslash, ModifierNone, CommandWireframe},
	{'A', ModifierNone, CommandAnimateWorld},
	{'B', ModifierCtrl, CommandShowBrushes},
	{'C', ModifierNone, CommandShowClouds},
	{'C', ModifierCtrl, CommandEditCopy},
	{'E', ModifierNone, CommandShowEffects},
	{'G', ModifierNone, CommandShowGrass},
	{'G', ModifierAlt, CommandGameCamera},
	{'H', ModifierCtrl, CommandShowHistory},
	{'L', ModifierNone, CommandShowLightRanges},
	{'M', ModifierNone, CommandShowMarkers},
	{'M', ModifierCtrl, CommandShowMiniMap},
	{'N', ModifierCtrl, CommandFileNew},
	{'O', ModifierNone, CommandShowObjectModels},
	{'O', ModifierCtrl, CommandFileOpen},
	{'S', ModifierNone, CommandShowSoundPoints},
	{'S', ModifierCtrl, CommandFileSave},
	{'T', ModifierCtrl, CommandToolbarKey},
	{'V', ModifierCtrl, CommandEditPaste},
	{KeyF1 + 0, ModifierNone, CommandModeTerrain},
	{KeyF1 + 1, ModifierNone, CommandModeLakes},
	{KeyF1 + 2, ModifierNone, CommandModePassability},
	{KeyF1 + 3, ModifierNone, CommandModeObjects},
	{KeyF1 + 4, ModifierNone, CommandModeLighting},
	{KeyF1 + 5, ModifierNone, CommandModeSounds},
	{KeyF1 + 6, ModifierNone, CommandModeMarkers},
	{KeyF1 + 7, ModifierNone, CommandModeCameraPlanes},
	{KeyHome, ModifierNone, CommandGotoMapCenter},
	{KeyPageDown, ModifierCtrl, CommandNextPanel},
	{KeyPageUp, ModifierCtrl, CommandPreviousPanel},
	{'W', ModifierNone, CommandShowWater},
	{'X', ModifierCtrl, CommandEditCut},
	{'Y', ModifierCtrl, CommandEditRedo},
	{'Z', ModifierCtrl, CommandEditUndo},
	{'X', ModifierNone, CommandShowLockedItems},
};
// The header declares the array without a bound, so its size can be taken only here, where the
// rows are known.
const uint32_t AcceleratorCount = sizeof(Accelerators) / sizeof(Accelerators[0]);

// The result points into ToolModes itself, which lets GetState subtract the table's start to get
// the row's index. The loop variable must stay a reference: the address of a copy would dangle.
const ToolModeRow* FindToolMode(int32_t command)
{
	for (const ToolModeRow& mode : ToolModes)
		if (mode.command == command)
			return &mode;
	return nullptr;
}

const DisplaySwitchRow* FindDisplaySwitch(int32_t command)
{
	for (const DisplaySwitchRow& row : DisplaySwitches)
		if (row.command == command)
			return &row;
	return nullptr;
}

// The modifiers must match as a whole, not bit by bit: Ctrl+S is 1 and finds Save, while
// Ctrl+Shift+S is 5 and finds nothing. No row has command 0, so 0 can stand for an unbound chord.
int32_t FindAccelerator(uint32_t key, uint32_t modifiers)
{
	for (uint32_t i = 0; i < AcceleratorCount; ++i)
		if (Accelerators[i].key == key && Accelerators[i].modifiers == modifiers)
			return Accelerators[i].command;
	return 0;
}

// With the focus in a panel, Ctrl+Z gives 1 & 2 = 0 and stays with the control, while Alt+G gives
// 2 & 2 = 2 and goes on to the table.
bool KeyReachesAccelerators(bool focusInView, uint32_t modifiers)
{
	return focusInView || (modifiers & ModifierAlt) != 0;
}

// Both arguments are kept as references, so the window and the hints must outlive this object.
ShellCommands::ShellCommands(MainFrameWindow& window, UpdateHints& hints) : m_window(window), m_hints(hints)
{
}

// Changes the two pointers and nothing else: the fill mode, the button flags and the shown panel
// stay as they were, and no hint is sent. Neither object is owned.
void ShellCommands::SetDocument(CWedDoc* document, DocumentController* controller)
{
	m_document = document;
	m_controller = controller;
}

bool ShellCommands::HasWorld() const
{
	return m_document != nullptr && m_document->IsWorldLoaded();
}

void ShellCommands::SendHint(int32_t code)
{
	m_hints.UpdateAllViews(nullptr, FrameHintFamily, code);
}

// True means that the command is known, not that it did something: Show Water without a document
// returns true and changes nothing. False can come only from RunFileCommand.
bool ShellCommands::Execute(int32_t command)
{
	// A command may change the selection, the page or the world (a tool switch, Undo, New,
	// Open, Save, a dialog): a row being typed in the Properties bar is applied first, so Undo
	// takes it back as the newest entry and a save writes it.
	if (m_document != nullptr)
		m_document->EndPropertyEdit();
	if (const ToolModeRow* mode = FindToolMode(command))
	{
		RunToolMode(*mode);
		return true;
	}
	if (const DisplaySwitchRow* row = FindDisplaySwitch(command))
	{
		if (m_document != nullptr)
			RunDisplaySwitch(*row);
		return true;
	}
	if (IsDialogCommand(command))
	{
		if (m_document != nullptr && m_window.HasDialog(command))
			m_window.RunDialog(command);
		return true;
	}
	switch (command)
	{
	// Solid 3 becomes wire frame 2 and back. The member holds the state GetState checks, so the
	// toggle works without a document; the document and a ready rasterizer are told before the
	// hint asks for a repaint.
	case CommandWireframe:
		m_fillMode = m_fillMode == FillSolid ? FillWireframe : FillSolid;
		if (m_document != nullptr)
			m_document->SetFillMode(m_fillMode);
		if (L_Rasterizer::IsReady())
			L_Rasterizer::SetFillMode(uint32_t(m_fillMode));
		SendHint(HintRepaint);
		return true;
	case CommandSelectionToggle:
		RunSelectionToggle();
		return true;
	case CommandEditUndo:
	case CommandEditRedo:
		if (m_document == nullptr)
			return true;
		if (command == CommandEditUndo)
			m_document->GetHistory().OnEditUndo();
		else
			m_document->GetHistory().OnEditRedo();
		// Runs after Undo and Redo alike, whatever the entry changed. CanUndo and CanRedo are not
		// asked here; they only decide in GetState whether the items are enabled.
		m_window.RebuildMinimap();
		return true;
	case CommandShowHistory:
		m_window.ShowHistoryWindow(!m_window.IsHistoryWindowShown());
		return true;
	case CommandGotoMapCenter:
	case CommandGameCamera:
		m_window.RunViewCommand(command);
		return true;
	case CommandHelp:
		RunHelp();
		return true;
	case CommandAppAbout:
		m_window.ShowAbout();
		return true;
	case CommandAppExit:
		m_window.CloseFrame();
		return true;
	// The recent files are a range of numbers that depends on the list's length, so they cannot be
	// cases here and are worked out last.
	default:
		return RunFileCommand(command);
	}
}

// Without a controller even New and Open count as unhandled. With one, a cancelled or failed New,
// Open or Save still returns true, because the command itself was known.
bool ShellCommands::RunFileCommand(int32_t command)
{
	if (m_controller == nullptr)
		return false;
	switch (command)
	{
	case CommandFileNew:
		m_controller->NewDocument();
		return true;
	case CommandFileOpen:
	{
		L_String path;
		// The order of the tests matters: a cancelled dialog opens nothing, and a failed open adds
		// nothing to the list. The path added is the controller's own, not the one asked for.
		if (m_window.AskOpenPath(path) && m_controller->OpenDocument(path) && m_recentFiles != nullptr)
			m_recentFiles->Add(m_controller->GetPathName());
		return true;
	}
	case CommandFileSave:
	case CommandFileSaveAs:
		// The path is read after the save, since Save As may have given the document another one.
		if ((command == CommandFileSave ? m_controller->Save() : m_controller->SaveAs()) && m_recentFiles != nullptr)
			m_recentFiles->Add(m_controller->GetPathName());
		return true;
	default:
		break;
	}
	// Signed, so that lower command numbers come out negative and are refused. 57618 gives 2, the
	// third path; with only two paths stored, 2 >= 2 returns false.
	const int32_t recent = command - CommandRecentFile1;
	if (m_recentFiles == nullptr || recent < 0 || recent >= int32_t(m_recentFiles->GetCount()))
		return false;
	// A copy, because Get returns a reference into the list's vector, and a change to the list
	// could move or replace that element.
	const L_String path = m_recentFiles->Get(uint32_t(recent));
	if (m_controller->OpenDocument(path))
		m_recentFiles->Add(m_controller->GetPathName());
	return true;
}

void ShellCommands::RunToolMode(const ToolModeRow& mode)
{
	if (m_document == nullptr)
		return;
	// A tool needs a world to work on, so New is offered first. HasWorld is asked again
	// afterwards: if there is still no world, the mode, the buttons and the panel stay as they
	// were.
	if (!HasWorld())
	{
		PresentMessage(GetDocumentString(StringCreateMapFirst), EditorMessageCaption, MB_OK);
		if (m_controller == nullptr || !m_controller->NewDocument() || !HasWorld())
			return;
	}
	// The mode is set before the hint goes out, so a view that reads it in answer finds the new
	// one.
	m_document->SetToolMode(int32_t(mode.modeBit));
	m_window.SuspendViewInput();
	SendHint(HintToolMode);
	// The commands in the table differ, so exactly one flag ends up set: Edit Lighting sets index
	// 4 and clears the other seven.
	for (uint32_t i = 0; i < ToolModeCount; ++i)
		m_modeButtons[i] = ToolModes[i].command == mode.command;
	// The panel is remembered only if the window could show it. After a failure the old panel
	// stays on record, and choosing the same tool again tries once more.
	if (mode.command != m_shownPanel && m_window.ShowToolPanel(mode.command))
		m_shownPanel = mode.command;
	// The Properties bar shows what an edit now changes: the new tool's selection, as the new
	// panel left it, or no page.
	m_document->ShowSelectionInPropertiesBar();
}

// The caller has checked that there is a document. The flag changes first, then the objects that
// follow it, and the hint goes last.
void ShellCommands::RunDisplaySwitch(const DisplaySwitchRow& row)
{
	CEditorSettings& settings = m_document->GetSettings();
	uint8_t& flag = settings.*row.flag;
	// Any value but 0 turns into 0, so a flag that was loaded as 2 is switched off and comes back
	// as 1.
	flag = flag != 0 ? 0 : 1;
	const bool on = flag != 0;
	if (row.suspendsInput)
		m_window.SuspendViewInput();

	CPlaceableCatalog& catalog = m_document->GetCatalog();
	// These commands need more than the flag and the hint: each also passes the new state to the
	// catalog, the clouds or the window.
	switch (row.command)
	{
	case CommandAnimateWorld:
		if (on)
			catalog.StartAnimations();
		else
			catalog.StopAnimations();
		break;
	case CommandShowObjectModels:
		catalog.ShowModels(on);
		break;
	case CommandShowClouds:
		if (on)
			m_document->GetEditContext().GetCloudLayer().SetVisible(true);
		else
			m_document->GetEditContext().HideClouds();
		break;
	case CommandShowToolbar:
		m_window.ShowToolBar(on);
		break;
	case CommandShowProperties:
		m_window.ShowPropertiesBar(on);
		break;
	default:
		if (ViewFollows(row.command))
			m_window.ViewSwitchChanged(row.command, on);
		break;
	}
	// NoHint is -1, a marker in the table and not a code to send. Show Markers and Show Sky are
	// among the rows that have it.
	if (row.hint != NoHint)
		SendHint(row.hint);
}

// The flag holds the new state, not the old one: from select it is true and the sub-mode becomes
// place. Any other sub-mode goes to select.
void ShellCommands::FlipEditSubMode(CWedDoc& document)
{
	const bool placing = document.GetEditSubMode() == SubModeSelect;
	document.SetEditSubMode(placing ? SubModePlace : SubModeSelect);
	if (document.GetToolMode() == int32_t(ModeObjects))
		document.GetCatalog().ShowCurrentItemModel(placing);
}

void ShellCommands::RunSelectionToggle()
{
	if (m_document == nullptr)
		return;
	FlipEditSubMode(*m_document);
	SendHint(HintSelectionToggle);
}

void ShellCommands::RunHelp()
{
	// The help opens in whatever the desktop opens such files with; a missing file or no such
	// program is one message.
	L_String path = m_document != nullptr ? m_document->GetProgramFolder() : L_String();
	// Without a document the folder is empty and the bare file name is passed on; a leading
	// backslash would point at the root of the drive instead.
	if (!path.IsEmpty())
		path.AppendNarrow("\\");
	path.AppendNarrow(HelpFileName);
	if (!m_window.OpenWithDefaultApplication(path))
		PresentMessage(GetDocumentString(StringHelpFileFailed), EditorMessageCaption, MB_OK);
}

// Starts from handled and enabled, and each branch takes away what does not hold. It changes
// nothing, so it may be asked at any time.
CommandState ShellCommands::GetState(int32_t command) const
{
	CommandState state;
	state.handled = true;
	state.enabled = true;
	const CEditorSettings* settings = m_document != nullptr ? &m_document->GetSettings() : nullptr;
	if (const ToolModeRow* mode = FindToolMode(command))
	{
		state.checkable = true;
		// The distance from the table's start is the row's index, 4 for Edit Lighting.
		state.checked = m_modeButtons[mode - ToolModes];
		return state;
	}
	if (const DisplaySwitchRow* row = FindDisplaySwitch(command))
	{
		state.checkable = row->menuCheck;
		state.checked = row->menuCheck && settings != nullptr && settings->*row->flag != 0;
		// Some switches depend on another: Show Sound Ranges needs the sound points shown. Only
		// the enabled state is affected; the flag and its check stay, so they still hold once the
		// other switch is back on.
		switch (command)
		{
		case CommandShowCameraBoundaries:
			state.enabled = HasWorld();
			break;
		case CommandForce4To3:
			// Letterbox mode rules this one out. Unlike the dependent switches below, it stays
			// enabled without a document.
			state.enabled = settings == nullptr || settings->letterboxMode == 0;
			break;
		case CommandShowObjectDecals:
		case CommandShowStencilShadows:
			state.enabled = settings != nullptr && settings->showObjectModels != 0;
			break;
		case CommandShowEffectHandles:
			state.enabled = settings != nullptr && settings->showEffects != 0;
			break;
		case CommandShowSoundRanges:
			state.enabled = settings != nullptr && settings->showSoundPoints != 0;
			break;
		default:
			break;
		}
		return state;
	}
	if (IsDialogCommand(command))
	{
		state.enabled = m_document != nullptr && m_window.HasDialog(command);
		// These five also need a loaded world. The program, player, level and environment settings
		// need only a document and their dialog.
		if (command == CommandCameraBoundaries || command == CommandSwitchTilesetsWizard || command == CommandSwitchTilesets ||
			command == CommandCalculateShadows || command == CommandClearShadows)
			state.enabled = state.enabled && HasWorld();
		return state;
	}
	switch (command)
	{
	case CommandWireframe:
		state.checkable = true;
		state.checked = m_fillMode == FillWireframe;
		break;
	case CommandSelectionToggle:
		state.checkable = true;
		state.checked = m_document != nullptr && m_document->GetEditSubMode() == SubModeSelect;
		break;
	case CommandEditUndo:
		state.enabled = m_document != nullptr && m_document->GetHistory().CanUndo();
		break;
	case CommandEditRedo:
		state.enabled = m_document != nullptr && m_document->GetHistory().CanRedo();
		break;
	// Still reported as handled, so they differ from an unknown command, but never enabled.
	case CommandBatchMapChecker:
	case CommandShowStats:
	case CommandShowTerrainQuadTree:
		state.enabled = false;
		break;
	// Enabled even without a document. They must be listed: in the default branch they would be
	// taken for recent files out of range and reported as unhandled.
	case CommandShowHistory:
	case CommandGotoMapCenter:
	case CommandGameCamera:
	case CommandHelp:
	case CommandAppAbout:
	case CommandAppExit:
	case CommandFileNew:
	case CommandFileOpen:
	case CommandFileSave:
	case CommandFileSaveAs:
		break;
	default:
	{
		// The same range test as in RunFileCommand. Outside it every field is reset, so 57619 with
		// three paths stored is unhandled, and so is Ctrl+T's 32838, whose difference is negative.
		const int32_t recent = command - CommandRecentFile1;
		if (m_recentFiles == nullptr || recent < 0 || recent >= int32_t(m_recentFiles->GetCount()))
			state = CommandState();
		break;
	}
	}
	return state;
}

void ShellCommands::OnMenuOpened()
{
	if (m_document == nullptr)
		return;
	m_window.SuspendViewInput();
	SendHint(HintViewOptions);
}

// Stores the state given instead of flipping it, so a report that follows RunDisplaySwitch's own
// change does not undo it.
void ShellCommands::OnToolBarShown(bool shown)
{
	if (m_document != nullptr)
		m_document->GetSettings().showToolbarWindow = shown ? 1 : 0;
}

void ShellCommands::OnPropertiesBarShown(bool shown)
{
	if (m_document != nullptr)
		m_document->GetSettings().showPropertiesWindow = shown ? 1 : 0;
}

void ShellCommands::OnActivateApplication(bool active)
{
	if (m_document == nullptr)
		return;
	m_document->SetApplicationActive(active);
	// The render target is restored before the hint asks for a repaint. Losing activation only
	// tells the document.
	if (active)
	{
		if (L_Rasterizer::IsReady())
			L_Rasterizer::RestoreRenderTarget();
		SendHint(HintRepaint);
	}
}

// The hint comes before the settings are saved, so what a view changes in answer can still be
// written. The placement is saved even without a document, and the recent files whenever there is
// a list.
void ShellCommands::OnFrameClosing(SettingsStore& store, const FramePlacement& placement, const CSettingsSaveState& shell)
{
	SendHint(HintFrameClosing);
	SaveFramePlacement(store, placement);
	if (m_document != nullptr)
		m_document->GetSettings().SaveSettings(store, shell);
	if (m_recentFiles != nullptr)
		m_recentFiles->Save(store);
}
