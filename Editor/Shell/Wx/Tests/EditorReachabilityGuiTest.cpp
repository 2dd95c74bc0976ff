// Everything a designer can reach, tried from where a designer reaches it, on a saved copy of
// the sample level: every dialog and tool window opens from its entry with its caption and,
// closed unchanged, leaves the document as it was (not modified, the same history), and a tool
// window closed before it reaches the screen stays hidden and shows again from its entry; every
// accelerator and panel key runs its command with the focus in the 3D view, and with the focus
// in a panel's edit box only the Alt accelerators do; one edit with each tool marks the
// document modified, and closing the editor then asks to save and Cancel keeps it open.
#include "CBrushDialog.h"
#include "CBrushShapePicker.h"
#include "CToolAction.h"
#include "CameraActions.h"
#include "CCameraView.h"
#include "CEditLakeView.h"
#include "CHistoryDialog.h"
#include "CLake.h"
#include "CLakePropsSheet.h"
#include "CLightList.h"
#include "CLightView.h"
#include "CMainFrame.h"
#include "CMarkerTypeList.h"
#include "CMarkerView.h"
#include "CMiniMapWindow.h"
#include "CRasterView.h"
#include "CObjectViewPlace.h"
#include "CPathDataView.h"
#include "CPlaceableCatalog.h"
#include "CPlayerPropertiesDialog.h"
#include "CPreviewWindow.h"
#include "CSoundList.h"
#include "CSoundView.h"
#include "CTerrainPanel.h"
#include "CTextureSwatch.h"
#include "CUndoHistory.h"
#include "CWedDoc.h"
#include "EditorGuiRig.h"
#include "EditorTools.h"
#include "L_Terrain.h"
#include "L_TerrainVertex.h"
#include "PropertyWriteBack.h"
#include "ShellCommandIds.h"
#include "ShellCommands.h"
#include "TerrainSubTools.h"
#include "ViewCamera.h"
#include "WxCommandIds.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What a look at the document can tell of a change: the modified flag and the history.
struct DocumentMark
{
	bool modified = false;
	uint32_t entries = 0;
	const void* current = nullptr;
	uint64_t size = 0;

	bool operator==(const DocumentMark&) const = default;
};

void PrintTo(const DocumentMark& mark, std::ostream* out)
{
	*out << "{modified " << mark.modified << ", entries " << mark.entries << ", size " << mark.size << "}";
}

// An item of the menu bar: its menu's title and its own label, as the designer reads them.
struct MenuItem
{
	const char* menu;
	const char* item;
};

class EditorReachabilityGuiTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!m_rig.HasDisplay())
			GTEST_SKIP() << "no X server";
		RegisterEditorTools();
		ASSERT_TRUE(m_rig.Start(m_rig.CopyLevel("Sample.wor", "Reach.wor")));
		ASSERT_TRUE(m_rig.Document().IsWorldLoaded());
		// Saved first, so that anything a dialog changes shows as a modified document.
		m_rig.RunCommand(CommandFileSave);
		ASSERT_FALSE(m_rig.Document().IsModified());
	}

	DocumentMark Mark()
	{
		CWedDoc& document = m_rig.Document();
		const CUndoHistory& history = document.GetHistory();
		return {document.IsModified(), history.GetEntries().GetCount(), history.GetCurrentNode(), history.GetTotalSize()};
	}

	// The entry chosen from the menu bar as a designer chooses it; false when it is missing,
	// disabled or did nothing.
	bool Choose(const MenuItem& entry, const std::function<bool()>& arrived)
	{
		return m_rig.ChooseFromMenuBar(entry.menu, entry.item, arrived);
	}

	// The next modal dialog shown for real: its caption is noted and its close box ends it.
	void CloseNextDialogUnchanged(std::string& caption)
	{
		m_rig.DriveNextDialog(
			[&caption](wxDialog& dialog)
			{
				caption = dialog.GetTitle().utf8_str().data();
				CloseUnchanged(dialog);
			});
	}

public:
	static void CloseUnchanged(wxDialog& dialog)
	{
		dialog.Close();
		// A dialog whose Cancel is hidden ends on its close box as on OK.
		if (dialog.IsModal())
			dialog.EndModal(wxID_CANCEL);
	}

protected:
	EditorGuiRig m_rig;
};

// A key and what it changes, read before and after it is typed.
struct KeyEntry
{
	const char* what;
	int keyCode;
	int modifiers;
	int32_t mode; // the tool mode it is typed in
	std::string (*state)(EditorGuiRig&);
	void (*prepare)(EditorGuiRig&); // null: nothing; else makes room for the command to show
};

std::string Number(int64_t value)
{
	return std::to_string(value);
}

std::string CameraOf(EditorGuiRig& rig)
{
	L_Vector eye, target, up;
	rig.Frame().GetView()->GetCore().GetCamera().Get().Get(eye, target, up);
	char text[160];
	std::snprintf(text, sizeof(text), "%.3f %.3f %.3f / %.3f %.3f %.3f", eye.x, eye.y, eye.z, target.x, target.y, target.z);
	return text;
}

void MoveCameraAway(EditorGuiRig& rig)
{
	rig.Frame().GetView()->GetCore().GetCamera().Get().Move(L_Vector(17.0f, -23.0f, 4.0f));
}

std::string ModeAnd(EditorGuiRig& rig, int32_t value)
{
	return Number(rig.Document().GetToolMode()) + "/" + Number(value);
}

std::string CameraPathsOf(EditorGuiRig& rig)
{
	return Number(rig.Document().GetCameraPaths().GetPathCount());
}

// One history entry to take back: a new camera path, as the camera panel's button records it.
void RecordNewCameraPath(EditorGuiRig& rig)
{
	RecordAction(rig.Document(), std::make_unique<CNewCameraPathAction>(&rig.Document(), &rig.Frame().GetHints()), false);
}

