/*
 * Lists the menu bar's entries and the tool bar's extra buttons as constant tables, with no logic
 * of their own. Entries of one popup stand together and repeat its name letter for letter, and
 * their order is the order of the items. Two kinds of row are not commands: 0 is a separator and
 * -1 marks the place of the recent files. The key after a tab is only text; the binding itself is
 * a row in Accelerators, so a changed key has to be changed in both places.
 */
#include "ShellMenus.h"

#include "ShellCommandIds.h"

// The menu bar as the frame's menu initialisation leaves it: without the debugging entries
// ("Show Grid", "Show Normals", "Show Terrain QuadTree", "Show Stats"), whose switches nothing
// draws, and without "Show Camera Paths". "Player Settings..." stays all the same: nothing else
// reaches the players' records.
const MenuEntry MainMenu[] = {
	{"&File", CommandFileNew, "&New\tCtrl+N"},
	{"&File", CommandFileOpen, "&Open...\tCtrl+O"},
	{"&File", CommandFileSave, "&Save\tCtrl+S"},
	{"&File", CommandFileSaveAs, "Save &As..."},
	{"&File", MenuSeparator, ""},
	{"&File", MenuRecentFiles, ""},
	{"&File", CommandAppExit, "E&xit"},

	{"&Edit", CommandEditUndo, "&Undo\tCtrl+Z"},
	{"&Edit", CommandEditRedo, "&Redo\tCtrl+Y"},
	{"&Edit", MenuSeparator, ""},
	{"&Edit", CommandShowHistory, "Show &History...\tCtrl+H"},

	{"&View", CommandAnimateWorld, "&Animate World\tA"},
	{"&View", CommandWireframe, "&Wireframe\t\\"},
	{"&View", MenuSeparator, ""},
	{"&View", CommandShowObjectModels, "Show &Object Models\tO"},
	{"&View", CommandShowObjectDecals, "Show Object Decals"},
	{"&View", CommandShowStencilShadows, "Show Stencil Shadows"},
	{"&View", CommandShowWalkableMeshes, "Show Walkable Meshes"},
	{"&View", CommandShowLockedItems, "Show Locked Items\tX"},
	{"&View", CommandShowEffects, "Show &Effects\tE"},
	{"&View", CommandShowEffectHandles, "Show Effect Handles"},
	{"&View", MenuSeparator, ""},
	{"&View", CommandShowWater, "Show &Water\tW"},
	{"&View", CommandShowClouds, "Show &Clouds\tC"},
	{"&View", CommandShowSky, "Show Sky"},
	{"&View", CommandShowGrass, "Show Grass\tG"},
	{"&View", MenuSeparator, ""},
	{"&View", CommandShowMarkers, "Show &Markers\tM"},
	{"&View", CommandShowMarkerRadii, "Show Marker Radii"},
	{"&View", CommandShowSoundPoints, "Show Sound Points\tS"},
	{"&View", CommandShowSoundRanges, "Show Sound Ranges"},
	{"&View", CommandShowLightRanges, "Show &Light Ranges\tL"},
	{"&View", CommandShowCameraBoundaries, "Show Camera Boundaries"},
	{"&View", CommandShowCameraPlanes, "Show Camera Planes"},
	{"&View", MenuSeparator, ""},
	{"&View", CommandForce4To3, "&Force 4:3 Aspect Ratio"},
	{"&View", CommandLetterboxMode, "&Letterbox Mode"},
	{"&View", MenuSeparator, ""},
	{"&View", CommandGotoMapCenter, "Goto &Map Center\tHOME"},
	{"&View", CommandGameCamera, "&Game Camera\tAlt+G"},

	{"&Map", CommandLevelSettings, "Level Settings..."},
	{"&Map", CommandPlayerSettings, "Player Settings..."},
	{"&Map", CommandEnvironmentSettings, "Environment Settings..."},
	{"&Map", CommandCameraBoundaries, "Camera Boundaries..."},
	{"&Map", MenuSeparator, ""},
	{"&Map", CommandCalculateShadows, "Calculate shadows..."},
	{"&Map", CommandClearShadows, "Clear shadows"},
	{"&Map", CommandSwitchTilesetsWizard, "Switch Tilesets..."},
	{"&Map", MenuSeparator, ""},
	{"&Map", CommandBatchMapChecker, "&Batch Map Checker"},

	{"&Window", CommandShowToolbar, "Show Toolbar...\tCtrl+T"},
	{"&Window", CommandShowProperties, "Show Properties..."},
	{"&Window", CommandShowBrushes, "Show Brushes...\tCtrl+B"},
	{"&Window", CommandShowMiniMap, "Show MiniMap View...\tCtrl+M"},
	{"&Window", CommandShowObjectEffectView, "Show Object and Effect View..."},
	{"&Window", MenuSeparator, ""},
	{"&Window", CommandProgramOptions, "&Program Options..."},

	{"&Help", CommandHelp, "TovaraEditor &Help..."},
	{"&Help", CommandAppAbout, "&About Vellumark..."},
};
// Counts every row, the separators and the recent-files marker included, so it is not the number
// of commands. It is taken here because the header declares the table without a bound.
const uint32_t MainMenuEntryCount = sizeof(MainMenu) / sizeof(MainMenu[0]);

// The bound comes from the header: a third row needs a larger ToolBarSwitchCount, and a missing
// row would be filled with command 0 and a null tip. The selection toggle has no menu entry. Its
// SPACE is not in Accelerators either: the view handles that key itself and sends no hint, as the
// button does.
const ToolBarSwitch ToolBarSwitches[ToolBarSwitchCount] = {
	{CommandAnimateWorld, "Animate On/Off (A)"},
	{CommandSelectionToggle, "Selection On/Off (SPACE)"},
};
