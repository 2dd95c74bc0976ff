/*
 * Builds the sound panel's controls and keeps them in step with the SoundPanelModel it owns.
 * Control events go to the model, and the Show and Fill methods copy the model's state back into
 * the controls. Hints arrive in OnUpdate, which updates the model before any control is set from
 * it. Setting a control from code sends no wx event, so this copying does not loop back into the
 * handlers. RegisterSoundTools hands over the factory that creates the panel.
 */
#include "CSoundView.h"

#include "CMainFrame.h"
#include "CRasterView.h"
#include "CSoundTool.h"
#include "ListRows.h"
#include "ShellCommandIds.h"
#include "SoundActions.h"
#include "ToolPanels.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace
{
constexpr int ListHeight = 120;

CFormView* MakeSoundView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
{
	return new CSoundView(parent, document, hints);
}

wxString FromLString(const L_String& text)
{
	return wxString::FromUTF8(text.GetNarrow());
}
}

// The controls are built and bound first, and the model is updated before the lists and sliders
// are filled from it. The controls are child windows that wx deletes with the panel, so the
// pointers kept here need no delete.
CSoundView::CSoundView(wxWindow* parent, CWedDoc& document, UpdateHints& hints)
	: CFormView(parent), m_model(&document, &hints)
{
	SetName("SoundView");
	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(new wxStaticText(this, 1582, "Available sounds"), 0, wxLEFT | wxTOP, 4);
	m_available = new wxListBox(this, AvailableListId, wxDefaultPosition, wxSize(ListWidth, ListHeight));
	// The GUI test finds the control by this name.
	m_available->SetName("AvailableSounds");
	column->Add(m_available, 0, wxEXPAND | wxALL, 4);
	m_play = new wxToggleButton(this, PlayButtonId, "Play");
	m_play->SetName("Play");
	column->Add(m_play, 0, wxALL, 4);
	column->Add(new wxStaticText(this, 1583, "Used sounds"), 0, wxLEFT | wxTOP, 4);
	// Extended selection lets Shift and Ctrl mark several rows, which OnUsedSelection passes on as
	// a list of ids.
	m_used = new wxListBox(this, UsedListId, wxDefaultPosition, wxSize(ListWidth, ListHeight), 0, nullptr, wxLB_EXTENDED);
	m_used->SetName("UsedSounds");
	column->Add(m_used, 0, wxEXPAND | wxALL, 4);
	m_mute = new wxCheckBox(this, MuteBoxId, "Mute all sounds");
	column->Add(m_mute, 0, wxALL, 4);

	wxStaticBoxSizer* group = new wxStaticBoxSizer(wxVERTICAL, this, "Selected Sound Controls");
	wxWindow* box = group->GetStaticBox();
	// Makes one labelled slider inside the group's box. It starts disabled until ShowSliders finds
	// a selection the model can edit, and all three sliders share OnSlider, which tells them apart
	// by id.
	const auto slider = [&](int id, const char* label, int low, int high, int value)
	{
		group->Add(new wxStaticText(box, wxID_ANY, label), 0, wxLEFT | wxTOP, 4);
		wxSlider* made = new wxSlider(box, id, value, low, high);
		made->SetName(label);
		made->Disable();
		made->Bind(wxEVT_SLIDER, &CSoundView::OnSlider, this);
		group->Add(made, 0, wxEXPAND | wxALL, 2);
		return made;
	};
	m_minimum = slider(MinimumSliderId, "Minimum Range", SoundPanelModel::MinimumRangeLow, SoundPanelModel::MinimumRangeHigh,
		SoundPanelModel::MinimumRangeLow);
	m_maximum = slider(MaximumSliderId, "Maximum Range", SoundPanelModel::MaximumRangeLow, SoundPanelModel::MaximumRangeHigh,
		SoundPanelModel::MaximumRangeLow);
	m_volume = slider(VolumeSliderId, "Volume", SoundPanelModel::VolumeLow, SoundPanelModel::VolumeHigh, 50);
	column->Add(group, 0, wxEXPAND | wxALL, 4);
	SetSizer(column);

	m_available->Bind(wxEVT_LISTBOX, &CSoundView::OnEventChosen, this);
	m_play->Bind(wxEVT_TOGGLEBUTTON, &CSoundView::OnPlay, this);
	m_used->Bind(wxEVT_LISTBOX, &CSoundView::OnUsedSelection, this);
	m_used->Bind(wxEVT_LISTBOX_DCLICK, &CSoundView::OnUsedDoubleClick, this);
	m_used->Bind(wxEVT_KEY_DOWN, &CSoundView::OnUsedKey, this);
	m_mute->Bind(wxEVT_CHECKBOX, &CSoundView::OnMute, this);

	m_model.InitialUpdate();
	// The available list is filled only here; hints refill just the used list.
	for (const SoundPanelModel::Entry& entry : m_model.GetAvailable())
		m_available->Append(FromLString(entry.name));
	// The position is -1 when there is no placeable event, and then no row is marked.
	if (m_model.GetChosenPosition() >= 0)
		m_available->SetSelection(m_model.GetChosenPosition());
	m_mute->SetValue(m_model.IsMuted());
	FillUsed();
	ShowUsedSelection();
	ShowSliders();
}

