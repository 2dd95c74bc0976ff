/*
 * Builds the panel's controls and routes what the user does into PassabilityPanelModel, which
 * holds the link to the document. Layer, paint mode and check boxes are not tracked here:
 * ShowDocumentState copies them from the model to the controls, after several of the handlers and
 * again at idle time. The roadblock tree is handled apart from that, being rebuilt whole by
 * FillRoadblockTree, while a drag goes the other way: OnRegionsMoved reads the tree back into the
 * model and then has it rebuilt. Refills asked for by the tree's own handlers wait until the event
 * is over.
 */
#include "CPathDataView.h"

#include "CDragTreeCtrl.h"
#include "CMainFrame.h"
#include "CPassabilityTool.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "PassabilityToolImages.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "TreeRows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/tglbtn.h>

#include <utility>
#include <vector>

namespace
{
constexpr int GroupImage = PassabilityPanelModel::GroupImage;
constexpr int RegionImage = PassabilityPanelModel::RegionImage;
constexpr int TextWidth = 150;

struct PaintButton
{
	int id;
	const char* name;
	const char* tip;
	int32_t mode;
};
// The order is fixed: the constructor puts rows 0 and 1 at the top and row 2 in the roadblock box,
// and ShowDocumentState pairs row n with m_paint[n].
constexpr PaintButton PaintButtons[] = {
	{CPathDataView::PaintImpassabilityId, "PAINTIMPASSABILITY", "Paint Impassability (I)", CWedDoc::PaintImpassability},
	{CPathDataView::PaintPassabilityId, "PAINTPASSABILITY", "Paint Passability (P)", CWedDoc::PaintPassability},
	{CPathDataView::PaintRoadblocksId, "PAINTROADBLOCKS", "Paint Roadblocks (R)", CWedDoc::PaintRoadblocks},
};

// What a tree item stands for: a group's number, or a region's id; the root holds none.
class RoadblockItem : public wxTreeItemData
{
public:
	RoadblockItem(bool region, int32_t number) : isRegion(region), value(number) {}
	bool isRegion;
	int32_t value;
};

// The parent window owns the returned view, as wxWidgets does with child windows, so the caller
// does not delete it.
CFormView* MakePathDataView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CPathDataView(parent, document, hints);
}

const RoadblockItem* ItemData(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
	// The cast needs no type check because FillRoadblockTree attaches a RoadblockItem to whatever
	// it adds. The tree owns that data, so the pointer dies with its item.
	return item.IsOk() ? static_cast<const RoadblockItem*>(tree.GetItemData(item)) : nullptr;
}
} // namespace