// Alt+X works the lock of the objects' selection: the first placed item of the map is chosen.
CWorldItem* FirstItem(EditorGuiRig& rig)
{
	CPlaceableCatalog& catalog = rig.Document().GetCatalog();
	for (int32_t kind = 0; kind < CPlaceableCatalog::KindCount; ++kind)
		if (const L_PointerList* items = catalog.GetItemList(kind); items != nullptr && items->GetHead() != nullptr)
			return static_cast<CWorldItem*>(items->GetHead()->value);
	return nullptr;
}

void SelectFirstItem(EditorGuiRig& rig)
{
	CPlaceableCatalog& catalog = rig.Document().GetCatalog();
	catalog.ClearSelection();
	if (CWorldItem* item = FirstItem(rig))
		catalog.SelectItem(item);
}

std::string FirstItemLocked(EditorGuiRig& rig)
{
	const CWorldItem* item = FirstItem(rig);
	return item == nullptr ? "no item" : Number(item->IsLocked());
}

#define SWITCH(member) [](EditorGuiRig& rig) { return Number(rig.Document().GetSettings().member); }
#define SHOWN(getter) [](EditorGuiRig& rig) { return Number(rig.Frame().getter()->IsShown()); }

// The frame's accelerators and the view's panel keys. The keys bound to commands without a
// handler (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+T, Ctrl+PageUp, Ctrl+PageDown) have nothing to show.
// Ctrl+Z and Ctrl+Y take back and give again a new camera path, which leaves the tool mode as
// it is.
const KeyEntry KeyEntries[] = {
	{"\\ Wireframe", '\\', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.State(CommandWireframe).checked); },
		nullptr},
	{"A Animate World", 'A', 0, CommandModeObjects, SWITCH(animateWorld), nullptr},
	{"Ctrl+B Brushes", 'B', wxMOD_CONTROL, CommandModeObjects, SHOWN(GetBrushDialog), nullptr},
	{"C Show Clouds", 'C', 0, CommandModeObjects, SWITCH(showClouds), nullptr},
	{"E Show Effects", 'E', 0, CommandModeObjects, SWITCH(showEffects), nullptr},
	{"G Show Grass", 'G', 0, CommandModeObjects, SWITCH(showGrass), nullptr},
	{"Alt+G Game Camera", 'G', wxMOD_ALT, CommandModeObjects, &CameraOf, [](EditorGuiRig& rig)
		{ rig.Frame().GetView()->GetCore().GetCamera().Get().Zoom(-9.0f); }},
	{"Alt+X Lock selection", 'X', wxMOD_ALT, CommandModeObjects, &FirstItemLocked, &SelectFirstItem},
	{"Ctrl+H History", 'H', wxMOD_CONTROL, CommandModeObjects, SHOWN(GetHistoryDialog), nullptr},
	{"L Show Light Ranges", 'L', 0, CommandModeObjects, SWITCH(showLightRanges), nullptr},
	{"M Show Markers", 'M', 0, CommandModeObjects, SWITCH(showMarkers), nullptr},
	{"Ctrl+M MiniMap", 'M', wxMOD_CONTROL, CommandModeObjects, SHOWN(GetMiniMapWindow), nullptr},
	{"O Show Object Models", 'O', 0, CommandModeObjects, SWITCH(showObjectModels), nullptr},
	{"S Show Sound Points", 'S', 0, CommandModeObjects, SWITCH(showSoundPoints), nullptr},
	{"W Show Water", 'W', 0, CommandModeObjects, SWITCH(showWater), nullptr},
	{"X Show Locked Items", 'X', 0, CommandModeObjects, SWITCH(showLockedItems), nullptr},
	{"Ctrl+N New", 'N', wxMOD_CONTROL, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(int64_t(rig.DialogsSeen().size())); },
		nullptr},
	{"Ctrl+O Open", 'O', wxMOD_CONTROL, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(int64_t(rig.DialogsSeen().size())); },
		nullptr},
	{"Ctrl+S Save", 'S', wxMOD_CONTROL, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(std::filesystem::last_write_time(rig.Folder() + "/Reach.wor").time_since_epoch().count()); },
		nullptr},
	{"Ctrl+Z Undo", 'Z', wxMOD_CONTROL, CommandModeObjects, &CameraPathsOf, &RecordNewCameraPath},
	{"Ctrl+Y Redo", 'Y', wxMOD_CONTROL, CommandModeObjects, &CameraPathsOf, [](EditorGuiRig& rig)
		{
			RecordNewCameraPath(rig);
			rig.RunCommand(CommandEditUndo);
		}},
	{"Home Goto Map Center", WXK_HOME, 0, CommandModeObjects, &CameraOf, &MoveCameraAway},
	{"F1 terrain", WXK_F1, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F2 lakes", WXK_F2, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F3 passability", WXK_F3, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F4 objects", WXK_F4, 0, CommandModeTerrain, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F5 lighting", WXK_F5, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F6 sounds", WXK_F6, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F7 markers", WXK_F7, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"F8 camera planes", WXK_F8, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"Space selection", WXK_SPACE, 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetEditSubMode()); },
		nullptr},
	{"0 markers", '0', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return Number(rig.Document().GetToolMode()); },
		nullptr},
	{"Ctrl+A lake alpha", 'A', wxMOD_CONTROL, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetLakeSubTool()); },
		nullptr},
	{"Ctrl+W lake water", 'W', wxMOD_CONTROL, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetLakeSubTool()); },
		nullptr},
	{"I impassable", 'I', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetPassabilityPaintMode()); },
		nullptr},
	{"P passable", 'P', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetPassabilityPaintMode()); },
		nullptr},
	{"V paint colour", 'V', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetTerrainSubTool()); },
		nullptr},
	{", lower", ',', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetTerrainSubTool()); },
		nullptr},
	{". raise", '.', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetTerrainSubTool()); },
		nullptr},
	{"/ smooth", '/', 0, CommandModeObjects, [](EditorGuiRig& rig)
		{ return ModeAnd(rig, rig.Document().GetTerrainSubTool()); },
		nullptr},
};

