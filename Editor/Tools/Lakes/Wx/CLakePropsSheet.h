// "Lake Properties": a sheet with its one page, "General Properties", that edits a lake in use
// live (name, surface colour and animation, reflectivity, viscosity, scale factor, ripples and
// the bottom's colours). It mirrors LakePropertiesModel; the lake panel takes the edits back
// and records them when the sheet ends.
#pragma once

#include "LakePropertiesModel.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <cstdint>

class CWedDoc;
class LakePanelModel;
class L_MFC_ColorStatic;
class wxCheckBox;
class wxSizer;
class wxSlider;
class wxSpinEvent;
class wxTextCtrl;

class CLakePropsGeneral final : public wxPanel
{
public:
	static constexpr int NameId = 1439;
	static constexpr int SurfaceColorId = 1441;
	static constexpr int ScaleFactorId = 1682;
	static constexpr int ScaleSpinId = 1753;
	static constexpr int TextureAnimationId = 1440;
	static constexpr int TextureAnimationButtonId = 1012;
	static constexpr int RipplesId = 1693;
	static constexpr int RandomRipplesId = 1260;
	static constexpr int BottomStartColorId = 1442;
	static constexpr int BottomEndColorId = 1443;
	// Hidden and disabled, yet filled and read back.
	static constexpr int FogStartColorId = 1446;
	static constexpr int FogEndColorId = 1447;
	static constexpr int BumpMapAnimationId = 1450;
	static constexpr int BumpMapAnimationButtonId = 1014;

	CLakePropsGeneral(wxWindow* parent, CWedDoc& document, uint32_t lakeId, LakePanelModel* panel);
	LakePropertiesModel& GetModel() { return m_model; }

private:
	void FillFromLake();
	void ShowSliders();
	void OnNameKillFocus(wxFocusEvent& event);
	void OnSlider(wxCommandEvent& event);
	void OnColour(wxCommandEvent& event);
	void OnCheck(wxCommandEvent& event);
	void OnScaleSpin(wxSpinEvent& event);
	void OnTextureAnimation(wxCommandEvent& event);
	void OnBumpMapAnimation(wxCommandEvent& event);
	void AddHiddenControls(wxSizer* column);
	void RepaintView();

	CWedDoc& m_document;
	uint32_t m_lakeId;
	LakePropertiesModel m_model;
	wxTextCtrl* m_name = nullptr;
	wxTextCtrl* m_scale = nullptr;
	wxTextCtrl* m_animation = nullptr;
	wxTextCtrl* m_bumpAnimation = nullptr;
	L_MFC_ColorStatic* m_fogStart = nullptr;
	L_MFC_ColorStatic* m_fogEnd = nullptr;
	L_MFC_ColorStatic* m_surface = nullptr;
	L_MFC_ColorStatic* m_bottomStart = nullptr;
	L_MFC_ColorStatic* m_bottomEnd = nullptr;
	wxCheckBox* m_ripples = nullptr;
	wxCheckBox* m_random = nullptr;
	wxSlider* m_sliders[LakePropertiesModel::SliderCount] = {};
};

class CLakePropsSheet final : public wxDialog
{
public:
	CLakePropsSheet(wxWindow* parent, CWedDoc& document, uint32_t lakeId, LakePanelModel* panel);
	CLakePropsGeneral& GetPage() { return *m_page; }

private:
	void OnMove(wxMoveEvent& event);

	CLakePropsGeneral* m_page;
};
