/*
 * Puts up the controls and carries values between them and m_model, which makes the decisions.
 * ShowFields copies the model into the controls and Read copies the editable controls back. Each
 * handler calls Read before the model acts, since a later ShowFields would otherwise overwrite
 * text the model has not seen. The dialog closes through OnOk only when the model accepts.
 */
#include "CLightPropertyDialog2.h"

#include "CLightItem.h"
#include "ColourSwatches.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Red goes in the lowest byte and alpha is dropped: red 255, green 128, blue 0 give 255 + (128 <<
// 8) = 33023, or 0x0080FF.
uint32_t ColourReferenceOf(L_Color color)
{
	return color.GetRed() | color.GetGreen() << 8 | color.GetBlue() << 16;
}

// Undoes ColourReferenceOf, with alpha fixed at 255: 0x0080FF gives red 255, green 128, blue 0.
L_Color ColorOf(uint32_t reference)
{
	return L_Color(int(reference & 0xFF), int((reference >> 8) & 0xFF), int((reference >> 16) & 0xFF), 255);
}
}

CLightPropertyDialog2::CLightPropertyDialog2(wxWindow* parent, CWedDoc& document, UpdateHints& hints, CLightItem& target)
	: wxDialog(parent, wxID_ANY, "Light properties"), m_model(&document, &hints)
{
	SetName("LightPropertyDialog");
	// Has to come before IsSun and ShowFields below, which read the state for this target.
	m_model.Open(&target);
	wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
	const auto row = [&](int id, const char* label, const char* name)
	{
		grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
		wxTextCtrl* edit = new wxTextCtrl(this, id, "");
		edit->SetName(name);
		grid->Add(edit, 0, wxEXPAND);
		return edit;
	};
	m_name = row(1681, "Scriptname :", "Scriptname");
	m_x = row(1683, "Position : x", "PositionX");
	m_y = row(1684, "y", "PositionY");
	m_z = row(1685, "z", "PositionZ");
	m_height = row(1701, "Height above ground :", "Height");
	// An empty cell in the label column puts the check box under the edits.
	grid->AddSpacer(0);
	m_useHeight = new wxCheckBox(this, 1261, "Use height");
	grid->Add(m_useHeight);
	grid->Add(new wxStaticText(this, wxID_ANY, "Diffuse color :"), 0, wxALIGN_CENTER_VERTICAL);
	m_color = new L_MFC_ColorStatic(this, 1742);
	m_color->SetName("DiffuseColor");
	grid->Add(m_color);
	m_intensity = row(1743, "Intensity :", "Intensity");
	m_radius = row(1682, "Radius :", "Radius");
	m_constant = row(1744, "Constant :", "Constant");
	m_linear = row(1745, "Linear :", "Linear");
	m_quadratic = row(1746, "Quadratic :", "Quadratic");
	for (wxTextCtrl* readOut : {m_x, m_y, m_z})
		readOut->Disable();
	const bool sun = m_model.IsSun();
	// The sun keeps only colour and intensity editable. Height is missing here because ShowFields
	// sets it, as it also depends on "Use height".
	for (wxWindow* lightOnly : std::initializer_list<wxWindow*>{m_name, m_useHeight, m_radius, m_constant, m_linear, m_quadratic})
		lightOnly->Enable(!sun);

	wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
	column->Add(grid, 0, wxEXPAND | wxALL, 8);
	column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
	SetSizerAndFit(column);
	Centre();

	m_name->Bind(wxEVT_KILL_FOCUS, &CLightPropertyDialog2::OnNameLeft, this);
	m_height->Bind(wxEVT_KILL_FOCUS, &CLightPropertyDialog2::OnHeightLeft, this);
	m_useHeight->Bind(wxEVT_CHECKBOX, &CLightPropertyDialog2::OnUseHeight, this);
	// OnOk does not skip the event, so wxDialog's own handling cannot close the dialog on a
	// refused OK. Cancel is left to wxDialog and never reaches m_model.Ok.
	Bind(wxEVT_BUTTON, &CLightPropertyDialog2::OnOk, this, wxID_OK);
	ShowFields();
}

void CLightPropertyDialog2::ShowFields()
{
	m_name->ChangeValue(wxString::FromUTF8(m_model.name));
	m_x->ChangeValue(m_model.x);
	m_y->ChangeValue(m_model.y);
	m_z->ChangeValue(m_model.z);
	m_height->ChangeValue(m_model.height);
	// Set on every refresh, so ticking the box opens or closes the edit at once.
	m_height->Enable(m_model.IsHeightEnabled() && !m_model.IsSun());
	m_useHeight->SetValue(m_model.IsHeightEnabled());
	m_color->SetColour(ColourReferenceOf(m_model.color));
	m_intensity->ChangeValue(m_model.intensity);
	m_radius->ChangeValue(m_model.radius);
	m_constant->ChangeValue(m_model.constant);
	m_linear->ChangeValue(m_model.linear);
	m_quadratic->ChangeValue(m_model.quadratic);
}

// The position is left out because its edits are disabled, and the check box because OnUseHeight
// passes it on by itself.
void CLightPropertyDialog2::Read()
{
	m_model.name = m_name->GetValue().ToStdString();
	m_model.height = m_height->GetValue().ToStdString();
	m_model.color = ColorOf(m_color->GetColour());
	m_model.intensity = m_intensity->GetValue().ToStdString();
	m_model.radius = m_radius->GetValue().ToStdString();
	m_model.constant = m_constant->GetValue().ToStdString();
	m_model.linear = m_linear->GetValue().ToStdString();
	m_model.quadratic = m_quadratic->GetValue().ToStdString();
}

void CLightPropertyDialog2::OnNameLeft(wxFocusEvent& event)
{
	event.Skip();
	Read();
	// A refused name brings the focus back, but only once this event is done: setting it here
	// would interfere with the focus change still under way.
	if (!m_model.NameLeft())
		CallAfter([this]
			{ m_name->SetFocus(); });
}

void CLightPropertyDialog2::OnHeightLeft(wxFocusEvent& event)
{
	event.Skip();
	Read();
	m_model.HeightLeft();
	ShowFields();
}

void CLightPropertyDialog2::OnUseHeight(wxCommandEvent&)
{
	Read();
	m_model.SetUseHeight(m_useHeight->GetValue());
	ShowFields();
}

void CLightPropertyDialog2::OnOk(wxCommandEvent&)
{
	Read();
	// On a refusal the dialog stays open with the typed text in place.
	if (m_model.Ok())
		EndModal(wxID_OK);
}