#undef SWITCH
#undef SHOWN

struct ModalEntry
{
	MenuItem entry;
	const char* caption;
};

// The menu entries that run a modal dialog.
const ModalEntry ModalEntries[] = {
	{{"Help", "About Vellumark..."}, "About the Tovara World Editor"},
	{{"File", "New"}, "New Level"},
	{{"Window", "Program Options..."}, "Program Options"},
	{{"Map", "Player Settings..."}, "Player Properties"},
	{{"Map", "Level Settings..."}, "Level Settings"},
	{{"Map", "Environment Settings..."}, "Environment Settings"},
	{{"Map", "Camera Boundaries..."}, "Camera and Passability Boundaries"},
	{{"Map", "Calculate shadows..."}, "Terrain shadow calculation"},
	{{"Map", "Switch Tilesets..."}, "Switch Tileset Wizard"},
};

// A dialog reached from a panel or from another dialog: prepare chooses what the entry needs
// (a tool mode, a selected item) and may change the document; open then reaches the dialog and
// has it closed unchanged.
struct ReachedDialogEntry
{
	const char* what;
	const char* caption;
	bool (*prepare)(EditorGuiRig&);
	void (*open)(EditorGuiRig&);
};

void CloseNextUnchanged(EditorGuiRig& rig)
{
	rig.DriveNextDialog(&EditorReachabilityGuiTest::CloseUnchanged);
}

// The next dialog, shown, has its button pressed; the dialog that brings up is closed
// unchanged, and then the first one.
void PressInNextDialog(EditorGuiRig& rig, int button)
{
	rig.DriveNextDialog(
		[&rig, button](wxDialog& dialog)
		{
			CloseNextUnchanged(rig);
			rig.PressButton(dialog, button);
			EditorReachabilityGuiTest::CloseUnchanged(dialog);
		});
}

template <typename Panel>
Panel* PanelOf(EditorGuiRig& rig)
{
	return dynamic_cast<Panel*>(rig.Frame().GetPanel());
}

template <typename Control>
Control* ChildOf(wxWindow* window, int id)
{
	return window == nullptr ? nullptr : dynamic_cast<Control*>(window->FindWindow(id));
}

// A point of the 3D view by its offset from the middle.
wxPoint ViewPoint(EditorGuiRig& rig, int dx, int dy)
{
	const wxSize size = rig.Frame().GetView()->wxGLCanvas::GetClientSize();
	return wxPoint(size.x / 2 + dx, size.y / 2 + dy);
}

// Place or select, by Space over the view.
bool SubMode(EditorGuiRig& rig, int32_t mode)
{
	if (!rig.FocusView())
		return false;
	if (rig.Document().GetEditSubMode() != mode)
		rig.Type(' ');
	return rig.WaitUntil([&rig, mode]
		{ return rig.Document().GetEditSubMode() == mode; });
}

// The brush's width by "[" and "]" over the view.
bool BrushWidth(EditorGuiRig& rig, uint32_t width)
{
	if (!rig.FocusView())
		return false;
	const CEditBrush& brush = rig.Document().GetBrush();
	for (int press = 0; press < 32 && brush.width != width; ++press)
		rig.Type(brush.width > width ? '[' : ']');
	rig.SettleView();
	return brush.width == width;
}

// An entry of the objects panel's "Available objects" clicked, then the place sub-mode.
bool ChooseObjectType(EditorGuiRig& rig, const char* name, int32_t kind)
{
	wxTreeCtrl* available = ChildOf<wxTreeCtrl>(rig.Frame().GetPanel(), CObjectViewPlace::AvailableTreeId);
	CPlaceableCatalog& catalog = rig.Document().GetCatalog();
	return available != nullptr && rig.ClickTreeItem(*available, name, [&catalog, kind]
									   { return catalog.currentKind == kind; }) &&
		SubMode(rig, CWedDoc::SubModePlace);
}

// A walkway, the sample's joinable type, placed and then picked by its row in "Used objects"
// (flat on the ground, it is hard to hit in the view): "Join Object" is enabled.
bool PlaceAndPickAWalkway(EditorGuiRig& rig)
{
	rig.RunCommand(CommandModeObjects);
	CPlaceableCatalog& catalog = rig.Document().GetCatalog();
	const uint32_t objects = catalog.GetItemList(PlaceableObject)->GetCount();
	if (!ChooseObjectType(rig, "Walkway", PlaceableObject))
		return false;
	// A walkway fits where nothing stands and the ground is even enough: the first of a few
	// spots that takes it.
	for (const wxPoint& at : {wxPoint(0, 0), wxPoint(-150, 0), wxPoint(0, -150), wxPoint(-60, 90)})
		if (!rig.ClickOverView(ViewPoint(rig, at.x, at.y)) || catalog.GetItemList(PlaceableObject)->GetCount() > objects)
			break;
	if (catalog.GetItemList(PlaceableObject)->GetCount() != objects + 1)
		return false;
	CWorldItem* walkway = catalog.GetLastCreatedItem();
	wxTreeCtrl* used = ChildOf<wxTreeCtrl>(rig.Frame().GetPanel(), CObjectViewPlace::UsedTreeId);
	wxWindow* join = rig.Frame().GetPanel()->FindWindow(CObjectViewPlace::JoinId);
	if (walkway == nullptr || used == nullptr || join == nullptr || !SubMode(rig, CWedDoc::SubModeSelect))
		return false;
	L_String name;
	walkway->GetName(name);
	return rig.ClickTreeItem(*used, wxString::FromUTF8(name.GetNarrow()), [walkway]
			   { return walkway->IsSelected(); }) &&
		rig.WaitUntil([join]
			{ return join->IsEnabled(); },
			std::chrono::seconds(10));
}

