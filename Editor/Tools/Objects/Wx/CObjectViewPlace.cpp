/*
 * Builds a tool panel's controls and keeps them and the document in step. A click runs a handler
 * that passes the choice to m_model, then reads the result back into the controls and, where the
 * 3D view is affected, asks the frame's view to redraw. Changes made elsewhere arrive as hint
 * codes in OnUpdate, which picks the cheapest refresh that is enough: one row, the selection or a
 * whole tree. Both trees share m_filling, which must be set while code changes them, or their
 * selection events would be taken for the user's picks.
 */
#include "CObjectViewPlace.h"

#include "CJoinObjectDialog.h"
#include "CMainFrame.h"
#include "CMapObject.h"
#include "CPlaceableCatalog.h"
#include "CPreviewWindow.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "ObjectTool.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "TreeKeys.h"
#include "TreeRows.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace
{
// What a tree item stands for: a type to place (kind and type index) or a placed item (id).
class ObjectTreeItem : public wxTreeItemData
{
public:
	// The tree control owns this data and deletes it with its item, so a pointer from DataOf is
	// good only until the tree is next emptied.
	ObjectTreeItem(int32_t itemKind, int32_t itemType, uint32_t itemId) : kind(itemKind), typeIndex(itemType), id(itemId) {}
	int32_t kind;
	int32_t typeIndex; // -1: not a type
	uint32_t id; // 0: not a placed item
};

// The hint codes the panel answers.
enum PanelHint : int32_t
{
	// OnUpdate compares these with the raw number it receives, so each value must stay equal to
	// the one its sender uses.
	HintPlaced = 9,
	HintDeleted = 10,
	HintSelection = 11,
	HintRenamed = 14,
	HintVariant = 15,
	HintLockedShown = 16,
	HintEffectPlaced = 26,
	HintRestored = 28,
	HintItemRenamed = 29,
	HintWorldBuilt = 48, // a world made or opened
	HintSubMode = 64
};

constexpr int TreeHeight = 150;

// The position of a text in these three arrays is the value handed to the model: "Z-Axis" in
// RotationTexts is 2, the axis the constructor sets at the start. Reordering the texts changes
// what a choice does.
const char* const TranslationTexts[] = {"Follow terrain", "X-Y-Axis", "Z-Axis"};
const char* const RotationTexts[] = {"X-Axis", "Y-Axis", "Z-Axis"};
const char* const ScalingTexts[] = {"X-Axis", "Y-Axis", "Z-Axis", "X-Y-Axis", "X-Z-Axis", "Y-Z-Axis", "X-Y-Z-Axis"};

// Gives null for an invalid item, such as a hit test on blank space, and for an item added without
// data. The cast is unchecked, so both trees may hold data of this one type only.
const ObjectTreeItem* DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
	return item.IsOk() ? static_cast<const ObjectTreeItem*>(tree.GetItemData(item)) : nullptr;
}

wxCheckBoxState CheckStateOf(ObjectPanelModel::LockState state)
{
	return state == ObjectPanelModel::Mixed ? wxCHK_UNDETERMINED : state == ObjectPanelModel::Locked ? wxCHK_CHECKED
																									 : wxCHK_UNCHECKED;
}

// The parent window owns the new panel and destroys it, as wxWidgets does with child windows.
CFormView* MakeObjectViewPlace(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CObjectViewPlace(parent, document, hints);
}

wxChoice* MakeChoice(wxWindow* parent, int id, const char* const* texts, size_t count, const char* name)
{
	wxChoice* choice = new wxChoice(parent, id);
	for (size_t n = 0; n < count; ++n)
		choice->Append(texts[n]);
	choice->SetName(name);
	return choice;
}
} // namespace

