// The frame's modal dialogs of the Map and Window menus that edit the document: Level
// Settings (32843), Player Settings (32802) and Program Options (391), and those the tools
// register (ToolPanels.h).
#pragma once

#include <cstdint>

class CMainFrame;
class CWedDoc;

bool HasMapDialog(int32_t command);
// Runs the command's dialog modally over the document; false for another command.
bool RunMapDialog(CMainFrame& frame, CWedDoc& document, int32_t command);
