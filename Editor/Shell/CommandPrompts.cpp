/*
 * Finds the sentence that explains a command to the user. FindCommandPrompt asks the tool modes
 * first, then folds the recent-file commands into one, and last searches the constant array row by
 * row. The texts in the array are string literals, so a pointer to one stays valid for the whole
 * run and the caller must not free it.
 */
#include "CommandPrompts.h"

#include "RecentFileList.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"

// The tool modes are not here: their prompts are their tips (ToolModes). The recent files share
// the first one's prompt.
const CommandPromptRow CommandPrompts[] = {
	{CommandFileNew, "Makes a new level."},
	{CommandFileOpen, "Opens an existing level."},
	{CommandFileSave, "Saves the level."},
	{CommandFileSaveAs, "Saves the level under a new name."},
	{CommandRecentFile1, "Opens this level."},
	{CommandAppExit, "Quits the editor; asks to save changes first."},

	{CommandEditUndo, "Undoes the last change."},
	{CommandEditRedo, "Does the last undone change again."},
	{CommandShowHistory, "Shows or hides the History window, the list of changes."},

	{CommandAnimateWorld, "Starts or stops the world's animation."},
	{CommandWireframe, "Draws the world as solid surfaces or as lines."},
	{CommandShowObjectModels, "Shows or hides the placed objects' models."},
	{CommandShowObjectDecals, "Shows or hides the placed objects' decals."},
	{CommandShowStencilShadows, "Shows or hides the models' shadows."},
	{CommandShowWalkableMeshes, "Shows or hides the meshes units walk on."},
	{CommandShowLockedItems, "Shows or hides the locked items."},
	{CommandShowEffects, "Shows or hides the placed effects."},
	{CommandShowEffectHandles, "Shows or hides the effects' handles."},
	{CommandShowWater, "Shows or hides the lakes' water."},
	{CommandShowClouds, "Shows or hides the clouds' shadows."},
	{CommandShowSky, "Shows or hides the sky."},
	{CommandShowGrass, "Shows or hides the grass."},
	{CommandShowMarkers, "Shows or hides the markers."},
	{CommandShowMarkerRadii, "Shows or hides the markers' radii."},
	{CommandShowSoundPoints, "Shows or hides the sounds' points."},
	{CommandShowSoundRanges, "Shows or hides the sounds' ranges."},
	{CommandShowLightRanges, "Shows or hides the lights' ranges."},
	{CommandShowCameraBoundaries, "Shows or hides the camera boundaries."},
	{CommandShowCameraPlanes, "Shows or hides the camera planes."},
	{CommandForce4To3, "Draws the view at the game's 4:3 aspect ratio, or at the window's."},
	{CommandLetterboxMode, "Shows or hides the letterbox bars above and below the view."},
	{CommandGotoMapCenter, "Moves the camera over the middle of the map."},
	{CommandGameCamera, "Turns the camera to the game's angle and distance."},

	{CommandLevelSettings, "Edits the level's name, description, size and game types."},
	{CommandPlayerSettings, "Edits the players' clans, colours, control and alliances."},
	{CommandEnvironmentSettings, "Edits the sky, fog, wind and grass."},
	{CommandCameraBoundaries, "Edits the camera boundaries."},
	{CommandCalculateShadows, "Calculates the shadows cast on the terrain."},
	{CommandClearShadows, "Clears the shadows cast on the terrain."},
	{CommandSwitchTilesetsWizard, "Gives the terrain the textures of another tileset."},
	{CommandBatchMapChecker, "Checks many levels at once."},

	{CommandShowToolbar, "Shows or hides the tool bar."},
	{CommandShowProperties, "Shows or hides the Properties bar."},
	{CommandShowBrushes, "Shows or hides the Brushes window."},
	{CommandShowMiniMap, "Shows or hides the MiniMap View."},
	{CommandShowObjectEffectView, "Shows or hides the Object and Effect View."},
	{CommandProgramOptions, "Edits the editor's options."},

	{CommandHelp, "Opens the editor's help."},
	{CommandAppAbout, "Shows the program's name and version."},

	{CommandSelectionToggle, "Switches the tool between placing and selecting."},
};
// Counted here because the header declares the array without a size, and sizeof needs the complete
// array. A row added above is counted by itself.
const uint32_t CommandPromptCount = sizeof(CommandPrompts) / sizeof(CommandPrompts[0]);

// The order of the three steps matters: a tool mode's tip wins over a row of the table with the
// same command.
const char* FindCommandPrompt(int32_t command)
{
	if (const ToolModeRow* mode = FindToolMode(command))
		return mode->tip;
	// The recent-file commands are taken as one consecutive run of Capacity numbers. The third,
	// CommandRecentFile1 + 2, is looked up as CommandRecentFile1; the number just past the run is
	// left as it is.
	if (command >= CommandRecentFile1 && command < CommandRecentFile1 + int32_t(RecentFileList::Capacity))
		command = CommandRecentFile1;
	// The first matching row wins, so a second row for the same command would never be shown. The
	// rows may stand in any order.
	for (const CommandPromptRow& row : CommandPrompts)
		if (row.command == command)
			return row.prompt;
	// An empty text rather than null, so that a caller can use the result as a string without a
	// test.
	return "";
}