CObjectViewPlace::CObjectViewPlace(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_model(document, &hints), m_document(document), m_hints(hints)
{
	SetName("ObjectViewPlace");
	SetLabel("Placeable Objects Panel");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, 1481, "Available objects"), 0, wxLEFT | wxTOP, 4);
	// The root is hidden, so the first visible level is the root's children; both fill methods add
	// a fresh empty root before anything else.
	m_available = new wxTreeCtrl(this, AvailableTreeId, wxDefaultPosition, wxSize(ListWidth, TreeHeight),
		wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
	m_available->SetName("AvailableObjects");
	GuardHiddenRootKeys(*m_available);
	column->Add(m_available, 1, wxEXPAND | wxALL, 4);
	column->Add(new wxStaticText(this, 1482, "Used objects"), 0, wxLEFT, 4);
	m_used = new L_MFC_MultiTreeCtrl(this, UsedTreeId, wxDefaultPosition, wxSize(ListWidth, TreeHeight), L_MFC_MultiTreeCtrl::DefaultStyle | wxTR_HIDE_ROOT);
	m_used->SetMinSize(wxSize(ListWidth, TreeHeight));
	m_used->SetName("UsedObjects");
	column->Add(m_used, 1, wxEXPAND | wxALL, 4);

	wxStaticBoxSizer* options = new wxStaticBoxSizer(wxVERTICAL, this, "Placement options");
	// The option controls are children of the static box, not of the panel. FindWindow on the
	// panel still finds them by id, because it searches all descendants.
	wxWindow* box = options->GetStaticBox();
	m_randomRotation = new wxCheckBox(box, RandomRotationId, "Use random rotation");
	m_randomScale = new wxCheckBox(box, RandomScaleId, "Use random scale");
	m_randomVariant = new wxCheckBox(box, RandomVariantId, "Use random model variant");
	for (wxCheckBox* check : {m_randomRotation, m_randomScale, m_randomVariant})
		options->Add(check, 0, wxALL, 2);
	wxBoxSizer* variantRow = new wxBoxSizer(wxHORIZONTAL);
	m_variantLabel = new wxStaticText(box, VariantLabelId, "Model variant :");
	options->Add(m_variantLabel, 0, wxLEFT | wxTOP, 2);
	m_variant = new wxTextCtrl(box, VariantEditId, "1", wxDefaultPosition, wxSize(40, -1), wxTE_READONLY);
	m_variant->SetName("ModelVariant");
	m_variantSpin = new wxSpinButton(box, VariantSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
	// OnVariantSpin vetoes each step, so the button's position stays put. The range leaves room on
	// both sides of it, or one arrow would be at its limit and send no event.
	m_variantSpin->SetRange(-1000, 1000);
	variantRow->Add(m_variant, 0, wxALIGN_CENTER_VERTICAL);
	variantRow->Add(m_variantSpin, 0, wxALIGN_CENTER_VERTICAL);
	options->Add(variantRow, 0, wxALL, 2);
	m_ignoreBoxes = new wxCheckBox(box, IgnoreBoxesId, "Ignore bounding boxes");
	// Three states without the style that lets the user choose the third: only code can show the
	// undetermined state, which stands for a mixed selection.
	m_lock = new wxCheckBox(box, LockId, "Lock selection of items", wxDefaultPosition, wxDefaultSize, wxCHK_3STATE);
	m_lock->SetName("LockSelection");
	m_identifyLocked = new wxCheckBox(box, IdentifyLockedId, "Identify locked items");
	for (wxCheckBox* check : {m_ignoreBoxes, m_lock, m_identifyLocked})
		options->Add(check, 0, wxALL, 2);
	m_translation = MakeChoice(box, TranslationId, TranslationTexts, std::size(TranslationTexts), "Translation");
	m_rotation = MakeChoice(box, RotationId, RotationTexts, std::size(RotationTexts), "Rotation");
	m_scaling = MakeChoice(box, ScalingId, ScalingTexts, std::size(ScalingTexts), "Scaling");
	for (wxChoice* choice : {m_translation, m_rotation, m_scaling})
	{
		// The window name doubles as the visible label, so renaming a choice in MakeChoice's call
		// also changes the text on screen.
		options->Add(new wxStaticText(box, wxID_ANY, choice->GetName()), 0, wxLEFT | wxTOP, 2);
		options->Add(choice, 0, wxEXPAND | wxALL, 2);
	}
	m_join = new wxButton(box, JoinId, "Join Object");
	options->Add(m_join, 0, wxEXPAND | wxALL, 4);
	column->Add(options, 0, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_available->Bind(wxEVT_TREE_SEL_CHANGED, &CObjectViewPlace::OnTypeChosen, this);
	MultiSelectModel::Callbacks callbacks;
	// Runs for each row whose selection changes. Changes made while m_filling is set and rows with
	// id 0, which are the kind headings, stop here and never reach the model.
	callbacks.selectionChanged = [this](TreeItem item, bool selected)
	{
		const ObjectTreeItem* data = DataOf(*m_used, IdOf(item));
		if (m_filling || data == nullptr || data->id == 0)
			return;
		m_model.SelectPlacedItem(data->id, selected);
		// A pick in the tree sends no selection hint: what the selection allows is shown here.
		ShowDocumentState();
		ShowSelectionOptions();
		RepaintView();
	};
	m_used->SetCallbacks(std::move(callbacks));
	m_used->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event)
		{
			int flags = 0;
			const ObjectTreeItem* data = DataOf(*m_used, m_used->HitTest(event.GetPosition(), flags));
			CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
			// Each test guards a real case: blank space or a heading was hit, the panel sits
			// outside a main frame, or the frame has no view yet. The view is redrawn only if
			// LookAtItem reports success.
			if (data != nullptr && data->id != 0 && frame != nullptr && frame->GetView() != nullptr &&
				m_model.LookAtItem(data->id, frame->GetView()->GetCore().GetCamera()))
				RepaintView();
			// Passed on so that the tree still handles the double click itself.
			event.Skip(); });
	m_used->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event)
		{
			if (event.GetKeyCode() != WXK_DELETE)
			{
				// Every key but Delete goes on to the tree, which needs them for moving through
				// its rows.
				event.Skip();
				return;
			}
			// Works on the document's selection, not on the row with the focus; the selection
			// callback keeps the two alike.
			DeleteSelectedObjects(m_document);
			RebuildUsedTree();
			RepaintView(); });
	m_variantSpin->Bind(wxEVT_SPIN_UP, &CObjectViewPlace::OnVariantSpin, this);
	m_variantSpin->Bind(wxEVT_SPIN_DOWN, &CObjectViewPlace::OnVariantSpin, this);
	m_randomRotation->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnRandomRotation, this);
	m_randomScale->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnRandomScale, this);
	m_randomVariant->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnRandomVariant, this);
	m_ignoreBoxes->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnIgnoreBoxes, this);
	m_lock->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnLock, this);
	m_identifyLocked->Bind(wxEVT_CHECKBOX, &CObjectViewPlace::OnIdentifyLocked, this);
	for (wxChoice* choice : {m_translation, m_rotation, m_scaling})
		choice->Bind(wxEVT_CHOICE, &CObjectViewPlace::OnChoice, this);
	m_join->Bind(wxEVT_BUTTON, &CObjectViewPlace::OnJoin, this);
	Bind(wxEVT_MOTION, &CObjectViewPlace::OnMouseMove, this);
	Bind(wxEVT_IDLE, &CObjectViewPlace::OnIdle, this);

	// The choices start as the tool's defaults.
	CPlaceableCatalog& catalog = m_document.GetCatalog();
	m_model.SetTranslationMode(0);
	m_model.SetRotationAxis(2);
	m_model.SetScalingAxes(CPlaceableCatalog::AllScalingAxes);
	// Read back from the catalogue after the model's setters have run. SetSelection sends no
	// choice event, so OnChoice is not entered here.
	m_translation->SetSelection(catalog.translationMode);
	m_rotation->SetSelection(catalog.rotationAxis);
	m_scaling->SetSelection(catalog.scalingAxes);
	FillAvailableTree();
	RebuildUsedTree();
	EnableOptions();
	ShowSelectionState();
	ShowDocumentState();
	SetUpPreview();
}