// Only the hint's code counts here; sender and family are ignored.
void CSoundView::OnUpdate(HintReceiver*, uint32_t, int32_t code)
{
	m_model.OnUpdate(code);
	switch (code)
	{
	case HintSoundPlaced:
		FillUsed();
		[[fallthrough]];
	case HintSoundSelection:
		ShowUsedSelection();
		ShowSliders();
		break;
	case HintSoundDeleted:
	case HintSoundChanged:
		// Rows refilled in place keep their marks: a row a deletion moved up must not take
		// the deleted one's.
		FillUsed();
		ShowUsedSelection();
		break;
	default:
		ShowPlay(); // the preview's tick: a preview that ended by itself reads "Play" again
		break;
	}
}

// Row n of the list is entry n of GetUsed. ShowUsedSelection and the handlers rely on this to turn
// rows into sound ids and back.
void CSoundView::FillUsed()
{
	wxArrayString rows;
	for (const SoundPanelModel::Entry& entry : m_model.GetUsed())
		rows.Add(FromLString(entry.name));
	SetListRows(*m_used, rows);
}

void CSoundView::ShowUsedSelection()
{
	// In a list with extended selection SetSelection adds a mark and leaves the others, so the old
	// marks have to go first.
	m_used->DeselectAll();
	const std::vector<SoundPanelModel::Entry>& used = m_model.GetUsed();
	// With sounds 4, 7 and 9 listed and 9 selected, row 2 is marked; an id without a row marks
	// nothing.
	for (uint32_t id : m_model.GetUsedSelection())
		for (size_t n = 0; n < used.size(); ++n)
			if (uint32_t(used[n].data) == id)
				m_used->SetSelection(int(n));
}

void CSoundView::ShowSliders()
{
	const bool enabled = m_model.AreSlidersEnabled();
	m_minimum->Enable(enabled);
	m_maximum->Enable(enabled);
	m_volume->Enable(enabled);
	// Disabled sliders go on showing their last values.
	if (!enabled)
		return;
	m_minimum->SetValue(m_model.GetMinimumSlider());
	m_maximum->SetValue(m_model.GetMaximumSlider());
	m_volume->SetValue(m_model.GetVolumeSlider());
}

void CSoundView::ShowPlay()
{
	const wxString caption = m_model.GetPlayCaption();
	// This runs on every preview tick, so caption and state are set only where they differ, which
	// spares needless redraws.
	if (m_play->GetLabel() != caption)
		m_play->SetLabel(caption);
	if (m_play->GetValue() != m_model.IsPreviewing())
		m_play->SetValue(m_model.IsPreviewing());
}

// Refresh only queues a repaint. Without a main frame above the panel, or without a view in it,
// nothing happens.
void CSoundView::RepaintView()
{
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	if (frame != nullptr && frame->GetView() != nullptr)
		frame->GetView()->Refresh(false);
}

void CSoundView::OnEventChosen(wxCommandEvent&)
{
	const int chosen = m_available->GetSelection();
	// With no row chosen the model keeps its current event.
	if (chosen != wxNOT_FOUND)
		m_model.ChooseEvent(chosen);
	ShowPlay();
}

void CSoundView::OnPlay(wxCommandEvent&)
{
	m_model.PlayOrStop();
	ShowPlay();
}

// The model selects by sound id, not by row, so the marked rows are translated first; a row beyond
// the model's entries is dropped.
void CSoundView::OnUsedSelection(wxCommandEvent&)
{
	wxArrayInt selections;
	m_used->GetSelections(selections);
	const std::vector<SoundPanelModel::Entry>& used = m_model.GetUsed();
	std::vector<uint32_t> ids;
	for (int n : selections)
		if (n >= 0 && size_t(n) < used.size())
			ids.push_back(uint32_t(used[size_t(n)].data));
	m_model.SelectUsed(ids);
	ShowSliders();
	RepaintView();
}

void CSoundView::OnUsedDoubleClick(wxCommandEvent& event)
{
	const int n = event.GetSelection();
	const std::vector<SoundPanelModel::Entry>& used = m_model.GetUsed();
	CMainFrame* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
	// A row of -1 means that no entry was hit.
	if (n < 0 || size_t(n) >= used.size() || frame == nullptr || frame->GetView() == nullptr)
		return;
	// An id the model cannot find gives false, and then there is nothing to repaint.
	if (m_model.LookAtSound(uint32_t(used[size_t(n)].data), frame->GetView()->GetCore().GetCamera()))
		RepaintView();
}

void CSoundView::OnUsedKey(wxKeyEvent& event)
{
	if (event.GetKeyCode() != WXK_DELETE)
	{
		// Skip lets the list handle the other keys, so the arrows still move through it.
		event.Skip();
		return;
	}
	// The list's own Delete: the key goes no further.
	m_model.DeleteSelected();
	RepaintView();
}

void CSoundView::OnMute(wxCommandEvent& event)
{
	m_model.SetMuted(event.IsChecked());
}

void CSoundView::OnSlider(wxCommandEvent& event)
{
	if (event.GetId() == MinimumSliderId)
		m_model.MoveMinimumSlider(m_minimum->GetValue());
	else if (event.GetId() == MaximumSliderId)
		m_model.MoveMaximumSlider(m_maximum->GetValue());
	else
		m_model.MoveVolumeSlider(m_volume->GetValue());
	// One range can push the other: from 20 and 40, a minimum of 45 makes both 45. All the sliders
	// are therefore set from the model again.
	ShowSliders();
}

void RegisterSoundTools()
{
	RegisterSoundTool();
	// Ties the sound mode to the factory, so the panel can be made without its class being known
	// to the caller.
	RegisterToolPanel(CommandModeSounds, &MakeSoundView);
}