CPathDataView::CPathDataView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_model(&document, &hints), m_document(document)
{
	SetName("PathDataView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	m_layers = new wxChoice(this, LayerListId, wxDefaultPosition, wxSize(ListWidth, -1));
	// Names go in by layer number, so a position in the list is the layer itself, both in
	// OnLayerChosen and in ShowDocumentState.
	for (const L_String& name : m_model.GetLayerNames())
		m_layers->Append(wxString::FromUTF8(name.GetNarrow()));
	m_displayUser = new wxCheckBox(this, DisplayUserId, "Display User Passability");
	column->Add(m_layers, 0, wxEXPAND | wxALL, 4);
	column->Add(m_displayUser, 0, wxALL, 4);

	// The owner is a parameter because the roadblock button must be a child of the static box,
	// while the other two belong to the panel.
	const auto paintButton = [&](wxWindow* owner, uint32_t n)
	{
		const PaintButton& row = PaintButtons[n];
		wxToggleButton* button =
			new wxToggleButton(owner, row.id, wxString(), wxDefaultPosition, wxSize(40, 40), wxBU_EXACTFIT | wxBU_NOTEXT);
		button->SetBitmap(MakePassabilityToolImage(row.mode));
		button->SetName(row.name);
		button->SetToolTip(row.tip);
		button->Bind(wxEVT_TOGGLEBUTTON, &CPathDataView::OnPaintButton, this);
		m_paint[n] = button;
		return button;
	};
	wxBoxSizer* paints = new wxBoxSizer(wxHORIZONTAL);
	paints->Add(paintButton(this, 0), 0, wxALL, 2);
	paints->Add(paintButton(this, 1), 0, wxALL, 2);
	column->Add(paints, 0, wxALL, 2);
	wxButton* clearImpassability = new wxButton(this, ClearImpassabilityId, "Clear User Impassability");
	wxButton* clearPassability = new wxButton(this, ClearPassabilityId, "Clear User Passability");
	column->Add(clearImpassability, 0, wxEXPAND | wxALL, 4);
	column->Add(clearPassability, 0, wxEXPAND | wxALL, 4);
	// The column is narrow: the slope texts wrap rather than lose their unit.
	for (const auto& [id, text] : {std::pair{1410, "Walkable Slope <= 30 degrees"}, std::pair{1411, "Buildable Slope <= 10 degrees"}})
	{
		wxStaticText* label = new wxStaticText(this, id, text);
		label->Wrap(TextWidth);
		column->Add(label, 0, wxALL, 4);
	}

	wxStaticBoxSizer* roadblocks = new wxStaticBoxSizer(wxVERTICAL, this, "Roadblocks");
	wxWindow* box = roadblocks->GetStaticBox();
	roadblocks->Add(paintButton(box, 2), 0, wxALL, 2);
	m_displayRoadblocks = new wxCheckBox(box, DisplayRoadblocksId, "Display Roadblocks");
	roadblocks->Add(m_displayRoadblocks, 0, wxALL, 4);
	m_tree = new CDragTreeCtrl(box, RoadblockTreeId, wxDefaultPosition, wxSize(ListWidth, 160));
	m_tree->SetName("RoadblockTree");
	roadblocks->Add(m_tree, 1, wxEXPAND | wxALL, 4);
	wxButton* generate = new wxButton(box, GenerateRegionsId, "Generate Regions");
	wxButton* clearAll = new wxButton(box, ClearRoadblocksId, "Clear All Roadblocks");
	roadblocks->Add(generate, 0, wxEXPAND | wxALL, 4);
	roadblocks->Add(clearAll, 0, wxEXPAND | wxALL, 4);
	column->Add(roadblocks, 1, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_layers->Bind(wxEVT_CHOICE, &CPathDataView::OnLayerChosen, this);
	m_displayUser->Bind(wxEVT_CHECKBOX, &CPathDataView::OnDisplayUser, this);
	clearImpassability->Bind(wxEVT_BUTTON, &CPathDataView::OnClearButton, this);
	clearPassability->Bind(wxEVT_BUTTON, &CPathDataView::OnClearButton, this);
	m_displayRoadblocks->Bind(wxEVT_CHECKBOX, &CPathDataView::OnDisplayRoadblocks, this);
	generate->Bind(wxEVT_BUTTON, &CPathDataView::OnGenerateRegions, this);
	clearAll->Bind(wxEVT_BUTTON, &CPathDataView::OnClearRoadblocks, this);
	m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CPathDataView::OnTreeSelection, this);
	m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CPathDataView::OnTreeActivated, this);
	m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CPathDataView::OnTreeRightClick, this);
	DragTreeModel::Callbacks callbacks;
	callbacks.moved = [this]
	{ OnRegionsMoved(); };
	m_tree->SetCallbacks(std::move(callbacks));
	Bind(wxEVT_IDLE, &CPathDataView::OnIdle, this);

	// Open comes before the two calls that read the model to fill the controls.
	m_model.Open();
	FillRoadblockTree();
	ShowDocumentState();
}

void CPathDataView::UncheckModeButtons()
{
	// SetValue raises no toggle event, so this does not reach OnPaintButton or change the paint
	// mode.
	for (wxToggleButton* button : m_paint)
		button->SetValue(false);
}