CObjectViewPlace::~CObjectViewPlace()
{
	// Stays set for the rest of the teardown: a selection event from a tree being destroyed then
	// returns before it uses the model.
	m_filling = true;
}

// Turns the model's flat list into a tree. A node's parent is a position in the same list, so
// parents must come before their children: a node with parent 2 hangs under items[2], one with
// parent -1 under the root.
void CObjectViewPlace::FillAvailableTree()
{
	m_filling = true;
	m_available->DeleteAllItems();
	const wxTreeItemId root = m_available->AddRoot(wxString());
	std::vector<wxTreeItemId> items;
	for (const ObjectPanelModel::AvailableNode& node : m_model.GetAvailableTree())
	{
		const wxTreeItemId parent = node.parent < 0 ? root : items[size_t(node.parent)];
		// Every node is pushed, headings too, or the positions would no longer match. A heading
		// gets no data, which is how OnTypeChosen knows to ignore it.
		items.push_back(m_available->AppendItem(parent, ToWx(node.text), -1, -1,
			node.typeIndex >= 0 ? new ObjectTreeItem(node.kind, node.typeIndex, 0) : nullptr));
	}
	m_filling = false;
}

// Replaces every row, so item ids and data pointers taken earlier are invalid afterwards. Which
// kinds were open is carried over by position among the root's children, not by kind.
void CObjectViewPlace::RebuildUsedTree()
{
	m_filling = true;
	// Must be read before DeleteAllItems, which loses the expanded state.
	const std::vector<bool> opened = ExpandedChildrenOfRoot(*m_used);
	m_used->DeleteAllItems();
	const wxTreeItemId root = m_used->AddRoot(wxString());
	// The kind an item was last deleted from is opened as well, so the user sees what is left of
	// it.
	const int32_t expand = m_document.GetCatalog().lastDeletedKind;
	const std::vector<ObjectPanelModel::UsedKind> used = m_model.GetUsedTree();
	for (size_t position = 0; position < used.size(); ++position)
	{
		const ObjectPanelModel::UsedKind& kind = used[position];
		const wxTreeItemId node = m_used->AppendItem(root, ToWx(kind.text), -1, -1, new ObjectTreeItem(kind.kind, -1, 0));
		bool anySelected = false;
		for (const ObjectPanelModel::UsedItem& item : kind.items)
		{
			const wxTreeItemId added = m_used->AppendItem(node, ToWx(item.name), -1, -1, new ObjectTreeItem(kind.kind, -1, item.id));
			if (item.selected)
			{
				// The second argument is the new state and the third the mask of bits to change,
				// so other state bits of the row are left alone.
				m_used->SelectItem(added, MultiSelectModel::StateSelected, MultiSelectModel::StateSelected);
				anySelected = true;
			}
		}
		// The old list can be shorter than the new one, and is empty on the first fill: with two
		// old nodes, position 2 counts as closed.
		const bool wasOpen = position < opened.size() && opened[position];
		if ((anySelected || wasOpen || kind.kind == expand) && !kind.items.empty())
			m_used->Expand(node);
	}
	ShowTreeRowsNow(*m_used);
	m_filling = false;
	// Comes after the flag is cleared because ShowSelectionState sets and clears the same flag. It
	// is a plain bool, not a counter, so a nested call would end the protection early.
	ShowSelectionState();
}

