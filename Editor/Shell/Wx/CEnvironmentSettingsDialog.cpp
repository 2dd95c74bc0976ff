/*
 * Lays out the environment controls once and, for each Run, connects them to a new model working
 * on the given document. A user's change goes to the model at once, and ShowModel then brings all
 * the controls into line, since one change may affect others. A timer ticks the model while the
 * dialog is open. The model exists only inside Run, so the handlers that can fire outside it check
 * for null first.
 */
#include "CEnvironmentSettingsDialog.h"

#include "CWedDoc.h"
#include "ColourSwatches.h"
#include "CNumberEdit.h"
#include "L_MFC_AngleSlider.h"
#include "UpdateHints.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <tuple>

using Model = EnvironmentSettingsDialog;

// Indexed by Model::Trackbar, so the order must follow that enum: the constructor takes a slider's
// id from here and OnScroll searches it to turn the id back into a trackbar.
const int CEnvironmentSettingsDialog::TrackbarIds[Model::TrackbarCount] = {
	IdMinHumidity,
	IdMaxHumidity,
	IdInitialHumidity,
	IdMinWindSpeed,
	IdMaxWindSpeed,
	IdInitialWindSpeed,
	IdLowLightLevel,
	IdHighLightLevel,
	IdFogOfWarAlpha,
	IdGrassDensity,
	IdGrassSpringiness,
	IdGrassMotionResistance,
	IdGrassWindResponse,
	IdGrassObjectResponse,
	IdGrassHeight,
};

namespace
{
// In the order of the grass trackbars, counted from Model::GrassDensity: entry 0 belongs to
// GrassDensity and entry 5 to GrassHeight. The same index is used for m_grassEdits.
constexpr int GrassEditIds[] = {
	CEnvironmentSettingsDialog::IdDensityEdit,
	CEnvironmentSettingsDialog::IdSpringinessEdit,
	CEnvironmentSettingsDialog::IdMotionResistanceEdit,
	CEnvironmentSettingsDialog::IdWindResponseEdit,
	CEnvironmentSettingsDialog::IdObjectResponseEdit,
	CEnvironmentSettingsDialog::IdHeightEdit,
};
constexpr int TimerId = 1;
// A trackbar's width: the three columns side by side fit a frame of 1024 pixels.
constexpr int TrackbarWidth = 120;

// A list as the model has it; rebuilt only when its items differ, so a shown list keeps its
// scroll position.
void ShowList(wxChoice& choice, const Model::List& list)
{
	// The counts are compared first, so the loop never asks the control for an item it does not
	// have.
	bool same = choice.GetCount() == list.items.size();
	for (size_t item = 0; same && item < list.items.size(); ++item)
		same = choice.GetString(unsigned(item)) == ToWx(list.items[item].text);
	if (!same)
	{
		choice.Clear();
		for (const Model::ListItem& item : list.items)
			choice.Append(ToWx(item.text));
	}
	// Checked apart from the items, as the selection can change while the list stays the same, and
	// a rebuilt list has lost its selection.
	if (choice.GetSelection() != list.selection)
		choice.SetSelection(list.selection);
}

// Text that already matches is left alone, which keeps the caret and the selection; ChangeValue
// sends no text event.
void ShowText(wxTextCtrl& edit, const L_String& text)
{
	const wxString shown = ToWx(text);
	if (edit.GetValue() != shown)
		edit.ChangeValue(shown);
}
}