// Runs at idle time too, so a control is written only where it differs from the model. Setting
// these controls from code sends no event, so nothing loops back into the handlers.
void CPathDataView::ShowDocumentState()
{
	const int32_t layer = m_model.GetLayer();
	// A layer number past the end of the list leaves the selection as it was.
	if (m_layers->GetSelection() != layer && layer < int32_t(m_layers->GetCount()))
		m_layers->SetSelection(layer);
	for (uint32_t n = 0; n < 3; ++n)
	{
		// A click flips the button by itself; this puts it back in line with the mode, and a mode
		// matching no row leaves all three up.
		const bool checked = m_model.GetPaintMode() == PaintButtons[n].mode;
		if (m_paint[n]->GetValue() != checked)
			m_paint[n]->SetValue(checked);
	}
	if (m_displayUser->GetValue() != m_model.IsUserPassabilityShown())
		m_displayUser->SetValue(m_model.IsUserPassabilityShown());
	if (m_displayRoadblocks->GetValue() != m_model.AreRoadblocksShown())
		m_displayRoadblocks->SetValue(m_model.AreRoadblocksShown());
}

void CPathDataView::FillRoadblockTree()
{
	// Deletes the items together with their RoadblockItem data, so item ids and data pointers
	// taken earlier must not be used after this.
	m_tree->DeleteAllItems();
	// The root's -1 is what the handlers test with value < 0 to tell it from group 0.
	const wxTreeItemId root = m_tree->AddRoot("Roadblock Groups", GroupImage, GroupImage, new RoadblockItem(false, -1));
	for (const RoadblockGroupNode& node : m_model.GetRoadblockTree())
	{
		const wxTreeItemId group = m_tree->AppendItem(root, wxString::Format("Region Group %d", node.group), GroupImage,
			GroupImage, new RoadblockItem(false, node.group));
		for (uint32_t region : node.regions)
			m_tree->AppendItem(group, wxString::Format("Region %u", region), RegionImage, RegionImage,
				new RoadblockItem(true, int32_t(region)));
		m_tree->Expand(group);
	}
	m_tree->Expand(root);
	ShowTreeRowsNow(*m_tree);
}

void CPathDataView::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	// Only the repaint is done here; changed modes and check boxes are picked up by OnIdle.
	if (code == PassabilityPanelModel::HintCameraMoved)
		Refresh(false);
}

void CPathDataView::OnLayerChosen(wxCommandEvent&)
{
	m_model.ChooseLayer(m_layers->GetSelection());
	ShowDocumentState();
}

void CPathDataView::OnDisplayUser(wxCommandEvent& event)
{
	m_model.ShowUserPassability(event.IsChecked());
	ShowDocumentState();
}

void CPathDataView::OnPaintButton(wxCommandEvent& event)
{
	for (const PaintButton& row : PaintButtons)
		if (row.id == event.GetId())
			m_model.ChoosePaintMode(row.mode);
	ShowDocumentState();
}

void CPathDataView::OnClearButton(wxCommandEvent& event)
{
	if (event.GetId() == ClearImpassabilityId)
		m_model.ClearImpassability();
	else
		m_model.ClearPassability();
}

void CPathDataView::OnDisplayRoadblocks(wxCommandEvent& event)
{
	m_model.ShowRoadblocks(event.IsChecked());
}

void CPathDataView::OnGenerateRegions(wxCommandEvent&)
{
	// The tree can be refilled at once, since this runs in a button's event and not in one of the
	// tree's own.
	m_model.GenerateRegions();
	FillRoadblockTree();
}

void CPathDataView::OnClearRoadblocks(wxCommandEvent&)
{
	// wxMessageBox answers with wxOK, unlike ShowModal, which gives wxID_OK. The model is told of
	// a refusal as well, as false.
	const int answer =
		wxMessageBox("Are you sure you want to clear all roadblocks?", "TovaraEditor", wxOK | wxCANCEL | wxICON_QUESTION, this);
	m_model.ClearAllRoadblocks(answer == wxOK);
	FillRoadblockTree();
}

void CPathDataView::OnTreeSelection(wxTreeEvent& event)
{
	const RoadblockItem* data = ItemData(*m_tree, event.GetItem());
	if (data == nullptr || data->value < 0)
		m_model.SelectNothing();
	else if (data->isRegion)
		m_model.SelectRegion(uint32_t(data->value));
	else
		m_model.SelectGroup(data->value);
}