// The lake panel in lakes mode with the sample's first pond chosen in its list.
bool ChooseFirstLake(EditorGuiRig& rig)
{
	rig.RunCommand(CommandModeLakes);
	CEditLakeView* panel = PanelOf<CEditLakeView>(rig);
	wxListBox* lakes = ChildOf<wxListBox>(panel, CEditLakeView::LakeListId);
	if (lakes == nullptr || lakes->GetCount() == 0)
		return false;
	return rig.ClickListRow(*lakes, 0, [panel]
		{ return panel->GetModel().GetSelection() == 0; });
}

// The camera panel with a new path of two nodes, the path or its first node chosen in the tree.
bool ChooseNewCameraPath(EditorGuiRig& rig, bool node)
{
	rig.RunCommand(CommandModeCameraPlanes);
	CCameraView* panel = PanelOf<CCameraView>(rig);
	wxTreeCtrl* tree = ChildOf<wxTreeCtrl>(panel, CCameraView::PathTreeId);
	if (tree == nullptr || !rig.PressButton(*panel, CCameraView::NewPathId))
		return false;
	// The tree is filled afresh after each command: the new path is the root's last child.
	const auto newPath = [tree]
	{ return tree->GetLastChild(tree->GetRootItem()); };
	for (int added = 0; added < 2; ++added)
	{
		if (!newPath().IsOk())
			return false;
		tree->SelectItem(newPath());
		rig.ChooseMenuItem(*panel, WxIdOfCommand(CameraPanelModel::CommandInsertNodeAtEnd));
	}
	const wxTreeItemId path = newPath();
	wxTreeItemIdValue cookie;
	const wxTreeItemId chosen = node ? tree->GetFirstChild(path, cookie) : path;
	if (!chosen.IsOk())
		return false;
	tree->SelectItem(chosen);
	rig.Pump();
	return true;
}

const ReachedDialogEntry ReachedDialogEntries[] = {
	{"Brush Options from the Brushes window's menu", "Brush Options", [](EditorGuiRig& rig)
		{
			// The menu edits the brush chosen in the grid: the 2 x 2 one.
			CBrushDialog* brushes = rig.Frame().GetBrushDialog();
			if (brushes == nullptr)
				return false;
			if (!brushes->IsShown())
				rig.RunCommand(CommandShowBrushes);
			brushes->Raise();
			rig.Pump();
			const int cell = brushes->GetModel().GetPicker().GetCellSize();
			return rig.ClickAt(brushes->GetPicker(), wxPoint(cell / 2, cell / 2), [brushes]
				{ return brushes->GetModel().GetPicker().GetSelectedId() == 1; }); },
		[](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetBrushDialog()->GetPicker(), WxIdOfCommand(CBrushShapePicker::CommandOptions));
		}},
	{"Player Alliances from Player Properties", "Player Alliances", [](EditorGuiRig&)
		{ return true; },
		[](EditorGuiRig& rig)
		{
			PressInNextDialog(rig, CPlayerPropertiesDialog::IdAlliances);
			rig.RunCommand(CommandPlayerSettings);
		}},
	{"Lake Properties from the lake panel's menu", "Lake Properties", &ChooseFirstLake, [](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), CEditLakeView::PropertiesId);
		}},
	{"Set Lake Water Level from the lake panel's menu", "Set Lake Water Level", &ChooseFirstLake, [](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), CEditLakeView::WaterLevelId);
		}},
	{"Light properties from the light list's menu", "Light properties", [](EditorGuiRig& rig)
		{
			rig.RunCommand(CommandModeLighting);
			wxListBox* used = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("UsedLights", rig.Frame().GetPanel()));
			if (used == nullptr || used->GetCount() < 2)
				return false;
			return rig.ClickListRow(*used, 1, [used]
				{ return used->IsSelected(1); }); },
		[](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), CLightView::KeyframePropertiesId);
		}},
	{"Roadblock Region Props from a right click in the roadblock tree", "Roadblock Region Props", [](EditorGuiRig& rig)
		{
			rig.RunCommand(CommandModePassability);
			return ChildOf<wxTreeCtrl>(rig.Frame().GetPanel(), CPathDataView::RoadblockTreeId) != nullptr; },
		[](EditorGuiRig& rig)
		{
			wxTreeCtrl* tree = ChildOf<wxTreeCtrl>(rig.Frame().GetPanel(), CPathDataView::RoadblockTreeId);
			CloseNextUnchanged(rig);
			// The first item that names a roadblock group or a region answers the click.
			const size_t seen = rig.DialogsSeen().size();
			std::vector<wxTreeItemId> items{tree->GetRootItem()};
			for (size_t i = 0; i < items.size() && rig.DialogsSeen().size() == seen; ++i)
			{
				wxTreeEvent click(wxEVT_TREE_ITEM_RIGHT_CLICK, tree, items[i]);
				tree->GetEventHandler()->ProcessEvent(click);
				wxTreeItemIdValue cookie;
				for (wxTreeItemId child = tree->GetFirstChild(items[i], cookie); child.IsOk(); child = tree->GetNextChild(items[i], cookie))
					items.push_back(child);
			}
		}},
	{"Join Object from the objects panel with a walkway picked", "Join Object", &PlaceAndPickAWalkway, [](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.PressButton(*rig.Frame().GetPanel(), CObjectViewPlace::JoinId);
		}},
	{"Open Resource from the lake panel's sky texture button", "Open a Texture", &ChooseFirstLake, [](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.PressButton(*rig.Frame().GetPanel(), CEditLakeView::SkyTextureButtonId);
		}},
	{"Open Resource from Lake Properties' surface texture animation", "Open a TextureAnimation", &ChooseFirstLake, [](EditorGuiRig& rig)
		{
			PressInNextDialog(rig, CLakePropsGeneral::TextureAnimationButtonId);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), CEditLakeView::PropertiesId);
		}},
	{"Camera Path Properties from the path tree", "Camera Path Properties", [](EditorGuiRig& rig)
		{ return ChooseNewCameraPath(rig, false); },
		[](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), WxIdOfCommand(CameraPanelModel::CommandPathProperties));
		}},
	{"Control Point Properties from the path tree", "Control Point Properties", [](EditorGuiRig& rig)
		{ return ChooseNewCameraPath(rig, true); },
		[](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.ChooseMenuItem(*rig.Frame().GetPanel(), WxIdOfCommand(CameraPanelModel::CommandNodeProperties));
		}},
	// The frame's menu offers no debugging switches; the tileset switch of that menu stays a
	// command of the terrain tool.
	{"Switch Tilesets by its command", "Switch Tilesets...", [](EditorGuiRig&)
		{ return true; },
		[](EditorGuiRig& rig)
		{
			CloseNextUnchanged(rig);
			rig.RunCommand(CommandSwitchTilesets);
		}},
};

