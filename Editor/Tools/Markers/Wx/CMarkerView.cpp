/*
 * Puts the panel model on screen as a type combo and a tree of placed markers. Widget events go to
 * the model, which changes the document and sends hints; a hint comes back through OnUpdate, where
 * the model is updated first and the tree then filled again from it. Filling selects rows itself,
 * so m_filling keeps that from being taken for the user's clicks. The combo is matched to the
 * current type in idle time.
 */
#include "CMarkerView.h"

#include "CMainFrame.h"
#include "CMarkerTool.h"
#include "CMarkerTypeList.h"
#include "CRasterView.h"
#include "CWedDoc.h"
#include "L_MFC_MultiTreeCtrl.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"
#include "TreeRows.h"
#include "WxText.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <vector>

namespace
{
// A marker's node carries its id; type nodes carry none.
class MarkerNodeData : public wxTreeItemData
{
public:
	explicit MarkerNodeData(uint32_t markerId) : id(markerId) {}
	uint32_t id;
};

CFormView* MakeMarkerView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	// The parent window owns the new view and deletes it with its other children.
	return new CMarkerView(parent, document, hints);
}

const MarkerNodeData* NodeData(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
	// Gives null for an invalid item and for a type's row, so callers need just one test to know
	// they have a marker.
	return item.IsOk() ? dynamic_cast<const MarkerNodeData*>(tree.GetItemData(item)) : nullptr;
}
}

CMarkerView::CMarkerView(wxWindow* parent, CWedDoc& document, UpdateHints& hints) : CFormView(parent), m_model(&document, &hints)
{
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Marker Panel"), 0, wxALL, 4);
	wxStaticBoxSizer* typeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Marker type");
	m_types = new wxChoice(typeBox->GetStaticBox(), TypeComboId, wxDefaultPosition, wxSize(ListWidth, -1));
	typeBox->Add(m_types, 0, wxEXPAND | wxALL, 4);
	column->Add(typeBox, 0, wxEXPAND | wxALL, 4);
	column->Add(new wxStaticText(this, wxID_ANY, "Used markers"), 0, wxLEFT | wxTOP, 4);
	// With the root hidden, the types become the top rows of the tree.
	m_tree = new L_MFC_MultiTreeCtrl(this, TreeId, wxDefaultPosition, wxSize(ListWidth, -1),
		L_MFC_MultiTreeCtrl::DefaultStyle | wxTR_HIDE_ROOT);
	m_tree->SetName("UsedMarkers");
	column->Add(m_tree, 1, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_types->Bind(wxEVT_CHOICE, &CMarkerView::OnTypeChosen, this);
	m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CMarkerView::OnTreeActivated, this);
	m_tree->Bind(wxEVT_TREE_KEY_DOWN, &CMarkerView::OnTreeKey, this);
	MultiSelectModel::Callbacks callbacks;
	callbacks.clicked = [this](MultiSelectModel::Button)
	{ OnTreeClicked(); };
	m_tree->SetCallbacks(std::move(callbacks));
	Bind(wxEVT_IDLE, &CMarkerView::OnIdle, this);

	// The model comes first, as both fills read from it, and the width is measured from the rows
	// they leave.
	m_model.InitialUpdate();
	FillTypeCombo();
	FillTree();
	WidenTreeForItsTypes(); // before the frame measures the form for its column
}

void CMarkerView::FillTypeCombo()
{
	m_types->Clear();
	for (const MarkerPanelModel::TypeEntry& entry : m_model.GetTypes())
		m_types->Append(ToWx(entry.name));
	// A position of -1 leaves the combo with nothing chosen.
	m_types->SetSelection(m_model.GetChosenPosition());
}

