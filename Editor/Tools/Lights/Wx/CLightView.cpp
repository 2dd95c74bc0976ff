/*
 * Lays out the lighting panel and keeps it in step with m_model. A control's event goes through
 * its handler to the model, and in most cases ShowModel then writes the model's state back to the
 * controls and RepaintView redraws the main view. Hints about changes made elsewhere enter through
 * OnUpdate and end in the same two calls. Where the entries may have changed, FillList must run
 * before ShowModel, which sets the list's selection by row.
 */
#include "CLightView.h"

#include "CLightPropertyDialog2.h"
#include "CLightTool.h"
#include "CMainFrame.h"
#include "CShadowPropertyDialog.h"
#include "CRasterView.h"
#include "ColourSwatches.h"
#include "LightActions.h"
#include "ListRows.h"
#include "ShellCommandIds.h"
#include "ToolPanels.h"

#include <string>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr int ListHeight = 120;

// One slider of the panel; its id serves both as the model's key and as the window id that
// OnSlider looks for.
struct SliderRow
{
	LightPanelModel::SliderId id;
	const char* label;
	bool global; // in the global illumination's group
};
// The order counts twice: it is the order on the panel, and row n here belongs to m_sliders[n].
// That array has seven places for these seven rows, so a new row needs a larger array, or the
// constructor writes past its end.
constexpr SliderRow SliderRows[] = {
	{LightPanelModel::TimeSlider, "Initial time", true},
	{LightPanelModel::ShadowSlider, "Shadow length", true},
	{LightPanelModel::IntensitySlider, "Diffuse Intensity", false},
	{LightPanelModel::RadiusSlider, "Visible Radius", false},
	{LightPanelModel::ConstantSlider, "Constant Attenuation", false},
	{LightPanelModel::LinearSlider, "Linear Attenuation", false},
	{LightPanelModel::QuadraticSlider, "Quadratic Attenuation", false},
};

// Has the signature RegisterToolPanel takes, so the panel can be made on demand. The new window
// belongs to its parent, as wxWidgets children do.
CFormView* MakeLightView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CLightView(parent, document, hints);
}

wxString FromLString(const L_String& text)
{
	return wxString::FromUTF8(text.GetNarrow());
}
}