// Adds one row instead of rebuilding, so the other nodes keep their expansion. It falls back to
// RebuildUsedTree when no node matches, which includes a negative kind, since the loop then never
// runs.
void CObjectViewPlace::ShowPlacedItem(const ObjectPanelModel::PlacedRow& placed)
{
	wxTreeItemId node;
	wxTreeItemIdValue cookie;
	for (wxTreeItemId kind = m_used->GetFirstChild(m_used->GetRootItem(), cookie); kind.IsOk() && placed.kind >= 0;
		 kind = m_used->GetNextChild(m_used->GetRootItem(), cookie))
		if (DataOf(*m_used, kind)->kind == placed.kind)
			node = kind;
	if (!node.IsOk())
	{
		RebuildUsedTree();
		return;
	}
	// Only the new row joins its kind's node (a redo may find it there already); the whole
	// tree is built again only when items leave or change names.
	bool present = false;
	for (wxTreeItemId row = m_used->GetFirstChild(node, cookie); row.IsOk() && !present; row = m_used->GetNextChild(node, cookie))
		present = DataOf(*m_used, row)->id == placed.item.id;
	m_filling = true;
	if (!present)
		m_used->AppendItem(node, ToWx(placed.item.name), -1, -1, new ObjectTreeItem(placed.kind, -1, placed.item.id));
	// Set even when the row was already there, because the kind's text carries the number of
	// items.
	m_used->SetItemText(node, ToWx(placed.kindText));
	m_used->Expand(node);
	m_filling = false;
	// The world's selection is the new item alone: the rows follow it, and it is shown.
	ShowSelectionState();
}

