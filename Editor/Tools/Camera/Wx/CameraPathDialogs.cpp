/*
 * Builds one dialog for a camera path and one for a single node of it, and runs each as a call
 * that blocks until the user answers. A dialog owns its model: the constructor opens the model
 * first, then fills the controls from it. The path's dialog keeps edits in its controls until OK
 * copies them into the model, while the node's dialog passes slider moves on at once. Both close
 * through the shared templates, where the model may refuse the typed name or is told of a Cancel.
 * After OK the caller receives the model's outcome.
 */
#include "CameraPathDialogs.h"

#include "CKeyframeTimeline.h"
#include "ColourSwatches.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <limits>

namespace
{
using Node = ControlPointPropertiesModel;

constexpr int NameEditId = 1296;
constexpr int SplineTypeId = 1419;
constexpr int DurationId = 1420;
constexpr int ColorId = 1422;
constexpr int TimelineId = 1423;
constexpr int ArcLengthId = 1260;
constexpr int RotationId = 1261;
constexpr int DefaultsId = 1012; // "Default Velocity" and "Defaults"
// The sliders take consecutive ids from here in the order of Node::Slider, and OnSlider subtracts
// this base to get the index back: 1014 gives 1, continuity.
constexpr int FirstSliderId = 1013; // tension, continuity, bias

// Indexed by Node::Slider, so the order must match the enum. The labels also become the sliders'
// window names, by which the GUI test finds them.
const char* const SliderLabels[Node::SliderCount] = {"Tension", "Continuity", "Bias"};
const char* const Explanations[Node::SliderCount] = {"Tension:  Controls how the sharpness of the curve at the control point.",
	"Continuity:  Allows discontinuities at control points.", "Bias:  Allows for weighting sides of the control point."};

// OK hands the typed name to the model; a name it refuses keeps the dialog open with the message.
template <class Model>
void EndWithOk(wxDialog* dialog, Model& model, const wxTextCtrl* name)
{
	model.GetName().SetText(FromWx(name->GetValue()));
	// Ok checks and commits in one call, and an empty string means accepted. After a refusal the
	// next press of OK sends the edited text again.
	const L_String refusal = model.Ok();
	if (!refusal.IsEmpty())
	{
		wxMessageBox(ToWx(refusal), "TovaraEditor", wxOK | wxICON_WARNING, dialog);
		return;
	}
	dialog->EndModal(wxID_OK);
}

// The model hears of a Cancel here, before the modal loop ends; the Run functions just return
// false and do not tell it.
template <class Model>
void EndWithCancel(wxDialog* dialog, Model& model)
{
	model.Cancel();
	dialog->EndModal(wxID_CANCEL);
}

// Appends the name row to the column and returns the edit still empty; the caller fills it from
// its model. The parent window owns the controls, so the pointer must not be deleted.
wxTextCtrl* NameEdit(wxWindow* parent, wxSizer* column)
{
	wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
	row->Add(new wxStaticText(parent, wxID_ANY, "Script Name"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
	wxTextCtrl* name = new wxTextCtrl(parent, NameEditId, "", wxDefaultPosition, wxSize(200, -1));
	name->SetName("ScriptName");
	row->Add(name, 1, wxALL, 4);
	column->Add(row, 0, wxEXPAND);
	return name;
}
}

// The path's dialog.

CCameraPathPropertiesDialog::CCameraPathPropertiesDialog(wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path)
	: wxDialog(parent, wxID_ANY, "Camera Path Properties"), m_model(registry, path)
{
	SetName("CameraPathPropertiesDialog");
	// Open comes before the name and the properties are read, because the controls below are
	// filled from them.
	m_model.Open();
	const CameraPathPropertiesModel::Properties& p = m_model.GetProperties();

	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	m_name = NameEdit(this, column);
	m_name->ChangeValue(ToWx(m_model.GetName().GetText()));

	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 4);
	grid->Add(new wxStaticText(this, wxID_ANY, "Spline Type"), 0, wxALIGN_CENTER_VERTICAL);
	m_splineType = new wxChoice(this, SplineTypeId);
	m_splineType->SetName("SplineType");
	for (const char* type : CameraPathPropertiesModel::SplineTypeNames)
		m_splineType->Append(type);
	// A type outside the named ones shows as no selection. OnOk turns no selection into
	// SplineTypeCount, so the type stays outside the named ones until the user picks one.
	m_splineType->SetSelection(p.splineType < CameraPathPropertiesModel::SplineTypeCount ? int(p.splineType) : wxNOT_FOUND);
	grid->Add(m_splineType, 1, wxEXPAND);
	grid->Add(new wxStaticText(this, wxID_ANY, "Total time in MS for the spline to interpolate"), 0, wxALIGN_CENTER_VERTICAL);
	// The validator keeps out non-digits as they are typed but sets no upper limit; OnOk checks
	// the range.
	m_duration = new wxTextCtrl(this, DurationId, wxString::Format("%u", p.duration), wxDefaultPosition, wxDefaultSize, 0,
		wxTextValidator(wxFILTER_DIGITS));
	m_duration->SetName("Duration");
	grid->Add(m_duration, 1, wxEXPAND);
	grid->Add(new wxStaticText(this, wxID_ANY, "Draw Color"), 0, wxALIGN_CENTER_VERTICAL);
	m_color = new CColorSwatch(this, ColorId);
	m_color->SetName("DrawColor");
	m_color->SetColorValue(p.color);
	grid->Add(m_color);
	column->Add(grid, 0, wxEXPAND | wxALL, 4);

	m_arcLength = new wxCheckBox(this, ArcLengthId, "Parameterize by Arc-Length");
	m_arcLength->SetName("ArcLength");
	m_arcLength->SetValue(p.useVelocityCurve);
	column->Add(m_arcLength, 0, wxALL, 4);
	m_rotation = new wxCheckBox(this, RotationId, "Interpolate Camera Rotation");
	m_rotation->SetName("InterpolateRotation");
	m_rotation->SetValue(p.interpolateRotation);
	column->Add(m_rotation, 0, wxALL, 4);

	wxStaticBoxSizer* velocity = new wxStaticBoxSizer(wxVERTICAL, this, "Spline Velocity Control");
	wxBoxSizer* graph = new wxBoxSizer(wxHORIZONTAL);
	// The line breaks stack the letters, which makes a vertical axis label out of ordinary static
	// text.
	graph->Add(new wxStaticText(velocity->GetStaticBox(), wxID_ANY, "D\ni\ns\nt\na\nn\nc\ne"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
	m_timeline = new CKeyframeTimeline(velocity->GetStaticBox(), TimelineId, wxDefaultPosition, wxSize(260, 160));
	m_timeline->SetName("VelocityTimeline");
	// The timeline edits a curve of its own, which OnOk assigns back to the model.
	m_timeline->GetCurve() = p.velocity;
	m_timeline->SetLinkedPath(&m_model.GetPositionSpline());
	graph->Add(m_timeline, 1, wxEXPAND | wxALL, 2);
	velocity->Add(graph, 1, wxEXPAND);
	velocity->Add(new wxStaticText(velocity->GetStaticBox(), wxID_ANY, "Time"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
	wxButton* defaults = new wxButton(velocity->GetStaticBox(), DefaultsId, "Default Velocity");
	defaults->SetName("DefaultVelocity");
	velocity->Add(defaults, 0, wxALL, 4);
	column->Add(velocity, 1, wxEXPAND | wxALL, 4);
	column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT | wxALL, 4);
	// The fit comes before the centring, which needs the final size.
	SetSizerAndFit(column);
	CentreOnParent();

	defaults->Bind(wxEVT_BUTTON, &CCameraPathPropertiesDialog::OnDefaultVelocity, this);
	// These handlers do not skip the event, so wxDialog's own OK handling, which would close the
	// dialog, does not run and a refusal can keep it open. Escape and the close box arrive as a
	// wxID_CANCEL click and so reach OnCancel too.
	Bind(wxEVT_BUTTON, &CCameraPathPropertiesDialog::OnOk, this, wxID_OK);
	Bind(wxEVT_BUTTON, &CCameraPathPropertiesDialog::OnCancel, this, wxID_CANCEL);
}

// The reset curve has to be put into the timeline as well: OnOk takes the velocity from there and
// would otherwise write the old curve over the reset one.
void CCameraPathPropertiesDialog::OnDefaultVelocity(wxCommandEvent&)
{
	m_model.DefaultVelocity();
	m_timeline->GetCurve() = m_model.GetProperties().velocity;
	m_timeline->Refresh();
	Refresh(false);
}

void CCameraPathPropertiesDialog::OnOk(wxCommandEvent&)
{
	// Parsed in 64 bits so that a number too large for uint32_t is noticed: 4294967295 passes,
	// 4294967296 is refused. Empty text does not parse and gets the same message. The check stands
	// before the first write to the model, so a refusal here leaves the model as it was.
	unsigned long long duration = 0;
	if (!m_duration->GetValue().ToULongLong(&duration) || duration > std::numeric_limits<uint32_t>::max())
	{
		wxMessageBox("Please enter an integer.", "TovaraEditor", wxOK | wxICON_WARNING, this);
		m_duration->SetFocus();
		return;
	}
	CameraPathPropertiesModel::Properties& p = m_model.GetProperties();
	const int type = m_splineType->GetSelection();
	p.splineType = type == wxNOT_FOUND ? CameraPathPropertiesModel::SplineTypeCount : uint32_t(type);
	p.duration = uint32_t(duration);
	m_color->GetColorValue(p.color);
	p.useVelocityCurve = m_arcLength->GetValue();
	p.interpolateRotation = m_rotation->GetValue();
	p.velocity = m_timeline->GetCurve();
	// The name is judged last. If it is refused, the properties are already in the model, and the
	// next OK writes them again from the controls.
	EndWithOk(this, m_model, m_name);
}

void CCameraPathPropertiesDialog::OnCancel(wxCommandEvent&)
{
	EndWithCancel(this, m_model);
}

// The node's dialog.

CControlPointPropertiesDialog::CControlPointPropertiesDialog(
	wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node, std::function<void()> repaint)
	: wxDialog(parent, wxID_ANY, "Control Point Properties"), m_model(registry, path, node, std::move(repaint))
{
	SetName("ControlPointPropertiesDialog");
	m_model.Open();

	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	m_name = NameEdit(this, column);
	m_name->ChangeValue(ToWx(m_model.GetName().GetText()));

	wxStaticBoxSizer* controls = new wxStaticBoxSizer(wxHORIZONTAL, this, "TCB Controls");
	wxWindow* box = controls->GetStaticBox();
	for (uint32_t s = 0; s < Node::SliderCount; ++s)
	{
		wxBoxSizer* one = new wxBoxSizer(wxVERTICAL);
		one->Add(new wxStaticText(box, wxID_ANY, SliderLabels[s]), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
		wxBoxSizer* scale = new wxBoxSizer(wxHORIZONTAL);
		// The 50 is a placeholder until ShowSliders runs. A vertical wxSlider has its minimum at
		// the top, so position 0 lies beside "+1", 50 beside "0" and 100 beside "-1".
		m_sliders[s] = new wxSlider(box, FirstSliderId + int(s), 50, 0, 100, wxDefaultPosition, wxSize(-1, 140), wxSL_VERTICAL);
		m_sliders[s]->SetName(SliderLabels[s]);
		// Asked once, since this dialog has no control that changes the path's spline type.
		m_sliders[s]->Enable(m_model.IsSliderEnabled(Node::Slider(s)));
		m_sliders[s]->Bind(wxEVT_SLIDER, &CControlPointPropertiesDialog::OnSlider, this);
		scale->Add(m_sliders[s], 0, wxEXPAND);
		wxBoxSizer* marks = new wxBoxSizer(wxVERTICAL);
		marks->Add(new wxStaticText(box, wxID_ANY, "+1"));
		marks->AddStretchSpacer();
		marks->Add(new wxStaticText(box, wxID_ANY, "0"));
		marks->AddStretchSpacer();
		marks->Add(new wxStaticText(box, wxID_ANY, "-1"));
		scale->Add(marks, 0, wxEXPAND | wxLEFT, 2);
		one->Add(scale, 1, wxEXPAND);
		controls->Add(one, 0, wxEXPAND | wxALL, 4);
	}
	wxBoxSizer* texts = new wxBoxSizer(wxVERTICAL);
	for (const char* explanation : Explanations)
	{
		wxStaticText* text = new wxStaticText(box, wxID_ANY, explanation);
		// Wrapped before the fit, or the longest explanation on one line would set the dialog's
		// width.
		text->Wrap(220);
		texts->Add(text, 0, wxALL, 4);
	}
	controls->Add(texts, 1, wxEXPAND);
	column->Add(controls, 1, wxEXPAND | wxALL, 4);

	wxButton* defaults = new wxButton(this, DefaultsId, "Defaults");
	defaults->SetName("Defaults");
	wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
	buttons->Add(defaults, 0, wxALL, 4);
	buttons->AddStretchSpacer();
	buttons->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 4);
	column->Add(buttons, 0, wxEXPAND);
	SetSizerAndFit(column);
	ShowSliders();
	CentreOnParent();

	defaults->Bind(wxEVT_BUTTON, &CControlPointPropertiesDialog::OnDefaults, this);
	Bind(wxEVT_BUTTON, &CControlPointPropertiesDialog::OnOk, this, wxID_OK);
	Bind(wxEVT_BUTTON, &CControlPointPropertiesDialog::OnCancel, this, wxID_CANCEL);
}

// SetValue sends no wxEVT_SLIDER, so showing the model's positions does not come back through
// OnSlider as a move.
void CControlPointPropertiesDialog::ShowSliders()
{
	for (uint32_t s = 0; s < Node::SliderCount; ++s)
		m_sliders[s]->SetValue(m_model.GetPosition(Node::Slider(s)));
}

void CControlPointPropertiesDialog::OnSlider(wxCommandEvent& event)
{
	const int s = event.GetId() - FirstSliderId;
	if (s < 0 || s >= int(Node::SliderCount))
		return;
	m_model.MoveSlider(Node::Slider(s), m_sliders[s]->GetValue());
}

// The positions are read back from the model after the reset, so the sliders show what it holds.
void CControlPointPropertiesDialog::OnDefaults(wxCommandEvent&)
{
	m_model.Defaults();
	ShowSliders();
}

// The sliders need no step here, because OnSlider has already passed their moves to the model.
void CControlPointPropertiesDialog::OnOk(wxCommandEvent&)
{
	EndWithOk(this, m_model, m_name);
}

void CControlPointPropertiesDialog::OnCancel(wxCommandEvent&)
{
	EndWithCancel(this, m_model);
}

// The outcome is written after OK alone; on Cancel the caller's value stays untouched. It is taken
// while the dialog still exists, because the model holding it is a member of the dialog.
bool RunCameraPathPropertiesDialog(
	wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CameraPathPropertiesModel::Outcome& outcome)
{
	CCameraPathPropertiesDialog dialog(parent, registry, path);
	if (dialog.ShowModal() != wxID_OK)
		return false;
	outcome = dialog.GetModel().GetOutcome();
	return true;
}

// The repaint callback is handed to the model for use while the dialog is open, so whatever it
// captures must last until this call returns.
bool RunControlPointPropertiesDialog(wxWindow* parent, CScriptNameRegistry* registry, CCameraPath& path, CCameraPathNode& node,
	std::function<void()> repaint, ControlPointPropertiesModel::Outcome& outcome)
{
	CControlPointPropertiesDialog dialog(parent, registry, path, node, std::move(repaint));
	if (dialog.ShowModal() != wxID_OK)
		return false;
	outcome = dialog.GetModel().GetOutcome();
	return true;
}