// The timer is owned by the dialog and sends its events there. The controls made here show no real
// values until Run has a model to fill them from.
CEnvironmentSettingsDialog::CEnvironmentSettingsDialog(wxWindow* parent)
	: wxDialog(parent, wxID_ANY, "Environment Settings"), m_grassTimer(this, TimerId)
{
	SetName("EnvironmentSettingsDialog");
	// Every control is made in the window it stays in (a group's box or the dialog): wx shows a
	// control moved into another window only at its next idle pass, which the editor's timers
	// can keep from coming before the dialog opens, and such a control neither paints nor takes
	// clicks.
	static const char* const trackbarTexts[Model::TrackbarCount] = {"Min Humidity", "Max Humidity", "Initial Humidity",
		"Min Wind Speed", "Max Wind Speed", "Initial Wind Speed", "Low light level", "High light level", "Fog of War Alpha", "Density",
		"Springiness %", "Motion Resistance %", "Wind Response %", "Object Response %", "Height (Meters)"};
	// Rows of label, trackbar and, for the grass, its edit.
	auto trackbarRows = [this](wxWindow* box, std::initializer_list<Model::Trackbar> trackbars, bool withEdits)
	{
		wxFlexGridSizer* grid = new wxFlexGridSizer(withEdits ? 3 : 2, 4, 6);
		for (const Model::Trackbar trackbar : trackbars)
		{
			// The model's table gives the range, and the slider starts at its minimum until
			// ShowModel moves it.
			const Model::Range range = Model::TrackbarRanges[trackbar];
			wxStaticText* label = new wxStaticText(box, wxID_ANY, trackbarTexts[trackbar]);
			wxSlider* slider = new wxSlider(box, TrackbarIds[trackbar], range.minimum, range.minimum, range.maximum, wxDefaultPosition, wxSize(TrackbarWidth, -1));
			m_trackbars[trackbar] = slider;
			// Movement during a drag is reported as dragging; the release and the single steps
			// bound below are reported as finished moves, so the model can treat the two
			// differently.
			slider->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& event)
				{ OnScroll(event, true); });
			for (const wxEventType type : {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
					 wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
				slider->Bind(wxEventTypeTag<wxScrollEvent>(type), [this](wxScrollEvent& event)
					{ OnScroll(event, false); });
			grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
			grid->Add(slider, 1, wxEXPAND);
			if (withEdits)
			{
				// Only the grass trackbars may be asked for with edits: one before GrassDensity
				// would make this unsigned difference wrap and index far outside the arrays.
				// GrassHeight gives 5, the last edit.
				const size_t edit = size_t(trackbar - Model::GrassDensity);
				m_grassEdits[edit] = new wxTextCtrl(box, GrassEditIds[edit], wxEmptyString, wxDefaultPosition, wxSize(70, -1));
				// An edit is read when the focus leaves it, not at each key, so half-typed numbers
				// do not reach the model.
				m_grassEdits[edit]->Bind(wxEVT_KILL_FOCUS, &CEnvironmentSettingsDialog::OnGrassEditLeft, this);
				grid->Add(m_grassEdits[edit], 0, wxALIGN_CENTER_VERTICAL);
			}
			// The cloud layer's density bytes stay in the dialog, hidden and disabled.
			if (trackbar == Model::LowLightLevel || trackbar == Model::HighLightLevel)
			{
				// The sliders are still created and stored, because ShowModel goes through the
				// whole of m_trackbars without looking for gaps.
				slider->Disable();
				slider->Hide();
				label->Hide();
			}
		}
		return grid;
	};
	// Puts a caption in front of a control that already exists. The control must have been made in
	// the same box, as the caption is.
	auto labelled = [](wxWindow* box, const char* text, wxWindow* control)
	{
		wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
		row->Add(new wxStaticText(box, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
		row->Add(control, 1, wxALIGN_CENTER_VERTICAL);
		return row;
	};

	wxStaticBoxSizer* precipitation = new wxStaticBoxSizer(wxVERTICAL, this, "Precipitation");
	// The static box, not the dialog, is the parent of everything in the group; the variable is
	// pointed at each next group in turn.
	wxWindow* box = precipitation->GetStaticBox();
	precipitation->Add(trackbarRows(box, {Model::MinHumidity, Model::MaxHumidity, Model::InitialHumidity}, false), 0, wxEXPAND | wxALL, 4);
	precipitation->Add(new wxStaticText(box, IdPrecipitationNote, "Precipitation starts at 80 humidity"), 0, wxALL, 4);
	m_precipitation = new wxChoice(box, IdPrecipitationType);
	precipitation->Add(labelled(box, "Precipitation Type", m_precipitation), 0, wxEXPAND | wxALL, 4);

	wxStaticBoxSizer* wind = new wxStaticBoxSizer(wxVERTICAL, this, "Wind");
	box = wind->GetStaticBox();
	wind->Add(trackbarRows(box, {Model::MinWindSpeed, Model::MaxWindSpeed, Model::InitialWindSpeed}, false), 0, wxEXPAND | wxALL, 4);
	wxBoxSizer* dials = new wxBoxSizer(wxHORIZONTAL);
	// Each entry carries the address of the member to fill, so one loop builds both dials and
	// leaves them in m_direction and m_variance.
	for (const auto& [text, id, dial] : {std::tuple<const char*, int, L_MFC_AngleSlider**>{"Initial Direction", IdDirection, &m_direction},
			 {"Variance", IdVariance, &m_variance}})
	{
		wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
		column->Add(new wxStaticText(box, wxID_ANY, text), 0, wxALIGN_CENTER_HORIZONTAL);
		*dial = new L_MFC_AngleSlider(box, id);
		column->Add(*dial, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
		dials->Add(column, 1, wxALL, 4);
	}
	m_direction->GetModel().SetRange(0, 360);
	m_direction->GetModel().SetZeroDirection(AngleSliderModel::ZeroTop);
	m_variance->GetModel().SetCone(true); // past 180 folds back
	m_variance->GetModel().SetRange(0, 180);
	m_variance->GetModel().SetZeroDirection(AngleSliderModel::ZeroTop);
	wind->Add(dials, 0, wxEXPAND);
	m_windTypes = new wxChoice(box, IdWindType);
	wind->Add(labelled(box, "Wind Type", m_windTypes), 0, wxEXPAND | wxALL, 4);

	wxStaticBoxSizer* sky = new wxStaticBoxSizer(wxVERTICAL, this, "SkyBox/SkyDome");
	box = sky->GetStaticBox();
	// wxRB_GROUP begins a group that the next radio button joins, which makes the two exclude each
	// other.
	m_useSkyBox = new wxRadioButton(box, IdUseSkyBox, "Use SkyBox", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
	m_useSkyDome = new wxRadioButton(box, IdUseSkyDome, "Use SkyDome");
	wxBoxSizer* kinds = new wxBoxSizer(wxHORIZONTAL);
	kinds->Add(m_useSkyBox, 0, wxRIGHT, 12);
	kinds->Add(m_useSkyDome);
	sky->Add(kinds, 0, wxALL, 4);
	m_sky = new wxChoice(box, IdSkyList);
	sky->Add(labelled(box, "Sky Box/ Sky Dome", m_sky), 0, wxEXPAND | wxALL, 4);
	m_wraps[0] = new CNumberEdit(box, IdWrapU, wxDefaultPosition, wxSize(80, -1));
	m_wraps[1] = new CNumberEdit(box, IdWrapV, wxDefaultPosition, wxSize(80, -1));
	wxBoxSizer* wraps = new wxBoxSizer(wxHORIZONTAL);
	wraps->Add(labelled(box, "Wrap U", m_wraps[0]), 0, wxRIGHT, 8);
	wraps->Add(labelled(box, "Wrap V", m_wraps[1]));
	sky->Add(wraps, 0, wxALL, 4);
	m_skyColor = new CColorSwatch(box, IdSkyColor);
	sky->Add(labelled(box, "Sky Color", m_skyColor), 0, wxALL, 4);

	wxStaticBoxSizer* fog = new wxStaticBoxSizer(wxVERTICAL, this, "Fog of War Color");
	box = fog->GetStaticBox();
	m_fogColor = new CColorSwatch(box, IdFogOfWarColor);
	wxButton* fogDefault = new wxButton(box, IdFogDefault, "Default");
	wxBoxSizer* fogRow = new wxBoxSizer(wxHORIZONTAL);
	fogRow->Add(m_fogColor, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
	fogRow->Add(fogDefault, 0, wxALIGN_CENTER_VERTICAL);
	fog->Add(fogRow, 0, wxALL, 4);
	fog->Add(trackbarRows(box, {Model::FogOfWarAlpha}, false), 0, wxEXPAND | wxALL, 4);

	wxStaticBoxSizer* grass = new wxStaticBoxSizer(wxVERTICAL, this, "Grass Properties");
	box = grass->GetStaticBox();
	m_useGrass = new wxCheckBox(box, IdUseGrass, "Use Grass");
	m_grassTint = new CColorSwatch(box, IdGrassTint);
	wxBoxSizer* grassTop = new wxBoxSizer(wxHORIZONTAL);
	grassTop->Add(m_useGrass, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
	grassTop->Add(labelled(box, "Tint:", m_grassTint), 0, wxALIGN_CENTER_VERTICAL);
	grass->Add(grassTop, 0, wxALL, 4);
	m_grassAnimations = new wxChoice(box, IdGrassAnimation);
	grass->Add(labelled(box, "UV Animation", m_grassAnimations), 0, wxEXPAND | wxALL, 4);
	grass->Add(trackbarRows(box, {Model::GrassDensity, Model::GrassSpringiness, Model::GrassMotionResistance, Model::GrassWindResponse, Model::GrassObjectResponse, Model::GrassHeight},
				   true),
		0, wxEXPAND | wxALL, 4);

	wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
	left->Add(precipitation, 0, wxEXPAND | wxBOTTOM, 6);
	left->Add(wind, 0, wxEXPAND);
	wxBoxSizer* middle = new wxBoxSizer(wxVERTICAL);
	middle->Add(sky, 0, wxEXPAND | wxBOTTOM, 6);
	middle->Add(fog, 0, wxEXPAND | wxBOTTOM, 6);
	m_disableClouds = new wxCheckBox(this, IdDisableClouds, "Disable clouds");
	middle->Add(m_disableClouds, 0, wxALL, 4);
	middle->Add(trackbarRows(this, {Model::LowLightLevel, Model::HighLightLevel}, false));
	wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
	columns->Add(left, 0, wxALL, 8);
	columns->Add(middle, 0, wxALL, 8);
	columns->Add(grass, 0, wxALL, 8);
	wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
	all->Add(columns);
	// OK alone: every change is in the world already and Cancel has nothing to take back.
	wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer();
	buttons->AddButton(new wxButton(this, wxID_OK));
	buttons->Realize();
	all->Add(buttons, 0, wxEXPAND | wxALL, 8);
	SetSizerAndFit(all);
	// With no Cancel button, Escape is answered as OK.
	SetEscapeId(wxID_OK);

	// This and the handlers below share one pattern: give the model the new value, then show the
	// whole model again. They use m_model unchecked, relying on the user being able to work these
	// controls only while Run holds a model.
	m_precipitation->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model->SelectPrecipitation(m_precipitation->GetSelection()); ShowModel(); });
	m_windTypes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model->SelectWindType(m_windTypes->GetSelection()); ShowModel(); });
	m_sky->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model->SelectSky(m_sky->GetSelection()); ShowModel(); });
	m_grassAnimations->Bind(wxEVT_CHOICE, [this](wxCommandEvent&)
		{ m_model->SelectGrassAnimation(m_grassAnimations->GetSelection()); ShowModel(); });
	m_direction->SetChangeCallback([this](L_MFC_AngleSlider& dial)
		{ m_model->TurnDirection(dial.GetValue()); ShowModel(); });
	m_variance->SetChangeCallback([this](L_MFC_AngleSlider& dial)
		{ m_model->TurnVariance(dial.GetValue()); ShowModel(); });
	m_disableClouds->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event)
		{ m_model->DisableClouds(event.IsChecked()); ShowModel(); });
	m_useSkyBox->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&)
		{ m_model->UseSkyBox(true); ShowModel(); });
	m_useSkyDome->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&)
		{ m_model->UseSkyBox(false); ShowModel(); });
	m_useGrass->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event)
		{ m_model->UseGrass(event.IsChecked()); ShowModel(); });
	fogDefault->Bind(wxEVT_BUTTON, [this](wxCommandEvent&)
		{ m_model->RestoreFogOfWarDefault(); ShowModel(); });
	for (wxTextCtrl* wrap : m_wraps)
		wrap->Bind(wxEVT_KILL_FOCUS, &CEnvironmentSettingsDialog::OnWrapEditLeft, this);
	// The three swatches share one handler, which tells them apart by id.
	for (CColorSwatch* swatch : {m_skyColor, m_fogColor, m_grassTint})
		swatch->Bind(wxEVT_BUTTON, &CEnvironmentSettingsDialog::OnSwatch, this);
	// A tick that arrives when no model is held is dropped.
	Bind(wxEVT_TIMER, [this](wxTimerEvent&)
		{
			if (m_model != nullptr)
				m_model->Tick(); });
}