// The variant and random controls need both the placing sub-mode and the model's consent, so this
// must run again after either changes: on a sub-mode hint, a new world or a new type.
void CObjectViewPlace::EnableOptions()
{
	const bool variants = m_document.GetEditSubMode() == CWedDoc::SubModePlace && m_model.VariantControlsEnabled();
	// The list's type is spelled out because the controls have different pointer types, from which
	// none could be deduced.
	for (wxWindow* control : std::initializer_list<wxWindow*>{m_variantLabel, m_variant, m_variantSpin, m_randomVariant, m_randomScale, m_randomRotation})
		control->Enable(variants);
	m_ignoreBoxes->Enable();
}

// Copies the selection from the world to the rows, never the other way. It walks two levels, kinds
// and then their items, and finishes with the controls that depend on the selection.
void CObjectViewPlace::ShowSelectionState()
{
	// Each placed item's row shows whether the world has it selected.
	m_filling = true;
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	wxTreeItemIdValue kindCookie;
	for (wxTreeItemId kind = m_used->GetFirstChild(m_used->GetRootItem(), kindCookie); kind.IsOk();
		 kind = m_used->GetNextChild(m_used->GetRootItem(), kindCookie))
	{
		wxTreeItemIdValue cookie;
		for (wxTreeItemId row = m_used->GetFirstChild(kind, cookie); row.IsOk(); row = m_used->GetNextChild(kind, cookie))
		{
			// An id the catalogue no longer knows gives null, and its row is shown as not
			// selected.
			const CWorldItem* item = catalog.FindItem(DataOf(*m_used, row)->id);
			const bool selected = item != nullptr && item->IsSelected();
			// Only rows that differ are touched, which spares needless events and redraws.
			if ((m_used->GetItemState(row, MultiSelectModel::StateSelected) != 0) != selected)
				m_used->SelectItem(row, selected ? MultiSelectModel::StateSelected : 0, MultiSelectModel::StateSelected);
			// Opens the kind's node if it is closed. With several items selected each call may
			// scroll again, so the last one in tree order is sure to be in view.
			if (selected)
				m_used->EnsureVisible(row);
		}
	}
	m_filling = false;
	ShowSelectionOptions();
}

// Moving needs any selection, scaling needs objects only, and rotation needs a selection without
// effects. A building with an object can be moved and rotated but not scaled; an object with an
// effect can only be moved.
void CObjectViewPlace::ShowSelectionOptions()
{
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	m_join->Enable(m_model.IsJoinEnabled());
	bool allObjects = true, noEffect = true;
	const L_PointerList& selection = catalog.GetSelection();
	for (const L_PointerList::Node* node = selection.GetHead(); node != nullptr; node = node->next)
	{
		const int32_t kind = static_cast<const CWorldItem*>(node->value)->GetKind();
		allObjects = allObjects && kind == int32_t(PlaceableObject);
		noEffect = noEffect && kind != int32_t(PlaceableEffect);
	}
	// Both flags start true and stay so for an empty selection, hence this separate test.
	const bool any = !selection.IsEmpty();
	m_translation->Enable(any);
	m_scaling->Enable(any && allObjects);
	m_rotation->Enable(any && noEffect);
}

