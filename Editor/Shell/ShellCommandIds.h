// The command numbers of the editor's menus, tool bar and accelerators. Numbers are the
// system's own: the status-bar prompts, the tool panels and the update hints name commands by
// them.
#pragma once

#include <cstdint>

enum ShellCommand : int32_t
{
	// File and application.
	CommandFileNew = 57600,
	CommandFileOpen = 57601,
	CommandFileSave = 57603,
	CommandFileSaveAs = 57604,
	CommandRecentFile1 = 57616, // ... the eighth recent file is 57623
	CommandAppAbout = 57664,
	CommandAppExit = 57665,

	// Edit.
	CommandEditCopy = 57634,
	CommandEditCut = 57635,
	CommandEditPaste = 57637,
	CommandEditUndo = 57643,
	CommandEditRedo = 57644,
	CommandShowHistory = 32840,

	// Tool modes, in the order of F1 to F8 and of the tool bar.
	CommandModeTerrain = 1052,
	CommandModeLakes = 1048,
	CommandModePassability = 1060,
	CommandModeObjects = 1042,
	CommandModeLighting = 32831,
	CommandModeSounds = 32830,
	CommandModeMarkers = 1058,
	CommandModeCameraPlanes = 32832,

	// View switches.
	CommandAnimateWorld = 32810,
	CommandWireframe = 32773,
	CommandShowNormals = 32800,
	CommandShowGrid = 32804,
	CommandShowWater = 32818,
	CommandShowClouds = 32821,
	CommandShowMarkers = 32822,
	CommandShowEffects = 32825,
	CommandShowSoundPoints = 32836,
	CommandShowSoundRanges = 32837,
	CommandShowObjectModels = 32845,
	CommandShowCameraPaths = 32860,
	CommandShowLightRanges = 32874,
	CommandShowLockedItems = 32883,
	CommandShowMarkerRadii = 32891,
	CommandShowSky = 32893,
	CommandShowCameraBoundaries = 340,
	CommandShowObjectEffectView = 344,
	CommandShowEffectHandles = 345,
	CommandShowGrass = 372,
	CommandShowWalkableMeshes = 373,
	CommandShowCameraPlanes = 374,
	CommandForce4To3 = 378,
	CommandShowObjectDecals = 385,
	CommandLetterboxMode = 387,
	CommandShowStencilShadows = 388,
	CommandShowMiniMap = 389,
	CommandShowBrushes = 395,
	CommandShowToolbar = 32871,
	CommandShowProperties = 32872,
	CommandSelectionToggle = 32900,

	// Dialogs and map actions.
	CommandProgramOptions = 391,
	CommandPlayerSettings = 32802,
	CommandLevelSettings = 32843,
	CommandEnvironmentSettings = 393,
	CommandCameraBoundaries = 338,
	CommandCalculateShadows = 361,
	CommandClearShadows = 363,
	CommandSwitchTilesetsWizard = 366,
	CommandSwitchTilesets = 32863,
	CommandGotoMapCenter = 32829,
	CommandGameCamera = 333,
	CommandHelp = 32846,

	// Shown and never enabled.
	CommandBatchMapChecker = 32835,
	CommandShowStats = 32828,
	CommandShowTerrainQuadTree = 32827,

	// Bound by the accelerator tables with no handler in the frame.
	CommandPreviousPanel = 32813,
	CommandNextPanel = 32814,
	CommandToolbarKey = 32838 // Ctrl+T: the menu shows it beside "Show Toolbar", which is 32871
};

// The frame's update-hint family.
constexpr uint32_t FrameHintFamily = 9;