struct WindowEntry
{
	MenuItem entry;
	int32_t command;
	const char* caption; // null: the name of the item the objects panel shows
	wxDialog* (*window)(CMainFrame&);
};

// The menu entries that show a tool window.
const WindowEntry WindowEntries[] = {
	{{"Edit", "Show History..."}, CommandShowHistory, "History", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetHistoryDialog(); }},
	{{"Window", "Show Brushes..."}, CommandShowBrushes, "Brushes", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetBrushDialog(); }},
	{{"Window", "Show MiniMap View..."}, CommandShowMiniMap, "MiniMap View", [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetMiniMapWindow(); }},
	{{"Window", "Show Object and Effect View..."}, CommandShowObjectEffectView, nullptr, [](CMainFrame& frame) -> wxDialog*
		{ return frame.GetPreviewWindow(); }},
};

// The entry's window, hidden first through its entry when the settings left it shown, so that
// the entry shows it next; null when there is none or it stays shown.
wxDialog* HiddenWindowOf(const WindowEntry& entry, EditorGuiRig& rig)
{
	wxDialog* window = entry.window(rig.Frame());
	if (window != nullptr && window->IsShown())
		rig.RunCommand(entry.command);
	return window != nullptr && !window->IsShown() ? window : nullptr;
}

// One edit with a tool: its key typed over the view, prepare chooses what the edit needs (a
// sub-tool, a type, the brush) and edit makes it through the view; state reads what it changes.
struct ToolEditEntry
{
	const char* what;
	int key;
	int32_t mode;
	bool (*prepare)(EditorGuiRig&); // null: nothing
	bool (*edit)(EditorGuiRig&);
	std::string (*state)(EditorGuiRig&);
};

L_Terrain& TerrainOf(EditorGuiRig& rig)
{
	return *rig.Document().GetWorld().GetTerrain();
}

std::string HeightsOf(EditorGuiRig& rig)
{
	double sum = 0.0;
	const L_Terrain& terrain = TerrainOf(rig);
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		sum += terrain.GetVertex(n)->height;
	return std::to_string(sum);
}

// The tile corners painted with Grass.
std::string GrassCornersOf(EditorGuiRig& rig)
{
	L_Terrain& terrain = TerrainOf(rig);
	const uint32_t tile = terrain.GetTextureLayerWidth(0);
	int64_t grass = 0;
	for (uint32_t y = 0; y < terrain.GetHeightInVertices(); y += tile)
		for (uint32_t x = 0; x < terrain.GetWidth(); x += tile)
			grass += terrain.GetTileTable().GetTileType(x, y) == 'G';
	return Number(grass);
}

std::string LakeMembersOf(EditorGuiRig& rig)
{
	const L_Terrain& terrain = TerrainOf(rig);
	int64_t members = 0;
	for (uint32_t n = 0; n < terrain.GetVertexCount(); ++n)
		members += LakeWord::Id(terrain.GetVertex(n)->water) != 0;
	return Number(members);
}

std::string ImpassableCellsOf(EditorGuiRig& rig)
{
	const L_BitArray* allow = rig.Document().GetWorld().GetLayerAllowMask(0);
	return allow == nullptr ? "no layer" : Number(int64_t(allow->GetBitCount()) - allow->GetSetCount());
}

std::string PlacedItemsOf(EditorGuiRig& rig)
{
	CPlaceableCatalog& catalog = rig.Document().GetCatalog();
	int64_t items = 0;
	for (int32_t kind = 0; kind < CPlaceableCatalog::KindCount; ++kind)
		items += catalog.GetItemList(kind)->GetCount();
	return Number(items);
}