// Blocks until the dialog is closed. The model is opened before its values are shown, and the
// timer runs only between the opening and the closing of the model. The document and the hints
// must stay alive throughout, as the model works on them until Close.
void CEnvironmentSettingsDialog::Run(CWedDoc& document, UpdateHints& hints)
{
	m_model = std::make_unique<Model>(&document, hints);
	m_model->Open();
	ShowModel();
	// Sized for the lists just filled before it is centred: a window the toolkit grows once it is
	// on the screen grows from where it stands, past the screen's edge.
	Fit();
	CentreOnParent();
	m_grassTimer.Start(int(Model::GrassTickMs));
	ShowModal();
	// Stopped before the model is closed, so that no further ticks are started for a closed model.
	m_grassTimer.Stop();
	m_model->Close();
	// From here on the pointer is null, which is what the scroll, focus, swatch and timer handlers
	// test for.
	m_model.reset();
}

// Copies the model's state to every control and never the other way. It is called after each
// change, often for the very control the user is working, so sliders, dials, lists and edits are
// written only where they differ.
void CEnvironmentSettingsDialog::ShowModel()
{
	if (m_model == nullptr)
		return;
	const Model& model = *m_model;
	// A slider under the user's hand normally has the model's position already and is not set
	// again; it is moved only when the model holds another value, for example after limiting it.
	for (int32_t trackbar = 0; trackbar < Model::TrackbarCount; ++trackbar)
		if (m_trackbars[trackbar]->GetValue() != model.GetPosition(Model::Trackbar(trackbar)))
			m_trackbars[trackbar]->SetValue(model.GetPosition(Model::Trackbar(trackbar)));
	for (int32_t trackbar = Model::GrassDensity; trackbar <= Model::GrassHeight; ++trackbar)
		ShowText(*m_grassEdits[trackbar - Model::GrassDensity], model.GetGrassEditText(Model::Trackbar(trackbar)));
	if (m_direction->GetValue() != model.GetDirection())
		m_direction->SetValue(model.GetDirection());
	if (m_variance->GetValue() != model.GetVariance())
		m_variance->SetValue(model.GetVariance());
	ShowList(*m_precipitation, model.GetPrecipitationList());
	ShowList(*m_windTypes, model.GetWindTypeList());
	ShowList(*m_sky, model.GetSkyList());
	ShowList(*m_grassAnimations, model.GetGrassAnimationList());
	m_disableClouds->SetValue(model.AreCloudsDisabled());
	// Both buttons are set from the one flag, so exactly one of them is on.
	m_useSkyBox->SetValue(model.UsesSkyBox());
	m_useSkyDome->SetValue(!model.UsesSkyBox());
	for (uint32_t axis = 0; axis < 2; ++axis)
	{
		// The text is shown even while the edits are disabled, so they never keep an outdated
		// value.
		ShowText(*m_wraps[axis], model.GetWrapText(axis));
		m_wraps[axis]->Enable(model.AreWrapEditsEnabled());
	}
	m_skyColor->SetColorValue(model.GetSkyColor());
	m_fogColor->SetColorValue(model.GetFogOfWarColor());
	m_grassTint->SetColorValue(model.GetGrassTint());
	m_skyColor->Refresh();
	m_fogColor->Refresh();
	m_grassTint->Refresh();
	m_useGrass->SetValue(model.UsesGrass());
	// The tint, the animation list and the grass sliders and edits follow this one flag; "Use
	// Grass" itself stays enabled so that the grass can be switched on again.
	const bool grass = model.AreGrassControlsEnabled();
	m_grassAnimations->Enable(grass);
	m_grassTint->Enable(grass);
	for (int32_t trackbar = Model::GrassDensity; trackbar <= Model::GrassHeight; ++trackbar)
	{
		m_trackbars[trackbar]->Enable(grass);
		m_grassEdits[trackbar - Model::GrassDensity]->Enable(grass);
	}
}