// Runs on every idle event, so each control is written only when its value differs; otherwise it
// would be redrawn continually.
void CObjectViewPlace::ShowDocumentState()
{
	const CPlaceableCatalog& catalog = m_document.GetCatalog();
	// Zero and negative variants are shown as 1.
	const wxString variant = wxString::Format("%d", catalog.modelVariant > 0 ? catalog.modelVariant : 1);
	if (m_variant->GetValue() != variant)
		m_variant->ChangeValue(variant);
	// Kept for OnLock, which needs the state shown before the click, as the box changes itself on
	// being clicked.
	m_lockShown = m_model.GetLockState();
	if (m_lock->Get3StateValue() != CheckStateOf(m_lockShown))
		m_lock->Set3StateValue(CheckStateOf(m_lockShown));
	if (m_identifyLocked->GetValue() != m_model.IsIdentifyingLocked())
		m_identifyLocked->SetValue(m_model.IsIdentifyingLocked());
	if (m_ignoreBoxes->GetValue() != m_document.IsIgnoringBoundingBoxes())
		m_ignoreBoxes->SetValue(m_document.IsIgnoringBoundingBoxes());
	if (m_randomRotation->GetValue() != m_model.randomRotation)
		m_randomRotation->SetValue(m_model.randomRotation);
	if (m_randomScale->GetValue() != m_model.randomScale)
		m_randomScale->SetValue(m_model.randomScale);
	if (m_randomVariant->GetValue() != m_model.randomVariant)
		m_randomVariant->SetValue(m_model.randomVariant);
}

// Sender and family are ignored; the code alone decides. Whatever the code, even an unknown one,
// the boxes and the variant are refreshed at the end.
void CObjectViewPlace::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	switch (code)
	{
	case HintPlaced:
	case HintEffectPlaced:
		// The model works out the new item's row, and only that row is added.
		ShowPlacedItem(m_model.OnItemPlaced());
		break;
	case HintDeleted:
	case HintRestored:
		m_document.GetCatalog().UpdateVisibleItems();
		RebuildUsedTree();
		break;
	case HintRenamed:
	case HintItemRenamed:
		RebuildUsedTree();
		break;
	case HintWorldBuilt:
		FillAvailableTree();
		RebuildUsedTree();
		EnableOptions();
		break;
	case HintSubMode:
		EnableOptions();
		if (m_document.GetEditSubMode() == CWedDoc::SubModePlace)
		{
			// Cleared before ShowSelectionState below, so that the rows lose their highlight in
			// the same pass.
			m_document.GetCatalog().ClearSelection();
			m_document.GetCatalog().RefreshPropertiesBar();
		}
		ShowSelectionState();
		break;
	case HintSelection:
		ShowSelectionState();
		break;
	// These touch neither tree; the ShowDocumentState call after the switch shows them.
	case HintVariant:
	case HintLockedShown:
	default:
		break;
	}
	ShowDocumentState();
}

// Does nothing for headings, for events raised by filling the tree, or when the model refuses the
// type; the panel and preview then stay as they were.
void CObjectViewPlace::OnTypeChosen(wxTreeEvent& event)
{
	const ObjectTreeItem* data = DataOf(*m_available, event.GetItem());
	if (m_filling || data == nullptr || data->typeIndex < 0)
		return;
	if (!m_model.ChooseType(data->kind, data->typeIndex))
		return;
	// A map without objects before the choice may be a new one: the placed items are shown again.
	RebuildUsedTree();
	// Asked again after the choice, since the model's answer on variants can differ now.
	EnableOptions();
	ShowDocumentState();
	RepaintView();
	ZoomPreview();
}

void CObjectViewPlace::OnVariantSpin(wxSpinEvent& event)
{
	// The up-down never moves by itself: the variant is what the model allows.
	event.Veto();
	if (m_model.StepVariant(event.GetEventType() == wxEVT_SPIN_UP ? 1 : -1))
		RepaintView();
	ShowDocumentState();
}

void CObjectViewPlace::OnRandomRotation(wxCommandEvent& event)
{
	m_model.randomRotation = event.IsChecked();
	// Rolled when the box is cleared as well as when it is ticked, and the view is redrawn to show
	// the outcome.
	m_model.RollRotation();
	RepaintView();
}

void CObjectViewPlace::OnRandomScale(wxCommandEvent& event)
{
	// Only stored: unlike the rotation box, nothing is rolled or redrawn at the click.
	m_model.randomScale = event.IsChecked();
}

void CObjectViewPlace::OnRandomVariant(wxCommandEvent& event)
{
	m_model.randomVariant = event.IsChecked();
}

void CObjectViewPlace::OnIgnoreBoxes(wxCommandEvent& event)
{
	m_model.SetIgnoreBoundingBoxes(event.IsChecked());
}

