// "Brush Options": edits one stock brush in full (size with constrained proportions, softness,
// strength, smoothing rate, the falloff curve and the name) over a copy, with a preview of the
// brush. Terrain smoothing and the lakes' alpha smoothing show the smoothing rate in place of
// softness and strength. The rules are the options model's; this window forwards and paints.
// A double click of its caption rolls it up to the caption and back.
#pragma once

#include "BrushOptionsModel.h"

#include <wx/dialog.h>

class CDialogCaption;
class CFalloffCurve;
class wxCheckBox;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class CBrushOptionsDialog final : public wxDialog
{
public:
	enum ControlId
	{
		IdWidthEdit = 1046,
		IdHeightEdit = 1045,
		IdWidthSlider = 1013,
		IdHeightSlider = 1014,
		IdConstrain = 1051,
		IdSoftnessLabel = 1049,
		IdSoftnessEdit = 1050,
		IdSoftnessSlider = 1015,
		IdStrengthLabel = 1052,
		IdStrengthEdit = 1054,
		IdStrengthSlider = 1016,
		IdSmoothingGroup = 1068,
		IdSmoothingSlider = 1065,
		IdFaster = 1067,
		IdSlower = 1066,
		IdFalloffCurve = 1042,
		IdPreview = 1053,
		IdName = 1269
	};

	explicit CBrushOptionsDialog(wxWindow* owner);

	// Runs the dialog modally on a copy of the brush; true when the designer pressed OK (the
	// model's brush then holds the result).
	bool Edit(const CEditBrush& brush, bool smoothingBrush);
	const BrushOptionsModel& GetModel() const { return m_model; }
	bool IsRolledUp() const { return m_rolledUp; }

private:
	void RollUp(bool up); // to the caption's height, or back to the whole dialog
	void ShowModel(); // every control from the model
	void Apply(const BrushOptionsModel::Changes& changes);
	void OnText(BrushOptionsModel::Edit edit);
	void OnOk(wxCommandEvent& event);
	void OnPaintPreview(wxPaintEvent& event);

	BrushOptionsModel m_model;
	CEditBrush m_previewBrush; // the preview computes weights on a copy
	wxTextCtrl* m_edits[BrushOptionsModel::EditCount] = {};
	wxSlider* m_sliders[BrushOptionsModel::SliderCount] = {};
	wxCheckBox* m_constrain = nullptr;
	wxWindow* m_smoothingGroup = nullptr;
	wxStaticText* m_softnessLabel = nullptr;
	wxStaticText* m_strengthLabel = nullptr;
	wxStaticText* m_faster = nullptr;
	wxStaticText* m_slower = nullptr;
	CDialogCaption* m_caption = nullptr;
	bool m_rolledUp = false;
	wxSize m_wholeClientSize; // as the opening showed it
	CFalloffCurve* m_curve = nullptr;
	wxWindow* m_preview = nullptr;
	wxTextCtrl* m_name = nullptr;
};
