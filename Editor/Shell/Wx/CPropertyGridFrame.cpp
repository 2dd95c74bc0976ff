#include "CPropertyGridFrame.h"

#include "CNumberEdit.h"
#include "CPropertiesBar.h"
#include "WxText.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>

#include <algorithm>

namespace
{
constexpr char CategoryPrefix[] = "category:";

// The widest value the grid makes room for: a place on a map (at most 512 m a side) to the five
// decimals rows are written with.
constexpr char WidestValue[] = "-888.88888";

wxString RowName(PropertyRow row)
{
	return wxString::Format("row%d", int(row));
}

// A number row's in-place editor: the grid's text box with the number box's filter, so that a
// letter never reaches the row.
class NumberRowEditor final : public wxPGTextCtrlEditor
{
public:
	wxString GetName() const override { return "NumberRow"; }
	wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& position, const wxSize& size) const override
	{
		wxPGWindowList made = wxPGTextCtrlEditor::CreateControls(grid, property, position, size);
		if (auto* box = dynamic_cast<wxTextCtrl*>(made.GetPrimary()))
			FilterNumberTyping(*box);
		return made;
	}
};

// The grid owns its editors once registered; one serves every number row of every grid.
const wxPGEditor* NumberEditor()
{
	static const wxPGEditor* const editor = wxPropertyGrid::RegisterEditorClass(new NumberRowEditor());
	return editor;
}
} // namespace

CPropertyGridFrame::CPropertyGridFrame(CPropertiesBar& bar, wxWindow* parent)
	: wxPropertyGridManager(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize()),
	  m_bar(bar)
{
	// The toolkit's grid made with its description pane lays that pane out before it knows its
	// own width (at its first size event, with a placeholder width) and gives it a negative
	// width, which the window system refuses with a warning at every start. So the grid learns
	// its size first, then gets the pane, laid out at that size. It lays the pane out at the
	// grid's size less a margin: the grid is never made smaller than it needs.
	const wxSize size = parent->GetClientSize();
	RecalculatePositions(size.x, size.y);
	SetWindowStyleFlag(GetWindowStyleFlag() | wxPG_DESCRIPTION);
	RecalculatePositions(size.x, size.y);
	SetMinSize(wxSize(GridSmallestWidth, GridSmallestHeight));
	SetName("PropertyGrid");
	AddPage("Properties");
	// The names keep their column, wide enough for every row's, however wide the bar is made:
	// the values take what is left.
	m_nameWidth = MeasureNameColumn();
	SetSplitterPosition(m_nameWidth);
	Bind(wxEVT_PG_CHANGING, &CPropertyGridFrame::OnChanging, this);
}

int CPropertyGridFrame::MeasureNameColumn()
{
	// A label stands indented by its row's depth and padded; measured on a row of a category,
	// the deepest a row stands.
	wxPropertyGridPage* page = GetPage(0);
	wxPGProperty* category = page->Insert(page->GetRoot(), -1, new wxPropertyCategory(wxString(), "probe"));
	wxPGProperty* row = page->Insert(category, -1, new wxStringProperty(wxString(), "probeRow"));
	int widest = 0;
	for (const L_String& label : PropertyPageModel::RowLabels())
	{
		row->SetLabel(ToWx(label));
		widest = std::max(widest, page->GetColumnFullWidth(row, 0));
	}
	DeleteProperty(category);
	return GetGrid()->GetMarginWidth() + widest;
}

int CPropertyGridFrame::GetWholeWidth() const
{
	// (A choice row's drop button shows beside a short text: "True", a creature's name.)
	const int value = GetGrid()->GetTextExtent(WidestValue).x + 2 * wxPG_XBEFORETEXT;
	return m_nameWidth + value + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + GetWindowBorderSize().x;
}

wxPGProperty* CPropertyGridFrame::CategoryFor(const L_String& name)
{
	const wxString id = CategoryPrefix + ToWx(name);
	if (wxPGProperty* found = GetPropertyByName(id))
		return found;
	return GetPage(0)->Insert(GetPage(0)->GetRoot(), -1, new wxPropertyCategory(ToWx(name), id));
}