void CObjectViewPlace::OnLock(wxCommandEvent&)
{
	// The box's own next state is not used: from what it showed, the model decides.
	m_model.ClickLock(m_lockShown);
	// Overwrites the state the box gave itself on the click with the one the model arrived at.
	ShowDocumentState();
	RepaintView();
}

void CObjectViewPlace::OnIdentifyLocked(wxCommandEvent&)
{
	// The frame's "Show Locked Items" command, so its menu item and the view follow.
	if (CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
		frame->GetCommands().Execute(CommandShowLockedItems);
	else
		m_model.ToggleIdentifyLocked();
	ShowDocumentState();
}

// One handler serves three controls, told apart by id. The last branch takes every other id, so a
// fourth choice bound here would need a test of its own.
void CObjectViewPlace::OnChoice(wxCommandEvent& event)
{
	if (event.GetId() == TranslationId)
		m_model.SetTranslationMode(m_translation->GetSelection());
	else if (event.GetId() == RotationId)
		m_model.SetRotationAxis(m_rotation->GetSelection());
	else
		m_model.SetScalingAxes(m_scaling->GetSelection());
	RepaintView();
}

void CObjectViewPlace::OnJoin(wxCommandEvent&)
{
	{
		// The inner block destroys the dialog before the tree is rebuilt. The result of ShowModal
		// is not used: the tree is refreshed even after a cancel.
		CJoinObjectDialog dialog(this, m_document);
		dialog.ShowModal();
	}
	RebuildUsedTree();
	RepaintView();
}

// Motion events do not travel up from child windows, so moving over a tree or a box leaves the
// focus where it is.
void CObjectViewPlace::OnMouseMove(wxMouseEvent& event)
{
	// Over the panel's own background the keys go back to the 3D view.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// An inactive frame is left alone so that the pointer passing over it does not pull the focus,
	// and a view that already has the focus is not given it again.
	if (frame != nullptr && frame->IsActive() && frame->GetView() != nullptr && !frame->GetView()->HasKeyboardFocus())
		frame->GetView()->SetFocus();
	event.Skip();
}

void CObjectViewPlace::OnIdle(wxIdleEvent& event)
{
	// The frame's first panel comes before the engine and its preview window.
	if (!m_previewSetUp)
		SetUpPreview();
	ShowDocumentState();
	event.Skip();
}

// Does nothing while there is no main frame or view, so handlers may call it at any time.
void CObjectViewPlace::RepaintView()
{
	if (CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)); frame != nullptr && frame->GetView() != nullptr)
	{
		frame->GetView()->InvalidateView();
		// False means the background is not erased first, which avoids flicker.
		frame->GetView()->Refresh(false);
	}
}

CPreviewWindow* CObjectViewPlace::PreviewWindow() const
{
	// The cast is needed because wxGetTopLevelParent takes a non-const window; nothing is changed
	// through it.
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(const_cast<CObjectViewPlace*>(this)));
	return frame != nullptr ? frame->GetPreviewWindow() : nullptr;
}

void CObjectViewPlace::SetUpPreview()
{
	CPreviewWindow* preview = PreviewWindow();
	if (preview == nullptr)
		return;
	// Set only once a preview window was found, so OnIdle tries again until then and stops
	// afterwards.
	m_previewSetUp = true;
	preview->SetItemName(L_String(ObjectPanelModel::PreviewName));
	preview->SetZoomRange(0.0f, ObjectPanelModel::PreviewZoomMaximum);
	preview->SetTiltRange(ObjectPanelModel::PreviewTiltMaximum);
	preview->SetBackgroundColor(m_document.GetSettings().previewObjectBackground);
}

void CObjectViewPlace::ZoomPreview()
{
	// The preview shows the catalogue's placement item itself; only its distance and the
	// tilt's middle are set here.
	if (CPreviewWindow* preview = PreviewWindow())
	{
		preview->SetZoom(m_model.PreviewZoom());
		preview->SetTilt(0.0f);
	}
}

// Hands over a function that makes the panel, not a panel, so nothing is built until the frame
// asks for that mode.
void RegisterObjectTools()
{
	RegisterObjectTool();
	RegisterToolPanel(CommandModeObjects, &MakeObjectViewPlace);
}
