// The tool panels of the frame's left column, one per tool mode, each a form view (CFormView). A
// tool registers the maker of its panel; a mode whose panel is not registered shows a form with
// the mode's name. A panel that implements HintReceiver gets the update hints while it is shown.
#pragma once

#include <cstdint>

class CFormView;
class CWedDoc;
class UpdateHints;
class wxWindow;

using ToolPanelMaker = CFormView* (*)(wxWindow* parent, CWedDoc& document, UpdateHints& hints);

void RegisterToolPanel(int32_t command, ToolPanelMaker maker);
// The panel of a tool-mode command, its column a child of parent; null for another command.
CFormView* MakeToolPanel(wxWindow* parent, int32_t command, CWedDoc& document, UpdateHints& hints);

// The modal dialogs a tool brings to the frame's menus (the terrain tool's tileset switching).
using ToolDialogRunner = void (*)(wxWindow* parent, CWedDoc& document, UpdateHints& hints);
void RegisterToolDialog(int32_t command, ToolDialogRunner runner);
// False for a command no tool registered.
bool HasToolDialog(int32_t command);
bool RunToolDialog(wxWindow* parent, int32_t command, CWedDoc& document, UpdateHints& hints);