// Finds the trackbar from the id of the slider that sent the event and gives the model the
// slider's position. IdFogOfWarAlpha, for example, stands at index 8 of TrackbarIds, so
// m_trackbars[8] is read. An unknown id changes nothing.
void CEnvironmentSettingsDialog::OnScroll(wxScrollEvent& event, bool dragging)
{
	event.Skip();
	if (m_model == nullptr)
		return;
	for (int32_t trackbar = 0; trackbar < Model::TrackbarCount; ++trackbar)
		if (TrackbarIds[trackbar] == event.GetId())
		{
			m_model->MoveTrackbar(Model::Trackbar(trackbar), m_trackbars[trackbar]->GetValue(), dragging);
			ShowModel();
			return;
		}
}

void CEnvironmentSettingsDialog::OnGrassEditLeft(wxFocusEvent& event)
{
	// Focus events must be passed on, or the native edit does not finish its own handling of
	// losing the focus.
	event.Skip();
	if (m_model == nullptr)
		return;
	for (size_t edit = 0; edit < std::size(m_grassEdits); ++edit)
		if (GrassEditIds[edit] == event.GetId())
		{
			// The index leads back to the trackbar by the same offset the constructor used: edit 3
			// is the trackbar three after GrassDensity. ShowModel then replaces what was typed
			// with the text the model settled on.
			m_model->LeaveGrassEdit(Model::Trackbar(Model::GrassDensity + int32_t(edit)), FromWx(m_grassEdits[edit]->GetValue()));
			ShowModel();
			return;
		}
}

void CEnvironmentSettingsDialog::OnWrapEditLeft(wxFocusEvent& event)
{
	event.Skip();
	if (m_model == nullptr)
		return;
	// Only the two wrap edits are bound here, so any id other than IdWrapV means U, which is axis
	// 0.
	const uint32_t axis = event.GetId() == IdWrapV ? 1 : 0;
	m_model->LeaveWrapEdit(axis, FromWx(m_wraps[axis]->GetValue()));
	ShowModel();
}

// Reads the colour the swatch holds when its button event arrives and passes it to the matching
// setter of the model. An id that is none of the three returns early, without showing the model
// again.
void CEnvironmentSettingsDialog::OnSwatch(wxCommandEvent& event)
{
	if (m_model == nullptr)
		return;
	L_Color color;
	switch (event.GetId())
	{
	case IdSkyColor:
		m_skyColor->GetColorValue(color);
		m_model->SetSkyColor(color);
		break;
	case IdFogOfWarColor:
		m_fogColor->GetColorValue(color);
		m_model->SetFogOfWarColor(color);
		break;
	case IdGrassTint:
		m_grassTint->GetColorValue(color);
		m_model->SetGrassTint(color);
		break;
	default:
		return;
	}
	ShowModel();
}
