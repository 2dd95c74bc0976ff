// "Light properties": one point light's script name, position, height above the ground, diffuse
// colour, intensity, range and attenuations, or the sun's key at midnight. It mirrors
// LightDialogModel; OK records "Change Light" for a light.
#pragma once

#include "LightDialogModel.h"

#include <wx/dialog.h>

class CLightItem;
class CWedDoc;
class L_MFC_ColorStatic;
class UpdateHints;
class wxCheckBox;
class wxFocusEvent;
class wxTextCtrl;

class CLightPropertyDialog2 final : public wxDialog
{
public:
	CLightPropertyDialog2(wxWindow* parent, CWedDoc& document, UpdateHints& hints, CLightItem& target);

	LightDialogModel& GetModel() { return m_model; }

private:
	void OnNameLeft(wxFocusEvent& event);
	void OnHeightLeft(wxFocusEvent& event);
	void OnUseHeight(wxCommandEvent& event);
	void OnOk(wxCommandEvent& event);
	void ShowFields();
	void Read();

	LightDialogModel m_model;
	wxTextCtrl* m_name = nullptr;
	wxTextCtrl* m_x = nullptr;
	wxTextCtrl* m_y = nullptr;
	wxTextCtrl* m_z = nullptr;
	wxTextCtrl* m_height = nullptr;
	wxCheckBox* m_useHeight = nullptr;
	L_MFC_ColorStatic* m_color = nullptr;
	wxTextCtrl* m_intensity = nullptr;
	wxTextCtrl* m_radius = nullptr;
	wxTextCtrl* m_constant = nullptr;
	wxTextCtrl* m_linear = nullptr;
	wxTextCtrl* m_quadratic = nullptr;
};