const ToolEditEntry ToolEditEntries[] = {
	{"terrain: a raise stroke", WXK_F1, ModeTerrain, [](EditorGuiRig& rig)
		{
			rig.Type('.');
			return rig.WaitUntil([&rig]
				{ return rig.Document().GetTerrainSubTool() == SubToolRaiseHeight; }); },
		[](EditorGuiRig& rig)
		{ return rig.DragOverView(ViewPoint(rig, -60, -10), ViewPoint(rig, -60, 10)); },
		&HeightsOf},
	{"terrain: Grass painted from its swatch", WXK_F1, ModeTerrain, [](EditorGuiRig& rig)
		{
			CTerrainPanel* panel = PanelOf<CTerrainPanel>(rig);
			if (panel == nullptr || !rig.WaitUntil([panel]
					{ return panel->GetTextureSwatch(1)->IsShown(); }))
				return false;
			rig.Focus(panel->GetTextureSwatch(1));
			return rig.WaitUntil([&rig]
					   { return rig.Document().GetTerrainSubTool() == SubToolPaintTextures && rig.Document().GetPaintTexture() == 'G'; }) &&
				BrushWidth(rig, 5); },
		[](EditorGuiRig& rig)
		{ return rig.DragOverView(ViewPoint(rig, -90, -90), ViewPoint(rig, 90, 90)); },
		&GrassCornersOf},
	{"lakes: water painted into a hollow", WXK_F2, ModeLakes, [](EditorGuiRig& rig)
		{
			rig.Type('W', wxMOD_CONTROL);
			return rig.WaitUntil([&rig]
					   { return rig.Document().GetLakeSubTool() == 0; }) &&
				BrushWidth(rig, 6); },
		[](EditorGuiRig& rig)
		{ return rig.DragOverView(ViewPoint(rig, 0, 0), ViewPoint(rig, 10, 0), 1); },
		&LakeMembersOf},
	{"passability: impassable cells painted", WXK_F3, ModePassability, [](EditorGuiRig& rig)
		{
			rig.Type('I');
			return rig.WaitUntil([&rig]
					   { return rig.Document().GetPassabilityPaintMode() == CWedDoc::PaintImpassability; }) &&
				BrushWidth(rig, 3); },
		[](EditorGuiRig& rig)
		{ return rig.DragOverView(ViewPoint(rig, -200, 150), ViewPoint(rig, -100, 150)); },
		&ImpassableCellsOf},
	{"objects: a barracks placed", WXK_F4, ModeObjects, [](EditorGuiRig& rig)
		{ return ChooseObjectType(rig, "Barracks", PlaceableBuilding); },
		[](EditorGuiRig& rig)
		{ return rig.ClickOverView(ViewPoint(rig, -60, 90)); },
		&PlacedItemsOf},
	{"lighting: a point light placed", WXK_F5, ModeLighting, [](EditorGuiRig& rig)
		{ return SubMode(rig, CWedDoc::SubModePlace); },
		[](EditorGuiRig& rig)
		{ return rig.ClickOverView(ViewPoint(rig, -40, 40)); },
		[](EditorGuiRig& rig)
		{ return Number(rig.Document().GetPointLights().GetLightCount()); }},
	{"sounds: the first sound placed", WXK_F6, ModeSounds, [](EditorGuiRig& rig)
		{
			wxListBox* available = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("AvailableSounds", rig.Frame().GetPanel()));
			if (available == nullptr)
				return false;
			rig.Focus(available);
			rig.Type(WXK_HOME);
			return rig.WaitUntil([&rig]
					   { return rig.Document().GetSounds().GetCurrentEvent() == 0; }) &&
				SubMode(rig, CWedDoc::SubModePlace); },
		[](EditorGuiRig& rig)
		{ return rig.ClickOverView(ViewPoint(rig, -80, -40)); },
		[](EditorGuiRig& rig)
		{ return Number(rig.Document().GetSounds().GetSoundCount()); }},
	{"markers: a script waypoint placed", WXK_F7, ModeMarkers, [](EditorGuiRig& rig)
		{
			CMarkerView* panel = PanelOf<CMarkerView>(rig);
			if (panel == nullptr)
				return false;
			wxChoice& types = panel->GetTypeCombo();
			const int waypoint = types.FindString("Script Waypoint");
			if (waypoint == wxNOT_FOUND)
				return false;
			types.SetSelection(waypoint);
			wxCommandEvent chosen(wxEVT_CHOICE, types.GetId());
			chosen.SetInt(waypoint);
			chosen.SetString(types.GetString(unsigned(waypoint)));
			SendFrom(&types, chosen);
			return SubMode(rig, CWedDoc::SubModePlace); },
		[](EditorGuiRig& rig)
		{ return rig.ClickOverView(ViewPoint(rig, -20, -60)); },
		[](EditorGuiRig& rig)
		{
			const CMarkerTypeList& markers = rig.Document().GetMarkers();
			return Number(markers.GetCurrentType() < 0 ? -1 : markers.GetPlacedCount(markers.GetCurrentType())); }},
	{"camera planes: a plane dragged out", WXK_F8, ModeCameraPlanes, nullptr, [](EditorGuiRig& rig)
		{ return rig.DragOverView(ViewPoint(rig, -120, -100), ViewPoint(rig, 0, -20), 1); },
		[](EditorGuiRig& rig)
		{ return Number(rig.Document().GetCameraPlanes().GetCount()); }},
};

std::vector<char> FileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
}