void CPathDataView::OnTreeActivated(wxTreeEvent& event)
{
	const RoadblockItem* data = ItemData(*m_tree, event.GetItem());
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	if (data == nullptr || !data->isRegion || frame == nullptr || frame->GetView() == nullptr)
		return;
	// The 3D view is repainted only when the model reports that it found something to look at.
	if (m_model.LookAtRegion(uint32_t(data->value), frame->GetView()->GetCore().GetCamera()))
		frame->GetView()->Refresh(false);
}

void CPathDataView::OnTreeRightClick(wxTreeEvent& event)
{
	const RoadblockItem* data = ItemData(*m_tree, event.GetItem());
	if (data == nullptr || data->value < 0)
		return;
	const int32_t group = data->isRegion ? m_model.GetRegionGroup(uint32_t(data->value)) : data->value;
	wxTextEntryDialog dialog(this, "Roadblock Region Group ID", "Roadblock Region Props", wxString::Format("%d", group));
	long chosen = 0;
	// Cancel, text that is not a whole number, and values outside 0 to INT32_MAX change nothing.
	// The range is tested before the cast: with a 64-bit long, 4294967299 would otherwise wrap
	// round to group 3.
	if (dialog.ShowModal() != wxID_OK || !dialog.GetValue().ToLong(&chosen) || chosen < 0 || chosen > INT32_MAX)
		return;
	// Entering 7 on a region of group 3 moves that region alone; entering it on group 3 itself
	// renumbers the group.
	const bool changed = data->isRegion ? m_model.SetRegionGroup(uint32_t(data->value), int32_t(chosen))
										: m_model.RenumberGroup(group, int32_t(chosen));
	// Refilling deletes the item this event is about, so it is put off until the handler has
	// returned.
	if (changed)
		CallAfter([this]
			{ FillRoadblockTree(); });
}

void CPathDataView::OnRegionsMoved()
{
	// Every region lies under a group now, however deep (a region dropped on a region).
	std::vector<RoadblockGroupNode> listed;
	const wxTreeItemId root = m_tree->GetRootItem();
	wxTreeItemIdValue groupCookie;
	for (wxTreeItemId group = m_tree->GetFirstChild(root, groupCookie); group.IsOk(); group = m_tree->GetNextChild(root, groupCookie))
	{
		listed.push_back(RoadblockGroupNode{ItemData(*m_tree, group)->value, {}});
		// Walks the group's whole branch with a stack and flattens it. If region 8 was dropped on
		// region 5 in group 3, the group's pass lists 5, the pass over 5 lists 8, and the result
		// is group 3 with {5, 8}. A group left without regions is still listed, with none.
		std::vector<wxTreeItemId> pending{group};
		while (!pending.empty())
		{
			const wxTreeItemId item = pending.back();
			pending.pop_back();
			wxTreeItemIdValue cookie;
			for (wxTreeItemId child = m_tree->GetFirstChild(item, cookie); child.IsOk(); child = m_tree->GetNextChild(item, cookie))
			{
				// Pushed whatever it is, so regions below an item that is not itself a region are
				// reached too.
				pending.push_back(child);
				const RoadblockItem* data = ItemData(*m_tree, child);
				if (data != nullptr && data->isRegion)
					listed.back().regions.push_back(uint32_t(data->value));
			}
		}
	}
	m_model.TakeGroupsAsListed(listed);
	// The toolkit is still inside the drag's handler: the tree is filled again after it.
	CallAfter([this]
		{ FillRoadblockTree(); });
}

void CPathDataView::OnIdle(wxIdleEvent& event)
{
	// This is how the panel follows changes made elsewhere, such as a paint mode chosen by key in
	// the 3D view.
	ShowDocumentState();
	event.Skip();
}

void RegisterPassabilityTools()
{
	RegisterPassabilityTool();
	RegisterToolPanel(CommandModePassability, &MakePathDataView);
}