void CMarkerView::FillTree()
{
	m_filling = true;
	// Read before the items are deleted. Open rows are matched by position, which works as long as
	// the types keep their order between fills.
	const std::vector<bool> opened = ExpandedChildrenOfRoot(*m_tree);
	m_tree->DeleteAllItems();
	const wxTreeItemId root = m_tree->AddRoot("Markers");
	for (size_t position = 0; position < m_model.GetTree().size(); ++position)
	{
		const MarkerPanelModel::TypeNode& type = m_model.GetTree()[position];
		const wxTreeItemId node = m_tree->AppendItem(root, ToWx(type.text));
		for (const MarkerPanelModel::MarkerNode& marker : type.markers)
		{
			// The tree owns the node data and deletes it with the item, so data pointers end at
			// the next fill.
			const wxTreeItemId child = m_tree->AppendItem(node, ToWx(marker.text), -1, -1, new MarkerNodeData(marker.id));
			if (marker.selected)
			{
				m_tree->SelectItem(child, MultiSelectModel::StateSelected, MultiSelectModel::StateSelected);
				m_tree->EnsureVisible(child);
			}
		}
		// A type the user opened stays open even if the model doesn't ask for it; rows beyond the
		// old tree follow the model alone.
		if (type.expanded || (position < opened.size() && opened[position]))
			m_tree->Expand(node);
	}
	ShowTreeRowsNow(*m_tree);
	m_filling = false;
}

void CMarkerView::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	m_model.OnUpdate(code);
	FillTree();
	if (WidenTreeForItsTypes())
		Refit();
}

// Only ever widens: with a minimum of 200, rows needing 240 raise it to 240 and give true, while
// rows needing 180 change nothing and give false, so the form is not laid out again.
bool CMarkerView::WidenTreeForItsTypes()
{
	// A type's row, its name and count, shows whole: the types are few and their names short,
	// unlike the markers' own names under them, of which a long one shows in part.
	const int whole = TopRowsWholeWidth(*m_tree);
	if (whole <= m_tree->GetMinSize().x)
		return false;
	m_tree->SetMinSize(wxSize(whole, -1));
	return true;
}

void CMarkerView::OnTypeChosen(wxCommandEvent&)
{
	m_model.ChooseType(m_types->GetSelection());
}

void CMarkerView::OnTreeClicked()
{
	if (m_filling)
		return;
	// The ids are gathered before the model is called, since its hint can refill the tree and
	// delete the items being walked. Type rows add no id, so selecting just a type's row deselects
	// the markers.
	std::vector<uint32_t> ids;
	for (wxTreeItemId item = m_tree->GetFirstSelectedItem(); item.IsOk(); item = m_tree->GetNextSelectedItem(item))
		if (const MarkerNodeData* data = NodeData(*m_tree, item))
			ids.push_back(data->id);
	m_model.SelectMarkers(ids);
	if (CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)); frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

void CMarkerView::OnTreeActivated(wxTreeEvent& event)
{
	const MarkerNodeData* data = NodeData(*m_tree, event.GetItem());
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// A type's row has no marker to look at.
	if (data == nullptr || frame == nullptr || frame->GetView() == nullptr)
		return;
	if (m_model.LookAtMarker(data->id, frame->GetView()->GetCore().GetCamera()))
		frame->GetView()->Refresh(false);
}

void CMarkerView::OnTreeKey(wxTreeEvent& event)
{
	// Other keys are passed on, so the tree keeps its own keyboard handling.
	if (event.GetKeyCode() == WXK_DELETE)
		m_model.DeleteSelected();
	else
		event.Skip();
}

void CMarkerView::OnIdle(wxIdleEvent& event)
{
	// The 0 key in the view chooses a type behind the combo's back.
	if (m_types->GetSelection() != m_model.GetChosenPosition())
		m_types->SetSelection(m_model.GetChosenPosition());
	event.Skip();
}

// Registers the tool and ties the markers' command mode to the function that makes this panel.
void RegisterMarkerTools()
{
	RegisterMarkerTool();
	RegisterToolPanel(CommandModeMarkers, &MakeMarkerView);
}