void CPropertyGridFrame::RemoveEmptyCategories()
{
	wxPGProperty* root = GetPage(0)->GetRoot();
	for (int i = int(root->GetChildCount()) - 1; i >= 0; --i)
	{
		wxPGProperty* child = root->Item(unsigned(i));
		if (child->IsCategory() && child->GetChildCount() == 0)
			DeleteProperty(child);
	}
}

void CPropertyGridFrame::DeleteAllRows()
{
	GetPage(0)->Clear();
	m_properties.fill(nullptr);
	m_insertions.fill(0);
	ForgetDescriptionOfNoRow();
}

void CPropertyGridFrame::SyncFrom(const PropertyPageModel& model)
{
	if (model.GetRevision() == m_syncedRevision && model.GetRevision() != 0)
		return;
	m_syncedRevision = model.GetRevision();
	Freeze();
	// Rows that left the page, or came back with other labels, go first.
	for (size_t i = 0; i < PropertyRowCount; ++i)
	{
		const PropertyRowState& state = model.GetRow(PropertyRow(i));
		if (m_properties[i] != nullptr && (!state.present || state.insertion != m_insertions[i]))
		{
			DeleteProperty(m_properties[i]);
			m_properties[i] = nullptr;
			m_insertions[i] = 0;
		}
	}
	RemoveEmptyCategories();
	for (PropertyRow row : model.GetOrder())
	{
		const size_t i = size_t(row);
		const PropertyRowState& state = model.GetRow(row);
		if (m_properties[i] == nullptr)
		{
			wxPGProperty* property = nullptr;
			if (state.editor == PropertyEditor::Choice)
			{
				wxArrayString choices;
				for (const L_String& choice : state.choices)
					choices.Add(ToWx(choice));
				property = new wxEditEnumProperty(ToWx(state.label), RowName(row), choices, wxArrayInt(), ToWx(state.text));
			}
			else
				property = new wxStringProperty(ToWx(state.label), RowName(row), ToWx(state.text));
			if (state.editor == PropertyEditor::Number)
				property->SetEditor(NumberEditor());
			property->SetHelpString(ToWx(state.description));
			wxPGProperty* parent = state.category.IsEmpty() ? GetPage(0)->GetRoot() : CategoryFor(state.category);
			m_properties[i] = GetPage(0)->Insert(parent, -1, property);
			m_insertions[i] = state.insertion;
		}
		else if (m_properties[i]->GetValueAsString() != ToWx(state.text))
			m_properties[i]->SetValueFromString(ToWx(state.text));
	}
	Thaw();
	ForgetDescriptionOfNoRow();
	GetGrid()->Refresh(false);
}

void CPropertyGridFrame::EndEdit()
{
	wxPropertyGrid* grid = GetGrid();
	if (grid->GetSelectedProperty() == nullptr || grid->GetEditorControl() == nullptr)
		return;
	// The editor's text goes to the write-back whether or not the editor still has the focus: a
	// click elsewhere has taken the focus already, and the toolkit would commit only at its next
	// idle pass, after that click changed the selection the text was typed for.
	grid->CommitChangesFromEditor();
	// The row is left: its editor goes with it, so that the text cannot be committed again later,
	// to whatever is selected then.
	grid->ClearSelection(false);
	ForgetDescriptionOfNoRow();
}

void CPropertyGridFrame::ForgetDescriptionOfNoRow()
{
	// The toolkit keeps describing the last row selected, also once it is gone.
	if (GetGrid()->GetSelection() == nullptr)
		SetDescription(wxEmptyString, wxEmptyString);
}

void CPropertyGridFrame::OnChanging(wxPropertyGridEvent& event)
{
	wxPGProperty* property = event.GetProperty();
	for (size_t i = 0; i < PropertyRowCount; ++i)
	{
		if (m_properties[i] != property || property == nullptr)
			continue;
		// As the row would show the value: a choice picked from a list comes as its number.
		wxVariant value = event.GetValue();
		const L_String text = FromWx(property->ValueToString(value));
		// The grid stores nothing itself: the write-back runs now, on the items the edit was
		// made for (a pick that ends the edit changes the selection right after), and stores
		// what it accepts in the model; the grid shows that once its event is over.
		event.Veto();
		event.SetValidationFailureBehavior(0);
		m_bar.OnRowEdited(PropertyRow(i), text);
		CallAfter([this]
			{ SyncFrom(m_bar.GetModel()); });
		return;
	}
}