CLightView::CLightView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_document(document), m_hints(hints), m_model(&document, &hints)
{
	SetName("LightView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, wxID_ANY, "Lighting Panel"), 0, wxALL, 4);

	wxStaticBoxSizer* global = new wxStaticBoxSizer(wxVERTICAL, this, "Global illumination");
	wxStaticBoxSizer* selected = new wxStaticBoxSizer(wxVERTICAL, this, "Selected Light Controls");
	const auto text = [](wxWindow* owner, int id, const char* name)
	{
		wxTextCtrl* made = new wxTextCtrl(owner, id, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
		made->SetName(name);
		return made;
	};
	size_t n = 0;
	for (const SliderRow& row : SliderRows)
	{
		// The controls are made as children of the group's static box, not of the panel, to match
		// the sizer they are laid out in.
		wxStaticBoxSizer* group = row.global ? global : selected;
		wxWindow* box = group->GetStaticBox();
		// Three rows bring extra controls with them. The diffuse swatch goes in ahead of its
		// slider, while the time and shadow rows add theirs after it.
		if (row.id == LightPanelModel::IntensitySlider)
		{
			group->Add(new wxStaticText(box, wxID_ANY, "Diffuse Color"), 0, wxLEFT | wxTOP, 4);
			m_diffuse = new CColorSwatch(box, DiffuseSwatchId);
			m_diffuse->SetName("DiffuseColor");
			group->Add(m_diffuse, 0, wxALL, 4);
		}
		group->Add(new wxStaticText(box, wxID_ANY, row.label), 0, wxLEFT | wxTOP, 4);
		const LightPanelModel::Slider& state = m_model.GetSlider(row.id);
		wxSlider* slider = new wxSlider(box, row.id, state.position, state.low, state.high);
		slider->SetName(row.label);
		slider->Bind(wxEVT_SLIDER, &CLightView::OnSlider, this);
		group->Add(slider, 0, wxEXPAND | wxALL, 2);
		// Counts up once per row whatever else the row adds, which keeps m_sliders parallel to
		// SliderRows.
		m_sliders[n++] = slider;
		if (row.id == LightPanelModel::TimeSlider)
		{
			m_time = text(box, TimeTextId, "TimeOfDay");
			// The time is only shown as text; it is changed with the slider above.
			m_time->SetEditable(false);
			group->Add(m_time, 0, wxEXPAND | wxALL, 2);
		}
		else if (row.id == LightPanelModel::ShadowSlider)
		{
			m_shadow = text(box, ShadowTextId, "ShadowLength");
			group->Add(m_shadow, 0, wxEXPAND | wxALL, 2);
			group->Add(new wxStaticText(box, wxID_ANY, "Ambient Color"), 0, wxLEFT | wxTOP, 4);
			m_ambient = new CColorSwatch(box, AmbientSwatchId);
			m_ambient->SetName("AmbientColor");
			group->Add(m_ambient, 0, wxALL, 4);
			group->Add(new wxStaticText(box, wxID_ANY, "Intensity"), 0, wxLEFT | wxTOP, 4);
			m_intensity = text(box, IntensityTextId, "AmbientIntensity");
			group->Add(m_intensity, 0, wxEXPAND | wxALL, 2);
			wxButton* reset = new wxButton(box, ResetButtonId, "Reset settings");
			reset->Bind(wxEVT_BUTTON, &CLightView::OnReset, this);
			group->Add(reset, 0, wxALL, 4);
		}
	}
	column->Add(global, 0, wxEXPAND | wxALL, 4);
	column->Add(new wxStaticText(this, wxID_ANY, "Used lights"), 0, wxLEFT | wxTOP, 4);
	m_list = new wxListBox(this, LightListId, wxDefaultPosition, wxSize(ListWidth, ListHeight), 0, nullptr, wxLB_EXTENDED);
	m_list->SetName("UsedLights");
	column->Add(m_list, 0, wxEXPAND | wxALL, 4);
	column->Add(selected, 0, wxEXPAND | wxALL, 4);
	// The presets exist for the document's named copies of the lighting but stay hidden and
	// disabled: what choosing one would do is not settled.
	wxStaticText* presetLabel = new wxStaticText(this, wxID_ANY, "Presets");
	m_presets = new wxListBox(this, PresetListId);
	m_presets->SetName("Presets");
	column->Add(presetLabel, 0, wxLEFT | wxTOP, 4);
	column->Add(m_presets, 0, wxEXPAND | wxALL, 4);
	wxWindow* presetControls[] = {presetLabel, m_presets, new wxButton(this, PresetAddId, "Add"),
		new wxButton(this, PresetDeleteId, "Delete"), new wxButton(this, PresetSaveId, "Save")};
	for (wxWindow* control : presetControls)
	{
		// The label and the list are in the column already, and a window can have only one place
		// in a sizer.
		if (control != presetLabel && control != m_presets)
			column->Add(control, 0, wxALL, 2);
		control->Disable();
		control->Hide();
	}
	SetSizer(column);

	// Typed values are taken when the edit loses the focus, not at each key.
	m_shadow->Bind(wxEVT_KILL_FOCUS, &CLightView::OnShadowTyped, this);
	m_intensity->Bind(wxEVT_KILL_FOCUS, &CLightView::OnIntensityTyped, this);
	m_ambient->Bind(wxEVT_BUTTON, &CLightView::OnAmbient, this);
	m_diffuse->Bind(wxEVT_BUTTON, &CLightView::OnDiffuse, this);
	m_list->Bind(wxEVT_LISTBOX, &CLightView::OnListSelection, this);
	m_list->Bind(wxEVT_LISTBOX_DCLICK, &CLightView::OnListDoubleClick, this);
	m_list->Bind(wxEVT_KEY_DOWN, &CLightView::OnListKey, this);
	m_list->Bind(wxEVT_CONTEXT_MENU, &CLightView::OnListMenu, this);
	Bind(wxEVT_MENU, &CLightView::OnKeyframeProperties, this, KeyframePropertiesId);

	// The model has to be brought up to date before its preset names and entries are read below.
	m_model.InitialUpdate();
	for (const std::string& name : m_model.GetPresetNames())
		m_presets->Append(wxString::FromUTF8(name));
	FillList();
	ShowModel();
	RepaintView();
}

// Row n of the list is entry n of the model. OnListSelection and OnListDoubleClick depend on this,
// as they use row numbers as entry positions.
void CLightView::FillList()
{
	wxArrayString rows;
	for (const LightPanelModel::Entry& entry : m_model.GetEntries())
		rows.Add(FromLString(entry.name));
	SetListRows(*m_list, rows);
}

void CLightView::ShowModel()
{
	for (size_t n = 0; n < std::size(SliderRows); ++n)
	{
		const LightPanelModel::Slider& state = m_model.GetSlider(SliderRows[n].id);
		// The range goes first because a slider cannot hold a value outside it: position 50 would
		// not fit one still running from 0 to 10.
		m_sliders[n]->SetRange(state.low, state.high);
		m_sliders[n]->SetValue(state.position);
		m_sliders[n]->Enable(state.enabled);
	}
	// ChangeValue sends no text event, so a refresh is not mistaken for typing.
	m_time->ChangeValue(m_model.GetTimeText());
	m_shadow->ChangeValue(m_model.GetShadowText());
	m_intensity->ChangeValue(m_model.GetIntensityText());
	m_ambient->SetColorValue(m_model.GetAmbientColor());
	m_diffuse->SetColorValue(m_model.GetDiffuseColor());
	m_diffuse->Enable(m_model.IsDiffuseEnabled());
	std::vector<bool> selected;
	for (const LightPanelModel::Entry& entry : m_model.GetEntries())
		selected.push_back(entry.selected);
	SetListSelections(*m_list, selected);
}

// Does nothing when the panel is not inside a CMainFrame or the frame has no view. Otherwise it
// only marks the view for painting, without erasing the background first.
void CLightView::RepaintView()
{
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

// The model takes the hint first, so that the entries compared and shown below are the current
// ones.
void CLightView::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	m_model.OnUpdate(code);
	// An equal count does not prove equal rows, since a changed light may have a new name. These
	// codes therefore refill the list in any case; for others a differing count decides.
	if (m_list->GetCount() != m_model.GetEntries().size() || code == HintLightPlaced || code == HintLightChanged ||
		code == HintLightDeleted || code == HintLightDeleteSelected)
		FillList();
	ShowModel();
	RepaintView();
}

// One handler serves all the sliders and finds the row by window id. The model may settle on
// another position than the one dragged to, so everything is shown again from it.
void CLightView::OnSlider(wxCommandEvent& event)
{
	for (size_t n = 0; n < std::size(SliderRows); ++n)
		if (SliderRows[n].id == event.GetId())
			m_model.MoveSlider(SliderRows[n].id, m_sliders[n]->GetValue());
	ShowModel();
	RepaintView();
}

// Runs on each loss of focus, even when nothing was typed, so the model can be given the very text
// it supplied. ShowModel then replaces the typed text with the model's own.
void CLightView::OnShadowTyped(wxFocusEvent& event)
{
	m_model.TypeShadowLength(m_shadow->GetValue().ToStdString());
	ShowModel();
	event.Skip();
}

void CLightView::OnIntensityTyped(wxFocusEvent& event)
{
	m_model.TypeIntensity(m_intensity->GetValue().ToStdString());
	ShowModel();
	RepaintView();
	event.Skip();
}

// The colour is read from the swatch, as the event does not carry it.
void CLightView::OnAmbient(wxCommandEvent&)
{
	L_Color color;
	m_ambient->GetColorValue(color);
	m_model.SetAmbientColor(color);
	RepaintView();
}

void CLightView::OnDiffuse(wxCommandEvent&)
{
	L_Color color;
	m_diffuse->GetColorValue(color);
	m_model.SetDiffuseColor(color);
	ShowModel();
	RepaintView();
}

void CLightView::OnReset(wxCommandEvent&)
{
	m_model.ResetSettings();
	ShowModel();
	RepaintView();
}

// Reads the whole selection instead of the event's row, because in an extended list one click can
// change several rows. Rows 0 and 2 selected give positions 0 and 2; none selected gives an empty
// list, which is passed on too.
void CLightView::OnListSelection(wxCommandEvent&)
{
	wxArrayInt selections;
	m_list->GetSelections(selections);
	std::vector<uint32_t> positions;
	for (int n : selections)
		if (n >= 0)
			positions.push_back(uint32_t(n));
	m_model.SelectEntries(positions);
	ShowModel();
	RepaintView();
}

void CLightView::OnListDoubleClick(wxCommandEvent& event)
{
	const int n = event.GetSelection();
	const std::vector<LightPanelModel::Entry>& entries = m_model.GetEntries();
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// The row is tested for being negative before the cast, which would turn -1 into a huge index.
	if (n < 0 || size_t(n) >= entries.size() || frame == nullptr || frame->GetView() == nullptr)
		return;
	// The view's own camera is handed over, and a repaint follows only if the model reports
	// success.
	if (m_model.LookAtLight(entries[size_t(n)].data, frame->GetView()->GetCore().GetCamera()))
		RepaintView();
}

void CLightView::OnListKey(wxKeyEvent& event)
{
	// Other keys are skipped so that the list box still handles the arrows and the like; Delete
	// stops here.
	if (event.GetKeyCode() != WXK_DELETE)
	{
		event.Skip();
		return;
	}
	m_model.DeleteSelected();
	FillList();
	ShowModel();
	RepaintView();
}

void CLightView::OnListMenu(wxContextMenuEvent&)
{
	// Only the key at midnight is edited; the other items have nothing to do.
	wxMenu menu;
	menu.Append(InsertKeyframeId, "Insert keyframe")->Enable(false);
	menu.Append(RemoveKeyframeId, "Remove keyframe")->Enable(false);
	// Needs a selected light or the sun, the same condition OnKeyframeProperties tests again.
	menu.Append(KeyframePropertiesId, "Keyframe properties")->Enable(m_model.GetFirstSelectedTarget() != nullptr);
	menu.Append(ResetKeyframesId, "Reset keyframes")->Enable(false);
	// Returns only after the menu has closed, so the local menu lives long enough. The choice
	// arrives at the panel as a menu event, bound in the constructor.
	PopupMenu(&menu);
}

void CLightView::OnKeyframeProperties(wxCommandEvent&)
{
	// Asked for again because the command can also arrive without the menu; with no target nothing
	// opens.
	CLightItem* target = m_model.GetFirstSelectedTarget();
	if (target == nullptr)
		return;
	CLightPropertyDialog2 dialog(this, m_document, m_hints, *target);
	// Only OK can have changed what the panel shows, whereas the view is repainted after Cancel as
	// well.
	if (dialog.ShowModal() == wxID_OK)
		ShowModel();
	RepaintView();
}

// Also registers the shadow commands, so this one call sets up everything the lighting tools need.
void RegisterLightTools()
{
	RegisterLightTool();
	RegisterToolPanel(CommandModeLighting, &MakeLightView);
	RegisterShadowCommands();
}