TEST_F(EditorReachabilityGuiTest, EveryModalDialogOpensFromItsMenuEntryAndClosedUnchangedChangesNothing)
{
	// One caption for all: the actions of an entry whose dialog never came up still write to it.
	std::string caption;
	for (const ModalEntry& entry : ModalEntries)
	{
		SCOPED_TRACE(std::string(entry.entry.menu) + " > " + entry.entry.item);
		const DocumentMark before = Mark();
		caption.clear();
		CloseNextDialogUnchanged(caption);
		EXPECT_TRUE(Choose(entry.entry, [&caption]
			{ return !caption.empty(); }));
		EXPECT_EQ(caption, entry.caption);
		EXPECT_EQ(Mark(), before);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, EveryDialogReachedFromAPanelOrADialogOpensAndClosedUnchangedChangesNothing)
{
	for (const ReachedDialogEntry& entry : ReachedDialogEntries)
	{
		SCOPED_TRACE(entry.what);
		if (!entry.prepare(m_rig))
		{
			ADD_FAILURE() << "its entry could not be made ready";
			continue;
		}
		const DocumentMark before = Mark();
		const size_t seen = m_rig.DialogsSeen().size();
		entry.open(m_rig);
		if (m_rig.DialogsSeen().size() == seen)
		{
			ADD_FAILURE() << "no dialog came up";
			continue;
		}
		EXPECT_EQ(m_rig.DialogsSeen().back(), entry.caption);
		EXPECT_EQ(Mark(), before);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, FileOpenAsksForAFileAndCancelledKeepsTheWorld)
{
	const DocumentMark before = Mark();
	m_rig.AnswerNextDialog(wxID_CANCEL);
	EXPECT_TRUE(Choose({"File", "Open..."}, [this]
		{ return !m_rig.DialogsSeen().empty(); }));
	EXPECT_EQ(m_rig.DialogsSeen().size(), 1u);
	EXPECT_EQ(Mark(), before);
	EXPECT_EQ(m_rig.Frame().GetTitle(), "Reach.wor - Tovara World Editor");
}

TEST_F(EditorReachabilityGuiTest, EveryToolWindowShowsFromItsMenuEntryAndItsCloseBoxChangesNothing)
{
	for (const WindowEntry& entry : WindowEntries)
	{
		SCOPED_TRACE(entry.entry.item);
		wxDialog* window = HiddenWindowOf(entry, m_rig);
		ASSERT_NE(window, nullptr);
		const DocumentMark before = Mark();
		ASSERT_TRUE(Choose(entry.entry, [window]
			{ return window->IsShown(); }));
		// The History window counts its entries after its name.
		if (entry.caption != nullptr)
			EXPECT_TRUE(window->GetTitle().StartsWith(entry.caption)) << window->GetTitle();
		else
			EXPECT_FALSE(window->GetTitle().empty());
		EXPECT_TRUE(m_rig.State(entry.command).checked || entry.command == CommandShowHistory);
		window->Close();
		EXPECT_TRUE(m_rig.WaitUntil([window]
			{ return !window->IsShown(); }));
		EXPECT_EQ(Mark(), before);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// Counts the window system's notices that a window is on screen.
struct ShownNotices
{
	void OnShow(wxShowEvent& event)
	{
		count += event.IsShown();
		event.Skip();
	}
	int count = 0;
};

TEST_F(EditorReachabilityGuiTest, AToolWindowClosedBeforeItReachesTheScreenStaysHiddenAndItsEntryShowsItAgain)
{
	for (const WindowEntry& entry : WindowEntries)
	{
		SCOPED_TRACE(entry.entry.item);
		wxDialog* window = HiddenWindowOf(entry, m_rig);
		ASSERT_NE(window, nullptr);
		// Shown from its entry and closed before any event is handled: the notice that the
		// window reached the screen comes after the close, as on a loaded machine.
		ShownNotices notices;
		window->Bind(wxEVT_SHOW, &ShownNotices::OnShow, &notices);
		wxCommandEvent show(wxEVT_MENU, WxIdOfCommand(entry.command));
		show.SetEventObject(&m_rig.Frame());
		m_rig.Frame().GetEventHandler()->ProcessEvent(show);
		ASSERT_TRUE(window->IsShown());
		window->Close();
		EXPECT_TRUE(m_rig.WaitUntil([&]
			{ return notices.count >= 2; }));
		window->Unbind(wxEVT_SHOW, &ShownNotices::OnShow, &notices);
		m_rig.Pump();
		EXPECT_FALSE(window->IsShown());
		EXPECT_FALSE(m_rig.State(entry.command).checked);
		// The entry shows it again.
		EXPECT_TRUE(Choose(entry.entry, [window]
			{ return window->IsShown(); }));
		EXPECT_TRUE(m_rig.State(entry.command).checked || entry.command == CommandShowHistory);
		window->Close();
		m_rig.Pump();
		EXPECT_FALSE(window->IsShown());
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, EveryKeyRunsItsCommandWithTheFocusInTheView)
{
	for (const KeyEntry& entry : KeyEntries)
	{
		SCOPED_TRACE(entry.what);
		m_rig.RunCommand(entry.mode);
		ASSERT_TRUE(m_rig.FocusView());
		if (entry.prepare != nullptr)
			entry.prepare(m_rig);
		const std::string before = entry.state(m_rig);
		// New and Open ask first; the question is declined.
		if (entry.modifiers == wxMOD_CONTROL && (entry.keyCode == 'N' || entry.keyCode == 'O'))
			m_rig.AnswerNextDialog(wxID_CANCEL);
		m_rig.Type(entry.keyCode, entry.modifiers);
		EXPECT_TRUE(m_rig.WaitUntil([&]
			{ return entry.state(m_rig) != before; },
			std::chrono::seconds(10)))
			<< "still " << before;
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, InAPanelsEditBoxOnlyTheAltAcceleratorsRun)
{
	// An edit box in the objects panel that takes any text, so that every key typed is the
	// box's to take.
	m_rig.RunCommand(CommandModeObjects);
	wxTextCtrl* box = new wxTextCtrl(m_rig.Frame().GetPanel(), wxID_ANY, "", wxPoint(8, 40), wxSize(150, -1));
	m_rig.Pump();
	for (const KeyEntry& entry : KeyEntries)
	{
		SCOPED_TRACE(entry.what);
		// Alt+X is the view's own key, not an accelerator: the box keeps it as the others.
		const bool accelerator = entry.modifiers == wxMOD_ALT && entry.keyCode != 'X';
		m_rig.Focus(box);
		ASSERT_EQ(wxWindow::FindFocus(), box);
		if (entry.prepare != nullptr)
			entry.prepare(m_rig);
		const std::string before = entry.state(m_rig);
		m_rig.Type(entry.keyCode, entry.modifiers);
		if (accelerator)
			EXPECT_TRUE(m_rig.WaitUntil([&]
				{ return entry.state(m_rig) != before; },
				std::chrono::seconds(10)));
		else
			EXPECT_EQ(entry.state(m_rig), before);
		EXPECT_EQ(m_rig.Document().GetToolMode(), 0x100);
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

// The trees of a window that hide their root, depth first.
void FindTreesHidingTheirRoot(wxWindow& window, std::vector<wxTreeCtrl*>& trees)
{
	for (wxWindow* child : window.GetChildren())
	{
		if (wxTreeCtrl* tree = dynamic_cast<wxTreeCtrl*>(child); tree != nullptr && tree->HasFlag(wxTR_HIDE_ROOT))
			trees.push_back(tree);
		FindTreesHidingTheirRoot(*child, trees);
	}
}

// Every panel's tree that hides its root, focused by a click on its empty space with no shown item
// current, takes each key that acts on an item without handing the toolkit its root: the root
// stays open (its items shown), the editor runs on, and the toolkit raises no assertion (the rig
// fails the case on one).
TEST_F(EditorReachabilityGuiTest, EveryTreeHidingItsRootTakesTheItemKeysWithNoCurrentItem)
{
	const int32_t modes[] = {CommandModeTerrain, CommandModeLakes, CommandModePassability, CommandModeObjects, CommandModeLighting,
		CommandModeSounds, CommandModeMarkers, CommandModeCameraPlanes};
	const struct
	{
		const char* what;
		int keyCode;
	} keys[] = {{"-", '-'}, {"numpad -", WXK_NUMPAD_SUBTRACT}, {"+", '+'}, {"*", '*'}, {"Left", WXK_LEFT}, {"Right", WXK_RIGHT},
		{"Home", WXK_HOME}, {"End", WXK_END}};
	std::vector<std::string> guarded;
	for (const int32_t mode : modes)
	{
		m_rig.RunCommand(mode);
		std::vector<wxTreeCtrl*> trees;
		FindTreesHidingTheirRoot(*m_rig.Frame().GetPanel(), trees);
		for (size_t n = 0; n < trees.size(); ++n)
		{
			guarded.push_back(trees[n]->GetName().utf8_str().data());
			for (const auto& key : keys)
			{
				SCOPED_TRACE(guarded.back() + " " + key.what);
				// A fresh panel: its trees as the designer first meets them.
				m_rig.RunCommand(mode == CommandModeTerrain ? CommandModeLakes : CommandModeTerrain);
				m_rig.RunCommand(mode);
				m_rig.Pump();
				trees.clear();
				FindTreesHidingTheirRoot(*m_rig.Frame().GetPanel(), trees);
				ASSERT_GT(trees.size(), n);
				wxTreeCtrl& tree = *trees[n];
				const wxTreeItemId root = tree.GetRootItem();
				ASSERT_TRUE(root.IsOk());
				ASSERT_GT(tree.GetChildrenCount(root, false), 0u);
				// The empty space below the items.
				const wxRect area = tree.GetClientRect();
				const wxPoint empty(area.GetRight() - 4, area.GetBottom() - 4);
				int flags = 0;
				ASSERT_FALSE(tree.HitTest(empty, flags).IsOk());
				// A click there moves no item and, in the multi-selection trees, clears the selection; the
				// plain tree takes the focus only from the window system.
				m_rig.ClickAt(&tree, empty, []
					{ return true; });
				tree.SetFocus();
				ASSERT_TRUE(m_rig.WaitUntil([&tree]
					{ return wxWindow::FindFocus() == &tree; },
					std::chrono::seconds(20)));
				// With no shown item current the toolkit's current item is the hidden root: the
				// toolkit makes it so as it fills a single-selection tree, and here every tree is put so.
				if (tree.GetFocusedItem() != tree.GetRootItem())
					tree.wxTreeCtrl::SelectItem(tree.GetRootItem());
				ASSERT_EQ(tree.GetFocusedItem(), tree.GetRootItem());
				m_rig.Type(key.keyCode);
				// The panel may have filled its tree again meanwhile: its root as it is now.
				EXPECT_TRUE(tree.GetRootItem().IsOk() && tree.IsExpanded(tree.GetRootItem()));
				ASSERT_TRUE(m_rig.IsRunning());
			}
		}
	}
	// "Available objects" and "Used objects" of the objects panel, "Used markers" of the markers panel.
	EXPECT_EQ(guarded, (std::vector<std::string>{"AvailableObjects", "UsedObjects", "UsedMarkers"}));
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}

TEST_F(EditorReachabilityGuiTest, AnEditWithEveryToolMarksTheDocumentModifiedAndTheSavePromptsCancelKeepsTheEditorOpen)
{
	const std::string path = m_rig.Folder() + "/Reach.wor";
	for (const ToolEditEntry& entry : ToolEditEntries)
	{
		SCOPED_TRACE(entry.what);
		// Each edit is made on the saved copy: the editor closes without saving the one before
		// and starts again on it. An opened world counts as modified until it is saved.
		if (m_rig.Document().IsModified())
			m_rig.AnswerNextDialog(wxID_NO);
		ASSERT_TRUE(m_rig.Close());
		ASSERT_TRUE(m_rig.Start(path));
		m_rig.RunCommand(CommandFileSave);
		ASSERT_FALSE(m_rig.Document().IsModified());
		const std::vector<char> saved = FileBytes(path);
		ASSERT_FALSE(saved.empty());

		ASSERT_TRUE(m_rig.FocusView());
		m_rig.Type(entry.key);
		if (!m_rig.WaitUntil([&]
				{ return m_rig.Document().GetToolMode() == entry.mode && m_rig.Frame().GetPanel() != nullptr; }) ||
			(entry.prepare != nullptr && !entry.prepare(m_rig)) || !m_rig.FocusView())
		{
			ADD_FAILURE() << "the tool could not be made ready";
			continue;
		}
		const std::string before = entry.state(m_rig);
		EXPECT_TRUE(entry.edit(m_rig));
		const std::string edited = entry.state(m_rig);
		EXPECT_NE(edited, before);
		EXPECT_TRUE(m_rig.Document().IsModified());

		// The frame's close box, as the designer closes the editor: Cancel to the question.
		const DocumentMark mark = Mark();
		const size_t seen = m_rig.DialogsSeen().size();
		m_rig.AnswerNextDialog(wxID_CANCEL);
		EXPECT_FALSE(m_rig.Close());
		ASSERT_EQ(m_rig.DialogsSeen().size(), seen + 1);
		EXPECT_EQ(m_rig.DialogsSeen().back(), "TovaraEditor: Save changes to Reach.wor?");
		ASSERT_TRUE(m_rig.IsRunning());
		EXPECT_TRUE(m_rig.Frame().IsShown());
		EXPECT_EQ(Mark(), mark);
		EXPECT_EQ(entry.state(m_rig), edited);
		EXPECT_TRUE(FileBytes(path) == saved) << "nothing was saved";
	}
	EXPECT_EQ(m_rig.UnexpectedDialogs(), 0);
}
